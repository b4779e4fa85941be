// The content page offscreen on local tables: the frame and its display levels, the log-on list with
// visibility and borrowing, the search, in-table edits, the save queue with its in-flight changes, and
// the change feed.
#include "content_fixture.h"
#include "zv_edit.h"

#include "zv_content_records.h"
#include "zv_numbers.h"
#include "zv_page_common.h"
#include "zv_view_button.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

#include <iterator>

using namespace content_test;

namespace {

const QString lender_categories = item("cat_list", "k1,k2") +
                                  item("k1", item("name", "Lent one") + item("s_list", "s9")) +
                                  item("k2", item("name", "Lent two") + item("s_list", "s8"));

// Records of every kind that visibility and borrowing tell apart.
void add_records(page_fixture& fixture)
{
    fixture.add(content("c-own", "Own exam", 1, 1, account_item("ac-1"), item("version0", "x")));
    fixture.add(content("c-other", "Other exam", 1, 1, account_item("ac-2")));
    fixture.add(content("c-every", "Shared lesson", 3, 0, account_item("any_account")));
    fixture.add(content("c-named", "Named elsewhere", 2, 0, account_item("ac-2"),
                        item("description", "for any_account and ac-1")));
    fixture.add(content("c-lender", "Lender exam", 1, 1, account_item("ac-1"),
                        item("lend_settings", "1") + item("availability", item("mon", "1")) +
                            item("pass_rules", item("rule_list", "r1")) + item("zvcats", lender_categories)));
    fixture.add(content("c-half", "Half lender", 1, 1, account_item("ac-1"),
                        item("lend_settings", "2") + item("availability", item("mon", "2"))));
    fixture.add(content("c-borrower", "Borrower exam", 1, 0, account_item("ac-1"),
                        item("availability_borrow", "c-lender") + item("pass_rules_borrow", "c-lender") +
                            item("availability", item("mon", "0")) +
                            item("zvcats", item("cat_list", "k1") + item("k1", item("s_list", "s1,s2")))));
    fixture.add(content("c-wrong", "Wrong borrower", 1, 0, account_item("ac-1"),
                        item("availability_borrow", "c-half") + item("availability", item("mon", "0"))));
    fixture.add(content("c-course", "Main course", 0, 1, account_item("ac-1"),
                        item("linked_content", item("c", "c-own") + item("c", "c-borrower"))));
}

QStringList zvids(const QList<s_content_record_details>& list)
{
    QStringList ids;
    for (const s_content_record_details& entry : list)
        ids << entry.zvid;
    return ids;
}

const s_content_record_details& entry(const zv_page_content& page, const QString& zvid)
{
    return page.m_content_records.at(page.content_index(zvid));
}

void edit_name(page_fixture& fixture, const QString& from, const QString& to)
{
    const int row = fixture.found_row(from);
    QVERIFY(row >= 0);
    fixture.m_page->m_found_table->item(row, 2)->setText(to);
}

} // namespace

class test_page_content : public QObject
{
    Q_OBJECT

private slots:
    void starts_empty_and_inert();
    void reads_display_levels_data();
    void reads_display_levels();
    void lists_what_the_user_may_see_data();
    void lists_what_the_user_may_see();
    void borrows_only_from_lenders();
    void reads_a_record_in_one_walk_as_key_by_key();
    void ignores_a_repeated_log_on();
    void names_the_roles_in_every_choice();
    void finds_by_each_field_data();
    void finds_by_each_field();
    void groups_found_content_by_course();
    void refuses_activation_before_publishing_data();
    void refuses_activation_before_publishing();
    void sends_one_change_command();
    void checks_names_against_queued_names();
    void keeps_sent_changes_until_confirmed();
    void keeps_changes_over_a_dropped_connection();
    void holds_a_quit_while_changes_are_in_flight();
    void follows_creates_and_deletes_in_the_feed();
    void follows_a_rename_in_search_and_name_checks();
    void keeps_the_activation_rule_in_the_status_cell_data();
    void keeps_the_activation_rule_in_the_status_cell();
    void read_only_user_queues_nothing();
    void shows_the_find_tab_on_screen();
    void lists_many_records_in_slices_with_the_feed_of_meanwhile();
    void sorts_on_after_a_whole_sliced_fill_data();
    void sorts_on_after_a_whole_sliced_fill();
    void reads_in_slices_through_what_comes_meanwhile_data();
    void reads_in_slices_through_what_comes_meanwhile();
    void takes_in_the_held_feed_before_what_comes_after();
    void lets_the_former_list_go_before_reading_anew();
    void lists_found_rows_in_the_tables_own_order_data();
    void lists_found_rows_in_the_tables_own_order();
    void borrows_anew_in_slices_after_a_lending_change();
    void borrows_as_a_fresh_log_on_after_each_push_data();
    void borrows_as_a_fresh_log_on_after_each_push();
    void sorts_by_a_header_click_in_slices_as_the_table_does();
    void sorts_in_slices_through_what_comes_meanwhile_data();
    void sorts_in_slices_through_what_comes_meanwhile();
};

void test_page_content::starts_empty_and_inert()
{
    page_fixture fixture;
    zv_page_content& page = fixture.page();
    QCOMPARE(page.m_tabs->count(), 5);
    QCOMPARE(page.m_tabs->currentIndex(), 0);
    for (int i = 1; i < 5; ++i)
        QVERIFY(!page.m_tabs->isTabEnabled(i));
    // Each shut tab says how to open a record.
    for (int i = 1; i < 5; ++i)
        QCOMPARE(page.m_tabs->tabToolTip(i), text("view_content_tab_tooltip"));
    QVERIFY(page.m_updating);
    QVERIFY(page.m_read_only);
    // The screens tab holds its content editor, cleared and read-only until a log-on.
    QVERIFY(page.m_edit);
    QVERIFY(page.m_edit->m_read_only);
    QCOMPARE(page.m_edit->m_current_version, -2);
    page.add_change_to_queue("c-1", "name", "Anything");
    QVERIFY(page.changes().isEmpty());
    QVERIFY(!page.check_for_save(false));
}

void test_page_content::reads_display_levels_data()
{
    QTest::addColumn<QString>("levels");
    QTest::addColumn<int>("last_tab");
    QTest::addColumn<int>("find_level");
    QTest::addColumn<bool>("plus_enabled");
    QTest::newRow("no block") << QString() << 3 << 0 << true;
    QTest::newRow("not a number") << "<content_dl><last_content_tab>x</last_content_tab></content_dl>" << 3
                                  << 0 << true;
    QTest::newRow("kept tab") << "<content_dl><last_content_tab>2</last_content_tab></content_dl>" << 2 << 0
                              << true;
    QTest::newRow("level above the maximum")
        << "<content_dl><find_advanced_detail>7</find_advanced_detail></content_dl>" << 3 << 1 << false;
}

void test_page_content::reads_display_levels()
{
    QFETCH(QString, levels);
    QFETCH(int, last_tab);
    QFETCH(int, find_level);
    QFETCH(bool, plus_enabled);
    page_fixture fixture;
    zv_page_content& page = fixture.page(levels);
    QCOMPARE(page.m_last_content_tab, last_tab);
    QCOMPARE(page.m_find_advanced_detail, find_level);
    QCOMPARE(page.m_find_plus_button->isEnabled(), plus_enabled);
    const zv_string saved(zv_string(page.find_display_level()).get_string("content_dl"));
    QCOMPARE(int(saved.get_int("last_content_tab", -1)), last_tab);
    QCOMPARE(int(saved.get_int("find_advanced_detail", -1)), find_level);
}

void test_page_content::lists_what_the_user_may_see_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QStringList>("accounts");
    const QStringList own = {"c-own", "c-every", "c-lender", "c-half", "c-borrower", "c-wrong", "c-course"};
    QStringList all = own;
    all.insert(1, "c-other");
    all.insert(3, "c-named");
    // Exact account entries only: naming an account in a description exposes nothing.
    QTest::newRow("tutor") << 2 << "ac-1" << own << QStringList{"Every organization", "Beta school"};
    QTest::newRow("learning manager of another account")
        << 3 << "ac-2" << QStringList{"c-other", "c-every", "c-named"}
        << QStringList{"Every organization", "Alpha college"};
    QTest::newRow("database manager")
        << 4 << "ac-1" << all << QStringList{"Every organization", "Alpha college", "Beta school"};
}

void test_page_content::lists_what_the_user_may_see()
{
    QFETCH(int, type);
    QFETCH(QString, account);
    QFETCH(QStringList, listed);
    QFETCH(QStringList, accounts);
    page_fixture fixture;
    add_records(fixture);
    dialog_answers answers;
    fixture.log_on(type, QString(), account);
    zv_page_content& page = fixture.page();
    QCOMPARE(zvids(page.m_content_records), listed);
    QStringList offered;
    for (int i = 1; i < page.m_find_account.m_combo_box->count(); ++i)
        offered << page.m_find_account.m_combo_box->itemText(i);
    QCOMPARE(offered, accounts);
    QCOMPARE(page.m_usergroups.size(), type == 3 ? 0 : 1);
    QVERIFY(!page.m_updating);
    QCOMPARE(page.m_found_table->rowCount(), listed.size());
}

void test_page_content::borrows_only_from_lenders()
{
    page_fixture fixture;
    add_records(fixture);
    dialog_answers answers;
    fixture.log_on(5);
    const zv_page_content& page = fixture.page();
    const zv_string borrower = entry(page, "c-borrower").record;
    QCOMPARE(borrower.get_string("availability.mon"), QString("1"));
    QCOMPARE(borrower.get_string("pass_rules.rule_list"), QString("r1"));
    // The lender's categories, with the borrower's own screens in each; a category it lacks has none.
    const zv_string categories(borrower.get_string("zvcats"));
    QCOMPARE(categories.get_string("cat_list"), QString("k1,k2"));
    QCOMPARE(categories.get_string("k1.name"), QString("Lent one"));
    QCOMPARE(categories.get_string("k1.s_list"), QString("s1,s2"));
    QCOMPARE(categories.get_string("k2.s_list"), QString());
    // lend_settings 2 is no lender; the lender itself is unchanged.
    QCOMPARE(entry(page, "c-wrong").record.get_string("availability.mon"), QString("0"));
    QCOMPARE(entry(page, "c-lender").record.get_string("zvcats.k1.s_list"), QString("s9"));
    QCOMPARE(entry(page, "c-borrower").name, QString("Borrower exam"));
    // The editor's tree offers to copy the pass rules of the last lender.
    QVERIFY(page.m_edit);
    QCOMPARE(page.m_edit->m_pass_rules_source_name, QString("Lender exam"));
    QCOMPARE(zv_string(page.m_edit->m_pass_rules_source).get_string("pass_rules.rule_list"), QString("r1"));
}

// A record read for the list in one walk over its text gives what reading it key by key gives: keys
// inside other values, repeated, unclosed, missing or not numbers.
void test_page_content::reads_a_record_in_one_walk_as_key_by_key()
{
    const QStringList records = {
        item("zvid", "c-1") + item("name", "A &lt;b&gt; name") + item("c_type", "2") + item("status", "1") +
            item("account_id", account_item("ac-1")) + item("lend_settings", "1"),
        item("description", item("name", "Inner") + item("zvid", "c-in")) + item("name", "Outer") +
            item("zvid", "c-2") + item("status", "x") + item("availability_borrow", "c-1") +
            item("access_borrow", "c-"),
        "<zvid>c-3</zvid><name>Unclosed<c_type>1</c_type><lend_settings>1</lend_settings>"
        "<advanced_borrow>c-10</advanced_borrow><advanced_borrow>c-11</advanced_borrow>",
        item("c_type", "99999999999") + item("linked_content", item("c", "c-1")), QString()};
    for (const QString& text : records) {
        const zv_string record(text);
        zv_content_records::s_borrow_marks marks;
        const s_content_record_details read = zv_content_records::read_content(record, marks);
        s_content_record_details expected;
        expected.record = record;
        expected.zvid = record.get_string("zvid");
        expected.name = zv_string::typed_text(record.get_string("name"));
        expected.description = zv_string::typed_text(record.get_string("description"));
        expected.name_lower = expected.name.toLower();
        expected.status = zv_numbers::clamp_to_int(record.get_int("status", -2));
        expected.c_type = zv_numbers::clamp_to_int(record.get_int("c_type", 0));
        expected.account_id = record.get_string("account_id");
        expected.linked_content = record.get_string("linked_content");
        for (const s_content_record_details& content : {read, content_details_from_record(record)}) {
            QCOMPARE(content.zvid, expected.zvid);
            QCOMPARE(content.name, expected.name);
            QCOMPARE(content.description, expected.description);
            QCOMPARE(content.name_lower, expected.name_lower);
            QCOMPARE(content.status, expected.status);
            QCOMPARE(content.c_type, expected.c_type);
            QCOMPARE(content.account_id, expected.account_id);
            QCOMPARE(content.linked_content, expected.linked_content);
            QCOMPARE(content.record.m_text, text);
        }
        QStringList named;
        for (const QString& key : zv_content_records::borrow_keys())
            if (record.get_string(key).size() >= 4)
                named << record.get_string(key);
        QCOMPARE(marks.named, named);
        QCOMPARE(marks.names, !named.isEmpty());
        QCOMPARE(marks.lends, zv_content_records::lends(read));
    }
}

void test_page_content::ignores_a_repeated_log_on()
{
    page_fixture fixture;
    add_records(fixture);
    dialog_answers answers;
    fixture.log_on(5);
    zv_page_content& page = fixture.page();
    page.view_button_slot("c-own");
    QCOMPARE(page.m_shown_record, page.content_index("c-own"));
    edit_name(fixture, "Other exam", "Other exam two");
    fixture.log_on(5);
    // Nothing was closed, searched or asked.
    QCOMPARE(page.m_shown_record, page.content_index("c-own"));
    QCOMPARE(page.changes().size(), 1);
    QVERIFY(answers.asked.isEmpty());
}

// The choices that name a role carry the station's titles; the find and global-edit choices start on
// their first items.
void test_page_content::names_the_roles_in_every_choice()
{
    page_fixture fixture;
    add_records(fixture);
    dialog_answers answers;
    zv_page_content& page = fixture.page();
    const QString titles = item("user_title", "Student") + item("tutor_title", "Coach") +
                           item("learning_manager_title", "Mentor") +
                           item("database_manager_title", "Registrar") + item("super_user_title", "Owner");
    page.update_settings(titles + item("db_path", fixture.database_folder("db_one")), e_user_type(5),
                         page_fixture::user(5), fixture.m_contents.get(), nullptr, fixture.m_groups.get(),
                         fixture.m_accounts.get());
    QComboBox* availability = page.m_find_availability.m_combo_box;
    QCOMPARE(availability->count(), 10);
    QCOMPARE(availability->itemText(0), text("find_availability_dnm"));
    QCOMPARE(availability->itemText(4), QString("Coach"));
    QCOMPARE(availability->itemText(5), "Coach" + text("find_availability_sel"));
    QCOMPARE(availability->itemData(5).toString(), QString("5"));
    QCOMPARE(availability->itemText(9), "Mentor" + text("find_availability_ug"));

    QComboBox* verification = page.individual("individual_ca_verification.1").m_combo_box;
    QCOMPARE(verification->count(), 6);
    for (int type = 0; type < 6; ++type)
        QCOMPARE(verification->itemData(type).toString(), QString::number(type));
    QCOMPARE(verification->itemText(0), text("verification_none"));
    QCOMPARE(verification->itemText(4), text("by_label") + " Registrar");
    QVERIFY(verification->toolTip().contains("Coach"));
    QVERIFY(!verification->toolTip().contains("__"));
    QComboBox* override_choice = page.individual("individual_ca_ap_override.2").m_combo_box;
    QCOMPARE(override_choice->count(), 6);
    QCOMPARE(override_choice->itemText(5), text("needs_label") + " Owner");
    QCOMPARE(page.m_individual_access_tabs->tabText(1), QString("Coach"));
    QCheckBox* tutors = page.individual("individual_course_m_availability").m_check_box;
    QCOMPARE(tutors->text(), QString("Coach"));
    QVERIFY(tutors->toolTip().contains("Coach") && !tutors->toolTip().contains("__"));

    QCOMPARE(page.m_find_status.m_combo_box->currentIndex(), 0);
    QCOMPARE(page.m_global_edit_type.m_combo_box->currentIndex(), 1);
    QCOMPARE(page.m_global_edit_status.m_combo_box->currentIndex(), 0);

    // The access tab names the roles on screen.
    page.view_button_slot("c-own");
    page.m_tabs->setCurrentIndex(2);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const QString folder = QStringLiteral(ZV_BINARY_DIR) + "/tests/content_grabs";
    QDir().mkpath(folder);
    QVERIFY(page.grab().save(folder + "/access_roles.png"));
    QTabBar* bar = page.m_individual_access_tabs->tabBar();
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->tabText(0), QString("Student"));
    QVERIFY(bar->tabRect(2).width() > bar->fontMetrics().horizontalAdvance("Mentor"));
}

void test_page_content::finds_by_each_field_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("name, any case") << "name"
                                    << "EXAM" << QStringList{"c-own", "c-other", "c-lender", "c-borrower"};
    QTest::newRow("type lesson") << "c_type"
                                 << "3" << QStringList{"c-every"};
    QTest::newRow("status active but closed") << "status"
                                              << "2" << QStringList{};
    QTest::newRow("status inactive") << "status"
                                     << "0" << QStringList{"c-every", "c-named", "c-borrower", "c-wrong"};
    QTest::newRow("account exact") << "account"
                                   << "ac-2" << QStringList{"c-other", "c-named"};
    QTest::newRow("every organization restricts nothing")
        << "account"
        << "any_account" << QStringList{"c-own",  "c-other",    "c-every", "c-named",  "c-lender",
                                        "c-half", "c-borrower", "c-wrong", "c-course", "c-open"};
    QTest::newRow("description") << "description"
                                 << "any_account" << QStringList{"c-named"};
    QTest::newRow("any text, a value") << "any_text"
                                       << "lent one" << QStringList{"c-lender", "c-borrower"};
    // Tag names are no values: every record has a zvid tag, none a value "zvid".
    QTest::newRow("any text, a tag name") << "any_text"
                                          << "zvid" << QStringList{};
    QTest::newRow("availability of a role") << "availability"
                                            << "0" << QStringList{};
}

void test_page_content::finds_by_each_field()
{
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QStringList, found);
    page_fixture fixture;
    add_records(fixture);
    fixture.add(content("c-open", "Open survey", 2, 1, account_item("ac-1"),
                        item("tutor_access", item("available", "see_usergroup_membership"))));
    dialog_answers answers;
    fixture.log_on(5);
    zv_page_content& page = fixture.page();
    zv_content_records::s_find form;
    if (field == "name")
        form.name = value.toLower();
    else if (field == "c_type")
        form.c_type = value.toInt();
    else if (field == "status")
        form.status = value.toInt();
    else if (field == "account")
        form.account = value;
    else if (field == "description")
        form.description = value;
    else if (field == "any_text")
        form.any_text = value;
    QStringList ids;
    for (int i : zv_content_records::find(page.m_content_records, form))
        ids << page.m_content_records.at(i).zvid;
    if (field == "availability") {
        // Tutors through linked groups: value 5.
        form.availability = 5;
        ids.clear();
        for (int i : zv_content_records::find(page.m_content_records, form))
            ids << page.m_content_records.at(i).zvid;
        QCOMPARE(ids, QStringList{"c-open"});
        return;
    }
    QCOMPARE(ids, found);
}

void test_page_content::groups_found_content_by_course()
{
    page_fixture fixture;
    add_records(fixture);
    dialog_answers answers;
    fixture.log_on(5);
    zv_page_content& page = fixture.page();
    page.m_find_sort_by_course.m_check_box->setChecked(true);
    page.m_find_type.m_combo_box->setCurrentIndex(page.m_find_type.m_combo_box->findData("1"));
    page.find_content_slot();
    QStringList names;
    for (int row = 0; row < page.m_found_table->rowCount(); ++row)
        names << page.m_found_table->item(row, 2)->text();
    QCOMPARE(names, (QStringList{"Main course", "Borrower exam", "Own exam", text("not_in_course_label"),
                                 "Half lender", "Lender exam", "Other exam", "Wrong borrower"}));
    QCOMPARE(page.m_course_order,
             (QStringList{"c-course", "c-borrower", "c-own", "c-half", "c-lender", "c-other", "c-wrong"}));
    // The view buttons of a grouped table walk the course order.
    page.view_button_slot("2");
    QCOMPARE(page.m_shown_record, page.content_index("c-own"));
    QCOMPARE(page.m_course_order_position, 2);

    // Content of two courses has a row under each; a rename from the feed shows in both.
    page.update_data({"content_records"},
                     {feed_entry("c-second", {"create"},
                                 content("c-second", "Second course", 0, 1, account_item("ac-1"),
                                         item("linked_content", item("c", "c-own"))))});
    page.find_content_slot();
    QList<int> own_rows;
    for (int row = 0; row < page.m_found_table->rowCount(); ++row)
        if (page.m_found_table->item(row, 0)->text() == "c-own")
            own_rows << row;
    QCOMPARE(own_rows.size(), 2);
    page.update_data({"content_records"}, {feed_entry("c-own", {"name"}, item("name", "Own exam renamed"))});
    for (int row : qAsConst(own_rows))
        QCOMPARE(page.m_found_table->item(row, 2)->text(), QString("Own exam renamed"));
}

void test_page_content::refuses_activation_before_publishing_data()
{
    QTest::addColumn<int>("c_type");
    QTest::addColumn<bool>("published");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("unpublished exam active") << 1 << false << 1 << false;
    QTest::newRow("unpublished survey closed") << 2 << false << 2 << false;
    QTest::newRow("unpublished lesson inactive") << 3 << false << 0 << true;
    QTest::newRow("published exam active") << 1 << true << 1 << true;
    QTest::newRow("course active") << 0 << false << 1 << true;
    QTest::newRow("message active") << 4 << false << 1 << true;
}

void test_page_content::refuses_activation_before_publishing()
{
    QFETCH(int, c_type);
    QFETCH(bool, published);
    QFETCH(int, status);
    QFETCH(bool, allowed);
    const s_content_record_details record = content_details_from_record(zv_string(content(
        "c-1", "One", c_type, 0, QString(), published ? item("version0", item("n", "1")) : QString())));
    QCOMPARE(zv_content_records::activation_allowed(record, status), allowed);
}

void test_page_content::sends_one_change_command()
{
    page_fixture fixture;
    add_records(fixture);
    dialog_answers answers;
    fixture.log_on(5);
    zv_page_content& page = fixture.page();
    QSignalSpy sent(&page, &zv_page_content::call_to_connection_signal);
    edit_name(fixture, "Own exam", "  Own   exam  final ");
    edit_name(fixture, "Other exam", "Other exam");
    // Typing the stored name back takes the change out again.
    edit_name(fixture, "Lender exam", "Lender exam new");
    edit_name(fixture, "Lender exam new", "Lender exam");
    QCOMPARE(page.changes().size(), 1);
    page.save_button_slot();
    QCOMPARE(sent.size(), 1);
    QCOMPARE(
        sent.at(0).at(0).toString(),
        QString("<cmd>editor_content_change</cmd><content0><zvid>c-own</zvid><change_list><tag>name</tag>"
                "</change_list><change_data><name>Own exam final</name>\n</change_data></content0>"));
    QCOMPARE(sent.at(0).at(1).toInt(), 20000);
    QVERIFY(!page.m_save_button->isEnabled());
    QVERIFY(page.changes().isEmpty());
    QCOMPARE(page.in_flight().size(), 1);
    QVERIFY(answers.asked.isEmpty());
    // The save leaves no row looking chosen.
    QVERIFY(page.m_found_table->selectedItems().isEmpty());
    QCOMPARE(page.m_found_table->currentRow(), -1);
}

void test_page_content::checks_names_against_queued_names()
{
    page_fixture fixture;
    add_records(fixture);
    dialog_answers answers;
    fixture.log_on(5);
    zv_page_content& page = fixture.page();
    QSignalSpy messages(&page, &zv_page_content::msg_display);
    edit_name(fixture, "Own exam", "Fresh name");
    edit_name(fixture, "Other exam", "fresh NAME");
    edit_name(fixture, "Shared lesson", "OWN EXAM");
    edit_name(fixture, "Half lender", "H");
    QCOMPARE(page.changes().size(), 1);
    QCOMPARE(messages.size(), 3);
    QVERIFY(messages.at(0).at(0).toString().startsWith(text("name_not_unique_warning")));
    QVERIFY(messages.at(2).at(0).toString().startsWith(text("name_length_warning")));
    // A refused name shows the record's name again.
    QVERIFY(fixture.found_row("Other exam") >= 0);
    QVERIFY(fixture.found_row("H") < 0);
}

void test_page_content::keeps_sent_changes_until_confirmed()
{
    page_fixture fixture;
    add_records(fixture);
    dialog_answers answers;
    fixture.log_on(5);
    zv_page_content& page = fixture.page();
    QSignalSpy sent(&page, &zv_page_content::call_to_connection_signal);
    QSignalSpy messages(&page, &zv_page_content::msg_display);
    edit_name(fixture, "Own exam", "Own exam one");
    edit_name(fixture, "Other exam", "Other exam one");
    page.save_button_slot();
    QCOMPARE(page.in_flight().size(), 2);

    // The feed confirms one record; the other stays in flight.
    page.update_data({"content_records"}, {feed_entry("c-own", {"name"}, item("name", "Own exam one"))});
    QCOMPARE(page.in_flight().size(), 1);
    QCOMPARE(entry(page, "c-own").name, QString("Own exam one"));
    QVERIFY(page.m_save_button->isEnabled());

    // Meanwhile a newer value is typed; then the station refuses the save.
    edit_name(fixture, "Other exam one", "Other exam two");
    page.update_data({"content_records"}, {});
    QVERIFY(page.in_flight().isEmpty());
    QCOMPARE(page.changes().size(), 1);
    QCOMPARE(page.changes().at(0).change_data.get_string("name"), QString("Other exam two"));
    QCOMPARE(messages.last().at(0).toString(), text("content_changes_not_saved_warning"));
    QVERIFY(page.m_save_button->isEnabled());
    QVERIFY(page.check_for_save(false));
    QCOMPARE(sent.size(), 2);
    QVERIFY(sent.last().at(0).toString().contains("<name>Other exam two</name>"));

    // What went and that it is saved are the status line's, as for the screens: no message box for them.
    const int said = messages.size();
    page.update_data({"content_records"}, {feed_entry("c-other", {"name"}, item("name", "Other exam two"))});
    QVERIFY(page.in_flight().isEmpty());
    for (int i = 0; i < messages.size(); ++i) {
        QVERIFY(!messages.at(i).at(0).toString().contains(text("content_changes_sent_message_one")));
        QVERIFY(messages.at(i).at(0).toString() != text("content_changes_saved_message"));
    }
    QCOMPARE(messages.size(), said);
}

void test_page_content::keeps_changes_over_a_dropped_connection()
{
    page_fixture fixture;
    add_records(fixture);
    dialog_answers answers;
    fixture.log_on(5);
    zv_page_content& page = fixture.page();
    QSignalSpy messages(&page, &zv_page_content::msg_display);
    edit_name(fixture, "Own exam", "Own exam sent");
    edit_name(fixture, "Other exam", "Other exam sent");
    page.save_button_slot();
    edit_name(fixture, "Shared lesson", "Shared lesson typed");
    page.clear();
    QVERIFY(page.changes().isEmpty());

    // Meanwhile one change reached the station before the drop.
    fixture.m_contents->amend_record(content("c-own", "Own exam sent", 1, 1, account_item("ac-1")));
    fixture.log_on(5);
    QCOMPARE(page.changes().size(), 2);
    QCOMPARE(find_change(page.changes(), "c-own"), -1);
    QVERIFY(fixture.found_row("Other exam sent") >= 0);
    QVERIFY(fixture.found_row("Shared lesson typed") >= 0);
    QCOMPARE(messages.last().at(0).toString(), text("content_changes_not_saved_warning"));
    QVERIFY(answers.asked.isEmpty());

    // Changes of one database are not offered in another; they wait for the next log-on to theirs.
    page.clear();
    fixture.log_on(5, QString(), "ac-1", fixture.database_folder("db_two"));
    QVERIFY(page.changes().isEmpty());
    page.clear();
    fixture.log_on(5);
    QCOMPARE(page.changes().size(), 2);
}

void test_page_content::holds_a_quit_while_changes_are_in_flight()
{
    page_fixture fixture;
    add_records(fixture);
    dialog_answers answers;
    fixture.log_on(5);
    zv_page_content& page = fixture.page();
    edit_name(fixture, "Own exam", "Own exam sent");
    QVERIFY(page.check_for_save(false));
    // The main window closes only once this answers false: sent changes are not confirmed yet.
    QVERIFY(page.check_for_save(true));
    QVERIFY(answers.asked.isEmpty());
    page.update_data({"content_records"}, {feed_entry("c-own", {"name"}, item("name", "Own exam sent"))});
    QVERIFY(!page.check_for_save(true));
    QVERIFY(answers.asked.isEmpty());
}

void test_page_content::follows_creates_and_deletes_in_the_feed()
{
    page_fixture fixture;
    add_records(fixture);
    dialog_answers answers;
    fixture.log_on(2);
    zv_page_content& page = fixture.page();
    const int before = page.m_content_records.size();
    page.update_data(
        {"content_records", "content_records", "content_records"},
        {feed_entry("c-new", {"create"}, content("c-new", "New exam", 1, 0, account_item("ac-1"))),
         feed_entry("c-far", {"create"}, content("c-far", "Far exam", 1, 0, account_item("ac-2"))),
         feed_entry("c-own", {"create"}, content("c-own", "Own exam again", 1, 1, account_item("ac-1")))});
    QCOMPARE(page.m_content_records.size(), before + 1);
    QCOMPARE(page.content_index("c-far"), -1);
    QCOMPARE(entry(page, "c-own").name, QString("Own exam again"));
    const QStringList ids = zvids(page.m_content_records);
    QCOMPARE(ids.size(), QSet<QString>(ids.begin(), ids.end()).size());

    // A status change shows in its cell; an out-of-range status leaves the entry as it was.
    page.update_data({"content_records"}, {feed_entry("c-every", {"status"}, item("status", "2"))});
    QCOMPARE(page.m_found_table->item(fixture.found_row("Shared lesson"), 4)->text(),
             text("status_active_but_closed_name"));
    page.update_data({"content_records"}, {feed_entry("c-every", {"status"}, item("status", "-2"))});
    QCOMPARE(entry(page, "c-every").status, 2);

    // A rename moves its row in the sorted table; every row's cells still belong to its record.
    page.update_data({"content_records", "content_records"},
                     {feed_entry("c-borrower", {"name"}, item("name", "Zz borrower")),
                      feed_entry("c-own", {"name"}, item("name", "Aa own exam"))});
    QTableWidget* table = page.m_found_table;
    QCOMPARE(table->item(table->rowCount() - 1, 2)->text(), QString("Zz borrower"));
    for (int row = 0; row < table->rowCount(); ++row) {
        const s_content_record_details& shown = entry(page, table->item(row, 0)->text());
        QCOMPARE(table->item(row, 2)->text(), shown.name);
        QCOMPARE(table->item(row, 4)->text(), text(shown.status == 1   ? "status_active_name"
                                                   : shown.status == 2 ? "status_active_but_closed_name"
                                                                       : "status_inactive_name"));
    }
    QCOMPARE(table->item(fixture.found_row("Zz borrower"), 4)->text(), text("status_inactive_name"));

    page.update_data({"content_records"}, {feed_entry("c-every", {"delete_record"}, QString())});
    QCOMPARE(page.content_index("c-every"), -1);
    for (int index : qAsConst(page.m_found))
        QVERIFY(index < page.m_content_records.size());
}

// A rename that the feed brings is what the search and the name check go by: the new name is found
// in any case and taken, the old one is free again.
void test_page_content::follows_a_rename_in_search_and_name_checks()
{
    page_fixture fixture;
    add_records(fixture);
    dialog_answers answers;
    fixture.log_on(5);
    zv_page_content& page = fixture.page();
    page.update_data({"content_records"},
                     {feed_entry("c-other", {"name"}, item("name", "Renamed Elsewhere"))});
    page.m_find_name.m_line_edit->setText("RENAMED elsewhere");
    page.find_content_slot();
    QCOMPARE(fixture.found_rows().size(), 1);
    QVERIFY(fixture.found_row("Renamed Elsewhere") >= 0);
    page.m_find_name.m_line_edit->setText("other exam");
    page.find_content_slot();
    QCOMPARE(page.m_found_table->rowCount(), 0);

    page.m_find_name.m_line_edit->clear();
    page.find_content_slot();
    QSignalSpy messages(&page, &zv_page_content::msg_display);
    edit_name(fixture, "Own exam", "renamed ELSEWHERE");
    QVERIFY(page.changes().isEmpty());
    QVERIFY(messages.last().at(0).toString().startsWith(text("name_not_unique_warning")));
    edit_name(fixture, "Own exam", "OTHER exam");
    QCOMPARE(page.changes().size(), 1);
    QCOMPARE(page.changes().first().change_data.get_string("name"), QString("OTHER exam"));
}

void test_page_content::keeps_the_activation_rule_in_the_status_cell_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("taken");
    QTest::newRow("unpublished exam made active") << "Draft exam"
                                                  << "1" << false;
    QTest::newRow("unpublished exam closed") << "Draft exam"
                                             << "2" << false;
    QTest::newRow("unpublished exam withdrawn") << "Draft exam"
                                                << "-1" << true;
    QTest::newRow("published exam made active") << "Ready exam"
                                                << "1" << true;
    QTest::newRow("lesson of no version made active") << "Shared lesson"
                                                      << "1" << false;
}

// The found table's status cell offers every status and takes only what the activation rule allows:
// content without a published version is not made active or closed.
void test_page_content::keeps_the_activation_rule_in_the_status_cell()
{
    QFETCH(QString, name);
    QFETCH(QString, status);
    QFETCH(bool, taken);
    page_fixture fixture;
    add_records(fixture);
    fixture.add(content("c-draft", "Draft exam", 1, 0, account_item("ac-1")));
    fixture.add(content("c-ready", "Ready exam", 1, 0, account_item("ac-1"), item("version0", "x")));
    dialog_answers answers;
    fixture.log_on(5);
    zv_page_content& page = fixture.page();
    const int row = fixture.found_row(name);
    QVERIFY(row >= 0);
    const QString shown = page.m_found_table->item(row, 4)->text();
    QSignalSpy messages(&page, &zv_page_content::msg_display);
    page.found_content_cell_clicked(row, 4);
    auto* combo = qobject_cast<QComboBox*>(page.m_found_table->cellWidget(row, 4));
    QVERIFY(combo);
    const int index = combo->findData(status);
    QVERIFY(index >= 0);
    combo->setCurrentIndex(index);
    QMetaObject::invokeMethod(combo, "activated", Q_ARG(int, index));
    QCOMPARE(page.changes().size(), taken ? 1 : 0);
    if (taken) {
        QCOMPARE(page.changes().first().change_data.get_string("status"), status);
    } else {
        QCOMPARE(messages.last().at(0).toString(), text("publish.status_and_publish_warning"));
        QCOMPARE(page.m_found_table->item(row, 4)->text(), shown);
    }
}

void test_page_content::read_only_user_queues_nothing()
{
    page_fixture fixture;
    add_records(fixture);
    dialog_answers answers;
    fixture.log_on(5, item("read_only", "1"));
    zv_page_content& page = fixture.page();
    QSignalSpy sent(&page, &zv_page_content::call_to_connection_signal);
    QCOMPARE(page.m_found_table->item(0, 2)->flags(), Qt::NoItemFlags);
    page.add_change_to_queue("c-own", "name", "Other");
    QVERIFY(page.changes().isEmpty());
    QVERIFY(!page.check_for_save(false));
    QVERIFY(sent.isEmpty());
    QVERIFY(!page.m_create_button->isEnabled());
}

void test_page_content::shows_the_find_tab_on_screen()
{
    page_fixture fixture;
    add_records(fixture);
    dialog_answers answers;
    fixture.log_on(5);
    zv_page_content& page = fixture.page();
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const QString folder = QStringLiteral(ZV_BINARY_DIR) + "/tests/content_grabs";
    QDir().mkpath(folder);
    QVERIFY(page.grab().save(folder + "/find.png"));
    QVERIFY(page.m_found_table->isVisible());
    QCOMPARE(page.m_found_number_label->text(), text("found_number_label") + " 9");
}

// Over the sliced size the log-on returns before every record is read: the event loop turns between
// slices, the table takes no edits until it is whole, a rename of a record read already comes in after
// the last row is listed and moves its row, and only the rows in view get their view buttons.
void test_page_content::lists_many_records_in_slices_with_the_feed_of_meanwhile()
{
    page_fixture fixture;
    const int count = zv_page_content::sliced_rows + 1500;
    for (int i = 0; i < count; ++i)
        fixture.add(content(QString("c-%1").arg(i, 5, 10, QChar('0')),
                            QString("Exam %1").arg(i, 5, 10, QChar('0')), 1, 1, account_item("ac-1")));
    zv_page_content& page = fixture.page();
    page.show();
    QSignalSpy progress(&page, &zv_page_content::move_progress);
    fixture.log_on(user_super_user);
    QVERIFY(page.listing());
    QCOMPARE(page.m_found_table->rowCount(), 0);
    page.update_data({"content_records"},
                     {feed_entry("c-00000", {"name"}, item("name", "Renamed meanwhile"))});
    // A record created meanwhile is in the table, which the slices still read, and in the feed.
    const QString created = content("c-new", "Created meanwhile", 1, 1, account_item("ac-1"));
    fixture.add(created);
    page.update_data({"content_records"}, {feed_entry("c-new", {"create"}, created)});
    // The feed of meanwhile comes in once the last row is listed; the created record has every borrower
    // borrow anew, a slice at a time over this many.
    // The created record is read from the table by the slices already, so the wait is for the held feed.
    QTRY_VERIFY_WITH_TIMEOUT(!page.listing() && !page.feed_waiting() && page.content_index("c-new") >= 0 &&
                                 !page.borrowing(),
                             20000);
    QVERIFY(page.m_found_table->isEnabled());
    QCOMPARE(page.m_content_records.size(), count + 1);
    QCOMPARE(page.m_found_table->rowCount(), count + 1);
    QCOMPARE(page.m_content_records.at(page.content_index("c-00000")).name, QString("Renamed meanwhile"));
    QVERIFY(progress.count() >= 2);
    QCOMPARE(progress.last().at(0).toInt(), -1);
    // Sorted by name: the renamed record is last.
    QCOMPARE(page.m_found_table->item(count, 2)->text(), QString("Renamed meanwhile"));
    QCOMPARE(page.m_found_table->item(0, 2)->text(), QString("Created meanwhile"));
    QVERIFY(page.m_found_table->cellWidget(0, 6));
    // A button goes with its row: the renamed record's, made while it was first, went down with it.
    QVERIFY(!page.m_found_table->cellWidget(count - 1, 6));
    page.m_found_table->scrollToBottom();
    QTRY_VERIFY_WITH_TIMEOUT(page.m_found_table->cellWidget(count - 1, 6), 20000);
}

void test_page_content::sorts_on_after_a_whole_sliced_fill_data()
{
    QTest::addColumn<bool>("log_off");
    QTest::newRow("whole") << false;
    QTest::newRow("log off half way") << true;
}

// A fill of more rows than a slice: while its rows go in the header shows no sort indicator and the
// table takes no clicks; after the last row the table sorts by its indicator (by name, up) with the
// rows in that order. A log-off half way leaves the table unsorted.
void test_page_content::sorts_on_after_a_whole_sliced_fill()
{
    QFETCH(bool, log_off);
    page_fixture fixture;
    const int count = zv_page_content::sliced_rows + 1500;
    // Names in the reverse of the table's order.
    for (int i = 0; i < count; ++i)
        fixture.add(content(QString("c-%1").arg(i), QString("Exam %1").arg(count - 1 - i, 5, 10, QChar('0')),
                            1, 1, account_item("ac-1")));
    zv_page_content& page = fixture.page();
    page.show();
    fixture.log_on(user_super_user);
    QTableWidget* table = page.m_found_table;
    QHeaderView* header = table->horizontalHeader();
    // Turn by turn, for the fill may take fewer slices than one wait of a timed check lasts.
    const auto filling = [&]() { return !page.reading() && page.listing() && table->rowCount() == count; };
    for (QDeadlineTimer deadline(20000); !filling() && !deadline.hasExpired();)
        QCoreApplication::processEvents();
    QVERIFY(filling());
    QVERIFY(!header->isSortIndicatorShown());
    QVERIFY(!table->isEnabled());
    if (log_off) {
        page.clear();
        QVERIFY(!page.listing());
        QVERIFY(!table->isSortingEnabled());
        QVERIFY(!header->isSortIndicatorShown());
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!page.listing(), 20000);
    QVERIFY(table->isEnabled());
    QVERIFY(table->isSortingEnabled());
    QVERIFY(header->isSortIndicatorShown());
    QCOMPARE(header->sortIndicatorSection(), 2);
    QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);
    for (int row = 0; row < count; row += 499)
        QCOMPARE(table->item(row, 2)->text(), QString("Exam %1").arg(row, 5, 10, QChar('0')));
    QCOMPARE(table->item(count - 1, 0)->text(), QString("c-0"));
}

// Each record of the list as the page holds it: zvid, name and the whole text, borrowed groups included.
QStringList held_records(const zv_page_content& page)
{
    QStringList held;
    for (const s_content_record_details& content : page.m_content_records)
        held << content.zvid + "|" + content.name + "|" + content.record.m_text;
    held.sort();
    return held;
}

void test_page_content::reads_in_slices_through_what_comes_meanwhile_data()
{
    QTest::addColumn<bool>("borrowing");
    QTest::addColumn<QString>("what");
    for (const bool borrowing : {false, true}) {
        const QString phase = borrowing ? "borrowing: " : "reading: ";
        for (const char* what : {"push", "find", "log off", "log on again"})
            QTest::newRow(qPrintable(phase + what)) << borrowing << QString(what);
    }
}

// A log-on that reads and borrows two records a slice (the slice made small, the table too) is met
// mid-way by a change from the feed, a search, a log-off or another log-on: the list it ends with is the
// one an unsliced log-on reads from the tables as they then stand, and a log-off leaves nothing running.
void test_page_content::reads_in_slices_through_what_comes_meanwhile()
{
    QFETCH(bool, borrowing);
    QFETCH(QString, what);
    page_fixture fixture;
    add_records(fixture);
    // A borrower read before its lender.
    fixture.add(content("c-early", "Early borrower", 2, 1, account_item("ac-1"),
                        item("availability_borrow", "c-late") + item("availability", item("mon", "0"))));
    fixture.add(content("c-late", "Late lender", 2, 1, account_item("ac-2"),
                        item("lend_settings", "1") + item("availability", item("mon", "7"))));
    zv_page_content& page = fixture.page();
    // A whole list and its found rows from an earlier log-on, which the sliced one lets go as it reads.
    fixture.log_on(user_learning_manager);
    QVERIFY(!page.listing());
    const int earlier_rows = page.m_found_table->rowCount();
    QVERIFY(earlier_rows > 2);
    page.m_reading->m_slice_rows = 2;
    QSignalSpy ranges(&page, &zv_page_content::show_progress);
    QSignalSpy progress(&page, &zv_page_content::move_progress);
    fixture.log_on(user_super_user);
    QVERIFY(page.listing());
    QVERIFY(!page.m_found_table->isEnabled());
    QVERIFY(page.m_found_table->rowCount() <= earlier_rows);
    // The borrowing begins with a progress range of its own.
    for (int turn = 0; borrowing && ranges.count() < 2 && turn < 1000; ++turn)
        QCoreApplication::processEvents();
    QVERIFY(page.listing());
    QCOMPARE(ranges.count(), borrowing ? 2 : 1);

    zv_page_content reference(nullptr, page_spec(), QString());
    int type = user_super_user;
    QString account = "ac-1";
    if (what == "push") {
        // The station has the changes in the tables before it pushes them.
        const QString lent = item("availability", item("mon", "5"));
        fixture.add(content("c-lender", "Lender exam", 1, 1, account_item("ac-1"),
                            item("lend_settings", "1") + lent + item("pass_rules", item("rule_list", "r1")) +
                                item("zvcats", lender_categories)));
        fixture.add(content("c-late", "Late lender renamed", 2, 1, account_item("ac-2"),
                            item("lend_settings", "1") + item("availability", item("mon", "7"))));
        page.update_data({"content_records", "content_records"},
                         {feed_entry("c-lender", {"availability"}, lent),
                          feed_entry("c-late", {"name"}, item("name", "Late lender renamed"))});
    } else if (what == "find") {
        // The search waits for the whole list and then takes the form as it stands.
        const int shown = page.m_found_table->rowCount();
        page.m_find_name.m_line_edit->setText("exam");
        QTest::keyClick(page.m_find_name.m_line_edit, Qt::Key_Return);
        QCOMPARE(page.m_found_table->rowCount(), shown);
        QVERIFY(!page.m_found_table->isEnabled());
    } else if (what == "log off") {
        const int read = page.m_content_records.size();
        page.clear();
        QVERIFY(!page.listing());
        QVERIFY(page.m_found_table->isEnabled());
        QCOMPARE(progress.last().at(0).toInt(), -1);
        const int moves = progress.count();
        // The connection lets its tables go: nothing of the log-on may read them any more.
        fixture.m_contents.reset();
        for (int turn = 0; turn < 50; ++turn)
            QCoreApplication::processEvents();
        QCOMPARE(page.m_content_records.size(), read);
        QCOMPARE(progress.count(), moves);
        QCOMPARE(page.m_found_table->rowCount(), 0);
        return;
    } else {
        // A learning manager of ac-1 sees fewer records.
        type = user_learning_manager;
        fixture.log_on(type);
    }
    // Settled: the list read and searched, the feed held meanwhile taken in, and the borrowing anew
    // that a change of lending in it starts, which holds the table, ended.
    QTRY_VERIFY_WITH_TIMEOUT(!page.listing() && !page.feed_waiting() && !page.borrowing() && !page.m_updating,
                             20000);
    QVERIFY(page.m_found_table->isEnabled());
    QCOMPARE(progress.last().at(0).toInt(), -1);

    reference.update_settings(
        item("date_format_short", "dd/MM/yyyy") + item("db_path", fixture.database_folder("db_reference")),
        e_user_type(type), page_fixture::user(type, QString(), account), fixture.m_contents.get(), nullptr,
        fixture.m_groups.get(), fixture.m_accounts.get());
    QVERIFY(!reference.listing());
    if (what == "find") {
        reference.m_find_name.m_line_edit->setText("exam");
        reference.find_content_slot();
        QVERIFY(page.m_found_table->rowCount() < page.m_content_records.size());
    }
    QCOMPARE(held_records(page), held_records(reference));
    QCOMPARE(zv_page_fixture::found_rows(page.m_found_table, {2, 3, 4, 5}),
             zv_page_fixture::found_rows(reference.m_found_table, {2, 3, 4, 5}));
    if (type == user_super_user) {
        QCOMPARE(entry(page, "c-early").record.get_string("availability"), item("mon", "7"));
        QCOMPARE(entry(page, "c-borrower").record.get_string("availability"),
                 item("mon", what == "push" ? "5" : "1"));
    } else {
        QCOMPARE(page.content_index("c-late"), -1);
    }
}

// The feed held while a log-on reads goes in after it a slice per turn; a batch that comes meanwhile
// waits behind it, so the last name pushed is the one kept.
void test_page_content::takes_in_the_held_feed_before_what_comes_after()
{
    page_fixture fixture;
    add_records(fixture);
    zv_page_content& page = fixture.page();
    page.m_reading->m_slice_rows = 2;
    fixture.log_on(user_super_user);
    QVERIFY(page.listing());
    QStringList types;
    QStringList entries;
    for (int i = 0; i < zv_feed_slices::slice_entries + 100; ++i) {
        types << "content_records";
        entries << feed_entry("c-own", {"name"}, item("name", "Own exam " + QString::number(i)));
    }
    page.update_data(types, entries);
    for (int turn = 0; page.listing() && turn < 1000; ++turn)
        QCoreApplication::processEvents();
    QVERIFY(!page.listing());
    QCOMPARE(entry(page, "c-own").name, QString("Own exam"));
    page.update_data({"content_records"}, {feed_entry("c-own", {"name"}, item("name", "Own exam last"))});
    QTRY_COMPARE_WITH_TIMEOUT(entry(page, "c-own").name, QString("Own exam last"), 20000);
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    QCOMPARE(entry(page, "c-own").name, QString("Own exam last"));
    QCOMPARE(fixture.found_rows().filter("Own exam").value(0).section('|', 0, 0), QString("Own exam last"));
}

QStringList row_zvids(const QTableWidget* table)
{
    QStringList zvids;
    for (int row = 0; row < table->rowCount(); ++row)
        zvids << zv_page_common::cell_text(table, row, 0);
    return zvids;
}

// A sliced log-on after a whole one lets the former list and its found rows go before it reads the new
// list, and ends with the list a whole log-on reads.
void test_page_content::lets_the_former_list_go_before_reading_anew()
{
    page_fixture fixture;
    add_records(fixture);
    zv_page_content& page = fixture.page();
    fixture.log_on(user_learning_manager);
    const QStringList whole = fixture.found_rows();
    fixture.log_on(user_super_user);
    QVERIFY(!page.listing());
    QVERIFY(page.m_found_table->rowCount() > whole.size());
    page.m_reading->m_slice_rows = 2;
    fixture.log_on(user_learning_manager);
    QVERIFY(page.listing());
    for (int turn = 0; turn < 10000 && page.m_content_records.isEmpty(); ++turn)
        QCoreApplication::processEvents();
    QVERIFY(!page.m_content_records.isEmpty());
    QVERIFY(page.reading());
    QCOMPARE(page.m_found_table->rowCount(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!page.listing(), 20000);
    QCOMPARE(fixture.found_rows(), whole);
}

void test_page_content::lists_found_rows_in_the_tables_own_order_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("order");
    for (int column : {0, 2, 3, 4, 5, 6})
        for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder})
            QTest::newRow(qPrintable(
                QString("column %1 %2").arg(column).arg(order == Qt::AscendingOrder ? "up" : "down")))
                << column << int(order);
}

// The found rows go in already in the order the table's own sort gives them, so that it need not sort
// them again: by each column's texts as they stand (case counting, digits as characters), rows of equal
// texts in the order the search found them, in both directions; the table sorts on afterwards.
void test_page_content::lists_found_rows_in_the_tables_own_order()
{
    QFETCH(int, column);
    QFETCH(int, order);
    page_fixture fixture;
    // Zvids out of name order, equal names, types, statuses and accounts, case and digits apart.
    const struct
    {
        const char* zvid;
        const char* name;
        int c_type;
        int status;
        QString account;
    } rows[] = {{"c-9", "beta", 1, 1, account_item("ac-1")},
                {"c-10", "Beta", 2, 0, account_item("ac-2")},
                {"c-2", "Same", 1, 1, account_item("ac-1")},
                {"c-1", "Same", 3, 2, account_item("ac-1") + account_item("ac-2")},
                {"C-3", "Year 10", 1, 0, QString()},
                {"c-30", "Year 7", 2, 1, account_item("ac-2")},
                {"c-4", "Éclair", 3, 0, account_item("ac-1")},
                {"c-5", "Same", 1, 1, account_item("ac-2")},
                {"c-6", "alpha", 2, 2, account_item("ac-1")}};
    for (const auto& row : rows)
        fixture.add(content(row.zvid, row.name, row.c_type, row.status, row.account));
    fixture.log_on(user_super_user);
    zv_page_content& page = fixture.page();
    QTableWidget* table = page.m_found_table;
    QHeaderView* header = table->horizontalHeader();
    // The tick column leaves the rows as found: the table's own sort of those is the reference.
    header->setSortIndicator(1, Qt::AscendingOrder);
    page.find_content_slot();
    QCOMPARE(table->rowCount(), int(std::size(rows)));
    table->sortItems(column, Qt::SortOrder(order));
    const QStringList sorted = row_zvids(table);
    header->setSortIndicator(1, Qt::AscendingOrder);
    page.find_content_slot();
    if (column == 2)
        QVERIFY(row_zvids(table) != sorted);
    header->setSortIndicator(column, Qt::SortOrder(order));
    page.find_content_slot();
    QCOMPARE(row_zvids(table), sorted);
    QVERIFY(table->isSortingEnabled());
    QCOMPARE(header->sortIndicatorSection(), column);
    QCOMPARE(int(header->sortIndicatorOrder()), order);
    // Every cell stayed with its row.
    for (int row = 0; row < table->rowCount(); ++row)
        QCOMPARE(table->item(row, 2)->text(), entry(page, table->item(row, 0)->text()).name);
    // The table sorts on: a rename takes its row where the sort puts it.
    if (column == 2) {
        page.update_data({"content_records"}, {feed_entry("c-6", {"name"}, item("name", "Aaa"))});
        QCOMPARE(table->item(order == Qt::AscendingOrder ? 0 : table->rowCount() - 1, 0)->text(),
                 QString("c-6"));
    }
}

// A change of lending over a long list is borrowed anew a slice at a time: the found table takes no
// edits, the feed behind it and a search wait for the last slice, and the list it ends with is the one
// a log-on reads from the tables as they then stand.
void test_page_content::borrows_anew_in_slices_after_a_lending_change()
{
    page_fixture fixture;
    add_records(fixture);
    zv_page_content& page = fixture.page();
    fixture.log_on(user_super_user);
    page.m_reading->m_slice_rows = 2;
    // The station has the changes in the tables before it pushes them.
    const QString lent = item("availability", item("mon", "5"));
    fixture.add(content("c-lender", "Lender exam", 1, 1, account_item("ac-1"),
                        item("lend_settings", "1") + lent + item("pass_rules", item("rule_list", "r1")) +
                            item("zvcats", lender_categories)));
    page.update_data({"content_records"}, {feed_entry("c-lender", {"availability"}, lent)});
    QVERIFY(page.borrowing());
    QVERIFY(!page.m_found_table->isEnabled());
    // A rename and a search meanwhile wait for the last slice.
    fixture.add(content("c-other", "Other exam renamed", 1, 1, account_item("ac-2")));
    page.update_data({"content_records"},
                     {feed_entry("c-other", {"name"}, item("name", "Other exam renamed"))});
    QCOMPARE(entry(page, "c-other").name, QString("Other exam"));
    const int rows = page.m_found_table->rowCount();
    page.m_find_name.m_line_edit->setText("other");
    page.find_content_slot();
    QCOMPARE(page.m_found_table->rowCount(), rows);
    // The search runs after the last slice, then the rename comes in and shows in its row.
    QTRY_VERIFY_WITH_TIMEOUT(!page.borrowing() && entry(page, "c-other").name == "Other exam renamed", 20000);
    QVERIFY(page.m_found_table->isEnabled());
    QCOMPARE(entry(page, "c-borrower").record.get_string("availability"), item("mon", "5"));
    QCOMPARE(fixture.found_rows().size(), 1);
    QVERIFY(fixture.found_row("Other exam renamed") >= 0);

    zv_page_content reference(nullptr, page_spec(), QString());
    reference.update_settings(
        item("date_format_short", "dd/MM/yyyy") + item("db_path", fixture.database_folder("db_reference")),
        e_user_type(user_super_user), page_fixture::user(user_super_user, QString(), "ac-1"),
        fixture.m_contents.get(), nullptr, fixture.m_groups.get(), fixture.m_accounts.get());
    QCOMPARE(held_records(page), held_records(reference));
}

void test_page_content::borrows_as_a_fresh_log_on_after_each_push_data()
{
    QTest::addColumn<int>("slice_rows");
    QTest::newRow("at once") << 5000;
    QTest::newRow("in slices") << 2;
}

// Pushes one after another, each in the tables first as the station does: after each, the list is what
// a fresh log-on over the same tables reads.
void test_page_content::borrows_as_a_fresh_log_on_after_each_push()
{
    QFETCH(int, slice_rows);
    page_fixture fixture;
    add_records(fixture);
    zv_page_content& page = fixture.page();
    fixture.log_on(user_super_user);
    page.m_reading->m_slice_rows = slice_rows;
    const QString lender =
        content("c-lender", "Lender exam", 1, 1, account_item("ac-1"),
                item("lend_settings", "1") + item("availability", item("mon", "5")) +
                    item("pass_rules", item("rule_list", "r1")) + item("zvcats", lender_categories));
    const QString half_lent = content("c-lent", "Half lender", 1, 1, account_item("ac-1"),
                                      item("lend_settings", "1") + item("availability", item("mon", "2")));
    struct s_push
    {
        const char* what;
        QString stored; // amended into the table; empty = delete the entry's record
        QString entry;
    };
    const QList<s_push> pushes = {
        {"a record starts borrowing",
         content("c-other", "Other exam", 1, 1, account_item("ac-2"),
                 item("availability_borrow", "c-lender")),
         feed_entry("c-other", {"availability_borrow"}, item("availability_borrow", "c-lender"))},
        {"the lender lends anew", lender,
         feed_entry("c-lender", {"availability"}, item("availability", item("mon", "5")))},
        {"a record stops borrowing",
         content("c-other", "Other exam", 1, 1, account_item("ac-2"), item("availability_borrow", QString())),
         feed_entry("c-other", {"availability_borrow"}, item("availability_borrow", QString()))},
        {"a plain record is renamed",
         content("c-own", "Own exam renamed", 1, 1, account_item("ac-1"), item("version0", "x")),
         feed_entry("c-own", {"name"}, item("name", "Own exam renamed"))},
        {"the lender is deleted", QString(), feed_entry("c-lender", {"delete_record"}, QString())},
        {"the lender is created again", lender, feed_entry("c-lender", {"create"}, lender)},
        {"a record starts lending",
         content("c-half", "Half lender", 1, 1, account_item("ac-1"),
                 item("lend_settings", "1") + item("availability", item("mon", "2"))),
         feed_entry("c-half", {"lend_settings"}, item("lend_settings", "1"))},
        {"the lender takes another zvid", half_lent, feed_entry("c-half", {"create"}, half_lent)},
        {"a borrower is deleted", QString(), feed_entry("c-borrower", {"delete_record"}, QString())},
    };
    for (const s_push& push : pushes) {
        const QString zvid = zv_string(push.entry).get_string("zvid");
        if (push.stored.isEmpty() || zv_string(push.stored).get_string("zvid") != zvid)
            QVERIFY(fixture.m_contents->delete_record(zvid));
        if (!push.stored.isEmpty())
            fixture.add(push.stored);
        page.update_data({"content_records"}, {push.entry});
        QTRY_VERIFY_WITH_TIMEOUT(!page.borrowing(), 20000);
        zv_page_content reference(nullptr, page_spec(), QString());
        reference.update_settings(
            item("date_format_short", "dd/MM/yyyy") +
                item("db_path", fixture.database_folder("db_reference")),
            e_user_type(user_super_user), page_fixture::user(user_super_user, QString(), "ac-1"),
            fixture.m_contents.get(), nullptr, fixture.m_groups.get(), fixture.m_accounts.get());
        QTRY_VERIFY_WITH_TIMEOUT(!reference.listing(), 20000);
        QVERIFY2(held_records(page) == held_records(reference), push.what);
    }
    QCOMPARE(entry(page, "c-wrong").record.get_string("availability"), item("mon", "0"));
    QVERIFY(page.content_index("c-half") < 0);
}

void click_header(QTableWidget* table, int column)
{
    QHeaderView* header = table->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                             header->height() / 2));
}

// Each found row: zvid, tick and the texts of the shown columns.
QStringList shown_rows(const QTableWidget* table)
{
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells = {zv_page_common::cell_text(table, row, 0),
                             QString::number(table->item(row, 1)->checkState())};
        for (int column = 2; column <= 5; ++column)
            cells << zv_page_common::cell_text(table, row, column);
        rows << cells.join('|');
    }
    return rows;
}

// Records of equal names, types, statuses and accounts beside the usual ones.
void add_sort_records(page_fixture& fixture)
{
    add_records(fixture);
    fixture.add(content("c-twin", "Other exam", 2, 0, account_item("ac-1")));
    fixture.add(content("c-small", "other exam", 3, 2, account_item("ac-2")));
    fixture.add(content("c-both", "Both", 1, 1, account_item("ac-1") + account_item("ac-2")));
}

// Header clicks on a list sliced two rows a slice: the table locked until the rows are in, then in the
// order of the table's own sortItems by the same column in the same steps, with the header showing it;
// the tick header ticks every row and sorts by name.
void test_page_content::sorts_by_a_header_click_in_slices_as_the_table_does()
{
    page_fixture fixture;
    add_sort_records(fixture);
    zv_page_content& page = fixture.page();
    fixture.log_on(user_super_user);
    page.show();
    QTableWidget* table = page.m_found_table;
    page.m_header_sort->m_run->m_slice_rows = 2;
    zv_page_content reference(nullptr, page_spec(), QString());
    reference.update_settings(
        item("date_format_short", "dd/MM/yyyy") + item("db_path", fixture.database_folder("db_reference")),
        e_user_type(user_super_user), page_fixture::user(user_super_user, QString(), "ac-1"),
        fixture.m_contents.get(), nullptr, fixture.m_groups.get(), fixture.m_accounts.get());
    QCOMPARE(shown_rows(table), shown_rows(reference.m_found_table));
    QSignalSpy progress(&page, &zv_page_content::move_progress);
    for (int column : {3, 4, 5, 2}) {
        for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            const QStringList before = shown_rows(table);
            click_header(table, column);
            QVERIFY(page.sorting());
            QVERIFY(!table->isEnabled());
            QCOMPARE(shown_rows(table), before);
            QTRY_VERIFY_WITH_TIMEOUT(!page.sorting(), 20000);
            QVERIFY(table->isEnabled());
            QCOMPARE(progress.last().at(0).toInt(), -1);
            reference.m_found_table->sortItems(column, order);
            QCOMPARE(shown_rows(table), shown_rows(reference.m_found_table));
            QCOMPARE(table->horizontalHeader()->sortIndicatorSection(), column);
            QCOMPARE(table->horizontalHeader()->sortIndicatorOrder(), order);
        }
    }
    // Every view button went with its row.
    for (int row = 0; row < table->rowCount(); ++row) {
        if (auto* button = qobject_cast<zv_view_button*>(table->cellWidget(row, 6)))
            QCOMPARE(button->m_id, zv_page_common::cell_text(table, row, 0));
    }
    // The tick column shows at the global edit's level.
    zv_page_common::show_tick_column(table, true);
    QSignalSpy changed(table->model(), &QAbstractItemModel::dataChanged);
    click_header(table, 1);
    QVERIFY(page.sorting());
    QTRY_VERIFY_WITH_TIMEOUT(!page.sorting(), 20000);
    // The view was told of every row's tick.
    QSet<int> told;
    for (const QList<QVariant>& signal : qAsConst(changed)) {
        const QModelIndex from = signal.at(0).value<QModelIndex>();
        const QModelIndex to = signal.at(1).value<QModelIndex>();
        for (int row = from.row(); from.column() <= 1 && to.column() >= 1 && row <= to.row(); ++row)
            told.insert(row);
    }
    QCOMPARE(told.size(), table->rowCount());
    for (int row = 0; row < reference.m_found_table->rowCount(); ++row)
        reference.m_found_table->item(row, 1)->setCheckState(Qt::Checked);
    reference.m_found_table->sortItems(2, Qt::AscendingOrder);
    QCOMPARE(shown_rows(table), shown_rows(reference.m_found_table));
    QCOMPARE(table->horizontalHeader()->sortIndicatorSection(), 2);
    QVERIFY(table->isSortingEnabled());
}

void test_page_content::sorts_in_slices_through_what_comes_meanwhile_data()
{
    QTest::addColumn<QString>("what");
    for (const char* what : {"push", "find", "log off"})
        QTest::newRow(what) << QString(what);
}

// A sliced sort met by the feed, a search or a log-off: a push waits for the last slice and then shows
// in its row, a search runs after it with the form as it then stands, a log-off ends it at once.
void test_page_content::sorts_in_slices_through_what_comes_meanwhile()
{
    QFETCH(QString, what);
    page_fixture fixture;
    add_sort_records(fixture);
    zv_page_content& page = fixture.page();
    fixture.log_on(user_super_user);
    page.show();
    QTableWidget* table = page.m_found_table;
    page.m_header_sort->m_run->m_slice_rows = 2;
    QSignalSpy progress(&page, &zv_page_content::move_progress);
    click_header(table, 3);
    for (int turn = 0; turn < 10; ++turn)
        QCoreApplication::processEvents();
    QVERIFY(page.sorting());
    if (what == "push") {
        fixture.add(content("c-other", "Other exam renamed", 1, 1, account_item("ac-2")));
        page.update_data({"content_records"},
                         {feed_entry("c-other", {"name"}, item("name", "Other exam renamed"))});
        QCOMPARE(entry(page, "c-other").name, QString("Other exam"));
        QTRY_VERIFY_WITH_TIMEOUT(!page.sorting() && entry(page, "c-other").name == "Other exam renamed",
                                 20000);
        QTRY_VERIFY_WITH_TIMEOUT(fixture.found_row("Other exam renamed") >= 0, 20000);
    } else if (what == "find") {
        const int rows = table->rowCount();
        page.m_find_name.m_line_edit->setText("other");
        page.find_content_slot();
        QCOMPARE(table->rowCount(), rows);
        QTRY_VERIFY_WITH_TIMEOUT(!page.sorting() && table->rowCount() == 3, 20000);
    } else {
        page.clear();
        QVERIFY(!page.sorting());
        QVERIFY(table->isEnabled());
        QCOMPARE(progress.last().at(0).toInt(), -1);
        const int moves = progress.count();
        fixture.m_contents.reset();
        for (int turn = 0; turn < 100; ++turn)
            QCoreApplication::processEvents();
        QCOMPARE(progress.count(), moves);
        QCOMPARE(table->rowCount(), 0);
        return;
    }
    QVERIFY(table->isEnabled());
    QCOMPARE(progress.last().at(0).toInt(), -1);
    // The rows stand as the table's own sort by type orders them.
    const QStringList sorted = shown_rows(table);
    table->sortItems(3, Qt::AscendingOrder);
    QCOMPARE(shown_rows(table), sorted);
    QCOMPARE(table->horizontalHeader()->sortIndicatorSection(), 3);
    for (int row = 0; row < table->rowCount(); ++row)
        QCOMPARE(table->item(row, 2)->text(), entry(page, table->item(row, 0)->text()).name);
}

QTEST_MAIN(test_page_content)
#include "test_page_content.moc"
