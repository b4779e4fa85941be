// The home page end to end through real sockets: two views, each with a real connection to the
// stand-in station, logged on as a super user and as a tutor. Exams that the station starts, updates,
// pauses and finishes show on both pages; the station checks the rights of the force, throw-off and
// refusal commands, refuses what the user may not do, and pushes the effects to every client.
#include "../common/zv_test_home.h"
#include "../shell/shell_fixture.h"
#include "home_fixture.h"
#include "station_process.h"
#include "zv_connect.h"
#include "zv_dock.h"
#include "zv_label.h"
#include "zv_modal.h"
#include "zv_page_me.h"
#include "zv_password_store.h"
#include "zv_push_button.h"
#include "zv_splitter_handle.h"
#include "zv_tool_button.h"

#include <QElapsedTimer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Milliseconds. The QTRY macros and log_on() stop as soon as their condition holds, so the long
// limit costs time only when something fails.
const int k_wait = 60000;
const QString candidate = QStringLiteral("u-00000000-0000-4000-8000-000000000001");
const QString tutor_zvid = QStringLiteral("u-00000000-0000-4000-8000-000000000002");
const QString small_user = QStringLiteral("u-00000000-0000-4000-8000-000000000008"); // another account

// One editor of the test: a connection and the view built on it. The view is given a raw pointer
// to the connection; members are destroyed in reverse order of declaration, so when a client goes
// out of scope, as the manager does in the last slot, its view goes before its connection. The
// unique pointers make the struct move-only.
struct s_client
{
    std::unique_ptr<zv_connect> connection;
    std::unique_ptr<zv_dock> view;

    // Null when the view has no home widget or it is not a zv_page_me, which initTestCase() and
    // log_on() check. The view itself must exist. The page is looked up on each call and not
    // stored.
    zv_page_me* page() const { return qobject_cast<zv_page_me*>(view->m_home.data()); }
};

// Names in row order, so comparing the result with a list checks the number of live rows, their
// order and their names in one step.
QStringList live_names(const zv_page_me* page)
{
    QStringList names;
    for (const zv_result_display& row : page->m_live_results)
        names << row.exam_data.get_string(QStringLiteral("udn"));
    return names;
}

// Index of the first row for this zvid, or -1 when there is none; the slots use -1 as the sign
// that an exam has left a list. An index holds only until events run again, since a push from the
// station may add or remove rows, so callers look it up anew after each wait.
int row_of(const QList<zv_result_display>& rows, const QString& zvid)
{
    for (int i = 0; i < rows.size(); ++i) {
        if (rows.at(i).zvid == zvid)
            return i;
    }
    return -1;
}

} // namespace

// Qt Test runs the slots in the order they are declared, and they share the station and both
// clients. State carries over: the exam started for small_user in initTestCase() is still counted
// by later slots, the candidate paused in one slot is started again in the next, and the tutor is
// logged off near the end. Moving a slot can therefore break others.
class test_home_station : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<shell_fixture> m_fixture;
    zv_string m_specification;
    station_process m_station;
    s_client m_super;
    s_client m_tutor;

    // Builds a client without connecting it; log_on() does that. For the user "super" the password
    // is "super-pass", the connection id "cn-super", and the folder "a" gives the client a data
    // folder of its own, so that clients living in one process keep their files apart. The record
    // comes from the station, which must have been started.
    s_client client(const QString& user, const QString& folder)
    {
        s_client made;
        zv_string record(m_station.connection_record(user, user + QStringLiteral("-pass"), user));
        record.set(QStringLiteral("connection_id"), QStringLiteral("cn-") + user);
        const QString data = m_fixture->data_folder() + folder + QStringLiteral("/");
        QDir().mkpath(data);
        made.connection =
            std::make_unique<zv_connect>(nullptr, record.m_text, 1, data,
                                         m_specification.get_string(QStringLiteral("connection_strings")));
        // The view gets the same connection id that was put into the record above, next to the
        // list holding the one connection.
        made.view = std::make_unique<zv_dock>(QStringLiteral("View"), nullptr, m_specification.m_text,
                                              QList<zv_connect*>{made.connection.get()},
                                              QStringLiteral("cn-") + user, QString());
        // Moving the struct out moves only the unique pointers. The connection stays at its
        // address, so the raw pointer given to the view remains valid.
        return made;
    }

    // Asks for the connected state and then polls until the connection reports it, the download is
    // over, and the page has its live panel and a date format. Being connected alone is not
    // enough, because the slots read settings and lists directly from the page. It returns a bool
    // because QVERIFY, which contains a plain return, cannot be used in a function with a result;
    // the caller verifies instead.
    static bool log_on(s_client& client)
    {
        client.connection->change_state(cs_connected);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < k_wait) {
            zv_page_me* page = client.page();
            if (client.connection->m_state == cs_connected && !client.connection->m_display.downloading &&
                page && page->m_live_panel.handle && !page->m_date_format.isEmpty())
                return true;
            // Runs the event loop. A plain sleep would stop the clients' event handling in this
            // thread, and the state polled above could not change.
            QTest::qWait(10);
        }
        return false;
    }

    // Sends a command to the station and folds a refusal into the answer. Some commands succeed
    // with an empty answer, others with text, so a failure becomes the word "refused": it fails
    // both the isEmpty() checks and the comparisons with "refused". The warning names the command,
    // which the failed check would not show.
    QString station(const QStringList& words)
    {
        bool ok = false;
        const QString answer = m_station.command(words, &ok);
        if (!ok)
            qWarning() << "station refused" << words << answer;
        return ok ? answer : QStringLiteral("refused");
    }

private slots:
    void initTestCase()
    {
        // Comes before client() makes the first connection, so that both clients work with the
        // password store switched off.
        zv_password_store::set_available(false);
        m_fixture = std::make_unique<shell_fixture>();
        m_specification.load_file(m_fixture->resources() + QStringLiteral("specification.txt"));
        // The result of load_file() is not looked at; an empty me_spec here shows a specification
        // that did not load, before the pages are built from it.
        QVERIFY(!m_specification.get_string(QStringLiteral("me_spec")).isEmpty());
        // client() takes its connection records from the station, so the station has to run first.
        QVERIFY(m_station.start(QStringLiteral("127.0.0.1")));
        m_super = client(QStringLiteral("super"), QStringLiteral("a"));
        m_tutor = client(QStringLiteral("tutor"), QStringLiteral("b"));
        QVERIFY(m_super.page() && m_tutor.page());
        // An exam already running is in the log-on reply's list.
        QCOMPARE(station({"exam_start", small_user, "Early exam"}).left(2), QStringLiteral("r-"));
        QVERIFY(log_on(m_super));
        QVERIFY(log_on(m_tutor));
    }

    void cleanupTestCase()
    {
        zv_modal::set_handler(nullptr);
        // Assigning an empty client destroys the old view and connection. Both clients go before
        // the station stops, so neither lives to see its server vanish.
        m_super = s_client();
        m_tutor = s_client();
        m_station.stop();
    }

    void log_on_shows_settings_lists_and_status()
    {
        zv_page_me* super = m_super.page();
        zv_page_me* tutor = m_tutor.page();
        QCOMPARE(super->m_force_finish_level, 4);
        // User types index the titles: type 2 is the tutor, the same number that bounds the user
        // types in the loop at the end of this slot.
        QCOMPARE(super->m_user_type_titles.at(2), QStringLiteral("Tutor"));
        QVERIFY(super->m_log_on_label->text().contains(QStringLiteral("super (Super user)")));
        // The other account's exam reaches only the super user, from the log-on reply.
        QCOMPARE(live_names(super), QStringList{"small1 Fixture"});
        QVERIFY(tutor->m_live_results.isEmpty());
        QVERIFY(super->m_status_panel.enabled && !tutor->m_status_panel.enabled);
        // Status: both editors are logged on; the super user sees the station's own server.
        QVERIFY(m_station.command({"status"}).toInt() >= 2);
        // The command's answer tells what the station counts; the page's list follows through the
        // socket, so it is polled and not compared at once.
        QTRY_VERIFY_WITH_TIMEOUT(super->m_users.size() >= 2, k_wait);
        QCOMPARE(super->m_service_name, QStringLiteral("Stand-in station"));
        QTRY_COMPARE_WITH_TIMEOUT(super->m_servers.size(), 1, k_wait);
        QCOMPARE(super->m_servers.first().server_id, QStringLiteral("S1"));
        // A tutor's status lists only the sessions within its reach: itself, not the super user.
        QTRY_VERIFY_WITH_TIMEOUT(!tutor->m_users.isEmpty(), k_wait);
        // A row without a user_type reads as 0 and passes; only a type above the tutor's fails.
        for (const zv_user_display& user : qAsConst(tutor->m_users))
            QVERIFY(user.data.get_int("user_type", 0) <= 2);
    }

    void exams_appear_move_and_pause_on_both_pages()
    {
        zv_page_me* super = m_super.page();
        zv_page_me* tutor = m_tutor.page();
        // Set up before the exam starts, so that the first report is recorded too. The end of the
        // slot reads the last one for the pause.
        QSignalSpy reported(tutor, &zv_page_me::live_user_info);
        QVERIFY(station({"exam_start", candidate, "Algebra"}) != QStringLiteral("refused"));
        QTRY_VERIFY_WITH_TIMEOUT(row_of(tutor->m_live_results, candidate) >= 0, k_wait);
        QTRY_VERIFY_WITH_TIMEOUT(row_of(super->m_live_results, candidate) >= 0, k_wait);
        QVERIFY(reported.count() >= 1);
        // This reference points into the page's list. It is used only by the two checks below,
        // between which no events run; everything after the next wait looks the row up again.
        const zv_result_display& row = tutor->m_live_results.at(row_of(tutor->m_live_results, candidate));
        QCOMPARE(row.exam_label->text(), QStringLiteral("Algebra: In progress"));
        QCOMPARE(row.name_button->text(), QStringLiteral("candidate Fixture"));

        QVERIFY(station({"exam_update", candidate, "progress", "62.5%"}).isEmpty());
        // The bar counts hundredths of a percent: "62.5%" becomes 62.5 * 100 = 6250. The row is
        // found anew on every try.
        QTRY_COMPARE_WITH_TIMEOUT(
            tutor->m_live_results.at(row_of(tutor->m_live_results, candidate)).progress_bar->value(), 6250,
            k_wait);
        QTRY_COMPARE_WITH_TIMEOUT(
            super->m_live_results.at(row_of(super->m_live_results, candidate)).progress_bar->value(), 6250,
            k_wait);

        QVERIFY(station({"exam_log", candidate, "off"}).isEmpty());
        // The label holds rich text, and its colour is what tells that the candidate is logged
        // off, so the test looks for the colour code and not for a word.
        QTRY_VERIFY_WITH_TIMEOUT(tutor->m_live_results.at(row_of(tutor->m_live_results, candidate))
                                     .logged_in_label->text()
                                     .contains(QStringLiteral("#900000")),
                                 k_wait);

        QVERIFY(station({"exam_pause", candidate}).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(row_of(tutor->m_paused_results, candidate) >= 0, k_wait);
        QTRY_VERIFY_WITH_TIMEOUT(row_of(super->m_paused_results, candidate) >= 0, k_wait);
        // No wait here: once the row is in the paused list it must already be out of the live one.
        // A page that showed the exam in both lists for a while would fail.
        QCOMPARE(row_of(tutor->m_live_results, candidate), -1);
        QCOMPARE(row_of(super->m_live_results, candidate), -1);
        // The second argument of the latest report carries the exam's data, which must now end
        // with the paused flag. This is how listeners of the page learn of the pause.
        QVERIFY(reported.last().at(1).toString().endsWith(QStringLiteral("<paused>1</paused>")));
    }

    // The candidate comes in paused from the slot before; starting a new exam brings a live row
    // back on both pages. At the end the candidate must be absent from the tutor's paused list as
    // well, which tells a finished exam from one that was only paused.
    void super_users_force_finish_ends_the_exam_on_both()
    {
        zv_page_me* super = m_super.page();
        zv_page_me* tutor = m_tutor.page();
        QVERIFY(station({"exam_start", candidate, "Geometry"}) != QStringLiteral("refused"));
        QTRY_VERIFY_WITH_TIMEOUT(row_of(super->m_live_results, candidate) >= 0, k_wait);
        QTRY_VERIFY_WITH_TIMEOUT(row_of(tutor->m_live_results, candidate) >= 0, k_wait);
        // Has to be in place before the click, so that a question raised by the button is answered
        // with Yes and does not hold up the test.
        home_fixture::modal_answers answers;
        answers.button = QMessageBox::Yes;
        // The super user's finish button on the row: expanded, privileged, pressed.
        zv_result_display& row = super->m_live_results[row_of(super->m_live_results, candidate)];
        // The row is expanded before its button is looked at. The reference taken above is still
        // good, since no events run between the lookup and the click.
        super->expand_contract_result(candidate, 0);
        // isHidden() asks for the button's own state. isVisible() would also need every parent to
        // be shown, and this test does not call show() on the super user's view.
        QVERIFY(row.force_finish_button && !row.force_finish_button->isHidden());
        row.force_finish_button->click();
        QVERIFY(m_station.wait_for_request(QStringLiteral("force_finish"), 1, k_wait));
        // The request names just the command and the exam. Whether the user may do it is left for
        // the station to decide, which the later slots on refusals rely on.
        QCOMPARE(m_station.last_request(QStringLiteral("force_finish")),
                 QStringLiteral("<cmd>force_finish</cmd><zvid>") + candidate + QStringLiteral("</zvid>"));
        QTRY_COMPARE_WITH_TIMEOUT(row_of(super->m_live_results, candidate), -1, k_wait);
        QTRY_COMPARE_WITH_TIMEOUT(row_of(tutor->m_live_results, candidate), -1, k_wait);
        QTRY_COMPARE_WITH_TIMEOUT(row_of(tutor->m_paused_results, candidate), -1, k_wait);
    }

    // A tutor opens a live row while the station asks for a higher user type: Pause and Finish stand
    // there switched off and say why. At the first window's size on a 1366x768 screen the page fits,
    // with no scroll bar.
    void a_tutors_live_row_says_why_it_has_no_pause_or_finish()
    {
        zv_page_me* tutor = m_tutor.page();
        m_tutor.view->resize(1130, 720);
        m_tutor.view->show();
        // Below, isVisible() and the scroll bar's range are checked; both mean something only once
        // the window is really on screen and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(m_tutor.view.get()));
        QVERIFY(station({"exam_start", candidate, "Biology"}) != QStringLiteral("refused"));
        QTRY_VERIFY_WITH_TIMEOUT(row_of(tutor->m_live_results, candidate) >= 0, k_wait);
        // Finds the row on every use, because the waits below run events in which the list may
        // change; a reference kept across them could dangle.
        const auto row = [tutor]() -> zv_result_display& {
            return tutor->m_live_results[row_of(tutor->m_live_results, candidate)];
        };
        QTRY_VERIFY_WITH_TIMEOUT(row().name_button && row().name_button->isVisible(), k_wait);
        row().name_button->click();
        QTRY_VERIFY_WITH_TIMEOUT(row().force_finish_button && row().force_finish_button->isVisible(), k_wait);
        // The expected text is built from the page's own specification with the required type's
        // title filled in, so rewording the specification does not break the check.
        const QString why = tutor->m_spec.get_string(QStringLiteral("force_needs_type"))
                                .replace(QStringLiteral("__type__"), QStringLiteral("Database manager"));
        for (zv_push_button* button : {row().force_pause_button.data(), row().force_finish_button.data()}) {
            QVERIFY(button->isVisible() && !button->isEnabled());
            QCOMPARE(button->toolTip(), why);
        }
        // What fits at this size shows no scroll bar; the page is as high as its window allows.
        QScrollBar* bar = tutor->verticalScrollBar();
        // The range settles only after the expanded row has been laid out, so it is polled; the
        // bar's visibility is read once that has happened.
        QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() == 0, k_wait);
        QVERIFY(!bar->isVisible());
        QVERIFY(
            m_tutor.view->grab().save(home_fixture::grab_folder() + QStringLiteral("/home_tutor_row.png")));
        // Ends the exam and hides the window, so that the next slot starts without a running exam
        // for the candidate.
        QVERIFY(station({"exam_finish", candidate}) != QStringLiteral("refused"));
        QTRY_COMPARE_WITH_TIMEOUT(row_of(tutor->m_live_results, candidate), -1, k_wait);
        m_tutor.view->hide();
    }

    // A force pause or finish is followed by the new status: the candidate leaves both pages' user
    // lists and the super user's "Live users" counts down, with no other status asked for.
    void force_commands_push_the_new_status()
    {
        zv_page_me* super = m_super.page();
        zv_page_me* tutor = m_tutor.page();
        // Gives -1 while there is no server row or no label yet, so the check that at least one
        // user is live fails cleanly instead of reading a missing row.
        auto live_users = [super] {
            return super->m_servers.isEmpty() || !super->m_servers.first().live_users_label
                       ? -1
                       : super->m_servers.first().live_users_label->text().toInt();
        };
        auto listed = [](const zv_page_me* page) {
            for (const zv_user_display& row : page->m_users) {
                if (row.zvid == candidate)
                    return true;
            }
            return false;
        };
        for (const QString& command : {QStringLiteral("force_pause"), QStringLiteral("force_finish")}) {
            QVERIFY(station({"exam_start", candidate, "Statistics"}) != QStringLiteral("refused"));
            // The one status the test asks for in each round: it puts the candidate into both user
            // lists. What changes after the force command must come from the station's own push.
            station({"status"});
            QTRY_VERIFY_WITH_TIMEOUT(listed(super) && listed(tutor), k_wait);
            // Read only after both pages list the candidate. Taken earlier, the count might not
            // include the candidate, and the goal of one less, for example 2 after 3, would be
            // wrong.
            const int before = live_users();
            QVERIFY(before >= 1);
            // Emitting the page's signal sends the command without going through a button or a
            // question, so the slot tests the station's push and not the row's controls.
            emit super->call_to_connection_signal(
                "<cmd>" + command + "</cmd><zvid>" + candidate + QStringLiteral("</zvid>"), 20000);
            QVERIFY(m_station.wait_for_request(command, 1, k_wait));
            QTRY_COMPARE_WITH_TIMEOUT(live_users(), before - 1, k_wait);
            QTRY_VERIFY_WITH_TIMEOUT(!listed(super) && !listed(tutor), k_wait);
            // wait_for_request() counts what has arrived since the last clearing. An earlier slot
            // also sent force_finish; without this the second round could be satisfied by that old
            // request.
            m_station.clear_received();
        }
    }

    void tutors_force_finish_of_another_account_is_refused()
    {
        zv_page_me* super = m_super.page();
        const int before = super->m_live_results.size();
        QVERIFY(row_of(super->m_live_results, small_user) >= 0);
        // The tutor's page never shows that exam; the command is sent as a client could send it anyway.
        // Tutors may force exams here, so that the account is what the station refuses.
        QVERIFY(station({"change", "settings", "settings", "can_force_finish", "2"}) !=
                QStringLiteral("refused"));
        // Drops the requests of earlier slots, so that the waits below can only be met by the
        // tutor's commands.
        m_station.clear_received();
        QSignalSpy refusals(m_tutor.connection.get(), &zv_connect::warning_message);
        // Searches all warnings received so far for a phrase, since the slot provokes two refusals
        // on one connection and the second must be told from the first.
        auto refused_with = [&refusals](const QString& why) {
            for (const QList<QVariant>& warning : qAsConst(refusals)) {
                if (warning.first().toString().contains(why))
                    return true;
            }
            return false;
        };
        emit m_tutor.page()->call_to_connection_signal(
            QStringLiteral("<cmd>force_finish</cmd><zvid>") + small_user + QStringLiteral("</zvid>"), 20000);
        QVERIFY(m_station.wait_for_request(QStringLiteral("force_finish"), 1, k_wait));
        QTRY_VERIFY_WITH_TIMEOUT(refused_with(QStringLiteral("belongs to another account")), k_wait);
        // A later exam's push shows that nothing else arrived in between.
        QVERIFY(station({"exam_start", tutor_zvid, "Marker"}) != QStringLiteral("refused"));
        // Pushes reach the super user's page in order over one connection. When the marker's row
        // shows, a wrongly finished exam would already have gone, so the checks below need no
        // arbitrary waiting time.
        QTRY_VERIFY_WITH_TIMEOUT(row_of(super->m_live_results, tutor_zvid) >= 0, k_wait);
        QVERIFY(row_of(super->m_live_results, small_user) >= 0);
        // The exams counted at the start plus the marker: nothing ended and nothing else was
        // added.
        QCOMPARE(super->m_live_results.size(), before + 1);
        // A tutor may not force a pause of their own exam either, nor may anyone force one that is not
        // running.
        emit m_tutor.page()->call_to_connection_signal(
            QStringLiteral("<cmd>force_pause</cmd><zvid>") + tutor_zvid + QStringLiteral("</zvid>"), 20000);
        QVERIFY(m_station.wait_for_request(QStringLiteral("force_pause"), 1, k_wait));
        QTRY_VERIFY_WITH_TIMEOUT(refused_with(QStringLiteral("your own exam")), k_wait);
        // A second marker, this time for the refused pause: once 10.0% shows as 1000 in the live
        // row, a pause pushed earlier would have moved that row to the paused list.
        QVERIFY(station({"exam_update", tutor_zvid, "progress", "10.0%"}).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(
            super->m_live_results.at(row_of(super->m_live_results, tutor_zvid)).progress_bar->value(), 1000,
            k_wait);
        QCOMPARE(row_of(super->m_paused_results, tutor_zvid), -1);
    }

    void refusal_message_shows_on_the_server_row()
    {
        zv_page_me* super = m_super.page();
        home_fixture::modal_answers answers;
        answers.button = QMessageBox::Yes;
        // The text given to the input that pressing the server's name brings up; it becomes the
        // refusal message.
        answers.text = QStringLiteral("Maint");
        QTRY_COMPARE_WITH_TIMEOUT(super->m_servers.size(), 1, k_wait);
        home_fixture::press(super->m_servers.first().name_label);
        // The label changes after the request has gone to the station and the result has come
        // back, so this checks the whole way round.
        QTRY_VERIFY_WITH_TIMEOUT(
            super->m_servers.first().name_label->text().contains(QStringLiteral("refusing")), k_wait);
        // The tutor's command is refused: the message stays.
        QSignalSpy refusals(m_tutor.connection.get(), &zv_connect::warning_message);
        // An empty message, which would replace the one just set if the station accepted it from a
        // tutor.
        emit m_tutor.page()->call_to_connection_signal(
            QStringLiteral("<cmd>set_server_reject_message</cmd><server_id>S1</server_id><no_new_log_ons_msg>"
                           "</no_new_log_ons_msg>"),
            20000);
        // Two requests, because nothing is cleared in this slot: the first is the super user's
        // from the press above, the second the tutor's.
        QVERIFY(m_station.wait_for_request(QStringLiteral("set_server_reject_message"), 2, k_wait));
        QTRY_COMPARE_WITH_TIMEOUT(refusals.count(), 1, k_wait);
        QVERIFY(refusals.first().first().toString().contains(QStringLiteral("Only a super user")));
        m_station.command({"status"});
        QTRY_VERIFY_WITH_TIMEOUT(
            super->m_servers.first().name_label->text().contains(QStringLiteral("refusing")), k_wait);
    }

    // Throws the tutor off by pressing the icon in the super user's list. The tutor's client stays
    // logged off afterwards, so slots that need it logged on have to come before this one.
    void thrown_off_user_disappears()
    {
        zv_page_me* super = m_super.page();
        auto has_tutor = [super] {
            for (const zv_user_display& row : super->m_users) {
                if (row.zvid == tutor_zvid)
                    return true;
            }
            return false;
        };
        m_station.command({"status"});
        QTRY_VERIFY_WITH_TIMEOUT(has_tutor(), k_wait);
        home_fixture::modal_answers answers;
        answers.button = QMessageBox::Yes;
        for (const zv_user_display& row : super->m_users) {
            if (row.zvid == tutor_zvid)
                home_fixture::press(row.type_icon);
        }
        QVERIFY(m_station.wait_for_request(QStringLiteral("throw_off_server"), 1, k_wait));
        QTRY_VERIFY_WITH_TIMEOUT(!has_tutor(), k_wait);
        // The tutor's own connection must notice too: its user type falls back to 0, not just its
        // row on the other page.
        QTRY_COMPARE_WITH_TIMEOUT(m_tutor.connection->m_user_type, 0, k_wait);
        const QImage image = super->grab().toImage();
        QVERIFY(image.save(home_fixture::grab_folder() + QStringLiteral("/home_station.png")));
    }

    void restricted_station_shows_counts_only()
    {
        // Set before the manager logs on, so that the page meets the restriction at its log-on.
        // The end of the slot switches it off again.
        QVERIFY(m_station.set(QStringLiteral("restricted"), QStringLiteral("1")));
        s_client manager = client(QStringLiteral("dbmanager"), QStringLiteral("c"));
        QVERIFY(log_on(manager));
        zv_page_me* page = manager.page();
        QVERIFY(page->m_restricted);
        QVERIFY(page->m_live_results.isEmpty());
        QVERIFY(station({"exam_start", candidate, "Restricted"}) != QStringLiteral("refused"));
        // The super user's page counts the same exams once its own feed has caught up; under load it may
        // still lag behind the station, so both sides are read again on every try.
        const auto heading_matches = [&] {
            // The number the heading should show, whether or not the super user's page has the
            // candidate yet. With two other exams listed it is 2 + 1 = 3 before the candidate's
            // row arrives, and 3 once it has.
            const int shown = row_of(m_super.page()->m_live_results, candidate) >= 0
                                  ? m_super.page()->m_live_results.size()
                                  : m_super.page()->m_live_results.size() + 1;
            return page->m_live_panel.handle->m_name ==
                   page->m_spec.get_string(QStringLiteral("live_heading"))
                       .replace(QStringLiteral("__results_number__"), QString::number(shown));
        };
        QTRY_VERIFY_WITH_TIMEOUT(heading_matches(), k_wait);
        // Checked again after the heading has counted the new exam: the number arrives, the rows
        // do not.
        QVERIFY(page->m_live_results.isEmpty());
        QVERIFY(m_station.set(QStringLiteral("restricted"), QStringLiteral("0")));
    }
};

// Creates a QApplication, which the views need because they are widgets.
QTEST_MAIN(test_home_station)
#include "test_home_station.moc"
