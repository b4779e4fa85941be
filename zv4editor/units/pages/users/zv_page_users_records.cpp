// The record view's share of the page as far as the find tab and the feed rely on it: showing one user,
// queueing its typed fields and asking for its histories. The global edit, the creation of users and the
// results area keep only their entry points here.
#include "zv_page_common.h"
#include "zv_page_users.h"

#include "zv_sparkle.h"
#include "zv_table.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

using namespace zv_page_common;

namespace {

// Both limits are in milliseconds: 20 seconds for the results that display_individual_user
// requests by itself, and twice that, 40 seconds, for the two histories, which are requested only
// through their own slots.
constexpr int results_time_out_ms = 20000;
constexpr int history_time_out_ms = 40000;

// Gives the data stored behind a combo entry, not the label on screen, since the data is what gets
// queued. Qt passes index -1 when nothing is selected; that, a field without a combo box and an
// entry without data all give an empty string.
QString combo_value(const zv_widget& field, int index)
{
    return field.m_combo_box && index >= 0 ? field.m_combo_box->itemData(index).toString() : QString();
}

} // namespace

void zv_page_users::display_individual_user(QString zvid)
{
    // While this flag is up, individual_text_change ignores what it is handed, so filling the
    // fields cannot be mistaken for typing.
    m_updating = true;
    // This has to run before m_individual_record is replaced, because until then the record still
    // names the user whose edits may be waiting.
    check_for_save(true);
    // Raised again so that the flag is certain to be up for the filling below, whatever state the
    // save check left it in.
    m_updating = true;
    const int index = user_index(zvid);
    const int my_type = m_my_details.user_type;
    // The same reach as the search: a "user:" link must not open a user whom the search would not find.
    const bool reachable =
        index >= 0 && (my_type >= user_learning_manager ? m_users.at(index).user_type <= my_type
                                                        : m_users.at(index).user_type < my_type);
    if (!reachable || !m_db_users) {
        // The flag must come down on this path too, or later typing would be dropped without a
        // word. The record and the fields still hold the user shown before.
        m_updating = false;
        return;
    }
    // From here on this record decides whom the edit slots, the histories and the previous and
    // next buttons act on.
    m_individual_record = zv_string(m_db_users->get_record(zvid));
    // Pairs each record key with the member that shows it. Pointers to members hold no object, so
    // one static list can serve every instance of the page. The keys match the tags that the ic_
    // slots queue, so a renamed key has to change in both places.
    static const QList<QPair<const char*, zv_widget zv_page_users::*>> fields = {
        {"title", &zv_page_users::m_individual_title},
        {"first_name", &zv_page_users::m_individual_first_name},
        {"middle_name", &zv_page_users::m_individual_middle_name},
        {"last_name", &zv_page_users::m_individual_last_name},
        {"username", &zv_page_users::m_individual_username},
        {"user_type", &zv_page_users::m_individual_user_type},
        {"status", &zv_page_users::m_individual_status},
        {"account_id", &zv_page_users::m_individual_accounts},
        {"extra_time", &zv_page_users::m_individual_extra_time},
        {"user_email_address", &zv_page_users::m_individual_email},
        {"studentno", &zv_page_users::m_individual_student_number},
        {"address", &zv_page_users::m_individual_address},
        {"town", &zv_page_users::m_individual_town},
        {"county", &zv_page_users::m_individual_county},
        {"postcode", &zv_page_users::m_individual_postcode},
        {"gender", &zv_page_users::m_individual_gender},
        {"dob", &zv_page_users::m_individual_date_of_birth},
        {"regdate", &zv_page_users::m_individual_registered_date},
        {"other_menu_1", &zv_page_users::m_individual_other_menu_1},
        {"other_line_1", &zv_page_users::m_individual_other_line_1},
        {"other_line_2", &zv_page_users::m_individual_other_line_2},
        {"other_line_3", &zv_page_users::m_individual_other_line_3},
        {"other_menu_2", &zv_page_users::m_individual_other_menu_2}};
    for (const auto& field : fields) {
        const QString key = QString::fromLatin1(field.first);
        (this->*field.second).set(key, m_individual_record.get_string(key));
    }
    // The password is never shown: the field stays empty until something is typed.
    m_individual_password.clear();
    // A read-only viewer cannot edit anybody, and nobody can edit their own record here.
    // individual_text_change tests the same two conditions again before it queues anything.
    const bool locked = m_my_details.read_only || zvid == m_my_details.zvid;
    for (zv_widget& field : m_individual_fields)
        field.disable(locked);
    for (QPushButton* button :
         {m_individual_save_button, m_individual_save_as_button, m_individual_email_button})
        button->setDisabled(locked);
    refresh_heading();
    // Finds the row of the results table that shows this user, or -1 if the user is not listed
    // there.
    const int position = [&] {
        for (int row = 0; row < m_users_table->rowCount(); ++row) {
            if (m_users_table->item(row, 0) && m_users_table->item(row, 0)->text() == zvid)
                return row;
        }
        return -1;
    }();
    // With three rows, row 0 enables only the next button, row 1 both and row 2 only the previous
    // one. A position of -1 disables both, as there is no neighbour to step to.
    m_previous_user_button->setEnabled(position > 0);
    m_next_user_button->setEnabled(position >= 0 && position + 1 < m_users_table->rowCount());
    start_results_of(zvid);
    m_tab_widget->setTabEnabled(1, true);
    m_tab_widget->setCurrentIndex(1);
    emit get_live_user_info(zvid);
    // Results are requested only for users up to and including user_learning_manager; for higher
    // types no request is sent.
    if (m_users.at(index).user_type <= user_learning_manager)
        emit call_to_connection_signal(QStringLiteral("<cmd>editor_get_user_results</cmd><zvid>") + zvid +
                                           QStringLiteral("</zvid>"),
                                       results_time_out_ms);
    m_updating = false;
}

// Common end of the ic_ slots: each adds its record key as the tag and turns its value into text,
// and the checks here decide whether the change is queued.
void zv_page_users::individual_text_change(QString tag, QString value)
{
    if (m_updating || m_my_details.read_only)
        return;
    const QString zvid = m_individual_record.get_string(QStringLiteral("zvid"));
    // The id is empty until a user has been shown, so there would be nobody to attach the change
    // to.
    if (zvid.isEmpty() || zvid == m_my_details.zvid)
        return;
    // A value with markup is turned away whole, with a message, rather than stripped. What was
    // queued earlier is not touched here.
    if (has_markup(value)) {
        emit msg_display(m_spec.get_string(QStringLiteral("markup_not_allowed_warning")));
        return;
    }
    add_change_to_queue(zvid, tag, value);
}

void zv_page_users::ic_title_slot(QString text)
{
    individual_text_change(QStringLiteral("title"), text);
}

void zv_page_users::ic_first_name_slot(QString text)
{
    individual_text_change(QStringLiteral("first_name"), text);
}

void zv_page_users::ic_middle_name_slot(QString text)
{
    individual_text_change(QStringLiteral("middle_name"), text);
}

void zv_page_users::ic_last_name_slot(QString text)
{
    individual_text_change(QStringLiteral("last_name"), text);
}

void zv_page_users::ic_username_slot(QString text)
{
    individual_text_change(QStringLiteral("username"), text);
}

// A password passes the same markup check as the other text fields. It has no entry in the list
// that fills the view, so it only ever travels from the field to the queue.
void zv_page_users::ic_password_slot(QString text)
{
    individual_text_change(QStringLiteral("password"), text);
}

void zv_page_users::ic_email_slot(QString text)
{
    individual_text_change(QStringLiteral("user_email_address"), text);
}

void zv_page_users::ic_studentno_slot(QString text)
{
    individual_text_change(QStringLiteral("studentno"), text);
}

void zv_page_users::ic_address_slot(QString text)
{
    individual_text_change(QStringLiteral("address"), text);
}

void zv_page_users::ic_town_slot(QString text)
{
    individual_text_change(QStringLiteral("town"), text);
}

void zv_page_users::ic_county_slot(QString text)
{
    individual_text_change(QStringLiteral("county"), text);
}

void zv_page_users::ic_postcode_slot(QString text)
{
    individual_text_change(QStringLiteral("postcode"), text);
}

void zv_page_users::ic_other_line_1_slot(QString text)
{
    individual_text_change(QStringLiteral("other_line_1"), text);
}

void zv_page_users::ic_other_line_2_slot(QString text)
{
    individual_text_change(QStringLiteral("other_line_2"), text);
}

void zv_page_users::ic_other_line_3_slot(QString text)
{
    individual_text_change(QStringLiteral("other_line_3"), text);
}

void zv_page_users::ic_extra_time_slot(int value)
{
    // Zero is queued as "0", not as an empty value.
    individual_text_change(QStringLiteral("extra_time"), QString::number(value));
}

void zv_page_users::ic_user_type_slot(int value)
{
    // The slot receives a position in the list, so it is translated into the entry's stored data
    // first. With no selection an empty value is passed on.
    individual_text_change(QStringLiteral("user_type"), combo_value(m_individual_user_type, value));
}

void zv_page_users::ic_status_slot(int value)
{
    individual_text_change(QStringLiteral("status"), combo_value(m_individual_status, value));
}

void zv_page_users::ic_account_id_slot(int value)
{
    individual_text_change(QStringLiteral("account_id"), combo_value(m_individual_accounts, value));
}

void zv_page_users::ic_gender_slot(int value)
{
    individual_text_change(QStringLiteral("gender"), combo_value(m_individual_gender, value));
}

void zv_page_users::ic_other_menu_1_slot(int value)
{
    individual_text_change(QStringLiteral("other_menu_1"), combo_value(m_individual_other_menu_1, value));
}

void zv_page_users::ic_other_menu_2_slot(int value)
{
    individual_text_change(QStringLiteral("other_menu_2"), combo_value(m_individual_other_menu_2, value));
}

void zv_page_users::ic_dob_slot(QDate date)
{
    // Dates travel as eight digits without separators: 5 March 2001 becomes "20010305". An invalid
    // date becomes an empty string.
    individual_text_change(QStringLiteral("dob"), date.toString(QStringLiteral("yyyyMMdd")));
}

void zv_page_users::ic_regdate_slot(QDate date)
{
    individual_text_change(QStringLiteral("regdate"), date.toString(QStringLiteral("yyyyMMdd")));
}

void zv_page_users::ic_email_to_slot(int, int)
{}

void zv_page_users::ic_user_groups_slot(int, int)
{}

void zv_page_users::ic_linked_content_slot(int, int)
{}

void zv_page_users::ic_privileges_slot(int, int)
{}

void zv_page_users::show_change_history_slot()
{
    const QString zvid = m_individual_record.get_string(QStringLiteral("zvid"));
    if (zvid.isEmpty()) {
        emit msg_display(m_spec.get_string(QStringLiteral("no_selected_user_warning")));
        return;
    }
    // The table is opened before the request goes out, so it is visible while the answer is
    // awaited. Without a table the request is still sent.
    if (QTableWidget* history = m_individual_change_history.m_history_table)
        history->show();
    emit call_to_connection_signal(QStringLiteral("<cmd>send_change_history</cmd><type>users</type><zvid>") +
                                       zvid + QStringLiteral("</zvid>"),
                                   history_time_out_ms);
}

void zv_page_users::show_activity_history_slot()
{
    const QString zvid = m_individual_record.get_string(QStringLiteral("zvid"));
    if (zvid.isEmpty()) {
        emit msg_display(m_spec.get_string(QStringLiteral("no_selected_user_warning")));
        return;
    }
    // This is the same table widget that the change history uses, so the two histories share one
    // place on screen.
    if (QTableWidget* history = m_individual_change_history.m_history_table)
        history->show();
    emit call_to_connection_signal(QStringLiteral("<cmd>send_user_activity</cmd><zvid>") + zvid +
                                       QStringLiteral("</zvid>"),
                                   history_time_out_ms);
}

void zv_page_users::display_previous_user(bool)
{
    // Starts at row 1 because row 0 has nobody before it. With rows A, B, C and B shown, row 1
    // matches and A is opened. Neighbours follow the table's present order, not that of m_users.
    for (int row = 1; row < m_users_table->rowCount(); ++row) {
        QTableWidgetItem* id = m_users_table->item(row, 0);
        if (id && id->text() == m_individual_record.get_string(QStringLiteral("zvid"))) {
            view_button_slot(m_users_table->item(row - 1, 0)->text());
            return;
        }
    }
}

void zv_page_users::display_next_user(bool)
{
    // Stops one row short of the end, so row + 1 always exists; an empty or single-row table does
    // nothing.
    for (int row = 0; row + 1 < m_users_table->rowCount(); ++row) {
        QTableWidgetItem* id = m_users_table->item(row, 0);
        if (id && id->text() == m_individual_record.get_string(QStringLiteral("zvid"))) {
            view_button_slot(m_users_table->item(row + 1, 0)->text());
            // Leaving at once matters here: the loop compares with the current record, so once
            // that had moved on to the next user the following row would match too, and the view
            // would run on to the last one.
            return;
        }
    }
}

void zv_page_users::global_edit_button_slot(bool)
{}

void zv_page_users::global_edit_what_change(int)
{}

void zv_page_users::save_as_template_slot()
{}

void zv_page_users::email_details_slot()
{}

void zv_page_users::create_table_cell_move(int, int, int, int)
{}

void zv_page_users::create_users_slot()
{}

void zv_page_users::create_import_slot()
{}

void zv_page_users::create_users_feedback(QString)
{}
