// The accounts page end to end: real views and connections against the stand-in station through real
// sockets. The station checks the writer's rights case by case, an account created in one client
// appears in a second, and a tutor's creation is refused with the page's controls given back.
#include "../common/zv_dialog_answers.h"
#include "../common/zv_station_page_test.h"
#include "../common/zv_station_paths.h"
#include "zv_connect.h"
#include "zv_dock.h"
#include "zv_modal.h"
#include "zv_page_accounts.h"
#include "zv_password_store.h"

#include <QDate>
#include <QDir>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The limit in milliseconds for the polled checks below and for the shared helpers. It is an upper
// bound and no fixed delay: a QTRY check goes on as soon as its condition holds, and it keeps the
// event loop running meanwhile, without which no socket reply would be handled.
const int k_wait = 60000;

// The comparison is exact, so a test that waits for "Far north trust" also proves the capital
// letter and the single blanks the page made of what was typed. An entry without zvid does not
// count as listed.
bool listed(const zv_page_accounts& page, const QString& name)
{
    for (const s_account_details& account : page.m_account_list)
        if (account.name == name && !account.zvid.isEmpty())
            return true;
    return false;
}

using client = zv_page_client<zv_page_accounts>;

// Builds the command for one account and one key. The key goes in twice, once in the list of
// changed tags and once as the tag around the value. The value is not escaped, so a logo can bring
// its own tags along.
QString change(const QString& zvid, const QString& key, const QString& value)
{
    return "<cmd>editor_accounts_change</cmd><account0><zvid>" + zvid + "</zvid><change_list><tag>" + key +
           "</tag></change_list><change_data><" + key + ">" + value + "</" + key +
           ">\n</change_data></account0>";
}

// The number of users is taken as text, which lets a row send "-1", a value the command could not
// carry as an unsigned number. The other fields are fixed and well formed, so a refusal can be put
// down to the name, the number of users or the writer.
QString create(const QString& name, const QString& users)
{
    return "<cmd>editor_new_accounts</cmd><account>\t<name>" + name +
           "</name>\n\t<id_number>N-1</id_number>\n\t<expiry>20310101</expiry>\n\t<maximum_users>" + users +
           "</maximum_users>\n\t<maximum_logged_on_users>10</maximum_logged_on_users>\n\t<result_credits>5"
           "</result_credits>\n\t<number_of_users>0</number_of_users>\n\t<number_of_results>0"
           "</number_of_results>\n\t<status>1</status>\n</account>";
}

} // namespace

// Drives pages and connections against one station that lives for the whole run, so a write of one
// test is still there in the next. Qt Test runs the slots in the order of their declaration. Tests
// keep apart by using different client numbers and mostly different accounts. A test that must see
// what the station really holds reads it through a second client and not through the writer's own
// page.
class test_accounts_station : public QObject, zv_station_page_test
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(set_up_and_start());
        zv_answer_every_question_yes();
        // Two of the users have the same right and differ in type, 4 and 5. The rows of the rights
        // test use them to show that the right stops the first and leaves the second free to
        // write.
        QVERIFY(put_user(110, "ac_readonly", 4, "<read_only>1</read_only>", "Accounts"));
        QVERIFY(put_user(111, "ac_locked", 4, "<cannot_edit_accounts>1</cannot_edit_accounts>", "Accounts"));
        QVERIFY(put_user(112, "ac_super_locked", 5, "<cannot_edit_accounts>1</cannot_edit_accounts>",
                         "Accounts"));
    }

    // The handler is shared by the whole program, so it is taken away again once the last test is
    // done.
    void cleanupTestCase() { zv_modal::set_handler(nullptr); }

    void checks_the_writers_rights_data();
    void checks_the_writers_rights();
    void shows_a_created_account_in_a_second_client();
    void refuses_a_tutors_creation();
    void takes_a_settings_change_in_place_mid_edit();
    void saves_the_other_changes_when_one_is_refused();
    void keeps_unsent_changes_through_a_kill();
    void sends_a_held_change_when_save_is_pressed();
    void sends_only_an_icon_file_of_a_plain_name();

private:
    client log_on_client(const QString& user, quint16 number, bool with_view = true)
    {
        return log_on_page<zv_page_accounts>(user, number, "page_accounts", with_view);
    }
    // Describes this page to the shared record checks: its names, its change command and a
    // function giving the zvid of the account on view. The function reads the page when it is
    // called, so it follows a later change of view, and the page must still exist then. Building
    // the case with a null page is fine as long as that function is not called.
    static zv_records_page_case accounts_case(zv_page_accounts* page)
    {
        return {"page_accounts", "accounts", "editor_accounts_change", "accounts", [page] {
                    // The index is -1 while no account is shown. The upper bound matters too, as
                    // an index kept from a longer list would read past the end.
                    const int shown = page->m_individual_index;
                    return shown >= 0 && shown < page->m_account_list.size()
                               ? page->m_account_list.at(shown).zvid
                               : QString();
                }};
    }
};

// Each row gives the user, the command, the account, the key to read back, the value it must hold
// afterwards and whether the write is taken. The rows build on each other: the first sets the
// quota to 75, which later refusals expect to find unchanged, so a row cannot be moved without
// checking the values after it.
void test_accounts_station::checks_the_writers_rights_data()
{
    zv_write_columns();
    const QString small = zv_fixture_zvid("ac", 3);
    const QString logo =
        "<lhtml><img src=\"zv_account_logo.png\" width=\"1\" height=\"1\" border=\"0\"></lhtml>"
        "<flogo_data>iVBORw0KGgo=</flogo_data>";
    QTest::newRow("database manager, quota")
        << "dbmanager" << change(small, "maximum_users", "75") << small << "maximum_users"
        << "75" << true;
    // The value sent, 1, differs from the 75 expected, so a write taken by mistake would show in
    // the record.
    QTest::newRow("read-only") << "ac_readonly" << change(small, "maximum_users", "1") << small
                               << "maximum_users"
                               << "75" << false;
    QTest::newRow("database manager who may not edit accounts")
        << "ac_locked" << change(small, "name", "Locked out") << small << "name"
        << "Small account" << false;
    // This rename is taken, and the row below with another account's name counts on finding "Small
    // trust" still in place.
    QTest::newRow("super user with the same right")
        << "ac_super_locked" << change(small, "name", "Small trust") << small << "name"
        << "Small trust" << true;
    QTest::newRow("learning manager")
        << "manager" << change(small, "result_credits", "1") << small << "result_credits"
        << "100000" << false;
    QTest::newRow("the own account's status")
        << "dbmanager" << change(zv_fixture_zvid("ac", 1), "status", "0") << zv_fixture_zvid("ac", 1)
        << "status"
        << "1" << false;
    QTest::newRow("a special account")
        << "super" << change("any_account", "name", "Everyone") << "any_account"
        << "name"
        << "Every account" << false;
    // The fixture holds "Active account", so this name differs from it in case alone: the station
    // must compare names without regard to case.
    QTest::newRow("another account's name in other case")
        << "super" << change(small, "name", "ACTIVE account") << small << "name"
        << "Small trust" << false;
    QTest::newRow("a negative quota")
        << "super" << change(small, "maximum_users", "-5") << small << "maximum_users"
        << "75" << false;
    // Eight digits, as a stored expiry has, but month 13 and day 45. A check of length and digits
    // alone would let it through.
    QTest::newRow("an expiry that is no date")
        << "super" << change(small, "expiry", "20311345") << small << "expiry"
        << "20991231" << false;
    // Expects no logo at all afterwards, so it must run before the next row, which stores one.
    QTest::newRow("a logo of another form")
        << "super" << change(small, "logo_data", "<lhtml><img src=\"x\" onerror=\"y\"></lhtml>") << small
        << "logo_data" << QString() << false;
    QTest::newRow("a logo of the station's form")
        << "super" << change(small, "logo_data", logo) << small << "logo_data" << logo << true;
    QTest::newRow("an icon name with a folder") << "super" << change(small, "fav_icon_name", "../site.ico")
                                                << small << "fav_icon_name" << QString() << false;
    // A creation has no zvid beforehand, so the account, key and value stay empty and the row
    // rests on whether the station takes the command.
    QTest::newRow("database manager creating")
        << "dbmanager" << create("Created trust", "5") << QString() << QString() << QString() << true;
    QTest::newRow("a negative number of users")
        << "super" << create("Negative trust", "-1") << QString() << QString() << QString() << false;
}

void test_accounts_station::checks_the_writers_rights()
{
    // Static because Qt Test calls this slot anew for each data row. The 15 rows get the client
    // numbers 11 to 25, which stay clear of the 1 to 4 and the 30 to 40 used by the other tests.
    static quint16 number = 10;
    zv_check_write_row([this](const QString& user) { return log_on_view(user, ++number, false); }, m_station,
                       "accounts", "new_accounts_feedback", "account_counter", k_wait);
}

void test_accounts_station::shows_a_created_account_in_a_second_client()
{
    client a = log_on_client("super", 1);
    client b = log_on_client("dbmanager", 2);
    QVERIFY(a.page && b.page);
    QCOMPARE(a.page->m_connection_name, QString("Stand-in station"));
    // The fixture's expiries show with the colours of their distance from today.
    const int expired = zv_found_row(a.page->m_found_table, "Expired yesterday");
    // Checked first because a missing row is negative and item() would then give a null pointer to
    // the next line.
    QVERIFY(expired >= 0);
    QCOMPARE(a.page->m_found_table->item(expired, 6)->background().color(), QColor("#ff8888"));
    QCOMPARE(a.page->m_found_table->item(zv_found_row(a.page->m_found_table, "Active account"), 6)->text(),
             QString("2099-12-31"));

    QTableWidget* table = a.page->m_create_table;
    // Columns 2 to 5 hold the name, the users, the results and the ID number. The name is typed
    // with a small first letter and two blanks on purpose: the page has to send "Far north trust".
    table->setItem(0, 2, new QTableWidgetItem("far  north trust"));
    table->setItem(0, 3, new QTableWidgetItem("40"));
    table->setItem(0, 4, new QTableWidgetItem("300"));
    table->setItem(0, 5, new QTableWidgetItem("FN-1"));
    QSignalSpy messages(a.page, &zv_page_accounts::msg_display);
    a.page->create_accounts_slot();
    QVERIFY(m_station.wait_for_request("editor_new_accounts"));
    // The create table is shut while a creation is out, so its coming back tells that the feedback
    // has arrived and the last message can be read.
    QTRY_VERIFY_WITH_TIMEOUT(table->isEnabled(), k_wait);
    QCOMPARE(messages.last().at(0).toString(),
             "1 " + a.page->m_spec.get_string("create_all_accounts_created_message_one"));

    // The feed puts the new account into the second page's list, but its found table shows it only
    // after a new search, hence the call that follows.
    QTRY_VERIFY_WITH_TIMEOUT(listed(*b.page, "Far north trust"), k_wait);
    b.page->find_accounts_slot();
    const int row = zv_found_row(b.page->m_found_table, "Far north trust");
    QVERIFY(row >= 0);
    QCOMPARE(b.page->m_found_table->item(row, 5)->text(), QString("FN-1"));
    QCOMPARE(b.page->m_found_table->item(row, 6)->text(),
             QDate::currentDate().addDays(30).toString("yyyy-MM-dd"));

    // A rename in the second client reaches the first.
    b.page->m_found_table->item(row, 2)->setText("Far north academy");
    // False saves without asking. Setting the cell's text above has already queued the rename, as
    // typing into it would.
    QVERIFY(b.page->check_for_save(false));
    QTRY_VERIFY_WITH_TIMEOUT(listed(*a.page, "Far north academy"), k_wait);
    // The save button comes back when the writer has its own answer, so the test does not end with
    // that save still open.
    QTRY_VERIFY_WITH_TIMEOUT(b.page->m_save_button->isEnabled(), k_wait);
}

// Checks both barriers apart. First the page itself must send nothing, then the same kind of
// command goes out through the connection, past the page, to reach the station's own check.
void test_accounts_station::refuses_a_tutors_creation()
{
    client tutor = log_on_client("tutor", 3);
    QVERIFY(tutor.page);
    // The view gives a tutor no rights on the page: it stays read-only and sends nothing.
    QSignalSpy sent(tutor.page, &zv_page_accounts::call_to_connection_signal);
    QTableWidget* table = tutor.page->m_create_table;
    table->setItem(0, 2, new QTableWidgetItem("Tutor trust"));
    table->setItem(0, 3, new QTableWidgetItem("1"));
    table->setItem(0, 4, new QTableWidgetItem("1"));
    tutor.page->create_accounts_slot();
    QVERIFY(sent.isEmpty());

    // What a forged client would send is refused by the station, and nothing is created.
    zv_refusals warnings(tutor.connection.get());
    QSignalSpy changes(tutor.connection.get(), &zv_connect::data_change_signal);
    tutor.connection->send(create("Tutor trust", "1"), 20000);
    // The refusal comes first as a warning and then as a change that names the table. That second
    // notice is what lets a waiting page give its controls back, though no account has changed.
    QTRY_COMPARE_WITH_TIMEOUT(warnings.count(), 1, k_wait);
    QTRY_VERIFY_WITH_TIMEOUT(!changes.isEmpty(), k_wait);
    QCOMPARE(changes.first().at(0).toStringList(), QStringList{"accounts"});
    // That something does not happen cannot be polled for. The short wait gives a wrongly created
    // account time to come in through the feed before the list is read.
    QTest::qWait(200);
    QVERIFY(!listed(*tutor.page, "Tutor trust"));
    // A new log-on gets its list from the station, so it would show an account that the tutor's
    // client was merely not told about.
    client super = log_on_client("super", 4);
    QVERIFY(super.page && !listed(*super.page, "Tutor trust"));
}

void test_accounts_station::takes_a_settings_change_in_place_mid_edit()
{
    client a = log_on_client("dbmanager", 30);
    zv_check_settings_change_in_place(m_station, a.page, accounts_case(a.page), zv_fixture_zvid("ac", 20),
                                      k_wait);
}

// A database manager's save of another account and of the own account's status, which the station
// refuses.
void test_accounts_station::saves_the_other_changes_when_one_is_refused()
{
    client manager = log_on_client("dbmanager", 31);
    client super = log_on_client("super", 32);
    QVERIFY(super.page);
    // The first change must arrive and the second be refused. The function reads the super user's
    // table, so a value found there has gone through the station and back. It holds that client by
    // reference, which must outlive the call.
    zv_check_refusal_holds_back_nothing(
        m_station, manager.page,
        [&super](const QString& zvid, const QString& key) {
            return zv_string(super.connection->m_accounts->get_record(zvid)).get_string(key);
        },
        accounts_case(manager.page), {zv_fixture_zvid("ac", 23), "id_number", "SAVED-23"},
        {zv_fixture_zvid("ac", 1), "status", "0"}, k_wait);
}

void test_accounts_station::keeps_unsent_changes_through_a_kill()
{
    // No page exists at this point, so the case is built with null. The page type, the folder and
    // the client number go along in its place.
    zv_check_kept_through_a_kill<zv_page_accounts>(m_station, m_specification, accounts_case(nullptr),
                                                   "dbmanager", folder(33), 33, zv_fixture_zvid("ac", 21),
                                                   zv_fixture_zvid("ac", 22), k_wait);
}

// Uses a user made for this test, number 383, so that changes to its record disturb no other test.
// The ID number differs from the "SAVED-23" an earlier test stored on the same account, because a
// value equal to the stored one would be withdrawn from the queue.
void test_accounts_station::sends_a_held_change_when_save_is_pressed()
{
    QVERIFY(put_user(383, "ac_held", 4, QString(), "Accounts"));
    client writer = log_on_client("ac_held", 38);
    zv_check_held_change_sent_by_save(m_station, writer.page, accounts_case(writer.page),
                                      zv_fixture_zvid("u", 383),
                                      {zv_fixture_zvid("ac", 23), "id_number", "HELD-23"}, k_wait);
}

// A chosen icon file whose name is not one plain file name never leaves the page: the name would become a
// file of the station's pages. A fresh log-on reads the plain one that was sent.
void test_accounts_station::sends_only_an_icon_file_of_a_plain_name()
{
    QTemporaryDir files;
    QVERIFY(files.isValid());
    const QString account = zv_fixture_zvid("ac", 2);
    client writer = log_on_client("super", 39);
    QVERIFY(writer.page);
    writer.page->view_button_slot(account);
    QTRY_VERIFY_WITH_TIMEOUT(writer.page->m_fav_icon_button->isEnabled(), k_wait);
    QSignalSpy messages(writer.page, &zv_page_accounts::msg_display);
    const QString refusal = writer.page->m_spec.get_string("icon_name_not_plain_warning");
    // An empty text would make the comparisons in the loop meaningless, so it is ruled out here.
    QVERIFY(!refusal.isEmpty());
    zv_dialog_answers answers;
    // Makes a real file of the given name and puts its path into the answers for the file dialog
    // that change_fav_icon opens. The file is closed first, so its bytes are on disk when the page
    // reads them.
    auto choose = [&](const QString& file_name) {
        QFile file(files.filePath(file_name));
        QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(file_name));
        file.write("ICO");
        file.close();
        answers.paths << file.fileName();
        writer.page->change_fav_icon();
    };
    // Characters that look like a slash or a dot, a colon, device names of Windows, a dot or blank
    // at the end, wildcards, characters that turn or hide the text, and names of blanks or dots
    // alone. Each has to be refused by its name, as the content is the same throughout.
    for (const QString& name :
         {QStringLiteral("a\u2215b.ico"), QStringLiteral("a\u2044b.ico"), QStringLiteral("a\u29f5b.ico"),
          QStringLiteral("\uff0e\uff0e\uff0fx.ico"), QStringLiteral("x.ico:evil"), QStringLiteral("CON.ico"),
          QStringLiteral("NUL.ico"), QStringLiteral("x.ico."), QStringLiteral("x.ico "),
          QStringLiteral("a|b?.ico"), QStringLiteral("\u202eoci.exe.ico"), QStringLiteral("\u200b.ico"),
          QStringLiteral("   "), QStringLiteral("...")}) {
        // The refusal has the same text each time, so the count is noted to prove that this name
        // brought exactly one new message.
        const int shown = messages.size();
        choose(name);
        QVERIFY2(messages.size() == shown + 1 && messages.last().at(0).toString() == refusal,
                 qPrintable(name));
        QVERIFY2(writer.page->m_fav_icon_label->text().isEmpty(), qPrintable(name));
        QVERIFY2(writer.page->changes().isEmpty(), qPrintable(name));
    }
    // A plain name is taken, shortened to what stands before its first dot and after its last:
    // "site.v2.ico" becomes "site.ico".
    choose("site.v2.ico");
    QCOMPARE(writer.page->m_fav_icon_label->text(), QString("site.ico"));
    QVERIFY(writer.page->check_for_save(false));
    // Wait until the queue is empty before the second client logs on, so that it reads the account
    // after the save has been dealt with.
    QTRY_VERIFY_WITH_TIMEOUT(writer.page->changes().isEmpty(), k_wait);

    client reader = log_on_client("dbmanager", 40, false);
    QVERIFY(reader.connection);
    QTRY_COMPARE_WITH_TIMEOUT(
        zv_string(reader.connection->m_accounts->get_record(account)).get_string("fav_icon_name"),
        QString("site.ico"), k_wait);
}

QTEST_MAIN(test_accounts_station)
#include "test_accounts_station.moc"
