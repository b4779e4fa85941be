/*
 * Finds user groups by the filters of the find tab and lets the user edit them in the found table.
 * A search collects the positions of the matching groups, then builds one row for each, with its
 * cells shut where the user may not edit. Names and descriptions are typed into their cells, while
 * the account is picked from a combo box opened by a click. Both ways end in the change queue and
 * not in the group list. Column 0 holds each row's zvid, which ties a cell back to its group.
 */
#include "zv_page_common.h"
#include "zv_page_user_groups.h"

#include "zv_sparkle.h"
#include "zv_table.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringMatcher>
#include <QTabWidget>
#include <QTableWidget>

using namespace zv_page_common;

namespace {

// Without set_flags the item keeps the flags it was made with, which is how the name and
// description of an open row stay editable.
QTableWidgetItem* text_item(const QString& text, Qt::ItemFlags flags, bool set_flags)
{
    auto* item = zv_page_common::natural_item(text);
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    if (set_flags)
        item->setFlags(flags);
    return item;
}

} // namespace

bool zv_page_user_groups::row_locked(const s_usergroup_details& group) const
{
    return record_locked(m_read_only, m_my_type, m_my_record, QStringLiteral("cannot_edit_user_groups"),
                         group.account_id);
}

// The record is emptied before the members are listed again, so that the listing finds no shown
// group and clears itself.
void zv_page_user_groups::reset_view_tab()
{
    zv_records_page::reset_view_tab();
    m_individual_record = zv_string();
    list_members();
}

void zv_page_user_groups::find_button_slot(bool)
{
    find_user_groups_slot();
}

void zv_page_user_groups::find_user_groups_slot()
{
    start_search();

    // Brought to the form of name_lower: "  Night   Shift " is searched as "night shift".
    const QString name =
        m_find_name.m_line_edit ? m_find_name.m_line_edit->text().simplified().toLower() : QString();
    const QString description = m_find_description.m_line_edit
                                    ? m_find_description.m_line_edit->text().simplified().toLower()
                                    : QString();
    // Data that is no number means any status. That is kept as -2, because -1 is itself a status
    // that can be searched for.
    bool status_ok = false;
    int status = combo_data(m_find_status).toShort(&status_ok);
    if (!status_ok)
        status = -2;
    // The entry for any account becomes an empty text, which the loop takes as no filter.
    QString account = combo_data(m_find_account);
    if (account == any_account)
        account.clear();
    const QString linked = combo_data(m_find_linked_content);
    const QString any_text =
        m_find_any_text.m_line_edit ? m_find_any_text.m_line_edit->text().trimmed().toLower() : QString();
    // Prepared once, as the same account is looked for in every group.
    const QStringMatcher account_matcher(account);

    // Positions, not copies: the group list must stay unchanged until the rows below are filled.
    QList<int> found;
    for (int i = 0; i < m_group_list.size(); ++i) {
        const s_usergroup_details& group = m_group_list.at(i);
        // A row without a zvid could not be tied back to its group.
        if (group.zvid.isEmpty())
            continue;
        if (status >= -1 && group.status != status)
            continue;
        if (!name.isEmpty() && !group.name_lower.contains(name))
            continue;
        if (!description.isEmpty() && !group.description_lower.contains(description))
            continue;
        if (!account.isEmpty() && account_matcher.indexIn(group.account_id) < 0)
            continue;
        if (!linked.isEmpty() && !group.linked_content.contains(linked))
            continue;
        // Kept for last, as it fetches and lower-cases the whole record; the cheaper tests have
        // already dropped most of the work. Without a table the record is empty and nothing
        // matches.
        if (!any_text.isEmpty()) {
            const QString record =
                m_usergroups_table ? m_usergroups_table->get_record(group.zvid) : QString();
            if (!record.toLower().contains(any_text))
                continue;
        }
        found.append(i);
    }
    // The rows to fill are those the call returns, not the number found.
    const int rows = start_found_list(int(found.size()));

    const QString multiple = m_spec.get_string(QStringLiteral("multiple_accounts_label"));
    for (int row = 0; row < rows; ++row) {
        const s_usergroup_details& group = m_group_list.at(found.at(row));
        const bool locked = row_locked(group);
        m_found_table->setItem(row, 0, text_item(group.zvid, Qt::NoItemFlags, true));
        add_tick(row, locked);
        m_found_table->setItem(row, 2, text_item(group.name, Qt::NoItemFlags, locked));
        m_found_table->setItem(row, 3, text_item(group.description, Qt::NoItemFlags, locked));
        // Picking an account replaces the whole account list, so a group with several accounts is
        // not offered the choice: "<a>7</a><a>9</a>" would shrink to a single entry.
        const Qt::ItemFlags account_flags =
            locked || group.account_text == multiple ? Qt::NoItemFlags : Qt::ItemIsEnabled;
        m_found_table->setItem(row, 4, text_item(group.account_text, account_flags, true));
        // A shut row says why.
        if (locked) {
            const QString reason =
                record_lock_reason(m_spec, m_read_only, m_my_type, m_my_record,
                                   QStringLiteral("cannot_edit_user_groups"), group.account_id);
            // Runs after the cells are set, since item() gives null for a cell that has none.
            for (int column : {2, 3, 4})
                m_found_table->item(row, column)->setToolTip(reason);
        }
    }
    end_found_list();
}

void zv_page_user_groups::user_cell_changed(int row, int column)
{
    QTableWidgetItem* cell = nullptr;
    QString zvid;
    if (!read_changed_cell(row, column, &cell, &zvid))
        return;
    QString tag;
    if (column == 2)
        tag = QStringLiteral("name");
    else if (column == 3)
        tag = QStringLiteral("description");
    else
        return;
    const QString value = capitalised(cell->text());
    // What a station cannot hold is not queued.
    const QString refusal = m_station_connection ? station_refusal(m_spec, value) : QString();
    // The refused text stays in the cell for the user to correct, but no change is queued for it.
    if (!refusal.isEmpty()) {
        emit msg_display(refusal);
        return;
    }
    add_change_to_queue(zvid, tag, stored_value(value, m_station_connection));
}

void zv_page_user_groups::user_cell_clicked(int row, int column)
{
    if (m_sparkle)
        m_sparkle->stop();
    // Done before any of the tests below, so a click on any cell closes the combo box of the last
    // one.
    if (m_cell_combo.row >= 0)
        remove_all_cell_widgets();
    if (m_filling || m_read_only || column != 4 || m_my_type < user_database_manager)
        return;
    QTableWidgetItem* account_cell = m_found_table->item(row, 4);
    QTableWidgetItem* id = m_found_table->item(row, 0);
    // The flags carry the lock: the search and update_table give a shut account cell no flags at
    // all.
    if (!account_cell || !id || account_cell->flags() == Qt::NoItemFlags)
        return;
    const QString zvid = id->text();
    QList<s_cell_choice> choices;
    // Each choice carries both ids, so account_edit need not work out the group from the row. For
    // account 7 and group 42 the data is <account_zvid>7</account_zvid><zvid>42</zvid>.
    for (const s_account_details& account : qAsConst(m_account_list))
        choices.append({account.name, QStringLiteral("<account_zvid>") + account.zvid +
                                          QStringLiteral("</account_zvid><zvid>") + zvid +
                                          QStringLiteral("</zvid>")});
    // The slot is named as text and matched at run time; a renamed slot or changed parameter would
    // still compile but no longer connect.
    open_cell_combo(row, 4, choices, SLOT(account_edit(int)));
}

void zv_page_user_groups::account_edit(int selection)
{
    if (m_cell_combo.row < 0)
        return;
    if (m_sparkle)
        m_sparkle->stop();
    zv_string choice;
    QString text;
    if (!m_filling && !m_read_only && read_cell_combo(selection, &choice, &text)) {
        const QString group = choice.get_string(QStringLiteral("zvid"));
        const QString account = choice.get_string(QStringLiteral("account_zvid"));
        QTableWidgetItem* cell = cell_combo_cell();
        // Picking the account already shown queues nothing, nor does one whose name is unknown.
        if (!m_account_names.value(account).isEmpty() && !group.isEmpty() && cell && cell->text() != text) {
            const bool was_filling = m_filling;
            // Setting the text raises the table's change signal; the flag marks it as the page's
            // own write.
            m_filling = true;
            cell->setText(text);
            m_filling = was_filling;
            add_change_to_queue(group, QStringLiteral("account_id"),
                                QStringLiteral("<a>") + account + QStringLiteral("</a>"));
        }
    }
    // Reached on every path with an open combo box, also when nothing was changed. The removal is
    // put off because the combo box may still be delivering the signal that led here.
    remove_cell_widgets_soon();
}
