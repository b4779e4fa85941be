/*
 * Checks the queued group changes and hands them on for saving, and connects the page to its save
 * queue. A save first tests the queued names, then prunes the queue against the groups table and
 * only then sends what is left. The queue reaches back into the page through the callbacks set in
 * wire_save_queue.
 */
#include "zv_page_common.h"
#include "zv_page_user_groups.h"

#include "zv_modal.h"
#include "zv_sparkle.h"
#include "zv_table.h"

#include <QPushButton>

using namespace zv_page_common;

namespace {

constexpr int min_name_length = 2;

} // namespace

bool zv_page_user_groups::check_for_save(bool ask)
{
    if (m_read_only)
        return false;
    if (m_sparkle)
        m_sparkle->stop();
    start_save_check(2, 5);

    check_queued(QStringLiteral("name"), [this](const QString& zvid, const QString& value) {
        if (name_long_enough(zv_string::typed_text(value), min_name_length))
            return true;
        // The refused name leaves the cell and the field, which show the stored one again.
        const int index = group_index(zvid);
        // A group missing from m_group_list has no stored name at hand, so nothing is put back for
        // it.
        if (index >= 0) {
            const QString stored = m_group_list.at(index).name;
            update_table(2, zvid, stored);
            if (m_individual_record.get_string(QStringLiteral("zvid")) == zvid) {
                // m_filling keeps the restored name from being queued as a new edit by
                // individual_text_change. Its former value is put back, not plain false, in case a
                // filling was already under way.
                const bool was_filling = m_filling;
                m_filling = true;
                m_individual_name.set(QStringLiteral("name"), stored);
                m_filling = was_filling;
            }
        }
        return false;
    });
    prune_changes();
    return save_queued(ask);
}

void zv_page_user_groups::prune_changes()
{
    m_save_queue->prune(m_usergroups_table);
}

void zv_page_user_groups::wire_save_queue()
{
    s_save_queue_page page(this, m_spec, m_connection_name, QStringLiteral("usergroups"));
    page.save_buttons = [this] { return QList<QPushButton*>{m_save_button, m_individual_save_button}; };
    page.buttons_back = [this] { set_save_buttons(); };
    // Searches the list at each call, so a renamed group gives its current name; an unknown
    // identifier gives an empty one.
    page.record_name = [this](const QString& zvid) {
        for (const s_usergroup_details& group : qAsConst(m_group_list))
            if (group.zvid == zvid)
                return group.name;
        return QString();
    };
    page.stored = [this](const QString& zvid, const QString& tag, QString& value) {
        return zv_saving::stored_value(m_usergroups_table, zvid, tag, value);
    };
    page.dropped = [this](const QStringList& zvids) { refill_dropped(zvids); };
    m_record_name = page.record_name;
    m_feed_type = QStringLiteral("usergroups");
    m_save_queue->attach(page);
    connect(m_save_queue, &zv_save_queue::send_signal, this, &zv_page_user_groups::call_to_connection_signal);
    connect(m_save_queue, &zv_save_queue::message_signal, this, &zv_page_user_groups::msg_display);
}
