// The plain records of the home page's monitor: panels, activity bars, exam, user and server rows and
// banned addresses. They only observe their widgets (guarded pointers); copies share the widgets, and
// no record creates or deletes one. Held by value in zv_page_me.
#pragma once

#include "zv_string.h"

#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QString>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

class zv_label;
class zv_push_button;
class zv_splitter_handle;
class zv_tool_button;

// The widgets of one panel together with its counters. delete_view schedules frame, layout, grid
// and handle for deletion, and the guarded pointers turn null once Qt has really deleted them, so
// code that may run between two views must test a pointer before using it.
struct zv_splitter_panel
{
    QPointer<QWidget> frame;
    QPointer<QVBoxLayout> frame_layout;
    QPointer<QGridLayout> grid;
    QPointer<zv_splitter_handle> handle;
    // The counters, the flag and the message are left alone by delete_view, so they outlast a
    // rebuild of the view.
    int users_number = 0;
    int guests_number = 0;
    int errors_number = 0;
    bool enabled = false;
    QString status_message;
};

// A push starts the timer of its group, and clear() stops and deletes the timers. Labels and bars
// are parked across a rebuild; timers are not widgets and need no parking.
struct zv_system_bars
{
    QPointer<QTimer> live_timer;
    QPointer<QTimer> user_timer;
    QPointer<QTimer> status_timer;
    QPointer<QLabel> live_label;
    QPointer<QLabel> user_label;
    QPointer<QLabel> status_label;
    QPointer<QProgressBar> live_bar;
    QPointer<QProgressBar> user_bar;
    QPointer<QProgressBar> status_bar;
};

struct zv_result_display
{
    QString zvid;
    QString ruid;
    QPointer<QLabel> exam_label;
    QPointer<zv_tool_button> name_button;
    QPointer<QLabel> logged_in_label;
    QPointer<QLabel> started_label;
    QPointer<QLabel> last_contact_label;
    QPointer<QLabel> percent_label;
    QPointer<QProgressBar> progress_bar;
    QPointer<zv_push_button> force_pause_button;
    QPointer<zv_push_button> force_finish_button;
    zv_string exam_data;
    // Counted by make_row against rows_with_widgets; a row without widgets stays in its list and
    // still counts in the heading.
    bool has_widgets = false;
};

// The heading row uses the same record, so park_row and remove_user serve both.
struct zv_user_display
{
    QString zvid;
    QPointer<zv_label> type_icon;
    QPointer<zv_label> name_label;
    QPointer<zv_label> account_label;
    QPointer<QLabel> type_label;
    QPointer<QLabel> host_label;
    QPointer<QLabel> exam_label;
    QPointer<QLabel> inactivity_label;
    zv_string data;
};

struct zv_server_display
{
    QString server_id;
    QPointer<QLabel> icon_label;
    QPointer<zv_label> name_label;
    QPointer<QLabel> databases_label;
    QPointer<QLabel> host_label;
    QPointer<QLabel> live_users_label;
    QPointer<QLabel> mean_label;
    QPointer<QLabel> max_label;
    QPointer<QLabel> errors_label;
};

struct zv_banned_ip
{
    QString ip;
    QDateTime ban_time;
};
