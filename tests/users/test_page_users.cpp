// The users page offscreen on local tables: display levels, rights by user type, the search and its row
// limit, the found table's locks and in-table edits, the change command, the change feed, the replies
// and clearing.
#include "users_fixture.h"

#include "zv_sparkle.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace users;

namespace {

// Gathers the item data in menu order, so a comparison covers both which entries a menu offers and
// their sequence. For a tutor the user type menu of the search gives "-1", "1".
QStringList combo_data(const zv_widget& field)
{
    QStringList data;
    for (int i = 0; i < field.m_combo_box->count(); ++i)
        data << field.m_combo_box->itemData(i).toString();
    return data;
}

void choose(const zv_widget& field, const QString& data)
{
    // findData gives -1 for a value the menu lacks, and an index of -1 leaves the menu with no
    // choice. A missing entry therefore does not fail here but in the checks that follow.
    field.m_combo_box->setCurrentIndex(field.m_combo_box->findData(data));
}

// The names and the values are built separately, so a caller can name a tag that has no value in
// the data, or send a value that no tag names. With an empty zvid the entry can also carry a
// settings change.
QString feed_entry(const QString& zvid, const QStringList& tags, const QString& data)
{
    QString list;
    for (const QString& tag : tags)
        list += item("tag", tag);
    return item("zvid", zvid) + item("tags_changed", list) + item("data_changed", data);
}

// Reads the first argument of the newest signal. With no signal it gives an empty string, so the
// comparison in the test fails with a message; last() on an empty list is not allowed.
QString last_command(const QSignalSpy& commands)
{
    return commands.isEmpty() ? QString() : commands.last().at(0).toString();
}

} // namespace

// Qt Test runs the private slots in the order of declaration. A slot ending in _data fills the
// table of cases for the slot of the same name, which then runs once per row. The tests build
// their own fixtures, so none relies on what another left behind.
class test_page_users : public QObject
{
    Q_OBJECT

private slots:
    void keeps_display_levels_within_the_rights();
    void chooses_the_only_account_of_new_users();
    void sets_rights_by_user_type_data();
    void sets_rights_by_user_type();
    void ignores_a_repeated_log_on_and_takes_new_titles();
    void finds_by_each_field_data();
    void finds_by_each_field();
    void shows_at_most_the_row_limit();
    void lists_a_long_search_in_slices();
    void sorts_names_naturally();
    void locks_cells_by_rights_data();
    void locks_cells_by_rights();
    void queues_checked_table_edits();
    void offers_types_within_reach();
    void sends_one_change_command();
    void drops_what_fails_before_sending();
    void asks_and_checks_again_after_the_question();
    void follows_the_change_feed();
    void handles_repeated_creates_and_deletes_by_zvid();
    void takes_only_the_shown_users_replies();
    void clears_for_another_connection();
    void shows_the_find_tab_on_screen();
};

// Walks the level of the Find tab through log-ons and buttons. The stored level is a wish that the
// maximum of the moment cuts: 4 shows as 1 before a log-on, as 3 for type 4, and as 4 once that
// type has the global edit right.
void test_page_users::keeps_display_levels_within_the_rights()
{
    // Both stored levels lie out of range on purpose. The 4 is cut to the maximum, while the -3 is
    // raised to 0.
    page_fixture fixture("<users_dl><find_advanced_detail>4</find_advanced_detail>"
                         "<individual_display_level>-3</individual_display_level></users_dl>");
    zv_page_users& page = *fixture.m_page;
    // Before a log-on the maximum is 1.
    QCOMPARE(page.m_find_display_level, 1);
    QCOMPARE(page.m_individual_display_level, 0);
    // Without a shown user the View tab stays shut, its tool tip says why, and the glow timer must
    // not run.
    QVERIFY(!page.m_glow_timer->isActive());
    QVERIFY(!page.m_tab_widget->isTabEnabled(1));
    QCOMPARE(page.m_tab_widget->tabToolTip(1), text("view_user_tab_tooltip"));

    // A database manager without the global edit right stops at 3: the global row stays hidden.
    fixture.log_on(4);
    // The level climbs from 1 to 3 without a click, so the page must still know the stored 4 after
    // cutting it. If the cut value replaced the wish, a log-on could never bring the level back.
    QCOMPARE(page.m_find_display_level, 3);
    QVERIFY(!page.m_find_plus_button->isEnabled());
    // The page is not shown in this test, so isVisible would be false for whatever is asked.
    // isVisibleTo tells whether the control would appear if the page did.
    QVERIFY(!page.m_global_edit_what.m_combo_box->isVisibleTo(&page));
    QVERIFY(!page.m_global_edit_open_button->isVisibleTo(&page));
    QVERIFY(page.m_found_table->isColumnHidden(1));
    QVERIFY(!page.m_found_table->isColumnHidden(6));
    QVERIFY(page.m_found_table->isColumnHidden(7));

    // With it, level 4 shows the operation menu at its first entry and the tick column.
    fixture.log_on(4, item("global_edit", "1"));
    QCOMPARE(page.m_find_display_level, 4);
    QVERIFY(page.m_global_edit_what.m_combo_box->isVisibleTo(&page));
    QCOMPARE(page.m_global_edit_what.m_combo_box->currentIndex(), 0);
    QVERIFY(!page.m_global_edit_status.m_combo_box->isVisibleTo(&page));
    QVERIFY(!page.m_found_table->isColumnHidden(1));
    QVERIFY(!page.m_global_edit_open_button->isVisibleTo(&page));
    // One step down, from 4 to 3, takes away the tick column together with the menus of the global
    // edit, since the ticks serve that edit.
    page.m_find_minus_button->click();
    QVERIFY(page.m_found_table->isColumnHidden(1));
    QVERIFY(!page.m_global_edit_range.m_combo_box->isVisibleTo(&page));
    // Below its level the global edit has a labelled button of its own, which opens it at once.
    page.m_find_minus_button->click();
    QCOMPARE(page.m_find_display_level, 2);
    QVERIFY(page.m_global_edit_open_button->isVisibleTo(&page));
    QCOMPARE(page.m_global_edit_open_button->text(), text("global_edit_open_label"));
    // The button jumps from 2 straight to 4, where the plus button would need two presses. The
    // minus click after it leaves the level at 3, which is the value the stored state must hold.
    page.m_global_edit_open_button->click();
    QCOMPARE(page.m_find_display_level, 4);
    QVERIFY(page.m_global_edit_range.m_combo_box->isVisibleTo(&page));
    page.m_find_minus_button->click();

    const QString state = page.find_display_level();
    QVERIFY(state.startsWith("<users_dl>"));
    QVERIFY(state.endsWith("</users_dl>\n"));
    // The state is read back the way it is stored: first the outer tag, then the numbers inside.
    // The default of -1 makes a missing entry fail instead of passing for a real level.
    const zv_string stored(zv_string(state).get_string("users_dl"));
    QCOMPARE(stored.get_int("find_advanced_detail", -1), 3LL);
    QCOMPARE(stored.get_int("email_users", -1), 2LL);
}

// The rows pair a user type and its rights with what the page should allow. Types 1 and 2 are
// offered just the types below their own, and from 3 up a user's own type is in the list too. The
// leading "-1" is an entry of the search menu that is no user type.
void test_page_users::sets_rights_by_user_type_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("rights");
    QTest::addColumn<int>("max_level");
    QTest::addColumn<bool>("can_save");
    QTest::addColumn<bool>("can_create");
    QTest::addColumn<bool>("history");
    QTest::addColumn<bool>("activity");
    QTest::addColumn<bool>("can_cancel");
    QTest::addColumn<QStringList>("types");
    const QString read_only = item("read_only", "1");
    const QString no_create = item("cannot_create_users", "1");
    QTest::newRow("candidate") << 1 << QString() << 1 << true << true << false << false << false
                               << QStringList{"-1"};
    // The global edit right does not lift a tutor: the maximum stays 1, where the same right takes
    // type 4 from 3 to 4.
    QTest::newRow("tutor") << 2 << item("global_edit", "1") << 1 << true << true << false << false << false
                           << QStringList{"-1", "1"};
    // The test logs on with can_cancel set to 3, so type 3 is the lowest that may cancel. The
    // history button comes from the right given here, as the row for type 4 without it has none.
    QTest::newRow("learning manager, cancel from 3")
        << 3 << item("view_change_history", "1") << 3 << true << true << true << false << true
        << QStringList{"-1", "3", "2", "1"};
    // The same right that shuts creation for a database manager has no effect on the super user in
    // the next row. Saving is a separate matter and stays open.
    QTest::newRow("database manager who may not create")
        << 4 << no_create << 3 << true << false << false << true << true
        << QStringList{"-1", "4", "3", "2", "1"};
    QTest::newRow("super user who may not create") << 5 << no_create << 4 << true << true << true << true
                                                   << true << QStringList{"-1", "5", "4", "3", "2", "1"};
    // Read-only binds even the super user, but it takes just saving and creating. The level, the
    // history, the activity and the cancelling stay as they were.
    QTest::newRow("read-only super user") << 5 << read_only << 4 << false << false << true << true << true
                                          << QStringList{"-1", "5", "4", "3", "2", "1"};
}

// The account of new users is chosen on purpose where there is a choice; a station with one account the
// user may give them has it chosen.
void test_page_users::chooses_the_only_account_of_new_users()
{
    for (const bool one : {false, true}) {
        page_fixture fixture;
        // The account goes before the log-on, so that the menu is filled from what is left.
        // Deleting it afterwards would test the change of a filled menu instead.
        if (one)
            QVERIFY(fixture.m_accounts->delete_record(zvid("ac", 2)));
        zv_page_users& page = *fixture.m_page;
        fixture.log_on(5);
        QComboBox* accounts = page.m_create_account_menu.m_combo_box;
        QVERIFY(accounts);
        QCOMPARE(accounts->count(), one ? 1 : 2);
        // A menu with no current entry gives empty data, so the empty string stands for "nothing
        // chosen yet" when there are two accounts.
        QCOMPARE(accounts->currentData().toString(), one ? zvid("ac", 1) : QString());
    }
}

// Runs one row of the table: a log-on with the given type and rights, then a comparison of the
// controls with the expected columns.
void test_page_users::sets_rights_by_user_type()
{
    QFETCH(int, type);
    QFETCH(QString, rights);
    QFETCH(int, max_level);
    QFETCH(bool, can_save);
    QFETCH(bool, can_create);
    QFETCH(bool, history);
    QFETCH(bool, activity);
    QFETCH(bool, can_cancel);
    QFETCH(QStringList, types);
    page_fixture fixture;
    zv_page_users& page = *fixture.m_page;
    // The second argument carries the rights of the user and the third the settings of the
    // station. The threshold for cancelling is 3 in each row, so the type alone makes the
    // difference in that column.
    fixture.log_on(type, rights, item("can_cancel", "3"));
    QCOMPARE(page.m_max_find_display_level, max_level);
    QCOMPARE(page.m_save_button->isEnabled(), can_save);
    // No user is shown, so the View tab is shut and isEnabled would be false for any button on it.
    // Asking relative to the parent tests the button's own state.
    QCOMPARE(page.m_individual_save_button->isEnabledTo(page.m_individual_save_button->parentWidget()),
             can_save);
    QCOMPARE(page.m_create_button->isEnabled(), can_create);
    QCOMPARE(page.m_create_table->isEnabled(), can_create);
    // A shut create tab says which right shuts it; an open one keeps its own tip.
    const QString create_tip = page.m_create_button->toolTip();
    // The reason may stand in the tip only when creation is really shut. For the super user with
    // cannot_create_users the right is there but the tab is open, so neither reason may appear.
    QCOMPARE(create_tip.contains(text("read_only_field_tooltip")),
             !can_create && rights.contains("read_only"));
    QCOMPARE(create_tip.contains("\"No new users\": May not create users."),
             !can_create && rights.contains("cannot_create"));
    QVERIFY(create_tip.startsWith(text("create_button_tooltip")));
    // isHidden reports what was set on the button itself, so it works although the page has never
    // been shown.
    QCOMPARE(!page.m_history_button->isHidden(), history);
    QCOMPARE(!page.m_individual_activity_button->isHidden(), activity);
    QCOMPARE(page.m_my_details.can_cancel, can_cancel);
    QCOMPARE(combo_data(page.m_find_user_type), types);
    // The shown user must have a real type, so the menu on the View tab is the search menu without
    // its first entry, "-1".
    QCOMPARE(combo_data(page.m_individual_user_type), types.mid(1));
    QCOMPARE(page.m_user_type_titles.value(3), QString("Manager"));
    // The flag must be down again once the log-on has filled the controls.
    QVERIFY(!page.m_filling);
}

void test_page_users::ignores_a_repeated_log_on_and_takes_new_titles()
{
    // Stands in for the message boxes: a test can line up the buttons to press and read afterwards
    // what was asked.
    dialog_answers answers;
    page_fixture fixture;
    zv_page_users& page = *fixture.m_page;
    fixture.log_on(5);
    page.view_button_slot(zvid("u", 1));
    QCOMPARE(page.m_tab_widget->currentIndex(), 1);
    QCOMPARE(page.m_individual_title_label->text(), QString("Amy Archer (amy)"));

    // The view calls again at every connection update: the shown user stays.
    fixture.log_on(5);
    // A repeated log-on that rebuilt the page would throw the user back to the Find tab, so both
    // the tab and the record behind it are checked.
    QCOMPARE(page.m_tab_widget->currentIndex(), 1);
    QCOMPARE(page.m_individual_record.get_string("zvid"), zvid("u", 1));

    // A log-on with other titles puts them into the texts, not the first station's.
    fixture.log_on(5, QString(), item("super_user_title", "Chief"));
    QVERIFY(page.m_spec.get_string("incompatible_user_type_warning").contains("Chief"));
    fixture.log_on(5, QString(), item("super_user_title", "Head"));
    QVERIFY(page.m_spec.get_string("incompatible_user_type_warning").contains("Head"));
    // Checking that the old title is gone matters as much as finding the new one. If the titles
    // were put into a text already filled, "Chief" would stay and "Head" would find no place.
    QVERIFY(!page.m_spec.get_string("incompatible_user_type_warning").contains("Chief"));
    // A settings change is taken in place: the View tab keeps its user.
    QCOMPARE(page.m_tab_widget->currentIndex(), 1);
    QCOMPARE(page.m_individual_record.get_string("zvid"), zvid("u", 1));
}

// Each row names a field, the value to put there and the user names to find. An empty field name
// means a search with nothing entered, which lists whoever the logged-on type may see.
void test_page_users::finds_by_each_field_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("expected");
    const QStringList candidates = {"amy", "tamy", "amy2", "bob"};
    // Lower types search their own account: amy2 belongs to another.
    QTest::newRow("nothing, tutor") << 2 << QString() << QString() << QStringList{"amy", "tamy", "bob"};
    // Compared with the tutor, a learning manager also finds terry and lena. Neither of them gets
    // dora or sam, so the reach of the type limits a search even when no field is filled.
    QTest::newRow("nothing, learning manager")
        << 3 << QString() << QString() << QStringList{"amy", "tamy", "bob", "terry", "lena"};
    // One name without a comma matches anywhere in the user name, which is why "amy" also brings
    // tamy and amy2.
    QTest::newRow("user name part") << 5 << "username"
                                    << "amy" << QStringList{"amy", "tamy", "amy2"};
    QTest::newRow("user name in capitals") << 5 << "username"
                                           << "Amy" << QStringList{"amy", "tamy", "amy2"};
    // A comma turns the search from parts into whole names: "amy,bob" finds neither tamy nor amy2.
    QTest::newRow("two whole user names") << 5 << "username"
                                          << "amy,bob" << QStringList{"amy", "bob"};
    // In a list the blank after the comma counts as part of the name, so " bob" matches nobody and
    // amy alone is found.
    QTest::newRow("a blank after the comma") << 5 << "username"
                                             << "amy, bob" << QStringList{"amy"};
    // Here the blanks around the text are dropped and case is ignored, so "  AM " also finds the
    // "am" inside sam.
    QTest::newRow("first name") << 5 << "first_name"
                                << "  AM " << QStringList{"amy", "tamy", "amy2", "sam"};
    QTest::newRow("last name") << 5 << "last_name"
                               << "er" << QStringList{"amy", "tamy", "amy2", "lena"};
    QTest::newRow("type") << 5 << "type"
                          << "2" << QStringList{"terry"};
    QTest::newRow("status") << 5 << "status"
                            << "0" << QStringList{"amy2"};
    QTest::newRow("group") << 5 << "group" << zvid("ug", 1) << QStringList{"amy", "bob"};
    // A reserved value in place of a zvid asks for users without a group. Its result and that of
    // the group row above share no user and together give the eight users.
    QTest::newRow("no group") << 5 << "group"
                              << "zv_no_user_group"
                              << QStringList{"tamy", "amy2", "terry", "lena", "dora", "sam"};
    QTest::newRow("account") << 5 << "account" << zvid("ac", 2) << QStringList{"amy2"};
    QTest::newRow("every account") << 5 << "account"
                                   << "any_account"
                                   << candidates + QStringList{"terry", "lena", "dora", "sam"};
    QTest::newRow("student number") << 5 << "studentno"
                                    << "n4" << QStringList{"bob"};
    QTest::newRow("linked content") << 5 << "linked" << zvid("c", 1) << QStringList{"tamy"};
    // The any-text search runs over the stored record with its tags, so a tag name finds the users
    // whose record has that tag, here the two with a group.
    QTest::newRow("any text, a tag name") << 5 << "any"
                                          << "<user_groups>" << QStringList{"amy", "bob"};
    // An empty result is the point of this row: text that matches nothing but a password must not
    // give its user away.
    QTest::newRow("any text, a password only") << 5 << "any"
                                               << "secretbob" << QStringList();
}

// Fills one control from the row, runs the search and compares the names found and the count on
// the label.
void test_page_users::finds_by_each_field()
{
    dialog_answers answers;
    QFETCH(int, type);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QStringList, expected);
    page_fixture fixture;
    zv_page_users& page = *fixture.m_page;
    fixture.log_on(type);
    // The two tables turn the field name of a row into the control to fill. A new case needs its
    // field in one of them: a name in neither leaves the controls untouched and the search runs
    // unfiltered.
    const QHash<QString, zv_widget*> lines = {{"username", &page.m_find_username},
                                              {"first_name", &page.m_find_first_name},
                                              {"last_name", &page.m_find_last_name},
                                              {"studentno", &page.m_find_student_number},
                                              {"any", &page.m_find_any_text}};
    const QHash<QString, zv_widget*> combos = {{"type", &page.m_find_user_type},
                                               {"status", &page.m_find_status},
                                               {"group", &page.m_find_user_group},
                                               {"account", &page.m_find_accounts},
                                               {"linked", &page.m_find_linked_content}};
    if (lines.contains(field))
        lines.value(field)->m_line_edit->setText(value);
    else if (combos.contains(field))
        choose(*combos.value(field), value);
    // Calling the signal directly stands for the Return key. The search has filled these few rows
    // by the time it returns, so the table can be read at once.
    page.m_find_username.m_line_edit->returnPressed();
    QStringList found = fixture.found();
    // The order of the rows is not tested here, so both lists are sorted and just the sets of
    // names count.
    found.sort();
    expected.sort();
    QCOMPARE(found, expected);
    QCOMPARE(page.m_found_number_label->text(),
             text("found_number_label") + " " + QString::number(expected.size()));
}

// The limit cuts the rows, not the count. A tutor sees three candidates of the fixture and the ten
// added here, so the label says 13 while the table holds 5.
void test_page_users::shows_at_most_the_row_limit()
{
    dialog_answers answers;
    page_fixture fixture;
    for (int n = 10; n < 20; ++n)
        fixture.add(user_record(n, "extra" + QString::number(n), "Extra", "Person", 1));
    fixture.log_on(2, QString(), item("number_of_users_to_return_in_a_search", "5"));
    zv_page_users& page = *fixture.m_page;
    QCOMPARE(page.m_found_number_label->text(), text("found_number_label") + " 13");
    QCOMPARE(page.m_found_table->rowCount(), 5);
    // The global edit and the export act on the rows listed, and their range says so.
    QComboBox* range = page.m_global_edit_range.m_combo_box;
    const int every = range->findData("all");
    QCOMPARE(range->itemText(every), QString("every user listed (5 of 13)"));
    // With a search that stays under the limit nothing is left out, so the range must drop the "5
    // of 13" and speak of the users found. Text kept from the search before would be wrong here.
    page.m_find_username.m_line_edit->setText("extra12");
    page.m_find_username.m_line_edit->returnPressed();
    QVERIFY(page.m_found_table->rowCount() <= 5);
    QCOMPARE(range->itemText(every), QString("every user found"));
    page.sparkle();
    QVERIFY(page.m_sparkle);
}

// A search that lists many thousands fills its rows a slice a turn: the event loop turns between the
// slices, the table and the buttons are shut meanwhile, the view buttons are made for the rows in view
// only, and a search begun meanwhile takes over.
void test_page_users::lists_a_long_search_in_slices()
{
    dialog_answers answers;
    page_fixture fixture;
    // Tied to the page's own slice size, so the search still needs several slices if that size
    // changes.
    const int many = 3 * zv_records_page::found_slice_rows;
    // The multiplication scatters the numbers in the last names, so that the users do not arrive
    // already in order and the later check of the sorting proves something.
    for (int n = 10; n < 10 + many; ++n)
        fixture.add(user_record(n, "many" + QString::number(n), "Many",
                                "Person " + QString::number((n * 7919) % many), 1));
    // The limit is set far up so that it does not cut the list. With a low one the table would be
    // full after the first slice.
    fixture.log_on(2, QString(), item("number_of_users_to_return_in_a_search", "100000"));
    zv_page_users& page = *fixture.m_page;
    QTableWidget* table = page.m_found_table;
    // The log-on runs a search of its own. It must be finished before the next one starts, or the
    // turns counted below would belong to both.
    QTRY_VERIFY_WITH_TIMEOUT(!page.filling_found_rows(), 60000);

    int turns = 0;
    QTimer turn;
    QObject::connect(&turn, &QTimer::timeout, [&turns]() { ++turns; });
    // A timer of 0 ms fires whenever the event loop comes round, so the count shows whether the
    // filling lets the loop run between its slices.
    turn.start(0);
    emit page.m_find_username.m_line_edit->returnPressed();
    // The first slice is filled, the rest wait for the loop, nothing can be edited meanwhile.
    QVERIFY(page.filling_found_rows());
    // The table has its full number of rows at once and the cells come later. The first row has
    // its item already, while the last one is still without, so code that reads cells during the
    // filling must expect a null item.
    QVERIFY(table->rowCount() >= many);
    QVERIFY(table->item(0, 0));
    QVERIFY(!table->item(table->rowCount() - 1, 0));
    QVERIFY(!table->isEnabled() && !page.m_save_button->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!page.filling_found_rows(), 60000);
    // Of the three slices the first is filled inside the call, so at least two are left for the
    // loop. A filling that finished in one go would leave the count too low.
    QVERIFY2(turns >= 2, qPrintable(QString::number(turns)));
    QVERIFY(table->isEnabled());
    int buttons = 0;
    for (int row = 0; row < table->rowCount(); ++row) {
        QVERIFY2(table->item(row, 0) && !table->item(row, 0)->text().isEmpty(),
                 qPrintable(QString::number(row)));
        // The last column holds the view buttons. A widget per row would be slow with thousands of
        // rows, so the count must stay small, but not zero.
        buttons += table->cellWidget(row, table->columnCount() - 1) ? 1 : 0;
    }
    QVERIFY2(buttons > 0 && buttons < 200, qPrintable(QString::number(buttons)));
    // In the order the header shows, as the table's own sort puts it.
    const int column = table->horizontalHeader()->sortIndicatorSection();
    QVERIFY(column >= 2 && column < table->columnCount());
    // Neighbours are compared with the item's own operator, the one the table sorts by. Written as
    // "the next is not smaller", the check lets equal names stand side by side.
    for (int row = 0; row + 1 < table->rowCount(); ++row)
        QVERIFY2(!(*table->item(row + 1, column) < *table->item(row, column)),
                 qPrintable(QString::number(row)));
    // Return on a row far down, whose button is made as it comes into view, opens its user.
    const int far = table->rowCount() - 3;
    // The zvid is read before the key is pressed, so that the user who opens can be compared with
    // the row that was chosen.
    const QString far_zvid = table->item(far, 0)->text();
    // Making the cell current scrolls the table to it, which brings the row into view. The focus
    // is needed for the key to be handled as it would be for a user.
    table->setCurrentCell(far, 2);
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Return);
    QCOMPARE(page.m_tab_widget->currentIndex(), 1);
    QCOMPARE(page.m_individual_record.get_string("zvid"), far_zvid);
    page.m_tab_widget->setCurrentIndex(0);

    // A type menu open in a cell of the long list goes with the next search, which clears the list's
    // cells beside the view buttons without looking at each of them.
    QMetaObject::invokeMethod(&page, "user_cell_clicked", Q_ARG(int, far), Q_ARG(int, 6));
    // invokeMethod finds the slot by name while running, and a wrong name or argument type gives
    // no compile error. This check is what shows that the call arrived.
    QVERIFY(page.m_cell_combo.combo);
    QCOMPARE(table->cellWidget(far, 6), page.m_cell_combo.combo.data());
    emit page.m_find_username.m_line_edit->returnPressed();
    QVERIFY(!table->cellWidget(far, 6));
    // The menu may be deleted at once or later by the event loop, so both a cleared pointer and a
    // hidden menu are accepted.
    QVERIFY(!page.m_cell_combo.combo || !page.m_cell_combo.combo->isVisible());
    // The row lies near the end, beyond the first slice, so an empty cell shows that the old
    // content went before the new rows came.
    QVERIFY(!table->item(far, 0));
    QTRY_VERIFY_WITH_TIMEOUT(!page.filling_found_rows(), 60000);

    // Another search while one fills: its own rows, whole.
    emit page.m_find_username.m_line_edit->returnPressed();
    // The first search must still be filling when the second begins, otherwise the takeover would
    // not be tested.
    QVERIFY(page.filling_found_rows());
    page.m_find_username.m_line_edit->setText("many12");
    emit page.m_find_username.m_line_edit->returnPressed();
    QTRY_VERIFY_WITH_TIMEOUT(!page.filling_found_rows(), 60000);
    QVERIFY(table->rowCount() > 0 && table->rowCount() < 200);
    // Column 4 holds the user name. A row left by the search that was overtaken would show another
    // name, and one that was never filled would have no item.
    for (int row = 0; row < table->rowCount(); ++row)
        QVERIFY(table->item(row, 4)->text().startsWith("many12"));
    QVERIFY(table->isEnabled());
}

// The text of each pair goes in as the last name, in spite of the variable's name, and is read
// back from column 3. A click on header 1 sorts by last name.
void test_page_users::sorts_names_naturally()
{
    dialog_answers answers;
    page_fixture fixture;
    for (const auto& [number, first] :
         QList<QPair<int, QString>>{{20, "Year 10"}, {21, "Year 7"}, {22, "year 9"}})
        fixture.add(user_record(number, "year" + QString::number(number), "Pupil", first, 1));
    fixture.log_on(5);
    zv_page_users& page = *fixture.m_page;
    page.header_clicked(1);
    QStringList years;
    for (int row = 0; row < page.m_found_table->rowCount(); ++row)
        if (page.m_found_table->item(row, 3)->text().startsWith("Year", Qt::CaseInsensitive))
            years << page.m_found_table->item(row, 3)->text();
    // Plain text order would put "Year 10" before "Year 7", since 1 comes before 7, and "year 9"
    // at the end for its small letter. Numbers must count as numbers and case must not matter.
    QCOMPARE(years, (QStringList{"Year 7", "year 9", "Year 10"}));
}

// The expected locks are one string with a digit per column, from column 1 on. "111011" has its 0
// in fourth place, so the user name is shut and the rest is open.
void test_page_users::locks_cells_by_rights_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("rights");
    QTest::addColumn<QString>("username");
    // Whether columns 1 to 6 may be used: tick, first, last, user name, password, type.
    QTest::addColumn<QString>("open");
    QTest::newRow("read-only") << 5 << item("read_only", "1") << "amy"
                               << "000000";
    QTest::newRow("super user") << 5 << QString() << "amy"
                                << "111111";
    // The right username_r shuts column 4 for a learning manager, while the super user in the next
    // row has the same right on record and keeps the column open.
    QTest::newRow("learning manager without user names") << 3 << item("username_r", "1") << "amy"
                                                         << "111011";
    QTest::newRow("super user with the same record") << 5 << item("username_r", "1") << "amy"
                                                     << "111111";
    // Two rights add up: the details shut first and last name, the type right shuts column 6. What
    // stays open is the tick, the user name and the password, giving "100110".
    QTest::newRow("database manager without details or types")
        << 4 << item("user_details_r", "1") + item("user_type_r", "1") << "amy"
        << "100110";
}

void test_page_users::locks_cells_by_rights()
{
    dialog_answers answers;
    QFETCH(int, type);
    QFETCH(QString, rights);
    QFETCH(QString, username);
    QFETCH(QString, open);
    page_fixture fixture;
    zv_page_users& page = *fixture.m_page;
    fixture.log_on(type, rights);
    const int row = fixture.row_of(username);
    QVERIFY(row >= 0);
    QString seen;
    // A locked cell has no flags at all, so it can be neither selected nor edited. The digits are
    // put together in column order to match the string of the row.
    for (int column = 1; column <= 6; ++column)
        seen += page.m_found_table->item(row, column)->flags() == Qt::NoItemFlags ? "0" : "1";
    QCOMPARE(seen, open);
    // The password cell shows four stars in each of these cases, whether the column is open or
    // locked.
    QCOMPARE(page.m_found_table->item(row, 5)->text(), QString("****"));
}

// Setting the text of a cell takes the same road as typing into it: the page checks the text,
// cleans it and queues the change, or gives a message and puts the old text back.
void test_page_users::queues_checked_table_edits()
{
    dialog_answers answers;
    page_fixture fixture;
    zv_page_users& page = *fixture.m_page;
    // The logged-on user's own row is locked even for a super user.
    fixture.add(user_record(95, "myself", "My", "Self", 5));
    fixture.log_on(5);
    QCOMPARE(page.m_found_table->item(fixture.row_of("myself"), 2)->flags(), Qt::ItemFlags(Qt::NoItemFlags));
    QSignalSpy messages(&page, &zv_page_users::msg_display);
    QTableWidget* table = page.m_found_table;
    // Rows stay where they are while names change.
    table->setSortingEnabled(false);
    // The row number is used for several edits, which works because sorting is off. Otherwise a
    // changed name could move the row and the next edit would hit another user.
    const int amy = fixture.row_of("amy");

    table->item(amy, 2)->setText("  aMY   jo ");
    // The cell keeps what was typed, while the queue gets the tidy form: blanks trimmed, runs of
    // blanks made one and the first letter made a capital, so "  aMY   jo " is queued as "AMY jo".
    QCOMPARE(table->item(amy, 2)->text(), QString("  aMY   jo "));
    table->item(amy, 4)->setText("Amy Jones");
    // A user name is tidied in the cell itself as well: the blanks go and the letters become
    // small.
    QCOMPARE(table->item(amy, 4)->text(), QString("amyjones"));
    table->item(amy, 5)->setText("Ab cd");
    // The new password goes to the queue as "abcd", and the cell returns to the stars, so the text
    // does not stay on the screen.
    QCOMPARE(table->item(amy, 5)->text(), QString("****"));
    table->item(amy, 4)->setText("Amy Jo");
    // Four edits of one user make one entry. The second user name replaces the first, and its tag
    // stays listed once, in the place it got from the first edit.
    QCOMPARE(page.changes().size(), 1);
    const s_change& change = page.changes().first();
    QCOMPARE(change.zvid, zvid("u", 1));
    QCOMPARE(change.change_list, QString("<tag>first_name</tag><tag>username</tag><tag>password</tag>"));
    QCOMPARE(change.change_data.get_string("first_name"), QString("AMY jo"));
    QCOMPARE(change.change_data.get_string("username"), QString("amyjo"));
    QCOMPARE(change.change_data.get_string("password"), QString("abcd"));
    QVERIFY(messages.isEmpty());

    // Refused edits: a short user name, another user's name, a short password, angle brackets.
    const int bob = fixture.row_of("bob");
    table->item(bob, 4)->setText("b o");
    // The length is checked after the blanks are taken out: "b o" becomes "bo", which is too
    // short, and the message quotes that form.
    QCOMPARE(messages.last().at(0).toString(), text("username_length_warning") + " bo");
    QCOMPARE(table->item(bob, 4)->text(), QString("bob"));
    table->item(bob, 4)->setText("TAMY");
    // The comparison is made on the small letters, so "TAMY" collides with tamy. The message names
    // the holder, so that the editor can see who has it.
    QCOMPARE(messages.last().at(0).toString(), text("username_not_unique_warning") + " Tamy Baker");
    QCOMPARE(table->item(bob, 4)->text(), QString("bob"));
    table->item(bob, 5)->setText("x y");
    QCOMPARE(messages.last().at(0).toString(), text("password_length_warning"));
    table->item(bob, 3)->setText("<b>Dawson</b>");
    QCOMPARE(messages.last().at(0).toString(),
             text("markup_not_allowed_warning").replace("__character__", "\"<\""));
    table->item(bob, 4)->setText("bob<x>");
    QCOMPARE(messages.last().at(0).toString(),
             text("markup_not_allowed_warning").replace("__character__", "\"<\""));
    QCOMPARE(table->item(bob, 4)->text(), QString("bob"));
    // None of the refused edits may leave an entry for bob, not even an empty one, or the next
    // save would send it.
    QCOMPARE(page.changes().size(), 1);

    // The user's own name in other letters goes through as lower case.
    table->item(fixture.row_of("tamy"), 4)->setText("TAMY");
    // Keeping one's own name is no collision here, and it is queued. When the changes are sent, a
    // user name equal to the stored one is dropped again.
    QCOMPARE(page.changes().size(), 2);
    QCOMPARE(page.changes().last().change_data.get_string("username"), QString("tamy"));

    // The tick-box header ticks every open row, then clears them, and sorts by last name.
    page.m_find_plus_button->click();
    QMetaObject::invokeMethod(&page, "header_clicked", Q_ARG(int, 1));
    // The click on the header has sorted the table, so the row numbers taken earlier no longer
    // hold and are looked up afresh. The user's own row is locked, so ticking the open ones must
    // pass it by.
    QCOMPARE(table->item(fixture.row_of("myself"), 1)->checkState(), Qt::Unchecked);
    QCOMPARE(table->item(fixture.row_of("bob"), 1)->checkState(), Qt::Checked);
    QStringList last_names;
    for (int row = 0; row < table->rowCount(); ++row)
        last_names << table->item(row, 3)->text();
    QStringList sorted = last_names;
    sorted.sort();
    QCOMPARE(last_names, sorted);
    QMetaObject::invokeMethod(&page, "header_clicked", Q_ARG(int, 1));
    QCOMPARE(table->item(fixture.row_of("bob"), 1)->checkState(), Qt::Unchecked);
}

void test_page_users::offers_types_within_reach()
{
    dialog_answers answers;
    page_fixture fixture;
    zv_page_users& page = *fixture.m_page;
    QSignalSpy messages(&page, &zv_page_users::msg_display);
    // Clicks the type cell of a user and returns the menu the page opened in it. The row is looked
    // up at each call, since a log-on lists the users again.
    auto open_combo = [&](const QString& username) -> QComboBox* {
        const int row = fixture.row_of(username);
        QMetaObject::invokeMethod(&page, "user_cell_clicked", Q_ARG(int, row), Q_ARG(int, 6));
        return page.m_cell_combo.combo;
    };
    fixture.log_on(2);
    QComboBox* combo = open_combo("amy");
    QVERIFY(combo);
    // The length of the menu follows the type: a tutor is offered 1 entry, and types 3, 4 and 5
    // get 3, 4 and 5.
    QCOMPARE(combo->count(), 1);
    QCOMPARE(combo->itemText(0), QString("Candidate"));

    fixture.log_on(3);
    QCOMPARE(open_combo("amy")->count(), 3);

    fixture.log_on(4);
    combo = open_combo("amy");
    QCOMPARE(combo->count(), 4);
    // A candidate made a database manager: refused, the combo stays.
    combo->setCurrentIndex(combo->findData("<s>4</s><zvid>" + zvid("u", 1) + "</zvid>"));
    // Type 4 is offered because the list follows the reach of the editor, but whether it suits
    // this user is checked on choosing. The refusal queues nothing and leaves the menu open for
    // another choice.
    QCOMPARE(messages.last().at(0).toString(), page.m_spec.get_string("incompatible_user_type_warning"));
    QVERIFY(page.changes().isEmpty());
    QVERIFY(page.m_cell_combo.combo);
    combo->setCurrentIndex(combo->findData("<s>2</s><zvid>" + zvid("u", 1) + "</zvid>"));
    QCOMPARE(page.m_found_table->item(fixture.row_of("amy"), 6)->text(), QString("Tutor"));
    QCOMPARE(page.changes().first().change_data.get_string("user_type"), QString("2"));
    // After an accepted choice the menu goes in a later turn of the event loop, so the test has to
    // wait for it.
    QTRY_VERIFY_WITH_TIMEOUT(!page.m_cell_combo.combo, 20000);

    fixture.log_on(5);
    combo = open_combo("amy");
    QCOMPARE(combo->count(), 5);
    // What was refused for a database manager's choice of 4 does not bind the super user here,
    // whose choice of 5 for the same candidate is queued.
    combo->setCurrentIndex(combo->findData("<s>5</s><zvid>" + zvid("u", 1) + "</zvid>"));
    QCOMPARE(page.changes().last().change_data.get_string("user_type"), QString("5"));
}

// Follows a save from the queue to the command, through the time it is in flight, to the batch
// that ends it. Two changed users go out in one command.
void test_page_users::sends_one_change_command()
{
    page_fixture fixture;
    dialog_answers answers;
    zv_page_users& page = *fixture.m_page;
    fixture.log_on(5);
    QSignalSpy commands(&page, &zv_page_users::call_to_connection_signal);
    QTableWidget* table = page.m_found_table;
    table->item(fixture.row_of("amy"), 4)->setText(" Bob  Jones ");
    table->item(fixture.row_of("tamy"), 5)->setText("Ab cd");
    // With false the changes go without a question, which is why the list of questions is still
    // empty further down.
    QVERIFY(page.check_for_save(false));
    QCOMPARE(commands.count(), 1);
    QCOMPARE(commands.first().at(1).toInt(), 20000);
    // The whole text is compared, so the format is fixed to the letter: users numbered from user0
    // in the order they were queued, the tags listed apart from the values, and a line break after
    // the values.
    QCOMPARE(
        last_command(commands),
        "<cmd>editor_users_change</cmd><user0><zvid>" + zvid("u", 1) +
            "</zvid><change_list><tag>username</tag></change_list><change_data><username>bobjones</"
            "username>\n"
            "</change_data></user0><user1><zvid>" +
            zvid("u", 2) +
            "</zvid><change_list><tag>password</tag></change_list><change_data><password>abcd</password>\n"
            "</change_data></user1>");
    QVERIFY(answers.asked.isEmpty());
    QVERIFY(!page.m_save_button->isEnabled());
    // The queue is emptied when the command goes out, not when the answer comes, so edits made
    // meanwhile gather for the next command.
    QVERIFY(page.changes().isEmpty());
    // Still in flight: a close waits, and nothing goes twice.
    QVERIFY(page.check_for_save(true));
    QCOMPARE(commands.count(), 1);

    // The next change batch gives the buttons back.
    page.update_data({}, {});
    // Even an empty batch ends the waiting. Without it the save button would stay shut after the
    // first save.
    QVERIFY(page.m_save_button->isEnabled());

    // A read-only page sends nothing and keeps what it has.
    fixture.log_on(5, item("read_only", "1"));
    page.m_save_queue->queue(zvid("u", 1), "first_name", "X");
    // False says that nothing went out. The change is put straight into the queue to get past the
    // locks of the table, and it must stay there instead of being lost.
    QVERIFY(!page.check_for_save(false));
    QCOMPARE(page.changes().size(), 1);
}

// The queue can be filled without the checks of the table, so check_for_save checks each value
// again. A value that fails is taken out with a message, and what is left of the user's entry is
// still sent.
void test_page_users::drops_what_fails_before_sending()
{
    dialog_answers answers;
    page_fixture fixture;
    zv_page_users& page = *fixture.m_page;
    fixture.log_on(5);
    QSignalSpy commands(&page, &zv_page_users::call_to_connection_signal);
    QSignalSpy messages(&page, &zv_page_users::msg_display);
    // Changes that reached the queue by other roads are checked again.
    page.add_change_to_queue(zvid("u", 1), "username", "ab");
    page.add_change_to_queue(zvid("u", 1), "password", "abc");
    page.add_change_to_queue(zvid("u", 2), "username", "tamy");
    page.add_change_to_queue(zvid("u", 2), "last_name", "Baker-Smith");
    page.add_change_to_queue(zvid("u", 4), "username", "tamy");
    QVERIFY(page.check_for_save(false));
    // Three values fail and give a message each. The fourth message comes after them and begins
    // with the text of the third, followed by a line break.
    QCOMPARE(messages.count(), 4);
    QVERIFY(
        messages.at(3).at(0).toString().startsWith(text("username_not_unique_warning") + " Tamy Baker\n"));
    QCOMPARE(messages.at(0).at(0).toString(), text("username_length_warning") + " ab");
    QCOMPARE(messages.at(1).at(0).toString(), text("password_length_warning"));
    QCOMPARE(messages.at(2).at(0).toString(), text("username_not_unique_warning") + " Tamy Baker");
    const QString command = last_command(commands);
    // Both values of this user failed, so the zvid must not appear. The "<" after it keeps a
    // longer zvid that begins alike from matching.
    QVERIFY(!command.contains(zvid("u", 1) + "<"));
    // The user's own user name, as stored, is no change.
    QVERIFY(command.contains("<user0><zvid>" + zvid("u", 2) +
                             "</zvid><change_list><tag>last_name</tag></change_list>"));
    // Only the user name went: the entry is dropped as a whole.
    QVERIFY(!command.contains(zvid("u", 4)));
    // The numbers are given to the entries that remain. The first and the last of the three users
    // are dropped, and the one in the middle goes out as user0, with no gap.
    QVERIFY(!command.contains("<user1>"));
}

// Leaving for another tab with unsent changes brings up the question. The answer No throws the
// changes away, and the state has to be looked at again after a Yes.
void test_page_users::asks_and_checks_again_after_the_question()
{
    page_fixture fixture;
    dialog_answers answers;
    zv_page_users& page = *fixture.m_page;
    fixture.log_on(5);
    QSignalSpy commands(&page, &zv_page_users::call_to_connection_signal);

    // No: nothing is sent now or later.
    page.add_change_to_queue(zvid("u", 1), "first_name", "Amelia");
    // The answer has to be lined up before the tab changes, because the question is asked and
    // answered inside that call.
    answers.buttons << QMessageBox::No;
    page.m_tab_widget->setCurrentIndex(2);
    QCOMPARE(answers.asked.size(), 1);
    QCOMPARE(answers.asked.first().title, QString("Zovira Editor: Test station"));
    QCOMPARE(answers.asked.first().text, text("details_have_changed_warning"));
    QVERIFY(page.changes().isEmpty());
    // With an empty queue and no command in flight the result is false, unlike the true given
    // while a command is still under way.
    QVERIFY(!page.check_for_save(false));
    QVERIFY(commands.isEmpty());

    // The connection goes while the question is open: Yes sends nothing.
    page.add_change_to_queue(zvid("u", 1), "first_name", "Amelia");
    // A message box runs its own event loop, so the page can be cleared while the question is
    // open. What was true before the question may be gone after it, and a command built from the
    // old state would go to the wrong place.
    answers.while_asking = [&page] { page.clear(); };
    QVERIFY(!page.check_for_save(true));
    QVERIFY(commands.isEmpty());
}

void test_page_users::follows_the_change_feed()
{
    dialog_answers answers;
    page_fixture fixture;
    zv_page_users& page = *fixture.m_page;
    fixture.log_on(5);
    QSignalSpy messages(&page, &zv_page_users::msg_display);
    page.view_button_slot(zvid("u", 1));
    page.m_found_table->setSortingEnabled(false);

    // The two lists belong together by position. The middle entry is a user's by its content but
    // carries another name in the first list, so it must be passed over and "Nobody" must not show
    // up.
    page.update_data({"users", "content_edit", "users"},
                     {feed_entry(zvid("u", 1), {"last_name"}, item("last_name", "Jones")),
                      feed_entry(zvid("u", 2), {"last_name"}, item("last_name", "Nobody")),
                      feed_entry(zvid("u", 2), {"first_name"}, item("first_name", "Tammy"))});
    // One entry has to reach three places: the title and the field of the shown user and the row
    // in the found table.
    QCOMPARE(page.m_individual_title_label->text(), QString("Amy Jones (amy)"));
    QCOMPARE(page.m_individual_last_name.m_line_edit->text(), QString("Jones"));
    QCOMPARE(page.m_found_table->item(fixture.row_of("amy"), 3)->text(), QString("Jones"));
    QCOMPARE(page.m_found_table->item(fixture.row_of("tamy"), 3)->text(), QString("Baker"));
    QCOMPARE(page.m_found_table->item(fixture.row_of("tamy"), 2)->text(), QString("Tammy"));
    // The feed writes into the same cells a user edits. If those writes were taken for edits, each
    // change received would be queued and sent back.
    QVERIFY(page.changes().isEmpty());
    QVERIFY(messages.isEmpty());

    // A shorter data list ends the batch; an empty tag ends the entry; at most 500 names count.
    QStringList many;
    QString data;
    // Counting starts at 0, so position 499 is the five hundredth name and the last that counts.
    // The student number put there is taken, while the status at position 550 is not.
    for (int i = 0; i < 600; ++i) {
        many << "other_" + QString::number(i);
        data += item("other_" + QString::number(i), "x");
    }
    many[499] = "studentno";
    data += item("studentno", "Z9");
    many[550] = "status";
    data += item("status", "0");
    // Three names come with two entries, so the third has no data and the batch ends there. In the
    // second entry the first name is taken, the empty tag stops the reading, and the status after
    // it stays as it was.
    page.update_data({"users", "users", "users"},
                     {feed_entry(zvid("u", 4), many, data),
                      item("zvid", zvid("u", 4)) +
                          item("tags_changed", "<tag>first_name</tag><tag></tag><tag>status</tag>") +
                          item("data_changed", item("first_name", "Robert") + item("status", "-1"))});
    const s_user_details& bob = page.m_users.at(3);
    // The student number is kept in small letters for the search, so "Z9" is stored as "z9".
    QCOMPARE(bob.studentno_lower, QString("z9"));
    QCOMPARE(bob.first_name, QString("Robert"));
    QCOMPARE(bob.status, 1);

    // Accounts, content and settings entries.
    page.update_data(
        {"accounts", "accounts", "content_records", "settings"},
        {feed_entry(zvid("ac", 2), {"name"}, item("name", "Gamma college")),
         feed_entry(zvid("ac", 9), {"create"}, item("name", "New school") + item("zvid", zvid("ac", 9))),
         feed_entry(zvid("c", 1), {"name"}, item("name", "Renamed exam")),
         feed_entry(QString(), {"number_of_users_to_return_in_a_search"},
                    item("number_of_users_to_return_in_a_search", "2"))});
    // A renamed account must show its new name in the search menu, and a new one is added at the
    // end of the menu on the create tab.
    QVERIFY(page.m_find_accounts.m_combo_box->findText("Gamma college") >= 0);
    QCOMPARE(
        page.m_create_account_menu.m_combo_box->itemData(page.m_create_account_menu.m_combo_box->count() - 1)
            .toString(),
        zvid("ac", 9));
    QCOMPARE(page.m_account_names.value(zvid("ac", 9)), QString("New school"));
    QVERIFY(page.m_find_linked_content.m_combo_box->findText("Renamed exam") >= 0);
    QCOMPARE(page.m_content_records.first().name, QString("Renamed exam"));
    // The new limit of 2 counts from the next search on, so one is run before the rows are
    // counted.
    page.m_find_username.m_line_edit->returnPressed();
    QCOMPARE(page.m_found_table->rowCount(), 2);
}

void test_page_users::handles_repeated_creates_and_deletes_by_zvid()
{
    dialog_answers answers;
    page_fixture fixture;
    zv_page_users& page = *fixture.m_page;
    fixture.log_on(5);
    const QString record = user_record(50, "newcomer", "New", "Comer", 1);
    // The record also goes into the local table, because the any-text search reads it from there.
    // The feed entry alone tells the page of the user but writes no record for that search.
    fixture.add(record);
    // Names before "create" of an unknown user are skipped; a second create replaces the first.
    page.update_data({"users", "users"},
                     {feed_entry(zvid("u", 50), {"first_name", "create", "last_name"}, record),
                      feed_entry(zvid("u", 50), {"create"}, record)});
    // Counts the entries with this zvid, since a second create that was appended would leave the
    // user in the list twice.
    int copies = 0;
    for (const s_user_details& user : qAsConst(page.m_users))
        copies += user.zvid == zvid("u", 50);
    QCOMPARE(copies, 1);
    QCOMPARE(page.m_users.last().last_name, QString("Comer"));

    // The any-text search reads the user's own record, whatever row the table gave it.
    page.m_find_any_text.m_line_edit->setText("n50");
    page.m_find_any_text.m_line_edit->returnPressed();
    // The text "n50" stands in the record of the new user, so finding exactly that user shows that
    // the search read the right record.
    QCOMPARE(fixture.found(), QStringList{"newcomer"});

    // The test leaves the record in the local table and announces just the deletion. The user must
    // vanish from the search all the same, so the page's own list decides who can be found.
    page.update_data({"users"}, {feed_entry(zvid("u", 50), {"delete_record"}, QString())});
    page.m_find_any_text.m_line_edit->returnPressed();
    QVERIFY(fixture.found().isEmpty());
}

// A reply may arrive after another user has been opened. It carries the zvid it belongs to, and
// the page takes it only if that is the user shown now.
void test_page_users::takes_only_the_shown_users_replies()
{
    dialog_answers answers;
    page_fixture fixture;
    zv_page_users& page = *fixture.m_page;
    fixture.log_on(5);
    QSignalSpy commands(&page, &zv_page_users::call_to_connection_signal);
    page.view_button_slot(zvid("u", 1));
    QCOMPARE(last_command(commands), "<cmd>editor_get_user_results</cmd><zvid>" + zvid("u", 1) + "</zvid>");

    // A late reply for another user is dropped; the shown user's gives one result per piece.
    page.data_available_slot("individual_results", item("zvid", zvid("u", 2)) + item("ruid", "r-1"));
    QVERIFY(page.m_results.isEmpty());
    // The reply is for the right user but holds no result, so it must not add an empty one.
    page.data_available_slot("Individual_results", item("zvid", zvid("u", 1)));
    QVERIFY(page.m_results.isEmpty());
    page.data_available_slot("individual_results", item("zvid", zvid("u", 1)) + item("ruid", "r-1") +
                                                       item("cancelled", "2") + "zv_2711_result_delim" +
                                                       item("ruid", "r-2") + item("percent_int_manual", "x"));
    // The pieces are split at the delimiter. Just the first one carries the zvid of the user, and
    // the second result must get it too.
    QCOMPARE(page.m_results.size(), 2);
    QCOMPARE(page.m_results.at(1).zvid, zvid("u", 1));
    // A mark that is no number becomes -1, which keeps it apart from a real mark of 0.
    QCOMPARE(page.m_results.at(1).percent_int_manual, -1);
    QVERIFY(page.m_results.at(0).cancelled);

    QTableWidget* history = page.m_change_history.m_history_table;
    page.data_available_slot("user_activity_data",
                             item("zvid", zvid("u", 2)) + item("ua_data", "<e>username-20240102030405</e>"));
    // The count is taken after the reply for the other user. Together with the 2 that follows, it
    // shows that the rows came with the second reply and not the first.
    const int before = history->rowCount();
    page.data_available_slot("user_activity_data",
                             item("zvid", zvid("u", 1)) +
                                 item("ua_data", item("zvid", zvid("u", 1)) +
                                                     "<e>username-20240102030405</e>"
                                                     "<e>view-20240103000000zvv/3zvn/Mid"
                                                     "zvdashterm</e>"));
    QCOMPARE(history->rowCount(), 2);
    QVERIFY(before != 2);
    QCOMPARE(history->item(0, 0)->text(), text("individual_selected_user"));
}

// Clearing empties the page without sending or asking. The unsent change leaves the queue but is
// kept aside for the same user, and another user must not get it.
void test_page_users::clears_for_another_connection()
{
    dialog_answers answers;
    page_fixture fixture;
    zv_page_users& page = *fixture.m_page;
    fixture.log_on(5, item("global_edit", "1"));
    page.add_change_to_queue(zvid("u", 1), "first_name", "X");
    page.view_button_slot(zvid("u", 1));
    QSignalSpy commands(&page, &zv_page_users::call_to_connection_signal);
    page.clear();
    // A command sent now would go out on a connection that is being left, so clearing must not
    // save.
    QVERIFY(commands.isEmpty());
    QVERIFY(page.changes().isEmpty());
    QCOMPARE(page.m_found_table->rowCount(), 0);
    // The table for new users keeps one row, while the found table goes down to none.
    QCOMPARE(page.m_create_table->rowCount(), 1);
    QCOMPARE(page.m_found_number_label->text(), text("found_number_label") + " 0");
    QCOMPARE(page.m_tab_widget->currentIndex(), 0);
    QVERIFY(!page.m_tab_widget->isTabEnabled(1));
    // Until the next log-on sets the rights the page counts as read-only, so nothing can be saved
    // in between.
    QVERIFY(page.m_read_only);
    QVERIFY(page.m_users.isEmpty());
    QCOMPARE(page.m_find_display_level, 0);
    QCOMPARE(page.m_find_user_type.m_combo_box->count(), 0);
    // The next log-on brings the page back, with the same user's unsent change offered again.
    answers.buttons << QMessageBox::No;
    // The question about the kept change comes up during the log-on, so the No must be lined up
    // before it.
    fixture.log_on(5);
    QCOMPARE(page.m_found_table->rowCount(), 8);
    QCOMPARE(answers.asked.size(), 1);

    // Another user at the same connection never inherits it.
    fixture.log_on(5, item("global_edit", "1"));
    page.add_change_to_queue(zvid("u", 1), "first_name", "Y");
    page.clear();
    fixture.log_on(4);
    // Still 1: the log-on of the other user asked nothing, and the empty queue after it shows that
    // the change was not taken over silently either.
    QCOMPARE(answers.asked.size(), 1);
    QVERIFY(page.changes().isEmpty());
}

void test_page_users::shows_the_find_tab_on_screen()
{
    // Level 3 is one below the maximum of a super user, and there the button of the global edit is
    // shown.
    page_fixture fixture("<users_dl><find_advanced_detail>3</find_advanced_detail></users_dl>");
    zv_page_users& page = *fixture.m_page;
    page.resize(1366, 768);
    page.show();
    fixture.log_on(5);
    // Positions and real visibility mean something only once the window is on the screen, so the
    // checks below must wait for it.
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // The global edit's own button stands clear of every other control of the find frame, inside the
    // page, and a press on its middle reaches it.
    QPushButton* open = page.m_global_edit_open_button;
    QVERIFY(open->isVisible());
    QWidget* frame = open->parentWidget();
    // The layout may settle some turns after the window appears, so the test tries again until the
    // button lies inside the page. Its corner is mapped first, as its own position counts from the
    // frame.
    QTRY_VERIFY_WITH_TIMEOUT(page.rect().contains(QRect(open->mapTo(&page, QPoint(0, 0)), open->size())),
                             20000);
    // Only direct children share the coordinates of the frame. The position of a deeper one counts
    // from its own parent and could not be compared with that of the button.
    for (QWidget* other : frame->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (other != open && other->isVisible())
            QVERIFY2(!other->geometry().intersects(open->geometry()), qPrintable(other->objectName()));
    }
    // The overlap check leaves out widgets that are not siblings. Asking which child lies at the
    // middle of the button shows what a press there would reach.
    QCOMPARE(frame->childAt(open->geometry().center()), open);
    QTest::mouseClick(open, Qt::LeftButton);
    QCOMPARE(page.m_find_display_level, 4);
    // Back to level 3, so that the picture shows the page with the button that was checked.
    page.m_find_minus_button->click();
    const QString folder = QStringLiteral(ZV_BINARY_DIR) + "/tests/users_grabs";
    // Saving a picture does not make the folder, so it is created first. mkpath also succeeds when
    // the folder is already there.
    QDir().mkpath(folder);
    // One grab per platform: the offscreen run and the one under its own X server (test_page_users_xvfb).
    QVERIFY(page.grab().save(folder + "/find_" + QGuiApplication::platformName() + ".png"));
    QVERIFY(page.m_found_table->isVisible());
    QVERIFY(page.m_find_any_text.m_line_edit->isVisible());
    QCOMPARE(page.m_found_table->rowCount(), 8);
}

QTEST_MAIN(test_page_users)
#include "test_page_users.moc"
