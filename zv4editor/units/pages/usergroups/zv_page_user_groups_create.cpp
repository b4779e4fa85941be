/*
 * Turns the rows typed or imported on the create tab into new user groups. The table grows by a
 * row when its last one is reached. Starting a creation checks the table row by row, marks refused
 * cells and gathers the accepted rows into one body; at the end a question about names already in
 * use can still stop the sending. Replies of the connection come in through the data slot, which
 * offers them to the page first and then to the creation. The checks and the end step share one
 * state object, as the run can outlast the call that starts it.
 */
#include "zv_name_set.h"
#include "zv_page_common.h"
#include "zv_page_user_groups.h"

#include "zv_modal.h"
#include "zv_text_rules.h"

#include <QComboBox>
#include <QPushButton>
#include <QStringBuilder>
#include <QTableWidget>

#include <memory>

using namespace zv_page_common;

namespace {

// Limits only the growth by clicks and cell moves below.
constexpr int max_typed_rows = 1000;
constexpr int min_name_length = 2;
constexpr int name_column = 2;
constexpr int description_column = 3;
const QString rejected_colour = QStringLiteral("#ff8888");

} // namespace

void zv_page_user_groups::create_cell_clicked(int row, int)
{
    if (!m_create_table)
        return;
    // Only the last row grows the table: with 10 rows a click on row 9 makes 11, a click on row 4
    // does nothing. At 1000 rows the growth stops.
    if (m_create_table->rowCount() < max_typed_rows && row == m_create_table->rowCount() - 1)
        m_create_table->setRowCount(m_create_table->rowCount() + 1);
}

void zv_page_user_groups::create_table_cell_move(int new_row, int new_column, int, int)
{
    create_cell_clicked(new_row, new_column);
}

void zv_page_user_groups::create_user_groups_slot()
{
    if (m_read_only || !m_create_table || m_create_run->running())
        return;
    // A change of the current cell makes the table commit an editor that is still open, so text
    // being typed is read too. Two moves are needed, because setting the cell that is already
    // current changes nothing.
    if (m_create_table->rowCount() > 0) {
        m_create_table->setCurrentCell(0, description_column);
        m_create_table->setCurrentCell(0, name_column);
    }
    const QString account =
        m_create_account.m_combo_box ? m_create_account.m_combo_box->currentData().toString() : QString();
    if (account.isEmpty()) {
        emit msg_display(m_spec.get_string(QStringLiteral("create_select_account_warning")));
        return;
    }

    // A set: an import of many rows against many groups looks each name up at once.
    struct s_check
    {
        zv_name_set known_names;
        QString lower;
        bool problems = false;
        bool not_unique = false;
        zv_text_chunks body;
    };
    // Held by both lambdas through the shared pointer, so it lives until the run has let go of
    // them.
    auto check = std::make_shared<s_check>();
    check->known_names.reserve(m_group_list.size());
    for (const s_usergroup_details& group : qAsConst(m_group_list))
        check->known_names.insert(group.name_lower);

    QTableWidget* table = m_create_table;
    // One row's step. Everything it needs from this call is captured by value, since the local
    // variables may be gone when it runs.
    auto each = [this, table, check, account](int row) {
        QString name = simplified_cell_text(table, row, name_column);
        QString description = simplified_cell_text(table, row, description_column);
        // A blank row is no error: it loses an earlier mark and adds nothing. An untouched cell
        // has no item, hence the test for null.
        if (name.isEmpty() && description.isEmpty()) {
            for (int column : {name_column, description_column}) {
                if (QTableWidgetItem* item = table->item(row, column))
                    item->setBackground(QBrush(Qt::transparent));
            }
            return;
        }
        QTableWidgetItem* name_item = cell_item(table, row, name_column);
        QTableWidgetItem* description_item = cell_item(table, row, description_column);
        // Cleared first, because the description check below only ever sets a mark; the name's
        // mark is cleared in its own last branch.
        mark_cell(description_item, QString(), QString());
        bool row_ok = true;
        // Comes before the station's check, so a name that fails both shows the length warning. A
        // row with only a description ends here too.
        if (zv_text_rules::seen_length(name) < min_name_length) {
            mark_cell(name_item, rejected_colour,
                      m_spec.get_string(QStringLiteral("name_too_short_warning")));
            row_ok = false;
        } else if (const QString refusal = m_station_connection ? station_refusal(m_spec, name) : QString();
                   !refusal.isEmpty()) {
            mark_cell(name_item, rejected_colour, refusal);
            row_ok = false;
        } else {
            mark_cell(name_item, QString(), QString());
        }
        if (const QString refusal = m_station_connection ? station_refusal(m_spec, description) : QString();
            !refusal.isEmpty()) {
            mark_cell(description_item, rejected_colour, refusal);
            row_ok = false;
        }
        name = capitalised(name);
        description = capitalised(description);
        name_item->setText(name);
        description_item->setText(description);
        // A refused row stays out of the body, but the run goes on, so one pass marks all the bad
        // rows.
        if (!row_ok) {
            check->problems = true;
            return;
        }
        // A name in use is a warning, not a refusal: the row still goes into the body and the user
        // decides at the end.
        if (check->known_names.contains(lower_case(name, check->lower))) {
            name_item->setBackground(QBrush(Qt::yellow));
            name_item->setToolTip(m_spec.get_string(QStringLiteral("create_name_not_unique_warning")));
            check->not_unique = true;
        }
        // For account 7 the row carries <account_id><a>7</a></account_id>, the same list form that
        // a group's record uses, with one entry.
        check->body += QStringLiteral("<user_group>\n\t<name>") % stored_value(name, m_station_connection) %
                       QStringLiteral("</name>\n\t<description>") %
                       stored_value(description, m_station_connection) %
                       QStringLiteral("</description>\n\t<account_id><a>") % account %
                       QStringLiteral("</a></account_id>\n\t<status>1</status>\n</user_group>");
    };
    // Asked once for the whole run, however many names clash. No is the default button, so a bare
    // Enter creates nothing.
    auto go_on = [this, check] {
        if (!check->not_unique)
            return true;
        emit msg_display(QString());
        return zv_modal::question(this, question_title(m_spec, m_connection_name),
                                  m_spec.get_string(QStringLiteral("create_problem_not_unique")),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    };
    start_create_run(each, [this, check, go_on] { end_create_run(check->problems, check->body, go_on); });
}

// Counts by lower-case name: groups called "Staff" and "staff" give one key with the count 2.
QHash<QString, int> zv_page_user_groups::record_name_counts() const
{
    QHash<QString, int> names;
    names.reserve(m_group_list.size());
    for (const s_usergroup_details& group : m_group_list)
        ++names[group.name_lower];
    return names;
}

// The values are positional and must keep the order of the fields in m_creation's type; two
// swapped strings would still compile.
void zv_page_user_groups::wire_creation()
{
    m_creation = {QStringLiteral("editor_new_user_groups"),
                  QStringLiteral("new_user_groups_feedback"),
                  QStringLiteral("group_counter"),
                  QStringLiteral("create_no_user_groups_warning"),
                  QStringLiteral("create_all_user_groups_created_message"),
                  QStringLiteral("create_user_groups_left_message"),
                  name_column,
                  description_column,
                  name_column,
                  description_column,
                  user_groups_export_columns};
}

void zv_page_user_groups::data_available_slot(QString type, QString data)
{
    if (!take_page_reply(type, data, m_my_type))
        take_creation_reply(type, data);
}
