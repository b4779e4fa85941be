/*
 * Holds back user edits that break the username or password rules and connects the users page to
 * its save queue. wire_save_queue gives the queue the callbacks it needs to name records, read
 * stored values and refresh the page. restore_kept_changes reopens changes kept for this database
 * and user, and check_for_save filters the queue before passing it to save_queued. Both prune the
 * queue against m_db_users first, so that table must be set before either runs.
 */
#include "zv_page_common.h"
#include "zv_page_users.h"

#include "zv_modal.h"
#include "zv_sparkle.h"
#include "zv_table.h"
#include "zv_text_rules.h"

#include <QPushButton>

using namespace zv_page_common;

namespace {

// Applies to usernames and passwords alike, and is compared with zv_text_rules::seen_length rather
// than with the raw string size.
constexpr int min_name_length = 4;

} // namespace

bool zv_page_users::check_for_save(bool ask)
{
    if (m_read_only)
        return false;
    if (m_sparkle)
        m_sparkle->stop();
    start_save_check(5, 6);

    // The loop walks its own list because unqueue changes the queue while the loop is running.
    const QList<s_change> queued = m_save_queue->queued();
    for (const s_change& change : queued) {
        const QStringList tags = change_tags(change);
        if (tags.contains(QStringLiteral("username"))) {
            const QString username = change.change_data.get_string(QStringLiteral("username"));
            if (zv_text_rules::seen_length(username) < min_name_length) {
                // Only the username is withdrawn. A password in the same change is still tested
                // below and can still be saved.
                m_save_queue->unqueue(change.zvid, QStringLiteral("username"));
                emit msg_display(m_spec.get_string(QStringLiteral("username_length_warning")) +
                                 QStringLiteral(" ") + username);
            } else {
                for (const s_user_details& other : qAsConst(m_users)) {
                    // The match is exact, including case. The record being changed is passed over
                    // by its zvid, or its own entry could be taken for a clash.
                    if (other.username == username && other.zvid != change.zvid) {
                        m_save_queue->unqueue(change.zvid, QStringLiteral("username"));
                        emit msg_display(m_spec.get_string(QStringLiteral("username_not_unique_warning")) +
                                         QStringLiteral(" ") + other.first_name + QStringLiteral(" ") +
                                         other.last_name);
                    }
                }
            }
        }
        if (tags.contains(QStringLiteral("password"))) {
            // Refused whole, never cut: a cut password would not open the record with the one typed.
            const QString password = change.change_data.get_string(QStringLiteral("password"));
            const bool short_password = zv_text_rules::seen_length(password) < min_name_length;
            // The two limits measure differently: the minimum uses seen_length, the maximum the
            // number of UTF-16 units. If both fail, the message is the one for a short password.
            if (short_password || password.size() > zv_string::max_password_length) {
                m_save_queue->unqueue(change.zvid, QStringLiteral("password"));
                emit msg_display(m_spec.get_string(short_password
                                                       ? QStringLiteral("password_length_warning")
                                                       : QStringLiteral("password_too_long_change_warning")));
            }
        }
    }
    prune_changes();
    return save_queued(ask);
}

void zv_page_users::prune_changes()
{
    m_save_queue->prune(m_db_users);
}

void zv_page_users::restore_kept_changes()
{
    // The kept changes are looked up by database path and by the user's own zvid, so m_settings
    // and m_my_details must already belong to the current log-on.
    const QList<s_change> offered =
        m_save_queue->open(m_settings.get_string(QStringLiteral("db_path")), m_my_details.zvid);
    if (offered.isEmpty())
        return;
    // Pruning comes before the message, so the user is told of unsaved changes only if some are
    // left.
    prune_changes();
    if (!m_save_queue->queued().isEmpty())
        emit msg_display(m_spec.get_string(QStringLiteral("users_changes_not_saved_warning")));
}

void zv_page_users::wire_save_queue()
{
    s_save_queue_page page(this, m_spec, m_connection_name, QStringLiteral("users"));
    // The callbacks capture the page and read its members when called, not now. They therefore
    // follow later changes, such as a new m_db_users after another log-on.
    page.save_buttons = [this] {
        return QList<QPushButton*>{m_save_button, m_individual_save_button, m_individual_save_as_button,
                                   m_individual_email_button};
    };
    page.buttons_back = [this] { set_save_buttons(); };
    page.record_name = [this](const QString& zvid) {
        const int index = user_index(zvid);
        // An unknown zvid gives an empty name, because user_index then returns a negative
        // position.
        return index >= 0 ? m_users.at(index).first_name + QStringLiteral(" ") + m_users.at(index).last_name
                          : QString();
    };
    page.stored = [this](const QString& zvid, const QString& tag, QString& value) {
        return zv_saving::stored_value(m_db_users, zvid, tag, value);
    };
    page.dropped = [this](const QStringList& zvids) { refill_dropped(zvids); };
    m_record_name = page.record_name;
    m_feed_type = QStringLiteral("users");
    // The callbacks are all set before this point, as the queue receives the page description as a
    // whole.
    m_save_queue->attach(page);
    connect(m_save_queue, &zv_save_queue::send_signal, this, &zv_page_users::call_to_connection_signal);
    connect(m_save_queue, &zv_save_queue::message_signal, this, &zv_page_users::msg_display);
}
