// The user groups page offscreen on local tables: display levels, the log-on lists and rights, the
// search and its row locks, the change queue and its command, the View tab, the global edit and
// export, the change feed and the create tab.
#include "../common/zv_main_window.h"
#include "usergroups_fixture.h"

#include "zv_page_common.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

using namespace ug;

namespace {

// Keeps the items in the order the field shows them, so comparing the result with an expected list
// checks order as well as content. A field without items gives an empty list, which is what
// logs_on_by_type_and_rights() expects of the global edit's account field below type 4.
QStringList combo_texts(const zv_widget& field)
{
    QStringList texts;
    for (int i = 0; i < field.m_combo_box->count(); ++i)
        texts << field.m_combo_box->itemText(i);
    return texts;
}

// Selects by the item's data, not by its visible text: zvid("ac", 2) picks the item shown as
// "alpha college". For data the field does not hold, findData() gives -1 and nothing stays
// selected, so a wrong identifier shows up as an empty choice rather than as an error here.
void choose(const zv_widget& field, const QString& data)
{
    field.m_combo_box->setCurrentIndex(field.m_combo_box->findData(data));
}

// Builds one change entry as update_data() reads it: the identifier, the changed keys as a run of
// tag elements, then the new values. The data goes in as given, so callers pass ready-made item()
// or group() text, or an empty string for a deletion.
QString feed_entry(const QString& zvid, const QStringList& tags, const QString& data)
{
    QString list;
    for (const QString& tag : tags)
        list += item("tag", tag);
    return item("zvid", zvid) + item("tags_changed", list) + item("data_changed", data);
}

} // namespace

// A slot ending in _data supplies the rows for the slot named without that ending, which Qt Test
// runs once per row. Apart from locks_one_record(), which calls the lock rule directly, the tests
// each build a page_fixture of their own, so what one changes in the records or the queue does not
// reach another.
class test_page_user_groups : public QObject
{
    Q_OBJECT

private slots:
    void empties_the_chosen_create_cells_in_the_main_window();
    void keeps_display_levels();
    void logs_on_by_type_and_rights_data();
    void logs_on_by_type_and_rights();
    void ignores_a_repeated_log_on();
    void clears_for_another_connection();
    void announces_a_long_list_first();
    void finds_by_each_field_data();
    void finds_by_each_field();
    void locks_one_record_data();
    void locks_one_record();
    void locks_rows_a_lower_type_may_not_edit();
    void sends_one_change_command();
    void shows_a_dropped_group_as_stored();
    void drops_short_names_and_markup();
    void edits_in_the_view_tab();
    void shows_groups_answered_no_as_stored();
    void says_why_a_group_is_shut();
    void lists_a_groups_members();
    void shows_only_its_own_history();
    void edits_many_groups_and_exports();
    void follows_the_change_feed();
    void creates_groups_after_checking_rows();
    void keeps_the_rows_not_created();
    void shows_its_tabs_on_screen();
};

// Covers a page with no stored settings, one with levels that are too high and one with a level
// below zero. The individual level is simply clamped to 0 or 1, while the find level also depends
// on the user type and so cannot be settled before a log-on.
void test_page_user_groups::keeps_display_levels()
{
    page_fixture fixture;
    dialog_answers answers;
    zv_page_user_groups& page = *fixture.m_page;
    QCOMPARE(page.m_find_display_level, 0);
    QVERIFY(!page.m_find_minus_button->isEnabled());
    QVERIFY(page.m_find_plus_button->isEnabled());
    QVERIFY(!page.m_individual_hide_button->isEnabled());
    const QString desktop = zv_string().find_folder(folder_desktop);
    // With nothing stored, the settings text still names an import folder, the desktop. The
    // comparison is exact, line breaks included, because this text is what a later page would be
    // given to read back.
    QCOMPARE(page.find_display_level(),
             "<user_groups_dl><individual_display_level>0</individual_display_level>\n<find_advanced_detail>0"
             "</find_advanced_detail>\n<last_import_directory>" +
                 desktop + "</last_import_directory>\n</user_groups_dl>\n");

    // Stored levels beyond the range are clamped; the find level waits for a log-on that allows it.
    const QString stored = "<help_splitter>1</help_splitter><user_groups_dl><find_advanced_detail>3"
                           "</find_advanced_detail><individual_display_level>5</individual_display_level>"
                           "<last_import_directory>/tmp/imports/</last_import_directory></user_groups_dl>";
    // The stored text asks for find level 3 and individual level 5, and both come out as 1 at this
    // point. The element before user_groups_dl belongs to other settings and must not disturb the
    // reading.
    zv_page_user_groups levels(nullptr, page_spec(), stored);
    QCOMPARE(levels.m_find_display_level, 1);
    QCOMPARE(levels.m_individual_display_level, 1);
    // A step up is refused at the limit, here 1. Neither this step nor the clear() after it may
    // lose the stored level 3, because the log-on further down has to raise the page to it.
    levels.find_hide_show_plus_slot(true);
    QCOMPARE(levels.m_find_display_level, 1);
    levels.clear();
    QCOMPARE(levels.m_find_display_level, 1);
    QVERIFY(levels.m_global_edit_line->isHidden());
    QVERIFY(levels.m_found_table->isColumnHidden(1));
    // The null tables show that the levels follow from the user type alone: with a super user the
    // waiting level 3 takes effect although there is no record to list.
    levels.update_settings(QString(), user_super_user, page_fixture::user(5), nullptr, nullptr, nullptr);
    QCOMPARE(levels.m_find_display_level, 3);
    QCOMPARE(levels.m_last_import_directory, QString("/tmp/imports/"));
    QVERIFY(!levels.m_global_edit_line->isHidden());
    QVERIFY(!levels.m_found_table->isColumnHidden(1));
    // Showing the global edit line must not bring out these two fields with it; they have a hidden
    // state of their own.
    QVERIFY(levels.m_global_edit_account.m_combo_box->isHidden());
    QVERIFY(levels.m_global_edit_linked_content.m_combo_box->isHidden());
    zv_page_user_groups low(nullptr, page_spec(),
                            "<user_groups_dl><individual_display_level>-3"
                            "</individual_display_level></user_groups_dl>");
    QCOMPARE(low.m_individual_display_level, 0);
}

void test_page_user_groups::logs_on_by_type_and_rights_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("rights");
    QTest::addColumn<int>("max_level");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QStringList>("accounts");

    // The groups are compared after sorting, so this list is written in sorted order. The accounts
    // are compared exactly as the fields show them, so there the order itself is being tested.
    const QStringList all = {"College team", "Evening class", "Everyone", "Moved", "Shared staff"};
    const QStringList every = {"Every account", "Zeta trust", "Beta school", "alpha college"};
    QTest::newRow("super user") << 5 << QString() << 3 << true << all << every;
    // The same right has opposite results by type: a super user goes on editing in spite of it, a
    // database manager does not. The find level is a separate matter: both database manager rows
    // stop at 2, while the learning manager with the global edit right reaches 3.
    QTest::newRow("super user who may not edit groups")
        << 5 << item("cannot_edit_user_groups", "1") << 3 << true << all << every;
    QTest::newRow("database manager who may not edit groups")
        << 4 << item("cannot_edit_user_groups", "1") << 2 << false << all << every;
    QTest::newRow("read-only database manager") << 4 << item("read_only", "1") << 2 << false << all << every;
    // A lower type gets the groups that name the own account, alone or among others, and the
    // groups of every account. "College team" and "Moved" belong only to "alpha college" and so
    // are missing here and in the tutor's row.
    QTest::newRow("learning manager with global edit")
        << 3 << item("global_edit", "1") << 3 << true
        << QStringList{"Evening class", "Everyone", "Shared staff"} << QStringList{"Beta school"};
    QTest::newRow("tutor") << 2 << QString() << 1 << true
                           << QStringList{"Evening class", "Everyone", "Shared staff"}
                           << QStringList{"Beta school"};
}

void test_page_user_groups::logs_on_by_type_and_rights()
{
    QFETCH(int, type);
    QFETCH(QString, rights);
    QFETCH(int, max_level);
    QFETCH(bool, editable);
    QFETCH(QStringList, groups);
    QFETCH(QStringList, accounts);
    page_fixture fixture;
    zv_page_user_groups& page = *fixture.m_page;
    fixture.log_on(type, rights);

    QCOMPARE(page.m_max_find_display_level, max_level);
    // The controls have different classes, so the casts give the braced list the one element type
    // that the loop needs.
    for (QWidget* control :
         {static_cast<QWidget*>(page.m_create_button), static_cast<QWidget*>(page.m_import_button),
          static_cast<QWidget*>(page.m_create_table), static_cast<QWidget*>(page.m_save_button),
          static_cast<QWidget*>(page.m_individual_save_button)}) {
        // isEnabledTo() with the parent asks for the control's own state. Plain isEnabled() would
        // also be false when a tab or another ancestor is disabled, and would hide whether the
        // right itself shut the control.
        QCOMPARE(control->isEnabledTo(control->parentWidget()), editable);
        // Shut by a right: the tip says which.
        const QString tip = control->toolTip();
        // Both tips are checked in each row: a shut control must name the right that shut it and
        // not the other one, and an open control must name neither. A tip may hold further text,
        // hence contains().
        QCOMPARE(tip.contains(text("read_only_field_tooltip")), !editable && rights.contains("read_only"));
        QCOMPARE(tip.contains(text("cannot_edit_field_tooltip")),
                 !editable && rights.contains("cannot_edit"));
    }
    QStringList names;
    for (const s_usergroup_details& group : qAsConst(page.m_group_list))
        names << group.name;
    names.sort();
    QCOMPARE(names, groups);
    QCOMPARE(combo_texts(page.m_find_account), accounts);
    QCOMPARE(combo_texts(page.m_create_account), accounts);
    // Types 4 and 5 have several accounts to choose from, so none is preselected and a creation
    // without a choice can be refused. A lower type has only the own account, which is selected
    // from the start at index 0.
    QCOMPARE(page.m_create_account.m_combo_box->currentIndex(), type >= 4 ? -1 : 0);
    QCOMPARE(page.m_individual_accounts.m_check_list->rowCount(), accounts.size());
    QCOMPARE(combo_texts(page.m_global_edit_account), type >= 4 ? accounts : QStringList());
    QCOMPARE(combo_texts(page.m_find_linked_content),
             QStringList({text("find_linked_content_dnm"), "Borrowing course", "Group course"}));
    // The account filter starts on a lower type's own account, which a group of every account does not name.
    QCOMPARE(page.m_found_table->rowCount(), type >= 4 ? groups.size() : groups.size() - 1);
    QCOMPARE(page.m_history_button->isHidden(), type != 5);
}

void test_page_user_groups::ignores_a_repeated_log_on()
{
    page_fixture fixture;
    dialog_answers answers;
    zv_page_user_groups& page = *fixture.m_page;
    fixture.log_on(5);
    // Setting the text starts no search by itself. A search run with it would leave one row, so
    // the five rows counted below show that the second log-on did not search again, and the one
    // queued change shows that it did not clear the page.
    page.m_find_name.m_line_edit->setText("evening");
    page.m_found_table->item(fixture.found_row("Everyone"), 3)->setText("Queued description");
    fixture.log_on(5);
    QCOMPARE(page.m_found_table->rowCount(), 5);
    QCOMPARE(page.changes().size(), 1);
    QVERIFY(answers.asked.isEmpty());

    // Another station's titles replace the first station's.
    QVERIFY(page.m_spec.get_string("no_selected_user_group_warning").contains("Coach"));
    page.clear();
    page.update_settings(item("tutor_title", "Mentor"), user_super_user, page_fixture::user(5), nullptr,
                         nullptr, nullptr);
    QVERIFY(page.m_spec.get_string("no_selected_user_group_warning").contains("Mentor"));
    // Looks through the whole text, since get_string() alone could return the new title while the
    // old one was still present elsewhere in it.
    QVERIFY(!page.m_spec.m_text.contains("Coach"));
}

void test_page_user_groups::clears_for_another_connection()
{
    page_fixture fixture;
    dialog_answers answers;
    zv_page_user_groups& page = *fixture.m_page;
    fixture.log_on(5);
    // Puts the page into a state with something to lose: an open view tab, a queued name and extra
    // create rows. Each of these has to be gone after clear().
    page.view_button_slot(zvid("ug", 1));
    page.ic_name_slot("Queued name");
    page.m_create_table->setRowCount(4);
    page.clear();
    QCOMPARE(page.m_found_number_label->text(), text("found_number_label") + " 0");
    QCOMPARE(page.m_found_table->rowCount(), 0);
    QCOMPARE(page.m_create_table->rowCount(), 1);
    QCOMPARE(page.m_tab_widget->currentIndex(), 0);
    QVERIFY(!page.m_tab_widget->isTabEnabled(1));
    QVERIFY(page.changes().isEmpty());
    QVERIFY(page.m_read_only);
    // The page must let go of the tables that came with the old connection; a pointer kept here
    // would still be read after the change to another one.
    QVERIFY(!page.m_accounts_table && !page.m_usergroups_table && !page.m_content_records_table);
    // The list of read groups stays filled after clear(), unlike the found rows. Its size
    // therefore does not tell whether the page is connected.
    QCOMPARE(page.m_group_list.size(), 5);
    QCOMPARE(page.m_individual_accounts.m_check_list->rowCount(), 0);
    // Asked to check with a question, the page has nothing to ask about, because clear() emptied
    // the queue. False means that no save is under way and the caller need not wait.
    QVERIFY(!page.check_for_save(true));
    QVERIFY(answers.asked.isEmpty());
}

void test_page_user_groups::announces_a_long_list_first()
{
    page_fixture fixture;
    dialog_answers answers;
    zv_page_user_groups& page = *fixture.m_page;
    QSignalSpy pulses(&page, &zv_page_user_groups::text_pulse);
    fixture.log_on(5);
    QVERIFY(pulses.isEmpty());
    // Numbers from 10 up stay clear of the identifiers of the fixture's own groups, which a lower
    // number could replace instead of adding a row. The loop ends at 1001 rows, the first count
    // above 1000, and the label below must show that number.
    for (int i = 10; fixture.m_groups->m_row_count <= 1000; ++i)
        fixture.m_groups->amend_record(group(i, "Generated " + QString::number(i), account_item(1)));
    page.clear();
    fixture.log_on(5);
    QCOMPARE(pulses.count(), 1);
    QCOMPARE(pulses.first().at(0).toString(), text("preparing_user_groups_table"));
    // The table stops at 300 rows while the label beside it goes on counting the matches, so the
    // two numbers differ on purpose.
    QCOMPARE(page.m_found_table->rowCount(), 300);
    QCOMPARE(page.m_found_number_label->text(), text("found_number_label") + " 1001");
}

void test_page_user_groups::finds_by_each_field_data()
{
    // An expected row is written as name, description and account joined by "|". The count is the
    // number in the label, which can be larger than the number of rows listed.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QStringList>("found");
    QTest::addColumn<int>("count");
    QTest::newRow("name, any case and blanks")
        << "name"
        << "  EVENING   class " << QString() << QStringList{"Evening class|Evening class group|Beta school"}
        << 1;
    // "Shared staff" has two accounts and is found by either one. Its account column then shows
    // the label for several accounts instead of the one searched for.
    QTest::newRow("account, either of two")
        << "account" << zvid("ac", 2) << QString()
        << QStringList{"College team|College team group|alpha college", "Moved|Moved group|alpha college",
                       "Shared staff|Shared staff group|" + text("multiple_accounts_label")}
        << 3;
    // This field searches the record as stored, tags included, so the name of an element finds the
    // only group that has one.
    QTest::newRow("any text in the whole record")
        << "any"
        << "<notes>" << QString() << QStringList{"Moved|Moved group|alpha college"} << 1;
    // The letter occurs in all five names. With a limit of 2 only the first two groups are listed,
    // but the label still says 5.
    QTest::newRow("limit below the matches") << "name"
                                             << "e" << item("number_of_users_to_return_in_a_search", "2")
                                             << QStringList{"Evening class|Evening class group|Beta school",
                                                            "Everyone|Everyone group|Every account"}
                                             << 5;
}

void test_page_user_groups::finds_by_each_field()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, settings);
    QFETCH(QStringList, found);
    QFETCH(int, count);
    page_fixture fixture;
    zv_page_user_groups& page = *fixture.m_page;
    // A super user is used because the account filter of a lower type starts on the own account
    // and would narrow the searches of the other rows.
    fixture.log_on(5, QString(), settings);
    if (field == "name")
        page.m_find_name.m_line_edit->setText(value);
    else if (field == "account")
        choose(page.m_find_account, value);
    else
        page.m_find_any_text.m_line_edit->setText(value);
    page.find_button_slot(true);
    QCOMPARE(fixture.found_rows(), found);
    QCOMPARE(page.m_found_number_label->text(), text("found_number_label") + " " + QString::number(count));
}

void test_page_user_groups::locks_one_record_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("rights");
    QTest::addColumn<QString>("accounts");
    QTest::addColumn<bool>("locked");
    // The rows show the order of the rules. Read-only locks even a super user; the right against
    // editing groups locks a database manager but not a super user; below that, a group is open
    // only if its accounts are exactly the own one. An empty account list, another account or the
    // own one beside another all lock it.
    const QString own = account_item(1);
    QTest::newRow("read-only super user") << 5 << item("read_only", "1") << own << true;
    QTest::newRow("super user who may not edit groups")
        << 5 << item("cannot_edit_user_groups", "1") << own << false;
    QTest::newRow("database manager who may not edit groups")
        << 4 << item("cannot_edit_user_groups", "1") << own << true;
    QTest::newRow("database manager, every account") << 4 << QString() << "<a>any_account</a>" << false;
    QTest::newRow("tutor, own account") << 2 << QString() << own << false;
    QTest::newRow("tutor, every account") << 2 << QString() << "<a>any_account</a>" << true;
    QTest::newRow("tutor, own and another") << 2 << QString() << own + account_item(2) << true;
    QTest::newRow("learning manager, no account") << 3 << QString() << QString() << true;
    QTest::newRow("learning manager, another account") << 3 << QString() << account_item(2) << true;
}

void test_page_user_groups::locks_one_record()
{
    QFETCH(int, type);
    QFETCH(QString, rights);
    QFETCH(QString, accounts);
    QFETCH(bool, locked);
    const zv_string record(page_fixture::user(type, rights));
    const bool read_only = zv_page_common::right(record, "read_only");
    // Read-only is passed as a value worked out beforehand, the other right by its name together
    // with the user record. Both have to come from the same record, or the answer would mix the
    // rights of two users.
    QCOMPARE(zv_page_common::record_locked(read_only, type, record, "cannot_edit_user_groups", accounts),
             locked);
}

void test_page_user_groups::locks_rows_a_lower_type_may_not_edit()
{
    page_fixture fixture;
    dialog_answers answers;
    zv_page_user_groups& page = *fixture.m_page;
    fixture.log_on(user_learning_manager);
    // In the found table column 0 holds the identifier, 2 the name, 3 the description and 4 the
    // account. The tests address cells by these numbers, so a moved column has to be followed
    // throughout.
    QTableWidget* table = page.m_found_table;
    const int own = fixture.found_row("Evening class");
    QVERIFY(table->item(own, 2)->flags() & Qt::ItemIsEditable);
    // An account cell in an open row is enabled but can be neither selected nor edited, whereas
    // the cells of a shut row have no flags at all.
    QCOMPARE(table->item(own, 4)->flags(), Qt::ItemFlags(Qt::ItemIsEnabled));
    const int shared = fixture.found_row("Shared staff");
    QCOMPARE(table->item(shared, 1)->flags(), Qt::ItemFlags(Qt::NoItemFlags));
    QCOMPARE(table->item(shared, 2)->flags(), Qt::ItemFlags(Qt::NoItemFlags));
    // The shut row of two accounts says why; the own account's row says nothing.
    QCOMPARE(table->item(shared, 2)->toolTip(), page.m_spec.get_string("other_accounts_field_tooltip"));
    QVERIFY(!table->item(shared, 2)->toolTip().isEmpty());
    QVERIFY(table->item(own, 2)->toolTip().isEmpty());
    // A lower type's click on its own account cell opens no account choice.
    page.user_cell_clicked(own, 4);
    QVERIFY(!page.m_cell_combo.combo);

    // A database manager moves a group to another account in the table.
    page.clear();
    fixture.log_on(user_database_manager);
    const int row = fixture.found_row("Evening class");
    page.user_cell_clicked(row, 4);
    // The choice exists only after the click on the cell, so it is fetched here and not earlier.
    // Opening it shows the group's present account and must not count as a change, which the empty
    // queue below confirms.
    QComboBox* combo = page.m_cell_combo.combo;
    QVERIFY(combo);
    QCOMPARE(combo->currentText(), QString("Beta school"));
    QVERIFY(page.changes().isEmpty());
    combo->setCurrentIndex(combo->findText("alpha college"));
    QCOMPARE(table->item(row, 4)->text(), QString("alpha college"));
    QCOMPARE(page.changes().value(0).change_data.get_string("account_id"), account_item(2));
    // The choice goes away from the event loop and not within setCurrentIndex(), so its end has to
    // be waited for. The local pointer must not be used after the selection.
    QTRY_VERIFY_WITH_TIMEOUT(!page.m_cell_combo.combo, 20000);
}

void test_page_user_groups::sends_one_change_command()
{
    page_fixture fixture;
    dialog_answers answers;
    zv_page_user_groups& page = *fixture.m_page;
    QSignalSpy sent(&page, &zv_page_user_groups::call_to_connection_signal);
    fixture.log_on(5);
    // Typed with stray blanks and in small letters on purpose. The cell goes on showing the typed
    // text while the queue holds the tidied one, which is why the row is looked up two lines below
    // by the untidy name.
    page.m_found_table->item(fixture.found_row("Evening class"), 2)->setText("  new   name ");
    page.m_found_table->item(fixture.found_row("Everyone"), 3)->setText("all of them");
    page.m_found_table->item(fixture.found_row("  new   name "), 2)->setText("newer");
    // The argument says whether the user is asked first, and the result says whether a save is
    // under way that the caller must wait for. Here the queue is sent without a question.
    QVERIFY(page.check_for_save(false));
    QCOMPARE(sent.count(), 1);
    // Two edits of the same name leave one entry with the last value, "newer" tidied to "Newer".
    // The groups are numbered from 0 in the order they were first changed, and each lists its
    // changed keys before the values.
    QCOMPARE(sent.first().at(0).toString(),
             "<cmd>editor_user_groups_change</cmd><group0><zvid>ug-1</zvid><change_list><tag>name</tag></"
             "change_list>"
             "<change_data><name>Newer</name>\n</change_data></group0><group1><zvid>ug-2</zvid><change_list>"
             "<tag>description</tag></change_list><change_data><description>All of them</description>\n"
             "</change_data></group1>");
    QCOMPARE(sent.first().at(1).toInt(), 20000);
    QVERIFY(!page.m_save_button->isEnabled());
    // Still out: a close waits, and nothing goes twice.
    QVERIFY(page.check_for_save(false));
    QCOMPARE(sent.count(), 1);
    QVERIFY(answers.asked.isEmpty());

    // The station stays silent: at the time-out the changes and the buttons come back.
    page.m_save_queue->time_out();
    QVERIFY(page.m_save_button->isEnabled());
    QCOMPARE(page.changes().size(), 2);

    // Asked and answered No: the changes are dropped.
    page.m_found_table->item(fixture.found_row("Moved"), 3)->setText("Elsewhere");
    // Answers are set before the call that asks. This No covers the whole queue: the two changes
    // returned by the time-out and the new one are dropped together, and nothing more is sent.
    answers.buttons << QMessageBox::No;
    QVERIFY(!page.check_for_save(true));
    QCOMPARE(answers.asked.size(), 1);
    QCOMPARE(answers.asked.first().title, QString("Zovira Editor: Test station"));
    QCOMPARE(answers.asked.first().text, text("details_have_changed_warning"));
    QVERIFY(page.changes().isEmpty());
    QCOMPARE(sent.count(), 1);

    // A read-only user sends nothing and queues nothing.
    page.clear();
    fixture.log_on(4, item("read_only", "1"));
    // Goes straight to the queue, past the cells that are shut for this user, to show that the
    // page refuses the change itself and does not rely on the disabled controls.
    page.add_change_to_queue(zvid("ug", 1), "name", "Something");
    QVERIFY(page.changes().isEmpty());
    QVERIFY(!page.check_for_save(false));
}

void test_page_user_groups::shows_a_dropped_group_as_stored()
{
    page_fixture fixture;
    dialog_answers answers;
    // The answer has to be ready in advance, because the question about the refused group comes up
    // later, from the event loop, while the test is waiting.
    answers.buttons << QMessageBox::No;
    zv_page_user_groups& page = *fixture.m_page;
    fixture.log_on(5);
    const int row = fixture.found_row("Evening class");
    page.m_found_table->item(row, 2)->setText("Taken name");
    page.m_found_table->item(row, 3)->setText("Refused too");
    page.m_found_table->item(fixture.found_row("Everyone"), 3)->setText("Saved");
    QVERIFY(page.check_for_save(false));
    // The station takes the second group and refuses the first: sent again alone, then refused.
    page.update_data({"usergroups"},
                     {feed_entry(zvid("ug", 2), {"description"}, item("description", "Saved"))});
    page.data_available_slot("save_refused",
                             item("explanation", "The name is taken.") + item("notify", "usergroups"));
    page.update_data({"usergroups"}, {});
    QTRY_COMPARE_WITH_TIMEOUT(answers.asked.size(), 1, 20000);
    // The question must name the group as stored, "Evening class", since the typed name "Taken
    // name" is the one that was refused.
    QVERIFY(answers.asked.first().text.contains("Evening class"));
    QTRY_VERIFY_WITH_TIMEOUT(page.changes().isEmpty() && page.m_save_queue->refused().isEmpty(), 20000);
    // Dropped: the found row shows the stored group, the saved one keeps its new text.
    QVERIFY2(fixture.found_rows().contains("Evening class|Evening class group|Beta school"),
             qPrintable(fixture.found_rows().join('\n')));
    // Dropping the refused group must not undo its neighbour: the saved description stays although
    // both groups went out in the same command.
    QCOMPARE(page.m_found_table->item(fixture.found_row("Everyone"), 3)->text(), QString("Saved"));
}

void test_page_user_groups::drops_short_names_and_markup()
{
    page_fixture fixture;
    dialog_answers answers;
    zv_page_user_groups& page = *fixture.m_page;
    QSignalSpy sent(&page, &zv_page_user_groups::call_to_connection_signal);
    QSignalSpy messages(&page, &zv_page_user_groups::msg_display);
    fixture.log_on(5);
    // A station keeps names as plain values: a name that would end its element and add an account is
    // not queued, and the message names the character.
    page.m_found_table->item(fixture.found_row("Evening class"), 2)
        ->setText("X</name><account_id><a>any_account</a></account_id><name>");
    // Markup is refused as soon as it is entered, so the message comes before any save. The
    // placeholder in the text is filled with the offending character in quotes.
    QCOMPARE(messages.last().at(0).toString(),
             text("markup_not_allowed_warning").replace("__character__", "\"<\""));
    QVERIFY(page.changes().isEmpty());

    // A name too short goes, and an entry left empty is not sent at all.
    page.m_found_table->item(fixture.found_row("Everyone"), 2)->setText("x");
    QVERIFY(!page.check_for_save(false));
    QCOMPARE(messages.last().at(0).toString(), text("name_length_warning") + " X");
    QVERIFY(sent.isEmpty());
    // The refused name leaves its cell and the view's field; the save buttons stay usable.
    QVERIFY(fixture.found_row("Everyone") >= 0);
    QVERIFY(page.m_save_button->isEnabled());
    page.view_button_slot(zvid("ug", 1));
    page.ic_name_slot("Y");
    // The same refusal through the button of the view tab, which must also restore the form's
    // field and not only the found table.
    page.m_individual_save_button->click();
    QCOMPARE(messages.last().at(0).toString(), text("name_length_warning") + " Y");
    QCOMPARE(page.m_individual_name.m_line_edit->text(), QString("Evening class"));
    QVERIFY(page.m_individual_save_button->isEnabled());
    QVERIFY(sent.isEmpty());
}

void test_page_user_groups::edits_in_the_view_tab()
{
    page_fixture fixture;
    dialog_answers answers;
    zv_page_user_groups& page = *fixture.m_page;
    QSignalSpy messages(&page, &zv_page_user_groups::msg_display);
    fixture.log_on(5);
    page.view_button_slot(zvid("ug", 1));
    QCOMPARE(page.m_tab_widget->currentIndex(), 1);
    QCOMPARE(page.m_individual_title_label->text(), QString("Evening class"));
    // The rows follow the order of the account fields: 0 is every account, 2 "Beta school" and 3
    // "alpha college". The check marks sit in column 1.
    QTableWidget* accounts = page.m_individual_accounts.m_check_list;
    QCOMPARE(accounts->item(2, 1)->checkState(), Qt::Checked); // Beta school

    // Typed back to the stored text: nothing stays queued.
    page.ic_name_slot("evening   club ");
    QCOMPARE(page.changes().value(0).change_data.get_string("name"), QString("Evening club"));
    page.ic_name_slot("Evening class");
    QVERIFY(page.changes().isEmpty());

    // Every account is exclusive, found by its identifier whatever its row.
    accounts->item(0, 1)->setCheckState(Qt::Checked);
    QCOMPARE(accounts->item(2, 1)->checkState(), Qt::Unchecked);
    QCOMPARE(page.changes().value(0).change_data.get_string("account_id"), QString("<a>any_account</a>"));
    const int before = messages.count();
    accounts->item(3, 1)->setCheckState(Qt::Checked);
    QCOMPARE(accounts->item(3, 1)->checkState(), Qt::Unchecked);
    QCOMPARE(messages.count(), before + 1);
    QCOMPARE(messages.last().at(0).toString(), text("any_account_exclusive_warning"));
    QCOMPARE(page.changes().value(0).change_data.get_string("account_id"), QString("<a>any_account</a>"));

    // Stepping wraps around the found rows.
    page.m_save_queue->drop_queued();
    const int rows = page.m_found_table->rowCount();
    // Starts on the last row, so with five rows the step leads from row 4 to row 0.
    page.display_individual_group(page.m_found_table->item(rows - 1, 0)->text());
    page.display_next_record(true);
    QCOMPARE(page.m_individual_record.get_string("zvid"), page.m_found_table->item(0, 0)->text());

    // A learning manager sees a group of every account locked, and never edits accounts.
    page.clear();
    fixture.log_on(user_learning_manager);
    // This group is in the learning manager's list but not among the found rows, which are
    // filtered by the own account. The view therefore has to open a group by its identifier,
    // without needing a row for it.
    page.view_button_slot(zvid("ug", 2));
    QVERIFY(!page.m_individual_name.m_line_edit->isEnabled());
    QVERIFY(!page.m_individual_save_button->isEnabled());
    page.view_button_slot(zvid("ug", 1));
    QVERIFY(page.m_individual_name.m_line_edit->isEnabled());
    QCOMPARE(page.m_individual_accounts.m_check_list->item(0, 1)->flags(), Qt::ItemFlags(Qt::NoItemFlags));
}

void test_page_user_groups::shows_groups_answered_no_as_stored()
{
    page_fixture fixture;
    dialog_answers answers;
    zv_page_user_groups& page = *fixture.m_page;
    fixture.log_on(5);
    page.view_button_slot(zvid("ug", 1));
    // Fills the field and then calls the slot that queues its text, so that the form and the queue
    // agree as they would after typing.
    page.m_individual_description.m_line_edit->setText("Typed");
    page.ic_description_slot("Typed");
    // The item is kept across the answer and read again afterwards. This works only because the
    // cell's text is set back in place; a table filled anew would delete the item and leave the
    // pointer invalid.
    QTableWidgetItem* name = page.m_found_table->item(fixture.found_row("College team"), 2);
    name->setText("Typed team");
    // Leaving the view tab asks; No drops the edits, and the cells and the form still open show the
    // stored groups.
    answers.buttons << QMessageBox::No;
    page.m_tab_widget->setCurrentIndex(0);
    // Two groups were changed, one in the form and one in the table, yet a single question covers
    // both.
    QCOMPARE(answers.asked.size(), 1);
    QVERIFY(page.changes().isEmpty());
    QCOMPARE(name->text(), QString("College team"));
    QCOMPARE(page.m_found_table->item(fixture.found_row("Evening class"), 3)->text(),
             QString("Evening class group"));
    QCOMPARE(page.m_individual_description.m_line_edit->text(), QString("Evening class group"));
    QCOMPARE(page.m_tab_widget->currentIndex(), 0);
}

void test_page_user_groups::says_why_a_group_is_shut()
{
    page_fixture fixture;
    dialog_answers answers;
    zv_page_user_groups& page = *fixture.m_page;
    auto tip = [](const zv_widget& field) { return field.control()->toolTip(); };
    // A tutor: the group of two accounts is shut for its accounts, the own account's group open but
    // for its accounts list.
    fixture.log_on(user_tutor, QString(), item("learning_manager_title", "Lead"));
    page.view_button_slot(zvid("ug", 3));
    const QString shared = text("other_accounts_field_tooltip")
                               .replace("__tutor_title__", "Coach")
                               .replace("__learning_manager_title__", "Lead");
    QVERIFY(!page.m_individual_name.control()->isEnabled());
    QVERIFY2(tip(page.m_individual_name).contains(shared), qPrintable(tip(page.m_individual_name)));
    QVERIFY(tip(page.m_individual_accounts).contains(shared));
    QVERIFY(!page.m_individual_save_button->isEnabled());
    QVERIFY(page.m_individual_save_button->toolTip().contains(shared));
    // A save of the tutor's own group gives the buttons back: the shut group's Save stays shut.
    page.add_change_to_queue(zvid("ug", 1), "description", "Ours");
    QVERIFY(page.check_for_save(false));
    page.m_save_queue->time_out();
    QVERIFY(page.m_save_button->isEnabled());
    QVERIFY(!page.m_individual_save_button->isEnabled());
    QVERIFY(page.m_individual_save_button->toolTip().contains(shared));
    page.m_save_queue->drop_queued();
    page.view_button_slot(zvid("ug", 1));
    QVERIFY(page.m_individual_save_button->isEnabled());
    QVERIFY(!page.m_individual_save_button->toolTip().contains(shared));
    QVERIFY(page.m_individual_name.control()->isEnabled());
    QVERIFY(tip(page.m_individual_name).isEmpty());
    QVERIFY(tip(page.m_individual_description).isEmpty());
    // In the own group the accounts list stays shut because of the user's type and not because of
    // the group's accounts, so the tip gives a different reason than for the shared group.
    QCOMPARE(tip(page.m_individual_accounts), text("group_accounts_type_tooltip"));
    // The user's own rights, whatever the group.
    page.clear();
    fixture.log_on(user_database_manager, item("cannot_edit_user_groups", "1"));
    page.view_button_slot(zvid("ug", 1));
    QCOMPARE(tip(page.m_individual_status), text("cannot_edit_field_tooltip"));
    page.clear();
    // Read-only shuts the form even for a super user, and the tip names that right although the
    // group itself would be open.
    fixture.log_on(user_super_user, item("read_only", "1"));
    page.view_button_slot(zvid("ug", 1));
    QCOMPARE(tip(page.m_individual_linked_content), text("read_only_field_tooltip"));
}

void test_page_user_groups::lists_a_groups_members()
{
    page_fixture fixture;
    dialog_answers answers;
    zv_page_user_groups& page = *fixture.m_page;
    // The test owns this table and the page receives a bare pointer through set_users_table(), so
    // the table has to outlive any reading of it by the page.
    std::unique_ptr<zv_table> users = fixture.table("users");
    // The first word becomes the first name and the rest the last name: "Tom <b>Bold</b>" gives
    // "Tom" and "<b>Bold</b>", which the list must later show as typed and not as bold text.
    auto user = [&users](int number, const QString& username, const QString& name, const QString& groups) {
        users->amend_record(item("zvid", zvid("u", number)) + item("username", username) +
                            item("first_name", name.section(' ', 0, 0)) +
                            item("last_name", name.section(' ', 1)) + item("user_groups", groups));
    };
    const QString evening = "<g>" + zvid("ug", 1) + "</g>";
    user(1, "zed", "Zed Young", evening);
    user(2, "amy", "Amy Archer", "<g>" + zvid("ug", 3) + "</g>" + evening);
    // A group whose zvid begins with the other's is not that group.
    user(3, "tom", "Tom <b>Bold</b>", "<g>" + zvid("ug", 1) + "0</g>");
    user(4, "nobody", "No Group", QString());
    fixture.log_on(5);
    page.set_users_table(users.get());
    auto listed = [&page] {
        QStringList names;
        for (int i = 0; i < page.m_members_list->count(); ++i)
            names << page.m_members_list->item(i)->text();
        return names;
    };

    // Before a group is shown, none; then the group's users by name, as plain text.
    QCOMPARE(page.m_members_list->count(), 0);
    QCOMPARE(page.m_members_label->text(), text("individual_members_label"));
    page.view_button_slot(zvid("ug", 1));
    // Amy comes first although her record was added second, so the order is by name and not by
    // position in the table.
    QCOMPARE(listed(), QStringList({"Amy Archer (amy)", "Zed Young (zed)"}));
    QCOMPARE(page.m_members_label->text(), text("individual_members_counted").replace("%n", "2"));
    QVERIFY(page.m_members_list->isVisibleTo(page.m_tab_widget->widget(1)));

    // A click opens the member on the users page.
    QSignalSpy links(&page, &zv_page_user_groups::user_link);
    // The second item is Zed, whose identifier ends in 1. A link built from the position in the
    // list would name the wrong user.
    page.member_clicked(page.m_members_list->item(1));
    QCOMPARE(links.size(), 1);
    QCOMPARE(links.first().at(0).toString(), "user:" + zvid("u", 1));

    // A user who joins the shown group through the feed is listed; a change of other keys reads nothing.
    users->amend_record(item("zvid", zvid("u", 3)) + item("username", "tom") + item("first_name", "Tom") +
                        item("last_name", "<b>Bold</b>") + item("user_groups", evening));
    // The table already has Tom in the group at this point, but the entry names only another key.
    // The count of two proves that the list was not read again; the next entry, naming
    // user_groups, brings him in.
    page.update_data({"users"}, {feed_entry(zvid("u", 3), {"extra_time"}, item("extra_time", "5"))});
    QCOMPARE(listed().size(), 2);
    page.update_data({"users"}, {feed_entry(zvid("u", 3), {"user_groups"}, item("user_groups", evening))});
    QCOMPARE(listed(), QStringList({"Amy Archer (amy)", "Tom <b>Bold</b> (tom)", "Zed Young (zed)"}));

    // A group without members says so.
    page.view_button_slot(zvid("ug", 4));
    QVERIFY(listed().isEmpty());
    QCOMPARE(page.m_members_label->text(), text("individual_members_none"));

    // Many users are read in slices from the event loop: the page answers meanwhile and says how far
    // it is; another group opened meanwhile ends the first reading.
    page.m_members_slice_rows = 1;
    page.view_button_slot(zvid("ug", 1));
    QVERIFY(listed().isEmpty());
    QCOMPARE(page.m_members_label->text(),
             text("individual_members_reading").replace("%done", "1").replace("%rows", "4"));
    page.view_button_slot(zvid("ug", 3));
    QTRY_COMPARE_WITH_TIMEOUT(listed(), QStringList({"Amy Archer (amy)"}), 20000);
    // Gives any step left over from the first group time to run. If that reading had not ended,
    // its users would now turn up in the list of the second group.
    QTest::qWait(20);
    QCOMPARE(listed(), QStringList({"Amy Archer (amy)"}));

    // A new search closes the group, and its list.
    page.find_user_groups_slot();
    QVERIFY(listed().isEmpty());
    QCOMPARE(page.m_members_label->text(), text("individual_members_label"));
}

void test_page_user_groups::shows_only_its_own_history()
{
    page_fixture fixture;
    dialog_answers answers;
    zv_page_user_groups& page = *fixture.m_page;
    QSignalSpy sent(&page, &zv_page_user_groups::call_to_connection_signal);
    fixture.log_on(5, QString(), item("date_format_long_no_day", "yyyy-MM-dd"));
    // No group is on view yet, so there is nothing to ask the history of and no command may go
    // out.
    page.show_change_history_slot();
    QVERIFY(sent.isEmpty());
    page.view_button_slot(zvid("ug", 1));
    page.show_change_history_slot();
    QCOMPARE(sent.last().at(0).toString(),
             QString("<cmd>send_change_history</cmd><type>usergroups</type><zvid>ug-1</zvid>"));
    QCOMPARE(sent.last().at(1).toInt(), 20000);
    QTableWidget* history = page.m_change_history.m_history_table;
    // One row is there before any answer has come. The count of 1 after the next answer therefore
    // means that it was ignored.
    QCOMPARE(history->rowCount(), 1);

    const QString entry =
        "<change><in_id>u-9</in_id><in_first_name>Ann</in_first_name><in_last_name>Lee</in_last_name>"
        "<in_username>ann</in_username><change_date>20260102030405</change_date><tag>name</tag>"
        "<tag>status</tag></change>";
    // An answer can arrive after the user has moved on, so it is matched by its identifier: this
    // one is for ug-2 while ug-1 is on view.
    page.data_available_slot("change_history_data", "<zvid>ug-2</zvid>" + entry);
    QCOMPARE(history->rowCount(), 1);
    // Two entries give exactly two rows, so an answer replaces what was there. Of the stored
    // moment 20260102030405 only the date is shown, in the format from the settings: 2026-01-02.
    page.data_available_slot("change_history_data", "<zvid>ug-1</zvid>" + entry + entry);
    QCOMPARE(history->rowCount(), 2);
    QCOMPARE(history->item(0, 0)->text(), QString("Ann Lee (ann)"));
    QCOMPARE(history->item(0, 0)->toolTip(), QString("u-9"));
    QCOMPARE(history->item(0, 1)->text(), QString("2026-01-02"));
    QCOMPARE(history->item(0, 2)->text(), QString("Name, Status"));
}

void test_page_user_groups::edits_many_groups_and_exports()
{
    page_fixture fixture;
    dialog_answers answers;
    zv_page_user_groups& page = *fixture.m_page;
    QSignalSpy sent(&page, &zv_page_user_groups::call_to_connection_signal);
    QSignalSpy messages(&page, &zv_page_user_groups::msg_display);
    fixture.log_on(5);

    choose(page.m_global_edit_what, "set_status");
    choose(page.m_global_edit_range, "selected");
    // With the range set to selected rows and none selected, the page only warns. The count of two
    // questions further down includes none from this attempt.
    page.global_edit_button_slot(true);
    QCOMPARE(messages.last().at(0).toString(),
             text("global_edit_number_of_selected_groups_affected_warning"));

    // Every found row, to a status that one group has already.
    fixture.m_groups->amend_record(
        group(4, "College team", account_item(2)).replace(item("status", "1"), item("status", "0")));
    choose(page.m_global_edit_range, "all");
    choose(page.m_global_edit_status, "0");
    page.global_edit_button_slot(true);
    QCOMPARE(answers.asked.size(), 2);
    // The first number is the groups in range, the second those that really change: five found,
    // one of them already at status 0, four to save.
    QCOMPARE(answers.asked.at(0).text, "5 " + text("global_edit_number_of_groups_affected_warning"));
    QCOMPARE(answers.asked.at(1).text, "4 " + text("global_edit_groups_save_warning"));
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.first().at(0).toString().count("<tag>status</tag>"), 4);
    QVERIFY(!sent.first().at(0).toString().contains("ug-4"));

    // A learning manager reaches only groups of exactly the own account.
    page.clear();
    fixture.log_on(user_learning_manager, item("global_edit", "1"));
    choose(page.m_global_edit_what, "add_linked_content");
    choose(page.m_global_edit_range, "all");
    choose(page.m_global_edit_linked_content, zvid("c", 1));
    answers.asked.clear();
    // Yes to the range, No to saving at once. This No leaves the change in the queue, where the
    // check below finds it, unlike the No in check_for_save(), which drops it.
    answers.buttons = {QMessageBox::Yes, QMessageBox::No};
    page.global_edit_button_slot(true);
    // "Shared staff" is among the found rows but has a second account, so only "Evening class"
    // counts. The text for a single group is a separate one.
    QCOMPARE(answers.asked.value(0).text, "1 " + text("global_edit_number_of_groups_affected_warning_one"));
    QCOMPARE(page.changes().value(0).change_data.get_string("linked_content"), "<c>" + zvid("c", 1) + "</c>");

    // Export writes the rows as shown, UTF-8 without a byte-order mark.
    const QString path = fixture.m_home.path() + "/export.txt";
    answers.paths << path;
    choose(page.m_global_edit_what, "export_list_as_text");
    page.global_edit_button_slot(true);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("Name\tDescription\tAccount\n\n"));
    // The heading and the blank line after it make two line ends, and each row adds one. Two rows,
    // for example, give four, so a line break inside a value would be noticed.
    QCOMPARE(bytes.count('\n'), 2 + page.m_found_table->rowCount());
    QVERIFY(bytes.contains("Evening class\tEvening class group\tBeta school\n"));
    // Only the suggested name is checked here; the file itself went to the path given as the
    // answer.
    QCOMPARE(answers.asked.last().folder, zv_string().find_folder(folder_desktop) + "user_groups.txt");
}

void test_page_user_groups::follows_the_change_feed()
{
    page_fixture fixture;
    dialog_answers answers;
    zv_page_user_groups& page = *fixture.m_page;
    QSignalSpy messages(&page, &zv_page_user_groups::msg_display);
    fixture.log_on(user_learning_manager);
    page.view_button_slot(zvid("ug", 1));
    // An edit that is queued but not saved. The feed below brings another description for the same
    // group, and the user's own text has to survive it.
    page.ic_description_slot("typed here");
    const int groups = page.m_group_list.size();
    messages.clear();

    QStringList many;
    // Fills the entry with 500 tags so that the description added afterwards is the 501st. The new
    // status is taken, but the description "Not read" must not be.
    for (int i = 0; i < 500; ++i)
        many << "status";
    many << "description";
    // The two lists are read side by side, and the last name has no entry to go with it, so the
    // page must cope with lists of different lengths. The empty tag in the first entry has to be
    // passed over as well.
    page.update_data(
        {"usergroups", "usergroups", "usergroups", "usergroups", "accounts", "users", "usergroups"},
        {feed_entry(zvid("ug", 1), {"name", "", "description"},
                    item("name", "Late class") + item("description", "X")),
         feed_entry(zvid("ug", 9), {"create"}, group(9, "Foreign", account_item(2))),
         feed_entry(zvid("ug", 2), {"create", "name"}, group(2, "Everyone again", "<a>any_account</a>")),
         feed_entry(zvid("ug", 3), many, item("status", "0") + item("description", "Not read")),
         feed_entry(zvid("ac", 1), {"name"}, item("name", "Beta academy")),
         feed_entry(zvid("u", 1), {"name"}, item("name", "Nobody"))});

    // A known group is replaced, another account's new group stays out, and 500 tags are the most.
    QCOMPARE(page.m_group_list.size(), groups);
    // The renamed account reaches the row of a group that was itself renamed in the same call, so
    // the account column must not keep the name it was first filled with.
    QCOMPARE(page.m_found_table->item(fixture.found_row("Late class"), 4)->text(), QString("Beta academy"));
    QCOMPARE(page.m_individual_title_label->text(), QString("Late class"));
    QCOMPARE(page.changes().value(0).change_data.get_string("description"), QString("Typed here"));
    QCOMPARE(page.m_find_account.m_combo_box->itemText(0), QString("Beta academy"));
    for (const s_usergroup_details& group : qAsConst(page.m_group_list)) {
        // This entry announced a creation for an identifier already in the list. It has to replace
        // that group; adding it would make the list longer than before.
        if (group.zvid == zvid("ug", 2))
            QCOMPARE(group.name, QString("Everyone again"));
        if (group.zvid == zvid("ug", 3)) {
            QCOMPARE(group.status, 0);
            QCOMPARE(group.description, QString("Shared staff group"));
            QCOMPARE(group.account_text, text("multiple_accounts_label"));
        }
    }
    QVERIFY(messages.isEmpty());

    // A deletion carries no data, so the identifier alone has to be enough to remove the group.
    page.update_data({"usergroups"}, {feed_entry(zvid("ug", 1), {"delete_record"}, QString())});
    QCOMPARE(page.m_group_list.size(), groups - 1);
}

// Select All and Delete as a user presses them, through the main window's Edit menu that holds them.
void test_page_user_groups::empties_the_chosen_create_cells_in_the_main_window()
{
    page_fixture fixture;
    dialog_answers answers;
    zv_page_user_groups& page = *fixture.m_page;
    fixture.log_on(5);
    // A tab widget can only switch to one of its own pages, so this relies on the create table
    // being a direct child of its page.
    page.m_tab_widget->setCurrentWidget(page.m_create_table->parentWidget());
    QCOMPARE(zv_emptied_create_cells(&page, page.m_create_table, 2, {2, 3}), (QStringList{"|", "|"}));
}

void test_page_user_groups::creates_groups_after_checking_rows()
{
    page_fixture fixture;
    dialog_answers answers;
    zv_page_user_groups& page = *fixture.m_page;
    QSignalSpy sent(&page, &zv_page_user_groups::call_to_connection_signal);
    QSignalSpy messages(&page, &zv_page_user_groups::msg_display);
    fixture.log_on(5);
    QTableWidget* table = page.m_create_table;
    // A super user starts without an account selected, and that is checked before the rows are
    // looked at.
    page.create_user_groups_slot();
    QCOMPARE(messages.last().at(0).toString(), text("create_select_account_warning"));

    choose(page.m_create_account, zvid("ac", 1));
    // In the create table, too, column 2 is the name and 3 the description. Cells that were never
    // set have no item, and the missing descriptions must count as empty.
    table->setRowCount(3);
    table->setItem(0, 2, new QTableWidgetItem("  sales  team "));
    table->setItem(1, 2, new QTableWidgetItem("x"));
    table->setItem(2, 3, new QTableWidgetItem("<b>bold</b>"));
    table->setItem(2, 2, new QTableWidgetItem("Markup"));
    page.create_user_groups_slot();
    // One bad row holds back the whole command, including the good first row. The check has still
    // tidied that row's name in place, as the text "Sales team" below shows.
    QVERIFY(sent.isEmpty());
    QCOMPARE(messages.last().at(0).toString(), text("create_problems_warning"));
    QCOMPARE(table->item(1, 2)->background().color(), QColor("#ff8888"));
    QCOMPARE(table->item(1, 2)->toolTip(), text("name_too_short_warning"));
    QCOMPARE(table->item(2, 3)->background().color(), QColor("#ff8888"));
    QCOMPARE(table->item(0, 2)->text(), QString("Sales team"));

    // A name already in use is not an error but a doubt: the cell turns yellow instead of red and
    // the user decides. No sends nothing, and Yes sends the same rows unchanged.
    table->item(1, 2)->setText("evening class");
    table->item(2, 3)->setText("plain");
    answers.buttons << QMessageBox::No;
    page.create_user_groups_slot();
    QCOMPARE(table->item(1, 2)->background().color(), QColor(Qt::yellow));
    QVERIFY(sent.isEmpty());

    answers.buttons << QMessageBox::Yes;
    page.create_user_groups_slot();
    QCOMPARE(sent.count(), 1);
    // The expected element for one group. An empty description is still sent as an empty element,
    // and new groups have status 1.
    const QString block =
        "<user_group>\n\t<name>%1</name>\n\t<description>%2</description>\n\t<account_id><a>" +
        zvid("ac", 1) + "</a></account_id>\n\t<status>1</status>\n</user_group>";
    QCOMPARE(sent.first().at(0).toString(), "<cmd>editor_new_user_groups</cmd>" +
                                                block.arg("Sales team", "") + block.arg("Evening class", "") +
                                                block.arg("Markup", "Plain"));
    // The button stays shut until the station has answered, so that the same rows cannot be sent
    // twice.
    QVERIFY(!page.m_create_button->isEnabled());

    // The count equals the number of rows sent, so the table goes back to a single empty row.
    page.data_available_slot("new_user_groups_feedback", "<group_counter>3</group_counter>");
    QCOMPARE(messages.last().at(0).toString(), "3 " + text("create_all_user_groups_created_message"));
    QCOMPARE(table->rowCount(), 1);
    QVERIFY(page.m_create_button->isEnabled());

    // The table grows by a click in its last row, to 1000 rows at most.
    table->setRowCount(999);
    // Row 998 is the last of 999, so the click adds one. Row 999 is then the last of 1000, where
    // the limit holds.
    page.create_cell_clicked(998, 2);
    QCOMPARE(table->rowCount(), 1000);
    page.create_cell_clicked(999, 2);
    QCOMPARE(table->rowCount(), 1000);
}

void test_page_user_groups::keeps_the_rows_not_created()
{
    page_fixture fixture;
    dialog_answers answers;
    zv_page_user_groups& page = *fixture.m_page;
    QSignalSpy sent(&page, &zv_page_user_groups::call_to_connection_signal);
    QSignalSpy messages(&page, &zv_page_user_groups::msg_display);
    fixture.log_on(5);
    choose(page.m_create_account, zvid("ac", 1));
    QTableWidget* table = page.m_create_table;
    // Rows in the order sent, an empty row among them; the station took the first two.
    const QStringList names = {"First group", "", "Second group", "Third group", "Fourth group"};
    table->setRowCount(names.size());
    for (int row = 0; row < names.size(); ++row)
        table->setItem(row, 2, new QTableWidgetItem(names.at(row)));
    page.create_user_groups_slot();
    QCOMPARE(sent.count(), 1);

    // The count refers to the rows sent, not to rows of the table. With row 1 empty, the two
    // created groups are rows 0 and 2. Removing rows 0 and 1 instead would keep "Second group" and
    // send it a second time.
    page.data_available_slot("new_user_groups_feedback",
                             "<group_counter>2</group_counter><groups_not_created>2</groups_not_created>");
    QStringList left;
    for (int row = 0; row < table->rowCount(); ++row) {
        // A cell may have no item at all, so the pointer is tested before its text is read. Empty
        // rows are passed over because only the groups left to create matter.
        if (table->item(row, 2) && !table->item(row, 2)->text().isEmpty())
            left << table->item(row, 2)->text();
    }
    QCOMPARE(left, (QStringList{"Third group", "Fourth group"}));
    QCOMPARE(messages.last().at(0).toString(), "2 " + text("create_all_user_groups_created_message") + " 2 " +
                                                   text("create_user_groups_left_message"));
    QVERIFY(page.m_create_button->isEnabled() && table->isEnabled());

    // The rest go with the next creation.
    page.create_user_groups_slot();
    QCOMPARE(sent.count(), 2);
    QVERIFY(sent.last().at(0).toString().contains("<name>Third group</name>"));
    QVERIFY(!sent.last().at(0).toString().contains("<name>First group</name>"));
}

void test_page_user_groups::shows_its_tabs_on_screen()
{
    page_fixture fixture;
    dialog_answers answers;
    zv_page_user_groups& page = *fixture.m_page;
    fixture.log_on(5);
    // Three steps lead from level 0 to 3, the highest for a super user, where the global edit line
    // is shown.
    page.find_hide_show_plus_slot(true);
    page.find_hide_show_plus_slot(true);
    page.find_hide_show_plus_slot(true);
    // The search field's picture is found from the program folder, as in the installed program.
    const QString before = QDir::currentPath();
    QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR "/bin"));
    page.show();
    // Visibility and the grabs below depend on a window that is really shown, so the test waits
    // for the window system first.
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const QString folder = QStringLiteral(ZV_BINARY_DIR "/tests/usergroups_grabs/");
    QDir().mkpath(folder);
    QVERIFY(page.grab().save(folder + "find.png"));
    // One magnifier at the field's right end, and none behind the text.
    const QImage field = page.m_find_name.m_line_edit->grab().toImage();
    // The current folder belongs to the whole process, so it is set back once the field has been
    // drawn with its picture.
    QDir::setCurrent(before);
    // True if the columns from the first up to but not including the second have a single colour.
    // Four pixels at the top and bottom are left out so that the field's frame does not count as
    // content.
    const auto uniform = [&field](int from, int to) {
        for (int x = from; x < to; ++x) {
            for (int y = 4; y < field.height() - 4; ++y) {
                if (field.pixel(x, y) != field.pixel(from, 4))
                    return false;
            }
        }
        return true;
    };
    // Keeps the two ranges apart and within the picture: at a width of 61 the left one covers
    // columns 4 to 29 and the right one 43 to 57. The left half is plain only because no search
    // text is typed.
    QVERIFY(field.width() > 60);
    QVERIFY(uniform(4, field.width() / 2));
    QVERIFY(!uniform(field.width() - 18, field.width() - 3));
    QVERIFY(page.m_found_table->isVisible());
    QVERIFY(page.m_global_edit_button.m_push_button->isVisible());
    QVERIFY(page.m_found_table->cellWidget(0, 5)->isVisible());
    page.view_button_slot(zvid("ug", 1));
    QVERIFY(page.grab().save(folder + "view.png"));
    QVERIFY(page.m_individual_name.m_line_edit->isVisible());
    // This list starts folded away and appears with the show button. isVisible() is also false for
    // a widget on a tab that is not current, so the check on the name field just before shows that
    // the view tab is in front.
    QVERIFY(!page.m_individual_linked_content.m_check_list->isVisible());
    page.individual_show_button_slot(true);
    QVERIFY(page.m_individual_linked_content.m_check_list->isVisible());
    page.m_tab_widget->setCurrentIndex(2);
    QVERIFY(page.grab().save(folder + "create.png"));
    QVERIFY(page.m_create_table->isVisible());
    QVERIFY(page.m_create_table->isColumnHidden(1));
}

// Supplies main() with the application object that widgets need. The class is declared in a source
// file, so its generated moc code has to be included below for the slots to be found.
QTEST_MAIN(test_page_user_groups)
#include "test_page_user_groups.moc"
