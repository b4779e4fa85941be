/*
 * Lets callers work with pages as plain QWidget pointers, whichever page types this build
 * contains. Each ZV_HAVE macro brings in a page's header together with its branches, and a branch
 * finds its page by qobject_cast, so a null page or one of another type matches nothing and the
 * call does nothing or returns a neutral value. A page is made by name, bind gives it the identity
 * and folders of a connection, log_on hands it settings and tables, and unbind clears the names
 * and folders that tie it to that connection. The home functions act on zv_page_me alone.
 */
#include "zv_page_interface.h"

#include "zv_connect.h"
#include "zv_types.h"

#include <QTabWidget>
#include <QWidget>

#ifdef ZV_HAVE_ZV_PAGE_ME
#include "zv_page_me.h"
#endif
#ifdef ZV_HAVE_ZV_PAGE_CONTENT
#include "zv_page_content.h"
#endif
#ifdef ZV_HAVE_ZV_PAGE_USERS
#include "zv_page_users.h"
#endif
#ifdef ZV_HAVE_ZV_PAGE_USER_GROUPS
#include "zv_page_user_groups.h"
#endif
#ifdef ZV_HAVE_ZV_PAGE_ACCOUNTS
#include "zv_page_accounts.h"
#endif
#ifdef ZV_HAVE_ZV_PAGE_ANALYSIS
#include "zv_page_analysis.h"
#endif
#ifdef ZV_HAVE_ZV_PAGE_DATABASE
#include "zv_page_database.h"
#endif
#ifdef ZV_HAVE_ZV_PAGE_LOGS
#include "zv_page_logs.h"
#endif
#ifdef ZV_HAVE_ZV_LOG_VIEW
#include "zv_log_view.h"
#endif
#ifdef ZV_HAVE_ZV_PAGE_HELP
#include "zv_page_help.h"
#endif
#ifdef ZV_HAVE_ZV_EDIT
#include "zv_edit.h"
#endif

namespace {

// Marked maybe_unused because the callers sit inside the page branches: a build without those
// pages has none. The connection must not be null.
[[maybe_unused]] QString connection_name(zv_connect* connection)
{
    return connection->m_connection.get_string(QStringLiteral("connection_name"));
}

// The stored value is cast without a range check, so a number outside e_user_type would reach the
// pages as it is.
[[maybe_unused]] e_user_type user_type(zv_connect* connection)
{
    return static_cast<e_user_type>(connection->m_user_type);
}

} // namespace

namespace zv_pages {

// Compares the name exactly, case included, and returns null when no page type of this build has
// it, so callers must check the result or ask available first. The display levels go only to the
// pages whose constructor takes them; for the others they are dropped. Nothing here keeps or
// deletes the new page.
QWidget* make(const QString& object_name, QWidget* parent, const QString& form_text,
              const QString& display_levels)
{
    // These cover builds in which few or no page branches are compiled and the parameters would go
    // unused.
    Q_UNUSED(parent)
    Q_UNUSED(form_text)
    Q_UNUSED(display_levels)
    QWidget* page = nullptr;
#ifdef ZV_HAVE_ZV_PAGE_ME
    if (object_name == QLatin1String("page_me"))
        page = new zv_page_me(parent, form_text);
#endif
#ifdef ZV_HAVE_ZV_PAGE_CONTENT
    if (object_name == QLatin1String("page_content"))
        page = new zv_page_content(parent, form_text, display_levels);
#endif
#ifdef ZV_HAVE_ZV_PAGE_USERS
    if (object_name == QLatin1String("page_users"))
        page = new zv_page_users(parent, form_text, display_levels);
#endif
#ifdef ZV_HAVE_ZV_PAGE_USER_GROUPS
    if (object_name == QLatin1String("page_user_groups"))
        page = new zv_page_user_groups(parent, form_text, display_levels);
#endif
#ifdef ZV_HAVE_ZV_PAGE_ACCOUNTS
    if (object_name == QLatin1String("page_accounts"))
        page = new zv_page_accounts(parent, form_text, display_levels);
#endif
#ifdef ZV_HAVE_ZV_PAGE_ANALYSIS
    if (object_name == QLatin1String("page_analysis"))
        page = new zv_page_analysis(parent, form_text);
#endif
#ifdef ZV_HAVE_ZV_PAGE_DATABASE
    if (object_name == QLatin1String("page_database"))
        page = new zv_page_database(parent, form_text);
#endif
#ifdef ZV_HAVE_ZV_PAGE_LOGS
    if (object_name == QLatin1String("page_logs"))
        page = new zv_page_logs(parent, form_text);
#endif
#ifdef ZV_HAVE_ZV_PAGE_HELP
    if (object_name == QLatin1String("page_help"))
        page = new zv_page_help(parent, form_text, display_levels);
#endif
    // The name is set after construction, so a page's constructor can't rely on its own object
    // name.
    if (page)
        page->setObjectName(object_name);
    return page;
}

// Tells whether make can build a page of this name. The list repeats the macros and names of make
// and must change together with it: a name added only here would be reported as available while
// make returns null for it.
bool available(const QString& object_name)
{
    static const QStringList built = {
#ifdef ZV_HAVE_ZV_PAGE_ME
        QStringLiteral("page_me"),
#endif
#ifdef ZV_HAVE_ZV_PAGE_CONTENT
        QStringLiteral("page_content"),
#endif
#ifdef ZV_HAVE_ZV_PAGE_USERS
        QStringLiteral("page_users"),
#endif
#ifdef ZV_HAVE_ZV_PAGE_USER_GROUPS
        QStringLiteral("page_user_groups"),
#endif
#ifdef ZV_HAVE_ZV_PAGE_ACCOUNTS
        QStringLiteral("page_accounts"),
#endif
#ifdef ZV_HAVE_ZV_PAGE_ANALYSIS
        QStringLiteral("page_analysis"),
#endif
#ifdef ZV_HAVE_ZV_PAGE_DATABASE
        QStringLiteral("page_database"),
#endif
#ifdef ZV_HAVE_ZV_PAGE_LOGS
        QStringLiteral("page_logs"),
#endif
#ifdef ZV_HAVE_ZV_PAGE_HELP
        QStringLiteral("page_help"),
#endif
    };
    return built.contains(object_name);
}

// Help and database pages have no branch here and keep what they show. The branches don't return,
// so a page class derived from another one listed here would be cleared twice.
void clear(QWidget* page)
{
    Q_UNUSED(page)
#ifdef ZV_HAVE_ZV_PAGE_ME
    if (auto* p = qobject_cast<zv_page_me*>(page))
        p->clear();
#endif
#ifdef ZV_HAVE_ZV_PAGE_CONTENT
    if (auto* p = qobject_cast<zv_page_content*>(page))
        p->clear();
#endif
#ifdef ZV_HAVE_ZV_PAGE_USERS
    if (auto* p = qobject_cast<zv_page_users*>(page))
        p->clear();
#endif
#ifdef ZV_HAVE_ZV_PAGE_USER_GROUPS
    if (auto* p = qobject_cast<zv_page_user_groups*>(page))
        p->clear();
#endif
#ifdef ZV_HAVE_ZV_PAGE_ACCOUNTS
    if (auto* p = qobject_cast<zv_page_accounts*>(page))
        p->clear();
#endif
#ifdef ZV_HAVE_ZV_PAGE_ANALYSIS
    if (auto* p = qobject_cast<zv_page_analysis*>(page))
        p->clear();
#endif
#ifdef ZV_HAVE_ZV_PAGE_LOGS
    if (auto* p = qobject_cast<zv_page_logs*>(page))
        p->clear();
#endif
}

// The answer is the page's own and is passed on unchanged. False also comes back for null and for
// pages without a branch, such as the help or log pages, so it does not prove that a page was
// asked.
bool check_for_save(QWidget* page, bool ask)
{
    Q_UNUSED(page)
    Q_UNUSED(ask)
#ifdef ZV_HAVE_ZV_PAGE_CONTENT
    if (auto* p = qobject_cast<zv_page_content*>(page))
        return p->check_for_save(ask);
#endif
#ifdef ZV_HAVE_ZV_PAGE_USERS
    if (auto* p = qobject_cast<zv_page_users*>(page))
        return p->check_for_save(ask);
#endif
#ifdef ZV_HAVE_ZV_PAGE_USER_GROUPS
    if (auto* p = qobject_cast<zv_page_user_groups*>(page))
        return p->check_for_save(ask);
#endif
#ifdef ZV_HAVE_ZV_PAGE_ACCOUNTS
    if (auto* p = qobject_cast<zv_page_accounts*>(page))
        return p->check_for_save(ask);
#endif
#ifdef ZV_HAVE_ZV_PAGE_DATABASE
    if (auto* p = qobject_cast<zv_page_database*>(page))
        return p->check_for_save(ask);
#endif
    return false;
}

// Covers the same page types as check_for_save but calls the page's user_save instead. A page type
// that gets a branch in only one of the two would behave differently depending on which function
// the caller uses.
bool user_save(QWidget* page, bool ask)
{
#ifdef ZV_HAVE_ZV_PAGE_CONTENT
    if (auto* p = qobject_cast<zv_page_content*>(page))
        return p->user_save(ask);
#endif
#ifdef ZV_HAVE_ZV_PAGE_USERS
    if (auto* p = qobject_cast<zv_page_users*>(page))
        return p->user_save(ask);
#endif
#ifdef ZV_HAVE_ZV_PAGE_USER_GROUPS
    if (auto* p = qobject_cast<zv_page_user_groups*>(page))
        return p->user_save(ask);
#endif
#ifdef ZV_HAVE_ZV_PAGE_ACCOUNTS
    if (auto* p = qobject_cast<zv_page_accounts*>(page))
        return p->user_save(ask);
#endif
#ifdef ZV_HAVE_ZV_PAGE_DATABASE
    if (auto* p = qobject_cast<zv_page_database*>(page))
        return p->user_save(ask);
#endif
    // Reached only by pages without a branch above. As check_for_save knows the same types, the
    // result is false today; a type added only there would be handled through this line.
    return check_for_save(page, ask);
}

// Counts only for pages of users, user groups and accounts. A content page gives 0 as well, which
// says nothing about whether it has unsaved work.
int unsent_create_rows(QWidget* page)
{
    Q_UNUSED(page)
#ifdef ZV_HAVE_ZV_PAGE_USERS
    if (auto* p = qobject_cast<zv_page_users*>(page))
        return p->unsent_create_rows();
#endif
#ifdef ZV_HAVE_ZV_PAGE_USER_GROUPS
    if (auto* p = qobject_cast<zv_page_user_groups*>(page))
        return p->unsent_create_rows();
#endif
#ifdef ZV_HAVE_ZV_PAGE_ACCOUNTS
    if (auto* p = qobject_cast<zv_page_accounts*>(page))
        return p->unsent_create_rows();
#endif
    return 0;
}

// Returns the page's layout as text. The types with a branch are the same ones that make passes
// display_levels to; an empty text is the result for all others.
QString display_level(QWidget* page)
{
    Q_UNUSED(page)
#ifdef ZV_HAVE_ZV_PAGE_HELP
    if (auto* p = qobject_cast<zv_page_help*>(page))
        return p->find_splitter_position();
#endif
#ifdef ZV_HAVE_ZV_PAGE_CONTENT
    // The help page above answers with its splitter position, the pages from here on with their
    // display level, so the text has a meaning only for the type of page it came from.
    if (auto* p = qobject_cast<zv_page_content*>(page))
        return p->find_display_level();
#endif
#ifdef ZV_HAVE_ZV_PAGE_USER_GROUPS
    if (auto* p = qobject_cast<zv_page_user_groups*>(page))
        return p->find_display_level();
#endif
#ifdef ZV_HAVE_ZV_PAGE_USERS
    if (auto* p = qobject_cast<zv_page_users*>(page))
        return p->find_display_level();
#endif
#ifdef ZV_HAVE_ZV_PAGE_ACCOUNTS
    if (auto* p = qobject_cast<zv_page_accounts*>(page))
        return p->find_display_level();
#endif
    return QString();
}

// Passed on to the content, users, user groups and accounts pages; a call for another page has no
// effect.
void sparkle(QWidget* page)
{
    Q_UNUSED(page)
#ifdef ZV_HAVE_ZV_PAGE_CONTENT
    if (auto* p = qobject_cast<zv_page_content*>(page))
        p->sparkle();
#endif
#ifdef ZV_HAVE_ZV_PAGE_USERS
    if (auto* p = qobject_cast<zv_page_users*>(page))
        p->sparkle();
#endif
#ifdef ZV_HAVE_ZV_PAGE_USER_GROUPS
    if (auto* p = qobject_cast<zv_page_user_groups*>(page))
        p->sparkle();
#endif
#ifdef ZV_HAVE_ZV_PAGE_ACCOUNTS
    if (auto* p = qobject_cast<zv_page_accounts*>(page))
        p->sparkle();
#endif
}

// Only the users and accounts pages take this; a user groups page ignores it although it is
// handled beside them elsewhere. The id is not checked here.
void view_button(QWidget* page, const QString& zvid)
{
    Q_UNUSED(page)
    Q_UNUSED(zvid)
#ifdef ZV_HAVE_ZV_PAGE_USERS
    if (auto* p = qobject_cast<zv_page_users*>(page))
        p->view_button_slot(zvid);
#endif
#ifdef ZV_HAVE_ZV_PAGE_ACCOUNTS
    if (auto* p = qobject_cast<zv_page_accounts*>(page))
        p->view_button_slot(zvid);
#endif
}

// Without a help page in the build, or with another page passed in, the topic is dropped silently;
// callers get no sign of it.
void show_help(QWidget* page, const QString& topic)
{
    Q_UNUSED(page)
    Q_UNUSED(topic)
#ifdef ZV_HAVE_ZV_PAGE_HELP
    if (auto* p = qobject_cast<zv_page_help*>(page))
        p->show_help(topic);
#endif
}

// Both lists go to the page unfiltered, so a page can receive types that it has no use for. Pages
// without a branch, such as analysis and logs, are not told of the change.
void update_data(QWidget* page, const QStringList& types, const QStringList& list)
{
    Q_UNUSED(page)
    Q_UNUSED(types)
    Q_UNUSED(list)
#ifdef ZV_HAVE_ZV_PAGE_USERS
    if (auto* p = qobject_cast<zv_page_users*>(page))
        p->update_data(types, list);
#endif
#ifdef ZV_HAVE_ZV_PAGE_USER_GROUPS
    if (auto* p = qobject_cast<zv_page_user_groups*>(page))
        p->update_data(types, list);
#endif
#ifdef ZV_HAVE_ZV_PAGE_ACCOUNTS
    if (auto* p = qobject_cast<zv_page_accounts*>(page))
        p->update_data(types, list);
#endif
#ifdef ZV_HAVE_ZV_PAGE_CONTENT
    if (auto* p = qobject_cast<zv_page_content*>(page))
        p->update_data(types, list);
#endif
#ifdef ZV_HAVE_ZV_PAGE_DATABASE
    if (auto* p = qobject_cast<zv_page_database*>(page))
        p->update_data(types, list);
#endif
}

// Hands the page the settings text, the user's type and details, and the tables it works on. It
// sets no connection name or folder members on the page; that is the part of bind. The connection
// must not be null, whatever the page is.
void log_on(QWidget* page, zv_connect* connection)
{
    // The path must be stored before the branches below read db_settings.m_text, which is what
    // they pass on. It is stored in the connection's own settings, even when the page matches no
    // branch.
    Q_UNUSED(page)
    // Every page that queues changes keeps the unsent ones in the database folder.
    connection->m_database_cache.db_settings.set(QStringLiteral("db_path"),
                                                 connection->m_database_cache.db_folder);
#ifdef ZV_HAVE_ZV_PAGE_CONTENT
    if (auto* p = qobject_cast<zv_page_content*>(page)) {
        // The order of the tables differs between pages: here it is records, edit, usergroups,
        // accounts, while the users page takes users, accounts, usergroups, records. Check the
        // page's own signature before copying such a call.
        p->update_settings(connection->m_database_cache.db_settings.m_text, user_type(connection),
                           connection->m_user_details.m_text, connection->m_content_records,
                           connection->m_content_edit, connection->m_usergroups, connection->m_accounts);
    }
#endif
#ifdef ZV_HAVE_ZV_PAGE_USERS
    if (auto* p = qobject_cast<zv_page_users*>(page))
        p->update_settings(connection->m_database_cache.db_settings.m_text, user_type(connection),
                           connection->m_user_details.m_text, connection->m_users, connection->m_accounts,
                           connection->m_usergroups, connection->m_content_records);
#endif
#ifdef ZV_HAVE_ZV_PAGE_USER_GROUPS
    if (auto* p = qobject_cast<zv_page_user_groups*>(page)) {
        // update_settings of this page has no parameter for the users table, so the table is
        // handed over first and is in place when the settings arrive.
        p->set_users_table(connection->m_users);
        p->update_settings(connection->m_database_cache.db_settings.m_text, user_type(connection),
                           connection->m_user_details.m_text, connection->m_accounts,
                           connection->m_usergroups, connection->m_content_records);
    }
#endif
#ifdef ZV_HAVE_ZV_PAGE_ACCOUNTS
    if (auto* p = qobject_cast<zv_page_accounts*>(page))
        p->update_settings(connection->m_database_cache.db_settings.m_text, user_type(connection),
                           connection->m_user_details.m_text, connection->m_accounts);
#endif
#ifdef ZV_HAVE_ZV_PAGE_ANALYSIS
    if (auto* p = qobject_cast<zv_page_analysis*>(page)) {
        // Unlike the pages above, which get their settings in any state, the analysis page is
        // updated only while connected; otherwise it keeps what it had.
        if (connection->m_state == cs_connected)
            p->update_db_settings(connection->m_database_cache.db_settings.m_text,
                                  connection->m_user_details.m_text, user_type(connection),
                                  connection->m_content_records);
    }
#endif
    // Comes last so that the database page shows the settings with the path stored at the top of
    // this function.
    display_settings(page, connection);
}

// Can also be called on its own to refresh a database page. It does not store db_path itself, so
// the text shown holds the path of the last log_on, if there was one. Only user_super_user gives
// true for the second argument; any other type gives false.
void display_settings(QWidget* page, zv_connect* connection)
{
    Q_UNUSED(page)
    Q_UNUSED(connection)
#ifdef ZV_HAVE_ZV_PAGE_DATABASE
    if (auto* p = qobject_cast<zv_page_database*>(page))
        p->display_settings(connection->m_database_cache.db_settings.m_text,
                            user_type(connection) == user_super_user, connection->m_user_details.m_text);
#endif
}

// Assigns the connection's values to the page's members as they are at this moment. When the
// connection's details change later, the page keeps the old ones until bind runs again.
void bind(QWidget* page, zv_connect* connection)
{
    Q_UNUSED(page)
    Q_UNUSED(connection)
#ifdef ZV_HAVE_ZV_PAGE_ME
    if (auto* p = qobject_cast<zv_page_me*>(page)) {
        p->m_connection_name = connection_name(connection);
        p->m_my_details.user_type = user_type(connection);
        p->m_my_details.account_id = connection->m_user_details.get_string(QStringLiteral("account_id"));
        p->m_my_details.zvid = connection->m_user_details.get_string(QStringLiteral("zvid"));
        // Only the value 1 means read-only; 0 or 2 leaves the flag false.
        p->m_my_details.read_only =
            connection->m_user_details.get_int(QStringLiteral("edit_rs.read_only")) == 1;
        p->m_db_name = connection->m_database_cache.db_name;
        p->m_my_details.service_name = connection->m_database_cache.service_name;
    }
#endif
#ifdef ZV_HAVE_ZV_PAGE_DATABASE
    if (auto* p = qobject_cast<zv_page_database*>(page)) {
        p->m_connection_name = connection_name(connection);
        p->m_database_folder = connection->m_database_cache.db_folder;
    }
#endif
#ifdef ZV_HAVE_ZV_PAGE_LOGS
    if (auto* p = qobject_cast<zv_page_logs*>(page)) {
        // Entries can be null and are skipped. qAsConst keeps the loop from detaching a shared Qt
        // container, which would copy it.
        for (const auto& view : qAsConst(p->m_log_views)) {
            if (view)
                view->m_database_folder = connection->m_database_cache.db_folder;
        }
    }
#endif
#ifdef ZV_HAVE_ZV_PAGE_USERS
    if (auto* p = qobject_cast<zv_page_users*>(page))
        p->m_connection_name = connection_name(connection);
#endif
#ifdef ZV_HAVE_ZV_PAGE_USER_GROUPS
    if (auto* p = qobject_cast<zv_page_user_groups*>(page)) {
        p->m_connection_name = connection_name(connection);
        // A station connection is simply one whose database is not local; the content page and its
        // editor get the same negated flag below.
        p->m_station_connection = !connection->m_database_cache.local_database;
    }
#endif
#ifdef ZV_HAVE_ZV_PAGE_ACCOUNTS
    if (auto* p = qobject_cast<zv_page_accounts*>(page))
        p->m_connection_name = connection_name(connection);
#endif
#ifdef ZV_HAVE_ZV_PAGE_CONTENT
    if (auto* p = qobject_cast<zv_page_content*>(page)) {
        const bool personal = connection->m_database_cache.local_database;
        p->m_connection_name = connection_name(connection);
        // With sync_edit_data at 2 the screens are available for every database. With another
        // value, say 1, the local flag decides: a local database gives true, a station database
        // false.
        p->m_screens_available =
            connection->m_connection.get_int(QStringLiteral("sync_edit_data"), 2) == 2 ? true : personal;
        p->m_station_connection = !personal;
#ifdef ZV_HAVE_ZV_EDIT
        // The editor may not exist yet. One that is created after this call gets none of these
        // values from here until the next bind.
        if (p->m_edit) {
            p->m_edit->m_station_connection = !personal;
            p->m_edit->m_connection_name = p->m_connection_name;
            // Only the value 2 turns the check on; 1 leaves it off.
            p->m_edit->m_check_published_images =
                connection->m_connection.get_int(QStringLiteral("check_published_images")) == 2;
            p->m_edit->m_database_folder = connection->m_database_cache.db_folder;
        }
#endif
    }
#endif
}

// Clears the members that name the connection or, in the log views and the editor, its folder.
// Other values from bind stay until they are overwritten, among them the user details of the home
// page and the station flags, so an empty connection name is the sign that a page is unbound.
void unbind(QWidget* page)
{
    Q_UNUSED(page)
#ifdef ZV_HAVE_ZV_PAGE_ME
    if (auto* p = qobject_cast<zv_page_me*>(page))
        p->m_connection_name.clear();
#endif
#ifdef ZV_HAVE_ZV_PAGE_DATABASE
    if (auto* p = qobject_cast<zv_page_database*>(page))
        p->m_connection_name.clear();
#endif
#ifdef ZV_HAVE_ZV_PAGE_LOGS
    if (auto* p = qobject_cast<zv_page_logs*>(page)) {
        for (const auto& view : qAsConst(p->m_log_views)) {
            if (view)
                view->m_database_folder.clear();
        }
    }
#endif
#ifdef ZV_HAVE_ZV_PAGE_USERS
    if (auto* p = qobject_cast<zv_page_users*>(page))
        p->m_connection_name.clear();
#endif
#ifdef ZV_HAVE_ZV_PAGE_USER_GROUPS
    if (auto* p = qobject_cast<zv_page_user_groups*>(page))
        p->m_connection_name.clear();
#endif
#ifdef ZV_HAVE_ZV_PAGE_ACCOUNTS
    if (auto* p = qobject_cast<zv_page_accounts*>(page))
        p->m_connection_name.clear();
#endif
#ifdef ZV_HAVE_ZV_PAGE_CONTENT
    if (auto* p = qobject_cast<zv_page_content*>(page)) {
        p->m_connection_name.clear();
        // False here overrides whatever bind worked out from sync_edit_data and the local flag.
        p->m_screens_available = false;
#ifdef ZV_HAVE_ZV_EDIT
        if (p->m_edit) {
            p->m_edit->m_database_folder.clear();
            p->m_edit->m_connection_name.clear();
        }
#endif
    }
#endif
}

// Collects the views that exist, leaving out null entries; a page of another type gives an empty
// list. The list holds plain pointers and owns nothing, so it must not be used after a view has
// been destroyed.
QList<QObject*> log_views(QWidget* page)
{
    Q_UNUSED(page)
    QList<QObject*> views;
#ifdef ZV_HAVE_ZV_PAGE_LOGS
    if (auto* p = qobject_cast<zv_page_logs*>(page)) {
        for (const auto& view : qAsConst(p->m_log_views)) {
            if (view)
                views << view;
        }
    }
#endif
    return views;
}

// Starts the home page afresh for a connection. Call it before home_offer, since it empties the
// list of views that home_offer fills.
void home_begin_state(QWidget* home, zv_connect* connection)
{
    Q_UNUSED(home)
    Q_UNUSED(connection)
#ifdef ZV_HAVE_ZV_PAGE_ME
    if (auto* p = qobject_cast<zv_page_me*>(home)) {
        p->m_views.clear();
        p->m_connection_record = connection->m_connection.m_text;
        // Without a connection only the record above is replaced; user details, address and
        // database names keep their earlier values.
        if (connection->m_state == cs_connected) {
            p->m_my_details.user_type = user_type(connection);
            p->m_my_details.account_id = connection->m_user_details.get_string(QStringLiteral("account_id"));
            p->m_my_details.zvid = connection->m_user_details.get_string(QStringLiteral("zvid"));
            p->m_my_details.read_only =
                connection->m_user_details.get_int(QStringLiteral("edit_rs.read_only")) == 1;
            p->m_station_address = connection->m_connection.get_string(QStringLiteral("address"));
            p->update_db_settings(connection->m_database_cache.db_settings.m_text);
            p->m_db_name = connection->m_database_cache.db_name;
            p->m_my_details.service_name = connection->m_database_cache.service_name;
        }
        // Runs last, when the record and, if connected, the user and database details are already
        // in place, and it runs in either state.
        p->update_log_on_info();
    }
#endif
}

// Names are kept in the order of the calls, and a name offered twice appears twice, as nothing
// here looks for duplicates.
void home_offer(QWidget* home, const QString& name)
{
    Q_UNUSED(home)
    Q_UNUSED(name)
#ifdef ZV_HAVE_ZV_PAGE_ME
    if (auto* p = qobject_cast<zv_page_me*>(home))
        p->m_views.append(name);
#endif
}

// The value is passed on without a range check, followed by the text, which may be empty.
void home_progress(QWidget* home, int value, const QString& text)
{
    Q_UNUSED(home)
    Q_UNUSED(value)
    Q_UNUSED(text)
#ifdef ZV_HAVE_ZV_PAGE_ME
    if (auto* p = qobject_cast<zv_page_me*>(home)) {
        p->connection_progress(value);
        p->connection_info(text);
    }
#endif
}

void home_main_screen(QWidget* home)
{
    Q_UNUSED(home)
#ifdef ZV_HAVE_ZV_PAGE_ME
    if (auto* p = qobject_cast<zv_page_me*>(home))
        p->display_main_screen();
#endif
}

// True shows the progress display and false hides it, so a caller that passed true must call again
// with false when the download ends.
void home_connection_progress(QWidget* home, bool downloading)
{
    Q_UNUSED(home)
    Q_UNUSED(downloading)
#ifdef ZV_HAVE_ZV_PAGE_ME
    if (auto* p = qobject_cast<zv_page_me*>(home)) {
        if (downloading)
            p->show_connection_progress();
        else
            p->hide_connection_progress();
    }
#endif
}

// Works through the page's start_editing; what was open before is known to the page, not to this
// function.
void content_show_previous(QWidget* page)
{
    Q_UNUSED(page)
#ifdef ZV_HAVE_ZV_PAGE_CONTENT
    if (auto* p = qobject_cast<zv_page_content*>(page))
        p->start_editing();
#endif
}

// Expects the editor or log view itself, not the page around it, because children are not
// searched. True means that the widget was of a type that takes commands and got this one, not
// that the command was known or had an effect. False leaves the caller free to handle the command
// another way.
bool edit_call(QWidget* widget, const QString& command)
{
    Q_UNUSED(widget)
    Q_UNUSED(command)
#ifdef ZV_HAVE_ZV_EDIT
    if (auto* editor = qobject_cast<zv_edit*>(widget)) {
        editor->edit_call(command);
        return true;
    }
#endif
#ifdef ZV_HAVE_ZV_LOG_VIEW
    if (auto* view = qobject_cast<zv_log_view*>(widget)) {
        view->edit_call(command);
        return true;
    }
#endif
    return false;
}

} // namespace zv_pages
