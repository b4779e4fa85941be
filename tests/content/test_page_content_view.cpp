// The content page's view and access tabs offscreen on local tables: a record's fields as shown, the
// locks, edit scripts that check the blocks sent, the feed into the shown record, stepping, the
// history request and grabs of both tabs.
#include "content_fixture.h"
#include "zv_content_fields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimeEdit>

#include "zv_splitter.h"
#include "zv_splitter_handle.h"

using namespace content_test;
using namespace zv_content_fields;

namespace {

// Extra fields of c-exam, which shows_a_record_as_stored reads back and
// sends_the_blocks_of_an_edit_script edits. Monday has a value of 2 with both times, Tuesday a
// bare 1, so showing stored times and adding new ones can both be tested. Changing a value here
// moves the expected results in both tests.
QString exam_extra()
{
    // The notes hold their line break as the marker zvreturn, the description as a real newline.
    // The space before the marker is kept, so the notes show as "first ", a line break and
    // "second".
    return item("version0", "x") + item("notes", "first zvreturnsecond") +
           item("description", "Line one\nLine two") +
           item("availability",
                item("mon", "2") + item("mon_start", "0905") + item("mon_end", "1815") + item("tue", "1")) +
           item("candidate_access", item("view", "no") + item("available", "yes")) +
           item("tutor_access", item("view", "yes") + item("available", "see_usergroup_membership") +
                                    item("view_result", "no") + item("allow_results_step_through", "wrong") +
                                    item("external_call", "http://h:8080/x"));
}

// Six records whose ids and names the tests use as literals. The two numbers after the name are
// the content type and the status: type 0 is a course, 1 an exam, 2 a survey and 3 a lesson.
// Adding a record can change counts, such as the two entries expected in the borrow list.
void add_records(page_fixture& fixture)
{
    fixture.add(content("c-exam", "Own exam", 1, 1, account_item("ac-1"), exam_extra()));
    // Status 0 with no stored access settings, for the tests that change type and status, and the
    // name that the found-table edits look up.
    fixture.add(content("c-draft", "Draft exam", 1, 0, account_item("ac-1")));
    // Belongs to two organizations, which is what locks it for user type 3 and makes the list of a
    // type 2 user leave one of them out.
    fixture.add(content("c-shared", "Shared survey", 2, 1, account_item("ac-1") + account_item("ac-2")));
    // The one record with lend_settings set, so the one the borrow lists offer.
    fixture.add(
        content("c-lender", "Lender lesson", 3, 1, account_item("ac-1"),
                item("lend_settings", "1") + item("version0", "x") + item("availability", item("mon", "1"))));
    // Borrows access and days but neither the advanced settings nor the pass rules, so a test can
    // tell a filled borrow list from an empty one.
    fixture.add(content("c-borrower", "Borrower exam", 1, 1, account_item("ac-1"),
                        item("access_borrow", "c-lender") + item("availability_borrow", "c-lender") +
                            item("version0", "x")));
    fixture.add(content("c-course", "Main course", 0, 1, account_item("ac-1"),
                        item("linked_content", item("c", "c-exam"))));
}

// Hands back the page's own widget for a field name. Callers then use the member that fits the
// kind of field, such as m_line_edit or m_combo_box.
zv_widget& field(zv_page_content& page, const QString& name)
{
    return page.individual(name);
}

// Compares by the stored data of the current entry and not by its label, so the expected values do
// not depend on wording. An entry with empty data and a list without a choice both read as an
// empty string.
QString combo(zv_page_content& page, const QString& name)
{
    QComboBox* box = field(page, name).m_combo_box;
    // A field without a list gives a readable marker, so the comparison fails with a message
    // instead of following a null pointer.
    return box ? box->currentData().toString() : QString("<no combo>");
}

// Opens a record through the slot the view button uses, then checks that the page really shows it.
// m_shown_record is an index into m_content_records, so the id is compared and not the position.
void open(page_fixture& fixture, const QString& zvid)
{
    fixture.m_page->view_button_slot(zvid);
    QCOMPARE(fixture.m_page->m_content_records.at(fixture.m_page->m_shown_record).zvid, zvid);
}

// Picks a list entry by its data, as a user would pick it by its label. setCurrentIndex signals
// only when the index changes, so the value has to differ from the one shown for the page to hear
// of it.
void choose(zv_page_content& page, const QString& name, const QString& value)
{
    QComboBox* box = field(page, name).m_combo_box;
    QVERIFY(box);
    const int index = box->findData(value);
    // findData gives -1 for a value the list does not offer; setting that index would clear the
    // choice, so it is caught here with the field and value named.
    QVERIFY2(index >= 0, qPrintable(name + "=" + value));
    box->setCurrentIndex(index);
}

// Ids from column 0 of the rows whose column 1 is ticked. The result follows the order of the rows
// and not the order of ticking, and the expected lists have to be written that way.
QStringList ticked_ids(QTableWidget* table)
{
    QStringList ids;
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->item(row, 1) && table->item(row, 1)->checkState() == Qt::Checked)
            ids << table->item(row, 0)->text();
    return ids;
}

// Sets the tick through the item, so the table sends its change signal as it does for a click. An
// id that is not in the table changes nothing, and the check after the call is what shows that.
void tick_id(QTableWidget* table, const QString& id, bool on)
{
    for (int row = 0; row < table->rowCount(); ++row)
        if (table->item(row, 0)->text() == id)
            table->item(row, 1)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// QSplitter places handle i before widget i, so the bar that names a panel has the same index as
// the panel. The result is null when the handle is not of the expected class.
zv_splitter_handle* handle(QSplitter* splitter, int index)
{
    return qobject_cast<zv_splitter_handle*>(splitter->handle(index));
}

} // namespace

// Each test builds its own fixture, so the order of the slots does not matter and no edit carries
// over. A slot ending in _data supplies the rows for the slot of the same name without that
// ending.
class test_page_content_view : public QObject
{
    Q_OBJECT

private slots:
    void shows_a_record_as_stored();
    void locks_what_the_user_may_not_change_data();
    void locks_what_the_user_may_not_change();
    void sends_the_blocks_of_an_edit_script();
    void keeps_every_organization_alone();
    void refuses_activation_and_shows_the_stored_status();
    void names_only_organizations_a_tutor_may_see();
    void keeps_courses_and_messages_to_super_users();
    void feed_refills_all_but_half_typed_fields();
    void shows_the_stored_values_again_after_a_no();
    void restricts_the_personal_database();
    void opens_seeded_content_with_every_choice_set();
    void borrows_and_lends();
    void edits_the_pass_levels();
    void steps_through_the_found_rows();
    void asks_for_and_shows_the_history();
    void shows_the_view_and_access_tabs_on_screen();
    void builds_the_results_tab_idle();
    void names_the_version_handles_data();
    void names_the_version_handles();
    void shows_the_results_tab_on_screen();
};

void test_page_content_view::shows_a_record_as_stored()
{
    page_fixture fixture;
    add_records(fixture);
    dialog_answers answers;
    // The number is the user type, and 5 is the super user. The records are added before the log
    // on, as in most tests here.
    fixture.log_on(5);
    zv_page_content& page = fixture.page();
    open(fixture, "c-exam");
    QCOMPARE(page.m_tabs->currentIndex(), 1);
    QCOMPARE(field(page, "individual_name").m_line_edit->text(), QString("Own exam"));
    QCOMPARE(field(page, "individual_notes").m_text_edit->toPlainText(), QString("first \nsecond"));
    QCOMPARE(field(page, "individual_description").m_text_edit->toPlainText(), QString("Line one\nLine two"));
    QCOMPARE(field(page, "individual_sort_order").m_spin_box->value(), 50);
    QCOMPARE(combo(page, "individual_valid_for_type"), QString("0"));
    QCOMPARE(field(page, "individual_valid_from").m_date_edit->date(), QDate(2000, 1, 1));
    QCOMPARE(field(page, "individual_valid_until").m_date_edit->date(), QDate(2020, 1, 1));
    QCOMPARE(combo(page, "individual_status"), QString("1"));
    QCOMPARE(ticked_ids(field(page, "individual_accounts_box").m_check_list), QStringList({"ac-1"}));
    QCOMPARE(combo(page, "individual_available_mon"), QString("2"));
    QCOMPARE(field(page, "individual_available_mon_start").m_time_edit->time(), QTime(9, 5));
    QCOMPARE(field(page, "individual_available_mon_end").m_time_edit->time(), QTime(18, 15));
    // The stored view of "no" outweighs the stored available of "yes": the candidate role shows
    // view_unseen. The ending .0 is the candidate role and .1 the tutor role.
    QCOMPARE(combo(page, "individual_ca_available.0"), QString("view_unseen"));
    // With view at "yes" the list shows the stored available value itself.
    QCOMPARE(combo(page, "individual_ca_available.1"), QString("see_usergroup_membership"));
    // One list stands for two stored values. view_result is "no" here, but
    // allow_results_step_through is "wrong", and the step-through value decides the choice.
    QCOMPARE(combo(page, "individual_ca_view_result.1"), QString("yes_and_wrong"));
    // Nothing external is stored for the candidate, so the field shows the bare labels with empty
    // values. The last label has no comma after it, unlike the result field checked next.
    QCOMPARE(field(page, "individual_ca_external_access.0").m_line_edit->text(),
             QString("Active:,Host:,External System Name:,Call:,Port:,Content ID:,Response Tag:,Yes Value:,"
                     "Feedback Tag:"));
    QCOMPARE(field(page, "individual_ca_external_result.2").m_line_edit->text(),
             QString("Active:,Call:,Accepted Value:,"));
    // An exam has screens and results; a course neither, and opens on the view tab.
    QVERIFY(page.m_tabs->isTabEnabled(4));
    // The tab is remembered from the moment the exam opens, then follows the user's switch to tab
    // 2.
    QCOMPARE(page.m_last_content_tab, 1);
    page.m_tabs->setCurrentIndex(2);
    QCOMPARE(page.m_last_content_tab, 2);
    open(fixture, "c-course");
    // A course opens on the view tab and keeps the tab chosen for other content.
    QCOMPARE(page.m_tabs->currentIndex(), 1);
    QCOMPARE(page.m_last_content_tab, 2);
    QVERIFY(!page.m_tabs->isTabEnabled(3));
    QVERIFY(!page.m_tabs->isTabEnabled(4));
    QCOMPARE(ticked_ids(field(page, "individual_course_content_box").m_check_list), QStringList({"c-exam"}));
    // Opening and showing records must neither raise a question nor queue a change; filling the
    // widgets would otherwise look like edits by the user.
    QVERIFY(answers.asked.isEmpty());
    QVERIFY(page.changes().isEmpty());
    // A button of one sign ("-", "+", "<", ">") says what it does.
    int signs = 0;
    for (QPushButton* button : page.findChildren<QPushButton*>()) {
        if (button->text().size() != 1)
            continue;
        ++signs;
        QVERIFY2(!button->toolTip().isEmpty(), qPrintable(button->text()));
    }
    // Guards the loop above: without it the check would also pass if no button of one sign were
    // found.
    QVERIFY(signs >= 8);
}

// locked covers the name and the save button, roles_locked the role settings and days_locked the
// week days. They are separate columns because borrowing shuts the last two while the record
// itself stays open.
void test_page_content_view::locks_what_the_user_may_not_change_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("rights");
    QTest::addColumn<QString>("zvid");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("roles_locked");
    QTest::addColumn<bool>("days_locked");
    // User type 3 may change a record held by one organization, but not c-shared, which two hold.
    // Type 4 may change both.
    QTest::newRow("learning manager, own") << 3 << QString() << "c-exam" << false << false << false;
    QTest::newRow("learning manager, shared") << 3 << QString() << "c-shared" << true << true << true;
    QTest::newRow("database manager, shared") << 4 << QString() << "c-shared" << false << false << false;
    // The right cannot_edit_content shuts the record for type 4 and has no effect for type 5, as
    // the next row shows.
    QTest::newRow("database manager who may not edit")
        << 4 << item("cannot_edit_content", "1") << "c-exam" << true << true << true;
    QTest::newRow("super user who may not edit")
        << 5 << item("cannot_edit_content", "1") << "c-exam" << false << false << false;
    // The name stays open, but access and days come from c-lender, so those fields are shut even
    // for a super user.
    QTest::newRow("borrowed access and days") << 5 << QString() << "c-borrower" << false << true << true;
}

void test_page_content_view::locks_what_the_user_may_not_change()
{
    QFETCH(int, type);
    QFETCH(QString, rights);
    QFETCH(QString, zvid);
    QFETCH(bool, locked);
    QFETCH(bool, roles_locked);
    QFETCH(bool, days_locked);
    page_fixture fixture;
    add_records(fixture);
    dialog_answers answers;
    fixture.log_on(type, rights);
    zv_page_content& page = fixture.page();
    open(fixture, zvid);
    QCOMPARE(!field(page, "individual_name").is_enabled(), locked);
    QCOMPARE(!page.m_individual_save_button->isEnabled(), locked);
    QCOMPARE(!field(page, "individual_ca_available.0").is_enabled(), roles_locked);
    // The course availability field follows the lock of the role settings, not that of the name.
    QCOMPARE(!field(page, "individual_course_c_availability").is_enabled(), roles_locked);
    QCOMPARE(!field(page, "individual_available_mon").is_enabled(), days_locked);
    // Each shut field tells why: the user's rights, or the record that lends the setting.
    const auto tip = [&page](const char* name) { return field(page, name).control()->toolTip(); };
    QCOMPARE(tip("individual_name").endsWith(text("locked_field_tooltip")), locked);
    QCOMPARE(tip("individual_ca_available.0").endsWith(text("locked_field_tooltip")), locked);
    // When both reasons apply, the user's rights win. For c-shared with type 3, true and not true
    // gives false, so the borrowing text must be absent; for c-borrower, true and not false gives
    // true, so it must be there.
    QCOMPARE(tip("individual_ca_available.0").endsWith(text("borrowed_field_tooltip")),
             roles_locked && !locked);
    QCOMPARE(tip("individual_available_mon").endsWith(text("borrowed_field_tooltip")),
             days_locked && !locked);
}

// Makes one edit of each kind on a record, saves once and reads the command sent. The values typed
// are deliberately untidy, with double spaces and stray blanks, to show what is cleaned on the way
// out.
void test_page_content_view::sends_the_blocks_of_an_edit_script()
{
    page_fixture fixture;
    add_records(fixture);
    dialog_answers answers;
    fixture.log_on(5);
    zv_page_content& page = fixture.page();
    open(fixture, "c-exam");
    QSignalSpy sent(&page, &zv_page_content::call_to_connection_signal);
    QLineEdit* name = field(page, "individual_name").m_line_edit;
    name->setText("chemistry  of   life ");
    // setText sends textChanged but not textEdited, which Qt keeps for typing by the user, so the
    // test sends that signal itself.
    emit name->textEdited(name->text());
    // The field keeps the raw text while the user types. The tidy form, "Chemistry of life",
    // appears only in the data sent, with single spaces, no blank at the end and a capital first
    // letter.
    QCOMPARE(name->text(), QString("chemistry  of   life "));
    field(page, "individual_notes").m_text_edit->setPlainText("a\nb");
    // A day value of 2 brings out the start and end times, and 0 hides them again. Tuesday goes
    // from 1 to 2 and Monday from 2 to 0, so both directions are covered.
    choose(page, "individual_available_tue", "2");
    QVERIFY(!field(page, "individual_available_tue_start").m_time_edit->isHidden());
    field(page, "individual_available_tue_start").m_time_edit->setTime(QTime(6, 30));
    choose(page, "individual_available_mon", "0");
    QVERIFY(field(page, "individual_available_mon_start").m_time_edit->isHidden());
    page.m_individual_access_tabs->setCurrentIndex(1);
    choose(page, "individual_ca_available.1", "view_unseen");
    choose(page, "individual_ca_view_result.1", "yes_and_step");
    QLineEdit* external = field(page, "individual_ca_external_access.1").m_line_edit;
    QString access = external->text();
    // Edits one value inside the labelled text and leaves the other labels in place. The blanks
    // around 8080 are dropped before it is sent.
    access.replace("Port:", "Port: 8080 ");
    external->setText(access);
    emit external->textEdited(access);
    field(page, "individual_sort_order").m_spin_box->setValue(7);
    // Ticks another record for the tutor role; it is sent as dependent_content, with the id inside
    // a c tag.
    tick_id(field(page, "individual_ca_content_box.1").m_check_list, "c-lender", true);
    QLineEdit* result = field(page, "individual_ca_external_result.1").m_line_edit;
    result->setText("Active:1,Call: http://r  x ,Accepted Value:ok");
    emit result->textEdited(result->text());
    // A comma typed into a value would shift the later values; the text writes nothing then.
    QLineEdit* amend = field(page, "individual_ca_external_amend.1").m_line_edit;
    amend->setText("Active:1,Call:a,b,Accepted Value:yes,");
    emit amend->textEdited(amend->text());
    page.m_individual_save_button->click();

    // All edits wait in the queue until the button is clicked, then leave in a single command.
    QCOMPARE(sent.size(), 1);
    const zv_string command(sent.at(0).at(0).toString());
    QCOMPARE(command.get_string("cmd"), QString("editor_content_change"));
    const zv_string block(command.get_string("content0"));
    QCOMPARE(block.get_string("zvid"), QString("c-exam"));
    // The edits belong to one record, so they are merged into one block; a second would mean that
    // an edit had been queued apart from the others.
    QVERIFY(command.get_string("content1").isEmpty());
    // change_data carries the new values and change_list names the changed tags. A tag that should
    // stay untouched is therefore looked for in change_list, since an empty value in change_data
    // does not tell absent from cleared.
    const zv_string data(block.get_string("change_data"));
    QCOMPARE(data.get_string("name"), QString("Chemistry of life"));
    QCOMPARE(data.get_string("notes"), QString("azvreturnb"));
    QCOMPARE(data.get_string("availability.tue"), QString("2"));
    QCOMPARE(data.get_string("availability.tue_start"), QString("0630"));
    QCOMPARE(data.get_string("availability.mon"), QString("0"));
    // Choosing view_unseen for the tutor turns the stored view of "yes" into "no".
    QCOMPARE(data.get_string("tutor_access.view"), QString("no"));
    // The stored value of available stays; the view-unseen choice writes view alone.
    QVERIFY(!block.get_string("change_list").contains("<tag>tutor_access.available</tag>"));
    // The reverse of the reading side: yes_and_step writes both view_result and
    // allow_results_step_through, replacing the stored "no" and "wrong".
    QCOMPARE(data.get_string("tutor_access.view_result"), QString("yes"));
    QCOMPARE(data.get_string("tutor_access.allow_results_step_through"), QString("yes"));
    QCOMPARE(data.get_string("tutor_access.external_port"), QString("8080"));
    // The text after the first colon is the value, so a link with a port survives.
    QVERIFY(!block.get_string("change_list").contains("<tag>tutor_access.external_call</tag>"));
    QCOMPARE(data.get_string("sort_order"), QString("7"));
    QCOMPARE(data.get_string("tutor_access.dependent_content"), item("c", "c-lender"));
    QCOMPARE(data.get_string("tutor_access.external_result"), QString("1"));
    QCOMPARE(data.get_string("tutor_access.external_result_call"), QString("http://r x"));
    QCOMPARE(data.get_string("tutor_access.external_result_yes_tag"), QString("ok"));
    QVERIFY(!block.get_string("change_list").contains("<tag>tutor_access.external_amend"));
    // The candidate role was not edited, so none of its tags may appear, although its fields are
    // built in the same way as the tutor's.
    QVERIFY(!block.get_string("change_list").contains("<tag>candidate_access"));
    QVERIFY(answers.asked.isEmpty());
}

// any_account excludes the other organizations in both directions, but not in the same manner:
// ticking it clears the others silently, while ticking another beside it is refused with a
// message.
void test_page_content_view::keeps_every_organization_alone()
{
    page_fixture fixture;
    add_records(fixture);
    dialog_answers answers;
    fixture.log_on(5);
    zv_page_content& page = fixture.page();
    QSignalSpy messages(&page, &zv_page_content::msg_display);
    open(fixture, "c-exam");
    QTableWidget* box = field(page, "individual_accounts_box").m_check_list;
    tick_id(box, "ac-2", true);
    // The new organization stands first although it was ticked last, so the stored order is not
    // the order of ticking.
    QCOMPARE(page.changes().at(0).change_data.get_string("account_id"),
             account_item("ac-2") + account_item("ac-1"));
    tick_id(box, "any_account", true);
    QCOMPARE(ticked_ids(box), QStringList({"any_account"}));
    QCOMPARE(page.changes().at(0).change_data.get_string("account_id"), account_item("any_account"));
    QVERIFY(messages.isEmpty());
    tick_id(box, "ac-1", true);
    QCOMPARE(ticked_ids(box), QStringList({"any_account"}));
    QCOMPARE(messages.last().at(0).toString(), text("any_org_exclusive_warning"));
    // Taking any_account away leaves the list empty. The organizations it displaced are not ticked
    // again.
    tick_id(box, "any_account", false);
    QCOMPARE(page.changes().at(0).change_data.get_string("account_id"), QString());
}

// A refused status goes back to the stored one and leaves nothing in the queue, so a later save
// cannot send it. The value -1 is accepted, which shows that the refusal concerns activation and
// not the field as a whole.
void test_page_content_view::refuses_activation_and_shows_the_stored_status()
{
    page_fixture fixture;
    add_records(fixture);
    dialog_answers answers;
    fixture.log_on(5);
    zv_page_content& page = fixture.page();
    QSignalSpy messages(&page, &zv_page_content::msg_display);
    open(fixture, "c-draft");
    choose(page, "individual_status", "2");
    QCOMPARE(messages.last().at(0).toString(), text("publish.status_and_publish_warning"));
    QCOMPARE(combo(page, "individual_status"), QString("0"));
    QVERIFY(page.changes().isEmpty());
    choose(page, "individual_status", "-1");
    QCOMPARE(page.changes().size(), 1);
}

// c-shared belongs to ac-1 and ac-2, but a type 2 user sees ac-1 alone beside any_account. The
// second organization is left out of the list altogether and not merely greyed.
void test_page_content_view::names_only_organizations_a_tutor_may_see()
{
    page_fixture fixture;
    add_records(fixture);
    dialog_answers answers;
    fixture.log_on(2);
    zv_page_content& page = fixture.page();
    open(fixture, "c-shared");
    QTableWidget* box = field(page, "individual_accounts_box").m_check_list;
    QStringList shown;
    // Joins id and label of each row, so one comparison covers the rows, their order and the names
    // shown.
    for (int row = 0; row < box->rowCount(); ++row)
        shown << box->item(row, 0)->text() + "=" + box->item(row, 1)->text();
    QCOMPARE(shown, QStringList({"any_account=Every organization", "ac-1=Beta school"}));
    QCOMPARE(ticked_ids(box), QStringList({"ac-1"}));
    // Row 1 is ac-1. Without item flags its tick can be seen but not changed.
    QCOMPARE(box->item(1, 1)->flags(), Qt::NoItemFlags);
}

void test_page_content_view::keeps_courses_and_messages_to_super_users()
{
    page_fixture fixture;
    add_records(fixture);
    dialog_answers answers;
    fixture.log_on(4);
    zv_page_content& page = fixture.page();
    open(fixture, "c-draft");
    // Type 0 is a course. The list goes back to the stored type 1 and nothing is queued, while the
    // change to a survey, type 2, goes through.
    choose(page, "individual_type", "0");
    QCOMPARE(combo(page, "individual_type"), QString("1"));
    QVERIFY(page.changes().isEmpty());
    choose(page, "individual_type", "2");
    QCOMPARE(page.changes().at(0).change_data.get_string("c_type"), QString("2"));
    open(fixture, "c-course");
    // An existing course cannot be turned into something else either: the list is shut and not
    // just refused on choice.
    QVERIFY(!field(page, "individual_type").m_combo_box->isEnabled());
}

// A feed brings values changed elsewhere into the open record. Fields the user has not touched
// take the new value, and a field with unsaved text keeps it and causes a warning.
void test_page_content_view::feed_refills_all_but_half_typed_fields()
{
    page_fixture fixture;
    add_records(fixture);
    dialog_answers answers;
    fixture.log_on(5);
    zv_page_content& page = fixture.page();
    QSignalSpy messages(&page, &zv_page_content::msg_display);
    open(fixture, "c-exam");
    // The edit is made before the feed arrives and is not saved, so the field counts as half typed
    // when the feed also brings a description.
    field(page, "individual_description").m_text_edit->setPlainText("Half typed");
    // The entry names four changed tags and carries their new values. Three of them reach the
    // widgets at once, together with the title label; description is the one held back.
    page.update_data(
        {"content_records"},
        {feed_entry("c-exam", {"name", "description", "availability.wed", "tutor_access.view"},
                    item("name", "Renamed elsewhere") + item("description", "Theirs") +
                        item("availability", item("wed", "1")) + item("tutor_access", item("view", "no")))});
    QCOMPARE(field(page, "individual_name").m_line_edit->text(), QString("Renamed elsewhere"));
    QCOMPARE(page.m_individual_title_label->text(), QString("Renamed elsewhere"));
    QCOMPARE(field(page, "individual_description").m_text_edit->toPlainText(), QString("Half typed"));
    QCOMPARE(combo(page, "individual_available_wed"), QString("1"));
    QCOMPARE(combo(page, "individual_ca_available.1"), QString("view_unseen"));
    QCOMPARE(messages.last().at(0).toString(), text("content_field_kept_warning"));
    // The user's own text is still the one queued change. The values brought by the feed must not
    // be queued as if they had been typed here.
    QCOMPARE(page.changes().size(), 1);
    QCOMPARE(page.changes().at(0).change_data.get_string("description"), QString("Half typed"));
    // The course's content boxes are ticked again from the record after a status change refills them.
    open(fixture, "c-course");
    tick_id(field(page, "individual_course_content_box").m_check_list, "c-draft", true);
    // The feed concerns another record and sets its status to 0. The course must keep both its
    // stored tick on c-exam and the unsaved one on c-draft.
    page.update_data({"content_records"}, {feed_entry("c-shared", {"status"}, item("status", "0"))});
    QCOMPARE(ticked_ids(field(page, "individual_course_content_box").m_check_list),
             QStringList({"c-draft", "c-exam"}));
}

// What the user drops with No (a save still out or not), or what the name check refuses, leaves the
// cells; a value on its way stays shown through a re-display and a No; the content lists follow another
// record's rename.
void test_page_content_view::shows_the_stored_values_again_after_a_no()
{
    page_fixture fixture;
    add_records(fixture);
    dialog_answers answers;
    fixture.log_on(5);
    zv_page_content& page = fixture.page();
    QTableWidget* table = page.m_found_table;
    // Looks a cell up by record id, because a rename or a new display may move the rows. Column 2
    // holds the name and column 3 the type.
    const auto cell = [&](const QString& zvid, int column) {
        for (int row = 0; row < table->rowCount(); ++row)
            if (table->item(row, 0)->text() == zvid)
                return table->item(row, column)->text();
        return QString("<no row>");
    };
    open(fixture, "c-exam");
    // found_row is called with the name shown, so each use of "Draft exam" further down also
    // relies on the earlier part having put the stored name back.
    table->item(fixture.found_row("Draft exam"), 2)->setText("Dropped name");
    field(page, "individual_name").m_line_edit->setText("Dropped too");
    // The answer has to be set before check_for_save, since the question is raised inside that
    // call.
    answers.buttons = {QMessageBox::No};
    // With true the page asks first, and the No drops what is waiting. The calls with false go on
    // to the save without asking.
    page.check_for_save(true);
    QVERIFY(page.changes().isEmpty());
    QCOMPARE(cell("c-draft", 2), QString("Draft exam"));
    QCOMPARE(field(page, "individual_name").m_line_edit->text(), QString("Own exam"));
    QCOMPARE(cell("c-exam", 2), QString("Own exam"));

    // A name that another record took meanwhile is refused at the save and leaves its cell.
    table->item(fixture.found_row("Draft exam"), 2)->setText("Later taken");
    // The clash arises after the cell was typed: the name was free then, and the feed gives it to
    // c-shared. So the refusal has to come from the check at the save.
    page.update_data({"content_records"}, {feed_entry("c-shared", {"name"}, item("name", "Later taken"))});
    page.check_for_save(false);
    QVERIFY(page.changes().isEmpty());
    QCOMPARE(cell("c-draft", 2), QString("Draft exam"));

    // A type change on its way is still shown when a feed re-displays the record.
    choose(page, "individual_type", "2");
    page.check_for_save(false);
    page.update_data({"content_records"}, {feed_entry("c-exam", {"notes"}, item("notes", "Theirs"))});
    QCOMPARE(combo(page, "individual_type"), QString("2"));
    QCOMPARE(cell("c-exam", 3), text("survey_name"));
    page.display_search_result();
    QCOMPARE(cell("c-exam", 3), text("survey_name"));
    // A No while that save is out: what it drops leaves the cells, what is on its way stays shown.
    table->item(fixture.found_row("Draft exam"), 2)->setText("Dropped again");
    answers.buttons = {QMessageBox::No};
    QVERIFY(page.check_for_save(true));
    // The dropped edit is gone from the queue, while the type change, already sent, is not
    // affected by the answer.
    QVERIFY(page.m_save_queue->queued().isEmpty());
    QCOMPARE(cell("c-draft", 2), QString("Draft exam"));
    QCOMPARE(cell("c-exam", 3), text("survey_name"));

    // Another record's rename reaches the shown course's content list.
    open(fixture, "c-course");
    page.update_data({"content_records"}, {feed_entry("c-draft", {"name"}, item("name", "Renamed draft"))});
    QTableWidget* box = field(page, "individual_course_content_box").m_check_list;
    QStringList names;
    // Collects the texts of all columns, so the check does not depend on which column holds the
    // name.
    for (int row = 0; row < box->rowCount(); ++row)
        for (int column = 0; column < box->columnCount(); ++column)
            if (box->item(row, column))
                names << box->item(row, column)->text();
    QVERIFY2(names.contains("Renamed draft"), qPrintable(names.join(",")));
    QVERIFY(!names.contains("Draft exam"));
}

void test_page_content_view::borrows_and_lends()
{
    page_fixture fixture;
    add_records(fixture);
    dialog_answers answers;
    fixture.log_on(5);
    zv_page_content& page = fixture.page();
    // The borrow lists appear at display level 4 and are hidden at 3. The level is set before the
    // record is opened, because opening is what lays out the fields here.
    page.m_individual_display_level = 4;
    open(fixture, "c-borrower");
    QComboBox* access = field(page, "individual_access_borrow").m_combo_box;
    // One leading entry and c-lender; the other records do not lend.
    QCOMPARE(access->count(), 2);
    QCOMPARE(access->itemData(1).toString(), QString("c-lender"));
    QCOMPARE(combo(page, "individual_access_borrow"), QString("c-lender"));
    QCOMPARE(combo(page, "individual_advanced_borrow"), QString());
    QVERIFY(!access->isHidden());
    choose(page, "individual_pass_rules_borrow", "c-lender");
    QCOMPARE(page.changes().at(0).change_data.get_string("pass_rules_borrow"), QString("c-lender"));
    // Empties the queue before the next record is opened. Otherwise the old change would still be
    // first and the checks on changes().at(0) would read the wrong record.
    page.m_save_queue->drop_queued();

    // A lender shows no borrow lists; at level 3 nobody does.
    open(fixture, "c-lender");
    QVERIFY(access->isHidden());
    QCheckBox* lend = field(page, "individual_lend_settings").m_check_box;
    QVERIFY(lend->isChecked());
    lend->setChecked(false);
    // The station resets the borrowers itself.
    QCOMPARE(page.changes().size(), 1);
    QCOMPARE(change_tags(page.changes().at(0)), QStringList({"lend_settings"}));
    page.m_save_queue->drop_queued();
    page.m_individual_display_level = 3;
    open(fixture, "c-exam");
    QVERIFY(access->isHidden());
    // A record that starts to lend stops borrowing: the same change writes "0" to the borrow tags.
    // Switching lending off, tested above, sends lend_settings alone.
    field(page, "individual_lend_settings").m_check_box->setChecked(true);
    QCOMPARE(page.changes().at(0).change_data.get_string("lend_settings"), QString("1"));
    QCOMPARE(page.changes().at(0).change_data.get_string("availability_borrow"), QString("0"));
    QCOMPARE(page.changes().at(0).change_data.get_string("pass_rules_borrow"), QString("0"));
}

// Row n of the grid is level n + 1. The columns used are 0 for the pass tick, 1 colour, 2
// description, 3 retake access, 4 waiting number and 5 period. The last three and the colour get
// an editor when their cell is clicked, while the tick and the text are edited in the item.
void test_page_content_view::edits_the_pass_levels()
{
    page_fixture fixture;
    fixture.add(content("c-levels", "Levels exam", 1, 1, account_item("ac-1"),
                        item("pass_category", item("level_1", item("pass", "1") + item("retake_access", "2") +
                                                                  item("retake_time_number", "3") +
                                                                  item("retake_time_period", "2")) +
                                                  item("level_2", item("retake_access", "0")))));
    dialog_answers answers;
    fixture.log_on(5);
    zv_page_content& page = fixture.page();
    open(fixture, "c-levels");
    QTableWidget* grid = field(page, "individual_pass_category").m_category_table;
    QVERIFY(grid);
    // Reads a tag from the first queued change, and gives a marker when the queue is empty instead
    // of indexing into an empty list.
    const auto queued = [&](const QString& tag) {
        return page.changes().isEmpty() ? QString("<none>")
                                        : page.changes().at(0).change_data.get_string(tag);
    };
    // level_3 is not in the stored record. Ticking it queues a 1, and unticking returns to the
    // stored state, so the change is withdrawn and not sent as a 0.
    grid->item(2, 0)->setCheckState(Qt::Checked);
    QCOMPARE(queued("pass_category.level_3.pass"), QString("1"));
    grid->item(2, 0)->setCheckState(Qt::Unchecked);
    QVERIFY(page.changes().isEmpty());
    grid->item(1, 2)->setText("  Very   good ");
    QCOMPARE(queued("pass_category.level_2.result_description"), QString("Very good"));

    // The period of a timed level: the third entry is months.
    page.ic_result_pass_cat_clicked_slot(0, 5);
    QComboBox* period = qobject_cast<QComboBox*>(grid->cellWidget(0, 5));
    QVERIFY(period);
    // The stored period counts from 1 and the list from 0: "2" opens at index 1, and index 2
    // writes "3".
    QCOMPARE(period->currentIndex(), 1);
    period->setCurrentIndex(2);
    QCOMPARE(queued("pass_category.level_1.retake_time_period"), QString("3"));
    QCOMPARE(grid->item(0, 5)->text(), text("retake_months"));
    // A level without a waiting time places no editor there, but removes the open one.
    page.ic_result_pass_cat_clicked_slot(1, 4);
    QVERIFY(!grid->cellWidget(1, 4));
    QVERIFY(!grid->cellWidget(0, 5));
    page.ic_result_pass_cat_clicked_slot(1, 3);
    QComboBox* access = qobject_cast<QComboBox*>(grid->cellWidget(1, 3));
    QVERIFY(access);
    // Here the index is written as it stands, so index 1 gives "1", unlike the period list.
    access->setCurrentIndex(1);
    QCOMPARE(queued("pass_category.level_2.retake_access"), QString("1"));
    page.ic_result_pass_cat_clicked_slot(0, 4);
    QSpinBox* wait = qobject_cast<QSpinBox*>(grid->cellWidget(0, 4));
    QVERIFY(wait);
    QCOMPARE(wait->value(), 3);
    wait->setValue(9);
    QCOMPARE(queued("pass_category.level_1.retake_time_number"), QString("9"));
    page.ic_result_pass_cat_clicked_slot(2, 1);
    QComboBox* colour = qobject_cast<QComboBox*>(grid->cellWidget(2, 1));
    QVERIFY(colour);
    QCOMPARE(colour->count(), 16);
    colour->setCurrentIndex(5);
    QCOMPARE(queued("pass_category.level_3.colour"), QString("5"));
    // An unset background brush reads as black, so white shows that the cell was given a colour.
    QCOMPARE(grid->item(2, 1)->background().color(), QColor("#ffffff"));
}

void test_page_content_view::restricts_the_personal_database()
{
    page_fixture fixture;
    add_records(fixture);
    dialog_answers answers;
    zv_page_content& page = fixture.page();
    // Without a station connection the page works on the personal database. The flag is set before
    // the log on, so that the settings applied there already take it into account.
    page.m_station_connection = false;
    fixture.log_on(4);
    open(fixture, "c-exam");
    // The name stays open while the description beside it is shut, so the limits apply field by
    // field and not to the whole record.
    QVERIFY(field(page, "individual_name").is_enabled());
    QVERIFY(!field(page, "individual_description").is_enabled());
    QVERIFY(!field(page, "individual_ca_available.0").is_enabled());
    QVERIFY(!page.m_individual_history_button->isEnabled());
    QVERIFY(!page.m_individual_access_tabs->isTabEnabled(1));
    QVERIFY(!page.m_individual_access_tabs->isTabEnabled(2));
    QVERIFY(!page.m_tabs->isTabEnabled(4));
}

// Content made from the personal database's default records shows a choice in every list, and the
// candidate page's results and external fields stay open there.
void test_page_content_view::opens_seeded_content_with_every_choice_set()
{
    page_fixture fixture;
    dialog_answers answers;
    zv_string seed;
    QVERIFY(seed.load_file(QStringLiteral(ZV_SOURCE_DIR "/resources/pdb/db.zvset")));
    const QStringList types = {"course", "exam", "survey", "lesson", "message"};
    // The position of a name in types is also its content type, which the first check in the loop
    // confirms against the seed record.
    for (int c_type = 0; c_type < types.size(); ++c_type) {
        zv_string record(seed.get_string("default_" + types.at(c_type) + "_content_record"));
        QCOMPARE(record.get_string("c_type"), QString::number(c_type));
        QCOMPARE(record.get_string("status"), QString("0"));
        // The seed records are templates, so each gets an id, a name and an organization of its
        // own before it joins the fixture.
        record.set("zvid", "c-" + types.at(c_type));
        record.set("name", "New " + types.at(c_type));
        record.set("account_id", account_item("ac-1"));
        fixture.add(record.m_text);
    }
    zv_page_content& page = fixture.page();
    page.m_station_connection = false;
    // Calls update_settings directly in place of log_on, so the seed's own settings reach the page
    // together with the folder of the database.
    page.update_settings(seed.m_text + item("db_path", fixture.database_folder("db_one")), e_user_type(4),
                         page_fixture::user(4), fixture.m_contents.get(), nullptr, fixture.m_groups.get(),
                         fixture.m_accounts.get());
    const QStringList borrow = borrow_field_names();
    for (const QString& type : types) {
        open(fixture, "c-" + type);
        const bool roles = type != "course" && type != "message";
        for (const s_field& definition : fields()) {
            QComboBox* box = field(page, definition.name).m_combo_box;
            // Skips fields that may rightly show no choice: those without a list or with an empty
            // one, the borrow lists, and the role settings of courses and messages.
            if (!box || box->count() == 0 || borrow.contains(definition.name) ||
                (definition.place == place_role && !roles))
                continue;
            QVERIFY2(box->currentIndex() >= 0, qPrintable(type + ": " + definition.name + " is blank"));
        }
    }
    open(fixture, "c-exam");
    QCOMPARE(combo(page, "individual_status"), QString("0"));
    for (const char* name :
         {"individual_ca_view_result.0", "individual_ca_external_result.0", "individual_ca_external_amend.0"})
        QVERIFY2(field(page, name).is_enabled(), name);
    for (const char* name : {"individual_ca_available.0", "individual_ca_verification.0",
                             "individual_ca_external_access.0", "individual_description"})
        QVERIFY2(!field(page, name).is_enabled(), name);
    QVERIFY(!page.m_individual_access_tabs->isTabEnabled(1));
    // What is shut here says why.
    QVERIFY(field(page, "individual_description")
                .control()
                ->toolTip()
                .endsWith(text("personal_database_field_tooltip")));
    QVERIFY(field(page, "individual_ca_available.0")
                .control()
                ->toolTip()
                .endsWith(text("personal_database_field_tooltip")));
    QCOMPARE(page.m_individual_access_tabs->tabToolTip(1), text("personal_database_field_tooltip"));
    QCOMPARE(page.m_tabs->tabToolTip(4), text("results_tab_personal_tooltip"));
    QCOMPARE(page.m_tabs->tabToolTip(3), text("screens_tab_not_synchronised_tooltip"));
    page.show_linked_user_groups_slot();
    // The single entry is the text for no groups, not a group.
    QCOMPARE(page.m_linked_groups_window->count(), 1);
    QCOMPARE(page.m_linked_groups_window->item(0)->text(), text("individual_sug_none"));
    page.m_linked_groups_window->hide();

    choose(page, "individual_ca_view_result.0", "no");
    QCOMPARE(page.changes().size(), 1);
    QCOMPARE(page.changes().at(0).change_data.get_string("candidate_access.view_result"), QString("no"));

    page.resize(1100, 900);
    page.show();
    // The window has to be exposed first; the visibility checks and the grab below depend on it.
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.m_tabs->setCurrentIndex(2);
    QComboBox* results = field(page, "individual_ca_view_result.0").m_combo_box;
    QComboBox* available = field(page, "individual_ca_available.0").m_combo_box;
    QVERIFY(results->isVisible() && available->isVisible());
    QCOMPARE(available->currentText(), QString("To everyone of this role"));
    const QString folder = QStringLiteral(ZV_BINARY_DIR) + "/tests/content_grabs";
    QDir().mkpath(folder);
    const QImage grab = page.grab().toImage();
    QVERIFY(grab.save(folder + "/personal_access.png"));
    // The open list is drawn enabled: its text is darker than the shut list's.
    const auto darkest = [&](QWidget* widget) {
        const QRect area(widget->mapTo(&page, QPoint(0, 0)), widget->size());
        int low = 255;
        for (int y = area.top() + 2; y < area.bottom() - 2; ++y)
            for (int x = area.left() + 4; x < area.left() + area.width() / 2; ++x)
                low = qMin(low, qGray(grab.pixel(x, y)));
        return low;
    };
    // The margin of 40 keeps small drawing differences from passing: 0 against 120 passes, while
    // 100 against 130 fails, as 140 is not below 130.
    QVERIFY2(darkest(results) + 40 < darkest(available),
             qPrintable(QString::number(darkest(results)) + " " + QString::number(darkest(available))));
}

// Stepping follows the rows of the found table, not the order of m_content_records, and wraps at
// both ends: previous from the first row goes to the last, and next from there returns to the
// first. The buttons on the view and access tabs share this path.
void test_page_content_view::steps_through_the_found_rows()
{
    page_fixture fixture;
    add_records(fixture);
    dialog_answers answers;
    fixture.log_on(5);
    zv_page_content& page = fixture.page();
    QTableWidget* table = page.m_found_table;
    const QString first = table->item(0, 0)->text();
    const QString last = table->item(table->rowCount() - 1, 0)->text();
    open(fixture, first);
    page.m_individual_previous_button->click();
    QCOMPARE(page.m_content_records.at(page.m_shown_record).zvid, last);
    page.m_individual_access_next_button->click();
    QCOMPARE(page.m_content_records.at(page.m_shown_record).zvid, first);
    page.m_individual_next_button->click();
    QCOMPARE(page.m_content_records.at(page.m_shown_record).zvid, table->item(1, 0)->text());
}

void test_page_content_view::asks_for_and_shows_the_history()
{
    page_fixture fixture;
    add_records(fixture);
    dialog_answers answers;
    fixture.log_on(5);
    zv_page_content& page = fixture.page();
    QSignalSpy messages(&page, &zv_page_content::msg_display);
    // The slot is called before any record is open, which must give a message instead of a
    // request.
    page.individual_history_button_slot();
    QCOMPARE(messages.last().at(0).toString(), text("no_selected_content_warning"));
    open(fixture, "c-exam");
    // The spy is made after the record is opened, so the one call counted is the history request.
    QSignalSpy sent(&page, &zv_page_content::call_to_connection_signal);
    page.m_individual_history_button->click();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).at(0).toString(),
             QString("<cmd>send_change_history</cmd><type>content</type><zvid>c-exam</zvid>"));
    QCOMPARE(sent.at(0).at(1).toInt(), 40000);
    const QString change =
        "<change><in_id>u-9</in_id><in_first_name>Ann</in_first_name><in_last_name>Lee"
        "</in_last_name><in_username>ann</in_username><change_date>20260101120000</change_date>"
        "<tag>name</tag><tag>status</tag></change>";
    // An answer for another record comes first. The two rows counted after the next answer are the
    // changes of c-exam alone.
    page.data_available_slot("change_history_data", item("zvid", "c-other") + change);
    QTableWidget* history = page.m_individual_change_history.m_history_table;
    page.data_available_slot("change_history_data", item("zvid", "c-exam") + change + change);
    QCOMPARE(history->rowCount(), 2);
    QVERIFY(history->item(0, 2)->text().contains("Name"));

    // The linked user groups follow the feed; the window lists those that link the record.
    page.update_data({"usergroups", "usergroups"},
                     {feed_entry("ug-1", {"linked_content"}, item("linked_content", item("c", "c-exam"))),
                      feed_entry("ug-9", {"linked_content"}, item("linked_content", item("c", "c-exam")))});
    page.show_linked_user_groups_slot();
    QVERIFY(page.m_linked_groups_window);
    QCOMPARE(page.m_linked_groups_window->count(), 1);
    QCOMPARE(page.m_linked_groups_window->item(0)->text(), QString("Evening class"));
    QCOMPARE(page.m_linked_groups_window->windowTitle(), text("individual_sug_title") + " Own exam");
    // Opening another record empties both the window and the history, so neither goes on showing
    // data of the record left behind.
    open(fixture, "c-draft");
    QCOMPARE(page.m_linked_groups_window->count(), 0);
    QCOMPARE(history->rowCount(), 0);
}

void test_page_content_view::shows_the_view_and_access_tabs_on_screen()
{
    page_fixture fixture;
    add_records(fixture);
    dialog_answers answers;
    fixture.log_on(5);
    zv_page_content& page = fixture.page();
    page.resize(1100, 900);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    open(fixture, "c-exam");
    page.m_individual_plus_button->click();
    page.m_individual_plus_button->click();
    const QString folder = QStringLiteral(ZV_BINARY_DIR) + "/tests/content_grabs";
    QDir().mkpath(folder);
    page.m_tabs->setCurrentIndex(1);
    QVERIFY(field(page, "individual_name").m_line_edit->isVisible());
    QVERIFY(page.grab().save(folder + "/view.png"));
    page.m_tabs->setCurrentIndex(2);
    page.m_individual_access_tabs->setCurrentIndex(1);
    // Monday is stored with value 2, so its times are on screen; with 0 they would be hidden.
    QVERIFY(field(page, "individual_available_mon_start").m_time_edit->isVisible());
    QVERIFY(page.grab().save(folder + "/access.png"));
}

// Checks the tab before any log on or record, so what is found here comes from building the page
// and not from a report.
void test_page_content_view::builds_the_results_tab_idle()
{
    page_fixture fixture;
    zv_page_content& page = fixture.page();
    QCOMPARE(page.m_tabs->widget(4), page.m_results_tab.data());
    QVERIFY(page.m_results_title_label->text().isEmpty());

    // The choice is filled without asking for a report: "none" and its empty page.
    QComboBox* combo = page.m_results_combo;
    QCOMPARE(combo->count(), 3);
    const char* const choices[][2] = {
        {"results_none", "none"}, {"results_summary", "results"}, {"results_qa", "qa"}};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(combo->itemText(i), text(choices[i][0]));
        QCOMPARE(combo->itemData(i).toString(), QString(choices[i][1]));
    }
    QCOMPARE(combo->currentIndex(), 0);
    // The report areas are made when a report is first chosen.
    QVERIFY(!page.m_report_areas_built);
    QCOMPARE(page.m_results_stack->count(), 1);
    page.build_report_areas();
    QCOMPARE(page.m_results_stack->count(), 3);
    // Building the areas adds two pages to the stack but leaves the empty one in front.
    QCOMPARE(page.m_results_stack->currentIndex(), 0);

    // The summary: the heading, then the eight panels under named, coloured handles.
    QSplitter* summary = page.m_results_splitter;
    // A scroll area places its content in a viewport, so the page of the stack is two parents
    // above the splitter.
    QCOMPARE(page.m_results_stack->widget(1), summary->parentWidget()->parentWidget());
    QCOMPARE(summary->orientation(), Qt::Vertical);
    QCOMPARE(summary->count(), 9);
    QCOMPARE(summary->widget(0), page.m_results_browser.header.data());
    QVERIFY(!summary->isCollapsible(0));
    // For each panel its button id, the name of its text and the colour of its bar. The four
    // colours repeat, once for the current version and once for all versions.
    const char* const panels[][3] = {
        {"0_0", "current_all", "e0ffe0"},       {"0_1", "current_latest", "e8e8ff"},
        {"0_2", "current_best", "ffe8e8"},      {"0_3", "current_first", "ffffd0"},
        {"1_0", "all_versions_all", "e0ffe0"},  {"1_1", "all_versions_latest", "e8e8ff"},
        {"1_2", "all_versions_best", "ffe8e8"}, {"1_3", "all_versions_first", "ffffd0"}};
    for (int i = 0; i < 8; ++i) {
        // Panel i sits at widget i + 1, because the heading takes place 0.
        const s_results_package& package = page.m_results_browser.panel(i);
        QCOMPARE(package.button_id, QString(panels[i][0]));
        QVERIFY(package.results_button);
        QCOMPARE(summary->widget(i + 1), package.panel_widget.data());
        QVERIFY(summary->isCollapsible(i + 1));
        zv_splitter_handle* bar = handle(summary, i + 1);
        QVERIFY(bar && bar->m_named);
        // Without this check a missing text would go unnoticed, as two empty names compare equal.
        QVERIFY(!text(panels[i][1]).isEmpty());
        QCOMPARE(bar->m_name, text(panels[i][1]));
        QCOMPARE(bar->m_colour, QColor("#" + QString(panels[i][2])));
    }

    // The analysis: the fixed heading, then the current version and versions 1 to 50, all hidden.
    QSplitter* analysis = page.m_qa_splitter;
    QCOMPARE(page.m_results_stack->widget(2), page.m_qa_browser.scroll_area.data());
    QCOMPARE(page.m_qa_browser.header->minimumHeight(), 80);
    QCOMPARE(page.m_qa_browser.header->maximumHeight(), 80);
    QVERIFY(!analysis->isCollapsible(0));
    // The current version and 50 numbered ones make 51 labels, and with the heading the splitter
    // holds 52 widgets.
    QCOMPARE(page.m_qa_browser.report_labels.size(), 51);
    QCOMPARE(analysis->count(), 52);
    for (int i = 0; i < 51; ++i) {
        QLabel* label = page.m_qa_browser.report_labels.at(i);
        QCOMPARE(analysis->widget(i + 1), label);
        QVERIFY(label->isHidden());
        QVERIFY(label->wordWrap());
    }
    QCOMPARE(page.m_qa_browser.current_handle.data(), handle(analysis, 1));
    QCOMPARE(handle(analysis, 1)->m_name, QString("-"));
    QCOMPARE(handle(analysis, 1)->m_colour, QColor("#e0ffe0"));

    // The tab stays shut on the personal database.
    add_records(fixture);
    dialog_answers answers;
    page.m_station_connection = false;
    fixture.log_on(4);
    open(fixture, "c-exam");
    QVERIFY(!page.m_tabs->isTabEnabled(4));
    // The title follows the opened record even though the tab itself is shut.
    QCOMPARE(page.m_results_title_label->text(), QString("Own exam"));
}

void test_page_content_view::names_the_version_handles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::newRow("marker") << "Version __version_number__"
                            << "Version 1"
                            << "Version 50";
    // Both markers in one text are replaced, and the last row shows that the match is
    // case-sensitive.
    QTest::newRow("marker twice") << "v__version_number__/__version_number__"
                                  << "v1/1"
                                  << "v50/50";
    QTest::newRow("no marker") << "Same"
                               << "Same"
                               << "Same";
    QTest::newRow("other case") << "__VERSION_NUMBER__"
                                << "__VERSION_NUMBER__"
                                << "__VERSION_NUMBER__";
}

void test_page_content_view::names_the_version_handles()
{
    QFETCH(QString, name);
    QFETCH(QString, first);
    QFETCH(QString, last);
    page_fixture fixture;
    QString spec = page_spec();
    const QString stored = item("qa_version", text("qa_version"));
    // Replacing a text that is not there would do nothing and the test would run on the old name,
    // so its presence is checked first.
    QVERIFY(spec.contains(stored));
    spec.replace(stored, item("qa_version", name));
    // The name has to be in the specification when the page is built, so the test makes its own
    // page from the altered text instead of using the fixture's.
    zv_page_content page(nullptr, spec, QString());
    page.build_report_areas();
    QSplitter* analysis = page.m_qa_splitter;
    // Handle 1 belongs to the current version, so version n is at handle n + 1: version 1 at 2 and
    // version 50 at 51.
    QCOMPARE(handle(analysis, 2)->m_name, first);
    QCOMPARE(handle(analysis, 51)->m_name, last);
    // The four colours turn from version 1 on: version 50 takes the second.
    const char* const colours[] = {"#e8e8ff", "#ffe8e8", "#ffffd0", "#e0ffe0"};
    // The index is (version - 1) % 4: version 4 gives 3, the last colour, version 5 starts again
    // at 0, and version 50 gives 49 % 4 = 1.
    for (int version = 1; version <= 50; ++version)
        QCOMPARE(handle(analysis, version + 1)->m_colour, QColor(colours[(version - 1) % 4]));
}

void test_page_content_view::shows_the_results_tab_on_screen()
{
    page_fixture fixture;
    add_records(fixture);
    dialog_answers answers;
    fixture.log_on(5);
    zv_page_content& page = fixture.page();
    page.resize(1100, 900);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    open(fixture, "c-exam");
    QVERIFY(page.m_tabs->isTabEnabled(4));
    page.m_tabs->setCurrentIndex(4);
    // A summary asked for and answered, as the station would.
    page.m_results_combo->setCurrentIndex(1);
    page.data_available_slot(
        "report_file",
        item("target", "content") + item("folder", "results") + item("suffix", "_e") +
            item("c_zvid", "c-exam") + item("found", "1") + item("analysed", "4") +
            item("current_version",
                 item("all_attempts", item("percent_correct", item("figure", "63.5%") + item("bar", "6350")) +
                                          item("num_results", "4"))));
    QCOMPARE(page.m_results_stack->currentIndex(), 1);
    // The answer fills all_attempts of the current version, which is shown in panel 0.
    QVERIFY(page.m_results_browser.panel(0).panel_widget->isVisible());
    const QString folder = QStringLiteral(ZV_BINARY_DIR) + "/tests/content_grabs";
    QDir().mkpath(folder);
    // Named handles measure their bars on the first paint and grow on the next layout.
    page.grab();
    zv_splitter_handle* bar = handle(page.m_results_splitter, 1);
    // The growth takes a paint and then a layout, so the test waits for both steps. The picture is
    // saved only once the bar has its final height.
    QTRY_VERIFY_WITH_TIMEOUT(bar->m_extra_size > 3, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(bar->height(), bar->sizeHint().height(), 20000);
    QVERIFY(page.grab().save(folder + "/results.png"));
}

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included after it.
QTEST_MAIN(test_page_content_view)
#include "test_page_content_view.moc"
