// The results area end to end: real views and connections against the stand-in station. An amendment
// or a cancellation made in one client shows in a second one looking at the same user, a live exam is
// paused and finished from the users page (and its result then listed), and a viewer without the right
// is refused by the station, whatever the client sends.
#include "../common/zv_station_page_test.h"
#include "../common/zv_test_home.h"
#include "zv_connect.h"
#include "zv_dock.h"
#include "zv_modal.h"
#include "zv_page_users.h"
#include "zv_password_store.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Upper limit in milliseconds for each polling wait in this file. The waits end as soon as their
// condition holds, so the size costs time only when a test fails.
const int k_wait = 60000;

// The value goes in as given, without escaping. That is what lets calls nest: item("level_1",
// item("colour", "0")) gives a record within a record.
QString item(const QString& tag, const QString& value)
{
    return "<" + tag + ">" + value + "</" + tag + ">";
}

// The number must match the one given to put_user in initTestCase, since both the fixture user and
// this id are made from 400.
const QString candidate = zv_fixture_zvid("u", 400);
const QString exam = zv_fixture_zvid("c", 400);

using client = zv_page_client<zv_page_users>;

// Finds the page's data for a result, as opposed to its widgets, which display_of finds. Gives
// null while the page has no such result, so a test that dereferences the answer must first have
// waited for the result to arrive.
const s_result_details* result_of(zv_page_users* page, const QString& ruid)
{
    for (const s_result_details& result : page->m_results) {
        if (result.ruid == ruid)
            return &result;
    }
    return nullptr;
}

// Looks a result up by ruid and gives its index in this page's own list, or -1. Look it up again
// for each page rather than carrying an index from one to another.
int display_of(zv_page_users* page, const QString& ruid)
{
    for (int i = 0; i < page->m_result_displays.size(); ++i) {
        if (page->m_result_displays.at(i).ruid == ruid) {
            // With its detail rows, which the page builds when the panel first opens.
            page->build_result_details(i);
            return i;
        }
    }
    return -1;
}

// Emits the label's signal with its own link, as a mouse click would, so the page's connected slot
// runs without any mouse position. A null link records a failure and returns from this helper
// only; the calling test goes on.
void click(zv_label* link)
{
    QVERIFY(link);
    emit link->clicked(link->m_link);
}

} // namespace

// Qt Test runs the private slots in the order declared, between initTestCase and cleanupTestCase.
// The tests share one station and its stored records, so what one test changes is there for the
// next.
class test_users_results_station : public QObject, zv_station_page_test
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(set_up_and_start());
        zv_answer_every_question_yes();
        QVERIFY(put_user(400, "rs_candidate", 1, QString(), "Results"));
        QVERIFY(put_user(401, "rs_tutor", 2, QString(), "Results"));
        // The exam carries an outside address for amendments. Its call holds two placeholders,
        // which the amendment test later expects filled in: /set?u=rs_candidate&p=65.25.
        QVERIFY(m_station.put_record(
                    "content_records",
                    item("zvid", exam) + item("name", "Results exam") + item("c_type", "1") +
                        item("status", "1") + item("account_id", "<a>" + zv_fixture_zvid("ac", 1) + "</a>") +
                        item("candidate_access",
                             item("external_amend", "1") + item("external_host", "grades.example") +
                                 item("external_amend_call", "/set?u=__username__&p=__percent__")) +
                        item("pass_category",
                             item("level_1", item("colour", "0") + item("result_description", "Fail")) +
                                 item("level_2",
                                      item("colour", "1") + item("result_description", "Pass")))) >= 0);
        // Stores a finished result and is true when the station answers with the same ruid.
        // Percentages are in hundredths: 7200 becomes "72.00". The division drops the remainder,
        // so pass whole percents only.
        auto result = [this](const QString& ruid, int percent) {
            return m_station.command({"put_result", candidate,
                                      item("ruid", ruid) + item("cid", exam) +
                                          item("percent_int", QString::number(percent)) +
                                          item("percent_str", QString::number(percent / 100) + ".00") +
                                          item("pass_level", "2") + item("start_time", "20240301100000") +
                                          item("end_time", "20240301110000")}) == ruid;
        };
        // The amending and cancelling tests each have a result of their own, so neither alters the
        // other's starting state.
        QVERIFY(result("r-amend", 7200));
        QVERIFY(result("r-cancel", 6100));
    }

    // The handler is set through a static call and not held by this object, so it is taken away
    // explicitly at the end.
    void cleanupTestCase() { zv_modal::set_handler(nullptr); }

    void shows_an_amendment_in_both_clients();
    void cancels_and_reinstates_in_both_clients();
    void pauses_and_finishes_a_live_exam();
    void refuses_a_viewer_without_the_right();

private:
    // Every log-on in this file passes a different number, 1 to 6; a new test should take the next
    // free one.
    client log_on_client(const QString& user, quint16 number)
    {
        return log_on_page<zv_page_users>(user, number, "page_users");
    }

    // Shows the candidate on the client's View tab and waits for the results.
    bool show_candidate(client& made, const QString& ruid)
    {
        if (!made.page)
            return false;
        // Asks for the candidate's record; the results arrive later over the connection, hence the
        // polling below.
        made.page->view_button_slot(candidate);
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < k_wait) {
            // Finding the display also builds its detail rows, so once this returns true the amend
            // and cancel widgets can be used.
            if (display_of(made.page, ruid) >= 0)
                return true;
            // Waiting through Qt keeps the event loop running. A plain sleep would block the
            // sockets and the results would never arrive.
            QTest::qWait(5);
        }
        return false;
    }
};

void test_users_results_station::shows_an_amendment_in_both_clients()
{
    client a = log_on_client("super", 1);
    client b = log_on_client("dbmanager", 2);
    QVERIFY(show_candidate(a, "r-amend"));
    QVERIFY(show_candidate(b, "r-amend"));

    const s_result_display& display = a.page->m_result_displays.at(display_of(a.page, "r-amend"));
    // The spin box takes a percentage, while the record keeps hundredths: 65.25 is expected back
    // as 6525.
    display.amend_percent_spin->setValue(65.25);
    display.amend_explanation_edit->setText("Re-marked after appeal");
    click(display.amend_link);
    QVERIFY(m_station.wait_for_request("amend_result"));
    for (zv_page_users* page : {a.page, b.page}) {
        // The sender's page is polled as well as the watcher's, because both change only once the
        // station's answer has come in.
        QTRY_COMPARE_WITH_TIMEOUT(result_of(page, "r-amend")->percent_int_manual, 6525, k_wait);
        const s_result_display& shown = page->m_result_displays.at(display_of(page, "r-amend"));
        QCOMPARE(shown.amender_value->text(), QString("super Fixture (super)"));
    }
    const zv_string stored(m_station.command({"result", candidate, "r-amend"}));
    QCOMPARE(stored.get_string("percent_int_manual"), QString("6525"));
    QCOMPARE(stored.get_string("amender_explanation"), QString("Re-marked after appeal"));
    // The outside call is recorded by the station, never made.
    QCOMPARE(m_station.command({"external_calls"}), QString("grades.example:80 /set?u=rs_candidate&p=65.25"));
}

void test_users_results_station::cancels_and_reinstates_in_both_clients()
{
    client a = log_on_client("super", 3);
    client b = log_on_client("dbmanager", 4);
    QVERIFY(show_candidate(a, "r-cancel"));
    QVERIFY(show_candidate(b, "r-cancel"));
    // A copy, not a reference, because the same variable is given the second client's display
    // further down.
    s_result_display display = a.page->m_result_displays.at(display_of(a.page, "r-cancel"));
    display.cancel_explanation_edit->setText("Cheating proven here");
    click(display.cancel_link);
    for (zv_page_users* page : {a.page, b.page}) {
        QTRY_VERIFY_WITH_TIMEOUT(result_of(page, "r-cancel")->cancelled, k_wait);
        const s_result_display& shown = page->m_result_displays.at(display_of(page, "r-cancel"));
        QCOMPARE(shown.cancellation_explanation_value->text(), QString("Cheating proven here"));
        QVERIFY(shown.progress_bar->styleSheet().contains("a0a0a0"));
    }
    // The station's own record is read too, so the test does not rest on what the pages show.
    QCOMPARE(zv_string(m_station.command({"result", candidate, "r-cancel"})).get_string("cancelled"),
             QString("1"));

    // Reinstated from the second client this time.
    display = b.page->m_result_displays.at(display_of(b.page, "r-cancel"));
    click(display.resurrect_link);
    for (zv_page_users* page : {a.page, b.page})
        QTRY_VERIFY_WITH_TIMEOUT(!result_of(page, "r-cancel")->cancelled, k_wait);
    QCOMPARE(zv_string(m_station.command({"result", candidate, "r-cancel"})).get_string("cancelled"),
             QString("0"));
}

void test_users_results_station::pauses_and_finishes_a_live_exam()
{
    client a = log_on_client("super", 5);
    // Any listed result will do here: it only shows that the page has the candidate open before
    // the exam starts.
    QVERIFY(show_candidate(a, "r-amend"));
    const QString ruid = m_station.command({"exam_start", candidate, "Results exam"});
    QVERIFY(ruid.startsWith("r-"));
    m_station.command({"exam_update", candidate, "cid", exam, "progress", "45.5%"});
    // The reference stays on the page's member while its widgets come and go, so the waits below
    // test a pointer before using it.
    zv_user_result_display& live = a.page->m_live_result;
    // The bar counts in hundredths as well: "45.5%" is 4550.
    QTRY_VERIFY_WITH_TIMEOUT(live.progress_bar && live.progress_bar->value() == 4550, k_wait);
    QCOMPARE(live.ruid, ruid);
    QVERIFY(!live.pause_link->isHidden());

    click(live.pause_link);
    QVERIFY(m_station.wait_for_request("force_pause"));
    QTRY_VERIFY_WITH_TIMEOUT(live.pause_link && live.pause_link->isHidden(), k_wait);
    QCOMPARE(live.title_label->text(),
             zv_string(m_specification.get_string("user_spec")).get_string("paused_result"));

    // Showing the candidate already asked for results, so the count is taken before the finish.
    // Waiting for asked + 1 then accepts only a request made afterwards.
    const int asked = m_station.request_count("editor_get_user_results");
    click(live.finish_link);
    QVERIFY(m_station.wait_for_request("force_finish"));
    // The finish takes the panel down; the results are asked for again and hold the forced finish.
    QTRY_VERIFY_WITH_TIMEOUT(!live.grid, k_wait);
    QVERIFY(m_station.wait_for_request("editor_get_user_results", asked + 1));
    // The request having reached the station does not mean its answer is back, so the result
    // itself is waited for before it is dereferenced.
    QTRY_VERIFY_WITH_TIMEOUT(result_of(a.page, ruid), k_wait);
    QCOMPARE(result_of(a.page, ruid)->finish_type, 3);
    QVERIFY(display_of(a.page, ruid) >= 0);
}

void test_users_results_station::refuses_a_viewer_without_the_right()
{
    client tutor = log_on_client("rs_tutor", 6);
    QVERIFY(show_candidate(tutor, "r-amend"));
    // The page offers a tutor without the rights neither amending nor cancelling.
    const s_result_display& display = tutor.page->m_result_displays.at(display_of(tutor.page, "r-amend"));
    QVERIFY(!display.amend_link && !display.cancel_link);
    // The whole record is kept for comparison, so it does not matter whether the amending test has
    // already changed it.
    const QString before = m_station.command({"result", candidate, "r-amend"});

    // What a forged client would send is refused by the station, and the page says so.
    QSignalSpy messages(tutor.page, &zv_page_users::msg_display);
    const QString user_spec = m_specification.get_string("user_spec");
    // Sent straight over the tutor's connection, past the page and its missing links, so only the
    // station's check can stop it.
    tutor.connection->send("<cmd>amend_result</cmd><user_id>" + candidate +
                               "</user_id><ruid>r-amend</ruid><amender_explanation>A forged amendment here"
                               "</amender_explanation><percent_int_manual>10000</percent_int_manual>\n",
                           20000);
    QTRY_VERIFY_WITH_TIMEOUT(!messages.isEmpty(), k_wait);
    QCOMPARE(messages.last().at(0).toString(), zv_string(user_spec).get_string("amend_result_fail"));
    tutor.connection->send("<cmd>cancel_resurrect_result</cmd><action>1</action><uzvid>" + candidate +
                               "</uzvid><ruid>r-amend</ruid><explanation>A forged cancellation</explanation>",
                           20000);
    // The spy still holds the first refusal, so a count of two means the second has arrived and
    // last() is the cancellation's.
    QTRY_COMPARE_WITH_TIMEOUT(messages.count(), 2, k_wait);
    QCOMPARE(messages.last().at(0).toString(), zv_string(user_spec).get_string("cancel_result_fail"));
    QCOMPARE(m_station.command({"result", candidate, "r-amend"}), before);
}

// Supplies main() with a Qt application. The moc file is included below because the Q_OBJECT class
// is defined in this source file, not in a header.
QTEST_MAIN(test_users_results_station)
#include "test_users_results_station.moc"
