// The content page end to end: real views and connections against the stand-in station through real
// sockets. The station's rights on content changes, a rename in one client shown in a second, a
// tutor's change of another account's content refused with the save button given back, and edits
// that survive a connection dropped mid-save.
#include "../common/zv_dialog_answers.h"
#include "../common/zv_failing_writes.h"
#include "../common/zv_kill_child.h"
#include "../common/zv_station_page_test.h"
#include "../common/zv_station_paths.h"
#include "../common/zv_test_home.h"
#include "zv_connect.h"
#include "zv_dock.h"
#include "zv_message.h"
#include "zv_modal.h"
#include "zv_page_content.h"
#include "zv_password_store.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTextEdit>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Milliseconds, and an upper limit only: the QTRY macros poll and go on as soon as their condition
// holds, so a passing run does not wait this long. The helpers that kill a child process get the
// same limit.
const int k_wait = 60000;

using client = zv_page_client<zv_page_content>;

// The connection record of the personal database. A test that opens it twice with the same folder,
// such as the full disk test, reaches the same stored data both times.
const QString k_local =
    "<connection_id>local_id</connection_id><connection_name>My database</connection_name>";

// A home of its own under the test's: the personal database lives in the data folder, which earlier
// tests changed.
struct home_of_its_own
{
    // The two texts are simply joined, so name has to bring its own leading slash: the test's home
    // plus "/killed".
    home_of_its_own(const QString& home, const QString& name) : m_home(home)
    {
        zv_test_point_home(home + name);
    }
    // Restoring in the destructor matters because a failed QVERIFY or QCOMPARE returns from the
    // test at once; a call at the end of the test would then be skipped and the next tests would
    // run in the wrong home.
    ~home_of_its_own() { zv_test_point_home(m_home); }
    QString m_home;
};

// The content page of a view on the personal database in folder.
struct personal_view
{
    // The members are built in the order they are declared, so connection exists before view takes
    // its raw pointer and reads its connection_id. They are destroyed in reverse, so the view goes
    // before the connection it points to. Keep that order when adding members.
    personal_view(const QString& folder, const zv_string& specification)
        : connection(std::make_unique<zv_connect>(nullptr, k_local, 0, folder,
                                                  specification.get_string("connection_strings"))),
          view("View", nullptr, specification.m_text, QList<zv_connect*>{connection.get()},
               connection->m_connection.get_string("connection_id"), QString())
    {
        // The cast gives null when the view has no such page or one of another type, so a test
        // checks page with QVERIFY before using it.
        page = qobject_cast<zv_page_content*>(view.page("page_content"));
        // A negative index means the view has not taken a connection yet; 0 is the only one in the
        // list it was given.
        if (view.m_connection_index < 0)
            view.make_connection(0);
    }
    std::unique_ptr<zv_connect> connection;
    zv_dock view;
    zv_page_content* page = nullptr;
};

} // namespace

// QObject has to be the first base for moc. The slots run in the order they are declared and share
// one station that is started once, so what a test stores is still there for the later ones:
// content record 5 stays "First course two" after the rename test. A new test should find its
// record by zvid, or by the name it has at that point, and not assume the fixture's first state.
class test_page_content_station : public QObject, zv_station_page_test
{
    Q_OBJECT

private slots:
    // Runs once before the first test; if a check fails here, Qt Test runs none of the tests.
    void initTestCase()
    {
        QVERIFY(set_up_and_start());
        // Without an answer at hand, a question from a page would wait for a user. Tests that put
        // zv_dialog_answers in place for a while and then go on saving call this again afterwards.
        zv_answer_every_question_yes();
        // The account behind the "cr_locked" row of the rights table, made before any client logs
        // on as it.
        QVERIFY(put_user(120, "cr_locked", 4, "<cannot_edit_content>1</cannot_edit_content>"));
    }

    // The handler is set on the zv_modal class and not on an object of this test, so it is taken
    // away explicitly at the end.
    void cleanupTestCase() { zv_modal::set_handler(nullptr); }

    void checks_the_writers_rights_data();
    void checks_the_writers_rights();
    void shows_a_rename_in_a_second_client();
    void refuses_a_tutors_change_of_other_content_and_gives_the_button_back();
    void sends_edits_again_after_a_dropped_connection();
    void shows_an_availability_change_in_a_second_client_and_keeps_what_it_types();
    void creates_content_and_lists_it();
    void edits_and_creates_on_the_personal_database();
    void saves_the_other_changes_when_one_is_refused();
    void keeps_a_value_set_back_while_a_silent_save_is_out();
    void takes_a_settings_change_in_place_mid_edit();
    void keeps_unsent_changes_through_a_kill_on_the_personal_database();
    void keeps_a_rename_that_a_full_disk_refused_on_the_personal_database();
    void keeps_unsent_changes_through_a_kill_on_a_station();
    void asks_about_an_unsent_change_whose_record_changed_since_data();
    void asks_about_an_unsent_change_whose_record_changed_since();
    void shows_a_push_that_came_before_the_page_was_first_shown();

private:
    // With with_view false the callers work on the connection alone: the rights test sends its
    // requests by hand, and the last test builds a view itself at the moment it needs one.
    client log_on_client(const QString& user, quint16 number, bool with_view = true)
    {
        return log_on_page<zv_page_content>(user, number, "page_content", with_view);
    }

    // The arguments for the child are, in order: the data folder, the connection record (empty for
    // the personal database), what to rename and the new name. The child has ended when this
    // returns, so the caller can open the same folder.
    bool run_and_kill(const QStringList& arguments, const std::function<bool()>& before_kill = {})
    {
        return zv_run_and_kill(arguments, before_kill, k_wait);
    }
};

// Qt Test calls this before checks_the_writers_rights and runs that test once for each row. The
// rows work on the same stored records in order, so an accepted change, such as the description in
// the first row, is already in the record when the next row starts.
void test_page_content_station::checks_the_writers_rights_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("record");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("tutor, own exam") << "tutor" << 2 << "description"
                                     << "Tutor's words" << true;
    QTest::newRow("tutor, another account's survey") << "tutor" << 7 << "description"
                                                     << "Taken" << false;
    // The same user and record as the first, accepted row: here it is the key being changed that
    // makes the station refuse.
    QTest::newRow("tutor, moving an exam") << "tutor" << 2 << "account_id"
                                           << "<a>any_account</a>" << false;
    // The record and key are those of the accepted first row, so the refusal comes from the right
    // set on the account in initTestCase.
    QTest::newRow("database manager who may not edit content") << "cr_locked" << 2 << "description"
                                                               << "Locked" << false;
    QTest::newRow("a name taken in another case") << "super" << 2 << "name"
                                                  << "PUBLISHED EXAM" << false;
    // The test puts the value into the request without escaping, so the station receives
    // "<name>Less <than> this</name>" and has to refuse it itself.
    QTest::newRow("a tag character in a name") << "super" << 2 << "name"
                                               << "Less <than> this" << false;
    QTest::newRow("activating an unpublished exam") << "super" << 2 << "status"
                                                    << "1" << false;
    QTest::newRow("activating a published exam") << "super" << 1 << "status"
                                                 << "2" << true;
    // An exam has c_type 1, as the test on the personal database also checks, so 0 asks for the
    // change of kind named in the row.
    QTest::newRow("a database manager turning an exam into a course") << "dbmanager" << 2 << "c_type"
                                                                      << "0" << false;
    // For the borrowing keys the value is the zvid of the record to borrow from: record 3 lends
    // access, while record 1 in the next row lends nothing.
    QTest::newRow("borrowing from a lender")
        << "dbmanager" << 2 << "access_borrow" << zv_fixture_zvid("cr", 3) << true;
    QTest::newRow("borrowing from a record that lends nothing")
        << "dbmanager" << 2 << "advanced_borrow" << zv_fixture_zvid("cr", 1) << false;
    // The dot makes the test send nested markup, with tue inside availability, while the change
    // list still names the full key "availability.tue".
    QTest::newRow("a nested key") << "super" << 2 << "availability.tue"
                                  << "1" << true;
    QTest::newRow("a version group") << "super" << 1 << "version0"
                                     << "x" << false;
}

// One row of the table. The request is written by hand and sent on the connection, without a page,
// so the station's own decision is tested and no check in the page can stop the change first.
void test_page_content_station::checks_the_writers_rights()
{
    QFETCH(QString, user);
    QFETCH(int, record);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, accepted);
    // Static, so that it goes on counting over the rows: the first row logs on with 11, the second
    // with 12, and no row shares its number with another row.
    static quint16 number = 10;
    client writer = log_on_client(user, ++number, false);
    QVERIFY(writer.connection && writer.connection->m_state == cs_connected);
    const QString zvid = zv_fixture_zvid("cr", record);
    // The whole record as stored, so that a refused change can be shown to have altered nothing at
    // all and not just the one key.
    const QString before = m_station.record("content_records", zvid);
    // Both spies are in place before the request goes out, so a quick answer cannot slip past
    // them.
    QSignalSpy warnings(writer.connection.get(), &zv_connect::warning_message);
    QSignalSpy batches(writer.connection.get(), &zv_connect::data_change_signal);
    QString data = "<" + key + ">" + value + "</" + key + ">";
    // A plain key gives flat markup, such as "<description>Taken</description>". For
    // "availability.tue" that form would make a tag with a dot in its name, so zv_string builds
    // the nesting instead.
    if (key.contains('.')) {
        zv_string nested;
        nested.set(key, value);
        data = nested.m_text;
    }
    writer.connection->send("<cmd>editor_content_change</cmd><content0><zvid>" + zvid +
                                "</zvid><change_list><tag>" + key + "</tag></change_list><change_data>" +
                                data + "</change_data></content0>",
                            20000);
    if (accepted) {
        // The stored record is read first, then the push: the writer must also be told of its own
        // change, not only have it saved.
        QTRY_COMPARE_WITH_TIMEOUT(zv_string(m_station.record("content_records", zvid)).get_string(key), value,
                                  k_wait);
        // The pushed value reads back under its key, nested ones included.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // The macro calls this lambda again at each poll, so it searches all batches
                // received so far. Argument 0 of the signal lists the tables and argument 1 the
                // changed records, each with its new values under data_changed. qAsConst keeps the
                // loop from detaching the spy's list.
                for (const QList<QVariant>& batch : qAsConst(batches)) {
                    const QStringList entries = batch.at(1).toStringList();
                    for (const QString& entry : entries)
                        if (zv_string(zv_string(entry).get_string("data_changed")).get_string(key) == value)
                            return true;
                }
                return false;
            }(),
            k_wait);
    } else {
        // The warning is waited for before the record is compared. Compared straight after the
        // send, the record would be unchanged simply because the station had not yet handled the
        // request.
        QTRY_COMPARE_WITH_TIMEOUT(warnings.count(), 1, k_wait);
        QCOMPARE(m_station.record("content_records", zvid), before);
        // The refusal ends as an empty content batch, which gives the page its save buttons back.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // Both parts are needed: the table name shows that the batch is about content, and
                // the empty list tells the refusal from a push, which brings entries.
                for (const QList<QVariant>& batch : qAsConst(batches))
                    if (batch.at(0).toStringList() == QStringList{"content_records"} &&
                        batch.at(1).toStringList().isEmpty())
                        return true;
                return false;
            }(),
            k_wait);
    }
}

// Follows one rename from a cell of client a, through the station, to the table of client b, which
// does nothing itself. Column 2 of the found table holds the name and column 0 the zvid.
void test_page_content_station::shows_a_rename_in_a_second_client()
{
    client a = log_on_client("super", 1);
    client b = log_on_client("dbmanager", 2);
    QVERIFY(a.page && b.page);
    const int row_a = zv_found_row(a.page->m_found_table, "First course");
    QVERIFY(row_a >= 0);
    QVERIFY(zv_found_row(b.page->m_found_table, "First course") >= 0);

    // Setting the cell's text is enough to queue the change. The odd spaces and the small first
    // letter are on purpose: the name is tidied to "First course two", which is the form looked
    // for in both tables and in the stored record.
    a.page->m_found_table->item(row_a, 2)->setText("first   course  two");
    QVERIFY(a.page->check_for_save(false));
    // Checked straight after the call: the button is off while a save is out, and comes back once
    // the save is confirmed.
    QVERIFY(!a.page->m_save_button->isEnabled());
    QVERIFY(m_station.wait_for_request("editor_content_change"));
    QTRY_VERIFY_WITH_TIMEOUT(zv_found_row(b.page->m_found_table, "First course two") >= 0, k_wait);
    // Must be waited for separately, since the push to b and the answer to a travel on different
    // sockets and can arrive in either order.
    QTRY_VERIFY_WITH_TIMEOUT(a.page->m_save_button->isEnabled(), k_wait);
    QVERIFY(zv_found_row(a.page->m_found_table, "First course two") >= 0);
    QVERIFY(a.page->in_flight().isEmpty());
    QCOMPARE(zv_string(m_station.record("content_records", zv_fixture_zvid("cr", 5))).get_string("name"),
             QString("First course two"));
}

void test_page_content_station::refuses_a_tutors_change_of_other_content_and_gives_the_button_back()
{
    client tutor = log_on_client("tutor", 3);
    QVERIFY(tutor.page);
    const QString zvid = zv_fixture_zvid("cr", 7);
    // The record is not in the tutor's tables, so there is no cell to edit; that is why the change
    // is put straight into the queue below.
    QCOMPARE(tutor.page->content_index(zvid), -1);
    const QString stored = m_station.record("content_records", zvid);
    QSignalSpy warnings(tutor.connection.get(), &zv_connect::warning_message);
    QSignalSpy messages(tutor.page, &zv_page_content::msg_display);

    // What a forged client would send: a change of content the tutor cannot even see.
    tutor.page->add_change_to_queue(zvid, "description", "Taken over");
    // True means that something was sent: the page does not hold the change back, so the refusal
    // that follows is the station's.
    QVERIFY(tutor.page->check_for_save(false));
    QVERIFY(!tutor.page->m_save_button->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(warnings.count(), 1, k_wait);
    QTRY_VERIFY_WITH_TIMEOUT(tutor.page->m_save_button->isEnabled(), k_wait);
    QCOMPARE(m_station.record("content_records", zvid), stored);
    // The refused edit is kept apart, not lost, and the user is told which record it was.
    QVERIFY(tutor.page->in_flight().isEmpty());
    // The refused change still counts in changes() while nothing is in flight, and refused() marks
    // its record. A page that dropped it would have 0 here, and one that still waited for it would
    // have an entry in in_flight().
    QCOMPARE(tutor.page->changes().size(), 1);
    QVERIFY(tutor.page->m_save_queue->refused().contains(zvid));
    QTRY_VERIFY_WITH_TIMEOUT(messages.last().at(0).toString().contains(zvid), k_wait);
}

void test_page_content_station::sends_edits_again_after_a_dropped_connection()
{
    client a = log_on_client("super", 4);
    QVERIFY(a.page);
    QSignalSpy messages(a.page, &zv_page_content::msg_display);

    // The station stores the save and drops the connection before any reply or push: the save goes
    // again on a new socket, setting the values the station holds already, and the user stays on.
    QVERIFY(m_station.misbehave("close", 1, "editor_content_change"));
    // The misbehaviour is arranged before the save and applies to one content change, so the save
    // sent again on the new socket is answered normally.
    const int row = zv_found_row(a.page->m_found_table, "Welcome message");
    QVERIFY(row >= 0);
    a.page->m_found_table->item(row, 2)->setText("Welcome note");
    QVERIFY(a.page->check_for_save(false));
    // Becomes true only when the save has been settled, which after the dropped socket takes a
    // second sending. The checks after it therefore see the end state.
    QTRY_VERIFY_WITH_TIMEOUT(a.page->in_flight().isEmpty(), k_wait);
    QCOMPARE(a.connection->m_state, cs_connected);
    QTRY_VERIFY_WITH_TIMEOUT(zv_found_row(a.page->m_found_table, "Welcome note") >= 0, k_wait);
    QVERIFY(a.page->changes().isEmpty());
    QVERIFY(a.page->in_flight().isEmpty());

    // Edits not sent yet at a log-off are queued again after the next log-on, with a
    // message, and arrive with the next save.
    const int other = zv_found_row(a.page->m_found_table, "Unpublished exam");
    QVERIFY(other >= 0);
    a.page->m_found_table->item(other, 2)->setText("Draft exam");
    // One change is queued, and check_for_save is not called, so the station knows nothing of
    // "Draft exam" when the connection is closed.
    QCOMPARE(a.page->changes().size(), 1);
    a.connection->change_state(cs_disconnected);
    QTRY_VERIFY_WITH_TIMEOUT(a.connection->m_state == cs_disconnected, k_wait);
    // The log-off empties the visible queue, but the edit is not gone: the log-on below brings it
    // back.
    QVERIFY(a.page->changes().isEmpty());
    // Cleared so that the message read below is one shown at the new log-on and not left from the
    // earlier save.
    messages.clear();
    QVERIFY(zv_log_on_and_wait(*a.connection));
    QTRY_COMPARE_WITH_TIMEOUT(a.page->changes().size(), 1, k_wait);
    QCOMPARE(messages.last().at(0).toString(),
             a.page->m_spec.get_string("content_changes_not_saved_warning"));
    // The table shows the restored edit although the station still holds "Unpublished exam"; the
    // next save makes the two agree.
    QVERIFY(zv_found_row(a.page->m_found_table, "Draft exam") >= 0);
    QVERIFY(a.page->check_for_save(false));
    QTRY_COMPARE_WITH_TIMEOUT(
        zv_string(m_station.record("content_records", zv_fixture_zvid("cr", 2))).get_string("name"),
        QString("Draft exam"), k_wait);
    QTRY_VERIFY_WITH_TIMEOUT(a.page->in_flight().isEmpty(), k_wait);
    // The rename from the first half of the test is still stored, so neither the repeated sending
    // nor the later log-off undid it.
    QCOMPARE(zv_string(m_station.record("content_records", zv_fixture_zvid("cr", 6))).get_string("name"),
             QString("Welcome note"));
}

// Both clients have record 1 open. A push has to update the fields that b has not touched and
// leave alone the one in which b has unsaved text, even though a changed both in the same save.
void test_page_content_station::shows_an_availability_change_in_a_second_client_and_keeps_what_it_types()
{
    client a = log_on_client("super", 7);
    client b = log_on_client("dbmanager", 8);
    QVERIFY(a.page && b.page);
    const QString zvid = zv_fixture_zvid("cr", 1);
    a.page->view_button_slot(zvid);
    b.page->view_button_slot(zvid);
    QTextEdit* typing = b.page->individual("individual_description").m_text_edit;
    QVERIFY(typing && typing->isEnabled());
    // This text is never saved by b; it only makes the description field one with an edit of its
    // own.
    typing->setPlainText("Half typed in b");
    QSignalSpy messages(b.page, &zv_page_content::msg_display);

    QComboBox* wednesday = a.page->individual("individual_available_wed").m_combo_box;
    QVERIFY(wednesday && wednesday->isEnabled());
    // Index 2 is stored as the text "2" under availability.wed, and the same index has to appear
    // in b's box.
    wednesday->setCurrentIndex(2);
    a.page->individual("individual_description").m_text_edit->setPlainText("Written in a");
    // One click sends both edits, the weekday and the description, as the two stored values
    // checked below show.
    a.page->m_individual_access_save_button->click();
    QVERIFY(m_station.wait_for_request("editor_content_change"));

    // Waiting for the weekday shows that the push has reached b. Only then does the unchanged
    // description say anything, since before the push it would be unchanged in any case.
    QTRY_COMPARE_WITH_TIMEOUT(b.page->individual("individual_available_wed").m_combo_box->currentIndex(), 2,
                              k_wait);
    QCOMPARE(typing->toPlainText(), QString("Half typed in b"));
    QCOMPARE(messages.last().at(0).toString(), b.page->m_spec.get_string("content_field_kept_warning"));
    const zv_string stored(m_station.record("content_records", zvid));
    QCOMPARE(stored.get_string("availability.wed"), QString("2"));
    QCOMPARE(stored.get_string("description"), QString("Written in a"));
    QTRY_VERIFY_WITH_TIMEOUT(a.page->in_flight().isEmpty(), k_wait);

    // The history shows who changed which tags.
    a.page->m_individual_history_button->click();
    QTableWidget* history = a.page->m_individual_change_history.m_history_table;
    // The history is filled after the click, so the rows may not be there yet. The tests run from
    // left to right: the text is read only once the row and its cell exist, and a null item just
    // means another poll.
    QTRY_VERIFY_WITH_TIMEOUT(history->rowCount() >= 1 && history->item(0, 2) &&
                                 history->item(0, 2)->text().contains("Description"),
                             k_wait);
}

void test_page_content_station::creates_content_and_lists_it()
{
    client a = log_on_client("super", 9);
    client b = log_on_client("dbmanager", 10);
    QVERIFY(a.page && b.page);
    // Counted in b, which creates nothing: its list can only grow through a push from the station.
    const int before = b.page->m_content_records.size();
    QVERIFY(a.page->m_create_button->isEnabled());
    a.page->create_content("survey", 0);
    // The button stays off until the station has answered, so a second click cannot create a
    // second survey in the meantime.
    QVERIFY(!a.page->m_create_button->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(a.page->m_create_button->isEnabled(), k_wait);
    const QString name = a.page->m_spec.get_string("create_survey_name_label");
    QTRY_VERIFY_WITH_TIMEOUT(zv_found_row(a.page->m_found_table, name) >= 0, k_wait);
    QTRY_COMPARE_WITH_TIMEOUT(b.page->m_content_records.size(), before + 1, k_wait);
    // The station keeps the first screen as a record of its own, listed by the content.
    const s_content_record_details& made = b.page->m_content_records.last();
    // The new record is at the end of b's list, which is why the last entry is compared. It
    // carries the default name for a survey from the page's texts.
    QCOMPARE(made.name, name);
    const QString screen = made.record.get_string("screen_list");
    QVERIFY(!screen.isEmpty());
    // The link is checked in both directions: the content names the screen in screen_list, and the
    // screen's own record names the content in content_id.
    QCOMPARE(zv_string(m_station.record("content_edit", screen)).get_string("content_id"), made.zvid);
    const QString cuid = made.record.get_string("cuid");
    QVERIFY(!cuid.isEmpty() && cuid.size() <= 6);
}

// The same page without a station: saves are stored locally and finish within the call, so most
// checks here compare at once where the station tests have to wait.
void test_page_content_station::edits_and_creates_on_the_personal_database()
{
    const QString folder = m_home.path() + "/pdb_data/";
    QDir().mkpath(folder);
    const QString local =
        "<connection_id>local_id</connection_id><connection_name>My database</connection_name>";
    auto connection = std::make_unique<zv_connect>(nullptr, local, 0, folder,
                                                   m_specification.get_string("connection_strings"));
    // Makes sure that a local database was opened, ready for use without any log-on step.
    QVERIFY(connection->m_database_cache.local_database);
    QCOMPARE(connection->m_state, cs_connected);
    zv_dock view("View", nullptr, m_specification.m_text, QList<zv_connect*>{connection.get()},
                 connection->m_connection.get_string("connection_id"), QString());
    if (view.m_connection_index < 0)
        view.make_connection(0);
    auto* page = qobject_cast<zv_page_content*>(view.page("page_content"));
    QVERIFY(page);
    QVERIFY(!page->m_station_connection);
    // A new personal database starts with a single sample record. Its zvid is kept so that it can
    // be told from the exam created next.
    QCOMPARE(page->m_found_table->rowCount(), 1);
    const QString sample = page->m_found_table->item(0, 0)->text();
    QSignalSpy batches(connection.get(), &zv_connect::data_change_signal);

    page->create_content("exam", 0);
    const QString made_name = page->m_spec.get_string("create_exam_name_label");
    QTRY_VERIFY_WITH_TIMEOUT(zv_found_row(page->m_found_table, made_name) >= 0, k_wait);
    QVERIFY(page->m_create_button->isEnabled());
    // Straight after the creation the new exam is read from the first row, and its zvid is kept
    // because later searches and renames can change the rows.
    const int made = page->content_index(page->m_found_table->item(0, 0)->text());
    QVERIFY(made >= 0);
    // The seed's default records give the new exam its type.
    QCOMPARE(page->m_content_records.at(made).c_type, 1);
    const QString made_zvid = page->m_content_records.at(made).zvid;

    // Renames of two records go as one request and come back as one batch.
    page->find_content_slot();
    // Cleared after the search, so that the batch from creating the exam is not counted with the
    // renames.
    batches.clear();
    QCOMPARE(page->m_found_table->rowCount(), 2);
    page->m_found_table->item(zv_found_row(page->m_found_table, made_name), 2)->setText("My second exam");
    // The sample is found by its zvid and not by a fixed row, as the exam may stand above or below
    // it: with the sample in row 0 first is 0, otherwise 1.
    const int first = page->m_found_table->item(0, 0)->text() == sample ? 0 : 1;
    page->m_found_table->item(first, 2)->setText("My first exam");
    // A local save can be over before the call returns. Either result is therefore accepted, as
    // long as a false one leaves nothing in flight.
    QVERIFY(page->check_for_save(false) || page->in_flight().isEmpty());
    // One batch with two entries: had each rename been sent by itself, there would be two batches
    // with one entry each.
    QCOMPARE(batches.count(), 1);
    QCOMPARE(batches.first().at(1).toStringList().size(), 2);
    QVERIFY(page->changes().isEmpty());
    QVERIFY(page->in_flight().isEmpty());

    // On the view tab the station-only fields stay closed; a rename there is stored at once.
    page->view_button_slot(made_zvid);
    QVERIFY(!page->individual("individual_description").is_enabled());
    QVERIFY(!page->m_individual_history_button->isEnabled());
    QLineEdit* name = page->individual("individual_name").m_line_edit;
    name->setText("my third exam");
    // QLineEdit emits textEdited only for a user's typing and not for setText, so the test emits
    // it itself to let the page notice the edit.
    emit name->textEdited(name->text());
    page->m_individual_save_button->click();
    QVERIFY(page->changes().isEmpty());
    QVERIFY(page->in_flight().isEmpty());
    // The name is tidied here as on a station: "my third exam" becomes "My third exam", in the
    // title as well as in the stored record.
    QCOMPARE(page->m_individual_title_label->text(), QString("My third exam"));
    QCOMPARE(zv_string(connection->m_content_records->get_record(sample)).get_string("name"),
             QString("My first exam"));
    QCOMPARE(zv_string(connection->m_content_records->get_record(made_zvid)).get_string("name"),
             QString("My third exam"));
}

// The station refuses a save whole: the page finds the refused record, saves the others, asks about
// the refused one alone, and drops a change of a record deleted meanwhile.
void test_page_content_station::saves_the_other_changes_when_one_is_refused()
{
    // The second client is there to show that the part of the save that went through is also
    // pushed to others.
    client tutor = log_on_client("tutor", 21);
    client super = log_on_client("super", 22);
    QVERIFY(tutor.page && super.page);
    const QString own = zv_fixture_zvid("cr", 3);
    const QString other = zv_fixture_zvid("cr", 7);
    const QString later = zv_fixture_zvid("cr", 4);
    auto answers = std::make_unique<zv_dialog_answers>();
    // The answer to the one question expected. It is queued before the save, since the question
    // can come as soon as the refusal arrives.
    answers->buttons << QMessageBox::No;

    tutor.page->add_change_to_queue(own, "description", "Saved although another was refused");
    tutor.page->add_change_to_queue(other, "description", "Forged");
    // Both changes leave in one save, and the station refuses it because of record 7. The change
    // of record 3 can only be stored by a further sending without the refused one.
    QVERIFY(tutor.page->check_for_save(false));
    QTRY_COMPARE_WITH_TIMEOUT(zv_string(m_station.record("content_records", own)).get_string("description"),
                              QString("Saved although another was refused"), k_wait);
    QTRY_COMPARE_WITH_TIMEOUT(super.page->m_content_records.at(super.page->content_index(own)).description,
                              QString("Saved although another was refused"), k_wait);
    // Asked about the refused record alone; No drops it and nothing else.
    QTRY_COMPARE_WITH_TIMEOUT(answers->asked.size(), 1, k_wait);
    // The question has to name the refused record, so that the user knows what the No will drop.
    QVERIFY(answers->asked.first().text.contains(other));
    QTRY_VERIFY_WITH_TIMEOUT(tutor.page->changes().isEmpty() && tutor.page->in_flight().isEmpty(), k_wait);
    QVERIFY(tutor.page->m_save_button->isEnabled());

    // Later saves are not held up by it.
    tutor.page->add_change_to_queue(later, "description", "Next save");
    // A refused change still in the queue would make this save fail again; that it is stored shows
    // the queue is free of it.
    QVERIFY(tutor.page->check_for_save(false));
    QTRY_COMPARE_WITH_TIMEOUT(zv_string(m_station.record("content_records", later)).get_string("description"),
                              QString("Next save"), k_wait);
    QTRY_VERIFY_WITH_TIMEOUT(tutor.page->in_flight().isEmpty(), k_wait);

    // A record deleted while its change waits: the change goes, with a word.
    const QString doomed = "cr-00000000-0000-4000-8000-000000000099";
    QVERIFY(m_station.put_record("content_records", "<zvid>" + doomed +
                                                        "</zvid><name>Soon deleted</name><c_type>1</c_type>"
                                                        "<status>0</status><account_id><a>" +
                                                        zv_fixture_zvid("ac", 1) + "</a></account_id>") >= 0);
    // The change may only be queued once the record has reached the tutor's tables, because the
    // case to test is a record that was known and then disappears.
    QTRY_VERIFY_WITH_TIMEOUT(tutor.page->content_index(doomed) >= 0, k_wait);
    tutor.page->add_change_to_queue(doomed, "description", "Typed into a deleted record");
    QSignalSpy messages(tutor.page, &zv_page_content::msg_display);
    // The spy was made just before this, so the first message it holds is the one about the
    // dropped change.
    QVERIFY(m_station.delete_record("content_records", doomed) >= 0);
    QTRY_VERIFY_WITH_TIMEOUT(tutor.page->content_index(doomed) < 0, k_wait);
    QVERIFY(tutor.page->changes().isEmpty());
    QCOMPARE(messages.first().at(0).toString(),
             tutor.page->m_spec.get_string("content_deleted_changes_dropped_warning"));
    // False, because the queue is empty: no request is sent for the deleted record.
    QVERIFY(!tutor.page->check_for_save(false));
    // The test's own answers are taken away before the general handler is set, so that ending them
    // cannot undo it.
    answers.reset();
    zv_answer_every_question_yes();
}

// A value set back to the stored one while the first save is still out is a change of its own; a
// station that stays silent gives the changes and the buttons back at the time-out.
void test_page_content_station::keeps_a_value_set_back_while_a_silent_save_is_out()
{
    client a = log_on_client("super", 23);
    client b = log_on_client("dbmanager", 24);
    QVERIFY(a.page && b.page);
    const QString zvid = zv_fixture_zvid("cr", 4);
    const int row = zv_found_row(a.page->m_found_table, "Borrowing exam");
    QVERIFY(row >= 0);
    // The station stores the first save but neither answers nor pushes it.
    QVERIFY(m_station.misbehave("silent", 1, "editor_content_change"));
    // Both ways of learning about the save are closed, the answer above and the push here, so the
    // page is left with a save of unknown outcome.
    QVERIFY(m_station.drop_pushes(1));
    a.page->m_found_table->item(row, 2)->setText("Borrowing exam renamed");
    QVERIFY(a.page->check_for_save(false));
    QVERIFY(m_station.wait_for_request("editor_content_change"));
    // From here the station holds the new name while the page's local tables still hold the old
    // one. The test depends on this difference, so it waits for it.
    QTRY_COMPARE_WITH_TIMEOUT(zv_string(m_station.record("content_records", zvid)).get_string("name"),
                              QString("Borrowing exam renamed"), k_wait);
    QVERIFY(!a.page->m_save_button->isEnabled());

    // Back to the name the local tables still hold.
    a.page->m_found_table->item(row, 2)->setText("Borrowing exam");
    // Compared with the local tables alone, the cell would look unchanged and the edit would be
    // lost, leaving "Borrowing exam renamed" on the station. With a save out it has to count as a
    // change.
    QCOMPARE(a.page->changes().size(), 1);
    QSignalSpy messages(a.page, &zv_page_content::msg_display);
    QCOMPARE(a.page->m_save_queue->time_out_ms(), 20000);
    // Called directly so that the test does not have to sit through the 20000 ms checked above.
    a.page->m_save_queue->time_out();
    QCOMPARE(messages.last().at(0).toString(),
             a.page->m_spec.get_string("content_changes_timed_out_warning"));
    QVERIFY(a.page->m_save_button->isEnabled());
    QVERIFY(a.page->in_flight().isEmpty());

    QVERIFY(a.page->check_for_save(false));
    // The station goes from "Borrowing exam renamed" back to "Borrowing exam", which shows that
    // the value set back was really sent.
    QTRY_COMPARE_WITH_TIMEOUT(zv_string(m_station.record("content_records", zvid)).get_string("name"),
                              QString("Borrowing exam"), k_wait);
    QTRY_VERIFY_WITH_TIMEOUT(a.page->in_flight().isEmpty() && a.page->changes().isEmpty(), k_wait);
    QTRY_VERIFY_WITH_TIMEOUT(zv_found_row(b.page->m_found_table, "Borrowing exam") >= 0, k_wait);
}

// Another administrator's settings change (made here through the station's control) reaches a user
// in the middle of an edit: the record stays shown, nothing is asked and the edit stays queued.
void test_page_content_station::takes_a_settings_change_in_place_mid_edit()
{
    client a = log_on_client("dbmanager", 25);
    QVERIFY(a.page);
    const QString zvid = zv_fixture_zvid("cr", 3);
    a.page->view_button_slot(zvid);
    const int tab = a.page->m_tabs->currentIndex();
    // Opening the record has left the first tab, so a page that started afresh on the settings
    // change would show itself by a different tab index.
    QVERIFY(tab > 0);
    QTextEdit* typing = a.page->individual("individual_description").m_text_edit;
    QVERIFY(typing && typing->isEnabled());
    typing->setPlainText("Typed while the settings change");
    QCOMPARE(a.page->changes().size(), 1);
    // No button is queued, because no question is expected; the object is there to record one if
    // it comes.
    auto answers = std::make_unique<zv_dialog_answers>();

    QVERIFY(m_station.change_record("settings", "settings", {"date_format_short", "yyyy-MM-dd"}) >= 0);
    // The new value in the page's settings shows that the push has been handled, so the checks
    // below look at the page after the change and not before it.
    QTRY_COMPARE_WITH_TIMEOUT(a.page->m_settings.get_string("date_format_short"), QString("yyyy-MM-dd"),
                              k_wait);
    QVERIFY(answers->asked.isEmpty());
    QCOMPARE(a.page->m_tabs->currentIndex(), tab);
    QCOMPARE(a.page->m_content_records.at(a.page->m_shown_record).zvid, zvid);
    QCOMPARE(typing->toPlainText(), QString("Typed while the settings change"));
    QCOMPARE(a.page->changes().size(), 1);
    // A key that was not part of the change is still there: the page's settings were not replaced
    // by the changed value alone.
    QVERIFY(!a.page->m_settings.get_string("db_path").isEmpty());
    answers.reset();
    zv_answer_every_question_yes();
    QVERIFY(a.page->check_for_save(false));
    QTRY_COMPARE_WITH_TIMEOUT(zv_string(m_station.record("content_records", zvid)).get_string("description"),
                              QString("Typed while the settings change"), k_wait);
}

// Killed with a rename typed and not saved: the next start on the same personal database offers it
// again, with a message, and a save stores it.
void test_page_content_station::keeps_unsent_changes_through_a_kill_on_the_personal_database()
{
    // Declared before the view, so it is destroyed after it: the connection is closed before the
    // home is changed back.
    const home_of_its_own home(m_home.path(), "/killed");
    const QString folder = m_home.path() + "/killed/pdb/";
    // The empty second argument selects the personal database. The folder must be the one opened
    // below, as the unsent change is kept with its data.
    QVERIFY(run_and_kill({folder, QString(), "Welcome to Zovira Editor", "Renamed before the kill"}));

    personal_view personal(folder, m_specification);
    zv_connect* connection = personal.connection.get();
    zv_dock& view = personal.view;
    zv_page_content* page = personal.page;
    QVERIFY(page);
    QCOMPARE(page->changes().size(), 1);
    QVERIFY(zv_found_row(page->m_found_table, "Renamed before the kill") >= 0);
    QCOMPARE(view.m_message->m_label->text(), page->m_spec.get_string("content_changes_not_saved_warning"));
    const QString file = page->m_save_queue->file_path();
    // The file exists while there is something unsent and is gone after the save, checked at the
    // end. If it stayed, the next start would offer a change that is already stored.
    QVERIFY(QFile::exists(file));
    QVERIFY(page->check_for_save(false) || page->in_flight().isEmpty());
    QVERIFY(page->changes().isEmpty());
    const QString zvid =
        page->m_found_table->item(zv_found_row(page->m_found_table, "Renamed before the kill"), 0)->text();
    QCOMPARE(zv_string(connection->m_content_records->get_record(zvid)).get_string("name"),
             QString("Renamed before the kill"));
    QVERIFY(!QFile::exists(file));
}

// A rename saved while the personal database's disk is full: the window says why, the page asks about
// the refused record and keeps it queued; once the disk has room the save stores it, and a reopened
// database holds it.
void test_page_content_station::keeps_a_rename_that_a_full_disk_refused_on_the_personal_database()
{
    const home_of_its_own home(m_home.path(), "/full");
    const QString texts = m_specification.get_string("connection_strings");
    const QString folder = m_home.path() + "/full/pdb/";
    // Declared outside the block because the reopened database is asked for the same record after
    // the first view and connection are gone.
    QString zvid;
    {
        personal_view personal(folder, m_specification);
        zv_connect* connection = personal.connection.get();
        zv_page_content* page = personal.page;
        QVERIFY(page);
        zvid = page->m_found_table->item(0, 0)->text();
        const QString before = zv_string(connection->m_content_records->get_record(zvid)).get_string("name");
        QSignalSpy warnings(connection, &zv_connect::warning_message);
        zv_dialog_answers answers;
        {
            // While disk exists, writes in the database folder fail with ENOSPC, the system's
            // error for a full disk. The end of the inner block makes room again.
            const zv_failing_writes::scope disk(connection->m_database_cache.db_folder, 0, ENOSPC);
            page->add_change_to_queue(zvid, "name", "Renamed on a full disk");
            page->check_for_save(false);
            // The wait belongs inside the block: the attempt has to be over before writing works
            // again, or it could succeed.
            QTRY_VERIFY_WITH_TIMEOUT(page->in_flight().isEmpty(), k_wait);
        }
        QCOMPARE(warnings.count(), 1);
        QVERIFY2(warnings.first().at(0).toString().contains(
                     zv_string(texts).get_string("local_store_full_warning")),
                 qPrintable(warnings.first().at(0).toString()));
        // Asked about the refused record, and kept.
        QTRY_COMPARE_WITH_TIMEOUT(answers.asked.size(), 1, k_wait);
        QCOMPARE(page->changes().size(), 1);
        // The stored name is still the old one: the failed write left no half-made rename in the
        // table.
        QCOMPARE(zv_string(connection->m_content_records->get_record(zvid)).get_string("name"), before);

        // The user's Save, once the disk has room.
        QVERIFY(page->m_save_button->isEnabled());
        // The button sends the refused change as well, so the user does not have to type the name
        // again.
        page->m_save_button->click();
        QTRY_VERIFY_WITH_TIMEOUT(page->changes().isEmpty() && page->in_flight().isEmpty(), k_wait);
    }
    // A new connection on the same folder, opened after the first is closed, reads what was really
    // written to disk and not what the first one held in memory.
    zv_connect reopened(nullptr, k_local, 0, folder, texts);
    QCOMPARE(zv_string(reopened.m_content_records->get_record(zvid)).get_string("name"),
             QString("Renamed on a full disk"));
}

void test_page_content_station::keeps_unsent_changes_through_a_kill_on_a_station()
{
    // The shared helper does the whole check; this page only supplies its names, the user, a
    // folder of its own and two records. The braces give the page, its table, the request that
    // saves and the name used in the requests.
    zv_check_kept_through_a_kill<zv_page_content>(
        m_station, m_specification,
        {"page_content", "content_records", "editor_content_change", "content", {}}, "dbmanager",
        m_home.path() + "/data27/", 27, zv_fixture_zvid("cr", 3), zv_fixture_zvid("cr", 1), k_wait);
}

void test_page_content_station::asks_about_an_unsent_change_whose_record_changed_since_data()
{
    QTest::addColumn<bool>("keep");
    // Both rows take the same path up to the question and then part on the answer.
    QTest::newRow("kept, then saved") << true;
    QTest::newRow("dropped") << false;
}

// Killed with a rename typed and not saved; meanwhile a second user renames the record. The next log-on
// neither offers the rename as a plain unsaved change nor sends it: it asks, naming the record. Kept, it
// goes only with the user's own Save; dropped, the record stays as the second user left it.
void test_page_content_station::asks_about_an_unsent_change_whose_record_changed_since()
{
    QFETCH(bool, keep);
    const zv_records_page_case of{"page_content", "content_records", "editor_content_change", "content", {}};
    // The child and the view opened later use this same connection record and folder, so the
    // second log-on finds what the first left unsent.
    const QString record = m_station.connection_record("dbmanager", "dbmanager-pass");
    const QString folder = m_home.path() + (keep ? "/data28/" : "/data29/");
    // Each row has a record of its own, 4 or 5, so the outcome of the first cannot affect the
    // second.
    const QString typed = zv_fixture_zvid("cr", keep ? 4 : 5);
    // Names are unique: each row types its own.
    const QString name = keep ? "Typed before the kill, kept" : "Typed before the kill, dropped";
    // The child is told which record to rename by the page and the record's present name. The name
    // is read from the station at this point, because earlier tests may have changed it.
    QVERIFY(run_and_kill({folder, record, of.page + "/" + zv_stored(m_station, of, typed), name}));
    // Done while no client of this user runs. The next log-on therefore finds the stored name
    // different from the one the unsent change was based on.
    QVERIFY(m_station.change_record("content_records", typed, {"name", "Renamed by another user"}) >= 0);

    zv_dialog_answers answers;
    answers.buttons << (keep ? QMessageBox::Yes : QMessageBox::No);
    zv_station_view again = zv_view_on_station(record, keep ? 28 : 29, folder, m_specification);
    zv_page_content* page = again.find_page<zv_page_content>(of.page);
    QVERIFY(page);
    QTRY_COMPARE_WITH_TIMEOUT(answers.asked.size(), 1, k_wait);
    QVERIFY2(answers.asked.first().text.contains("Renamed by another user"),
             qPrintable(answers.asked.first().text));
    // Being kept is not the same as being sent: after a Yes the station must still hold the other
    // user's name, which the next line checks.
    QVERIFY(!page->m_save_queue->sending());
    QCOMPARE(zv_stored(m_station, of, typed), QString("Renamed by another user"));
    if (!keep) {
        QTRY_VERIFY_WITH_TIMEOUT(page->changes().isEmpty(), k_wait);
        // With the only change dropped there is nothing to keep for a later start, so the file is
        // gone as well. The rest of the test is for the kept change.
        QVERIFY(!QFile::exists(page->m_save_queue->file_path()));
        return;
    }
    QCOMPARE(page->changes().size(), 1);
    // A save of something else leaves it apart; the Save button sends it.
    QVERIFY(!page->check_for_save(false) || !page->m_save_queue->in_flight().isEmpty());
    // The kept change is treated like a refused one: it stays in changes() but needs the user's
    // own Save to go.
    QVERIFY(page->m_save_queue->refused().contains(typed));
    QCOMPARE(zv_stored(m_station, of, typed), QString("Renamed by another user"));
    page->m_save_button->click();
    QTRY_COMPARE_WITH_TIMEOUT(zv_stored(m_station, of, typed), name, k_wait);
}

// The view makes the content page only when it is first shown; a change pushed before then is on it,
// read from the local tables at the page's log-on step.
void test_page_content_station::shows_a_push_that_came_before_the_page_was_first_shown()
{
    client viewer = log_on_client("super", 9, false);
    QVERIFY(viewer.connection);
    zv_dock view("View", nullptr, m_specification.m_text, QList<zv_connect*>{viewer.connection.get()},
                 viewer.connection->m_connection.get_string("connection_id"), QString());
    QCOMPARE(view.m_connection_index, qint16(0));
    // made_page only returns a page that exists already, while has_page tells whether the view
    // offers it. Calling page() here could create it and spoil the test.
    QVERIFY(!view.made_page("page_content"));
    QVERIFY(view.has_page("page_content"));

    const QString zvid = zv_fixture_zvid("cr", 6);
    QVERIFY(m_station.change_record("content_records", zvid, {"name", "Pushed before shown"}) >= 0);
    // Waits until the push is in the connection's local tables, which are filled whether or not a
    // page is there to show them.
    QTRY_VERIFY_WITH_TIMEOUT(
        zv_string(viewer.connection->m_content_records->get_record(zvid)).get_string("name") ==
            "Pushed before shown",
        k_wait);
    // Checked again after the push: its arrival must not have created the page.
    QVERIFY(!view.made_page("page_content"));

    // Choosing the page is what creates it, as the user would by the view's box.
    view.combo_change("page_content");
    auto* page = qobject_cast<zv_page_content*>(view.made_page("page_content"));
    QVERIFY(page);
    QCOMPARE(view.m_stack->currentWidget(), page);
    // Checked without waiting: the name has to come from the local tables while the page is being
    // made, as no new push will bring it.
    QVERIFY(zv_found_row(page->m_found_table, "Pushed before shown") >= 0);
    QCOMPARE(page->m_connection_name, viewer.connection->m_connection.get_string("connection_name"));
}

// Makes the main function with an application object, which the widgets need. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(test_page_content_station)
#include "test_page_content_station.moc"
