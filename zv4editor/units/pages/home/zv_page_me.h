// The home page, first page of every view: the logo view, the connecting progress, the navigation
// buttons and log-on line, and the live monitor of the station (exams, users, servers, bans) kept
// current by the station's pushes. Owned by its view (zv_dock), which writes the public members.
#pragma once

#include "zv_home_rows.h"
#include "zv_rows.h"
#include "zv_string.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QStringList>

#include <functional>

class QLabel;
class QProgressBar;
class QVBoxLayout;
class zv_splitter;

class zv_page_me : public QScrollArea
{
    Q_OBJECT

public:
    zv_page_me(QWidget* parent, QString spec);

    zv_string m_connection_record;
    QStringList m_views;
    s_user_details m_my_details;
    QString m_station_address;
    QPointer<QWidget> m_view;
    // The view is the logo view as display_logo made it: showing the logo again keeps it.
    bool m_logo_shown = false;
    QPointer<QVBoxLayout> m_layout;
    QPointer<zv_splitter> m_splitter;
    zv_string m_settings;
    QString m_service_name;
    QPointer<QProgressBar> m_connecting_bar;
    QPointer<QLabel> m_connecting_label;
    QPointer<QLabel> m_log_on_label;
    zv_string m_spec;
    QList<zv_result_display> m_live_results;
    QList<zv_result_display> m_paused_results;
    zv_splitter_panel m_live_panel;
    zv_splitter_panel m_paused_panel;
    zv_splitter_panel m_user_panel;
    zv_splitter_panel m_status_panel;
    zv_splitter_panel m_system_panel;
    QList<zv_user_display> m_users;
    QList<zv_server_display> m_servers;
    zv_user_display m_user_heading;
    zv_server_display m_server_heading;
    QStringList m_exam_status_list;
    QStringList m_logged_on_list;
    QStringList m_user_type_titles;
    QStringList m_platform_list;
    QStringList m_agent_list;
    QList<zv_banned_ip> m_banned_ips;
    QString m_date_format;
    QString m_time_format;
    int m_force_finish_level = 5;
    zv_system_bars m_system_bars;
    bool m_restricted = false;

    // Written by the view beside the record: the connection's name and the station's database name.
    QString m_connection_name;
    QString m_db_name;
    // The page's clock (bans, "today"); tests set a fixed one.
    std::function<QDateTime()> m_clock;

    // Frame.
    void display_logo();
    void clear();
    void update_log_on_info();
    void create_view();
    void delete_view();
    void show_connection_progress();
    void hide_connection_progress();

    // Main screen and panels.
    void display_main_screen();

    // Station settings.
    void update_db_settings(QString settings);
    QString get_relative_date(QString stamp);
    void enforce_force_finish_privilege();

    // Exam rows.
    zv_result_display create_results_display(zv_string data, QPointer<QWidget> parent, bool live,
                                             bool with_widgets);
    int update_results_display(zv_result_display& row, zv_string data, bool live);
    void display_result_bar(zv_result_display& row, zv_splitter_panel& panel, int grid_row);
    void create_pause_and_finish_buttons(zv_result_display& row, QPointer<QWidget> parent, zv_string data);
    void remove_result(zv_result_display row);

    // User rows.
    zv_user_display create_user_display(zv_string data);
    void update_user_display(zv_user_display row, zv_string data);
    void remove_user(zv_user_display row);

    // Server rows.
    zv_server_display create_server_display(zv_string data);
    void update_server_display(zv_server_display row, zv_string data);
    void remove_server(zv_server_display row);

signals:
    void view_change_button(QString name);
    void msg_display(QString text);
    void call_to_connection_signal(QString command, int time_out);
    void live_user_info(QString zvid, QString data);
    void user_link(QString link);

public slots:
    void connection_progress(int value);
    void connection_info(QString info);
    void change_view(QString id, int type);
    void pause_exam(QString id, int type);
    void finish_exam(QString id, int type);
    void expand_contract_result(QString id, int type);
    void data_available_slot(QString type, QString data);
    void live_info_pulse();
    void user_info_pulse();
    void status_info_pulse();
    void get_live_user_info_slot(QString zvid);
    void set_no_new_log_ons_msg(QString id);
    void wrong_service_warning(QString id);

private slots:
    void user_throw(QString user_id);

private:
    QString text(const QString& key) const { return m_spec.get_string(key); }
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTime(); }
    int user_type() const { return m_my_details.user_type; }

    // The help-link buttons of m_spec in a grid, four to a row; the number made.
    // The help link buttons, made in holder (the widget whose layout takes the grid).
    int add_help_links(QGridLayout* grid, QWidget* holder);
    void build_panel(zv_splitter_panel& panel, const QString& heading, const QString& colour);
    void place_user_row(const zv_user_display& row, int line);
    void place_server_row(const zv_server_display& row, int line);
    void pulse(QProgressBar* bar, QTimer* timer);
    // Keeps the widgets that outlive a rebuild (rows, headings, captions, bars) when the view goes.
    void park_lasting_widgets();
    void park(QWidget* widget);
    void park_row(const zv_user_display& row);
    void park_row(const zv_server_display& row);

    // Feed.
    bool passes_account_rule(const zv_string& record) const;
    void set_heading(zv_splitter_panel& panel, const QString& key, const QString& number);
    void set_live_heading()
    {
        set_heading(m_live_panel, QStringLiteral("live_heading"), QString::number(m_live_results.size()));
    }
    void set_paused_heading()
    {
        set_heading(m_paused_panel, QStringLiteral("paused_heading"),
                    QString::number(m_paused_results.size()));
    }
    void set_heading_from(const zv_string& data, bool live);
    void make_row(const zv_string& record, bool live);
    void remove_row_at(QList<zv_result_display>& rows, int index);
    static int find_row(const QList<zv_result_display>& rows, const QString& zvid);
    bool force_allowed(const zv_result_display& row) const;
    // Why this user may not pause or finish the row's exam, in the page's words; empty when they may.
    QString force_refusal(const zv_result_display& row) const;
    // Shows or hides the row's Pause (live rows) and Finish, switched on only where they may be used.
    void offer_force(const zv_result_display& row, bool live, bool shown);
    void take_live_lists(const zv_string& data);
    void take_live_update(const zv_string& data);
    void take_pause(const zv_string& data);
    void take_force_finish(const zv_string& data);
    void take_log_on_state(const zv_string& data, bool logged_on);
    void take_log_on(const zv_string& data) { take_log_on_state(data, true); }
    void take_log_off(const zv_string& data) { take_log_on_state(data, false); }
    void take_status(const zv_string& data);
    void take_status_users(const zv_string& data);
    void take_status_servers(const zv_string& data);
    void set_user_heading();
    void set_status_heading();
    void ask_force(const QString& id, bool finish);

    QPointer<QWidget> m_parking;
};
