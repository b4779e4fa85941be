// The Create tab: the table of new users with its type menu, the checked creation command with the
// quotas and the type templates, and the station's answer, which leaves the users it did not create.
#include "zv_page_common.h"
#include "zv_page_users.h"

#include "zv_disabled_reason.h"
#include "zv_modal.h"
#include "zv_sparkle.h"
#include "zv_table.h"
#include "zv_text_rules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSet>
#include <QStringBuilder>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QVector>

#include <memory>

using namespace zv_page_common;

namespace {

// Caps only the growth by activation: at 999 rows, activating the last one still adds the 1000th,
// and from then on nothing is added.
constexpr int max_grown_rows = 1000;
constexpr int menu_linger_ms = 250;
// The connection reports a lost answer after the command's time-out; the tab comes back a little later.
constexpr int max_feedback_users = 50000;
// The other columns are written as plain numbers throughout: 2 first name, 3 last name, 4 user
// name, 5 password, 7 e-mail. Moving a column means changing all of those places together.
constexpr int type_column = 6;

// Marks a user name that is already taken, by a stored user, by an earlier row or by the station's
// answer; the check marks its other problems in the colour below.
const QString not_unique_colour = QStringLiteral("#ff8888");
const QString short_colour = QStringLiteral("yellow");

// Shows a password cell as stars and edits it unseen; the cell keeps the text itself.
class password_item_delegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Only the painted text changes, one star for each character of the string, so an empty cell
    // still looks empty and the check reads the real password from the item.
    QString displayText(const QVariant& value, const QLocale&) const override
    {
        return QString(value.toString().size(), QLatin1Char('*'));
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        // The base class picks the editor by the value's type, so the cast guards against one that
        // is not a line edit; such an editor is returned unchanged.
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setEchoMode(QLineEdit::Password);
        return editor;
    }
};

// Enabled is the only flag, so a type cell cannot be typed into and is changed by hand through the
// menu alone. The caller owns the item until setItem hands it to the table.
QTableWidgetItem* type_item(const QString& title)
{
    auto* item = new QTableWidgetItem(title);
    item->setFlags(Qt::ItemIsEnabled);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

// Removes inner spaces as well as outer ones, because simplified() first turns tabs and line
// breaks into spaces: " Ann  Lee" becomes "annlee". User names and e-mail addresses are compared
// and sent in this form.
QString folded(const QString& text)
{
    return text.simplified().toLower().remove(QLatin1Char(' '));
}

} // namespace

QString zv_page_users::template_key(int type)
{
    // The empty first entry makes the type number the index: type 1 gives "candidate_template",
    // type 5 "super_user_template", while 0 and 6 give an empty key.
    static const QStringList keys = {QString(),
                                     QStringLiteral("candidate_template"),
                                     QStringLiteral("tutor_template"),
                                     QStringLiteral("learning_manager_template"),
                                     QStringLiteral("database_manager_template"),
                                     QStringLiteral("super_user_template")};
    return type >= 1 && type < keys.size() ? keys.at(type) : QString();
}

QAbstractItemDelegate* zv_page_users::password_delegate(QObject* parent)
{
    return new password_item_delegate(parent);
}

// ---- The create table ---------------------------------------------------------------------------------

void zv_page_users::create_table_cell_move(int new_row, int new_column, int, int)
{
    create_table_activate_cell(new_row, new_column);
}

// Runs whenever the current cell moves. It takes down the previous menu, adds a row when the last
// one is reached, and opens a type menu if the cell is in the type column.
void zv_page_users::create_table_activate_cell(int row, int column)
{
    if (!m_create_table || m_user_type_titles.size() < 6)
        return;
    // The old menu must go before m_create_type_combo and the remembered cell are pointed at a new
    // one, as they hold a single menu at a time.
    remove_all_cell_widgets();
    const int rows = m_create_table->rowCount();
    // Reaching the last row adds an empty one below it: with 20 rows, activating row 19 makes row
    // 20, which starts with the first type. An empty table with no current cell (row -1) also
    // passes this test and gets its first row.
    if (rows < max_grown_rows && row == rows - 1) {
        m_create_table->setRowCount(rows + 1);
        m_create_table->setItem(rows, type_column, type_item(m_user_type_titles.at(1)));
    }
    if (column != type_column || row < 0)
        return;
    const QString current = m_create_table->item(row, type_column)
                                ? m_create_table->item(row, type_column)->text()
                                : m_user_type_titles.at(1);
    auto* menu = new QComboBox;
    menu->setAttribute(Qt::WA_MacNormalSize);
    m_create_type_combo = menu;
    // The menu runs from the highest type down and leaves out those beyond the viewer's reach, so
    // a menu index is not a type number. That is why create_user_type_edit takes the item's text
    // instead.
    for (int type = user_super_user; type >= user_candidate; --type) {
        if (within_reach(type))
            menu->addItem(m_user_type_titles.at(type));
    }
    // A title the menu does not offer shows no choice; any choice commits, the shown one too.
    menu->setCurrentIndex(menu->findText(current, Qt::MatchExactly | Qt::MatchCaseSensitive));
    connect(menu, SIGNAL(activated(int)), this, SLOT(create_user_type_edit(int)));
    // The signal carries only the chosen index, so the cell it belongs to is kept here for
    // create_user_type_edit.
    m_create_row = row;
    m_create_column = type_column;
    // The table takes ownership of the menu here; it was made without a parent.
    m_create_table->setCellWidget(row, type_column, menu);
    menu->showPopup();
}

void zv_page_users::create_user_type_edit(int index)
{
    if (m_create_row < 0 || !m_create_table)
        return;
    // A read-only viewer's choice, or one whose menu is already gone, changes no cell, but the
    // menu is still taken down below.
    if (!m_read_only && m_create_type_combo) {
        QTableWidgetItem* cell = m_create_table->item(m_create_row, m_create_column);
        if (!cell) {
            cell = type_item(QString());
            m_create_table->setItem(m_create_row, m_create_column, cell);
        }
        // The title comes from a menu of types within reach, so an earlier mark on the cell no
        // longer applies. The next press of Create checks the type again, its template included.
        cell->setText(m_create_type_combo->itemText(index));
        mark_cell(cell, QString(), QString());
    }
    // The menu goes a moment later, never while its own signal is delivered.
    QTimer::singleShot(menu_linger_ms, this, SLOT(remove_all_cell_widgets()));
}

// ---- Creating -------------------------------------------------------------------------------------------

void zv_page_users::enable_creation(bool enabled)
{
    m_create_pending = !enabled;
    stop_create_wait();
    // The "cannot_create_users" right holds back only viewers below super user; a super user may
    // create even with it set.
    const bool allowed = !m_read_only && !(right(m_my_record, QStringLiteral("cannot_create_users")) &&
                                           m_my_details.user_type < user_super_user);
    for (QWidget* control : {static_cast<QWidget*>(m_create_table), static_cast<QWidget*>(m_import_button),
                             static_cast<QWidget*>(m_create_button)}) {
        // A control shut only because an answer is awaited gets no reason text; the reason is
        // given when the viewer's own rights shut it.
        if (control)
            zv_set_disabled_with_reason(control, !(enabled && allowed),
                                        allowed ? QString() : creation_lock_reason());
    }
}

void zv_page_users::give_create_tab_back()
{
    enable_creation(true);
}

// Counts how many stored users carry each user name, so a name held by two records gives 2.
// Entries without a zvid are left out.
QHash<QString, int> zv_page_users::record_name_counts() const
{
    QHash<QString, int> names;
    names.reserve(m_users.size());
    for (const s_user_details& user : m_users)
        if (!user.zvid.isEmpty())
            ++names[user.username];
    return names;
}

// Works in three stages: it takes a copy of everything the check needs, has the create run check
// each row and add its element to the command, and lets the closing step test the quotas and send.
// Nothing is sent unless every checked row is sound.
void zv_page_users::create_users_slot()
{
    // An import still filling the table is not yet the table to create.
    if (m_read_only || m_user_type_titles.size() < 6 || !m_create_table || m_create_run->running())
        return;
    if (m_create_table->rowCount() > 0) {
        // Moving the current cell makes the table commit an editor that is still open, so the text
        // being typed is checked too. Two moves are needed because the first changes nothing when
        // cell (0, 2) is already current.
        m_create_table->setCurrentCell(0, 2);
        m_create_table->setCurrentCell(0, 3);
    }
    if (!m_create_account_menu.m_combo_box)
        return;
    const QString account_zvid = combo_data(m_create_account_menu);
    if (account_zvid.isEmpty()) {
        emit msg_display(m_spec.get_string(QStringLiteral("create_select_account_warning")));
        return;
    }
    const zv_string account(m_db_accounts ? m_db_accounts->get_record(account_zvid) : QString());
    // An account is chosen but its record cannot be read here, so its quota is unknown; this gets
    // its own message, apart from the one for no choice at all.
    if (account.is_empty()) {
        emit msg_display(m_spec.get_string(QStringLiteral("create_select_account_sync_warning")));
        return;
    }

    // Everything a row's check reads is taken as the press finds it: the rows are checked in slices,
    // and the feed, a settings change or the e-mail box may change the page's own between them.
    struct s_holder
    {
        QString first_name;
        QString last_name;
    };
    // The state of one press, shared by the row check and the closing step. The upper part is
    // filled before the run and then only read; accepted, reasons, body, asked and sound grow row
    // by row.
    struct s_check
    {
        long long account_maximum = 0;
        long long account_count = 0;
        long long database_maximum = 0;
        long long database_count = 0;
        bool email_users = false;
        QStringList titles;
        // By type: its template and whether the viewer may create it.
        QStringList templates;
        QVector<bool> reachable;
        QHash<QString, s_holder> existing;
        // User names of the rows already passed in this run, which catches two new rows that share
        // one name.
        QSet<QString> accepted;
        QHash<QString, QString> texts;
        QString reason_line;
        QStringList reasons;
        zv_text_chunks body;
        long long asked = 0;
        bool sound = true;
    };
    // The run goes on after this function has returned, so the state is held by shared pointer and
    // lives as long as the lambdas that copy it.
    auto check = std::make_shared<s_check>();
    check->account_maximum = account.get_int(QStringLiteral("maximum_users"));
    check->account_count = account.get_int(QStringLiteral("number_of_users"));
    check->database_maximum = m_settings.get_int(QStringLiteral("maximum_users"));
    check->database_count = m_settings.get_int(QStringLiteral("number_of_users"));
    check->email_users =
        m_create_email_users.m_check_box && m_create_email_users.m_check_box->checkState() == Qt::Checked;
    check->titles = m_user_type_titles;
    // Starts at 0 so that both lists are indexed by type number. The entry for 0 also lets the row
    // check read templates.at(type) when no title matched.
    for (int type = 0; type < check->titles.size(); ++type) {
        check->templates << m_settings.get_string(template_key(type));
        check->reachable << within_reach(type);
    }
    check->existing.reserve(m_users.size());
    for (const s_user_details& user : qAsConst(m_users)) {
        // If several stored users share a name, the first one is kept as the holder named in the
        // tip.
        if (!user.username.isEmpty() && !check->existing.contains(user.username))
            check->existing.insert(user.username, {user.first_name, user.last_name});
    }
    for (const char* key :
         {"first_name_too_short_warning", "last_name_too_short_warning", "password_too_short_warning",
          "password_too_long_warning", "user_type_unrecognized_warning", "user_type_out_of_reach_warning",
          "user_template_missing_warning", "username_too_short_warning", "username_not_unique_warning",
          "username_not_unique_warning_row"})
        check->texts.insert(QString::fromLatin1(key), m_spec.get_string(QString::fromLatin1(key)));
    check->reason_line = m_spec.get_string(QStringLiteral("create_reason_line"));

    QTableWidget* table = m_create_table;
    auto text = [check](const char* key) { return check->texts.value(QString::fromLatin1(key)); };
    // Marks a cell, or clears it when bad is false, so a later call with false wipes an earlier
    // mark on the same cell. The order of the checks below depends on this. Every bad call also
    // adds a reason line and makes the whole table unsound.
    auto mark = [table, check](int row, int column, bool bad, const QString& colour, const QString& tip) {
        QTableWidgetItem* item = table->item(row, column);
        mark_cell(item, bad ? colour : QString(), bad ? tip : QString());
        if (!bad)
            return;
        check->sound = false;
        // The row as the table numbers it (an imported row by its file line) and the column's title.
        const QTableWidgetItem* number = table->verticalHeaderItem(row);
        const QTableWidgetItem* title = table->horizontalHeaderItem(column);
        // The template is copied first because replace() changes the string in place. A row
        // without a header item of its own is named by position, so row index 4 reads as 5.
        check->reasons << QString(check->reason_line)
                              .replace(QStringLiteral("__line__"),
                                       number ? number->text() : QString::number(row + 1))
                              .replace(QStringLiteral("__column__"), title ? title->text() : QString())
                              .replace(QStringLiteral("__reason__"), tip);
    };
    auto each = [this, table, check, account_zvid, text, mark](int row) {
        QString first = simplified_cell_text(table, row, 2);
        QString last = simplified_cell_text(table, row, 3);
        const QString username = folded(cell_text(table, row, 4));
        const QString password = zv_string::folded_password(cell_text(table, row, 5));
        QString title = simplified_cell_text(table, row, type_column);
        const QString email = folded(cell_text(table, row, 7));
        // A row without first name, last name and user name counts as blank even if it holds a
        // password or an address. It loses its colours and is neither checked nor sent.
        if (first.isEmpty() && last.isEmpty() && username.isEmpty()) {
            for (int column = 2; column <= type_column; ++column) {
                if (QTableWidgetItem* item = table->item(row, column))
                    item->setBackground(Qt::transparent);
            }
            return;
        }
        // The code below uses the items of these columns without a null test, so missing ones are
        // made here. A missing type becomes the first type in the local title too, or the type
        // check would still see an empty one.
        for (int column = 2; column <= 7; ++column) {
            if (!table->item(row, column)) {
                if (column == type_column) {
                    table->setItem(row, column, type_item(check->titles.at(1)));
                    title = check->titles.at(1);
                } else {
                    table->setItem(row, column, new QTableWidgetItem);
                }
            }
        }
        first = capitalised(first);
        last = capitalised(last);
        // The tidied values go back into the table, so the user sees what is sent, and the
        // answer's handler later reads the same rows from there.
        table->item(row, 2)->setText(first);
        table->item(row, 3)->setText(last);
        table->item(row, 4)->setText(username);
        table->item(row, 5)->setText(password);
        // At least two visible characters are required: "A" is marked, "Jo" passes and has any
        // earlier mark removed.
        mark(row, 2, zv_text_rules::seen_length(first) < 2, short_colour,
             text("first_name_too_short_warning"));
        mark(row, 3, zv_text_rules::seen_length(last) < 2, short_colour, text("last_name_too_short_warning"));
        // The lower limit counts visible characters, the upper one the stored length. One call
        // covers both limits, since a second call that passed would clear the mark of the first.
        const bool short_password = zv_text_rules::seen_length(password) < 4;
        mark(row, 5, short_password || password.size() > zv_string::max_password_length, short_colour,
             text(short_password ? "password_too_short_warning" : "password_too_long_warning"));
        // The address is optional: an empty one passes, and only a filled one has to be usable.
        mark(row, 7, !email.isEmpty() && !usable_email(email), short_colour,
             m_spec.get_string(QStringLiteral("individual_email_not_usable_warning")));
        // What the station cannot hold would open or close an element of the command that carries it.
        for (int column : {2, 3, 4, 5, 7}) {
            // Comes after the length checks and only ever adds a mark, so it does not clear
            // theirs. A cell that fails both gets two reason lines.
            const QChar refused = station_refused_character(cell_text(table, row, column));
            if (!refused.isNull())
                mark(row, column, true, short_colour,
                     refused_character_warning(m_spec, QStringLiteral("create_markup_warning"), refused));
        }
        // Any title names its type; one outside the viewer's reach, or without a template, is marked
        // with its own reason and the other rows are checked all the same.
        int type = 0;
        // Titles are compared exactly, case included, and the search stops at the first match.
        // Type 0 is left to mean that no title fitted.
        for (int candidate = 1; candidate < check->titles.size() && type == 0; ++candidate) {
            if (check->titles.at(candidate) == title)
                type = candidate;
        }
        const QString& user_template = check->templates.at(type);
        QString type_problem;
        if (type == 0)
            type_problem = text("user_type_unrecognized_warning");
        else if (!check->reachable.at(type))
            type_problem = text("user_type_out_of_reach_warning").replace(QStringLiteral("__type__"), title);
        else if (user_template.isEmpty())
            type_problem = text("user_template_missing_warning").replace(QStringLiteral("__type__"), title);
        // One call for all three type problems: an empty text means the type is fine and clears
        // the cell.
        mark(row, type_column, !type_problem.isEmpty(), short_colour, type_problem);

        // The user name is judged last because each failure here leaves the row out of the count
        // and the command. A row with a fault in another column still goes on and is counted.
        if (zv_text_rules::seen_length(username) < 4) {
            mark(row, 4, true, short_colour, text("username_too_short_warning"));
            return;
        }
        // The refused character is already marked above. Going on would reach the call that clears
        // the user name cell and lose that mark.
        if (!station_refused_character(username).isNull())
            return;
        if (const auto holder = check->existing.constFind(username); holder != check->existing.cend()) {
            mark(row, 4, true, not_unique_colour,
                 text("username_not_unique_warning") + QStringLiteral(" ") + holder->first_name +
                     QStringLiteral(" ") + holder->last_name);
            return;
        }
        // Only the later of two equal rows is marked: if rows 1 and 3 both hold "annlee", row 1 is
        // accepted and row 3 gets the warning.
        if (check->accepted.contains(username)) {
            mark(row, 4, true, not_unique_colour, text("username_not_unique_warning_row"));
            return;
        }
        mark(row, 4, false, QString(), QString());
        check->accepted.insert(username);

        // Raised together with the body, so it equals the number of user elements in the command.
        // A row with another bad cell is added too, but then sound is false and the command is not
        // sent.
        ++check->asked;
        check->body += QStringLiteral("<user>\n\t<username>") % username %
                       QStringLiteral("</username>\n\t<password>") % password %
                       QStringLiteral("</password>\n\t<first_name>") % first %
                       QStringLiteral("</first_name>\n\t<last_name>") % last %
                       QStringLiteral("</last_name>\n\t<account_id>") % account_zvid %
                       QStringLiteral("</account_id>\t<user_email_address>") % email %
                       QStringLiteral("</user_email_address>") % user_template % QStringLiteral("</user>");
    };
    // The closing step runs once the rows have been gone over. It writes the reasons even when
    // there are none, which empties the list left by an earlier check.
    start_create_run(each, [this, check] {
        if (m_create_reasons)
            m_create_reasons->setPlainText(check->reasons.join(QLatin1Char('\n')));
        // Every row with a sound, new user name counts towards the quotas, whatever else it holds.
        const long long asked = check->asked;
        const auto over_quota = [this, asked](const char* key, long long maximum, long long count) {
            // A maximum of 0 or less means no limit. With a maximum of 100 and 95 users, 5 new
            // ones pass and 6 are refused.
            if (maximum <= 0 || count + asked <= maximum)
                return false;
            emit msg_display(m_spec.get_string(QString::fromLatin1(key))
                                 .replace(QStringLiteral("__maximum__"), QString::number(maximum))
                                 .replace(QStringLiteral("__count__"), QString::number(count))
                                 .replace(QStringLiteral("__asked__"), QString::number(asked)));
            return true;
        };
        // The account's quota is tested first, and if it is exceeded the database's is not tested,
        // so only one quota message appears.
        if (over_quota("too_many_users_warning", check->account_maximum, check->account_count) ||
            over_quota("too_many_db_users_warning", check->database_maximum, check->database_count))
            return;
        if (!create_rows_sound(!check->sound) ||
            !have_created_rows(check->body, QStringLiteral("create_no_users_warning")))
            return;
        // The tab is shut before the command goes out, so the rows sent stay in the table
        // unchanged until the answer is matched against them.
        enable_creation(false);
        m_create_sent = asked;
        const int time_out = creation_time_out_ms(int(asked));
        send_created_rows(check->body, QStringLiteral("editor_new_users"), time_out,
                          check->email_users ? QStringLiteral("<email_users>1</email_users>") : QString());
    });
}

// Relies on each user sent being either made, listed in the answer, or not examined. Without a
// "user_counter" in the answer, or with no creation under way, nothing can be worked out and the
// list is empty.
QList<QStringList> zv_page_users::rows_not_taken(const zv_string& reply, int listed) const
{
    const long long made = reply.get_int(QStringLiteral("user_counter"), -1);
    if (made < 0 || m_create_sent <= 0)
        return {};
    // With 500 sent, 190 made and 10 listed, 300 were not examined.
    const long long rest = m_create_sent - made - listed;
    if (rest <= 0)
        return {};
    // The table holds the rows sent, in the order sent, while the answer is awaited.
    QList<QStringList> sent;
    for (int row = 0; row < m_create_table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 2; column <= 7; ++column)
            cells << cell_text(m_create_table, row, column);
        // The same blank test as in the row check, so these rows line up one for one with the
        // users of the command.
        if (!cells.at(0).trimmed().isEmpty() || !cells.at(1).trimmed().isEmpty() ||
            !cells.at(2).trimmed().isEmpty())
            sent << cells;
    }
    // The rows not examined are the last ones sent: with 500 rows and a rest of 300, the list
    // starts at index 200. The lower bound of 0 returns all rows if the rest exceeds them.
    return sent.mid(int(qMax(0LL, sent.size() - rest)));
}

// Rebuilds the table from the answer: first the users the station lists as not created, then the
// rows it did not examine. If there are neither, one empty row is left. The tab is opened again at
// the end.
void zv_page_users::create_users_feedback(QString data)
{
    if (!m_create_table)
        return;
    const zv_string reply(data);
    QStringList users;
    long long position = 0;
    // An empty element ends the list, and the cap bounds the loop however long the answer is.
    while (users.size() < max_feedback_users) {
        const QString user = reply.get_from_list(position, QStringLiteral("user"));
        if (user.isEmpty())
            break;
        users << user;
    }
    // A station that examines only the first users of a large command counts those it made: the rows
    // after the ones it examined were never looked at and stay, as sent.
    const QList<QStringList> not_taken = rows_not_taken(reply, users.size());
    // The count and the table may be cleared only now, because rows_not_taken reads both.
    m_create_sent = 0;
    m_create_table->clearContents();
    // clearContents leaves the header items in place, so file line numbers from an import have to
    // be removed separately.
    reset_create_row_numbers();
    const QString first_title = m_user_type_titles.size() > 1 ? m_user_type_titles.at(1) : QString();
    QStringList said;
    if (users.isEmpty() && not_taken.isEmpty()) {
        m_create_table->setRowCount(1);
        if (!m_create_table->item(0, type_column))
            m_create_table->setItem(0, type_column, type_item(first_title));
        said << m_spec.get_string(QStringLiteral("create_all_users_created_message"));
    } else {
        m_create_table->setRowCount(users.size() + not_taken.size());
        QStringList existing;
        for (int row = 0; row < users.size(); ++row) {
            const zv_string user(users.at(row));
            const QList<QPair<int, const char*>> cells = {{2, "first_name"},
                                                          {3, "last_name"},
                                                          {4, "username"},
                                                          {5, "password"},
                                                          {7, "user_email_address"}};
            for (const auto& cell : cells)
                m_create_table->setItem(
                    row, cell.first, new QTableWidgetItem(user.get_string(QString::fromLatin1(cell.second))));
            // A missing type, or one without a title, becomes type 1, so the row shows a title
            // that the next check can recognise.
            int type = int(user.get_int(QStringLiteral("user_type"), 1));
            if (type < 1 || type >= m_user_type_titles.size())
                type = 1;
            QTableWidgetItem* type_cell =
                type_item(type < m_user_type_titles.size() ? m_user_type_titles.at(type) : first_title);
            // Only this warning colours the row; other listed users come back unmarked.
            if (user.get_string(QStringLiteral("warning")) == QLatin1String("username_not_unique")) {
                mark_cell(type_cell, not_unique_colour,
                          m_spec.get_string(QStringLiteral("username_not_unique_warning_server")));
                if (const QString username = user.get_string(QStringLiteral("username")); !username.isEmpty())
                    existing << username;
            }
            m_create_table->setItem(row, type_column, type_cell);
        }
        for (int row = 0; row < not_taken.size(); ++row)
            for (int column = 2; column <= 7; ++column) {
                // Columns 2 to 7 were stored as list entries 0 to 5, hence the shift by 2. The
                // type needs its own kind of item to stay closed to typing.
                const QString& text = not_taken.at(row).at(column - 2);
                m_create_table->setItem(int(users.size()) + row, column,
                                        column == type_column ? type_item(text) : new QTableWidgetItem(text));
            }
        if (!users.isEmpty()) {
            // The rows whose user names the station holds already are named as such, not only marked.
            said << m_spec.get_string(QStringLiteral("create_some_not_created_message"));
            if (!existing.isEmpty())
                said << named_rows(QStringLiteral("create_names_exist_message"), existing);
        }
        if (!not_taken.isEmpty())
            said << m_spec.get_counted(QStringLiteral("create_users_not_taken_message"), not_taken.size())
                        .replace(QStringLiteral("%made"),
                                 QString::number(reply.get_int(QStringLiteral("user_counter"), 0)));
    }
    emit msg_display(said.join(QLatin1Char(' ')));
    enable_creation(true);
}

// ---- Row numbers, clearing and passwords --------------------------------------------------------------

void zv_page_users::reset_create_row_numbers()
{
    if (!m_create_table)
        return;
    // Taking a header item passes its ownership to the caller, so it is deleted here; a row
    // without one gives null, which delete ignores. The header then shows its default numbers.
    for (int row = 0; row < m_create_table->rowCount(); ++row)
        delete m_create_table->takeVerticalHeaderItem(row);
}

bool zv_page_users::empty_chosen_create_cells()
{
    // The titles are tested before the base class empties anything, so without them the cells stay
    // as they are. The reasons are cleared only when cells were really emptied.
    if (m_user_type_titles.size() < 2 || !zv_records_page::empty_chosen_create_cells())
        return false;
    if (m_create_reasons)
        m_create_reasons->clear();
    return true;
}

QString zv_page_users::create_cell_default(int column) const
{
    // value() gives an empty string when the titles are not loaded yet, where at() would need the
    // entry to exist.
    return column == type_column ? m_user_type_titles.value(1) : QString();
}

void zv_page_users::offer_generated_passwords(int first)
{
    if (!m_create_table)
        return;
    QList<int> rows;
    // Starts at first, so rows above the imported ones are left alone. A row qualifies when its
    // password is empty and it has a first name or a user name.
    for (int row = first; row < m_create_table->rowCount(); ++row) {
        if (simplified_cell_text(m_create_table, row, 5).isEmpty() &&
            !(simplified_cell_text(m_create_table, row, 2).isEmpty() &&
              simplified_cell_text(m_create_table, row, 4).isEmpty()))
            rows << row;
    }
    if (rows.isEmpty())
        return;
    const QString question = m_spec.get_string(QStringLiteral("create_generate_passwords_question"))
                                 .replace(QStringLiteral("__count__"), QString::number(rows.size()));
    if (zv_modal::question(this, question_title(m_spec, m_connection_name), question,
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::Yes)
        return;
    // The dialog ran an event loop: the rows may be gone.
    if (!m_create_table)
        return;
    // Lower case, as every password is kept, without the letters and digits that read alike.
    static const QString alphabet = QStringLiteral("abcdefghjkmnpqrstuvwxyz23456789");
    // Eight characters, well over the minimum of four that the check demands.
    constexpr int generated_length = 8;
    QRandomGenerator* random = QRandomGenerator::system();
    for (int row : qAsConst(rows)) {
        // The table may also have become shorter while the question was open, so each remembered
        // row is tested again.
        if (row >= m_create_table->rowCount())
            continue;
        QString password;
        // bounded() excludes its upper limit, so with 31 characters the index runs from 0 to 30.
        for (int i = 0; i < generated_length; ++i)
            password += alphabet.at(int(random->bounded(alphabet.size())));
        QTableWidgetItem* cell = m_create_table->item(row, 5);
        if (!cell) {
            cell = new QTableWidgetItem;
            m_create_table->setItem(row, 5, cell);
        }
        cell->setText(password);
        // Removes a mark left by an earlier check, since the new password meets the length rule.
        mark_cell(cell, QString(), QString());
    }
}
