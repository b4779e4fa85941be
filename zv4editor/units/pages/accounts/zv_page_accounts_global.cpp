/*
 * Applies one chosen action to the found accounts or to the selected ones. Exporting the list ends
 * early and changes nothing; any other action is turned into a tag and a value, which are queued
 * for the accounts whose record differs. The targets are confirmed before any change is queued,
 * and the number of accounts affected is confirmed before the save starts. A change of credits
 * also needs a reason, which is queued beside it as a log entry.
 */
#include "zv_page_accounts.h"
#include "zv_page_common.h"

#include "zv_modal.h"

#include <QComboBox>
#include <QDateEdit>
#include <QSpinBox>
#include <QTableWidget>

using namespace zv_page_common;

// Ties each action to the control that holds its value. The three number actions share one spin
// box, so global_edit_button_slot has to tell them apart by the action's name.
void zv_page_accounts::global_edit_what_change(int)
{
    show_global_value({{{QStringLiteral("set_status")}, &m_global_edit_status},
                       {{QStringLiteral("set_max_users"), QStringLiteral("set_result_credits"),
                         QStringLiteral("set_max_logged_on_users")},
                        &m_global_edit_numbers},
                       {{QStringLiteral("set_expiry")}, &m_global_edit_expiry}});
}

void zv_page_accounts::global_edit_button_slot(bool)
{
    QString what;
    bool selected = false;
    if (!read_global_edit(&what, &selected))
        return;

    if (what == QLatin1String("export_list_as_text")) {
        // The numbers are columns of the found table: name, users, results, ID number and expiry.
        export_found_rows(selected, {2, 3, 4, 5, 6}, accounts_export_columns);
        return;
    }

    const QStringList targets = global_edit_targets(selected);
    if (!have_global_targets(targets, selected, QStringLiteral("accounts")))
        return;
    if (!confirm_global_targets(int(targets.size()), QStringLiteral("accounts")))
        return;

    QString tag;
    QString value;
    // Set for the status action alone: special accounts keep their status but still take part in
    // the other actions.
    bool skip_special = false;
    if (what == QLatin1String("set_status")) {
        tag = QStringLiteral("status");
        value = combo_data(m_global_edit_status);
        skip_special = true;
        // With no status chosen there is nothing to set, so the action ends before the queue is
        // touched.
        if (value.isEmpty())
            return;
    } else if (what == QLatin1String("set_result_credits") || what == QLatin1String("set_max_users") ||
               what == QLatin1String("set_max_logged_on_users")) {
        tag = what == QLatin1String("set_result_credits") ? QStringLiteral("result_credits")
              : what == QLatin1String("set_max_users")    ? QStringLiteral("maximum_users")
                                                          : QStringLiteral("maximum_logged_on_users");
        value =
            QString::number(m_global_edit_numbers.m_spin_box ? m_global_edit_numbers.m_spin_box->value() : 0);
    } else if (what == QLatin1String("set_expiry")) {
        tag = QStringLiteral("expiry");
        if (!m_global_edit_expiry.m_date_edit)
            return;
        value = m_global_edit_expiry.m_date_edit->date().toString(QStringLiteral("yyyyMMdd"));
    }

    // Credits change with a reason, asked once for all of them.
    QString reason;
    // Asked before the loop, so a cancelled, empty or refused reason leaves no account with a
    // credits change queued.
    if (tag == QLatin1String("result_credits")) {
        bool accepted = false;
        reason = zv_modal::text(this, question_title(m_spec, m_connection_name),
                                m_spec.get_string(QStringLiteral("global_credits_reason_label")), QString(),
                                &accepted)
                     .simplified();
        if (!accepted)
            return;
        const QString refusal = station_refusal(m_spec, reason);
        if (reason.isEmpty() || !refusal.isEmpty()) {
            emit msg_display(reason.isEmpty()
                                 ? m_spec.get_string(QStringLiteral("credits_reason_needed_warning"))
                                 : refusal);
            return;
        }
    }

    int count = 0;
    // An action that matched no branch leaves the tag empty, queues nothing and ends at the
    // message that no account was affected.
    if (!tag.isEmpty()) {
        for (const QString& zvid : qAsConst(targets)) {
            for (const s_account_details& account : qAsConst(m_account_list)) {
                if (account.zvid != zvid || (skip_special && account.special))
                    continue;
                // Accounts that already hold the value are neither queued nor counted: with five
                // targets of which two have it, the question below names three. The texts are
                // compared, not the numbers.
                if (account.account_record.get_string(tag) != value) {
                    add_change_to_queue(zvid, tag, value);
                    if (!reason.isEmpty())
                        add_change_to_queue(zvid, QStringLiteral("result_credits_log_entry"),
                                            credits_log_entry(reason, value));
                    ++count;
                }
                // A zvid stands for one account, so the search for this target ends at the first
                // match.
                break;
            }
        }
    }
    if (count == 0) {
        emit msg_display(m_spec.get_string(QStringLiteral("global_edit_accounts_none_affected_warning")));
        return;
    }
    emit msg_display(QString());
    // The changes are in the queue by now, and this function takes none out again if the answer is
    // no. The false tells check_for_save not to ask a second time.
    if (zv_page_common::confirm_count(this, m_spec, m_connection_name, count,
                                      QStringLiteral("global_edit_accounts_save_warning")))
        check_for_save(false);
}
