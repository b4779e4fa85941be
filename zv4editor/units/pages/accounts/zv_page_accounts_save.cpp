/*
 * Checks queued account changes and hands them on to be saved. The queue is given the page's
 * callbacks by wire_save_queue; check_for_save then tests the queued names, prunes the queue,
 * makes sure each change of credits has a reason and passes the rest to save_queued. The name
 * check is shared with editing in the found list, where a refused name is also put back in its
 * cell.
 */
#include "zv_page_accounts.h"
#include "zv_page_common.h"

#include "zv_modal.h"
#include "zv_sparkle.h"
#include "zv_table.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace zv_page_common;

namespace {

constexpr int min_name_length = 2;

} // namespace

// Gives -1 for an unknown zvid. The index holds only until the list is next changed, so look it up
// again instead of keeping it.
int zv_page_accounts::account_index(const QString& zvid) const
{
    for (int i = 0; i < m_account_list.size(); ++i) {
        if (m_account_list.at(i).zvid == zvid)
            return i;
    }
    return -1;
}

// Tests length, then the station's rules, then whether another account has the name. A row of -1
// means there is no cell to restore, as when check_for_save tests names that are already queued.
bool zv_page_accounts::check_name(QString zvid, QString name, int row)
{
    auto put_back = [&] {
        const bool was_filling = m_filling;
        // Without the flag, writing the old name back would look like another edit by the user.
        m_filling = true;
        const int index = account_index(zvid);
        if (index >= 0 && row >= 0) {
            if (QTableWidgetItem* item = m_found_table->item(row, 2))
                item->setText(m_account_list.at(index).name);
        }
        m_filling = was_filling;
    };
    if (!name_long_enough(name, min_name_length)) {
        put_back();
        return false;
    }
    if (const QString refusal = station_refusal(m_spec, name); !refusal.isEmpty()) {
        emit msg_display(refusal);
        put_back();
        return false;
    }
    const QString lower = name.toLower();
    for (const s_account_details& account : qAsConst(m_account_list)) {
        // The account itself is left out, so a change of case such as "north" to "North" is
        // allowed. Just the names in m_account_list are compared here, not those waiting in the
        // queue.
        if (account.zvid != zvid && account.name_lower == lower) {
            emit msg_display(m_spec.get_string(QStringLiteral("name_not_unique_warning")));
            put_back();
            return false;
        }
    }
    return true;
}

bool zv_page_accounts::check_for_save(bool ask)
{
    if (!start_save_check(6, 5))
        return false;
    remove_all_cell_widgets();

    QStringList queued_names; // lower-case names that earlier entries of this save give their accounts
    check_queued(QStringLiteral("name"), [&](const QString& zvid, const QString& name) {
        if (!check_name(zvid, name, -1))
            return false;
        // Two renames of one save may not give two accounts one name either.
        if (queued_names.contains(name.toLower())) {
            emit msg_display(m_spec.get_string(QStringLiteral("name_not_unique_warning")));
            return false;
        }
        // Added after both tests have passed, so a refused name does not block a later account
        // from taking it.
        queued_names << name.toLower();
        return true;
    });
    // Done before the reasons are checked, so that a change which pruning drops does not hold up
    // the save for want of a reason.
    m_save_queue->prune(m_accounts_table);
    if (!credits_reasons_given()) {
        emit msg_display(m_spec.get_string(QStringLiteral("credits_reason_needed_warning")));
        return m_save_queue->sending();
    }
    return save_queued(ask);
}

// Both the global edit and the single account view use this, so their entries read alike: "refund"
// and "50" give "refund - Adjusted to: 50".
QString zv_page_accounts::credits_log_entry(const QString& reason, const QString& credits)
{
    return reason.simplified() + QStringLiteral(" - Adjusted to: ") + credits;
}

bool zv_page_accounts::credits_reasons_given()
{
    const QString shown = shown_zvid();
    const QString typed = m_individual_log_entry.m_line_edit
                              ? m_individual_log_entry.m_line_edit->text().simplified()
                              : QString();
    bool given = true;
    // A copy of the list, because the loop queues log entries into the same queue while it runs.
    const QList<s_change> queued = m_save_queue->queued();
    for (const s_change& change : queued) {
        const QStringList tags = change_tags(change);
        if (!tags.contains(QStringLiteral("result_credits")))
            continue;
        const QString credits = change.change_data.get_string(QStringLiteral("result_credits"));
        // The reason line, typed at any time before the save, goes with the shown account's change.
        if (change.zvid == shown && !typed.isEmpty() && station_refusal(m_spec, typed).isEmpty()) {
            // This happens even if an entry is already queued, so the logged figure matches the
            // credits now in the queue. A typed reason the station would refuse is passed over,
            // and an entry queued earlier then has to serve.
            m_save_queue->queue(change.zvid, QStringLiteral("result_credits_log_entry"),
                                credits_log_entry(typed, credits));
            continue;
        }
        if (!tags.contains(QStringLiteral("result_credits_log_entry")))
            given = false;
    }
    return given;
}

// The callbacks hold this page and read its members when called, not now. A table or list replaced
// by update_settings is therefore picked up without wiring again, but the page must outlive the
// queue's use of them. They are all set before attach receives the page.
void zv_page_accounts::wire_save_queue()
{
    s_save_queue_page page(this, m_spec, m_connection_name, QStringLiteral("accounts"));
    page.save_buttons = [this] { return QList<QPushButton*>{m_save_button, m_individual_save_button}; };
    page.buttons_back = [this] { set_save_buttons(); };
    page.record_name = [this](const QString& zvid) {
        const int index = account_index(zvid);
        // An account no longer in the list gives an empty name instead of an index out of range.
        return index >= 0 ? m_account_list.at(index).name : QString();
    };
    page.stored = [this](const QString& zvid, const QString& tag, QString& value) {
        return zv_saving::stored_value(m_accounts_table, zvid, tag, value);
    };
    page.dropped = [this](const QStringList& zvids) { refill_dropped(zvids); };
    m_record_name = page.record_name;
    m_feed_type = QStringLiteral("accounts");
    m_save_queue->attach(page);
    connect(m_save_queue, &zv_save_queue::send_signal, this, &zv_page_accounts::call_to_connection_signal);
    connect(m_save_queue, &zv_save_queue::message_signal, this, &zv_page_accounts::msg_display);
}
