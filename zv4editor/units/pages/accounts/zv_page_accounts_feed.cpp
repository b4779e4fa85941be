#include "zv_page_accounts.h"

#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace {

constexpr int max_tags = 500;

enum e_column : int
{
    column_name = 2,
    column_users = 3,
    column_results = 4,
    column_id_number = 5,
    column_expiry = 6
};

} // namespace

void zv_page_accounts::update_data(QStringList type_list, QStringList data_list)
{
    m_filling = true;
    const int pairs = qMin(type_list.size(), data_list.size());
    // The first ordinary entry of each zvid, built once per batch; creates and deletes keep it current.
    QHash<QString, int> positions;
    bool positions_built = false;
    auto ordinary_index = [&](const QString& zvid) {
        if (!positions_built) {
            for (int i = m_account_list.size() - 1; i >= 0; --i) {
                if (!m_account_list.at(i).special)
                    positions.insert(m_account_list.at(i).zvid, i);
            }
            positions_built = true;
        }
        return positions.value(zvid, -1);
    };

    for (int i = 0; i < pairs; ++i) {
        if (type_list.at(i) != QLatin1String("accounts"))
            continue;
        const zv_string entry(data_list.at(i));
        const zv_string tags(entry.get_string(QStringLiteral("tags_changed")));
        const zv_string data(entry.get_string(QStringLiteral("data_changed")));
        const QString zvid = entry.get_string(QStringLiteral("zvid"));
        const bool open = m_individual_index >= 0 && m_individual_index < m_account_list.size() &&
                          m_account_list.at(m_individual_index).zvid == zvid;

        long long position = 0;
        for (int read = 0; read < max_tags; ++read) {
            const QString tag = tags.get_from_list(position, QStringLiteral("tag"));
            if (tag.isEmpty())
                break;
            const QString value = data.get_string(tag);
            if (open && tag != QLatin1String("create") && tag != QLatin1String("delete_record"))
                m_account_list[m_individual_index].account_record.set(tag, value);
            if (tag == QLatin1String("create")) {
                // A create of a known account replaces its entry instead of listing it twice.
                s_account_details account = account_details_from_record(data);
                account.special = false;
                const int known = ordinary_index(account.zvid);
                if (known >= 0) {
                    m_account_list[known] = account;
                } else {
                    positions.insert(account.zvid, m_account_list.size());
                    m_account_list.append(account);
                }
                break;
            }
            if (tag == QLatin1String("delete_record") &&
                find_change(m_save_queue->unconfirmed(), zvid) >= 0) {
                // A change of a deleted account could only be refused for ever.
                m_save_queue->drop_record(zvid);
                emit msg_display(
                    m_spec.get_string(QStringLiteral("accounts_deleted_changes_dropped_warning")));
            }
            // A value held back under the user's own change is not shown over it.
            if (tag != QLatin1String("delete_record") && !take_pushed(zvid, tag, value))
                continue;
            const int index = ordinary_index(zvid);
            if (index < 0)
                continue;
            if (tag == QLatin1String("delete_record")) {
                // The entry's zvid goes, so no search lists it again; positions stay valid.
                m_account_list[index] = s_account_details();
                positions.remove(zvid);
                if (index == m_individual_index)
                    m_individual_index = -1;
                break;
            }
            s_account_details& account = m_account_list[index];
            account.account_record.set(tag, value);
            const zv_string& shown =
                open ? m_account_list.at(m_individual_index).account_record : account.account_record;
            if (tag == QLatin1String("status")) {
                account.status = int(data.get_int(tag, -2));
                if (open)
                    m_individual_status.set(tag, shown.get_string(tag));
            } else if (tag == QLatin1String("name")) {
                account.name = value;
                account.name_lower = value.toLower();
                update_table(column_name, zvid, account.name);
                if (open) {
                    m_individual_name.set(tag, account.name);
                    m_individual_title_label->setText(account.name);
                }
            } else if (tag == QLatin1String("id_number")) {
                account.id_number = value;
                account.id_number_lower = value.toLower();
                update_table(column_id_number, zvid, account.id_number);
                if (open)
                    m_individual_id_number.set(tag, account.id_number);
            } else if (tag == QLatin1String("expiry")) {
                account.expiry = data.get_int(tag, 0);
                update_table(column_expiry, zvid, value);
                if (open)
                    m_individual_expiry.set(tag, shown.get_string(tag));
            } else if (tag == QLatin1String("maximum_users")) {
                if (open)
                    m_individual_max_users.set(tag, shown.get_string(tag));
            } else if (tag == QLatin1String("maximum_logged_on_users")) {
                if (open)
                    m_individual_max_logged_on_users.set(tag, shown.get_string(tag));
            } else if (tag == QLatin1String("result_credits")) {
                if (open)
                    m_individual_results_credits.set(tag, shown.get_string(tag));
            } else if (tag == QLatin1String("number_of_users") || tag == QLatin1String("number_of_results")) {
                const bool users = tag == QLatin1String("number_of_users");
                const long long number = data.get_int(tag, 0);
                if (users)
                    account.number_of_users = number;
                else
                    account.number_of_results = number;
                update_table(users ? column_users : column_results, zvid, QString::number(number));
                if (open)
                    m_individual_number_of_users.set(
                        QString(),
                        users
                            ? usage_text(QString::number(number), account.account_record.get_string(
                                                                      QStringLiteral("number_of_results")))
                            : usage_text(account.account_record.get_string(QStringLiteral("number_of_users")),
                                         QString::number(number)));
            } else if (open) {
                static const QHash<QString, zv_widget zv_page_accounts::*> text_fields = {
                    {QStringLiteral("service_display_name"),
                     &zv_page_accounts::m_individual_service_display_name},
                    {QStringLiteral("email_results_to"), &zv_page_accounts::m_individual_email_results_list},
                    {QStringLiteral("payment_method"), &zv_page_accounts::m_individual_payment_method},
                    {QStringLiteral("email_filter"), &zv_page_accounts::m_individual_email_filter},
                    {QStringLiteral("address_1"), &zv_page_accounts::m_individual_address_1},
                    {QStringLiteral("address_2"), &zv_page_accounts::m_individual_address_2},
                    {QStringLiteral("address_3"), &zv_page_accounts::m_individual_address_3}};
                if (text_fields.contains(tag))
                    (this->*text_fields.value(tag)).set(tag, value);
                else if (tag == QLatin1String("fav_icon_name"))
                    update_fav_icon(value);
                else if (tag == QLatin1String("logo_data"))
                    update_logo(value);
            }
        }
    }
    set_save_buttons();
    // A table named without an entry is the station's refusal of a write: the create tab waits for
    // no reply then, so it is given back too.
    if (data_list.size() < type_list.size() && type_list.contains(QStringLiteral("accounts"))) {
        m_save_queue->refuse(QString());
        const bool locked = page_is_locked();
        m_create_table->setDisabled(locked);
        m_import_button->setDisabled(locked);
        m_create_button->setDisabled(locked);
    }
    m_filling = false;
}
