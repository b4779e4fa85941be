#include "zv_page_accounts.h"
#include "zv_page_common.h"

#include "zv_modal.h"

#include <QComboBox>
#include <QDateEdit>
#include <QSpinBox>
#include <QTableWidget>

using namespace zv_page_common;

void zv_page_accounts::global_edit_what_change(int)
{
    const QString what = combo_data(m_global_edit_what);
    if (what.isEmpty())
        return;
    m_global_edit_status.hide_and_disable();
    m_global_edit_numbers.hide_and_disable();
    m_global_edit_expiry.hide_and_disable();
    if (what == QLatin1String("set_status"))
        m_global_edit_status.show_and_enable();
    else if (what == QLatin1String("set_max_users") || what == QLatin1String("set_result_credits") ||
             what == QLatin1String("set_max_logged_on_users"))
        m_global_edit_numbers.show_and_enable();
    else if (what == QLatin1String("set_expiry"))
        m_global_edit_expiry.show_and_enable();
}

void zv_page_accounts::global_edit_button_slot(bool)
{
    if (m_filling || m_read_only)
        return;
    QString what;
    bool selected = false;
    if (!read_global_edit(&what, &selected))
        return;
    const int rows = m_found_table->rowCount();

    if (what == QLatin1String("export_list_as_text")) {
        export_found_rows(selected, {2, 3, 4, 5, 6}, accounts_export_columns);
        return;
    }

    const QStringList targets = global_edit_targets(selected);
    if (targets.isEmpty()) {
        emit msg_display(m_spec.get_string(
            selected && rows > 0 ? QStringLiteral("global_edit_number_of_selected_accounts_affected_warning")
                                 : QStringLiteral("global_edit_number_of_found_accounts_affected_warning")));
        return;
    }
    emit msg_display(QString());
    const QString title = question_title(m_spec, m_connection_name);
    if (zv_modal::question(this, title,
                           counted_text(m_spec,
                                        QStringLiteral("global_edit_number_of_accounts_affected_warning"),
                                        targets.size()),
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::Yes)
        return;

    QString tag;
    QString value;
    bool skip_special = false;
    if (what == QLatin1String("set_status")) {
        tag = QStringLiteral("status");
        value = combo_data(m_global_edit_status);
        skip_special = true;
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
    if (tag == QLatin1String("result_credits")) {
        bool accepted = false;
        reason = zv_modal::text(this, title, m_spec.get_string(QStringLiteral("global_credits_reason_label")),
                                QString(), &accepted)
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
    if (!tag.isEmpty()) {
        for (const QString& zvid : qAsConst(targets)) {
            for (const s_account_details& account : qAsConst(m_account_list)) {
                if (account.zvid != zvid || (skip_special && account.special))
                    continue;
                if (account.account_record.get_string(tag) != value) {
                    add_change_to_queue(zvid, tag, value);
                    if (!reason.isEmpty())
                        add_change_to_queue(zvid, QStringLiteral("result_credits_log_entry"),
                                            credits_log_entry(reason, value));
                    ++count;
                }
                break;
            }
        }
    }
    if (count == 0) {
        emit msg_display(m_spec.get_string(QStringLiteral("global_edit_accounts_none_affected_warning")));
        return;
    }
    emit msg_display(QString());
    if (zv_modal::question(this, title,
                           counted_text(m_spec, QStringLiteral("global_edit_accounts_save_warning"), count),
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes)
        check_for_save(false);
}
