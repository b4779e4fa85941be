// One view of the main window: a dock that stacks the pages under a bar with the view combo, the
// connection combo, the connection's progress and status and its log on/off button. Bound to one
// connection at a time; the pages it offers follow that connection's state and the user's rights.
// Owned by the main window.
#pragma once

#include "zv_feed_slices.h"
#include "zv_string.h"
#include "zv_text_index.h"

#include <QDockWidget>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QStringList>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class zv_connect;
class zv_message;
class zv_progress_window;

// One entry of the view's page list.
struct s_view_pair
{
    QString page; // the page's object name
    QString name; // the text of the view combo
    QIcon icon;
};

class zv_dock : public QDockWidget
{
    Q_OBJECT

public:
    zv_dock(const QString& title, QWidget* parent, QString specification, QList<zv_connect*> connections,
            QString last_connection, QString display_levels);
    ~zv_dock() override;

    // True when the page on display sent changes to the station just now.
    bool check_for_save(bool ask);
    // The same for every page of the view that queues changes, the one on display first: a close
    // must wait while any of them sends.
    bool check_all_for_save(bool ask);
    // The user's save of the view (File > Save, closing the view, a log-off, a quit): as
    // check_all_for_save, the changes that a page holds apart after a refusal going too.
    bool save_all(bool ask);
    // Rows typed into a page's Create table are kept nowhere else: with question_key's text naming
    // those pages, the user says whether they may go. True when there are none or they may.
    bool may_drop_create_rows(const char* question_key);
    void show_help(QString topic);
    QString get_display_levels();
    void show_summary();
    void clear_pages();
    void make_connection(short index);

    // The page of that object name, made now when the view offers it and has not made it yet: a page
    // is made when it is first shown or asked for, bound, wired and logged on as its neighbours were.
    QWidget* page(const QString& object_name);
    // The same without making it: null while the page has not been made.
    QWidget* made_page(const QString& object_name) const;
    // Whether the view has a page of that object name, made or not.
    bool has_page(const QString& object_name) const;

    QString last_connection;
    // The page the view showed when the layout was last written: shown again once it is offered.
    QString restored_page;
    QPushButton* m_connection_button = nullptr;
    QPointer<QComboBox> m_connection_combo;
    QPointer<zv_progress_window> m_progress_window;
    zv_string m_specification;
    // Look-ups in m_specification without a scan of it for each key.
    mutable zv_text_index m_spec_index;
    QList<zv_connect*> m_connections;
    qint16 m_connection_index = -1;
    QPointer<QWidget> m_content_widget;
    QPointer<QStackedWidget> m_stack;
    QPointer<QComboBox> m_view_combo;
    QPointer<QProgressBar> m_progress_bar;
    QPointer<QLabel> m_status_label;
    QList<s_view_pair> m_page_list;
    // The display levels the view was made with: pages made later start from them, and a page not made
    // yet writes its own part of them back unchanged.
    QString m_display_levels;
    QPointer<zv_message> m_message;
    // Large pushes reach the pages a slice at a time.
    zv_feed_slices* m_feed = nullptr;
    // The pages whose log-on step has run for the bound connection's log-on, and the station settings
    // it ran with: a new log-on or changed settings run the steps again, a connection update does not.
    QStringList m_logged_on_pages;
    QString m_logged_on_settings;

    // The pages in stack order, each null when it was not made.
    QPointer<QWidget> m_home;
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_users;
    QPointer<QWidget> m_user_groups;
    QPointer<QWidget> m_accounts;
    QPointer<QWidget> m_analysis;
    QPointer<QWidget> m_database;
    QPointer<QWidget> m_logs;
    QPointer<QWidget> m_help;

signals:
    void zv_dock_closed(zv_dock*);
    void tell_window_minimum_size(QSize);

public slots:
    void update_connections(zv_connect* connection);
    void update_connections_menu();
    void get_connection_state();
    void combo_change(QString new_view);
    void view_change(int index);
    void data_change_slot(QStringList data_types, QStringList data_list);
    // One slice of the change feed, handed to the pages that show its tables.
    void deliver_changes(const QStringList& data_types, const QStringList& data_list);
    // A reply of one of this view's pages was lost with its socket and the station's log read since:
    // the page is told behind the feed, once it has heard what the log brought.
    void reply_lost_slot(QString command, QObject* asker);
    void display_message(QString msg);
    void show_progress_window(int range, QString title);
    void move_progress_window(int position);
    void connection_menu_change(QString selected_item);
    void user_link(QString link);
    void connection_button_press(bool checked);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Every page that queues changes, the one on display first, saved by save(page, ask).
    bool save_pages(bool ask, bool (*save)(QWidget*, bool));
    // A close waits while the pages send: the user's save goes at the close itself, the later looks
    // only wait, so that a change refused again and kept is not asked about at every look.
    bool m_close_waiting = false;
    void wire(zv_connect* connection, bool attach);
    void wire_page(QWidget* target, zv_connect* connection, bool attach);
    QWidget* build_page(const QString& object_name);
    // The log-on step of an offered page that has not had it for this log-on.
    void log_on_page(const QString& object_name, zv_connect* connection);
    void update_title(zv_connect* connection);
    QString spec(const char* key) const;
    void tell_kept_edits();
    int m_account_changes_told = 0;
};
