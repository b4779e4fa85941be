/*
 * Ties the dock to one connection at a time and carries that connection's data changes to its
 * pages. A switch first takes down the old connection's links and bindings, then sets up the new
 * ones and refreshes state, progress and title. Changes enter through a slot, wait in the slice
 * feed and come back to the dock, which turns their types into page marks and hands them to the
 * marked pages. The page pointers are null for pages not made, so wiring, binding and delivery
 * skip those.
 */
#include "zv_dock.h"

#include "zv_connect.h"
#include "zv_message.h"
#include "zv_page_interface.h"

#include <QProgressBar>

namespace {

// One pair of the wiring, connected or taken apart again with the same signatures.
void link(QObject* sender, const char* signal, QObject* receiver, const char* slot, bool attach)
{
    // A page that is not made arrives here as null, at either end: the users page's pulse has no
    // receiver while there is no home page, and that pair is left out.
    if (!sender || !receiver)
        return;
    // The pairs are matched as text at run time, so a misspelt signal or slot still compiles and
    // shows up as a warning from Qt when the link is made.
    if (attach)
        QObject::connect(sender, signal, receiver, slot);
    else
        QObject::disconnect(sender, signal, receiver, slot);
}

// The pages that change-feed types concern, in the order of the feed table.
enum e_marked
{
    // Powers of two, so that the marks of several types can be joined with a bitwise or and tested
    // one by one.
    marked_users = 1,
    marked_user_groups = 2,
    marked_accounts = 4,
    marked_content = 8,
    marked_settings = 16
};

int marks_of(const QString& type)
{
    if (type == QLatin1String("accounts"))
        return marked_users | marked_user_groups | marked_accounts | marked_content;
    if (type == QLatin1String("content_records") || type == QLatin1String("usergroups"))
        return marked_users | marked_user_groups | marked_content;
    if (type == QLatin1String("content_edit"))
        return marked_content;
    // The user groups page lists the shown group's members.
    if (type == QLatin1String("users"))
        return marked_users | marked_user_groups;
    if (type == QLatin1String("settings"))
        return marked_users | marked_content | marked_settings;
    // A type not listed above marks nothing: a slice made up of such types reaches no page.
    return 0;
}

} // namespace

void zv_dock::wire(zv_connect* connection, bool attach)
{
    link(connection, SIGNAL(connection_update()), this, SLOT(get_connection_state()), attach);
    link(connection, SIGNAL(time_out_pulse(int)), m_progress_bar, SLOT(setValue(int)), attach);
    link(connection, SIGNAL(data_change_signal(QStringList, QStringList)), this,
         SLOT(data_change_slot(QStringList, QStringList)), attach);
    link(connection, SIGNAL(reply_lost_signal(QString, QObject*)), this,
         SLOT(reply_lost_slot(QString, QObject*)), attach);
    for (QWidget* target : {m_home.data(), m_help.data(), m_database.data(), m_logs.data(), m_users.data(),
                            m_user_groups.data(), m_accounts.data(), m_content.data(), m_analysis.data()})
        wire_page(target, connection, attach);
}

// The links of one made page to the connection.
void zv_dock::wire_page(QWidget* target, zv_connect* connection, bool attach)
{
    if (!target)
        return;
    const char* request = SIGNAL(call_to_connection_signal(QString, int));
    const char* send = SLOT(send(QString, int));
    const char* data = SIGNAL(data_available_signal(QString, QString));
    const char* take = SLOT(data_available_slot(QString, QString));
    const char* pulse = SIGNAL(text_pulse(QString));
    const char* info = SLOT(connection_info(QString));

    // For the help and database pages this is the whole wiring; the database page is given changed
    // settings by deliver_changes instead.
    link(target, request, connection, send, attach);
    if (target == m_home) {
        link(connection, SIGNAL(time_out_pulse(int)), m_home, SLOT(connection_progress(int)), attach);
        link(connection, pulse, m_home, info, attach);
        link(connection, data, m_home, take, attach);
    } else if (target == m_logs) {
        // The log views take the connection's data themselves, so the links go to them and not to
        // the page that holds them.
        for (QObject* view : zv_pages::log_views(m_logs))
            link(connection, data, view, take, attach);
    } else if (target == m_users || target == m_user_groups || target == m_accounts) {
        link(connection, data, target, take, attach);
        // The page's pulse ends in the same home page slot as the connection's own, so both texts
        // show up in one place.
        link(target, pulse, m_home, info, attach);
    } else if (target == m_content) {
        link(m_content, SIGNAL(call_to_sync_update()), connection, SLOT(activity_timer_slot()), attach);
        link(connection, data, m_content, take, attach);
        link(connection, SIGNAL(upload_change(int)), m_content, SLOT(upload_update(int)), attach);
        link(connection, SIGNAL(upload_refused(QString)), m_content, SLOT(upload_refused(QString)), attach);
        link(m_content, pulse, m_home, info, attach);
    } else if (target == m_analysis) {
        link(connection, data, m_analysis, take, attach);
    }
}

void zv_dock::make_connection(short index)
{
    // Needed even when the index is the one already bound: without it each pair would be connected
    // a second time and its slot would run twice per signal.
    if (m_connection_index >= 0 && m_connection_index < m_connections.size())
        wire(m_connections.at(m_connection_index), false);
    for (QWidget* target : {m_home.data(), m_database.data(), m_logs.data(), m_users.data(),
                            m_user_groups.data(), m_accounts.data(), m_content.data()}) {
        if (target)
            zv_pages::unbind(target);
    }
    if (index < 0 || index >= m_connections.size())
        return;

    // Set before get_connection_state runs below, which looks up its connection by this index.
    m_connection_index = index;
    // Pages still listed from the previous connection would be passed over by log_on_page and miss
    // their step for this one.
    m_logged_on_pages.clear();
    m_logged_on_settings.clear();
    zv_connect* connection = m_connections.at(index);
    last_connection = connection->m_connection.get_string(QStringLiteral("connection_id"));

    wire(connection, true);
    for (QWidget* target : {m_home.data(), m_database.data(), m_logs.data(), m_users.data(),
                            m_user_groups.data(), m_accounts.data(), m_content.data()}) {
        if (target)
            zv_pages::bind(target, connection);
    }

    // A download announced without its pack count must not divide by zero.
    int value = connection->m_visible_ticks;
    if (connection->m_display.downloading) {
        // Scaled to 0 to 300: pack 3 of 4 gives 3 * 75 = 225. A pack number beyond the count, such
        // as 5 of 4, would give 375 and is held at 300 below.
        value = connection->m_display.number_of_packs > 0
                    ? static_cast<int>(connection->m_display.pack_number *
                                       (300 / connection->m_display.number_of_packs))
                    : 0;
        value = qBound(0, value, 300);
    }

    // Runs the log-on steps of the offered pages, so it follows the binding and the clearing of
    // the step list.
    get_connection_state();

    // The bar otherwise moves with time_out_pulse, and would show the previous connection's value
    // until the next pulse.
    m_progress_bar->setValue(value);
    if (m_home) {
        zv_pages::home_progress(m_home, value, connection->m_progress_text);
        if (connection->m_database_cache.local_database ||
            (connection->m_state == cs_connected && !connection->m_display.downloading))
            zv_pages::home_main_screen(m_home);
    }
    update_title(connection);
}

void zv_dock::update_title(zv_connect* connection)
{
    const zv_string& record = connection->m_connection;
    QString title = record.get_string(QStringLiteral("connection_name"));
    // The view's messages are titled by the connection they come from.
    if (m_message)
        m_message->setWindowTitle(spec("application_title") + QStringLiteral(": ") + title);
    if (!connection->m_database_cache.local_database)
        title += QStringLiteral(" - ") + spec("dock_title") + QStringLiteral(" ") +
                 record.get_string(QStringLiteral("username"));
    // Views of one connection are told apart by a number after the first.
    setProperty("zv_base_title", title);
    // Counts the docks before this one among the window's children that have the same base title:
    // with two of them this view ends in (3). The base title is compared because the window title
    // may already carry a number.
    int same = 1;
    if (QWidget* window = parentWidget())
        for (zv_dock* other : window->findChildren<zv_dock*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (other == this)
                break;
            if (other->property("zv_base_title").toString() == title)
                ++same;
        }
    setWindowTitle(same > 1 ? title + QStringLiteral(" (") + QString::number(same) + QStringLiteral(")")
                            : title);
}

void zv_dock::data_change_slot(QStringList data_types, QStringList data_list)
{
    if (data_types.isEmpty())
        return;
    // Made at the first change and owned by the dock, whose pointer its callback holds.
    if (!m_feed)
        m_feed = new zv_feed_slices(
            [this](const QStringList& types, const QStringList& list) { deliver_changes(types, list); },
            this);
    m_feed->add(data_types, data_list);
}

void zv_dock::reply_lost_slot(QString command, QObject* asker)
{
    QWidget* const asking = qobject_cast<QWidget*>(asker);
    // The null check matters: a null asker would otherwise equal the null entry of a page not
    // made. An asker outside this dock's four pages is ignored.
    if (!asking ||
        !QList<QWidget*>{m_users.data(), m_user_groups.data(), m_accounts.data(), m_content.data()}.contains(
            asking))
        return;
    // The call may wait behind the feed, and the page may be gone by then.
    const QPointer<QWidget> target(asking);
    const auto tell = [target, command] {
        if (target)
            QMetaObject::invokeMethod(
                target, "data_available_slot", Qt::DirectConnection,
                Q_ARG(QString, QStringLiteral("reply_lost")),
                Q_ARG(QString, QStringLiteral("<command>") + command + QStringLiteral("</command>")));
    };
    if (m_feed)
        m_feed->after_waiting(tell);
    else
        tell();
}

void zv_dock::deliver_changes(const QStringList& data_types, const QStringList& data_list)
{
    if (data_types.isEmpty())
        return;
    int marks = 0;
    // One slice may hold several types: users and content_edit together give 3 | 8 = 11, so the
    // users, user groups and content pages are told and the accounts page is not. Each marked page
    // gets the whole slice once, other types included.
    for (const QString& type : qAsConst(data_types))
        marks |= marks_of(type);
    if ((marks & marked_users) && m_users)
        zv_pages::update_data(m_users, data_types, data_list);
    if ((marks & marked_user_groups) && m_user_groups)
        zv_pages::update_data(m_user_groups, data_types, data_list);
    if ((marks & marked_accounts) && m_accounts)
        zv_pages::update_data(m_accounts, data_types, data_list);
    if ((marks & marked_content) && m_content)
        zv_pages::update_data(m_content, data_types, data_list);
    if (!(marks & marked_settings) || m_connection_index < 0 || m_connection_index >= m_connections.size())
        return;
    zv_connect* connection = m_connections.at(m_connection_index);
    // Settings come last, so the users and content pages have taken the slice before a changed
    // settings text can run their log-on steps again.
    if (m_database) {
        zv_pages::update_data(m_database, data_types, data_list);
        zv_pages::display_settings(m_database, connection);
    }
    // The settings hold the rights and each page's log-on data: the pages offered and their log-on
    // steps follow them.
    if (connection->m_database_cache.db_settings.m_text != m_logged_on_settings)
        get_connection_state();
}
