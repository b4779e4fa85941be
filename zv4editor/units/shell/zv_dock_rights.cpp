#include "zv_dock.h"

#include "zv_connect.h"
#include "zv_message.h"
#include "zv_modal.h"
#include "zv_page_interface.h"
#include "zv_save_queue.h"
#include "zv_types.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

namespace {

struct s_right
{
    const char* key;
    const char* page;
};

const s_right tutor_rights[] = {
    {"editor_pages.tutor_access.content_page", "page_content"},
    {"editor_pages.tutor_access.users_page", "page_users"},
    {"editor_pages.tutor_access.user_groups_page", "page_user_groups"},
    {"editor_pages.tutor_access.analysis_page", "page_analysis"},
};
const s_right learning_manager_rights[] = {
    {"editor_pages.learning_manager_access.content_page", "page_content"},
    {"editor_pages.learning_manager_access.users_page", "page_users"},
    {"editor_pages.learning_manager_access.user_groups_page", "page_user_groups"},
    {"editor_pages.learning_manager_access.analysis_page", "page_analysis"},
};
const s_right database_manager_rights[] = {
    {"editor_pages.database_manager_access.content_page", "page_content"},
    {"editor_pages.database_manager_access.users_page", "page_users"},
    {"editor_pages.database_manager_access.user_groups_page", "page_user_groups"},
    {"editor_pages.database_manager_access.accounts_page", "page_accounts"},
    {"editor_pages.database_manager_access.analysis_page", "page_analysis"},
    {"editor_pages.database_manager_access.database_page", "page_database"},
};

template <std::size_t count>
void offer_by_rights(QStringList& offered, const zv_string& settings, const s_right (&rights)[count])
{
    for (const s_right& right : rights) {
        // The settings' own page rights: another setting's value may hold a copy named alike.
        if (settings.get_own_int(QString::fromLatin1(right.key)) == 1)
            offered << QString::fromLatin1(right.page);
    }
}

bool logged_on_state(zv_connect* connection)
{
    return connection->m_database_cache.local_database ||
           (connection->m_state >= cs_connected && !connection->m_display.downloading);
}

} // namespace

// The pages that the bound connection's state and the user's rights offer, in combo order.
static QStringList offered_pages(zv_connect* connection, bool& clear)
{
    QStringList offered = {QStringLiteral("page_me")};
    clear = false;
    if (connection->m_database_cache.local_database) {
        offered << QStringLiteral("page_content") << QStringLiteral("help_links");
    } else if (connection->m_display.downloading || connection->m_state < cs_connected) {
        clear = connection->m_state <= cs_disconnected;
    } else {
        const zv_string& settings = connection->m_database_cache.db_settings;
        switch (connection->m_user_type) {
        case user_tutor:
            offer_by_rights(offered, settings, tutor_rights);
            break;
        case user_learning_manager:
            offer_by_rights(offered, settings, learning_manager_rights);
            break;
        case user_database_manager:
            offer_by_rights(offered, settings, database_manager_rights);
            break;
        case user_super_user:
            offered << QStringLiteral("page_content") << QStringLiteral("page_users")
                    << QStringLiteral("page_user_groups") << QStringLiteral("page_accounts")
                    << QStringLiteral("page_analysis") << QStringLiteral("page_database")
                    << QStringLiteral("page_logs");
            break;
        default:
            break;
        }
    }
    offered << QStringLiteral("page_help");
    return offered;
}

void zv_dock::log_on_page(const QString& object_name, zv_connect* connection)
{
    QWidget* target = made_page(object_name);
    if (!target || m_logged_on_pages.contains(object_name))
        return;
    zv_pages::log_on(target, connection);
    // While the station is being checked a step may hold back data: it runs again later.
    if (logged_on_state(connection) && connection->m_state != cs_checking)
        m_logged_on_pages << object_name;
}

// After a log-off the user did not ask for: which records' edits were not sent and wait on this
// computer for the next log-on (what the disk could not hold, the queue has already named).
void zv_dock::tell_kept_edits()
{
    QStringList names;
    for (const zv_save_queue* queue : findChildren<zv_save_queue*>())
        for (const QString& name : queue->kept_names())
            if (!names.contains(name))
                names << name;
    if (!names.isEmpty())
        display_message(spec("unsent_kept_at_log_off_notice")
                            .replace(QStringLiteral("%names"), zv_saving::lost_names(names)));
}

void zv_dock::get_connection_state()
{
    if (m_connection_index < 0 || m_connection_index >= m_connections.size())
        return;
    zv_connect* connection = m_connections.at(m_connection_index);

    m_status_label->setText(QStringLiteral("  ") + connection->m_display.status_text);
    m_connection_button->setText(connection->m_display.button_text);
    m_connection_button->setEnabled(connection->m_display.button_enabled);
    // A disabled button says why: the personal database is always open.
    m_connection_button->setToolTip(connection->m_database_cache.local_database
                                        ? spec("dock_local_connection_button_tooltip")
                                        : QString());

    const QString shown_page = m_view_combo->currentData().toString();
    disconnect(m_view_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
               &zv_dock::view_change);
    m_view_combo->clear();

    bool clear = false;
    const QStringList offered = offered_pages(connection, clear);
    if (clear) {
        clear_pages();
        if (connection->m_account_changes != m_account_changes_told) {
            m_account_changes_told = connection->m_account_changes;
            tell_kept_edits();
        }
    }
    // A download within the log-on (the station's log read again) withdraws the pages while it runs:
    // the page on display comes back with them.
    if (!clear && connection->m_display.downloading && restored_page.isEmpty() &&
        m_logged_on_pages.contains(shown_page) && !offered.contains(shown_page))
        restored_page = shown_page;

    // A log-on ends when the station's pages are withdrawn; the next one runs every step again.
    const bool logged_on = logged_on_state(connection);
    if (!logged_on || connection->m_database_cache.db_settings.m_text != m_logged_on_settings)
        m_logged_on_pages.clear();

    if (m_home)
        zv_pages::home_begin_state(m_home, connection);
    int kept = -1;
    for (const QString& name : offered) {
        if (m_home)
            zv_pages::home_offer(m_home, name);
        for (const s_view_pair& pair : qAsConst(m_page_list)) {
            if (pair.page != name)
                continue;
            if (name == shown_page)
                kept = m_view_combo->count();
            m_view_combo->addItem(pair.icon, pair.name, pair.page);
            // A page not made yet has its step when it is made.
            if (made_page(name))
                log_on_page(name, connection);
            break;
        }
    }

    // As the steps left them: the content page's step writes the database folder into them.
    m_logged_on_settings = logged_on ? connection->m_database_cache.db_settings.m_text : QString();

    // The page of the last written layout comes back once, as soon as it is offered.
    if (!restored_page.isEmpty()) {
        const int index = m_view_combo->findData(restored_page);
        QWidget* target = index >= 0 ? page(restored_page) : nullptr;
        if (index >= 0 && target) {
            kept = index;
            m_stack->setCurrentWidget(target);
            restored_page.clear();
        }
    }
    // The page on display stays while it is still offered, so a slow reply never moves the user.
    if (kept >= 0) {
        m_view_combo->setCurrentIndex(kept);
    } else {
        if (m_view_combo->count() > 0)
            m_view_combo->setCurrentIndex(0);
        if (m_stack->count() > 0)
            m_stack->setCurrentIndex(0);
    }
    m_view_combo->setEnabled(m_view_combo->count() > 0);
    connect(m_view_combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &zv_dock::view_change);

    if (m_home)
        zv_pages::home_connection_progress(m_home, connection->m_display.downloading);
    update_title(connection);
}

void zv_dock::connection_button_press(bool checked)
{
    Q_UNUSED(checked)
    if (m_connection_index < 0 || m_connection_index >= m_connections.size())
        return;
    QPointer<zv_connect> connection = m_connections.at(m_connection_index);
    if (connection->m_database_cache.local_database)
        return;
    // While its link is checked the connection is still logged on: the log-off ends the check.
    const auto logged_on = [&connection] {
        return connection->m_state == cs_connected || connection->m_state == cs_checking;
    };
    if (logged_on()) {
        display_message(QString());
        const auto answer =
            zv_modal::question(this, spec("application_title"),
                               connection->m_connection.get_string(QStringLiteral("connection_name")) +
                                   QStringLiteral(" - ") + spec("dock_disconnect_question"),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer != QMessageBox::Yes || !connection)
            return;
        // A connection that dropped while the question was open is not logged on again by this Yes.
        if (!logged_on())
            return;
        // Every page's changes, those held after a refusal too, go before the log-off or are dropped
        // by the user's No; the requests leave ahead of the log-off on the same connection.
        save_all(true);
        clear_pages();
        connection->change_state(cs_disconnected);
        return;
    }
    switch (connection->m_state) {
    case cs_disconnected:
        connection->change_state(cs_connected);
        break;
    default:
        m_specification.log_event(sev_warning,
                                  QStringLiteral("Unhandled switch in connection_button_press: ") +
                                      QString::number(static_cast<int>(connection->m_state)),
                                  event_editor);
        break;
    }
}

void zv_dock::connection_menu_change(QString selected_item)
{
    // As at a log-off: every page's changes, those held after a refusal too, go to the connection they
    // were made on or are dropped by the user's No, before the pages are cleared.
    save_all(true);
    clear_pages();
    for (int i = 0; i < m_connections.size(); ++i) {
        const zv_string& record = m_connections.at(i)->m_connection;
        if (record.get_string(QStringLiteral("connection_name")) == selected_item ||
            record.get_string(QStringLiteral("connection_id")) == selected_item) {
            make_connection(static_cast<short>(i));
            m_connections.at(i)->update_live_result_info();
            return;
        }
    }
}
