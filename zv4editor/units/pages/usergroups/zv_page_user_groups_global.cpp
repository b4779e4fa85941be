/*
 * Applies one chosen action to many user groups at once. The button slot reads the action, narrows
 * the targets to groups the viewer may change, asks first, and only then reads the value and the
 * records. Each group whose record would really change gets an entry in the change queue, and a
 * second question with their number decides whether check_for_save runs. An export leaves early
 * and queues nothing.
 */
#include "zv_page_common.h"
#include "zv_page_user_groups.h"

#include "zv_modal.h"
#include "zv_table.h"

#include <QComboBox>
#include <QTableWidget>

using namespace zv_page_common;

// Adding and removing linked content share one combo, so the choice stays in the same field
// whichever of the two actions is picked.
void zv_page_user_groups::global_edit_what_change(int)
{
    show_global_value({{{QStringLiteral("set_status")}, &m_global_edit_status},
                       {{QStringLiteral("set_account")}, &m_global_edit_account},
                       {{QStringLiteral("add_linked_content"), QStringLiteral("remove_linked_content")},
                        &m_global_edit_linked_content}});
}

void zv_page_user_groups::global_edit_button_slot(bool)
{
    QString what;
    bool selected = false;
    if (!read_global_edit(&what, &selected))
        return;

    if (what == QLatin1String("export_list_as_text")) {
        export_found_rows(selected, {2, 3, 4}, user_groups_export_columns);
        return;
    }

    QStringList targets;
    for (const QString& zvid : global_edit_targets(selected)) {
        // Types below user_database_manager reach only groups whose account_id equals their own
        // account item as a whole text; a group that lists a further account beside it is left
        // out.
        if (m_my_type < user_database_manager) {
            const zv_string record(m_usergroups_table ? m_usergroups_table->get_record(zvid) : QString());
            // The test for an empty own item matters: without it a viewer with no account would
            // match every group whose account_id is empty.
            if (record.get_string(QStringLiteral("account_id")) != own_account_item(m_my_record) ||
                own_account_item(m_my_record).isEmpty())
                continue;
        }
        targets << zvid;
    }
    if (!have_global_targets(targets, selected, QStringLiteral("groups")))
        return;
    if (!confirm_global_targets(int(targets.size()), QStringLiteral("groups")))
        return;

    // The question ran an event loop: every target's record is read now.
    int count = 0;
    QString value;
    QString pattern;
    bool stop = false;
    if (what == QLatin1String("set_status")) {
        value = combo_data(m_global_edit_status);
    } else if (what == QLatin1String("set_account")) {
        const QString account = combo_data(m_global_edit_account);
        // The new value replaces the whole account list of a group: account 12 gives "<a>12</a>",
        // whatever stood there before.
        value = account.isEmpty() ? QString() : QStringLiteral("<a>") + account + QStringLiteral("</a>");
    } else if (what == QLatin1String("add_linked_content") ||
               what == QLatin1String("remove_linked_content")) {
        const QString content = combo_data(m_global_edit_linked_content);
        // With its tags the identifier matches only as a whole: "<c>12</c>" is not found inside
        // "<c>123</c>", while a bare 12 would be.
        value = content.isEmpty() ? QString() : QStringLiteral("<c>") + content + QStringLiteral("</c>");
        if (what == QLatin1String("add_linked_content") && !content.isEmpty()) {
            const zv_string record(m_content_records_table ? m_content_records_table->get_record(content)
                                                           : QString());
            if (record.is_empty())
                stop = true;
            pattern = record.get_string(QStringLiteral("account_id"));
        }
    }
    const bool known = what == QLatin1String("set_status") || what == QLatin1String("set_account") ||
                       what == QLatin1String("add_linked_content") ||
                       what == QLatin1String("remove_linked_content");
    // An unknown action passes this test, queues nothing in the loop and so ends at the message
    // that no group was affected.
    if (known && (value.isEmpty() || stop))
        return;

    for (const QString& zvid : qAsConst(targets)) {
        const zv_string record(m_usergroups_table ? m_usergroups_table->get_record(zvid) : QString());
        if (record.is_empty())
            continue;
        if (what == QLatin1String("set_status")) {
            if (record.get_string(QStringLiteral("status")) == value)
                continue;
            add_change_to_queue(zvid, QStringLiteral("status"), value);
        } else if (what == QLatin1String("set_account")) {
            if (record.get_string(QStringLiteral("account_id")) == value)
                continue;
            add_change_to_queue(zvid, QStringLiteral("account_id"), value);
        } else if (what == QLatin1String("add_linked_content")) {
            const QString linked = record.get_string(QStringLiteral("linked_content"));
            // A group is passed over when its record lacks the account_id text of the content, or
            // when the content is linked already, which keeps duplicates out of the list.
            if (!record.m_text.contains(pattern) || linked.contains(value))
                continue;
            add_change_to_queue(zvid, QStringLiteral("linked_content"), linked + value);
        } else if (what == QLatin1String("remove_linked_content")) {
            QString linked = record.get_string(QStringLiteral("linked_content"));
            if (!linked.contains(value))
                continue;
            // Takes out every occurrence, so an item stored twice goes completely.
            linked.remove(value);
            add_change_to_queue(zvid, QStringLiteral("linked_content"), linked);
        } else {
            continue;
        }
        ++count;
    }
    if (count == 0) {
        emit msg_display(m_spec.get_string(QStringLiteral("global_edit_groups_none_affected_warning")));
        return;
    }
    emit msg_display(QString());
    // A refusal only skips the save; the entries queued above are not taken back by this method.
    if (zv_page_common::confirm_count(this, m_spec, m_connection_name, count,
                                      QStringLiteral("global_edit_groups_save_warning")))
        check_for_save(false);
}
