/*
 * Searches the loaded users by the Find tab's fields, lists the matches in a table and takes the
 * edits made in its cells. A search gathers positions in m_users, turns them into zvids and fills
 * the rows in slices, looking the user of a row up again by zvid. Text edits arrive through the
 * table's cells, while the user type goes through a combo box that a click opens in the cell. Both
 * ways end in add_change_to_queue. The flags given to a cell during the fill decide later whether
 * a click on its type is answered and whether it carries a tooltip with the reason.
 */
#include "zv_page_common.h"
#include "zv_page_users.h"

#include "zv_sparkle.h"
#include "zv_table.h"
#include "zv_text_rules.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <memory>

using namespace zv_page_common;

namespace {

// Serves as the lower limit for passwords as well as usernames.
constexpr int min_name_length = 4;

// An empty or non-numeric choice gives the caller's missing value, and so does a number too large
// for a short, such as 40000. The caller picks a missing value that no real choice uses.
int combo_number(const zv_widget& field, int missing)
{
    bool ok = false;
    const int value = combo_data(field).toShort(&ok);
    return ok ? value : missing;
}

// A field without a line edit reads as empty text, which the search takes as no filter.
QString line_text(const zv_widget& field)
{
    return field.m_line_edit ? field.m_line_edit->text() : QString();
}

// A cell that is not editable loses every flag, not just the editable one. Later code compares
// flags with Qt::NoItemFlags to tell a shut cell, so a partly cleared set would not be recognised
// there.
QTableWidgetItem* text_item(const QString& text, bool editable, Qt::Alignment alignment)
{
    auto* item = zv_page_common::natural_item(text);
    item->setTextAlignment(alignment);
    if (!editable)
        item->setFlags(Qt::NoItemFlags);
    return item;
}

// The record text without its password's value, lower-cased, for the any-text search.
QString searchable(const QString& record)
{
    // Works on a copy, so the stored record keeps its password. The tags stay in the text, so a
    // search for the name of a tag matches too.
    zv_string text(record);
    if (text.m_text.contains(QStringLiteral("<password>")))
        text.set(QStringLiteral("password"), QString());
    return text.m_text.toLower();
}

} // namespace

int zv_page_users::user_index(const QString& zvid) const
{
    // Returns a position in m_users, or -1 for an empty or unknown zvid. The position holds only
    // until the list changes, so callers keep the zvid and ask again.
    return zvid.isEmpty() ? -1 : m_user_index.value(zvid, -1);
}

void zv_page_users::reset_view_tab()
{
    // The emptied View tab is not left on show (the tab widget would move on to the Create tab).
    if (m_tab_widget->currentIndex() == 1)
        m_tab_widget->setCurrentIndex(0);
    zv_records_page::reset_view_tab();
    m_individual_record = zv_string();
    // The results and the live exam of the user no longer shown go with the record.
    start_results_of(QString());
}

void zv_page_users::find_button_slot(bool)
{
    find_users_slot();
}

void zv_page_users::find_users_slot()
{
    start_search();

    const QString first_name = line_text(m_find_first_name).simplified().toLower();
    const QString last_name = line_text(m_find_last_name).simplified().toLower();
    const QString username = line_text(m_find_username).simplified().toLower();
    // A comma turns the username filter from a part match into an exact one: "anna,ben" finds
    // those two users but not "annabel", whereas "anna" alone finds both anna and annabel. Text
    // made up of commas alone leaves the list empty, and the part match is then used.
    QStringList names;
    if (username.contains(QLatin1Char(',')))
        names = username.split(QLatin1Char(','), Qt::SkipEmptyParts);
    const int type = combo_number(m_find_user_type, -1);
    // The missing value is -2 because -1 is itself a status that can be searched for. The test
    // below filters from -1 upwards, so -2 means any status.
    const int status = combo_number(m_find_status, -2);
    const QString group = combo_data(m_find_user_group);
    QString account = combo_data(m_find_accounts);
    // The entry for any account is turned into empty text, which the loop reads as no filter.
    if (account == any_account)
        account.clear();
    const QString student_number = line_text(m_find_student_number).simplified().toLower();
    const QString linked = combo_data(m_find_linked_content);
    const QString any_text = line_text(m_find_any_text).trimmed().toLower();
    const int my_type = m_my_details.user_type;

    QList<int> found;
    for (int i = 0; i < m_users.size(); ++i) {
        const s_user_details& user = m_users.at(i);
        if (user.zvid.isEmpty())
            continue;
        // From learning manager upwards the viewer also finds users of the same type; below that,
        // only users of a lower type. Higher types are left out for both.
        if (my_type >= user_learning_manager ? user.user_type > my_type : user.user_type >= my_type)
            continue;
        // Both 0 and the missing value -1 mean any type.
        if (type > 0 && user.user_type != type)
            continue;
        if (status >= -1 && user.status != status)
            continue;
        if (!first_name.isEmpty() && !user.first_name_lower.contains(first_name))
            continue;
        if (!last_name.isEmpty() && !user.last_name_lower.contains(last_name))
            continue;
        if (!username.isEmpty()) {
            if (names.isEmpty() ? !user.username.contains(username) : !names.contains(user.username))
                continue;
        }
        // This choice is a marker and not a group's identifier: it asks for the users who belong
        // to no group, so it must be tested before the ordinary group match.
        if (group == QLatin1String("zv_no_user_group")) {
            if (!user.user_groups.isEmpty())
                continue;
        } else if (!group.isEmpty() && !user.user_groups.contains(group)) {
            continue;
        }
        if (!account.isEmpty() && user.account_id != account)
            continue;
        if (!student_number.isEmpty() && !user.studentno_lower.contains(student_number))
            continue;
        if (!linked.isEmpty() && !user.linked_content.contains(linked))
            continue;
        // Read by zvid: the feed appends users that the table may keep in other rows.
        if (!any_text.isEmpty() &&
            !(m_db_users && searchable(m_db_users->get_record(user.zvid)).contains(any_text)))
            continue;
        // Positions are enough here, as they are turned into zvids before the sliced fill begins.
        found.append(i);
    }

    const int rows = start_found_list(int(found.size()));

    const bool super = my_type == user_super_user;
    // The keys name restrictions: a right that is set holds the column back, hence the negation. A
    // super user is not bound by them.
    auto may = [&](const char* key) { return super || !right(m_my_record, QString::fromLatin1(key)); };
    const QString details_reason = held_back_reason(QStringLiteral("user_details_r"));
    // What every row reads, taken once; the rows are filled by the users' zvids, as the feed may move
    // the users in their list between the slices of a long fill.
    struct s_fill
    {
        bool details;
        bool usernames;
        bool passwords;
        bool types;
        QString read_only_reason;
        QString own_reason;
        QList<QPair<int, QString>> held_columns;
        QStringList zvids;
    };
    // Shared ownership keeps these values alive after this method returns, since the row function
    // holds the pointer and may still be called in later slices.
    auto fill = std::make_shared<s_fill>();
    fill->details = may("user_details_r");
    fill->usernames = may("username_r");
    fill->passwords = may("user_password_r");
    fill->types = may("user_type_r");
    fill->read_only_reason = m_spec.get_string(QStringLiteral("read_only_field_tooltip"));
    fill->own_reason = m_spec.get_string(QStringLiteral("own_record_field_tooltip"));
    // Pairs a table column with the reason shown when a right shuts it. The numbers must match the
    // columns filled below.
    fill->held_columns = {{2, details_reason},
                          {3, details_reason},
                          {4, held_back_reason(QStringLiteral("username_r"))},
                          {5, held_back_reason(QStringLiteral("user_password_r"))},
                          {6, held_back_reason(QStringLiteral("user_type_r"))}};
    fill->zvids.reserve(rows);
    // Takes as many users as start_found_list gave rows, which must not exceed the number found.
    for (int row = 0; row < rows; ++row)
        fill->zvids << m_users.at(found.at(row)).zvid;
    fill_found_rows([this, fill](int row) {
        const int index = user_index(fill->zvids.at(row));
        // A user who has left the list since the search leaves the row unfilled.
        if (index < 0)
            return;
        const s_user_details& user = m_users.at(index);
        const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
        // Shuts the whole row, whatever the rights say. The viewer's own record is not edited from
        // this table.
        const bool locked = m_read_only || user.zvid == m_my_details.zvid;
        // Column 0 is how a row is traced back to its user: user_cell_clicked reads the zvid from
        // this cell.
        auto* id = new QTableWidgetItem(user.zvid);
        id->setFlags(Qt::NoItemFlags);
        m_found_table->setItem(row, 0, id);
        add_tick(row, locked);
        m_found_table->setItem(row, 2, text_item(user.first_name, !locked && fill->details, left));
        m_found_table->setItem(row, 3, text_item(user.last_name, !locked && fill->details, left));
        m_found_table->setItem(row, 4, text_item(user.username, !locked && fill->usernames, left));
        // The same four asterisks stand in every row, whatever the password, so the table gives
        // away neither its text nor its length.
        m_found_table->setItem(row, 5, text_item(QStringLiteral("****"), !locked && fill->passwords, left));
        // A type without a title gets no cell, which is why the tooltip loop below tests for null.
        if (user.user_type >= 0 && user.user_type < m_user_type_titles.size()) {
            auto* type_item = new QTableWidgetItem(m_user_type_titles.at(user.user_type));
            type_item->setTextAlignment(Qt::AlignCenter);
            // Enabled but not editable: the type is not typed in but chosen from the combo box
            // that a click opens.
            type_item->setFlags(!locked && fill->types ? Qt::ItemIsEnabled : Qt::NoItemFlags);
            m_found_table->setItem(row, 6, type_item);
        }
        // A shut cell says why: the viewer is read-only, the row is the viewer's own, or a right holds
        // the column back.
        for (const auto& column : fill->held_columns) {
            QTableWidgetItem* cell = m_found_table->item(row, column.first);
            // A locked row gives its own reason before that of a right, and a read-only viewer
            // sees the read-only reason even on their own row.
            if (cell && cell->flags() == Qt::NoItemFlags)
                cell->setToolTip(locked ? (m_read_only ? fill->read_only_reason : fill->own_reason)
                                        : column.second);
        }
    });
}

// ---- In-table edits ---------------------------------------------------------------------------------

void zv_page_users::user_cell_changed(int row, int column)
{
    // Handles the columns that are typed into, 2 to 5. A change in column 6 falls through without
    // effect, because user_type_edit queues it itself.
    QTableWidgetItem* cell = nullptr;
    QString zvid;
    if (!read_changed_cell(row, column, &cell, &zvid))
        return;
    const QString text = cell->text().simplified();
    const int index = user_index(zvid);

    if (column == 2 || column == 3) {
        // The queued value is the capitalised one, with outer spaces dropped and inner runs of
        // spaces made single.
        const QString value = capitalised(text);
        // What the station cannot hold is not queued.
        if (const QString refusal = station_refusal(m_spec, value); !refusal.isEmpty()) {
            emit msg_display(refusal);
            return;
        }
        add_change_to_queue(zvid, column == 2 ? QStringLiteral("first_name") : QStringLiteral("last_name"),
                            value);
        return;
    }

    // Setting the text makes the table signal another change, so m_filling is raised to mark the
    // write as the program's own. The earlier value is restored instead of false, so a fill under
    // way stays marked.
    auto put_back = [&](const QString& value) {
        const bool was_filling = m_filling;
        m_filling = true;
        cell->setText(value);
        m_filling = was_filling;
    };
    if (column == 4) {
        // Spaces are removed and letters lowered before any check: "Ann Lee" becomes "annlee", and
        // this form is measured, compared and queued.
        const QString username = text.toLower().remove(QLatin1Char(' '));
        // Kept so that a refused name can be replaced by the user's present one. For a user not in
        // the list the cell's text is all there is to put back.
        const QString stored = index >= 0 ? m_users.at(index).username : cell->text();
        if (zv_text_rules::seen_length(username) < min_name_length) {
            emit msg_display(m_spec.get_string(QStringLiteral("username_length_warning")) +
                             QStringLiteral(" ") + username);
            put_back(stored);
            return;
        }
        if (const QString refusal = station_refusal(m_spec, username); !refusal.isEmpty()) {
            emit msg_display(refusal);
            put_back(stored);
            return;
        }
        // The cell shows the name as it is checked and queued.
        if (username != cell->text())
            put_back(username);
        // Compares with the users loaded in m_users. The user's own zvid is passed over, so typing
        // the present name again is not taken for a duplicate.
        for (const s_user_details& other : qAsConst(m_users)) {
            if (other.username == username && other.zvid != zvid) {
                emit msg_display(m_spec.get_string(QStringLiteral("username_not_unique_warning")) +
                                 QStringLiteral(" ") + other.first_name + QStringLiteral(" ") +
                                 other.last_name);
                put_back(stored);
                return;
            }
        }
        add_change_to_queue(zvid, QStringLiteral("username"), username);
        return;
    }
    if (column == 5) {
        const QString password = zv_string::folded_password(text);
        // The typed password is covered before the checks, so it does not stay on show when one of
        // them refuses it. The password was read into its own variable beforehand.
        put_back(QStringLiteral("****"));
        if (zv_text_rules::seen_length(password) < min_name_length) {
            emit msg_display(m_spec.get_string(QStringLiteral("password_length_warning")));
            return;
        }
        // This limit counts UTF-16 units by size(), while the lower limit uses seen_length, so the
        // two need not give the same number for one text.
        if (password.size() > zv_string::max_password_length) {
            emit msg_display(m_spec.get_string(QStringLiteral("password_too_long_change_warning")));
            return;
        }
        if (const QString refusal = station_refusal(m_spec, password); !refusal.isEmpty()) {
            emit msg_display(refusal);
            return;
        }
        add_change_to_queue(zvid, QStringLiteral("password"), password);
    }
}

void zv_page_users::user_cell_clicked(int row, int column)
{
    // Comes before the tests, so a click on any other cell also closes a combo box left open.
    remove_all_cell_widgets();
    if (m_filling || row < 0 || column < 0 || m_read_only || column != 6)
        return;
    QTableWidgetItem* cell = m_found_table->item(row, column);
    QTableWidgetItem* id = m_found_table->item(row, 0);
    // The flags set during the fill carry both the row lock and the user type right, so neither is
    // worked out again here.
    if (!cell || cell->flags() == Qt::NoItemFlags || !id)
        return;
    const QString zvid = id->text();

    QList<int> offered;
    // Lists the types that this viewer may hand out, highest first. A tutor can offer type 1
    // alone, and a viewer of any other type not named here gets no choices.
    switch (m_my_details.user_type) {
    case user_super_user:
        offered = {5, 4, 3, 2, 1};
        break;
    case user_database_manager:
        offered = {4, 3, 2, 1};
        break;
    case user_learning_manager:
        offered = {3, 2, 1};
        break;
    case user_tutor:
        offered = {1};
        break;
    default:
        break;
    }
    QList<s_cell_choice> choices;
    for (int type : qAsConst(offered)) {
        // Types without a title are skipped: with four titles, 0 to 3, types 4 and 5 are not
        // offered. The choice data holds both the type and the user, as in <s>3</s> followed by
        // the zvid, so user_type_edit need not trust the row for whose type it is.
        if (m_user_type_titles.size() > type)
            choices.append({m_user_type_titles.at(type), QStringLiteral("<s>") + QString::number(type) +
                                                             QStringLiteral("</s><zvid>") + zvid +
                                                             QStringLiteral("</zvid>")});
    }
    open_cell_combo(row, 6, choices, SLOT(user_type_edit(int)));
}

void zv_page_users::user_type_edit(int selection)
{
    // A negative row means that no combo box is open, so there is nothing to read.
    if (m_cell_combo.row < 0)
        return;
    if (m_sparkle)
        m_sparkle->stop();
    if (m_filling || m_read_only) {
        // This slot is called by the combo box's own signal, so the box is not destroyed on the
        // spot but removed through the deferred call.
        remove_cell_widgets_soon();
        return;
    }
    zv_string choice;
    QString text;
    if (!read_cell_combo(selection, &choice, &text)) {
        remove_cell_widgets_soon();
        return;
    }
    const QString zvid = choice.get_string(QStringLiteral("zvid"));
    // A choice without a type reads as 0, which the range test below turns away.
    const int type = int(choice.get_int(QStringLiteral("s"), 0));
    // Up to database manager, a change may not cross between types 1 to 3 and types 4 to 5: 2 to 3
    // passes, 2 to 4 is refused. A super user skips this test.
    if (m_my_details.user_type <= user_database_manager) {
        const int index = user_index(zvid);
        if (index >= 0) {
            const int stored = m_users.at(index).user_type;
            if ((type >= 4 && stored < 4) || (type <= 3 && stored >= 4)) {
                emit msg_display(m_spec.get_string(QStringLiteral("incompatible_user_type_warning")));
                return;
            }
        }
    }
    QTableWidgetItem* cell = cell_combo_cell();
    // Choosing the type already shown queues nothing.
    if (type < 1 || type > 5 || zvid.isEmpty() || !cell || cell->text() == text) {
        remove_cell_widgets_soon();
        return;
    }
    // The cell is updated by hand, as the combo box only lies over it. The change signal this
    // causes queues nothing, since user_cell_changed has no branch for column 6.
    cell->setText(text);
    add_change_to_queue(zvid, QStringLiteral("user_type"), QString::number(type));
    remove_cell_widgets_soon();
}
