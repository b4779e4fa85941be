/*
 * Shows one group on the view tab and turns edits of its fields into queued changes.
 * display_individual_group loads the record, sets the locks and fills the fields; the field slots
 * then all pass through individual_text_change, which queues under the identifier in
 * m_individual_record. While m_filling is set, changes made by the code itself are ignored.
 * Changing the tab offers to save and empties the history.
 */
#include "zv_page_common.h"
#include "zv_page_user_groups.h"

#include "zv_disabled_reason.h"
#include "zv_sparkle.h"
#include "zv_table.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

using namespace zv_page_common;

namespace {

constexpr int history_time_out_ms = 20000;

// Column 0 holds the identifier and column 1 the tick: with rows 4 and 9 ticked and tag "a" the
// result is "<a>4</a><a>9</a>". A partly checked row counts as ticked, and a row without an
// identifier is skipped.
QString ticked_items(QTableWidget* list, const QString& tag)
{
    QString items;
    for (int row = 0; row < list->rowCount(); ++row) {
        QTableWidgetItem* key = list->item(row, 0);
        QTableWidgetItem* name = list->item(row, 1);
        if (key && name && name->checkState() != Qt::Unchecked && !key->text().isEmpty())
            items += QStringLiteral("<") + tag + QStringLiteral(">") + key->text() + QStringLiteral("</") +
                     tag + QStringLiteral(">");
    }
    return items;
}

} // namespace

void zv_page_user_groups::display_individual_group(QString zvid)
{
    // Must come before the record is exchanged, since edits belong to the group still held in
    // m_individual_record.
    save_before_showing();
    open_view();
    // Set before the lock reason is asked for, because shown_lock_reason reads the identifier and
    // account from this record. Without a table the record is empty and later edits are dropped.
    m_individual_record = zv_string(m_usergroups_table ? m_usergroups_table->get_record(zvid) : QString());

    const QString account_id = m_individual_record.get_string(QStringLiteral("account_id"));
    // A shut field says why: the user's rights, or a group beyond the user's own account.
    const QString reason = shown_lock_reason();
    const bool locked = !reason.isEmpty();
    for (zv_widget& field : m_individual_widgets)
        field.disable(locked, reason);
    // Tutors and learning managers never move a group to other accounts.
    if (m_my_type < user_database_manager)
        m_individual_accounts.disable(
            true, locked ? reason : m_spec.get_string(QStringLiteral("group_accounts_type_tooltip")));
    zv_set_disabled_with_reason(m_individual_save_button, locked, reason);
    m_tab_widget->setCurrentIndex(1);

    const QString name = zv_string::typed_text(m_individual_record.get_string(QStringLiteral("name")));
    m_individual_title_label->setText(name);
    m_individual_name.set(QStringLiteral("name"), name);
    m_individual_description.set(
        QStringLiteral("description"),
        zv_string::typed_text(m_individual_record.get_string(QStringLiteral("description"))));
    m_individual_status.set(QStringLiteral("status"),
                            m_individual_record.get_string(QStringLiteral("status")));
    // The last argument names the tag around each item, "a" for accounts and "c" for content; the
    // slots build their lists with the same tags.
    m_individual_accounts.set(QStringLiteral("account_id"), account_id, QStringLiteral("a"));
    m_individual_linked_content.set(QStringLiteral("linked_content"),
                                    m_individual_record.get_string(QStringLiteral("linked_content")),
                                    QStringLiteral("c"));
    list_members();
    // From here on, changes in the fields count as the user's edits.
    m_filling = false;
}

QString zv_page_user_groups::shown_zvid() const
{
    return m_individual_record.get_string(QStringLiteral("zvid"));
}

void zv_page_user_groups::display_record(const QString& zvid)
{
    display_individual_group(zvid);
}

// The common way into the queue for all fields of the view tab. It does nothing while fields are
// being filled or when no group is shown.
void zv_page_user_groups::individual_text_change(QString key, QString value)
{
    if (m_filling)
        return;
    const QString zvid = m_individual_record.get_string(QStringLiteral("zvid"));
    if (zvid.isEmpty())
        return;
    // Trims the ends and joins runs of white space: "  North   wing " becomes "North wing".
    QString simplified = value.simplified();
    if (key == QLatin1String("name") || key == QLatin1String("description")) {
        if (m_station_connection && refuse_field_text(zvid, key, simplified))
            return;
        // Only typed text is converted to its stored form, the counterpart of typed_text on
        // display; the other keys carry values the program built itself.
        simplified = stored_value(simplified, m_station_connection);
    }
    queue_field_edit(zvid, key, simplified, m_individual_record.get_string(key));
}

// Raises the first letter and leaves the rest: "north Wing" is queued as "North Wing". The test
// for empty text is needed because there is no character 0 to read then.
void zv_page_user_groups::ic_name_slot(QString text)
{
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    individual_text_change(QStringLiteral("name"), text);
}

void zv_page_user_groups::ic_description_slot(QString text)
{
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    individual_text_change(QStringLiteral("description"), text);
}

// The signal brings the item's index, while the record stores the item data. An index of -1 gives
// an empty value.
void zv_page_user_groups::ic_status_slot(int value)
{
    if (m_filling || !m_individual_status.m_combo_box)
        return;
    individual_text_change(QStringLiteral("status"),
                           m_individual_status.m_combo_box->itemData(value, Qt::UserRole).toString());
}

void zv_page_user_groups::ic_account_id_slot(int row, int)
{
    QTableWidget* list = m_individual_accounts.m_check_list;
    if (m_filling || !list)
        return;
    QString accounts = ticked_items(list, QStringLiteral("a"));
    if (accounts.contains(any_account_item)) {
        // Every account excludes the others; the any_account row is found by its identifier.
        accounts = any_account_item;
        bool changed_other = false;
        // Clearing a tick makes the table report a changed cell; with m_filling set, that report
        // returns at once and does not queue a half-cleared list.
        m_filling = true;
        for (int r = 0; r < list->rowCount(); ++r) {
            QTableWidgetItem* key = list->item(r, 0);
            QTableWidgetItem* name = list->item(r, 1);
            if (!key || !name || key->text() == any_account)
                continue;
            if (name->checkState() != Qt::Unchecked)
                name->setCheckState(Qt::Unchecked);
        }
        // Only a click on another row brings the warning, since that tick has just been taken away
        // again. Ticking the any_account row clears the others without a message.
        QTableWidgetItem* changed = list->item(row, 0);
        changed_other = changed && changed->text() != any_account;
        m_filling = false;
        if (changed_other)
            emit msg_display(m_spec.get_string(QStringLiteral("any_account_exclusive_warning")));
    }
    individual_text_change(QStringLiteral("account_id"), accounts);
}

void zv_page_user_groups::ic_linked_content_slot(int, int)
{
    QTableWidget* list = m_individual_linked_content.m_check_list;
    if (m_filling || !list)
        return;
    individual_text_change(QStringLiteral("linked_content"), ticked_items(list, QStringLiteral("c")));
}

void zv_page_user_groups::user_groups_tab_changed(int)
{
    check_for_save(true);
    empty_history(m_change_history);
}

// The waiting state is shown before the request goes out, and the answer is not handled here. The
// request carries a limit of 20 seconds.
void zv_page_user_groups::show_change_history_slot()
{
    const QString zvid = m_individual_record.get_string(QStringLiteral("zvid"));
    if (zvid.isEmpty()) {
        emit msg_display(m_spec.get_string(QStringLiteral("no_selected_user_group_warning")));
        return;
    }
    show_history_waiting(m_change_history, m_spec);
    emit call_to_connection_signal(
        QStringLiteral("<cmd>send_change_history</cmd><type>usergroups</type><zvid>") + zvid +
            QStringLiteral("</zvid>"),
        history_time_out_ms);
}
