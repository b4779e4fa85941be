// One user's record offscreen: the fields a viewer may change, the offered lists, what each edit
// queues, stepping through the found users, the global edit, e-mailing and export, the create table,
// the checked creation command and the station's answer, templates and history requests.
#include "../common/zv_create_run.h"
#include "../common/zv_import_case.h"
#include "../common/zv_main_window.h"
#include "../common/zv_test_grab.h"
#include "users_fixture.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QTabWidget>

using namespace users;

namespace {

// findData gives -1 for data the menu doesn't offer, and setCurrentIndex(-1) then clears the
// choice without a failure. A test that misspells the data goes on with nothing chosen, so it
// shows up only in a later check.
void choose(const zv_widget& field, const QString& data)
{
    field.m_combo_box->setCurrentIndex(field.m_combo_box->findData(data));
}

// An empty spy gives an empty text, so a comparison fails with a readable difference instead of
// reading last() of an empty list. The command is the signal's first argument; tests that need the
// time allowed for the answer read the second one themselves.
QString last_command(const QSignalSpy& commands)
{
    return commands.isEmpty() ? QString() : commands.last().at(0).toString();
}

// A missing item and an item without text both give an empty text. Tests that need the item's
// flags, tool tip or colour take the item from the table themselves.
QString cell(QTableWidget* table, int row, int column)
{
    QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString();
}

// Gives the value from the first change found for the user. An empty result has three possible
// causes: no change for the user, a change without this tag, or a change that empties the field.
// Where that matters, is_queued tells them apart, as when the last group of u-21 is removed and
// the queued value is empty.
QString queued(const zv_page_users& page, const QString& zvid, const QString& tag)
{
    for (const s_change& change : page.changes()) {
        if (change.zvid == zvid)
            return change.change_data.get_string(tag);
    }
    return QString();
}

// Looks in the list of changed tags and not in the data, so a field changed to an empty value
// still counts. Searching for the whole element keeps a tag from matching inside a longer name,
// such as username in username_r.
bool is_queued(const zv_page_users& page, const QString& zvid, const QString& tag)
{
    for (const s_change& change : page.changes()) {
        if (change.zvid == zvid)
            return change.change_list.contains("<tag>" + tag + "</tag>");
    }
    return false;
}

// Types a text into a line edit as a person would, so that textEdited is raised.
void type_into(const zv_widget& field, const QString& text)
{
    field.m_line_edit->setFocus();
    field.m_line_edit->selectAll();
    QTest::keyClick(field.m_line_edit, Qt::Key_Backspace);
    QTest::keyClicks(field.m_line_edit, text);
}

// Builds one feed entry as update_data takes it: the user, the tags that changed and their new
// data. The tests also pass the tags "create" and "delete_record" for a new and a deleted user,
// and no tags at all for an entry that only names the user.
QString feed_entry(const QString& zvid, const QStringList& tags, const QString& data)
{
    QString list;
    for (const QString& tag : tags)
        list += item("tag", tag);
    return item("zvid", zvid) + item("tags_changed", list) + item("data_changed", data);
}

// Rights that aren't offered are hidden rows, not missing ones, so rowCount and the row numbers
// stay the same whoever is shown. The keys come from column 0, while the text a user reads is in
// column 1.
QStringList visible_rows(const zv_widget& list)
{
    QStringList keys;
    for (int row = 0; row < list.m_check_list->rowCount(); ++row) {
        if (!list.m_check_list->isRowHidden(row))
            keys << cell(list.m_check_list, row, 0);
    }
    return keys;
}

// The first value goes into column 2, so the six values of a new user fill columns 2 to 7: first
// name, last name, user name, password, type and e-mail. The table only grows here; rows below the
// filled one and columns 0 and 1 are left as they are.
void fill_row(QTableWidget* table, int row, const QStringList& values)
{
    if (table->rowCount() <= row)
        table->setRowCount(row + 1);
    for (int i = 0; i < values.size(); ++i) {
        // The type cell keeps its item and only gets a new text. That item is enabled but neither
        // editable nor selectable, and a fresh QTableWidgetItem would be both, so replacing it
        // would change how the table treats the cell.
        if (i + 2 == 6) {
            if (!table->item(row, 6))
                table->setItem(row, 6, new QTableWidgetItem);
            table->item(row, 6)->setText(values.at(i));
        } else {
            table->setItem(row, i + 2, new QTableWidgetItem(values.at(i)));
        }
    }
}

// Only candidates and tutors have a template, so a new user of another type is refused for want of
// one. The line breaks and tabs matter: the creation command repeats the template's text as it
// stands behind the user's own fields, and the expected commands compare it character by
// character.
const QString templates = item("candidate_template", "\n\t<status>1</status>\n\t<user_type>1</user_type>\n") +
                          item("tutor_template", "\n\t<status>1</status>\n\t<user_type>2</user_type>\n");

// Types the value into the field's spin box as a person would: all selected, then the digits.
void type_into_spin(const zv_widget& field, int value)
{
    QSpinBox* spin = field.m_spin_box;
    // A failed check in a helper leaves only the helper. The calling test is marked as failed but
    // runs on, so what follows a call can't rely on the value having been set.
    QVERIFY(spin);
    spin->selectAll();
    QTest::keyClicks(spin, QString::number(value));
    QCOMPARE(spin->value(), value);
}

// Picks the item from the menu's open list as the keyboard does: moved onto it, then Return.
void choose_in_popup(QComboBox* menu, int index)
{
    QAbstractItemView* list = menu->view();
    // The page may already have opened the list when it put the menu into the cell, and then it is
    // used as it is. Otherwise it is opened here and waited for; the 20 seconds are a limit, not a
    // delay, as the wait ends as soon as the list shows.
    if (!list->isVisible())
        menu->showPopup();
    QTRY_VERIFY_WITH_TIMEOUT(list->isVisible(), 20000);
    // This only moves the highlight in the open list. The menu takes the item over with Return,
    // which also closes the list, so choosing the item that is already current goes through the
    // same steps.
    list->setCurrentIndex(list->model()->index(index, 0));
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(!list->isVisible());
}

} // namespace

// Every test builds a fixture of its own, so none depends on the queue, table or settings another
// one left. Dialogs are answered by dialog_answers: queued buttons and paths are used up in order,
// a question with no button queued counts as Yes, a file dialog with no path queued counts as
// cancelled, and what was asked is kept in asked.
class test_users_records : public QObject
{
    Q_OBJECT

private slots:
    void locks_fields_by_the_viewers_rights_data();
    void locks_fields_by_the_viewers_rights();
    void asks_for_results_below_the_managers_only();
    void offers_lists_of_the_users_account_and_type();
    void rebuilds_the_lists_when_the_feed_moves_the_shown_user();
    void queues_normalised_field_edits();
    void never_queues_the_password_mask();
    void keeps_the_types_on_their_side_of_the_manager_line();
    void queues_the_whole_rights_text();
    void steps_through_the_found_users_and_wraps();
    void global_edit_queues_within_reach_data();
    void global_edit_queues_within_reach();
    void global_edit_asks_and_saves();
    void global_edit_goes_over_many_users_in_slices();
    void global_edit_takes_a_bare_group_id_as_one_item();
    void asks_once_about_a_refused_batch();
    void refills_a_dropped_record_from_the_stored_copy();
    void shows_a_record_answered_no_as_stored();
    void says_how_passwords_are_kept();
    void confirms_a_password_change_like_any_save();
    void emails_users_with_a_usable_address();
    void exports_the_chosen_rows();
    void empties_the_chosen_create_cells_in_the_main_window_data();
    void empties_the_chosen_create_cells_in_the_main_window();
    void grows_the_create_table_and_offers_types();
    void sends_the_checked_new_users();
    void marks_bad_rows_and_sends_nothing_data();
    void marks_bad_rows_and_sends_nothing();
    void shows_the_users_not_created();
    void imports_case_data();
    void imports_case();
    void imports_many_lines_in_slices();
    void creates_many_imported_users_in_slices();
    void import_into_rows_asks_to_add_or_replace_data();
    void import_into_rows_asks_to_add_or_replace();
    void saves_a_template_of_the_shown_type();
    void emails_one_users_details();
    void asks_for_the_histories();
    void shows_the_view_and_create_tabs_on_screen();
    void starts_the_import_dialog_in_a_folder_that_exists();
};

// Each row gives the viewer's type and rights, the user to show, the names of the fields that must
// be shut and a part of the text that their tool tips must hold. The names are compared as a list,
// so they must stand in the order of the test's own list of fields.
void test_users_records::locks_fields_by_the_viewers_rights_data()
{
    QTest::addColumn<int>("viewer");
    QTest::addColumn<QString>("rights");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("disabled");
    // What the tool tip of every shut field says.
    QTest::addColumn<QString>("why");

    const QStringList every = {"title", "first",  "username", "password",
                               "type",  "status", "groups",   "rights"};
    QTest::newRow("own record, super user")
        << 5 << QString() << "u-95" << every << text("own_record_field_tooltip");
    QTest::newRow("read-only viewer")
        << 4 << item("read_only", "1") << "u-1" << every << text("read_only_field_tooltip");
    // This right shuts the title, the first name and the rights together, while the user name,
    // password, type, status and groups stay open. As some fields remain open, the record's
    // buttons must stay usable too.
    QTest::newRow("details held back")
        << 4 << item("user_details_r", "1") << "u-1" << QStringList{"title", "first", "rights"}
        << "Your user has the right \"Hold back: other details\": May not change other users' other details.";
    // Only the value 1 holds something back. With 2 the fields stay open, and their tool tips must
    // not speak of the viewer's rights.
    QTest::newRow("a right of 2 holds nothing back")
        << 4 << item("user_details_r", "2") << "u-1" << QStringList{} << QString();
    QTest::newRow("super user is never held back")
        << 5 << item("user_details_r", "1") + item("username_r", "1") << "u-1" << QStringList{} << QString();
    // Two different rights are at work here, and each shut field names its own. The expected text
    // therefore stops right after the words that both tool tips share.
    QTest::newRow("user names and passwords held back")
        << 3 << item("username_r", "1") + item("user_password_r", "1") << "u-1"
        << QStringList{"username", "password"} << "Your user has the right \"Hold back: ";
    QTest::newRow("a tutor's groups held back")
        << 2 << item("user_groups_r", "1") << "u-1" << QStringList{"groups"}
        << "Your user has the right \"Hold back: groups\": May not change other users' groups.";
    QTest::newRow("a tutor's type menu held back")
        << 2 << item("user_type_r", "1") << "u-1" << QStringList{"type"}
        << "Your user has the right \"Hold back: types\": May not change other users' types.";
}

void test_users_records::locks_fields_by_the_viewers_rights()
{
    QFETCH(int, viewer);
    QFETCH(QString, rights);
    QFETCH(QString, shown);
    QFETCH(QStringList, disabled);
    QFETCH(QString, why);
    page_fixture fixture;
    fixture.add(user_record(95, "myself", "My", "Self", 5));
    dialog_answers answers;
    fixture.log_on(viewer, rights);
    zv_page_users& page = *fixture.m_page;
    // Another user's record first: what it shut must not stay said on the next one.
    page.view_button_slot("u-95");
    page.view_button_slot(shown);
    QCOMPARE(page.m_tab_widget->currentIndex(), 1);
    const QList<QPair<QString, zv_widget*>> fields = {
        {"title", &page.m_individual_title},        {"first", &page.m_individual_first_name},
        {"username", &page.m_individual_username},  {"password", &page.m_individual_password},
        {"type", &page.m_individual_user_type},     {"status", &page.m_individual_status},
        {"groups", &page.m_individual_user_groups}, {"rights", &page.m_individual_privileges}};
    QStringList off;
    // Collects the shut fields in the order of the list above and compares them in one go at the
    // end, so a failure shows the whole set instead of the first wrong field.
    for (const auto& field : fields) {
        QTableWidget* list = field.second->m_check_list;
        // A tick list is locked row by row.
        const bool on = list ? list->item(0, 1) && (list->item(0, 1)->flags() & Qt::ItemIsEnabled)
                             : field.second->control()->isEnabled();
        if (!on)
            off << field.first;
        // A shut field says why; an open one says nothing of it.
        const QString tip = field.second->control()->toolTip();
        QVERIFY2(on ? !tip.contains("Your user") && !tip.contains("your own user") : tip.contains(why),
                 qPrintable(field.first + ": " + tip));
    }
    QCOMPARE(off, disabled);
    // The shown user's found row: each shut cell says why, an open one nothing.
    const int row = page.m_found_table->findItems(shown, Qt::MatchExactly).value(0)->row();
    // Columns 2 to 5 are the first name, last name, user name and password. A shut cell has no
    // flags at all, so it is told apart by NoItemFlags and not by a missing edit flag.
    for (int column = 2; column <= 6; ++column) {
        const QTableWidgetItem* cell = page.m_found_table->item(row, column);
        QVERIFY2(cell->flags() == Qt::NoItemFlags ? cell->toolTip().contains(why) : cell->toolTip().isEmpty(),
                 qPrintable(QString::number(column) + ": " + cell->toolTip()));
    }
    // The buttons are shut only when all eight fields are, as for the own record or a read-only
    // viewer. Holding back a part, such as the groups alone, leaves saving, templates and
    // e-mailing open.
    const bool buttons_off = disabled == QStringList{"title", "first",  "username", "password",
                                                     "type",  "status", "groups",   "rights"};
    // The record's buttons say why they are shut, and a save that gives the buttons back keeps them so.
    const QList<QPushButton*> buttons = {page.m_individual_save_button, page.m_individual_save_as_button,
                                         page.m_individual_email_button};
    // Runs twice, before and after a save round. The second run matters because the end of a save
    // enables buttons again, and that must not open the ones that the viewer's rights keep shut.
    auto check_buttons = [&] {
        for (QPushButton* button : buttons) {
            QCOMPARE(button->isEnabled(), !buttons_off);
            const QString tip = button->toolTip();
            QVERIFY2(buttons_off ? tip.contains(why)
                                 : !tip.contains("Your user") && !tip.contains("your own user"),
                     qPrintable(tip));
        }
    };
    check_buttons();
    // The change is queued directly, since a shut form can't produce one. Where it is sent,
    // time_out ends the wait for the station at once. The save button must then be back, while the
    // buttons of the shown record follow the rights as before.
    page.add_change_to_queue("u-2", "first_name", "Tammy");
    if (page.check_for_save(false)) {
        page.m_save_queue->time_out();
        QVERIFY(page.m_save_button->isEnabled());
        check_buttons();
    }
}

// Opening u-6 sends a request for results and opening u-7 sends none, so the count of commands
// stays at 1. The live information is asked for in both cases, which is why that signal counts 2.
void test_users_records::asks_for_results_below_the_managers_only()
{
    page_fixture fixture;
    dialog_answers answers;
    fixture.log_on(5);
    zv_page_users& page = *fixture.m_page;
    QSignalSpy commands(&page, &zv_page_users::call_to_connection_signal);
    QSignalSpy live(&page, &zv_page_users::get_live_user_info);
    page.view_button_slot("u-6");
    QCOMPARE(last_command(commands), QString("<cmd>editor_get_user_results</cmd><zvid>u-6</zvid>"));
    page.view_button_slot("u-7");
    QCOMPARE(commands.size(), 1);
    QCOMPARE(live.size(), 2);
    QCOMPARE(page.m_individual_title_label->text(), QString("Dora Grant (dora)"));

    // A tutor cannot open a manager, not even through a "user:" link.
    fixture.log_on(2);
    page.view_button_slot("u-6");
    // The new log-on leaves no record on the page, and the refused view must not load one. An
    // empty record and the first tab together show that nothing of the manager was opened.
    QVERIFY(page.m_individual_record.is_empty());
    QCOMPARE(page.m_tab_widget->currentIndex(), 0);
}

void test_users_records::offers_lists_of_the_users_account_and_type()
{
    page_fixture fixture;
    // User 20 is an ordinary record whose account is emptied by a text replacement. It works only
    // while the text to replace matches exactly what user_record writes; if it didn't, the user
    // would keep the account and the checks further down would fail.
    fixture.add(user_record(20, "noaccount", "No", "Account", 1)
                    .replace(item("account_id", zvid("ac", 1)), item("account_id", "")));
    dialog_answers answers;
    fixture.log_on(5);
    zv_page_users& page = *fixture.m_page;
    // Lists the shown names in row order with a star behind each ticked one, so a single
    // comparison covers the entries, their order and the ticks.
    auto rows = [](const zv_widget& list) {
        QStringList names;
        for (int row = 0; row < list.m_check_list->rowCount(); ++row)
            names << cell(list.m_check_list, row, 1) +
                         (list.m_check_list->item(row, 1)->checkState() ? "*" : "");
        return names;
    };
    page.view_button_slot("u-1");
    // By the whole entry text: a blank after a name sorts before the end of a shorter name.
    QCOMPARE(rows(page.m_individual_user_groups), QStringList({"Group 2", "Group*"}));
    // Linked content belongs to an account: the candidate of account 1 is offered its exam. The
    // user without an account and the manager shown below get an empty list instead.
    QCOMPARE(rows(page.m_individual_linked_content), QStringList({"Linked exam"}));
    // A super user viewer sees every right that the candidate options offer.
    QCOMPARE(visible_rows(page.m_individual_privileges), QStringList({"read_only"}));

    // Without an account only the groups of every account, and no account's content.
    page.view_button_slot("u-20");
    QCOMPARE(rows(page.m_individual_user_groups), QStringList({"Group 2"}));
    QCOMPARE(rows(page.m_individual_linked_content), QStringList());

    // A manager's linked content is empty; the rights rows follow the manager options.
    page.view_button_slot("u-7");
    QCOMPARE(rows(page.m_individual_linked_content), QStringList());
    QVERIFY(visible_rows(page.m_individual_privileges).contains("cannot_edit_accounts"));

    // A database manager without global edit rights does not see the global edit right of a tutor.
    fixture.log_on(4, item("global_edit", "0"));
    page.view_button_slot("u-5");
    // The row for a right that the viewer lacks is hidden, while the other rights of a tutor, such
    // as username_r, can still be seen. The table itself keeps all its rows.
    QVERIFY(!visible_rows(page.m_individual_privileges).contains("global_edit"));
    QVERIFY(visible_rows(page.m_individual_privileges).contains("username_r"));
}

// The feed can change the account or type of the user on screen. The lists must follow at once,
// without opening the user again, or ticks would be offered for groups of an account that the user
// has left.
void test_users_records::rebuilds_the_lists_when_the_feed_moves_the_shown_user()
{
    page_fixture fixture;
    dialog_answers answers;
    fixture.log_on(5);
    zv_page_users& page = *fixture.m_page;
    page.view_button_slot("u-1");
    QCOMPARE(page.m_individual_user_groups.m_check_list->rowCount(), 2);
    QCOMPARE(page.m_individual_linked_content.m_check_list->rowCount(), 1);
    // update_data takes two lists of equal length, the kind of each entry and the entry itself.
    // Moving u-1 to account 2 takes away the group and the exam of account 1: the groups go from 2
    // to 1, the linked content from 1 to 0.
    page.update_data({"users"}, {item("zvid", "u-1") + item("tags_changed", "<tag>account_id</tag>") +
                                 item("data_changed", item("account_id", zvid("ac", 2)))});
    QCOMPARE(page.m_individual_user_groups.m_check_list->rowCount(), 1);
    QCOMPARE(page.m_individual_linked_content.m_check_list->rowCount(), 0);
    page.update_data({"users"}, {item("zvid", "u-1") + item("tags_changed", "<tag>user_type</tag>") +
                                 item("data_changed", item("user_type", "4"))});
    QVERIFY(visible_rows(page.m_individual_privileges).contains("cannot_edit_accounts"));
    // Rebuilding the lists sets and clears ticks, and this raises the same signals as a user's
    // click. None of it may be taken for an edit, or the page would send the feed's own change
    // back to the station.
    QVERIFY(page.changes().isEmpty());
}

// The form queues each edit as it is made, already in the shape the station stores. The field may
// still show what was typed while the queue holds the tidied value, so the checks read the queue
// and not the field.
void test_users_records::queues_normalised_field_edits()
{
    page_fixture fixture;
    dialog_answers answers;
    fixture.log_on(5);
    zv_page_users& page = *fixture.m_page;
    page.show();
    QSignalSpy messages(&page, &zv_page_users::msg_display);
    page.view_button_slot("u-1");
    QVERIFY(page.changes().isEmpty());

    // The run of three blanks becomes one, the blank at the end goes and the first letter of the
    // text becomes a capital. The second word keeps its small letter, so the result is "Mary ann".
    type_into(page.m_individual_first_name, "mary   ann ");
    QCOMPARE(queued(page, "u-1", "first_name"), QString("Mary ann"));
    // User names lose their blanks and capitals, so "Ann Smith" and "annsmith" are one name. The
    // checks for names already taken compare this folded form.
    type_into(page.m_individual_username, "Ann Smith");
    QCOMPARE(queued(page, "u-1", "username"), QString("annsmith"));
    type_into(page.m_individual_email, "A@B.C");
    QCOMPARE(queued(page, "u-1", "user_email_address"), QString("a@b.c"));
    // The field checks its address: one that is none is not queued (the earlier edit goes too), the
    // field says why and the message line says it once the typing ends; a usable one, or none, goes.
    QLineEdit* email = page.m_individual_email.m_line_edit;
    type_into(page.m_individual_email, "not-an-address");
    QVERIFY(!is_queued(page, "u-1", "user_email_address"));
    QCOMPARE(email->toolTip(), text("individual_email_not_usable_warning"));
    QVERIFY(!email->styleSheet().isEmpty());
    // Nothing in the test moves the focus away, so the end of typing is raised by hand. Until then
    // only the tool tip and the colour show the problem, which keeps the message line quiet while
    // an address is half typed.
    emit email->editingFinished();
    QCOMPARE(messages.last().at(0).toString(), text("individual_email_not_usable_warning"));
    type_into(page.m_individual_email, "ann@school.org");
    QCOMPARE(queued(page, "u-1", "user_email_address"), QString("ann@school.org"));
    QVERIFY(email->toolTip().isEmpty() && email->styleSheet().isEmpty());
    // No address, as the record stores it, is no change.
    type_into(page.m_individual_email, "");
    QVERIFY(!is_queued(page, "u-1", "user_email_address"));
    QVERIFY(email->toolTip().isEmpty());

    // Back to the stored value: the tag leaves the change.
    type_into(page.m_individual_username, "amy");
    // An edit that returns to the stored value is taken out of the change again. Otherwise the
    // save would carry a field that doesn't differ from the record.
    QVERIFY(!is_queued(page, "u-1", "username"));

    // Angle brackets are refused with a message.
    type_into(page.m_individual_last_name, "<user_type>5");
    // The bracket never reaches the queue, as it would be read as the start of a tag in the
    // command. The message names the refused character by filling it into the text's place-holder.
    QVERIFY(!queued(page, "u-1", "last_name").contains('<'));
    QCOMPARE(messages.last().at(0).toString(),
             text("markup_not_allowed_warning").replace("__character__", "\"<\""));

    // Menus queue the data of the chosen entry and not its title, and dates go as year, month and
    // day without separators: 3 February 2001 becomes 20010203.
    choose(page.m_individual_gender, "2");
    QCOMPARE(queued(page, "u-1", "gender"), QString("2"));
    page.m_individual_date_of_birth.m_date_edit->setDate(QDate(2001, 2, 3));
    QCOMPARE(queued(page, "u-1", "dob"), QString("20010203"));

    // Ticking a group builds the whole list from the ticks.
    page.m_individual_user_groups.m_check_list->item(0, 1)->setCheckState(Qt::Checked);
    QCOMPARE(queued(page, "u-1", "user_groups"), "<g>" + zvid("ug", 2) + "</g><g>" + zvid("ug", 1) + "</g>");

    // Showing another user queues nothing for it.
    answers.buttons << QMessageBox::No;
    // Leaving a user with open edits asks about saving, and No drops them. Filling the form for
    // u-4 then changes the same fields by program, and the empty queue shows that this isn't taken
    // for edits.
    page.view_button_slot("u-4");
    QVERIFY(page.changes().isEmpty());
}

// The form shows stars in place of the password. These stars must never be sent as a new password,
// nor end up in front of one that is typed behind them.
void test_users_records::never_queues_the_password_mask()
{
    page_fixture fixture;
    dialog_answers answers;
    fixture.log_on(5);
    zv_page_users& page = *fixture.m_page;
    page.show();
    page.view_button_slot("u-1");
    QCOMPARE(page.m_individual_password.m_line_edit->text(), QString("*****"));
    // The cursor goes to the end of the stars instead of selecting them, as type_into would do.
    // The first key typed there must clear the mask by itself, so the field holds "Ne W1" alone
    // and the queue its folded form "new1".
    page.m_individual_password.m_line_edit->setFocus();
    page.m_individual_password.m_line_edit->end(false);
    QTest::keyClicks(page.m_individual_password.m_line_edit, "Ne W1");
    QCOMPARE(queued(page, "u-1", "password"), QString("new1"));
    QCOMPARE(page.m_individual_password.m_line_edit->text(), QString("Ne W1"));
}

// Types 1 to 3 lie on one side of the line and type 4 on the other. A viewer of type 4 can turn a
// candidate into a tutor but not into a database manager.
void test_users_records::keeps_the_types_on_their_side_of_the_manager_line()
{
    page_fixture fixture;
    dialog_answers answers;
    fixture.log_on(4);
    zv_page_users& page = *fixture.m_page;
    QSignalSpy messages(&page, &zv_page_users::msg_display);
    page.view_button_slot("u-1");
    // The refused choice is undone in the menu as well: it shows type 1 again. If it kept showing
    // 4, the form would claim a type that is neither stored nor queued.
    choose(page.m_individual_user_type, "4");
    QVERIFY(page.changes().isEmpty());
    QCOMPARE(page.m_individual_user_type.m_combo_box->currentData().toString(), QString("1"));
    QCOMPARE(messages.last().at(0).toString(),
             zv_string(page.m_spec).get_string("incompatible_user_type_warning"));
    choose(page.m_individual_user_type, "2");
    QCOMPARE(queued(page, "u-1", "user_type"), QString("2"));

    // A super user may cross the line.
    fixture.log_on(5);
    page.view_button_slot("u-1");
    choose(page.m_individual_user_type, "4");
    QCOMPARE(queued(page, "u-1", "user_type"), QString("4"));
}

// The rights are one field, so a single tick queues all of them and not just the one that changed.
// The stored 7 for username_r counts as ticked and is written back as 1, because the text is built
// anew from the ticks.
void test_users_records::queues_the_whole_rights_text()
{
    page_fixture fixture;
    fixture.add(
        user_record(21, "rights", "Rita", "Rights", 2, item("edit_rs", "<username_r>7</username_r>")));
    dialog_answers answers;
    fixture.log_on(5);
    zv_page_users& page = *fixture.m_page;
    page.view_button_slot("u-21");
    QTableWidget* rights = page.m_individual_privileges.m_check_list;
    QCOMPARE(rights->item(12, 1)->checkState(), Qt::Checked);
    rights->item(0, 1)->setCheckState(Qt::Checked);
    const QString value = queued(page, "u-21", "edit_rs");
    QVERIFY2(value.startsWith("<read_only>1</read_only> <global_edit>0</global_edit> "), qPrintable(value));
    QVERIFY(value.contains("<username_r>1</username_r>"));
    QVERIFY(!value.endsWith(' '));
    // One closing tag for each row of the table shows that the text holds all rights, also those
    // whose rows are hidden for this user. The entries are separated by one blank, with none at
    // the end.
    QCOMPARE(value.count("</"), rights->rowCount());
}

// The order is that of the found table as it stands, so the expected neighbours are read from its
// rows and not written down. From the first user, Previous goes to the last one and Next comes
// back to the first.
void test_users_records::steps_through_the_found_users_and_wraps()
{
    page_fixture fixture;
    dialog_answers answers;
    fixture.log_on(5);
    zv_page_users& page = *fixture.m_page;
    const QString first = cell(page.m_found_table, 0, 0);
    const QString last = cell(page.m_found_table, page.m_found_table->rowCount() - 1, 0);
    page.view_button_slot(first);
    page.m_previous_button->click();
    QCOMPARE(page.m_individual_record.get_string("zvid"), last);
    page.m_next_button->click();
    QCOMPARE(page.m_individual_record.get_string("zvid"), first);
    page.m_next_button->click();
    QCOMPARE(page.m_individual_record.get_string("zvid"), cell(page.m_found_table, 1, 0));
}

// Each row gives an operation, its value, the tag that must be queued and the users that must get
// a change. The users are listed in sorted order because the test sorts the queued ones before
// comparing.
void test_users_records::global_edit_queues_within_reach_data()
{
    QTest::addColumn<int>("viewer");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QStringList>("changed");

    // u-1 and u-4 hold the group already and need no change. u-3 isn't given it either, although
    // the next row gives u-3 the group that belongs to every account.
    QTest::newRow("group of one account") << 5 << "add_to_usergroup" << zvid("ug", 1) << "user_groups"
                                          << QStringList{"u-2", "u-5", "u-6", "u-7", "u-8"};
    QTest::newRow("group of every account")
        << 5 << "add_to_usergroup" << zvid("ug", 2) << "user_groups"
        << QStringList{"u-1", "u-2", "u-3", "u-4", "u-5", "u-6", "u-7", "u-8"};
    QTest::newRow("remove a group") << 5 << "remove_from_usergroup" << zvid("ug", 1) << "user_groups"
                                    << QStringList{"u-1", "u-4"};
    // The global edit keeps to one side of the manager line even for a super user, unlike the form
    // of a single user. u-5 is a tutor already, and u-7 and u-8 are on the other side, so five of
    // the eight users are left.
    QTest::newRow("type on one side only") << 5 << "set_user_type"
                                           << "2"
                                           << "user_type" << QStringList{"u-1", "u-2", "u-3", "u-4", "u-6"};
    QTest::newRow("status") << 5 << "set_status"
                            << "0"
                            << "status" << QStringList{"u-1", "u-2", "u-4", "u-5", "u-6", "u-7", "u-8"};
    // Of all the found users only u-1 and u-4 get the content, although the range covers everyone.
    // Users out of reach are passed over without stopping the run.
    QTest::newRow("linked content to candidates")
        << 5 << "add_linked_content" << zvid("c", 1) << "linked_content" << QStringList{"u-1", "u-4"};
    QTest::newRow("extra time") << 5 << "set_extra_time"
                                << "15"
                                << "extra_time"
                                << QStringList{"u-1", "u-2", "u-3", "u-4", "u-5", "u-6", "u-7", "u-8"};
    // A viewer of type 3 reaches u-6, who has the same type, but not u-3, u-7 and u-8. The next
    // row shows that rights are stricter: there u-6 is left out too, because rights can be set
    // only for types below the viewer's own.
    QTest::newRow("a manager reaches up to the own type")
        << 3 << "set_extra_time"
        << "15"
        << "extra_time" << QStringList{"u-1", "u-2", "u-4", "u-5", "u-6"};
    QTest::newRow("rights only below the manager")
        << 3 << "set_read_only"
        << "1"
        << "edit_rs.read_only" << QStringList{"u-1", "u-2", "u-4", "u-5"};
    // The name of the operation and the tag it writes differ here: "set_create_users" must queue
    // connect_create_users. The full path in the tag keeps the two rights from being mixed up.
    QTest::newRow("connected creation, not the creation right")
        << 5 << "set_create_users"
        << "1"
        << "edit_rs.connect_create_users"
        << QStringList{"u-1", "u-2", "u-3", "u-4", "u-5", "u-6", "u-7", "u-8"};
}

void test_users_records::global_edit_queues_within_reach()
{
    QFETCH(int, viewer);
    QFETCH(QString, operation);
    QFETCH(QString, value);
    QFETCH(QString, tag);
    QFETCH(QStringList, changed);
    page_fixture fixture("<users_dl><find_advanced_detail>4</find_advanced_detail></users_dl>");
    dialog_answers answers;
    // Yes to the confirmation, No to the save: the queue shows what the run did.
    answers.buttons << QMessageBox::Yes << QMessageBox::No;
    fixture.log_on(viewer, item("global_edit", "1"));
    zv_page_users& page = *fixture.m_page;
    choose(page.m_global_edit_what, operation);
    choose(page.m_global_edit_range, "all");
    // The tag tells which control takes the value: the tick box for a right, the spin box for
    // extra time, one of the menus otherwise. Several menus can offer the same data, such as "2",
    // so only the one shown for the chosen operation is set. isVisibleTo works without the page
    // being on screen.
    if (tag.startsWith("edit_rs."))
        page.m_global_edit_yes_no.m_check_box->setChecked(value == "1");
    else if (tag == "extra_time")
        page.m_global_edit_extra_time.m_spin_box->setValue(value.toInt());
    else
        for (zv_widget* control : {&page.m_global_edit_user_groups, &page.m_global_edit_user_type,
                                   &page.m_global_edit_status, &page.m_global_edit_linked_content})
            if (control->m_combo_box && control->m_combo_box->findData(value) >= 0 &&
                control->m_combo_box->isVisibleTo(&page))
                choose(*control, value);
    page.m_global_edit_button.m_push_button->click();
    QStringList zvids;
    for (const s_change& change : page.changes()) {
        QVERIFY(change.change_list.contains("<tag>" + tag + "</tag>"));
        zvids << change.zvid;
    }
    // Changes are queued in the order in which the pass goes over the users, and that follows the
    // sorting of the table. Only the set of users matters here, so both sides are compared in
    // sorted order.
    std::sort(zvids.begin(), zvids.end());
    QCOMPARE(zvids, changed);
    // u-2 had no group before, so the new value is the one group alone. This catches a stray
    // separator or an empty element in front of it.
    if (tag == "user_groups" && operation == "add_to_usergroup" && value == zvid("ug", 1))
        QCOMPARE(queued(page, "u-2", "user_groups"), "<g>" + zvid("ug", 1) + "</g>");
    if (tag.startsWith("edit_rs."))
        QCOMPARE(queued(page, changed.first(), tag), value);
}

// A pass over many users is cut into slices run from the event loop so that the window stays
// usable. The result must be the same as in one go: one question before, one after, and one
// request with all the changes.
void test_users_records::global_edit_goes_over_many_users_in_slices()
{
    page_fixture fixture("<users_dl><find_advanced_detail>4</find_advanced_detail></users_dl>");
    // These 600 users and the fixture's 8 make the 608 counted below. The limit for found users is
    // raised to 1000 at log-on, as the pass covers only what the found table holds.
    for (int n = 100; n < 700; ++n)
        fixture.add(user_record(n, "many" + QString::number(n), "Many", "Of" + QString::number(n), 1));
    dialog_answers answers;
    fixture.log_on(5, QString(), item("number_of_users_to_return_in_a_search", "1000"));
    zv_page_users& page = *fixture.m_page;
    QCOMPARE(page.m_found_table->rowCount(), 608);
    QSignalSpy messages(&page, &zv_page_users::msg_display);
    QSignalSpy commands(&page, &zv_page_users::call_to_connection_signal);
    choose(page.m_global_edit_what, "set_extra_time");
    choose(page.m_global_edit_range, "all");
    type_into_spin(page.m_global_edit_extra_time, 25);
    page.m_global_edit_button.m_push_button->click();
    // The first question is asked before the pass; the pass then gives the window back after its
    // first slice, with the count on the message line and the button shut until it ends.
    QCOMPARE(answers.asked.size(), 1);
    QVERIFY(!page.m_global_edit_button.m_push_button->isEnabled());
    QVERIFY(page.m_save_queue->queued().size() < 608);
    QVERIFY2(
        messages.last().at(0).toString().startsWith(text("global_edit_progress_message").section("__", 0, 0)),
        qPrintable(messages.last().at(0).toString()));
    // The wait runs the event loop, and that is what lets the remaining slices go ahead. The
    // second question comes only after the last slice, so the number in its text is the final one.
    QTRY_COMPARE_WITH_TIMEOUT(answers.asked.size(), 2, 20000);
    QCOMPARE(answers.asked.at(1).text, "608 " + text("global_edit_save_warning"));
    QVERIFY(page.m_global_edit_button.m_push_button->isEnabled());
    // One request carries every change, and the last line says how many were changed and sent.
    QCOMPARE(commands.count(), 1);
    QCOMPARE(page.m_save_queue->in_flight().size(), 608);
    QCOMPARE(messages.last().at(0).toString(),
             text("global_edit_done_message").replace("__changed__", "608").replace("__sent__", "608"));
}

// A group field may hold one identifier without the element around it. It must count as one group:
// adding to u-20 gives both groups in elements, and u-21, who holds the group already, gets no
// change.
void test_users_records::global_edit_takes_a_bare_group_id_as_one_item()
{
    const QString one = "<g>" + zvid("ug", 1) + "</g>";
    const QString two = "<g>" + zvid("ug", 2) + "</g>";
    for (const QString& operation : {QString("add_to_usergroup"), QString("remove_from_usergroup")}) {
        page_fixture fixture("<users_dl><find_advanced_detail>4</find_advanced_detail></users_dl>");
        // As older records and imports hold one group: the identifier alone.
        fixture.add(user_record(20, "bare", "Bea", "Bare", 1, item("user_groups", zvid("ug", 2))));
        fixture.add(user_record(21, "bare1", "Ben", "Bare", 1, item("user_groups", zvid("ug", 1))));
        dialog_answers answers;
        answers.buttons << QMessageBox::Yes << QMessageBox::No;
        fixture.log_on(5, item("global_edit", "1"));
        zv_page_users& page = *fixture.m_page;
        choose(page.m_global_edit_what, operation);
        choose(page.m_global_edit_range, "all");
        choose(page.m_global_edit_user_groups, zvid("ug", 1));
        page.m_global_edit_button.m_push_button->click();
        if (operation == "add_to_usergroup") {
            QCOMPARE(queued(page, "u-20", "user_groups"), two + one);
            QVERIFY(!is_queued(page, "u-21", "user_groups"));
        } else {
            // Removing the only group leaves an empty value, which looks like no change at all.
            // The next check shows that the change exists, while u-20, who never had the group,
            // has none.
            QCOMPARE(queued(page, "u-21", "user_groups"), QString());
            QVERIFY(is_queued(page, "u-21", "user_groups"));
            QVERIFY(!is_queued(page, "u-20", "user_groups"));
        }
    }
}

namespace {

// The station's refusal of the save in flight: its reason, then the feed batch without data.
void station_refuses(zv_page_users& page, const QString& why)
{
    page.data_available_slot("save_refused", item("explanation", why) + item("notify", "users"));
    page.update_data({"users"}, {});
}

} // namespace

// The station refuses a request as a whole and doesn't say which user is at fault. The page sends
// the halves again until the refused users stand alone, and asks the viewer only once, when the
// round is over. Of 38 users one is stored, one is refused for the type and 36 for the extra time.
void test_users_records::asks_once_about_a_refused_batch()
{
    page_fixture fixture("<users_dl><find_advanced_detail>4</find_advanced_detail></users_dl>");
    for (int n = 10; n < 40; ++n)
        fixture.add(user_record(n, "many" + QString::number(n), "Many", "Of" + QString::number(n), 1));
    dialog_answers answers;
    fixture.log_on(5);
    zv_page_users& page = *fixture.m_page;
    QSignalSpy messages(&page, &zv_page_users::msg_display);
    choose(page.m_global_edit_what, "set_extra_time");
    choose(page.m_global_edit_range, "all");
    page.m_global_edit_extra_time.m_spin_box->setValue(15);
    page.m_global_edit_button.m_push_button->click();
    const int sent = page.m_save_queue->in_flight().size();
    QCOMPARE(sent, 38);
    answers.asked.clear();

    // Refused whole, then in halves: one is stored, two reasons for the rest.
    QSignalSpy sends(&page, &zv_page_users::call_to_connection_signal);
    QStringList shown_while_asking;
    // Notes the message line at the moment the question is open. The list must end up with exactly
    // one empty entry: one entry because there is one question, empty because no message is shown
    // at the same time.
    answers.while_asking = [&] { shown_while_asking << messages.last().at(0).toString(); };
    station_refuses(page, "The extra_time is not a whole number.");
    // Plays the station until nothing is in flight any more. The limit of four answers for each
    // user, 152 here, lets the test end with a failure instead of running on if the page kept
    // sending the same changes again.
    for (int step = 0; page.m_save_queue->sending() && step < 4 * sent; ++step) {
        // This is a reference to the queue's own list, which changes as soon as an answer comes
        // in. The identifier and the value are copied first, and the size is read before the
        // answer is given.
        const QList<s_change>& out = page.m_save_queue->in_flight();
        const QString zvid = out.first().zvid;
        const QString value = out.first().change_data.get_string("extra_time");
        if (out.size() == 1 && zvid == "u-2")
            page.update_data({"users"}, {feed_entry(zvid, {"extra_time"}, item("extra_time", value))});
        else
            station_refuses(page, out.size() == 1 && zvid == "u-5" ? "The user_type is out of reach."
                                                                   : "The extra_time is not a whole number.");
    }
    QVERIFY(!page.m_save_queue->sending());
    // Past the requests a round may spend, only the groups already waiting go (one per halving).
    QVERIFY2(sends.count() <= zv_save_queue::max_round_requests + 8,
             qPrintable(QString::number(sends.count())));
    QTRY_COMPARE_WITH_TIMEOUT(answers.asked.size(), 1, 20000);
    // The question is the only box: no message window stands over it, and afterwards the message line
    // says what became of the refused changes.
    QCOMPARE(shown_while_asking, QStringList{QString()});
    // Gives anything still waiting in the event loop the chance to run. A second question that
    // comes late would be counted by the next line.
    QCoreApplication::processEvents();
    QCOMPARE(answers.asked.size(), 1);
    const s_modal_request& asked = answers.asked.first();
    QCOMPARE(messages.last().at(0).toString(),
             asked.text.section("\n\n", 0, 0) + "\n" + text("refused_kept_message").replace("%n", "37"));
    // The question counts the users still refused out of those sent. The tags in the station's
    // reasons are turned into the names of the fields, and equal reasons are put together with
    // their number: 38 less the stored u-2 and the separately refused u-5 makes 36.
    QVERIFY2(asked.text.contains("37 of the 38 users sent"), qPrintable(asked.text));
    QVERIFY2(asked.text.contains("The \"Extra time\" is not a whole number. (36)"), qPrintable(asked.text));
    QVERIFY2(asked.text.contains("The \"Type\" is out of reach."), qPrintable(asked.text));
    QVERIFY(!asked.text.contains("extra_time") && !asked.text.contains("are saved"));
    QCOMPARE(asked.button_texts.value(QMessageBox::Yes), text("refused_keep_button"));
    QCOMPARE(asked.button_texts.value(QMessageBox::No), text("refused_drop_button"));
    for (const QList<QVariant>& message : qAsConst(messages))
        QVERIFY(message.at(0).toString() != text("users_changes_saved_message"));
    // Kept all: each waits apart to be corrected, and a later save sends none of them.
    QCOMPARE(page.m_save_queue->refused().size(), 37);
    QVERIFY(!page.check_for_save(false));
}

// No means dropping the refused changes. The page must then show the stored values again in each
// place where the edit was visible: first in the form, and in the second half in the cells of the
// found table.
void test_users_records::refills_a_dropped_record_from_the_stored_copy()
{
    page_fixture fixture;
    dialog_answers answers;
    answers.buttons << QMessageBox::No;
    fixture.log_on(5);
    zv_page_users& page = *fixture.m_page;
    QSignalSpy messages(&page, &zv_page_users::msg_display);
    page.view_button_slot("u-1");
    type_into(page.m_individual_last_name, "Refused");
    QVERIFY(page.check_for_save(false));
    station_refuses(page, "The last_name is taken.");
    QTRY_COMPARE_WITH_TIMEOUT(answers.asked.size(), 1, 20000);
    QVERIFY2(answers.asked.first().text.contains("Amy Archer"), qPrintable(answers.asked.first().text));
    QVERIFY(answers.asked.first().text.contains("The \"Last name\" is taken."));
    // Dropped: nothing is held and the form shows what the station holds, on the tab it was on.
    QVERIFY(page.changes().isEmpty() && page.m_save_queue->refused().isEmpty());
    QCOMPARE(page.m_individual_last_name.m_line_edit->text(), QString("Archer"));
    QCOMPARE(page.m_tab_widget->currentIndex(), 1);
    QCOMPARE(answers.asked.size(), 1);
    QCOMPARE(messages.last().at(0).toString(),
             answers.asked.first().text.section("\n\n", 0, 0) + "\n" + text("refused_dropped_message_one"));

    // Edits in the found table: a dropped row shows the stored values again, its other rows untouched.
    answers.buttons << QMessageBox::No;
    // Held by item: an edited cell may move its row in the sorted table.
    const int amy = fixture.row_of("amy");
    QTableWidgetItem* last_name = page.m_found_table->item(amy, 3);
    QTableWidgetItem* username = page.m_found_table->item(amy, 4);
    QTableWidgetItem* password = page.m_found_table->item(amy, 5);
    last_name->setText("Refused");
    username->setText("taken");
    password->setText("secret99");
    QVERIFY(page.check_for_save(false));
    station_refuses(page, "The username is taken.");
    QTRY_COMPARE_WITH_TIMEOUT(answers.asked.size(), 2, 20000);
    // The question is noted when it opens, but the changes are dropped only after it has been
    // answered. Reading the cells without this second wait could still find the typed texts.
    QTRY_VERIFY_WITH_TIMEOUT(page.m_save_queue->refused().isEmpty(), 20000);
    QCOMPARE(last_name->text(), QString("Archer"));
    QCOMPARE(username->text(), QString("amy"));
    // A password is shown in the found table as four stars and in the form as five. After the drop
    // the cell must hold the mask again, and not the password that was typed.
    QCOMPARE(password->text(), QString("****"));
    QVERIFY(page.changes().isEmpty());
}

// Here the edits are dropped before anything was sent, by answering No when the tab is left. One
// answer covers both the open form of u-1 and the edited cells of another user's row.
void test_users_records::shows_a_record_answered_no_as_stored()
{
    page_fixture fixture;
    dialog_answers answers;
    fixture.log_on(5);
    zv_page_users& page = *fixture.m_page;
    page.view_button_slot("u-1");
    type_into(page.m_individual_last_name, "Typed");
    // Both items are fetched before either text is changed. The table is sorted and a changed name
    // can move the row, so a row number looked up earlier might then belong to another user.
    QTableWidgetItem* first_name = page.m_found_table->item(fixture.row_of("tamy"), 2);
    QTableWidgetItem* password = page.m_found_table->item(fixture.row_of("tamy"), 5);
    first_name->setText("Typed too");
    password->setText("secret99");
    // Leaving the view tab asks; No drops the edits, and the cells and the form still open show the
    // stored users.
    answers.buttons << QMessageBox::No;
    page.m_tab_widget->setCurrentIndex(0);
    QCOMPARE(answers.asked.size(), 1);
    QVERIFY(page.changes().isEmpty());
    QCOMPARE(first_name->text(), QString("Tamy"));
    QCOMPARE(password->text(), QString("****"));
    QCOMPARE(page.m_found_table->item(fixture.row_of("amy"), 3)->text(), QString("Archer"));
    QCOMPARE(page.m_individual_last_name.m_line_edit->text(), QString("Archer"));
    // Putting the stored values back must neither return to the view tab nor count as new edits. A
    // second question would show the latter, and the number asked stays at 1.
    QCOMPARE(page.m_tab_widget->currentIndex(), 0);
    QCOMPARE(answers.asked.size(), 1);
}

// The password goes out in small letters, "Tutor-Pass9" as "tutor-pass9". The feed never repeats
// it, so the page can't wait to see the value: an entry that names the user, without any tag, must
// be enough to report the change as saved.
void test_users_records::confirms_a_password_change_like_any_save()
{
    page_fixture fixture;
    dialog_answers answers;
    fixture.log_on(5);
    zv_page_users& page = *fixture.m_page;
    QSignalSpy messages(&page, &zv_page_users::msg_display);
    QSignalSpy commands(&page, &zv_page_users::call_to_connection_signal);
    page.view_button_slot("u-1");
    type_into(page.m_individual_password, "Tutor-Pass9");
    QVERIFY(page.check_for_save(false));
    // Sent folded, said to be going, and saved once the feed brings the record (never its password).
    QVERIFY(commands.last().at(0).toString().contains("<password>tutor-pass9</password>"));
    QCOMPARE(messages.last().at(0).toString(), text("users_changes_sent_message_one"));
    page.update_data({"users"}, {feed_entry("u-1", {}, QString())});
    QCOMPARE(messages.last().at(0).toString(), text("users_changes_saved_message"));
}

// Capitals in a password are folded away, and a user has to know this before typing one. The same
// note therefore stands in the empty field, in the field's tool tip and on the password column of
// the create table, whose title stays as short as before.
void test_users_records::says_how_passwords_are_kept()
{
    page_fixture fixture;
    dialog_answers answers;
    fixture.log_on(5);
    zv_page_users& page = *fixture.m_page;
    const QString note = text("password_folding_note");
    QVERIFY(note.contains("not case-sensitive"));
    QCOMPARE(page.m_individual_password.m_line_edit->placeholderText(), note);
    QVERIFY(page.m_individual_password.m_line_edit->toolTip().contains(note));
    QCOMPARE(page.m_create_table->horizontalHeaderItem(5)->toolTip(), note);
    QCOMPARE(page.m_create_table->horizontalHeaderItem(5)->text(), text("table_header_password"));
}

// Follows the three ways a global edit can end: with no user chosen, with a part of the users
// changed, and with nobody needing the change. The first asks nothing, the second asks before and
// after the pass, the third only before it.
void test_users_records::global_edit_asks_and_saves()
{
    page_fixture fixture("<users_dl><find_advanced_detail>4</find_advanced_detail></users_dl>");
    dialog_answers answers;
    fixture.log_on(5);
    zv_page_users& page = *fixture.m_page;
    QSignalSpy messages(&page, &zv_page_users::msg_display);
    QSignalSpy commands(&page, &zv_page_users::call_to_connection_signal);
    choose(page.m_global_edit_what, "set_user_type");
    QVERIFY(page.m_global_edit_user_type.m_combo_box->isVisibleTo(&page));
    QVERIFY(!page.m_global_edit_user_groups.m_combo_box->isVisibleTo(&page));
    choose(page.m_global_edit_range, "selected");

    // No ticked row: a message, no question.
    page.m_global_edit_button.m_push_button->click();
    QCOMPARE(messages.last().at(0).toString(), text("global_edit_number_of_selected_users_affected_warning"));
    QVERIFY(answers.asked.isEmpty());

    // A candidate and a database manager made learning managers: one refused, one saved.
    page.m_found_table->item(fixture.row_of("amy"), 1)->setCheckState(Qt::Checked);
    page.m_found_table->item(fixture.row_of("dora"), 1)->setCheckState(Qt::Checked);
    choose(page.m_global_edit_user_type, "3");
    page.m_global_edit_button.m_push_button->click();
    // The first question counts the ticked users, 2, and the second the changes that came out of
    // the pass, 1, since Dora can't cross the manager line. The last message gives the refusal
    // first and then what was changed and sent.
    QCOMPARE(answers.asked.size(), 2);
    QCOMPARE(answers.asked.at(0).text, "2 " + text("global_edit_number_of_users_affected_warning"));
    QCOMPARE(answers.asked.at(1).text, "1 " + text("global_edit_save_warning_one"));
    QVERIFY(last_command(commands).startsWith("<cmd>editor_users_change</cmd><user0><zvid>u-1</zvid>"));
    QCOMPARE(messages.last().at(0).toString(),
             zv_string(page.m_spec).get_string("incompatible_user_type_warning") + "\n\n" +
                 text("global_edit_done_message").replace("__changed__", "1").replace("__sent__", "1"));

    // Nobody needs the change: the none-affected text, no save question.
    answers.asked.clear();
    // Only Dora stays ticked, and she has type 4 already. The first question still comes, as the
    // need for a change is found out only during the pass, but no save question follows.
    page.m_found_table->item(fixture.row_of("amy"), 1)->setCheckState(Qt::Unchecked);
    choose(page.m_global_edit_user_type, "4");
    page.m_global_edit_button.m_push_button->click();
    QCOMPARE(answers.asked.size(), 1);
    QCOMPARE(messages.last().at(0).toString(), text("global_edit_none_affected_warning"));
}

// An address is usable when it has both an at sign and a dot, wherever they stand. The user's own
// address comes first and the user name serves when it is not usable: Mia gets the mail at her
// user name, Bo at first.last@x, and Ned, who has neither, is left out.
void test_users_records::emails_users_with_a_usable_address()
{
    page_fixture fixture("<users_dl><find_advanced_detail>4</find_advanced_detail></users_dl>");
    fixture.add(
        user_record(30, "mail@school.org", "Mia", "Mail", 1, item("user_email_address", "no-dot@here")));
    fixture.add(user_record(31, "nomail", "Ned", "None", 1, item("user_email_address", "none.here")));
    fixture.add(
        user_record(32, "both@school.org", "Bo", "Both", 1, item("user_email_address", "first.last@x")));
    dialog_answers answers;
    fixture.log_on(5);
    zv_page_users& page = *fixture.m_page;
    QSignalSpy commands(&page, &zv_page_users::call_to_connection_signal);
    for (const char* name : {"mail@school.org", "nomail", "both@school.org"})
        page.m_found_table->item(fixture.row_of(name), 1)->setCheckState(Qt::Checked);
    choose(page.m_global_edit_what, "send_details_by_email");
    choose(page.m_global_edit_range, "selected");
    page.m_global_edit_button.m_push_button->click();
    QCOMPARE(answers.asked.size(), 1);
    // Three users are ticked, but the question counts only the two that can be reached. Ned is
    // passed over without a separate message, and the command must not mention him.
    QCOMPARE(answers.asked.at(0).text, "2 " + text("email_send_warning"));
    const QString command = last_command(commands);
    QVERIFY(command.startsWith("<cmd>email_user_details</cmd><user>"));
    QVERIFY(command.contains(
        "<user><user_email_address>mail@school.org</user_email_address><username>mail@school.org"
        "</username><password>secretmail@school.org</password><last_name>Mail</last_name>"
        "<first_name>Mia</first_name><user_type>1</user_type></user>"));
    QCOMPARE(command.count("<user>"), 2);
    QVERIFY(
        command.contains("<user_email_address>first.last@x</user_email_address><username>both@school.org"));
    QVERIFY(!command.contains("nomail"));
}

// Writes two users to a file, reads it back into the create table, checks the rows, empties them
// and at last exports to a folder that doesn't exist. The steps build on each other: the later
// ones need the file and the ticks made at the start.
void test_users_records::exports_the_chosen_rows()
{
    page_fixture fixture("<users_dl><find_advanced_detail>4</find_advanced_detail></users_dl>");
    fixture.add(user_record(5, "terry", "Terry", "Evans", 2, item("user_email_address", "terry@school.org")));
    dialog_answers answers;
    fixture.log_on(5);
    zv_page_users& page = *fixture.m_page;
    QSignalSpy messages(&page, &zv_page_users::msg_display);
    page.m_found_table->item(fixture.row_of("terry"), 1)->setCheckState(Qt::Checked);
    page.m_found_table->item(fixture.row_of("lena"), 1)->setCheckState(Qt::Checked);
    choose(page.m_global_edit_what, "export_list_as_text");
    choose(page.m_global_edit_range, "selected");
    const QString path = fixture.m_home.path() + "/export.txt";
    answers.paths << path;
    page.m_global_edit_button.m_push_button->click();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file starts with the column titles and an empty line. The password column stays empty
    // for each user, as stored passwords aren't written out, and Lena's row still ends with its
    // tab although she has no address.
    QCOMPARE(bytes, QByteArray("First Name\tLast Name\tUsername\tPassword\tType\tE-mail\n\n"
                               "Terry\tEvans\tterry\t\tTutor\tterry@school.org\n"
                               "Lena\tFisher\tlena\t\tManager\t\n"));
    // The message line says where the list went.
    QCOMPARE(messages.last().at(0).toString(),
             "The list is in the file " + QDir::toNativeSeparators(path) + ".");
    // The export reads back into the create table as it was written, its header left out.
    answers.paths << path;
    // The slot is called by its name, the way a button would start it. With so few rows the import
    // is complete when the call returns, so the table can be read at once.
    QMetaObject::invokeMethod(&page, "create_import_slot");
    QTableWidget* table = page.m_create_table;
    QCOMPARE(table->rowCount() >= 2, true);
    QStringList imported;
    for (int row = 0; row < 2; ++row)
        imported << cell(table, row, 2) + "|" + cell(table, row, 4) + "|" + cell(table, row, 6) + "|" +
                        cell(table, row, 7);
    QCOMPARE(imported, (QStringList{"Terry|terry|Tutor|terry@school.org", "Lena|lena|Manager|"}));
    // Its rows have no password: generated ones are offered (Yes) and given, each its own.
    QCOMPARE(answers.asked.last().text, text("create_generate_passwords_question").replace("__count__", "2"));
    // Eight characters without i, l, o, 0 and 1, which are easily mistaken for one another when a
    // password is read out or copied by hand. The set has no capitals, so folding leaves a
    // generated password unchanged.
    const QRegularExpression generated("^[a-hjkmnp-z2-9]{8}$");
    QVERIFY2(generated.match(cell(table, 0, 5)).hasMatch(), qPrintable(cell(table, 0, 5)));
    QVERIFY(generated.match(cell(table, 1, 5)).hasMatch());
    QVERIFY(cell(table, 0, 5) != cell(table, 1, 5));
    // The rows are numbered by their lines in the file (the header and an empty line come first).
    QCOMPARE(table->verticalHeaderItem(0)->text(), QString("3"));
    QCOMPARE(table->verticalHeaderItem(1)->text(), QString("4"));

    // The check lists every refusal in one panel, by file line and column, to read and copy.
    page.show();
    page.m_tab_widget->setCurrentIndex(2);
    // Terry and Lena come from the found users, so their names are taken and both rows must be
    // refused. The panel has one line for each reason, and filter counts the lines that hold the
    // text, so 1 also means that no reason is given twice.
    choose(page.m_create_account_menu, zvid("ac", 1));
    page.m_create_button->click();
    QVERIFY(page.m_create_reasons->isVisible() && page.m_create_reasons->isReadOnly());
    const QStringList reasons = page.m_create_reasons->toPlainText().split('\n');
    const QString taken = text("table_header_username") + ": " + text("username_not_unique_warning");
    QVERIFY2(reasons.filter("Line 3, " + taken).size() == 1, qPrintable(reasons.join('\n')));
    QVERIFY2(reasons.filter("Line 4, " + taken).size() == 1, qPrintable(reasons.join('\n')));

    // Select All and Delete, pressed in the main window that holds the page, empty the table; the
    // types go back to the first.
    zv_test_main_window main;
    QVERIFY(main.hold(&page));
    main.press(table, QKeySequence::SelectAll);
    main.press(table, Qt::Key_Delete);
    // Deleting empties the names and passwords, but a type cell can't stay without a type and goes
    // back to the first one. The marks and the list of reasons go too, as they spoke of texts that
    // are no longer there.
    QCOMPARE(cell(table, 0, 2) + cell(table, 0, 4) + cell(table, 1, 5), QString());
    QCOMPARE(cell(table, 1, 6), QString("Candidate"));
    QCOMPARE(table->item(0, 4)->toolTip(), QString());
    QVERIFY(page.m_create_reasons->toPlainText().isEmpty());

    // A file that cannot be written says so.
    answers.paths << fixture.m_home.path() + "/no/such/folder/export.txt";
    // The operation, the range and the ticks of the first export still stand, so the button asks
    // for a path straight away.
    page.m_global_edit_button.m_push_button->click();
    QCOMPARE(messages.last().at(0).toString(), text("export_failed_warning"));
}

// The two keys and the menu entries must have the same effect. The rows with a key don't use the
// menu, and the row with the menu has no key, so its 0 is never pressed.
void test_users_records::empties_the_chosen_create_cells_in_the_main_window_data()
{
    QTest::addColumn<bool>("menu");
    QTest::addColumn<int>("key");
    QTest::newRow("Delete") << false << int(Qt::Key_Delete);
    QTest::newRow("Backspace") << false << int(Qt::Key_Backspace);
    QTest::newRow("Edit > Select All and Edit > Delete") << true << 0;
}

// Keys and the Edit menu as a user meets them: the window's menu holds them before the table sees them.
void test_users_records::empties_the_chosen_create_cells_in_the_main_window()
{
    QFETCH(bool, menu);
    QFETCH(int, key);
    page_fixture fixture;
    dialog_answers answers;
    fixture.log_on(4);
    zv_page_users& page = *fixture.m_page;
    page.m_tab_widget->setCurrentIndex(2);
    QTableWidget* table = page.m_create_table;
    // Counted while the selection stands, since the cells are emptied right afterwards. Two rows
    // with three filled columns make 6; the type cells aren't selectable and don't count.
    int chosen = 0;
    const QStringList after =
        zv_emptied_create_cells(&page, table, 2, {2, 4, 5}, [&](zv_test_main_window& main) {
            if (menu)
                main.choose(table, 1, "ob_edit.select_all");
            else
                main.press(table, QKeySequence::SelectAll);
            chosen = table->selectedItems().size();
            if (menu)
                main.choose(table, 1, "ob_edit.delete");
            else
                main.press(table, key);
        });
    QCOMPARE(chosen, 6);
    QCOMPARE(after, (QStringList{"||", "||"}));
}

// The table offers a new empty row as soon as its last row is used, up to 1000 rows. The type is
// chosen from a menu that exists only while the cell is being edited and lists the types the
// viewer can give.
void test_users_records::grows_the_create_table_and_offers_types()
{
    page_fixture fixture;
    dialog_answers answers;
    fixture.log_on(3);
    zv_page_users& page = *fixture.m_page;
    QTableWidget* table = page.m_create_table;
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(cell(table, 0, 6), QString("Candidate"));
    // Row 0 is the last row, so using it adds row 1. The second call, further down, uses row 0
    // again, but this is no longer the last one and the table stays at two rows.
    page.create_table_activate_cell(0, 2);
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(cell(table, 1, 6), QString("Candidate"));
    QCOMPARE(table->item(1, 6)->flags(), Qt::ItemIsEnabled);
    page.create_table_activate_cell(0, 3);
    QCOMPARE(table->rowCount(), 2);

    page.create_table_activate_cell(0, 6);
    QVERIFY(page.m_create_type_combo);
    QStringList offered;
    for (int i = 0; i < page.m_create_type_combo->count(); ++i)
        offered << page.m_create_type_combo->itemText(i);
    // The list goes from the viewer's own type downwards, so a viewer of type 3 starts with
    // "Manager". The position in the list is therefore not the number of the type: index 1 is
    // "Tutor".
    QCOMPARE(offered, QStringList({"Manager", "Tutor", "Candidate"}));
    QCOMPARE(page.m_create_type_combo->currentText(), QString("Candidate"));
    choose_in_popup(page.m_create_type_combo, 1);
    QCOMPARE(cell(table, 0, 6), QString("Tutor"));
    // The menu is removed from the event loop and not during the choice. Without this wait the
    // next activated cell could still meet the old menu.
    QTRY_VERIFY_WITH_TIMEOUT(!page.m_create_type_combo, 20000);

    // At 999 rows, using the last one adds the thousandth. At 1000 rows the same step adds
    // nothing, so the limit holds exactly there.
    table->setRowCount(999);
    page.create_table_activate_cell(998, 2);
    QCOMPARE(table->rowCount(), 1000);
    page.create_table_activate_cell(999, 2);
    QCOMPARE(table->rowCount(), 1000);

    // A tutor's menu holds the candidate title only. A marked title it does not offer shows no choice,
    // and choosing its one item corrects the cell.
    fixture.log_on(2);
    table->item(0, 6)->setText("Super user");
    table->item(0, 6)->setToolTip("marked");
    page.create_table_activate_cell(0, 6);
    QCOMPARE(page.m_create_type_combo->count(), 1);
    QCOMPARE(page.m_create_type_combo->itemText(0), QString("Candidate"));
    // With no current entry, choosing the only one is a real change, which writes the cell and
    // clears its mark. If "Candidate" were shown as chosen already, the wrong title would stay
    // hidden behind the menu.
    QCOMPARE(page.m_create_type_combo->currentIndex(), -1);
    choose_in_popup(page.m_create_type_combo, 0);
    QCOMPARE(cell(table, 0, 6), QString("Candidate"));
    QCOMPARE(table->item(0, 6)->toolTip(), QString());
    QTRY_VERIFY_WITH_TIMEOUT(!page.m_create_type_combo, 20000);
    // The shown choice commits as well.
    fixture.log_on(3);
    table->item(0, 6)->setText("Tutor");
    page.create_table_activate_cell(0, 6);
    QCOMPARE(page.m_create_type_combo->currentText(), QString("Tutor"));
    choose_in_popup(page.m_create_type_combo, 1);
    QTRY_VERIFY_WITH_TIMEOUT(!page.m_create_type_combo, 20000);
    QCOMPARE(cell(table, 0, 6), QString("Tutor"));
}

void test_users_records::sends_the_checked_new_users()
{
    page_fixture fixture;
    dialog_answers answers;
    fixture.log_on(4, QString(), templates);
    zv_page_users& page = *fixture.m_page;
    QSignalSpy commands(&page, &zv_page_users::call_to_connection_signal);
    page.m_create_email_users.m_check_box->setChecked(false);
    choose(page.m_create_account_menu, zvid("ac", 1));
    fill_row(page.m_create_table, 0, {"ann", "Smith", "Ann Smith", "Pa ss12", "Tutor", "A@B.C"});
    page.m_create_button->click();
    QCOMPARE(
        last_command(commands),
        QString(
            "<cmd>editor_new_users</cmd><user>\n\t<username>annsmith</username>\n\t<password>pass12"
            "</password>\n\t<first_name>Ann</first_name>\n\t<last_name>Smith</last_name>\n\t<account_id>") +
            zvid("ac", 1) +
            "</account_id>\t<user_email_address>a@b.c</user_email_address>\n\t<status>1</status>\n\t"
            "<user_type>2</user_type>\n</user>");
    // 20 s and 25 ms for each user.
    QCOMPARE(commands.last().at(1).toInt(), 20000 + 25);
    // The tab is shut while the station works, so that the rows can't be changed or sent a second
    // time before the answer. It opens again with the answer or, as the end of the test shows,
    // when the answer is overdue.
    QVERIFY(!page.m_create_table->isEnabled());
    QVERIFY(!page.m_create_button->isEnabled());

    // The answer gives the tab back; ticked e-mail goes first in the command.
    page.create_users_feedback(QString());
    QVERIFY(page.m_create_button->isEnabled());
    page.m_create_email_users.m_check_box->setChecked(true);
    fill_row(page.m_create_table, 0, {"Bea", "Jones", "bjones", "secret", "Candidate", ""});
    page.m_create_button->click();
    QVERIFY(
        last_command(commands).startsWith("<cmd>editor_new_users</cmd><email_users>1</email_users><user>\n"));

    // No answer at all: the tab comes back with a message once the answer is overdue.
    QSignalSpy messages(&page, &zv_page_users::msg_display);
    // The slot for the overdue answer is called directly instead of waiting for the time allowed.
    // The rows may or may not have been created by then, so the message says only that no answer
    // came.
    QMetaObject::invokeMethod(&page, "create_answer_overdue");
    QVERIFY(page.m_create_button->isEnabled());
    QCOMPARE(messages.last().at(0).toString(), text("create_no_answer_warning"));
}

// Each user is one text with six parts between commas, in the order of the table's columns from 2
// to 7. The expected message is a key, or the finished text itself when it contains a blank.
void test_users_records::marks_bad_rows_and_sends_nothing_data()
{
    QTest::addColumn<int>("viewer");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("marked"); // "row,column=tool tip key" of one marked cell

    QTest::newRow("blank rows") << 4 << "" << QStringList{",,,,,"} << "create_no_users_warning"
                                << "";
    QTest::newRow("short names") << 4 << "" << QStringList{"a,b,abcdef,abcdef,Candidate,"}
                                 << "create_problems_warning"
                                 << "0,2=first_name_too_short_warning";
    QTest::newRow("same user name twice")
        << 4 << ""
        << QStringList{"Ann,Smith,Ann Smith,secret,Candidate,", "Anne,Smith,annsmith,secret,Candidate,"}
        << "create_problems_warning"
        << "1,4=username_not_unique_warning_row";
    // "AMY 2" is folded to "amy2" before the comparison, and this user exists already. Comparing
    // the text as typed would let the same name through in capitals.
    QTest::newRow("an existing user name in capitals")
        << 4 << "" << QStringList{"Amy,Archer,AMY 2,secret,Candidate,"} << "create_problems_warning"
        << "0,4=username_not_unique_warning";
    QTest::newRow("angle brackets") << 4 << "" << QStringList{"<user_type>5,Smith,asmith,secret,Candidate,"}
                                    << "create_problems_warning"
                                    << "0,2=create_markup_warning";
    QTest::newRow("a tutor types the super user title")
        << 2 << "" << QStringList{"Ann,Smith,asmith,secret,Super user,"} << "create_problems_warning"
        << "0,6=user_type_out_of_reach_warning";
    // The first row is refused for its type, yet the expected mark is in the row below. This shows
    // that the check goes through the whole table instead of stopping at the first problem.
    QTest::newRow("a type that is no title, and a bad row below it")
        << 4 << "" << QStringList{"Ann,Smith,asmith,secret,Pupil,", "a,Smith,bsmith,secret,Candidate,"}
        << "create_problems_warning"
        << "1,2=first_name_too_short_warning";
    // Forty sound rows push the bad one to row 40, below what the window shows. The test then
    // checks that the table has been scrolled to the marked cell.
    QStringList many;
    for (int row = 0; row < 40; ++row)
        many << "Ann,Smith,user" + QString::number(100 + row) + ",secret,Candidate,";
    QTest::newRow("a mark far down the table")
        << 4 << "" << (QStringList(many) << "a,Smith,asmith,secret,Candidate,") << "create_problems_warning"
        << "40,2=first_name_too_short_warning";
    QTest::newRow("a type that is no title, as an import keeps it")
        << 4 << "" << QStringList{"Ann,Smith,asmith,secret,Superuser,"} << "create_problems_warning"
        << "0,6=user_type_unrecognized_warning";
    // The account has 9 of its 10 users and two more would make 11, so the request is refused as a
    // whole. No single row is at fault, so no cell is marked.
    QTest::newRow("account quota")
        << 4 << item("maximum_users", "10") + item("number_of_users", "9")
        << QStringList{"Ann,Smith,asmith,secret,Candidate,", "Bea,Jones,bjones,secret,Candidate,"}
        << "The account may have at most 10 users; it has 9 and 2 more were asked for. Nothing was sent."
        << "";
    // The viewer may create a manager, but the settings of this test have templates for candidates
    // and tutors only. Without a template the new user would have no status and no type in the
    // command.
    QTest::newRow("no template of the type")
        << 4 << "" << QStringList{"Ann,Smith,asmith,secret,Manager,"} << "create_problems_warning"
        << "0,6=user_template_missing_warning";
    QTest::newRow("an e-mail address that is none")
        << 4 << "" << QStringList{"Ann,Smith,asmith,secret,Candidate,not-an-address"}
        << "create_problems_warning"
        << "0,7=individual_email_not_usable_warning";
}

// In each case nothing may be sent, even when only one of many rows is bad. The viewer gets one
// message, the marked cells tell the rest, and the button is usable again for another try.
void test_users_records::marks_bad_rows_and_sends_nothing()
{
    QFETCH(int, viewer);
    QFETCH(QString, account);
    QFETCH(QStringList, rows);
    QFETCH(QString, message);
    QFETCH(QString, marked);
    page_fixture fixture;
    if (!account.isEmpty())
        fixture.m_accounts->amend_record(item("zvid", zvid("ac", 1)) + item("name", "Beta school") + account);
    dialog_answers answers;
    fixture.log_on(viewer, QString(), templates);
    zv_page_users& page = *fixture.m_page;
    QSignalSpy commands(&page, &zv_page_users::call_to_connection_signal);
    QSignalSpy messages(&page, &zv_page_users::msg_display);
    choose(page.m_create_account_menu, zvid("ac", 1));
    page.show();
    page.m_tab_widget->setCurrentIndex(2);
    for (int row = 0; row < rows.size(); ++row)
        fill_row(page.m_create_table, row, rows.at(row).split(','));
    page.m_create_button->click();
    QVERIFY(commands.isEmpty());
    QCOMPARE(messages.last().at(0).toString(), message.contains(' ') ? message : text(message));
    if (!marked.isEmpty()) {
        // The part before the equals sign gives the row and column, the part behind it the key of
        // the reason. For "1,4=..." that is the user name of the second row.
        const QStringList place = marked.section('=', 0, 0).split(',');
        QTableWidgetItem* cell_item = page.m_create_table->item(place.at(0).toInt(), place.at(1).toInt());
        QVERIFY(cell_item);
        // The reason up to its first place-holder.
        QVERIFY2(cell_item->toolTip().startsWith(text(marked.section('=', 1)).section("__", 0, 0)),
                 qPrintable(cell_item->toolTip()));
        // A place-holder begins and ends with two underscores, so none left in the tool tip means
        // that all of them were filled in.
        QVERIFY(!cell_item->toolTip().contains("__"));
        QVERIFY(cell_item->background().color() != QColor(Qt::transparent));
        // A marked cell is brought into view.
        if (message == "create_problems_warning") {
            QTableWidget* table = page.m_create_table;
            // The rectangle is in the coordinates of the visible part of the table. The cell
            // counts as shown when it overlaps this part at all, as a row cut off at the edge can
            // still be seen.
            const QRect shown = table->visualItemRect(cell_item);
            QVERIFY2(shown.bottom() > 0 && shown.top() < table->viewport()->height(),
                     qPrintable(QString("%1..%2 of %3")
                                    .arg(shown.top())
                                    .arg(shown.bottom())
                                    .arg(table->viewport()->height())));
        }
    }
    QVERIFY(page.m_create_button->isEnabled());
}

// The answer lists the users that were not created, and the table then holds only these, ready to
// be corrected and sent again. An empty answer means that all were created and leaves one blank
// row.
void test_users_records::shows_the_users_not_created()
{
    page_fixture fixture;
    dialog_answers answers;
    fixture.log_on(5);
    zv_page_users& page = *fixture.m_page;
    QSignalSpy messages(&page, &zv_page_users::msg_display);
    // Filling row 5 makes the table longer than the answer. The check for two rows shows that the
    // old ones are removed and don't stay below the new ones.
    fill_row(page.m_create_table, 5, {"Old", "Row", "oldrow", "secret", "Candidate", ""});
    page.create_users_feedback(item("user", item("first_name", "Ann") + item("username", "annsmith") +
                                                item("password", "pass12") + item("user_type", "3")) +
                               item("user", item("first_name", "Bo") + item("user_type", "9") +
                                                item("warning", "username_not_unique")));
    QTableWidget* table = page.m_create_table;
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(cell(table, 0, 5), QString("pass12"));
    // Type 3 turns into its title. Type 9 is no known type, so the second row falls back to
    // "Candidate".
    QCOMPARE(cell(table, 0, 6), QString("Manager"));
    QCOMPARE(cell(table, 1, 6), QString("Candidate"));
    // The colour and the reason are there only for the user that came with a warning. The first
    // user has none, and its cell keeps the plain background.
    QCOMPARE(table->item(1, 6)->background().color(), QColor("#ff8888"));
    QCOMPARE(table->item(1, 6)->toolTip(), text("username_not_unique_warning_server"));
    QCOMPARE(table->item(0, 6)->background().style(), Qt::NoBrush);
    QCOMPARE(messages.last().at(0).toString(), text("create_some_not_created_message"));
    // The password shows as stars only.
    auto* mask = qobject_cast<QStyledItemDelegate*>(table->itemDelegateForColumn(5));
    QVERIFY(mask);
    // The cell holds the real password, which the creation needs, and only the delegate draws
    // stars, one for each character. This differs from the found table, whose cells hold a mask of
    // fixed length.
    QCOMPARE(mask->displayText(QVariant("pass12"), QLocale()), QString("******"));

    page.create_users_feedback(QString());
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(cell(table, 0, 6), QString("Candidate"));
    QCOMPARE(messages.last().at(0).toString(), text("create_all_users_created_message"));
}

// Each folder becomes a case named after it, so a new case needs only files and no code. The check
// at the end makes the run fail when no folder is found, where it would otherwise pass without
// testing anything.
void test_users_records::imports_case_data()
{
    QTest::addColumn<QString>("folder");
    const QString cases = QStringLiteral(ZV_SOURCE_DIR "/tests/users/import_cases/");
    QDir dir(cases);
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        QTest::newRow(qPrintable(name)) << cases + name + "/";
    QVERIFY(!dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

// Each case folder: the file's bytes ("input"), the rows before ("before.txt", tab-separated, one row
// when absent) and in "expected.txt" the rows afterwards as "first|last|user|password|type|e-mail",
// then "message: " + the message key shown (empty for none).
void test_users_records::imports_case()
{
    QFETCH(QString, folder);
    page_fixture fixture;
    dialog_answers answers;
    fixture.log_on(5);
    zv_page_users& page = *fixture.m_page;
    QSignalSpy messages(&page, &zv_page_users::msg_display);
    QTableWidget* table = page.m_create_table;
    QFile before(folder + "before.txt");
    if (before.open(QIODevice::ReadOnly)) {
        // Empty parts are skipped, so the line break at the end of the file doesn't add a row. For
        // the same reason an empty line can't be used to describe a blank row.
        const QStringList rows = QString::fromUtf8(before.readAll()).split('\n', Qt::SkipEmptyParts);
        for (int row = 0; row < rows.size(); ++row)
            fill_row(table, row, rows.at(row).split('\t'));
    }
    answers.paths << folder + "input";
    // Rows already there: the file's go below them.
    if (before.isOpen())
        answers.buttons << QMessageBox::Yes;
    // Rows without a password are offered generated ones: not here (see exports_the_chosen_rows).
    answers.buttons << QMessageBox::No;
    QMetaObject::invokeMethod(&page, "create_import_slot");
    QStringList result;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column : {2, 3, 4, 5, 6, 7})
            cells << cell(table, row, column);
        result << cells.join('|');
    }
    QFile expected_file(folder + "expected.txt");
    QVERIFY(expected_file.open(QIODevice::ReadOnly));
    QStringList expected = QString::fromUtf8(expected_file.readAll()).split('\n', Qt::SkipEmptyParts);
    // The last line is the message and has to be taken off before the rows are compared. This is
    // why expected.txt must end with it even when no message is due.
    const QString message = zv_import_case_message(expected.takeLast(), text);
    QCOMPARE(result, expected);
    QCOMPARE(messages.isEmpty() ? QString() : messages.last().at(0).toString(), message);
    // The folder of the imported file is remembered, with its closing slash, for the next dialog.
    // The path counts even when the file's contents were refused.
    QCOMPARE(page.m_last_import_directory, folder);
}

// A second import into the rows of a first: added below, every row has a number of its own (the file
// lines would repeat); replaced, the table holds the new file's rows by their lines; cancelled,
// nothing is asked for or changed.
// More lines than a slice: the file is read and its users put into the table a slice at a time from
// the event loop, the table taking no edits meanwhile, and the table, its row numbers, the reasons
// and the messages are what the import in one go gives; passwords are offered once, at the end.
void test_users_records::imports_many_lines_in_slices()
{
    // Empty lines in the middle: the later rows' numbers, their file lines, are wider than the first.
    QByteArray lines = "First name,Last name,Username,Password,User type\n";
    for (int i = 0; i < 23; ++i)
        lines += (i == 7 ? QByteArray(20000, '\n') : QByteArray()) + "Ann,Lee" + QByteArray::number(i) +
                 ",alee" + QByteArray::number(i) + "," +
                 (i % 3 == 0 ? QByteArray() : "pass" + QByteArray::number(i)) + "," +
                 (i % 2 == 0 ? "tut" : "Manager") + "\n";
    // Of these two lines one gives no row, which is why 24 rows are expected from 25. The last
    // line of the file is 20026, and this is the number of the last row.
    lines += "short,x\n" + QByteArray(200, 'z') + ",Long,long1,secret,Tutor\n";
    struct s_imported
    {
        QStringList cells;
        QStringList numbers;
        QString reasons;
        QStringList messages;
        QStringList asked;
        int numbers_width = 0;
        bool locked_meanwhile = false;
        int passes = 0;
    };
    // Runs the same import on a fresh page with a given slice size; 0 means all in one go. A check
    // macro can't be used here, since it leaves with a plain return, so a failed start gives back
    // an empty result that the comparisons then catch.
    auto import = [&lines](int slice) {
        s_imported made;
        page_fixture fixture;
        dialog_answers answers;
        fixture.log_on(5);
        zv_page_users& page = *fixture.m_page;
        QSignalSpy messages(&page, &zv_page_users::msg_display);
        QTableWidget* table = page.m_create_table;
        const QString path = fixture.m_home.path() + "/many.csv";
        if (!zv_write_import_file(path, lines))
            return made;
        answers.paths << path;
        answers.buttons << QMessageBox::No;
        page.m_create_run->m_slice_rows = slice;
        page.show();
        page.m_tab_widget->setCurrentIndex(2);
        if (!QTest::qWaitForWindowExposed(&page))
            return made;
        QMetaObject::invokeMethod(&page, "create_import_slot");
        // In slices the slot returns while the run is still going, and the table must be locked by
        // then already. In one go the run is over at this point and the flag stays false.
        made.locked_meanwhile = page.m_create_run->running() && !table->isEnabled();
        // Each turn lets the event loop do some work and checks that the table and both buttons
        // are still shut. The limit on the turns ends the test if the run never finished.
        while (page.m_create_run->running() && made.passes < 10000) {
            made.locked_meanwhile = made.locked_meanwhile && !table->isEnabled() &&
                                    !page.m_import_button->isEnabled() && !page.m_create_button->isEnabled();
            QCoreApplication::processEvents();
            ++made.passes;
        }
        for (int row = 0; row < table->rowCount(); ++row) {
            QStringList cells;
            for (int column = 2; column <= 7; ++column)
                cells << cell(table, row, column);
            made.cells << cells.join('|');
            made.numbers << table->model()->headerData(row, Qt::Vertical).toString();
        }
        QCoreApplication::processEvents();
        made.numbers_width = table->verticalHeader()->width();
        made.reasons = page.m_create_reasons->toPlainText();
        for (const QList<QVariant>& message : qAsConst(messages))
            made.messages << message.at(0).toString();
        for (const auto& question : qAsConst(answers.asked))
            made.asked << question.text;
        return made;
    };
    const s_imported at_once = import(0);
    const s_imported sliced = import(5);
    // No turn was needed for the import in one go, as it ended within the slot. The 24 rows at 5 a
    // slice need five slices, so at least four turns of the event loop remain even if the slot
    // does the first one itself.
    QCOMPARE(at_once.passes, 0);
    QVERIFY(sliced.passes >= 4);
    QVERIFY(sliced.locked_meanwhile);
    QCOMPARE(sliced.cells.size(), 24);
    QCOMPARE(sliced.cells, at_once.cells);
    QCOMPARE(sliced.numbers, at_once.numbers);
    QCOMPARE(sliced.numbers.first(), QString("2"));
    QCOMPARE(sliced.numbers.last(), QString("20026"));
    // The numbers get wider as the rows come in. A header sized by the first slice would cut them
    // off, so its width is compared with that of the import in one go.
    QCOMPARE(sliced.numbers_width, at_once.numbers_width);
    QCOMPARE(sliced.reasons, at_once.reasons);
    QVERIFY(!sliced.reasons.isEmpty());
    QCOMPARE(sliced.messages, at_once.messages);
    QCOMPARE(sliced.asked, at_once.asked);
    // Users 0, 3, 6 and so on up to 21 have no password, which makes 8. The question gives this
    // total once, and not a part of it after each slice.
    QCOMPARE(sliced.asked.last(), text("create_generate_passwords_question").replace("__count__", "8"));
}

// More rows than a slice: the create check goes over them a slice at a time from the event loop, the
// table taking no edits meanwhile and the progress shown, and marks and sends what the check in one
// go does. What it checks against is what the press found: a feed batch between the slices that
// renames or deletes the holder of a name, or creates a user of a later row's name, and an e-mail box
// changed meanwhile, change neither the marks nor the command.
void test_users_records::creates_many_imported_users_in_slices()
{
    QByteArray sound;
    for (int i = 0; i < 23; ++i)
        sound += "Ann,Lee" + QByteArray::number(i) + ",alee" + QByteArray::number(i) + ",pass" +
                 QByteArray::number(i) + "," + (i % 2 == 0 ? "Candidate" : "Tutor") + ",a" +
                 QByteArray::number(i) + "@b.c\n";
    // Problems in later slices: the names of two existing users, one that an earlier slice took, one
    // that the feed creates meanwhile, a short first name, a character the station refuses.
    QByteArray problems = sound;
    // Replacing works on the text, and capitals count: "Lee17" matches the last name but not the
    // user name "alee17". Rows 12, 14, 17, 19 and 21 are bad for either run, whereas row 16 takes
    // a name that is free when the button is pressed.
    problems.replace("alee19", "Terry").replace("alee21", "TAMY").replace("alee14", "alee3");
    problems.replace("alee16", "lateuser").replace("Ann,Lee12", "A,Lee12").replace("Lee17", "Lee<17");
    // Runs one creation on a fresh page. With feed set, the action handed over changes the page
    // between the slices: u-5 gets another first name, u-2 is deleted, a user named lateuser
    // appears and the e-mail box is cleared.
    auto run = [](const QByteArray& lines, int slice, bool feed, QString* reasons) {
        page_fixture fixture;
        fixture.log_on(4, QString(), templates);
        zv_page_users& page = *fixture.m_page;
        choose(page.m_create_account_menu, zvid("ac", 1));
        page.m_create_email_users.m_check_box->setChecked(true);
        page.show();
        page.m_tab_widget->setCurrentIndex(2);
        const zv_create_run made =
            zv_run_create(page, fixture.m_home.path(), lines, slice, &zv_page_users::create_users_slot, [&] {
                if (!feed)
                    return;
                page.m_create_email_users.m_check_box->setChecked(false);
                page.update_data(
                    {"users", "users", "users"},
                    {feed_entry("u-5", {"first_name"}, item("first_name", "Tim")),
                     feed_entry("u-2", {"delete_record"}, QString()),
                     feed_entry("u-50", {"create"}, user_record(50, "lateuser", "Late", "User", 1))});
            });
        *reasons = page.m_create_reasons->toPlainText();
        return made;
    };
    QString reasons_at_once;
    QString reasons_sliced;
    const zv_create_run at_once = run(sound, 0, false, &reasons_at_once);
    const zv_create_run sliced = run(sound, 5, true, &reasons_sliced);
    // The run disturbed by the feed is compared with an undisturbed one in a single go. Any
    // difference means that a slice read the current state instead of the one kept when the button
    // was pressed.
    zv_compare_sliced_create(sliced, at_once, text("create_checking_rows_message"), 23);
    QCOMPARE(sliced.sent.size(), 1);
    QVERIFY(
        sliced.sent.first().startsWith("<cmd>editor_new_users</cmd><email_users>1</email_users><user>\n"));
    QCOMPARE(sliced.sent.first().count("<user>"), 23);
    // The last of the 23 users is checked in full, as it comes from the last slice, after the
    // feed's changes. The e-mail mark at the start of the command shows that clearing the box in
    // between had no effect.
    QVERIFY(sliced.sent.first().endsWith(
        "<username>alee22</username>\n\t<password>pass22</password>\n\t<first_name>Ann</first_name>\n\t"
        "<last_name>Lee22</last_name>\n\t<account_id>" +
        zvid("ac", 1) +
        "</account_id>\t<user_email_address>a22@b.c</user_email_address>\n\t<status>1</status>\n\t"
        "<user_type>1</user_type>\n</user>"));
    QVERIFY(reasons_sliced.isEmpty());

    const zv_create_run refused_at_once = run(problems, 0, false, &reasons_at_once);
    const zv_create_run refused_sliced = run(problems, 5, true, &reasons_sliced);
    QVERIFY(refused_sliced.locked_meanwhile);
    QVERIFY(refused_sliced.sent.isEmpty());
    QCOMPARE(refused_sliced.last_message, text("create_problems_warning"));
    QCOMPARE(refused_sliced.cells, refused_at_once.cells);
    QCOMPARE(reasons_sliced, reasons_at_once);
    // Four line breaks separate five reasons, one each for the rows 12, 14, 17, 19 and 21. Row 16
    // adds none, although its name has been taken by the feed in the meantime.
    QCOMPARE(reasons_sliced.count('\n'), 4);
    // The mark names the user who holds the name as that user was at the press: "Terry Evans"
    // although the feed has made him Tim, and "Tamy Baker" although she has been deleted.
    QVERIFY2(refused_sliced.cells.at(19).contains(text("username_not_unique_warning") + " Terry Evans"),
             qPrintable(refused_sliced.cells.at(19)));
    QVERIFY(refused_sliced.cells.at(21).contains(text("username_not_unique_warning") + " Tamy Baker"));
    QVERIFY(refused_sliced.cells.at(14).contains(text("username_not_unique_warning_row")));
    QVERIFY(!refused_sliced.cells.at(16).contains(text("username_not_unique_warning")));
}

void test_users_records::import_into_rows_asks_to_add_or_replace_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("usernames");
    QTest::addColumn<QStringList>("numbers");
    QTest::newRow("add below") << int(QMessageBox::Yes) << QStringList{"bjones", "cdee", "bjones", "cdee"}
                               << QStringList{"1", "2", "3", "4"};
    QTest::newRow("replace") << int(QMessageBox::No) << QStringList{"bjones", "cdee"}
                             << QStringList{"2", "3"};
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << QStringList{"bjones", "cdee"}
                            << QStringList{"2", "3"};
}
void test_users_records::import_into_rows_asks_to_add_or_replace()
{
    QFETCH(int, answer);
    QFETCH(QStringList, usernames);
    QFETCH(QStringList, numbers);
    page_fixture fixture;
    dialog_answers answers;
    fixture.log_on(5);
    zv_page_users& page = *fixture.m_page;
    QTableWidget* table = page.m_create_table;
    const QString path = fixture.m_home.path() + "/new users.csv";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("\nBob,Jones,bjones,secret,Manager\nCy,Dee,cdee,secret,Tutor\n");
    file.close();
    answers.paths << path;
    QMetaObject::invokeMethod(&page, "create_import_slot");
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(answers.asked.size(), 1); // the file dialog alone: the table was empty

    answers.paths << path;
    answers.buttons << QMessageBox::StandardButton(answer);
    QMetaObject::invokeMethod(&page, "create_import_slot");
    QCOMPARE(answers.asked.at(1).kind, modal_question);
    QCOMPARE(answers.asked.at(1).text, "2 " + text("import_into_question"));
    // The first entry is the file dialog of the first import. The question whether to add or
    // replace comes before the second file dialog, so Cancel ends it at 2 and the queued path
    // stays unused.
    QCOMPARE(answers.asked.size(), answer == QMessageBox::Cancel ? 2 : 3);
    QStringList shown_names;
    QStringList shown_numbers;
    for (int row = 0; row < table->rowCount(); ++row) {
        shown_names << cell(table, row, 4);
        shown_numbers << table->model()->headerData(row, Qt::Vertical).toString();
    }
    QCOMPARE(shown_names, usernames);
    QCOMPARE(shown_numbers, numbers);
}

// A template takes over what users of a type have in common, and nothing that belongs to the one
// person, such as the name, user name or password. Which fields go in depends on the type shown.
void test_users_records::saves_a_template_of_the_shown_type()
{
    page_fixture fixture;
    // This tutor has status 0, but the expected template says 1. The status is not copied, as
    // users created from the template would otherwise start out with the status of the one it was
    // made from.
    fixture.add(user_record(40, "tutor2", "Tim", "Two", 2,
                            item("extra_time", "10") + item("user_groups", "<g>ug-1</g>") +
                                item("edit_rs", "<read_only>0</read_only>") + item("status", "0")));
    fixture.add(user_record(41, "dm2", "Dee", "Two", 4,
                            item("extra_time", "10") + item("linked_content", "<c>c-1</c>")));
    dialog_answers answers;
    fixture.log_on(4);
    zv_page_users& page = *fixture.m_page;
    QSignalSpy commands(&page, &zv_page_users::call_to_connection_signal);
    QSignalSpy messages(&page, &zv_page_users::msg_display);
    QMetaObject::invokeMethod(&page, "save_as_template_slot");
    QCOMPARE(messages.last().at(0).toString(), text("no_selected_user_warning"));

    page.view_button_slot("u-40");
    commands.clear();
    page.m_individual_save_as_button->click();
    QCOMPARE(answers.asked.last().text, "Tutor" + text("creating_a_template_warning"));
    QCOMPARE(
        last_command(commands),
        QString(
            "<cmd>db_settings_change</cmd><change_list><tag>tutor_template</tag></change_list><change_data>"
            "<tutor_template>\n\t<status>1</status>\n\t<user_type>2</user_type>\n\t<extra_time>10"
            "</extra_time>\n\t<user_groups><g>ug-1</g></user_groups>\n\t<linked_content></linked_content>\n\t"
            "<edit_rs><read_only>0</read_only></edit_rs>\n\t<email_results_to></email_results_to>\n"
            "</tutor_template></change_data>"));

    // u-41 has extra time and linked content, and neither appears in the command. The template for
    // a database manager consists of the status, the type, the rights and the addresses for
    // results.
    page.view_button_slot("u-41");
    commands.clear();
    page.m_individual_save_as_button->click();
    QCOMPARE(
        last_command(commands),
        QString(
            "<cmd>db_settings_change</cmd><change_list><tag>database_manager_template</tag></change_list>"
            "<change_data><database_manager_template>\n\t<status>1</status>\n\t<user_type>4</user_type>\n\t"
            "<edit_rs></edit_rs>\n\t<email_results_to></email_results_to>\n</database_manager_template>"
            "</change_data>"));

    // The template that the feed brings back is the one the next creation uses.
    page.update_data({"settings"},
                     {item("zvid", "settings") + item("tags_changed", "<tag>tutor_template</tag>") +
                      item("data_changed", item("tutor_template", "\n\t<user_type>2</user_type>\n"))});
    // The page takes the template from the feed's data and keeps its line breaks and tabs. A
    // creation started afterwards needs no new log-on to use it.
    QCOMPARE(page.m_settings.get_string("tutor_template"), QString("\n\t<user_type>2</user_type>\n"));
}

// Uses the same rule for addresses as the global edit. u-51 has no at sign anywhere and only gets
// the message, while u-50 is reached through the user name because the stored address has no at
// sign.
void test_users_records::emails_one_users_details()
{
    page_fixture fixture;
    fixture.add(
        user_record(50, "pat@school.org", "Pat", "Post", 1, item("user_email_address", "no-at.here")));
    fixture.add(user_record(51, "nobody", "Nat", "None", 1, item("user_email_address", "nobody.here")));
    dialog_answers answers;
    fixture.log_on(4);
    zv_page_users& page = *fixture.m_page;
    QSignalSpy commands(&page, &zv_page_users::call_to_connection_signal);
    QSignalSpy messages(&page, &zv_page_users::msg_display);
    page.view_button_slot("u-51");
    commands.clear();
    page.m_individual_email_button->click();
    QCOMPARE(messages.last().at(0).toString(), text("individual_email_fail"));
    QVERIFY(commands.isEmpty());

    page.view_button_slot("u-50");
    commands.clear();
    // The queued No answers the first question only, and nothing may be sent then. The second
    // click finds no answer queued, which counts as Yes, and the command goes out.
    answers.buttons << QMessageBox::No;
    page.m_individual_email_button->click();
    QVERIFY(commands.isEmpty());
    page.m_individual_email_button->click();
    QCOMPARE(
        last_command(commands),
        QString("<cmd>email_user_details</cmd><user><user_email_address>pat@school.org</user_email_address>"
                "<username>pat@school.org</username><password>secretpat@school.org</password><last_name>Post"
                "</last_name><first_name>Pat</first_name><user_type>1</user_type></user>"));
    QCOMPARE(messages.last().at(0).toString(), text("individual_email_success"));
}

// A history can take the station some time, so the request allows 40 seconds and the table shows
// one row saying that the answer is awaited. The activity request leaves this row as it is.
void test_users_records::asks_for_the_histories()
{
    page_fixture fixture;
    dialog_answers answers;
    fixture.log_on(5);
    zv_page_users& page = *fixture.m_page;
    page.show();
    QSignalSpy commands(&page, &zv_page_users::call_to_connection_signal);
    page.view_button_slot("u-2");
    commands.clear();
    page.m_history_button->click();
    QCOMPARE(last_command(commands),
             QString("<cmd>send_change_history</cmd><type>users</type><zvid>u-2</zvid>"));
    QCOMPARE(commands.last().at(1).toInt(), 40000);
    QTableWidget* history = page.m_change_history.m_history_table;
    QVERIFY(history->isVisible());
    QCOMPARE(history->rowCount(), 1);
    QVERIFY(cell(history, 0, 0).contains(text("individual_change_waiting_message")));
    page.m_individual_activity_button->click();
    QCOMPARE(last_command(commands), QString("<cmd>send_user_activity</cmd><zvid>u-2</zvid>"));

    // A late answer for another user is dropped.
    page.data_available_slot("change_history_data",
                             item("zvid", "u-3") + "<change><in_username>x</in_username></change>");
    // Answers carry the user they belong to. The one for u-3 must not replace the waiting row, or
    // the history of one user would be shown under the name of another.
    QVERIFY(cell(history, 0, 0).contains(text("individual_change_waiting_message")));
}

// Checks sizes that depend on fonts and layout, which need a page that is really on screen. It
// also saves pictures of both tabs into the build folder, where they can be looked at after a run.
void test_users_records::shows_the_view_and_create_tabs_on_screen()
{
    page_fixture fixture("<users_dl><individual_display_level>2</individual_display_level></users_dl>");
    dialog_answers answers;
    zv_page_users& page = *fixture.m_page;
    page.resize(1400, 900);
    page.show();
    fixture.log_on(5, QString(), templates);
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const QString folder = QStringLiteral(ZV_BINARY_DIR) + "/tests/users_grabs";
    QDir().mkpath(folder);
    page.view_button_slot("u-1");
    QVERIFY(page.m_individual_password.m_line_edit->isVisible());
    // The layouts take the new texts' sizes in the event loop.
    zv_test_lay_out();
    QCOMPARE(page.m_individual_title_label->text(), QString("Amy Archer (amy)"));
    QVERIFY(page.m_individual_title_label->width() >= page.m_individual_title_label->sizeHint().width());
    // At the narrowest the page can be, the account's name and a usual e-mail address are shown
    // whole; dates the user has none of are blank, not 1 January 1900.
    const int narrowest = page.minimumSizeHint().width();
    QVERIFY2(narrowest <= 1280, qPrintable(QString::number(narrowest)));
    page.resize(narrowest, 900);
    zv_test_lay_out();
    QComboBox* account = page.m_individual_accounts.m_combo_box;
    QCOMPARE(account->currentText(), QString("Beta school"));
    QStyleOptionComboBox option;
    option.initFrom(account);
    option.frame = true;
    option.currentText = account->currentText();
    // Asks the style for the part of the menu that holds the text, without the frame and the
    // arrow; the width of the whole widget would count these too. initFrom fills in only the
    // general state, so the frame and the text are set by hand.
    const QRect account_field =
        account->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, account);
    QVERIFY2(account_field.width() >= account->fontMetrics().horizontalAdvance(account->currentText()),
             qPrintable(QString::number(account_field.width())));
    QLineEdit* email = page.m_individual_email.m_line_edit;
    const QString address = "amy@school.org";
    // A line edit's frame and text margins take 8 pixels.
    QVERIFY2(email->width() >= email->fontMetrics().horizontalAdvance(address) + 8,
             qPrintable(QString::number(email->width())));
    for (QDateEdit* date :
         {page.m_individual_date_of_birth.m_date_edit, page.m_individual_registered_date.m_date_edit}) {
        QVERIFY(date->isVisible());
        QCOMPARE(date->text().trimmed(), QString());
    }
    page.resize(1400, 900);
    zv_test_lay_out();
    QVERIFY(page.grab().save(folder + "/view.png"));

    page.m_tab_widget->setCurrentIndex(2);
    choose(page.m_create_account_menu, zvid("ac", 1));
    fill_row(page.m_create_table, 0, {"Ann", "Smith", "asmith", "secret", "Candidate", "a@b.c"});
    // The second row is bad on purpose: its first name has one letter and the user name amy is
    // taken. The saved picture therefore shows a sound row and a marked one side by side.
    fill_row(page.m_create_table, 1, {"B", "Jones", "amy", "pw", "Candidate", ""});
    page.m_create_button->click();
    QVERIFY(page.m_create_table->isVisible());
    zv_test_lay_out();
    QVERIFY(page.grab().save(folder + "/create.png"));
    // The e-mail column holds a usual address, the password column its title.
    QTableWidget* create = page.m_create_table;
    const int margins = 12;
    QVERIFY(create->columnWidth(7) >= create->fontMetrics().horizontalAdvance(address) + margins);
    const int title =
        create->horizontalHeader()->fontMetrics().horizontalAdvance(create->horizontalHeaderItem(5)->text());
    QVERIFY2(create->columnWidth(5) >= title + margins,
             qPrintable(QString("%1 for %2").arg(create->columnWidth(5)).arg(title)));
}

// The dialog starts in the folder used last if it still exists, otherwise on the desktop, and in
// the home folder if there is no desktop either. The first existing one in this order is expected.
void test_users_records::starts_the_import_dialog_in_a_folder_that_exists()
{
    page_fixture fixture;
    dialog_answers answers;
    fixture.log_on(5);
    zv_page_users& page = *fixture.m_page;
    const QString desktop = zv_string().find_folder(folder_desktop);
    const QString home = QDir::homePath() + "/";
    QVERIFY(QDir().mkpath(desktop));
    QVERIFY(desktop.startsWith(home));
    struct s_case
    {
        QString last;
        bool desktop_exists;
        QString expected;
    };
    // The cases run in this order on one page, and the last one deletes the desktop folder with
    // all its contents. It has to stay at the end, as the cases before it need the folder.
    const QList<s_case> cases = {{home, true, home},
                                 {home + "gone/", true, desktop},
                                 {QString(), true, desktop},
                                 {home + "gone/", false, home}};
    for (const s_case& c : cases) {
        if (!c.desktop_exists)
            QVERIFY(QDir(desktop).removeRecursively());
        page.m_last_import_directory = c.last;
        QMetaObject::invokeMethod(&page, "create_import_slot"); // cancelled: no answer queued
        // The folder is read from the request for the dialog, which is recorded although no file
        // is chosen. A cancelled dialog must leave the remembered folder alone, even when that
        // folder is gone.
        QCOMPARE(answers.asked.last().folder, c.expected);
        QCOMPARE(page.m_last_import_directory, c.last);
    }
}

QTEST_MAIN(test_users_records)
#include "test_users_records.moc"
