#include "zv_name_set.h"
#include "zv_page_accounts.h"
#include "zv_page_common.h"
#include "zv_text_rules.h"

#include <QDateEdit>
#include <QPushButton>
#include <QStringBuilder>
#include <QTableWidget>

#include <algorithm>
#include <memory>

using namespace zv_page_common;

namespace {

constexpr int max_typed_rows = 1000;
constexpr int min_name_length = 2;
constexpr int name_column = 2;
constexpr int users_column = 3;
constexpr int results_column = 4;
constexpr int id_number_column = 5;
const QString rejected_colour = QStringLiteral("#ff8888");

// A whole number of 0 or more: quotas cannot be negative.
bool is_count(const QString& value)
{
    // Digits alone, too few to overflow, are one: most rows hold such a number, and reading it as
    // the locale reads numbers costs a tenth of a row's check.
    constexpr int safe_digits = 18;
    if (!value.isEmpty() && value.size() <= safe_digits &&
        std::all_of(value.begin(), value.end(),
                    [](QChar letter) { return letter >= QLatin1Char('0') && letter <= QLatin1Char('9'); }))
        return true;
    bool number = false;
    const long long count = value.toLongLong(&number, 10);
    return number && count >= 0;
}

} // namespace

void zv_page_accounts::create_cell_clicked(int row, int)
{
    if (!m_create_table)
        return;
    if (m_create_table->rowCount() < max_typed_rows && row == m_create_table->rowCount() - 1)
        m_create_table->setRowCount(m_create_table->rowCount() + 1);
    if (row < 0 || row >= m_create_table->rowCount())
        return;
    for (int column : {users_column, results_column}) {
        if (!m_create_table->item(row, column))
            m_create_table->setItem(row, column, new QTableWidgetItem(QStringLiteral("0")));
    }
}

QString zv_page_accounts::create_cell_default(int column) const
{
    return column == users_column || column == results_column ? QStringLiteral("0") : QString();
}

void zv_page_accounts::create_table_cell_move(int new_row, int, int, int)
{
    if (!m_create_table)
        return;
    if (m_create_table->rowCount() < max_typed_rows && new_row == m_create_table->rowCount() - 1)
        m_create_table->setRowCount(m_create_table->rowCount() + 1);
}

void zv_page_accounts::create_accounts_slot()
{
    if (m_read_only || !m_create_table || m_create_run->running())
        return;
    if (m_create_table->rowCount() > 0) {
        m_create_table->setCurrentCell(0, users_column);
        m_create_table->setCurrentCell(0, name_column);
    }
    const QString expiry = m_create_expiry.m_date_edit
                               ? m_create_expiry.m_date_edit->date().toString(QStringLiteral("yyyyMMdd"))
                               : QString();
    struct s_check
    {
        zv_name_set known_names;
        zv_name_set run_names;
        QString lower;
        bool problems = false;
        zv_text_chunks body;
    };
    auto check = std::make_shared<s_check>();
    check->known_names.reserve(m_account_list.size());
    check->run_names.reserve(m_create_table->rowCount());
    for (const s_account_details& account : qAsConst(m_account_list)) {
        if (!account.zvid.isEmpty())
            check->known_names.insert(account.name_lower);
    }

    QTableWidget* table = m_create_table;
    auto each = [this, table, check, expiry](int row) {
        QString name = simplified_cell_text(table, row, name_column);
        const QString id_number = simplified_cell_text(table, row, id_number_column);
        if (name.isEmpty() && id_number.isEmpty()) {
            for (int column : {name_column, id_number_column}) {
                if (QTableWidgetItem* item = table->item(row, column))
                    item->setBackground(QBrush(Qt::transparent));
            }
            return;
        }
        QTableWidgetItem* name_item = cell_item(table, row, name_column);
        QTableWidgetItem* users_item = cell_item(table, row, users_column, QStringLiteral("0"));
        QTableWidgetItem* results_item = cell_item(table, row, results_column, QStringLiteral("0"));
        // An id number left out stays an empty cell, unmade: an import of many names gives none.
        QTableWidgetItem* id_item = id_number.isEmpty() ? table->item(row, id_number_column)
                                                        : cell_item(table, row, id_number_column);
        // The numbers as shown: a cell made here shows 0, as a clicked row's cells do, and holds it.
        const QString users = simplified_text(users_item->text());
        const QString results = simplified_text(results_item->text());
        bool row_ok = true;
        const bool long_enough = zv_text_rules::seen_length(name) >= min_name_length;
        if (!long_enough) {
            mark_cell(name_item, rejected_colour,
                      m_spec.get_string(QStringLiteral("name_too_short_warning")));
            row_ok = false;
        } else {
            mark_cell(name_item, QString(), QString());
        }
        if (!name.isEmpty())
            name[0] = name.at(0).toUpper();
        name_item->setText(name);
        if (id_item) {
            id_item->setText(id_number);
            mark_cell(id_item, QString(), QString());
        }
        if (const QString refusal = station_refusal(m_spec, id_number); !refusal.isEmpty()) {
            mark_cell(id_item, rejected_colour, refusal);
            row_ok = false;
        }
        if (!is_count(users)) {
            mark_cell(users_item, rejected_colour,
                      m_spec.get_string(QStringLiteral("create_number_of_users_warning")));
            row_ok = false;
        } else {
            mark_cell(users_item, QString(), QString());
        }
        if (!is_count(results)) {
            mark_cell(results_item, rejected_colour,
                      m_spec.get_string(QStringLiteral("create_number_of_results_warning")));
            row_ok = false;
        } else {
            mark_cell(results_item, QString(), QString());
        }
        if (long_enough) {
            const QStringView lower = lower_case(name, check->lower);
            if (const QString refusal = station_refusal(m_spec, name); !refusal.isEmpty()) {
                mark_cell(name_item, rejected_colour, refusal);
                row_ok = false;
            } else if (check->known_names.contains(lower)) {
                mark_cell(name_item, rejected_colour,
                          m_spec.get_string(QStringLiteral("create_name_not_unique_warning")));
                row_ok = false;
            } else if (check->run_names.contains(lower)) {
                mark_cell(name_item, rejected_colour,
                          m_spec.get_string(QStringLiteral("create_name_not_unique_in_list_warning")));
                row_ok = false;
            }
            check->run_names.insert(lower);
        }
        if (!row_ok) {
            check->problems = true;
            return;
        }
        check->body +=
            QStringLiteral("<account>\t<name>") % name % QStringLiteral("</name>\n\t<id_number>") %
            id_number % QStringLiteral("</id_number>\n\t<expiry>") % expiry %
            QStringLiteral("</expiry>\n\t<maximum_users>") % users %
            QStringLiteral("</maximum_users>\n\t<maximum_logged_on_users>10</maximum_logged_on_users>\n"
                           "\t<result_credits>") %
            results %
            QStringLiteral("</result_credits>\n\t<number_of_users>0</number_of_users>\n"
                           "\t<number_of_results>0</number_of_results>\n\t<status>1</status>\n</account>");
    };
    start_create_run(each, [this, check] { end_create_run(check->problems, check->body); });
}

QHash<QString, int> zv_page_accounts::record_name_counts() const
{
    QHash<QString, int> names;
    names.reserve(m_account_list.size());
    for (const s_account_details& account : m_account_list)
        if (!account.special && !account.zvid.isEmpty())
            ++names[account.name_lower];
    return names;
}

void zv_page_accounts::wire_creation()
{
    // Rows count as used by name and id number, as the create run reads them: a clicked row's 0s
    // alone do not make a row used.
    m_creation = {QStringLiteral("editor_new_accounts"),
                  QStringLiteral("new_accounts_feedback"),
                  QStringLiteral("account_counter"),
                  QStringLiteral("create_no_accounts_warning"),
                  QStringLiteral("create_all_accounts_created_message"),
                  QStringLiteral("create_accounts_left_message"),
                  name_column,
                  id_number_column,
                  name_column,
                  users_column,
                  accounts_export_columns};
}

void zv_page_accounts::data_available_slot(QString type, QString data)
{
    if (!take_page_reply(type, data, m_my_type))
        take_creation_reply(type, data);
}
