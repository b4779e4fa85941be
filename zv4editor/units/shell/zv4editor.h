// The client's main window and application controller: start-up in a fixed order (configuration,
// installation identifier, specification, ports, geometry, menus, connections, clean-up, views),
// the single-instance exchange, the menus' actions, the update check and the orderly quit.
// Made once by main.
#pragma once

#include "zv_encrypt.h"
#include "zv_string.h"
#include "zv_text_index.h"
#include "zv_types.h"
#include "zv_update_client.h"

#include <QByteArray>
#include <QByteArrayMatcher>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QTimer>

class QAction;
class QLabel;
class QMenu;
class connection_handler;
class zv_client;
class zv_connect;
class zv_connections;
class zv_dock;
class zv_message;
class zv_server;

// The update check's state.
struct s_update_client
{
    QPointer<zv_update_client> update_client;
    QByteArray reply_buffer;
    zv_string installation_id;
    zv_string last_version_checked;
    QString application_folder;
    QFile file;
};

class zv4editor : public QMainWindow
{
    Q_OBJECT

public:
    zv4editor(QWidget* parent, Qt::WindowFlags flags, QString database_folder, QRect screen);
    ~zv4editor() override;

    // Makes a view with the window's specification and connections and docks it on the left.
    zv_dock* create_dock(QString last_connection, QString display_levels);
    // Hands an Edit menu command to the content editor or log view that holds the keyboard focus, or
    // else to the focused text field or table.
    void edit_action(QString command);

    QList<zv_connect*> m_connections;
    zv_connections* m_connections_dialog = nullptr;
    QString m_database_folder;
    QString m_data_folder;
    zv_string m_specification;
    // Look-ups in m_specification without a scan of it for each key.
    mutable zv_text_index m_spec_index;
    zv_string m_configuration;
    zv_encrypt m_cipher;
    QMenu* m_file_menu = nullptr;
    QList<zv_dock*> m_views;
    QStringList m_live_connections;
    QAction* m_connections_action = nullptr;
    zv_client* m_probe_client = nullptr;
    QHash<QString, e_editor_comms> m_command_table;
    QPointer<zv_server> m_local_server;
    QByteArray m_probe_buffer;
    // Whose this editor is: a digest of the user and the data folder, carried by the single-instance
    // exchange so that a start gives way only to an editor of the same user on the same data.
    QString instance_owner() const;
    QString owner_field() const;
    // True when the single-instance port is held by an editor of another user or data folder: this one
    // runs without its local server.
    bool m_instance_port_taken = false;
    QByteArrayMatcher m_end_matcher;
    zv_message* m_message = nullptr;
    s_update_client m_update;

    // The update host and port of the installation's settings; no host, no check.
    QString m_update_host;
    quint16 m_update_port = 80;
    // True when the start-up ended early (no specification or ports file).
    bool m_start_failed = false;
    bool m_configuration_not_kept = false;
    // A quit waits this long for the station to confirm sent changes, then asks once whether to quit
    // without them (they stay in the database folders' files of unsent changes).
    int m_quit_wait_ms = 20000;
    QElapsedTimer m_quit_waiting;
    // Where a configuration that did not read whole was kept aside at this start, or empty. Such a
    // start cleans up no data folder, since the connections that name them were lost with it.
    QString m_damaged_configuration;

signals:
    void update_connection_menus(zv_connect*);

public slots:
    void new_connection_to_add(zv_connect* connection);
    void reset_size_minimum(QSize new_minimum);
    void dock_closed(zv_dock* dock);
    void message_from_connection(QString msg);
    // A connection logged off for a silence a sleep of the machine may have made: Yes logs on again.
    void offer_log_on_again();
    void try_quit();
    void show_log_on(quint16 array_number);
    void update_live_connection_list(bool connecting, QString address);
    void message_from_local_server(QByteArray data);
    void message_from_local_client(connection_handler* socket);
    void connection_from_dialog_slot(const QString connection_name);
    void update_message(QByteArray data);
    void edit_update_slot(int state);
    void start_up_actions();
    void quit_action();
    void display_connections();
    void new_dock();
    void save_slot();
    void edit_menu_copy();
    void edit_menu_cut();
    void edit_menu_paste();
    void edit_menu_duplicate();
    void edit_menu_select_all();
    void edit_menu_delete();
    void context_help();
    void preference_help();
    void contents_help();
    void search_help();
    void send_feedback();
    void visit_website();
    void check_for_update();
    void ask_about_editing();
    void show_log_file();
    // Writes the window's geometry, the views with their pages and the connections to the
    // configuration file; save_layout_later does it a moment after a change, once for many.
    void write_configuration();
    void save_layout_later();
    // A configuration that could not be written is said once (closing: before the window goes, since
    // its message line goes with it), until one is written again.
    void write_configuration_now(bool closing);
    // The status line of unsaved changes: how many changed records of the window's pages wait to be
    // saved or for the station's confirmation, and "saved" once none waits after changes or a save.
    void update_save_status();

protected:
    void closeEvent(QCloseEvent* event) override;
    // Watches the application's shortcut overrides: the Edit menu's keys on a focused table.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_menus();
    void make_connections();
    void restore_views();
    void send_probe();
    void port_taken_by_another_editor();
    // The framed, enciphered local message of a command.
    QByteArray local_message(const QString& command, const QString& fields = QString()) const;
    QString main_text(const QString& key) const;
    // The specification's texts and numbers, as m_specification.get_string and get_int give them.
    QString spec_text(const QString& key) const;
    long long spec_int(const QString& key, long long default_value) const;
    QString build_all_docks();
    QString build_db_connections();
    QTimer* m_layout_timer = nullptr;

public:
    QLabel* m_save_status = nullptr;
    // Whether the last look found changes waiting, and whether a save was asked for since.
    bool m_save_waiting = false;
    bool m_save_asked = false;

private:
    void make_save_status();
};
