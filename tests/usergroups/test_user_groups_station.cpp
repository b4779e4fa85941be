// The user groups page end to end: real views and connections against the stand-in station through
// real sockets. A rename in one client shows in a second, a tutor's forged account change is refused
// with a warning and the save buttons come back, and groups created by import appear after a search.
#include "../common/zv_station_page_test.h"
#include "../common/zv_station_paths.h"
#include "../common/zv_test_home.h"
#include "zv_connect.h"
#include "zv_dock.h"
#include "zv_modal.h"
#include "zv_page_user_groups.h"
#include "zv_page_users.h"
#include "zv_password_store.h"

#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableWidget>
#include <QtTest>

#include <memory>

namespace {

// Milliseconds. The waiting macros return as soon as their condition holds, so a long limit costs
// time only when a test fails.
const int k_wait = 60000;

// One client: a connection logged on as the user and a view wired to it.
using client = zv_page_client<zv_page_user_groups>;

} // namespace

// QObject has to stay the first base class, as moc requires. The second base brings the station
// and the home folder that the tests share.
class test_user_groups_station : public QObject, zv_station_page_test
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(set_up_and_start());
        // The handler answers Yes to every request and adds a path only to an open-file request,
        // once m_import_path is set. It captures this, so cleanupTestCase() takes it away again
        // before the object goes.
        zv_modal::set_handler([this](const s_modal_request& request) {
            s_modal_answer answer;
            answer.button = QMessageBox::Yes;
            if (request.kind == modal_open_file && !m_import_path.isEmpty())
                answer.paths << m_import_path;
            return answer;
        });
        // Users with the rights that the page and the station must honour.
        QVERIFY(put_user(100, "ug_readonly", 4, "<read_only>1</read_only>", "Groups"));
        QVERIFY(
            put_user(101, "ug_locked", 4, "<cannot_edit_user_groups>1</cannot_edit_user_groups>", "Groups"));
        QVERIFY(put_user(102, "ug_super_locked", 5, "<cannot_edit_user_groups>1</cannot_edit_user_groups>",
                         "Groups"));
        QVERIFY(put_user(103, "ug_manager", 3,
                         "<global_edit>1</global_edit><view_change_history>1</view_change_history>",
                         "Groups"));
        // The last argument puts this tutor into account 3, so that creating a group in account 1
        // is creating in a foreign account.
        QVERIFY(put_user(104, "ug_tutor3", 2, QString(), "Groups", 3));
    }

    void cleanupTestCase() { zv_modal::set_handler(nullptr); }

    // Qt Test runs the slots in the order declared here, not in the order of the definitions
    // below. The tests share one station, so a write accepted in an early test is still there for
    // the later ones.
    void checks_the_writers_rights_data();
    void checks_the_writers_rights();
    void shows_a_rename_in_a_second_client();
    void refuses_a_tutors_forged_account_and_gives_the_buttons_back();
    void finds_imported_groups_after_the_next_search();
    void keeps_the_rows_the_station_did_not_take();
    void takes_a_settings_change_in_place_mid_edit();
    void saves_the_other_changes_when_one_is_refused();
    void keeps_unsent_changes_through_a_kill();
    void lists_a_groups_members_and_opens_one();
    void sends_a_held_change_when_save_is_pressed();

private:
    // The number tells the clients apart, so each log-on in this class uses one of its own.
    // Without a view there is a connection but no page.
    client log_on_client(const QString& user, quint16 number, bool with_view = true)
    {
        return log_on_page<zv_page_user_groups>(user, number, "page_user_groups", with_view);
    }
    // The lambda keeps the bare page pointer and follows it only when called. The page must
    // therefore outlive the case, and a null page will do as long as nobody calls the lambda.
    static zv_records_page_case groups_case(zv_page_user_groups* page)
    {
        return {"page_user_groups", "usergroups", "editor_user_groups_change", "usergroups",
                [page] { return page->m_individual_record.get_string("zvid"); }};
    }

    // Empty until the import test sets it. The handler reads it at each request, so a path set
    // after initTestCase() still counts.
    QString m_import_path;
};

void test_user_groups_station::checks_the_writers_rights_data()
{
    // The columns are the user, the command, the group's zvid, the key to look at, the value
    // expected there afterwards, and whether the station takes the command.
    zv_write_columns();
    // Builds the command as a page would send it: the key is listed in the change list and its
    // value follows in the change data. change(7, "name", "X") names the tag "name" and carries
    // <name>X</name> for group 7.
    auto change = [](int group, const QString& key, const QString& value) {
        return "<cmd>editor_user_groups_change</cmd><group0><zvid>" + zv_fixture_zvid("ug", group) +
               "</zvid><change_list><tag>" + key + "</tag></change_list><change_data><" + key + ">" + value +
               "</" + key + ">\n</change_data></group0>";
    };
    // A new group has no zvid yet, so the rows that create leave the group, key and value columns
    // empty.
    auto create = [](const QString& name, const QString& account) {
        return "<cmd>editor_new_user_groups</cmd><user_group>\n\t<name>" + name +
               "</name>\n\t<description></description>\n\t<account_id><a>" + account +
               "</a></account_id>\n\t<status>1</status>\n</user_group>";
    };
    const QString first = zv_fixture_zvid("ac", 1);
    const QString two = "<a>" + first + "</a><a>" + zv_fixture_zvid("ac", 3) + "</a>";
    const QString content = "<c>" + zv_fixture_zvid("c", 2) + "</c>";
    QTest::newRow("tutor, own group")
        << "tutor" << change(7, "name", "Tutor named") << zv_fixture_zvid("ug", 7) << "name"
        << "Tutor named" << true;
    // For a refused row the fifth column is what the record held before, so the check also shows
    // that nothing was written.
    QTest::newRow("tutor, group of two accounts")
        << "tutor" << change(4, "name", "Taken") << zv_fixture_zvid("ug", 4) << "name"
        << "Shared staff" << false;
    QTest::newRow("tutor, group of every account")
        << "tutor" << change(3, "description", "Taken") << zv_fixture_zvid("ug", 3) << "description"
        << "Every user of every account" << false;
    QTest::newRow("manager, content of the own account")
        << "ug_manager" << change(7, "linked_content", content) << zv_fixture_zvid("ug", 7)
        << "linked_content" << content << true;
    // Comes before the super user's row on the same group: this one expects the name "Small team"
    // to stand, and the next one changes it.
    QTest::newRow("database manager who may not edit groups")
        << "ug_locked" << change(5, "name", "Locked out") << zv_fixture_zvid("ug", 5) << "name"
        << "Small team" << false;
    QTest::newRow("super user with the same right")
        << "ug_super_locked" << change(5, "name", "Super named") << zv_fixture_zvid("ug", 5) << "name"
        << "Super named" << true;
    // The angle brackets go into the command unescaped, so the name looks like a tag of its own
    // inside the record.
    QTest::newRow("a tag character in a name")
        << "dbmanager" << change(8, "name", "Less <than> this") << zv_fixture_zvid("ug", 8) << "name"
        << "Unassigned" << false;
    QTest::newRow("an unknown account") << "dbmanager" << change(8, "account_id", "<a>ac-nowhere</a>")
                                        << zv_fixture_zvid("ug", 8) << "account_id" << QString() << false;
    // The list holds any_account together with accounts 1 and 3. Every account is accepted only on
    // its own, as the next row but one to look at group 8's account shows.
    QTest::newRow("every account with another")
        << "dbmanager" << change(8, "account_id", "<a>any_account</a>" + two) << zv_fixture_zvid("ug", 8)
        << "account_id" << QString() << false;
    // Stays behind the two refused rows for group 8's account_id: they expect the value to be
    // empty still, and this one fills it.
    QTest::newRow("every account alone") << "dbmanager" << change(8, "account_id", "<a>any_account</a>")
                                         << zv_fixture_zvid("ug", 8) << "account_id"
                                         << "<a>any_account</a>" << true;
    QTest::newRow("a status that is no number")
        << "dbmanager" << change(2, "status", "x") << zv_fixture_zvid("ug", 2) << "status"
        << "1" << false;
    // Type 2 may create groups, but only for the own account. The same command shape with account
    // 1 is refused for this tutor and accepted for "tutor" below.
    QTest::newRow("tutor creating in another account")
        << "ug_tutor3" << create("Elsewhere", first) << QString() << QString() << QString() << false;
    QTest::newRow("tutor creating in the own account")
        << "tutor" << create("Own new group", first) << QString() << QString() << QString() << true;
}

void test_user_groups_station::checks_the_writers_rights()
{
    // Static, because the function runs once for each data row and every log-on needs a new
    // number. The 13 rows take 11 to 23, clear of the numbers the other tests use.
    static quint16 number = 10;
    zv_check_write_row([this](const QString& user) { return log_on_view(user, ++number, false); }, m_station,
                       "usergroups", "new_user_groups_feedback", "group_counter", k_wait);
}

void test_user_groups_station::shows_a_rename_in_a_second_client()
{
    client a = log_on_client("super", 1);
    client b = log_on_client("dbmanager", 2);
    QVERIFY(a.page && b.page);
    QCOMPARE(a.page->m_connection_name, QString("Stand-in station"));
    const int row_a = zv_found_row(a.page->m_found_table, "Evening class");
    // Has to hold before the edit below, since item() gives null for a row that isn't there.
    QVERIFY(row_a >= 0);
    QVERIFY(zv_found_row(b.page->m_found_table, "Evening class") >= 0);

    // The three spaces and the small first letter are deliberate input: the name is stored and
    // shown as "Evening course", with single spaces and a capital.
    a.page->m_found_table->item(row_a, 2)->setText("evening   course");
    QVERIFY(a.page->check_for_save(false));
    QVERIFY(m_station.wait_for_request("editor_user_groups_change"));
    // The second client neither searches nor reloads; its table follows the station's message by
    // itself. The event loop must run for that, hence the wait.
    QTRY_VERIFY_WITH_TIMEOUT(zv_found_row(b.page->m_found_table, "Evening course") >= 0, k_wait);
    QTRY_VERIFY_WITH_TIMEOUT(a.page->m_save_button->isEnabled(), k_wait);
    QCOMPARE(zv_string(m_station.record("usergroups", zv_fixture_zvid("ug", 2))).get_string("name"),
             QString("Evening course"));
    // The details kept beside the table carry a lower-case copy of the name, which has to follow
    // the rename too.
    for (const s_usergroup_details& group : qAsConst(b.page->m_group_list))
        if (group.zvid == zv_fixture_zvid("ug", 2))
            QCOMPARE(group.name_lower, QString("evening course"));
}

void test_user_groups_station::refuses_a_tutors_forged_account_and_gives_the_buttons_back()
{
    client tutor = log_on_client("tutor", 3);
    QVERIFY(tutor.page);
    const QString zvid = zv_fixture_zvid("ug", 1);
    // The whole record is kept as text, so the comparison after the refusal notices a change in
    // any field.
    const QString stored = m_station.record("usergroups", zvid);
    // Listens before the change is sent, so that the refusal can't arrive uncounted.
    zv_refusals warnings(tutor.connection.get());

    // What a forged client would send: the group moved to another account.
    tutor.page->add_change_to_queue(zvid, "account_id", "<a>" + zv_fixture_zvid("ac", 3) + "</a>");
    // True means that the page sent something. The change went straight into the queue, past the
    // widgets that would not have offered it, and the save button stays off until the station
    // answers.
    QVERIFY(tutor.page->check_for_save(false));
    QVERIFY(!tutor.page->m_save_button->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(warnings.count(), 1, k_wait);
    QTRY_VERIFY_WITH_TIMEOUT(tutor.page->m_save_button->isEnabled(), k_wait);
    // isEnabledTo() asks about the button's own state below its parent. isEnabled() would also be
    // false when some ancestor is disabled.
    QVERIFY(tutor.page->m_individual_save_button->isEnabledTo(
        tutor.page->m_individual_save_button->parentWidget()));
    QCOMPARE(m_station.record("usergroups", zvid), stored);

    // A read-only user is refused too, whatever the client sends.
    client reader = log_on_client("ug_readonly", 4);
    QVERIFY(reader.page);
    // The page itself already declines to save for a read-only user, so the command below goes out
    // over the connection directly to reach the station's own check.
    QVERIFY(!reader.page->check_for_save(false));
    zv_refusals refused(reader.connection.get());
    reader.connection->send(
        "<cmd>editor_user_groups_change</cmd><group0><zvid>" + zvid +
            "</zvid><change_list><tag>name</tag></change_list><change_data><name>Taken over"
            "</name></change_data></group0>",
        20000);
    QTRY_COMPARE_WITH_TIMEOUT(refused.count(), 1, k_wait);
    QCOMPARE(m_station.record("usergroups", zvid), stored);
    QVERIFY(reader.page->m_found_table->rowCount() > 0);
    // No flags at all means that the cell can be neither edited nor selected. The row count is
    // checked first, as item(0, 2) needs a row.
    QCOMPARE(reader.page->m_found_table->item(0, 2)->flags(), Qt::ItemFlags(Qt::NoItemFlags));
}

void test_user_groups_station::finds_imported_groups_after_the_next_search()
{
    client a = log_on_client("super", 5);
    QVERIFY(a.page);
    QSignalSpy messages(a.page, &zv_page_user_groups::msg_display);
    QFile file(m_home.path() + "/groups.csv");
    QVERIFY(file.open(QIODevice::WriteOnly));
    // One file mixes the forms: a UTF-8 byte order mark, a comma with a quoted field, then a line
    // split by a tab. "Lab, week one" has to stay one field, and the mark must not end up in the
    // first name.
    file.write("\xef\xbb\xbf"
               "Chemistry set,\"Lab, week one\"\r\nPhysics set\tLab two\r\n");
    file.close();
    // Read by the handler when the import slot asks for a file, so it must be set before the call
    // below.
    m_import_path = file.fileName();
    a.page->create_import_slot();
    QCOMPARE(a.page->m_create_table->rowCount(), 2);
    QComboBox* accounts = a.page->m_create_account.m_combo_box;
    accounts->setCurrentIndex(accounts->findData(zv_fixture_zvid("ac", 1)));
    a.page->create_user_groups_slot();
    QVERIFY(m_station.wait_for_request("editor_new_user_groups"));
    // After the station's answer the create table is back to a single row, the created ones being
    // gone.
    QTRY_COMPARE_WITH_TIMEOUT(a.page->m_create_table->rowCount(), 1, k_wait);
    QCOMPARE(messages.last().at(0).toString(),
             "2 " + a.page->m_spec.get_string("create_all_user_groups_created_message"));
    // The found table still shows the last search, so the new group must not turn up there yet.
    QVERIFY(zv_found_row(a.page->m_found_table, "Chemistry set") < 0);

    // The lambda is called anew at each try and adds one for each match, since a true comparison
    // counts as 1. Waiting for both groups keeps the search below from running before they have
    // arrived.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            int found = 0;
            for (const s_usergroup_details& group : qAsConst(a.page->m_group_list))
                found += group.name == "Chemistry set" || group.name == "Physics set";
            return found == 2;
        }(),
        k_wait);
    a.page->find_user_groups_slot();
    const int row = zv_found_row(a.page->m_found_table, "Chemistry set");
    QVERIFY(row >= 0);
    QCOMPARE(a.page->m_found_table->item(row, 3)->text(), QString("Lab, week one"));
    QCOMPARE(a.page->m_found_table->item(row, 4)->text(), QString("Active account"));
    QVERIFY(zv_found_row(a.page->m_found_table, "Physics set") >= 0);
}

// One creation takes 10,000 groups at most: the station says how many it took and the page keeps the
// rows it did not, for the next creation.
void test_user_groups_station::keeps_the_rows_the_station_did_not_take()
{
    client a = log_on_client("super", 6);
    QVERIFY(a.page);
    QSignalSpy messages(a.page, &zv_page_user_groups::msg_display);
    // Earlier tests have added groups, so only the difference from this value is checked.
    const qint64 before = m_station.table_max("usergroups");
    // Three more than the limit, which leaves the last three rows behind.
    constexpr int rows = 10003;
    QTableWidget* table = a.page->m_create_table;
    table->setRowCount(rows);
    // The numbers are padded to five digits, from "Bulk 00001" to "Bulk 10003". Only the name
    // column is filled; the other cells stay null.
    for (int row = 0; row < rows; ++row)
        table->setItem(row, 2,
                       new QTableWidgetItem("Bulk " + QString::number(row + 1).rightJustified(5, '0')));
    QComboBox* accounts = a.page->m_create_account.m_combo_box;
    accounts->setCurrentIndex(accounts->findData(zv_fixture_zvid("ac", 1)));
    a.page->create_user_groups_slot();
    QVERIFY(m_station.wait_for_request("editor_new_user_groups"));
    // The create button comes back once the answer has been dealt with, so the checks below see
    // the finished state.
    QTRY_VERIFY_WITH_TIMEOUT(a.page->m_create_button->isEnabled(), k_wait);
    QCOMPARE(m_station.table_max("usergroups"), before + 10000);
    QStringList left;
    // Collects only the rows with a name. An empty row may remain in the table, and its cells may
    // be null.
    for (int row = 0; row < table->rowCount(); ++row) {
        if (table->item(row, 2) && !table->item(row, 2)->text().isEmpty())
            left << table->item(row, 2)->text();
    }
    // Rows are taken from the top, so what stays is the end of the list, in its old order.
    QCOMPARE(left, (QStringList{"Bulk 10001", "Bulk 10002", "Bulk 10003"}));
    QVERIFY(messages.last().at(0).toString().startsWith("10000 "));
    QVERIFY(messages.last().at(0).toString().contains(
        " 3 " + a.page->m_spec.get_string("create_user_groups_left_message")));
}

void test_user_groups_station::takes_a_settings_change_in_place_mid_edit()
{
    client a = log_on_client("dbmanager", 30);
    zv_check_settings_change_in_place(m_station, a.page, groups_case(a.page), zv_fixture_zvid("ug", 5),
                                      k_wait);
}

// A tutor's save of its own group and of a group of two accounts, which the station refuses.
void test_user_groups_station::saves_the_other_changes_when_one_is_refused()
{
    // The tutor saves while the super user's connection serves as the witness: the lambda below
    // reads the records as that second client received them. It captures the client by reference,
    // so both must live until the check returns.
    client tutor = log_on_client("tutor", 31);
    client super = log_on_client("super", 32);
    QVERIFY(super.page);
    zv_check_refusal_holds_back_nothing(
        m_station, tutor.page,
        [&super](const QString& zvid, const QString& key) {
            return zv_string(super.connection->m_usergroups->get_record(zvid)).get_string(key);
        },
        groups_case(tutor.page),
        {zv_fixture_zvid("ug", 7), "description", "Saved although another was refused"},
        {zv_fixture_zvid("ug", 4), "description", "Refused"}, k_wait);
}

void test_user_groups_station::keeps_unsent_changes_through_a_kill()
{
    // No page exists at this point, so the case gets null. The folder and the log-on number are
    // both 33, so that they belong to the same client.
    zv_check_kept_through_a_kill<zv_page_user_groups>(m_station, m_specification, groups_case(nullptr),
                                                      "dbmanager", folder(33), 33, zv_fixture_zvid("ug", 5),
                                                      zv_fixture_zvid("ug", 3), k_wait);
}

void test_user_groups_station::sends_a_held_change_when_save_is_pressed()
{
    // This test has a user of its own, whose zvid is passed on to the check below. The record must
    // be at the station before the log-on.
    QVERIFY(put_user(383, "ug_held", 4, QString(), "Groups"));
    client writer = log_on_client("ug_held", 38);
    zv_check_held_change_sent_by_save(m_station, writer.page, groups_case(writer.page),
                                      zv_fixture_zvid("u", 383),
                                      {zv_fixture_zvid("ug", 5), "description", "Held, then saved"}, k_wait);
}

QTEST_MAIN(test_user_groups_station)
void test_user_groups_station::lists_a_groups_members_and_opens_one()
{
    // The form in which a user record names its groups: one <g> item for each.
    const QString evening = "<g>" + zv_fixture_zvid("ug", 2) + "</g>";
    // Puts a whole user record at the station and reports success when the result is not negative.
    // An empty groups text makes a user who belongs to no group.
    auto member = [this](int number, const QString& username, const QString& first, const QString& groups) {
        return m_station.put_record("users", "<zvid>" + zv_fixture_zvid("u", number) + "</zvid><username>" +
                                                 username + "</username><password>" + username +
                                                 "-pass</password><first_name>" + first +
                                                 "</first_name><last_name>Member</last_name><account_id>" +
                                                 zv_fixture_zvid("ac", 1) +
                                                 "</account_id><status>1</status><user_type>1</user_type>"
                                                 "<user_groups>" +
                                                 groups + "</user_groups>") >= 0;
    };
    QVERIFY(member(110, "member_mia", "Mia", evening));
    // Ned starts outside the group, so the list has to begin with Mia alone.
    QVERIFY(member(111, "member_ned", "Ned", QString()));
    client super = log_on_client("super", 7);
    QVERIFY(super.page);
    super.page->view_button_slot(zv_fixture_zvid("ug", 2));
    QListWidget* list = super.page->m_members_list;
    // The members arrive after the group has been opened, so the count is waited for before
    // item(0) is touched.
    QTRY_COMPARE_WITH_TIMEOUT(list->count(), 1, k_wait);
    QCOMPARE(list->item(0)->text(), QString("Mia Member (member_mia)"));

    // A user put into the group at the station joins the list.
    QVERIFY(m_station.change_record("users", zv_fixture_zvid("u", 111), {"user_groups", evening}) >= 0);
    QTRY_COMPARE_WITH_TIMEOUT(list->count(), 2, k_wait);
    QCOMPARE(list->item(1)->text(), QString("Ned Member (member_ned)"));

    // A click opens the member on the users page.
    super.page->member_clicked(list->item(1));
    auto* users = super.find_page<zv_page_users>("page_users");
    QVERIFY(users);
    // QCOMPARE needs both sides to have the same type, hence the cast to QWidget*.
    QCOMPARE(super.view->m_stack->currentWidget(), static_cast<QWidget*>(users));
    // The page switches at once, but the member's record may come later from the station, so this
    // one is waited for.
    QTRY_COMPARE_WITH_TIMEOUT(users->m_individual_record.get_string("zvid"), zv_fixture_zvid("u", 111),
                              k_wait);
    QCOMPARE(users->m_tab_widget->currentIndex(), 1);
}

#include "test_user_groups_station.moc"
