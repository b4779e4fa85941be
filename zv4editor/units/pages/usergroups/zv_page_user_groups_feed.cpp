/*
 * Brings the change feed into the group list, the view tab and the found table. A batch is walked
 * entry by entry and tag by tag: a create or delete changes the list itself, while other group
 * tags update one field and then the cell and control that show it. Renamed accounts and content
 * records are passed on to the controls that list them. A lookup from zvid to list position serves
 * the whole batch and must be rebuilt whenever an entry leaves the list. The filling flag stays
 * set throughout, so that the page's own writes are told from the user's edits.
 */
#include "zv_page_common.h"
#include "zv_page_user_groups.h"

#include "zv_numbers.h"
#include "zv_sparkle.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

using namespace zv_page_common;

namespace {

// Bounds the work for one entry; the reading normally ends earlier, at the first empty tag.
constexpr int max_tags_per_entry = 500;

// A status that is no number becomes -2, below the -1 where the find's status filter starts. Such
// a group is therefore found only while no status is chosen.
int status_of(const zv_string& data)
{
    bool ok = false;
    const long long status = data.get_string(QStringLiteral("status")).toLongLong(&ok);
    return ok ? zv_numbers::clamp_to_int(status) : -2;
}

} // namespace

int zv_page_user_groups::group_index(const QString& zvid) const
{
    for (int i = 0; i < m_group_list.size(); ++i)
        if (m_group_list.at(i).zvid == zvid)
            return i;
    return -1;
}

// Agrees with group_index on duplicates: if a zvid stands at 3 and 8, both give 3. Any removal
// from the list makes the result stale.
QHash<QString, int> zv_page_user_groups::group_positions() const
{
    QHash<QString, int> positions;
    positions.reserve(m_group_list.size());
    for (int i = 0; i < m_group_list.size(); ++i) {
        if (!positions.contains(m_group_list.at(i).zvid))
            positions.insert(m_group_list.at(i).zvid, i);
    }
    return positions;
}

void zv_page_user_groups::update_data(QStringList type_list, QStringList data_list)
{
    m_filling = true;
    // Looked up by zvid for every tag of a batch; rebuilt only when an entry leaves the list.
    QHash<QString, int> positions = group_positions();
    // The two lists are read in pairs; entries without a partner are left out.
    const int entries = qMin(type_list.size(), data_list.size());
    // A user joined, left or renamed: the shown group's members are read again, once for the batch.
    bool members = false;
    for (int i = 0; i < entries && !members && !m_members_group.isEmpty(); ++i)
        members = type_list.at(i) == QLatin1String("users") && changes_members(zv_string(data_list.at(i)));
    if (members)
        list_members();
    for (int i = 0; i < entries; ++i) {
        const QString& type = type_list.at(i);
        const bool groups = type == QLatin1String("usergroups");
        const bool accounts = type == QLatin1String("accounts");
        const bool contents = type == QLatin1String("content_records");
        if (!groups && !accounts && !contents)
            continue;
        const zv_string entry(data_list.at(i));
        const QString zvid = entry.get_string(QStringLiteral("zvid"));
        const zv_string tags(entry.get_string(QStringLiteral("tags_changed")));
        const zv_string data(entry.get_string(QStringLiteral("data_changed")));
        // The test for an empty zvid matters: with no group shown the record's zvid is empty as
        // well, and an entry without one would pass for the shown group.
        const bool shown =
            groups && !zvid.isEmpty() && zvid == m_individual_record.get_string(QStringLiteral("zvid"));

        // Carried from call to call, so that each read goes on behind the tag before.
        long long position = 0;
        for (int read = 0; read < max_tags_per_entry; ++read) {
            const QString tag = tags.get_from_list(position, QStringLiteral("tag"));
            if (tag.isEmpty())
                break;
            if (groups) {
                if (tag == QLatin1String("create")) {
                    // A known group is replaced, not listed twice; lower types get only their accounts'
                    // groups.
                    const int known = positions.value(zvid, -1);
                    if (visible_to(m_my_type, m_my_record, data.get_string(QStringLiteral("account_id")))) {
                        const s_usergroup_details group = group_from_record(data);
                        if (known >= 0) {
                            // Replaced in place, so the other positions stay valid.
                            m_group_list[known] = group;
                        } else if (!group.zvid.isEmpty()) {
                            // The size is taken before the append: with 12 groups the new one gets
                            // position 12, which is where it then stands.
                            positions.insert(group.zvid, m_group_list.size());
                            m_group_list.append(group);
                        }
                    } else if (known >= 0) {
                        // The group now belongs to an account this user may not see, so it leaves
                        // the list.
                        m_group_list.removeAt(known);
                        // The removal moves each later group down by one, so the old positions
                        // would point at the wrong groups.
                        positions = group_positions();
                    }
                    if (shown)
                        m_individual_record = data;
                    // A create brings the whole record, so its remaining tags have nothing to add.
                    break;
                }
                if (tag == QLatin1String("delete_record")) {
                    // A change of a deleted group could only be refused for ever.
                    if (find_change(m_save_queue->unconfirmed(), zvid) >= 0) {
                        m_save_queue->drop_record(zvid);
                        emit msg_display(
                            m_spec.get_string(QStringLiteral("usergroups_deleted_changes_dropped_warning")));
                    }
                    const int known = positions.value(zvid, -1);
                    if (known >= 0) {
                        m_group_list.removeAt(known);
                        positions = group_positions();
                    }
                    break;
                }
                // A value held back under the user's own change is not shown over it.
                const bool show = take_pushed(zvid, tag, data.get_string(tag));
                // The record takes the new value even when it is held back from display. This must
                // come before apply_group_tag, which fills the view tab's controls from this
                // record.
                if (shown)
                    m_individual_record.set(tag, data.get_string(tag));
                if (show)
                    apply_group_tag(data, positions.value(zvid, -1), tag, shown);
            } else if (accounts && tag == QLatin1String("name")) {
                const QString name = data.get_string(tag);
                for (zv_widget* field :
                     {&m_find_account, &m_global_edit_account, &m_individual_accounts, &m_create_account})
                    field->item_name_change(zvid, name);
                // Only a group with this one account shows the account's name. "<a>7</a>" is
                // updated when account 7 is renamed; "<a>7</a><a>9</a>" holds two and keeps its
                // text.
                for (s_usergroup_details& group : m_group_list) {
                    if (group.account_id.contains(zvid) &&
                        group.account_id.count(QStringLiteral("<a>")) == 1) {
                        group.account_text = name;
                        update_table(4, group.zvid, name);
                    }
                }
                // account_edit looks accounts up here and queues no change to one without a name.
                m_account_names.insert(zvid, name);
            } else if (contents && tag == QLatin1String("name")) {
                const QString name = data.get_string(tag);
                for (zv_widget* field :
                     {&m_find_linked_content, &m_global_edit_linked_content, &m_individual_linked_content})
                    field->item_name_change(zvid, name);
            }
        }
    }
    // A refused save comes as a batch without data: its changes return to the queue.
    if (data_list.isEmpty() && type_list.contains(QStringLiteral("usergroups")))
        m_save_queue->refuse(QString());
    // Worked out again after every batch, also one that brings no data, so the buttons come back
    // after a refused save.
    const bool locked =
        page_locked(m_read_only, m_my_type, m_my_record, QStringLiteral("cannot_edit_user_groups"));
    m_save_button->setDisabled(locked);
    m_individual_save_button->setDisabled(locked);
    m_filling = false;
}

// Takes one changed tag into the list entry, from there into the found table, and for the shown
// group into its control. An index of -1, a group not in the list, changes nothing. The entry is
// filled from the pushed data, the control from the shown record, which the caller has already
// updated.
void zv_page_user_groups::apply_group_tag(const zv_string& data, int index, const QString& tag, bool shown)
{
    if (index < 0)
        return;
    s_usergroup_details& group = m_group_list[index];
    const QString zvid = group.zvid;
    if (tag == QLatin1String("status")) {
        // Status and linked content have no column in the found table, so only the list and the
        // control change.
        group.status = status_of(data);
        if (shown)
            m_individual_status.set(tag, m_individual_record.get_string(tag));
    } else if (tag == QLatin1String("name")) {
        group.name = zv_string::typed_text(data.get_string(tag));
        // The lower-case copy must follow each change of the name, since the find compares with it
        // alone.
        group.name_lower = group.name.toLower();
        update_table(2, zvid, group.name);
        if (shown) {
            m_individual_name.set(tag, zv_string::typed_text(m_individual_record.get_string(tag)));
            m_individual_title_label->setText(zv_string::typed_text(m_individual_record.get_string(tag)));
        }
    } else if (tag == QLatin1String("description")) {
        group.description = zv_string::typed_text(data.get_string(tag));
        group.description_lower = group.description.toLower();
        update_table(3, zvid, group.description);
        if (shown)
            m_individual_description.set(tag, zv_string::typed_text(m_individual_record.get_string(tag)));
    } else if (tag == QLatin1String("account_id")) {
        group.account_id = data.get_string(tag);
        // Set after account_id, from which the text is derived, and before the cell is written.
        // update_table reads the new account_id back from the list to decide whether the cell is
        // open.
        group.account_text = account_text(group.account_id);
        update_table(4, zvid, group.account_text);
        if (shown)
            m_individual_accounts.set(tag, m_individual_record.get_string(tag), QStringLiteral("a"));
    } else if (tag == QLatin1String("linked_content")) {
        group.linked_content = data.get_string(tag);
        if (shown)
            m_individual_linked_content.set(tag, m_individual_record.get_string(tag), QStringLiteral("c"));
    }
}

void zv_page_user_groups::update_table(int column, QString zvid, QString value)
{
    if (m_sparkle)
        m_sparkle->stop();
    QTableWidgetItem* cell = found_cell(zvid, column, true);
    // A group that is not among the found rows has no cell, and an equal text needs no write.
    if (!cell || cell->text() == value)
        return;
    // Put back rather than cleared: update_data holds the flag over its whole batch, and clearing
    // it here would end that at the first cell.
    const bool was_filling = m_filling;
    m_filling = true;
    cell->setText(value);
    // A new account can open or shut the cell. Several accounts shut it in any case, because the
    // cell's combo box can set only one.
    if (column == 4) {
        const int index = group_index(zvid);
        const QString account_id = index >= 0 ? m_group_list.at(index).account_id : QString();
        const bool locked = value == m_spec.get_string(QStringLiteral("multiple_accounts_label")) ||
                            record_locked(m_read_only, m_my_type, m_my_record,
                                          QStringLiteral("cannot_edit_user_groups"), account_id);
        cell->setFlags(locked ? Qt::NoItemFlags : Qt::ItemIsEnabled);
    }
    m_filling = was_filling;
}

// Writes the list's values back over whatever the row shows; update_table skips the cells that
// already match.
void zv_page_user_groups::refill_found_row(const QString& zvid)
{
    const int index = group_index(zvid);
    if (index < 0)
        return;
    const s_usergroup_details& group = m_group_list.at(index);
    update_table(2, zvid, group.name);
    update_table(3, zvid, group.description);
    update_table(4, zvid, group.account_text);
}
