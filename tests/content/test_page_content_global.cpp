// The content page's global edits of found records, the export of the found list and the creation of
// content, offscreen on local tables.
#include "content_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

using namespace content_test;

namespace {

// Six records picked so that the edits have something to leave out. The two numbers are type and
// status: types 0 course, 1 exam, 2 survey, 3 lesson; status 0 inactive, 1 active. c-pub and
// c-survey carry version0 and so count as published. c-two belongs to both accounts, so a search
// for ac-1 finds it too, while c-far belongs to ac-2 alone. The tests call this before the log-on,
// which hands the records to the page.
void add_records(page_fixture& fixture)
{
    fixture.add(content("c-pub", "Published exam", 1, 0, account_item("ac-1"), item("version0", "x")));
    fixture.add(content("c-new", "Never published exam", 1, 0, account_item("ac-1")));
    fixture.add(content("c-survey", "Published survey", 2, 0, account_item("ac-1"), item("version0", "x")));
    fixture.add(content("c-course", "Main course", 0, 1, account_item("ac-1")));
    fixture.add(content("c-two", "Two owners", 3, 1, account_item("ac-1") + account_item("ac-2")));
    fixture.add(content("c-far", "Far exam", 1, 0, account_item("ac-2")));
}

// Picks an entry by its stored data, not by its shown text, so the choice doesn't depend on the
// language. A failed check here leaves this helper but not the calling test, which carries on with
// its next line.
void choose(zv_widget& field, const QString& value)
{
    QVERIFY(field.m_combo_box);
    const int index = field.m_combo_box->findData(value);
    // findData gives -1 for an unknown value, and setting that index would silently clear the
    // choice. The message names the value that was not offered.
    QVERIFY2(index >= 0, qPrintable(value));
    field.m_combo_box->setCurrentIndex(index);
}

// Ticks rows as a user would, through the check box in column 1. Each row is looked up by record
// name just before it is ticked, so the order of the list doesn't matter.
void tick(page_fixture& fixture, const QStringList& names)
{
    for (const QString& name : names) {
        const int row = fixture.found_row(name);
        QVERIFY(row >= 0);
        fixture.m_page->m_found_table->item(row, 1)->setCheckState(Qt::Checked);
    }
}

// Reads the changes still waiting on the page as "zvid=value" for one tag, such as "c-course=0"
// for status. Changes without that tag are skipped, and the list is sorted so that a comparison
// doesn't depend on the order in which they were queued.
QStringList queued(const zv_page_content& page, const QString& tag)
{
    QStringList list;
    for (const s_change& change : page.changes())
        if (change_tags(change).contains(tag))
            list << change.zvid + "=" + change.change_data.get_string(tag);
    list.sort();
    return list;
}

} // namespace

// Each slot builds its own page_fixture, so no state passes from one test to the next. QtTest runs
// a slot once for each row of the slot with the same name and _data added.
class test_page_content_global : public QObject
{
    Q_OBJECT

private slots:
    void shows_the_form_at_the_top_level_only();
    void changes_many_records_data();
    void changes_many_records();
    void warns_when_nothing_is_in_range();
    void keeps_the_changes_queued_on_no();
    void counts_a_record_of_two_courses_once();
    void exports_the_ticked_rows();
    void creates_each_type_data();
    void creates_each_type();
    void shows_the_created_record_once_the_feed_brings_it();
    void gives_the_create_button_back_after_a_lost_reply();
    void skips_the_rows_the_user_may_not_edit();
};

void test_page_content_global::shows_the_form_at_the_top_level_only()
{
    page_fixture fixture;
    add_records(fixture);
    // User type 4 is a database manager. The global_edit setting goes in with the log-on, before
    // the form's state is examined.
    fixture.log_on(4, item("global_edit", "1"));
    zv_page_content& page = fixture.page();
    // The level is set by hand to one step below the top, and the display has to be adjusted
    // afterwards to follow it. One press of plus then goes from 2 to 3, where the form comes on.
    page.m_find_advanced_detail = 2;
    page.adjust_find_display();
    QVERIFY(!page.m_global_edit_button.is_enabled());
    page.find_hide_show_plus_slot(true);
    QCOMPARE(page.m_find_advanced_detail, 3);
    QVERIFY(page.m_global_edit_button.is_enabled());
    QVERIFY(page.m_global_edit_status.is_enabled());
    // The form starts with the status edit chosen, so the status value is open and the type value
    // is not. Choosing set_type swaps the two.
    QVERIFY(!page.m_global_edit_type.is_enabled());
    choose(page.m_global_edit_what, "set_type");
    QVERIFY(page.m_global_edit_type.is_enabled());
    QVERIFY(!page.m_global_edit_status.is_enabled());
    choose(page.m_global_edit_what, "export_list_as_text");
    // An export needs no new value, so all four value fields have to be off.
    for (zv_widget* field : {&page.m_global_edit_status, &page.m_global_edit_type,
                             &page.m_global_edit_account, &page.m_global_edit_development_status})
        QVERIFY(!field->is_enabled());
    // The account choice offers a database manager every account.
    QCOMPARE(page.m_global_edit_account.m_combo_box->count(), 3);
}

void test_page_content_global::changes_many_records_data()
{
    // type is the user type, what and value are the choices made in the form, tag is the record
    // tag they write. changed lists the records expected to be sent, sorted, as "zvid=value".
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QStringList>("changed");
    // Of the five records found for ac-1, c-course and c-two are active already and c-new has no
    // published version, which leaves two to change.
    QTest::newRow("activate the published only") << 5 << "set_status"
                                                 << "1"
                                                 << "status" << QStringList{"c-pub=1", "c-survey=1"};
    // c-new and c-two have no published version and stay out. c-course has none either, but a
    // course may be closed without one.
    QTest::newRow("close all but the unpublished")
        << 5 << "set_status"
        << "2"
        << "status" << QStringList{"c-course=2", "c-pub=2", "c-survey=2"};
    // c-two is left out because it has type 3 already. c-course is left out because a type 4 user
    // may not turn a course into something else; the next row shows that a type 5 user may.
    QTest::newRow("type below a super user") << 4 << "set_type"
                                             << "3"
                                             << "c_type" << QStringList{"c-new=3", "c-pub=3", "c-survey=3"};
    QTest::newRow("type by a super user")
        << 5 << "set_type"
        << "3"
        << "c_type" << QStringList{"c-course=3", "c-new=3", "c-pub=3", "c-survey=3"};
    // The new account replaces the whole list: c-two goes from two accounts to ac-2 alone. None of
    // the five had exactly that list before, so all of them change.
    QTest::newRow("one account for all")
        << 5 << "set_account"
        << "ac-2"
        << "account_id"
        << QStringList{"c-course=<a>ac-2</a>", "c-new=<a>ac-2</a>", "c-pub=<a>ac-2</a>",
                       "c-survey=<a>ac-2</a>", "c-two=<a>ac-2</a>"};
    // The development stage depends neither on publication nor on type, so all five found records
    // take it.
    QTest::newRow("development stage")
        << 5 << "set_development_status"
        << "review"
        << "development_status"
        << QStringList{"c-course=review", "c-new=review", "c-pub=review", "c-survey=review", "c-two=review"};
}

// Runs one edit over all found records and checks it at three points: the count of records in
// range, the count that would really change, and the changes sent. The two counts differ whenever
// a record holds the value already or may not take it.
void test_page_content_global::changes_many_records()
{
    QFETCH(int, type);
    QFETCH(QString, what);
    QFETCH(QString, value);
    QFETCH(QString, tag);
    QFETCH(QStringList, changed);
    page_fixture fixture;
    add_records(fixture);
    dialog_answers answers;
    // The first Yes accepts the number of records in range, the second agrees to send the changes
    // now.
    answers.buttons = {QMessageBox::Yes, QMessageBox::Yes};
    fixture.log_on(type, item("global_edit", "1"));
    zv_page_content& page = fixture.page();
    // The record of the other account is no row a database manager may skip: search the own account.
    page.find_hide_show_plus_slot(true);
    // Each press opens the find form one level further, as from 2 to 3 in the first test. The
    // search by account and the global edit are used after that.
    page.find_hide_show_plus_slot(true);
    page.find_hide_show_plus_slot(true);
    // c-two is found as well, because ac-1 is one of its two accounts. c-far drops out, which
    // leaves five records.
    choose(page.m_find_account, "ac-1");
    page.find_content_slot();
    // The spy starts after the search, so it counts just what the edit sends.
    QSignalSpy sent(&page, &zv_page_content::call_to_connection_signal);
    choose(page.m_global_edit_what, what);
    choose(page.m_global_edit_range, "all");
    // The value must go into the field that belongs to the chosen edit. The last branch stands for
    // set_development_status, the one remaining choice in the data table.
    zv_widget* field = what == "set_status"    ? &page.m_global_edit_status
                       : what == "set_type"    ? &page.m_global_edit_type
                       : what == "set_account" ? &page.m_global_edit_account
                                               : &page.m_global_edit_development_status;
    choose(*field, value);
    page.global_edit_button_slot(true);
    QCOMPARE(answers.asked.size(), 2);
    // The space after the number matters: without it a text starting with 50 would pass as 5.
    QVERIFY(answers.asked.at(0).text.startsWith("5 "));
    // In the first data row this is "2 ", as five records are in range but two would change.
    QVERIFY(answers.asked.at(1).text.startsWith(QString::number(changed.size()) + " "));
    // All the changes travel in one call, not one call for each record.
    QCOMPARE(sent.size(), 1);
    QStringList in_flight;
    // After the second Yes the changes are looked for among those in flight, no longer among those
    // queued, because they have been sent but not answered.
    for (const s_change& change : page.in_flight())
        in_flight << change.zvid + "=" + change.change_data.get_string(tag);
    in_flight.sort();
    QCOMPARE(in_flight, changed);
}

// Goes through three ways for an edit to come to nothing: no row ticked, no ticked record that
// would change, and an empty found list. Each has its own warning.
void test_page_content_global::warns_when_nothing_is_in_range()
{
    page_fixture fixture;
    add_records(fixture);
    dialog_answers answers;
    fixture.log_on(5);
    zv_page_content& page = fixture.page();
    QSignalSpy messages(&page, &zv_page_content::msg_display);
    // Nothing has been ticked yet, so the range is empty and the warning comes without a question.
    choose(page.m_global_edit_range, "selected");
    page.global_edit_button_slot(true);
    QCOMPARE(messages.last().at(0).toString(),
             text("global_edit_number_of_selected_content_affected_warning"));

    // Every ticked record already holds the value.
    tick(fixture, {"Published exam", "Never published exam"});
    // Both ticked records are inactive, so setting status 0 would change neither.
    choose(page.m_global_edit_status, "0");
    page.global_edit_button_slot(true);
    // One question in all: the count of the two ticked records. The empty range above asked
    // nothing, and the question about sending isn't reached when no record would change.
    QCOMPARE(answers.asked.size(), 1);
    QCOMPARE(messages.last().at(0).toString(), text("global_edit_content_none_affected_warning"));
    QVERIFY(page.changes().isEmpty());

    if (QLineEdit* name = page.m_find_name.m_line_edit)
        name->setText("nothing like it");
    // The range is still "selected" here. With no record found, the warning is nevertheless the
    // one about the found list, not the one about missing ticks.
    page.find_content_slot();
    page.global_edit_button_slot(true);
    QCOMPARE(messages.last().at(0).toString(), text("global_edit_number_of_found_content_affected_warning"));
}

// A No to the second question doesn't throw the edit away. The changes stay queued on the page,
// show in the table and go out with the next save.
void test_page_content_global::keeps_the_changes_queued_on_no()
{
    page_fixture fixture;
    add_records(fixture);
    dialog_answers answers;
    answers.buttons = {QMessageBox::Yes, QMessageBox::No};
    fixture.log_on(5);
    zv_page_content& page = fixture.page();
    QSignalSpy sent(&page, &zv_page_content::call_to_connection_signal);
    choose(page.m_global_edit_range, "selected");
    tick(fixture, {"Main course", "Two owners"});
    // Both records are active, so both change. The unpublished c-two is no exception here: it may
    // be set to inactive, though the rows above show that it can't be closed.
    choose(page.m_global_edit_status, "0");
    page.global_edit_button_slot(true);
    QVERIFY(sent.isEmpty());
    QCOMPARE(queued(page, "status"), QStringList({"c-course=0", "c-two=0"}));
    // The table shows the queued values.
    QCOMPARE(page.m_found_table->item(fixture.found_row("Main course"), 4)->text(),
             text("status_inactive_name"));
    // The ordinary save button sends what the global edit left behind, again in one call.
    page.save_button_slot();
    QCOMPARE(sent.size(), 1);
    QVERIFY(sent.at(0).at(0).toString().contains("<zvid>c-course</zvid>"));
}

// Sorted by course, a record shows once under each course that links to it. The edit has to count
// records, not rows, or its first question would give too high a number.
void test_page_content_global::counts_a_record_of_two_courses_once()
{
    page_fixture fixture;
    add_records(fixture);
    // Both new courses link to c-pub through linked_content, so c-pub gets two rows.
    for (const QString& course : {QString("First"), QString("Second")})
        fixture.add(content("c-" + course, course + " course", 0, 1, account_item("ac-1"),
                            item("linked_content", item("c", "c-pub"))));
    dialog_answers answers;
    // No to the second question keeps the edit from being sent; the count in the first question is
    // what matters here.
    answers.buttons = {QMessageBox::Yes, QMessageBox::No};
    fixture.log_on(5);
    zv_page_content& page = fixture.page();
    page.m_find_sort_by_course.m_check_box->setCheckState(Qt::Checked);
    QTableWidget* table = page.m_found_table;
    int listed = 0;
    // A set, so the two rows of c-pub add one entry. Its size is the number the page should ask
    // about.
    QSet<QString> records;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QString zvid = table->item(row, 0)->text();
        listed += zvid == "c-pub" ? 1 : 0;
        // Rows without a zvid stand for no record, and rows without item flags are locked. The
        // zvid is tested first, so column 1 is read on record rows only.
        if (!zvid.isEmpty() && table->item(row, 1)->flags() != Qt::NoItemFlags)
            records << zvid;
    }
    QCOMPARE(listed, 2);
    choose(page.m_global_edit_range, "all");
    choose(page.m_global_edit_status, "0");
    page.global_edit_button_slot(true);
    QVERIFY(!answers.asked.isEmpty());
    // Compares the first word of the question as a whole, so 8 can't pass for 80.
    QCOMPARE(answers.asked.at(0).text.section(' ', 0, 0), QString::number(records.size()));
}

// A tutor, type 2, can export without the global_edit setting. Only the ticked rows are written,
// as lines of fields separated by tabs.
void test_page_content_global::exports_the_ticked_rows()
{
    page_fixture fixture;
    add_records(fixture);
    dialog_answers answers;
    // This path is the answer to the save dialog, so no real dialog has to be used.
    answers.save_path = fixture.m_folder.path() + "/list.txt";
    fixture.log_on(2);
    zv_page_content& page = fixture.page();
    choose(page.m_global_edit_what, "export_list_as_text");
    choose(page.m_global_edit_range, "selected");
    tick(fixture, {"Main course", "Published exam"});
    page.global_edit_button_slot(true);
    QFile file(answers.save_path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(file.readAll());
    // Already in sorted order, to match the sorted lines below. c-pub is written as inactive
    // although it has a published version, since the column holds its status.
    QStringList expected = {"Main course\tCourse\tActive\tBeta school",
                            "Published exam\tExam\tInactive\tBeta school"};
    QStringList lines = written.split('\n');
    QCOMPARE(lines.mid(0, 2), QStringList({"Name\tType\tStatus\tOrganization", ""}));
    // Heading, empty line, two records, and the empty piece that split leaves after the last line
    // break make five.
    QCOMPARE(lines.size(), 5);
    QVERIFY(lines.last().isEmpty());
    lines = lines.mid(2, 2);
    // The order of the rows in the file is not under test, so it is taken out of the comparison.
    lines.sort();
    QCOMPARE(lines, expected);
    // The save dialog is the one thing asked. An export changes no record, so neither of the
    // edit's two questions appears.
    QCOMPARE(answers.asked.size(), 1);
    QCOMPARE(answers.asked.at(0).kind, modal_save_file);
}

void test_page_content_global::creates_each_type_data()
{
    // id builds the name of the settings tag, the menu text and the name label alike. account is
    // the user's own account, defaults the default record from the settings, and screens tells
    // whether a first screen is sent along.
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("defaults");
    QTest::addColumn<QString>("expected_account");
    QTest::addColumn<bool>("screens");
    // An account list with an empty entry counts as no account, so the user's own ac-1 is filled
    // in.
    QTest::newRow("exam") << "exam"
                          << "ac-1" << item("c_type", "1") + item("account_id", "<a></a>") << "<a>ac-1</a>"
                          << true;
    QTest::newRow("survey") << "survey"
                            << "ac-1" << item("c_type", "2") << "<a>ac-1</a>" << true;
    // With no account in the defaults and none for the user, the record goes to first_account.
    QTest::newRow("lesson without account")
        << "lesson" << QString() << item("c_type", "3") << "<a>first_account</a>" << true;
    // The account in the default record, ac-2, wins over the user's ac-1.
    QTest::newRow("course keeps its default account")
        << "course"
        << "ac-1" << item("c_type", "0") + item("account_id", "<a>ac-2</a>") << "<a>ac-2</a>" << false;
    QTest::newRow("message") << "message"
                             << "ac-1" << item("c_type", "4") << "<a>ac-1</a>" << false;
}

// Creates content through the menu, as a user does, and takes the command apart. The settings are
// passed directly instead of through the fixture's log-on, because each row needs its own default
// record and user account.
void test_page_content_global::creates_each_type()
{
    QFETCH(QString, id);
    QFETCH(QString, account);
    QFETCH(QString, defaults);
    QFETCH(QString, expected_account);
    QFETCH(bool, screens);
    page_fixture fixture;
    add_records(fixture);
    zv_page_content& page = fixture.page();
    page.update_settings(item("default_" + id + "_content_record", defaults), e_user_type(5),
                         page_fixture::user(5, QString(), account), fixture.m_contents.get(), nullptr,
                         fixture.m_groups.get(), fixture.m_accounts.get());
    // Ticked beforehand so that the end of the test can tell whether the creation cleared it.
    page.m_find_sort_by_course.m_check_box->setCheckState(Qt::Checked);
    QVERIFY(page.m_create_button->isEnabled());
    QSignalSpy sent(&page, &zv_page_content::call_to_connection_signal);
    QAction* action = nullptr;
    // The menu entry is found by its text, so a changed order of the menu doesn't break the test.
    for (QAction* candidate : page.m_create_button->menu()->actions())
        if (candidate->text() == text("create_menu." + id))
            action = candidate;
    QVERIFY(action);
    action->trigger();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).at(1).toInt(), 20000);
    const QString command = sent.at(0).at(0).toString();
    QVERIFY(command.startsWith("<cmd>editor_new_content</cmd><new_content>"));
    // The record is nested inside the command and is parsed on its own, so the tags below are
    // looked up in the record alone.
    const zv_string record(zv_string(command).get_string("new_content"));
    // The default record's own tags come first, in their order.
    QVERIFY(record.m_text.startsWith(item("c_type", zv_string(defaults).get_string("c_type"))));
    QCOMPARE(record.get_string("name"), text("create_" + id + "_name_label"));
    QCOMPARE(record.get_string("account_id"), expected_account);
    QCOMPARE(record.m_text.contains("<first_zv_screen>"), screens);
    if (screens) {
        const zv_string screen(record.get_string("first_zv_screen"));
        QCOMPARE(screen.get_string("screen_id"), QString("001"));
        QVERIFY(!screen.m_text.contains("template_screen_size"));
        const QString cuid = record.get_string("cuid");
        // The length is checked here because the pattern on the next line would accept an empty
        // text too.
        QVERIFY(cuid.size() <= 6 && cuid.size() >= 5);
        QVERIFY(QRegularExpression("^[a-z0-9]*$").match(cuid).hasMatch());
        // Both tags are known to be present by now, so neither position can be -1. The screen has
        // to come before the cuid.
        QVERIFY(record.m_text.indexOf("<first_zv_screen>") < record.m_text.indexOf("<cuid>"));
    } else {
        QVERIFY(!record.m_text.contains("<cuid>"));
    }
    // Creating a course turns the sorting by course off; the other types leave it as it was.
    QCOMPARE(page.m_find_sort_by_course.m_check_box->checkState(),
             id == "course" ? Qt::Unchecked : Qt::Checked);
    // One creation at a time.
    QVERIFY(!page.m_create_button->isEnabled());
}

// Follows one creation through its two messages. The reply ends the waiting, but the record
// reaches the table only with the feed, so the page must remember to show it until then.
void test_page_content_global::shows_the_created_record_once_the_feed_brings_it()
{
    page_fixture fixture;
    add_records(fixture);
    dialog_answers answers;
    fixture.log_on(5);
    zv_page_content& page = fixture.page();
    QSignalSpy messages(&page, &zv_page_content::msg_display);
    page.create_content("exam", 0);
    const QString record = content("c-made", "New exam", 1, 0, account_item("ac-1"));
    // The station answers before it pushes the record.
    page.data_available_slot("new_content_feedback", record);
    QVERIFY(page.m_create_button->isEnabled());
    QCOMPARE(messages.last().at(0).toString(), text("create_content_created_message"));
    // The reply has replaced the earlier list of found records by an empty one, as the new record
    // isn't in the local table yet.
    QCOMPARE(page.m_found_table->rowCount(), 0);
    QVERIFY(page.m_find_name.m_line_edit->text().isEmpty());
    // The feed delivers the record, and the page shows it alone. The name field stays empty, so
    // the user's search form isn't filled in to get there.
    page.update_data({"content_records"}, {feed_entry("c-made", {"create"}, record)});
    QCOMPARE(page.m_found_table->rowCount(), 1);
    QCOMPARE(fixture.found_row("New exam"), 0);
    QVERIFY(page.m_find_name.m_line_edit->text().isEmpty());
    QCOMPARE(page.m_tabs->currentIndex(), 0);
    // Later creations of others do not search again.
    page.update_data(
        {"content_records"},
        {feed_entry("c-more", {"create"}, content("c-more", "More", 1, 0, account_item("ac-1")))});
    // The second record has been added, but the list still holds one row: the wait for c-made
    // ended with the first feed.
    QCOMPARE(page.m_found_table->rowCount(), 1);
}

// Without a reply both create buttons would stay off for good, so a timer has to give them back.
void test_page_content_global::gives_the_create_button_back_after_a_lost_reply()
{
    page_fixture fixture;
    fixture.log_on(5);
    zv_page_content& page = fixture.page();
    page.create_content("message", 0);
    QVERIFY(!page.m_create_button->isEnabled());
    QVERIFY(page.m_individual_create_button && !page.m_individual_create_button->isEnabled());
    // 20 s without a reply: the timer's own time-out gives both create buttons back.
    QList<QTimer*> timers;
    // The timer is recognised by being active with an interval of 20000 ms, and there has to be
    // exactly one such timer.
    for (QTimer* timer : page.findChildren<QTimer*>())
        if (timer->isActive() && timer->interval() == 20000)
            timers << timer;
    QCOMPARE(timers.size(), 1);
    // Emits the timer's own signal at once, which spares the test the 20 s wait but still runs
    // whatever the page connected to it.
    QVERIFY(QMetaObject::invokeMethod(timers.first(), "timeout"));
    QVERIFY(page.m_create_button->isEnabled());
    // isEnabled would also be false when a widget further up is disabled. isEnabledTo the parent
    // looks at the button's own state alone.
    QVERIFY(page.m_individual_create_button->isEnabledTo(page.m_individual_create_button->parentWidget()));
}

// A learning manager's global edit of every found record leaves out the rows it may not edit (content
// of more than its own account), which the found table shows locked.
void test_page_content_global::skips_the_rows_the_user_may_not_edit()
{
    page_fixture fixture;
    add_records(fixture);
    dialog_answers answers;
    fixture.log_on(3, item("global_edit", "1"));
    zv_page_content& page = fixture.page();
    // c-two belongs to ac-1 and ac-2, so it is listed for this user but locked.
    const int locked = fixture.found_row("Two owners");
    QVERIFY(locked >= 0);
    QCOMPARE(page.m_found_table->item(locked, 1)->flags(), Qt::NoItemFlags);
    choose(page.m_global_edit_what, "set_development_status");
    choose(page.m_global_edit_range, "all");
    choose(page.m_global_edit_development_status, "review");
    page.global_edit_button_slot(true);
    QVERIFY(!answers.asked.isEmpty());
    // Four are c-course, c-new, c-pub and c-survey. c-two is left out of the count already, not
    // just out of the sending, and c-far isn't counted either.
    QVERIFY2(answers.asked.first().text.startsWith("4 "), qPrintable(answers.asked.first().text));
    QStringList sent;
    // The changes are in flight, so the edit went through to the end and the locked record was not
    // sent.
    for (const s_change& change : page.in_flight())
        sent << change.zvid;
    sent.sort();
    QCOMPARE(sent, (QStringList{"c-course", "c-new", "c-pub", "c-survey"}));
}

// Supplies main with an application object, which widgets need. The moc file has to be included
// below because the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(test_page_content_global)
#include "test_page_content_global.moc"
