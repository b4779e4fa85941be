/*
 * Fills the individual tab from one entry of the account list and turns the user's edits there
 * into queued field changes. The entry is found through m_individual_index, which the display sets
 * and the edit, history and zvid functions read back through shown_account. While the fields are
 * being filled m_filling is up, so that loading a record is not taken for typing. Each ic_ slot
 * turns its widget's value into text, pairs it with a record key and hands both to
 * individual_text_change, where the checks are made.
 */
#include "zv_page_accounts.h"
#include "zv_page_common.h"

#include "zv_sparkle.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

using namespace zv_page_common;

namespace {

// The time limit passed along with a change history request: 40000 ms is 40 seconds.
constexpr int history_time_out_ms = 40000;

// The record holds the item's UserRole data, not the text that the user reads. An index without an
// item, such as -1, gives an empty string, as does a field without a combo box.
QString combo_value(const zv_widget& field, int index)
{
    return field.m_combo_box ? field.m_combo_box->itemData(index, Qt::UserRole).toString() : QString();
}

} // namespace

// The pointer leads into m_account_list itself, so use it at once and do not keep it across a
// change of the list. It is null for a negative index and for one at or past the list's end;
// callers must test it.
const s_account_details* zv_page_accounts::shown_account() const
{
    if (m_individual_index < 0 || m_individual_index >= m_account_list.size())
        return nullptr;
    return &m_account_list.at(m_individual_index);
}

// Both counts stay text and are only trimmed: " 12 " and an empty string give "12 users, 0
// results".
QString zv_page_accounts::usage_text(const QString& users, const QString& results) const
{
    // A record that carries no count has none yet: it shows 0 rather than a gap.
    const auto count = [](const QString& value) {
        const QString trimmed = value.trimmed();
        return trimmed.isEmpty() ? QStringLiteral("0") : trimmed;
    };
    return count(users) + QStringLiteral(" users, ") + count(results) + QStringLiteral(" results");
}

// The order matters: save_before_showing runs while m_individual_index still points at the account
// shown before, and only then does the index move. The locks are set next and the values last.
void zv_page_accounts::display_individual_account(QString zvid)
{
    save_before_showing();
    open_view();
    m_individual_index = account_index(zvid);
    const s_account_details* account = shown_account();
    // A zvid that is not in the list ends here with the fields unfilled. m_filling is lowered on
    // this way out too, since individual_text_change ignores every edit while it is up.
    if (!account) {
        m_filling = false;
        return;
    }

    // A shut field says why: the user's rights, or an account that belongs to the system.
    const QString reason = shown_lock_reason();
    const bool locked = !reason.isEmpty();
    // Each widget gets the call even when nothing is locked, so that a lock left by the account
    // shown before is lifted.
    for (zv_widget& field : m_individual_widgets)
        field.disable(locked, reason);
    set_view_buttons();
    // Nobody changes the status of the account that they belong to; the shut choice says so.
    const bool own = m_my_record.get_string(QStringLiteral("account_id")) == account->zvid;
    // Done after the loop above, whose disable(false, ...) could otherwise undo this lock.
    if (own)
        m_individual_status.disable(true, m_spec.get_string(QStringLiteral("own_account_status_tooltip")));
    m_tab_widget->setCurrentIndex(1);
    // Setting a widget's value can fire the same change signal as typing does. Without this flag
    // the values loaded below could come back through the ic_ slots and be queued as edits.
    m_filling = true;
    m_individual_title_label->setText(account->name);

    const zv_string& record = account->account_record;
    auto value = [&record](const char* key) { return record.get_string(QString::fromLatin1(key)); };
    m_individual_name.set(QStringLiteral("name"), account->name);
    m_individual_id_number.set(QStringLiteral("id_number"), account->id_number);
    m_individual_status.set(QStringLiteral("status"), value("status"));
    m_individual_max_users.set(QStringLiteral("maximum_users"), value("maximum_users"));
    m_individual_max_logged_on_users.set(QStringLiteral("maximum_logged_on_users"),
                                         value("maximum_logged_on_users"));
    m_individual_results_credits.set(QStringLiteral("result_credits"), value("result_credits"));
    m_individual_expiry.set(QStringLiteral("expiry"), value("expiry"));
    m_individual_number_of_users.set(QString(),
                                     usage_text(value("number_of_users"), value("number_of_results")));
    m_individual_service_display_name.set(QStringLiteral("service_display_name"),
                                          value("service_display_name"));
    m_individual_email_results_list.set(QStringLiteral("email_results_to"), value("email_results_to"));
    const QString payment = value("payment_method");
    // A record without a payment method is shown as "0", which takes the place of the empty value.
    m_individual_payment_method.set(QStringLiteral("payment_method"),
                                    payment.isEmpty() ? QStringLiteral("0") : payment);
    m_individual_email_filter.set(QStringLiteral("email_filter"), value("email_filter"));
    m_individual_address_1.set(QStringLiteral("address_1"), value("address_1"));
    m_individual_address_2.set(QStringLiteral("address_2"), value("address_2"));
    m_individual_address_3.set(QStringLiteral("address_3"), value("address_3"));
    update_fav_icon(value("fav_icon_name"));
    update_logo(value("logo_data"));
    m_filling = false;
}

// A zvid that is not in the list counts as an ordinary row, not as a pseudo row. The same special
// flag makes individual_text_change drop edits.
bool zv_page_accounts::is_pseudo_row(const QString& zvid) const
{
    const int index = account_index(zvid);
    return index >= 0 && m_account_list.at(index).special;
}

QString zv_page_accounts::shown_zvid() const
{
    const s_account_details* account = shown_account();
    return account ? account->zvid : QString();
}

void zv_page_accounts::display_record(const QString& zvid)
{
    display_individual_account(zvid);
}

// The common end of the ic_ slots. An edit is dropped while the fields are being filled, when no
// account is shown and when the account is special; refuse_field_text may still turn down the rest
// before they are queued.
void zv_page_accounts::individual_text_change(QString key, QString value)
{
    if (m_filling)
        return;
    if (m_sparkle)
        m_sparkle->stop();
    const s_account_details* account = shown_account();
    if (!account || account->special)
        return;
    const QString zvid = account->zvid;
    // Outer blanks go and inner runs shrink to one space, so "  Ann   Lee " becomes "Ann Lee". The
    // check and the queue both get this form, along with the recorded value for comparison in the
    // queue call.
    const QString simplified = value.simplified();
    if (refuse_field_text(zvid, key, simplified))
        return;
    queue_field_edit(zvid, key, simplified, account->account_record.get_string(key));
}

void zv_page_accounts::ic_name_slot(QString text)
{
    // Only the first character is raised: "ann lee" becomes "Ann lee". The test is needed because
    // an empty string has no character 0 to read.
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    individual_text_change(QStringLiteral("name"), text);
}

void zv_page_accounts::ic_id_number_slot(QString text)
{
    individual_text_change(QStringLiteral("id_number"), text);
}

void zv_page_accounts::ic_status_slot(int value)
{
    individual_text_change(QStringLiteral("status"), combo_value(m_individual_status, value));
}

void zv_page_accounts::ic_expiry_slot(QDate selection)
{
    // Month and day are padded to two digits, so expiry texts sort in date order. An invalid date
    // gives an empty string.
    individual_text_change(QStringLiteral("expiry"), selection.toString(QStringLiteral("yyyyMMdd")));
}

void zv_page_accounts::ic_max_users_slot(int value)
{
    // QString::number writes plain digits without group separators, whatever the locale: 1500
    // becomes "1500".
    individual_text_change(QStringLiteral("maximum_users"), QString::number(value));
}

void zv_page_accounts::ic_max_logged_on_users_slot(int value)
{
    individual_text_change(QStringLiteral("maximum_logged_on_users"), QString::number(value));
}

void zv_page_accounts::ic_max_results_slot(int value)
{
    // Its reason is read at the save, so that one typed afterwards goes with it.
    individual_text_change(QStringLiteral("result_credits"), QString::number(value));
}

void zv_page_accounts::ic_service_display_name_slot(QString text)
{
    individual_text_change(QStringLiteral("service_display_name"), text);
}

void zv_page_accounts::ic_email_slot(QString text)
{
    individual_text_change(QStringLiteral("email_results_to"), text);
}

void zv_page_accounts::ic_payment_method_slot(int value)
{
    individual_text_change(QStringLiteral("payment_method"), combo_value(m_individual_payment_method, value));
}

void zv_page_accounts::ic_address_1_slot(QString text)
{
    individual_text_change(QStringLiteral("address_1"), text);
}

void zv_page_accounts::ic_address_2_slot(QString text)
{
    individual_text_change(QStringLiteral("address_2"), text);
}

void zv_page_accounts::ic_address_3_slot(QString text)
{
    individual_text_change(QStringLiteral("address_3"), text);
}

void zv_page_accounts::ic_email_filter_slot(QString text)
{
    individual_text_change(QStringLiteral("email_filter"), text);
}

void zv_page_accounts::accounts_tab_changed(int)
{
    // Leaving a tab is a point where pending edits are dealt with. The history is emptied as well,
    // because it belongs to the account for which it was asked.
    check_for_save(true);
    empty_history(m_change_history);
}

void zv_page_accounts::show_change_history_slot()
{
    const s_account_details* account = shown_account();
    if (!account) {
        emit msg_display(m_spec.get_string(QStringLiteral("no_selected_account_warning")));
        return;
    }
    // The waiting state goes up before the request is sent, so that it cannot cover an answer that
    // arrives during the emit.
    show_history_waiting(m_change_history, m_spec);
    emit call_to_connection_signal(
        QStringLiteral("<cmd>send_change_history</cmd><type>accounts</type><zvid>") + account->zvid +
            QStringLiteral("</zvid>"),
        history_time_out_ms);
}
