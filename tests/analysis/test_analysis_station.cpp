// The analysis page in real views on the stand-in station, which computes the reports from its results
// store: the figures of five candidates checked by hand, a question analysis, the security reports, a
// tutor of another account refused, a late reply not shown, and an exam of 60 versions.
#include "../common/zv_report_dump.h"
#include "../common/zv_station_client.h"
#include "../common/zv_station_view.h"
#include "../common/zv_test_home.h"
#include "station_process.h"
#include "zv_connect.h"
#include "zv_dock.h"
#include "zv_page_analysis.h"
#include "zv_password_store.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {

const int k_wait = 30000;

struct client : zv_station_view
{
    zv_page_analysis* page = nullptr;
};

// The figures of one panel: each visible line but the explanation and report.
QStringList figures(const s_results_browser& area, const QString& id)
{
    QStringList lines;
    bool inside = false;
    for (const QString& line : zv_dump_summary(area)) {
        if (line.startsWith("panel "))
            inside = line.startsWith("panel " + id + " ");
        else if (inside && !line.contains("explanation:") && !line.contains("report:"))
            lines << line.trimmed();
    }
    return lines;
}

} // namespace

class test_analysis_station : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(zv_station_test_setup(m_home.path(), m_specification));
        QVERIFY(m_station.start("127.0.0.1"));
        bool ok = false;
        m_exam = m_station.command({"report_fixtures"}, &ok);
        QVERIFY(ok);
    }

    void shows_the_hand_checked_figures_data();
    void shows_the_hand_checked_figures();
    void shows_the_question_analysis_and_security_reports();
    void refuses_a_tutor_of_another_account();
    void drops_a_late_reply_after_another_choice();
    void shows_fifty_of_sixty_versions();

private:
    client log_on_client(const QString& user, quint16 number)
    {
        client made;
        static_cast<zv_station_view&>(made) =
            zv_view_on_station(m_station.connection_record(user, user + "-pass"), number,
                               m_home.path() + "/data" + QString::number(number) + "/", m_specification);
        made.page = made.find_page<zv_page_analysis>("page_analysis");
        return made;
    }

    static void choose(QComboBox* selector, const QString& subject)
    {
        QTRY_VERIFY_WITH_TIMEOUT(selector->findData(subject) >= 0, k_wait);
        selector->setCurrentIndex(selector->findData(subject));
    }

    QTemporaryDir m_home;
    zv_string m_specification;
    station_process m_station;
    QString m_exam;
    client m_super;
};

void test_analysis_station::shows_the_hand_checked_figures_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QStringList>("expected");
    const QString fail = "Fail | %1 | %2 | #d62728";
    const QString pass = "Pass | %1 | %2 | #2ca02c";
    const QString merit = "Merit | %1 | %2 | #1f77b4";
    auto panel = [&](const char* score, int score_bar, const char* rate, int rate_bar, QStringList levels,
                     int results) {
        return QStringList{QString("Average score | %1 | %2 | #3cb371").arg(score).arg(score_bar),
                           QString("Pass rate | %1 | %2 | #3cb371").arg(rate).arg(rate_bar)}
               << levels << "Number of results | " + QString::number(results);
    };
    // Worked out by hand from the eight stored results of the five candidates (one cancelled, one
    // unfinished; the third candidate's retake is at version 1, the first attempt at version 0).
    const QStringList latest = {fail.arg("1 (25%)").arg(2500), pass.arg("0 (0%)").arg(0),
                                merit.arg("3 (75%)").arg(7500)};
    QTest::newRow("current, all") << "0_0"
                                  << panel("72.0%", 7200, "80.0%", 8000,
                                           {fail.arg("1 (20%)").arg(2000), pass.arg("1 (20%)").arg(2000),
                                            merit.arg("3 (60%)").arg(6000)},
                                           5);
    QTest::newRow("current, latest") << "0_1" << panel("75.0%", 7500, "75.0%", 7500, latest, 4);
    QTest::newRow("current, best") << "0_2" << panel("75.0%", 7500, "75.0%", 7500, latest, 4);
    QTest::newRow("current, first") << "0_3"
                                    << panel("67.5%", 6750, "75.0%", 7500,
                                             {fail.arg("1 (25%)").arg(2500), pass.arg("1 (25%)").arg(2500),
                                              merit.arg("2 (50%)").arg(5000)},
                                             4);
    // 1, 2 and 3 of 6: 16.67, 33.33 and 50 round by largest remainder to 17, 33 and 50.
    QTest::newRow("all versions, all") << "1_0"
                                       << panel("68.3%", 6833, "83.3%", 8333,
                                                {fail.arg("1 (17%)").arg(1700), pass.arg("2 (33%)").arg(3300),
                                                 merit.arg("3 (50%)").arg(5000)},
                                                6);
    QTest::newRow("all versions, latest") << "1_1" << panel("75.0%", 7500, "75.0%", 7500, latest, 4);
    QTest::newRow("all versions, best") << "1_2" << panel("75.0%", 7500, "75.0%", 7500, latest, 4);
    QTest::newRow("all versions, first")
        << "1_3"
        << panel(
               "60.0%", 6000, "75.0%", 7500,
               {fail.arg("1 (25%)").arg(2500), pass.arg("2 (50%)").arg(5000), merit.arg("1 (25%)").arg(2500)},
               4);
}

void test_analysis_station::shows_the_hand_checked_figures()
{
    QFETCH(QString, panel);
    QFETCH(QStringList, expected);
    if (!m_super.page) {
        m_super = log_on_client("super", 1);
        QVERIFY(m_super.page);
        // The home page's Analysis button opens the page.
        QAbstractButton* button = nullptr;
        for (QAbstractButton* candidate : m_super.view->page("page_me")->findChildren<QAbstractButton*>())
            if (candidate->text() == m_specification.get_string("analysis_button"))
                button = candidate;
        QVERIFY(button);
        button->click();
        QTRY_COMPARE(m_super.view->m_stack->currentWidget(), static_cast<QWidget*>(m_super.page));
        choose(m_super.page->m_results_browser.selector, m_exam);
        QTRY_COMPARE_WITH_TIMEOUT(m_super.page->m_results_browser.title_label->text(),
                                  QString("Algebra check"), k_wait);
        zv_dump_finish(m_super.page->m_animation_group);
    }
    const s_results_browser& area = m_super.page->m_results_browser;
    QCOMPARE(area.analysed_label->text(), m_specification.get_string("analysed_label") + " 6");
    QCOMPARE(area.not_included_label->text(), m_specification.get_string("results_not_included") + " 2");
    QCOMPARE(figures(area, panel), expected);
}

void test_analysis_station::shows_the_question_analysis_and_security_reports()
{
    if (!m_super.page)
        m_super = log_on_client("super", 1);
    zv_page_analysis* page = m_super.page;
    QVERIFY(page);
    choose(page->m_qa_browser.selector, m_exam);
    QTRY_COMPARE_WITH_TIMEOUT(page->m_qa_browser.title_label->text(), QString("Algebra check"), k_wait);
    const QStringList panes = zv_dump_question_analysis(page->m_qa_browser);
    // Version 1 is current: its pane comes first. q3 was not shown to the third result of version 1.
    // Discrimination of q1 by hand: marks 3,4,1,4,4 against the rest 3,5,2,4,6 give 7 / sqrt(6.8 * 10).
    // q3 was not shown to the third result of version 1. Discrimination by hand, q1: marks 3,4,1,4,4
    // against the rest 3,5,2,4,6 give 7 / sqrt(6.8 * 10) = 0.85; q2: 3.4 / sqrt(1.2 * 22.8) = 0.65;
    // q3 over four results: 2 / sqrt(2 * 2.75) = 0.85. Version 0 has one result: no discrimination.
    QStringList expected;
    auto pane = [&expected](const QString& heading, const QString& count, const QList<QStringList>& rows) {
        expected << heading << "  " + count + " results at this version."
                 << "  Question"
                 << "  Seen by"
                 << "  Difficulty"
                 << "  Discrimination";
        for (const QStringList& row : rows)
            for (const QString& cell : row)
                expected << "  " + cell;
        expected << "  ";
    };
    const QString dash = QString::fromUtf8("\u2013");
    pane("pane 0 [Current version (2) #e0ffe0]", "5",
         {{"q1", "5", "80.0%", "0.85"}, {"q2", "5", "80.0%", "0.65"}, {"q3", "4", "66.7%", "0.85"}});
    pane("pane 1 [Version 1 #e8e8ff]", "1",
         {{"q1", "1", "50.0%", dash}, {"q2", "1", "66.7%", dash}, {"q3", "1", "33.3%", dash}});
    expected.prepend("not included: " + m_specification.get_string("results_not_included") + " 2");
    expected.prepend("analysed: " + m_specification.get_string("analysed_label") + " 6");
    QCOMPARE(panes.mid(2), expected);
    // The retake 61 seconds after an attempt that ended on 29 February is found; the cancellation's
    // explanation shows as typed.
    choose(page->m_security_selector, "Rapid_Retakes");
    QTRY_VERIFY_WITH_TIMEOUT(page->m_security_view->toPlainText().contains("Seconds between"), k_wait);
    const QString retakes = page->m_security_view->toPlainText();
    QVERIFY2(retakes.contains("Hand3 Candidate") && retakes.contains("\n61"), qPrintable(retakes));
    QCOMPARE(retakes.count("Candidate"), 1);
    choose(page->m_security_selector, "Cancellations");
    QTRY_VERIFY_WITH_TIMEOUT(page->m_security_view->toPlainText().contains("Left the room <during> the exam"),
                             k_wait);
    choose(page->m_database_selector, "Users_without_Results");
    QTRY_VERIFY_WITH_TIMEOUT(page->m_database_view->toPlainText().contains("Candidates without results"),
                             k_wait);
}

void test_analysis_station::refuses_a_tutor_of_another_account()
{
    client tutor = log_on_client("tutor_b", 2);
    QVERIFY(tutor.page);
    zv_page_analysis* page = tutor.page;
    // Account A's exams are not offered; B's own exam is, with no results yet.
    QTRY_VERIFY_WITH_TIMEOUT(page->m_results_browser.selector->findData(zv_fixture_zvid("c", 42)) >= 0,
                             k_wait);
    QCOMPARE(page->m_results_browser.selector->findData(m_exam), -1);

    // Asked all the same, the station refuses, even where a reply is scripted: a report not found,
    // which this page never asked for.
    bool ok = false;
    m_station.command({"script_report", "results", m_exam, "_e", "<name>Scripted</name>"}, &ok);
    QVERIFY(ok);
    QSignalSpy replies(tutor.connection.get(), SIGNAL(data_available_signal(QString, QString)));
    emit page->call_to_connection_signal("<cmd>report_request</cmd><folder>results</folder><c_zvid>" +
                                             m_exam + "</c_zvid><suffix>_e</suffix><target>reports</target>",
                                         20000);
    QTRY_VERIFY_WITH_TIMEOUT(!replies.isEmpty() && replies.last().at(0).toString() == "report_file", k_wait);
    const zv_string refused(replies.last().at(1).toString());
    QCOMPARE(refused.get_string("found"), QString("0"));
    QVERIFY(!refused.m_text.contains("Algebra") && !refused.m_text.contains("Scripted"));
    m_station.command({"script_report", "results", m_exam, "_e", ""}, &ok);

    // Where the rights allow, the scripted reply is what the page shows.
    if (!m_super.page)
        m_super = log_on_client("super", 1);
    QVERIFY(m_super.page);
    m_station.command({"script_report", "db", "Database_Analysis", "-", "<report>Scripted figures</report>"},
                      &ok);
    choose(m_super.page->m_database_selector, "Database_Analysis");
    QTRY_COMPARE_WITH_TIMEOUT(m_super.page->m_database_view->toPlainText(), QString("Scripted figures"),
                              k_wait);
    m_station.command({"script_report", "db", "Database_Analysis", "-", ""}, &ok);
    for (const QString& line : zv_dump_summary(page->m_results_browser))
        QVERIFY2(!line.endsWith("shown") && !line.contains("Algebra"), qPrintable(line));

    // A content without results: every figure "–", never "nan".
    choose(page->m_results_browser.selector, zv_fixture_zvid("c", 42));
    QTRY_COMPARE_WITH_TIMEOUT(page->m_results_browser.title_label->text(), QString("Account B exam"), k_wait);
    zv_dump_finish(page->m_animation_group);
    const QStringList none = figures(page->m_results_browser, "0_0");
    QCOMPARE(none,
             (QStringList{QString::fromUtf8("Average score | \u2013 | 0 | #3cb371"),
                          QString::fromUtf8("Pass rate | \u2013 | 0 | #3cb371"), "Number of results | 0"}));
    // Security reports start at learning managers: the tutor has no such tab, and asked all the same the
    // station gives no cancellation of account A.
    QVERIFY(page->indexOf(page->m_security_tab) < 0);
    replies.clear();
    emit page->call_to_connection_signal("<cmd>report_request</cmd><folder>security</folder><c_zvid>"
                                         "Cancellations</c_zvid><target>reports</target>",
                                         20000);
    QTRY_VERIFY_WITH_TIMEOUT(!replies.isEmpty() && replies.last().at(0).toString() == "report_file", k_wait);
    const zv_string security(replies.last().at(1).toString());
    QCOMPARE(security.get_string("found"), QString("0"));
    QVERIFY2(!security.m_text.contains("Hand"), qPrintable(security.m_text.left(400)));
}

void test_analysis_station::drops_a_late_reply_after_another_choice()
{
    client super = log_on_client("super", 3);
    QVERIFY(super.page);
    zv_page_analysis* page = super.page;
    // What the title shows once the page has taken each report reply.
    QStringList titles;
    connect(super.connection.get(), &zv_connect::data_available_signal, page, [&](const QString& type) {
        if (type == "report_file")
            titles << page->m_results_browser.title_label->text();
    });
    QVERIFY(m_station.set("delay_ms", "1000"));
    QVERIFY(m_station.misbehave("delay", 2, "report_request"));
    choose(page->m_results_browser.selector, m_exam);
    choose(page->m_results_browser.selector, zv_fixture_zvid("c", 41));
    QTRY_COMPARE_WITH_TIMEOUT(titles.size(), 2, k_wait);
    QCOMPARE(titles, (QStringList{m_specification.get_string("retrieving_report"), "Sixty versions"}));
    zv_dump_finish(page->m_animation_group);
    QCOMPARE(figures(page->m_results_browser, "1_0").last(), QString("Number of results | 0"));
    QVERIFY(m_station.misbehave("normal", 0));
}

void test_analysis_station::shows_fifty_of_sixty_versions()
{
    bool ok = false;
    QCOMPARE(m_station.command({"generate_results", zv_fixture_zvid("c", 41), "30", "7"}, &ok),
             QString("90"));
    QVERIFY(ok);
    client manager = log_on_client("dbmanager", 4);
    QVERIFY(manager.page);
    zv_page_analysis* page = manager.page;
    choose(page->m_qa_browser.selector, zv_fixture_zvid("c", 41));
    QTRY_COMPARE_WITH_TIMEOUT(page->m_qa_browser.title_label->text(), QString("Sixty versions"), k_wait);
    // Version 60 is current, beyond the panes: no current pane; versions 1 to 50 in their own.
    QVERIFY(page->m_qa_browser.report_labels.at(0)->isHidden());
    for (int pane = 1; pane <= 50; ++pane)
        QVERIFY(!page->m_qa_browser.report_labels.at(pane)->isHidden());
    QCOMPARE(page->m_qa_browser.analysed_label->text().section(' ', -1).toInt() +
                 page->m_qa_browser.not_included_label->text().section(' ', -1).toInt(),
             90);
}

QTEST_MAIN(test_analysis_station)
#include "test_analysis_station.moc"
