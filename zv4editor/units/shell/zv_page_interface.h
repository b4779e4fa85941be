// The page interface: the one place that knows the page classes of a view. The view, the main window
// and the wiring work with pages as widgets found by object name and call them through these
// functions; a page whose class is not part of this build is never made, and every call on it is
// skipped. A page class takes part by existing: a header named after the class in one of the client's
// areas (for example units/pages/users/zv_page_users.h) is found at configure time, and its library
// is linked in.
//
// What each page class offers the view, by object name (the members and operations the functions
// below use):
// - every page: constructor (QWidget* parent, QString form_text) or, for content, users, user groups,
//   accounts and help, (QWidget* parent, QString form_text, QString display_levels); the signals
//   msg_display(QString) and call_to_connection_signal(QString, int);
// - data_available_slot(QString, QString): home, content, users, user groups, accounts, analysis and
//   every log view; text_pulse(QString): content, users, user groups, accounts;
// - clear(): home, content, users, user groups, accounts, analysis, logs;
// - check_for_save(bool) -> bool: content, users, user groups, accounts, database; user_save(bool) ->
//   bool: content, users, user groups, accounts; unsent_create_rows() -> int: users, user groups,
//   accounts;
// - find_display_level() -> QString: content, users, user groups, accounts; find_splitter_position():
//   help; sparkle(): content, users, user groups, accounts; view_button_slot(QString): users, accounts;
//   show_help(QString): help; update_data(QStringList, QStringList): content, users, user groups,
//   accounts;
// - log-on data: update_settings(...) of content, users, user groups and accounts with their tables,
//   update_db_settings(...) of analysis and home, display_settings(QString, bool, QString) of database;
// - members the view sets: m_connection_name (home, content, users, user groups, accounts, database);
//   the home page's m_connection_record, m_views (its navigation list), m_my_details (s_user_details:
//   user_type, account_id, zvid, read_only, service_name), m_station_address and m_db_name; the content
//   page's m_screens_available, m_station_connection, m_edit (zv_edit*, may be null), m_shown_record,
//   m_tabs and m_last_content_tab; m_database_folder of the database page and of each log view in
//   the logs page's m_log_views; the content editor's m_station_connection, m_check_published_images
//   and m_database_folder. tests/shell/pages/ holds stand-ins with exactly these signatures.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QWidget;
class zv_connect;

namespace zv_pages {

// Makes the page of that object name, or returns null when its class is not part of this build.
QWidget* make(const QString& object_name, QWidget* parent, const QString& form_text,
              const QString& display_levels);
// Whether make can make the page of that object name, without making it.
bool available(const QString& object_name);

void clear(QWidget* page);
// True when the page sent changes to the station just now, so a close must wait.
bool check_for_save(QWidget* page, bool ask);
// The user's save (File > Save, closing the view, a log-off, a quit): as check_for_save, the changes
// that the page holds apart after a refusal going too.
bool user_save(QWidget* page, bool ask);
// The rows typed or imported into the page's Create table and not sent; 0 for a page without one.
int unsent_create_rows(QWidget* page);
// The page's display levels (help: its splitter position) as tagged text; empty for other pages.
QString display_level(QWidget* page);
void sparkle(QWidget* page);
void view_button(QWidget* page, const QString& zvid);
void show_help(QWidget* page, const QString& topic);
void update_data(QWidget* page, const QStringList& types, const QStringList& list);
// The log-on data of the page for the bound connection (the analysis page's only in cs_connected).
void log_on(QWidget* page, zv_connect* connection);
void display_settings(QWidget* page, zv_connect* connection);

// The page members of a binding, and their reset when the connection is unbound.
void bind(QWidget* page, zv_connect* connection);
void unbind(QWidget* page);
// The log views of the logs page.
QList<QObject*> log_views(QWidget* page);

// The home page.
void home_begin_state(QWidget* home, zv_connect* connection);
void home_offer(QWidget* home, const QString& name);
void home_progress(QWidget* home, int value, const QString& text);
void home_main_screen(QWidget* home);
void home_connection_progress(QWidget* home, bool downloading);

// The content page at the first run: its previous record and the tab it showed last.
void content_show_previous(QWidget* page);

// An Edit menu command for a content editor or a log view; false for any other widget.
bool edit_call(QWidget* widget, const QString& command);

} // namespace zv_pages
