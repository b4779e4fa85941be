// The analysis page in real views on the stand-in station, which computes the reports from its results
// store: the figures of five candidates checked by hand, a question analysis, the security reports, a
// tutor of another account refused, a late reply not shown, and an exam of 60 versions.
#include "../common/zv_report_dump.h"
#include "../common/zv_station_page_test.h"
#include "../common/zv_test_grab.h"
#include "../common/zv_test_home.h"
#include "zv_connect.h"
#include "zv_dock.h"
#include "zv_page_analysis.h"
#include "zv_page_users.h"
#include "zv_password_store.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {

const int k_wait = 30000;

using client = zv_page_client<zv_page_analysis>;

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

class test_analysis_station : public QObject, zv_station_page_test
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(set_up_and_start());
        bool ok = false;
        m_exam = m_station.command({"report_fixtures"}, &ok);
        QVERIFY(ok);
    }

    void shows_the_hand_checked_figures_data();
    void shows_the_hand_checked_figures();
    void shows_the_question_analysis_and_security_reports();
    void reads_the_results_the_users_page_shows();
    void refuses_a_tutor_of_another_account();
    void drops_a_late_reply_after_another_choice();
    void shows_fifty_of_sixty_versions();
    void checks_each_report_setting();
    void grabs_each_report_kind();

private:
    client log_on_client(const QString& user, quint16 number)
    {
        return log_on_page<zv_page_analysis>(user, number, "page_analysis");
    }

    static void choose(QComboBox* selector, const QString& subject)
    {
        QTRY_VERIFY_WITH_TIMEOUT(selector->findData(subject) >= 0, k_wait);
        selector->setCurrentIndex(selector->findData(subject));
    }

    QString m_exam;
    client m_super;
};

void test_analysis_station::shows_the_hand_checked_figures_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QStringList>("expected");
    const QString fail = "Fail | %1 | %2 | #d62728";
    const QString pass = "Pass | %1 | %2 | #2ca02c";
    // Names show as they were typed: the level "Merit & Honours", the category "Algebra & <Logic>".
    const QString merit = "Merit & Honours | %1 | %2 | #1f77b4";
    auto panel = [&](const char* score, int score_bar, const char* rate, int rate_bar, QStringList levels,
                     int results, const char* category, int category_bar) {
        return QStringList{QString("Average score | %1 | %2 | #3cb371").arg(score).arg(score_bar),
                           QString("Pass rate | %1 | %2 | #3cb371").arg(rate).arg(rate_bar)}
               << levels << "Number of results | " + QString::number(results)
               << QString("Algebra & <Logic> | %1 | %2 | #3cb371").arg(category).arg(category_bar);
    };
    // Worked out by hand from the eight stored results of the five candidates, each written as marking
    // writes it (one cancelled with "2", one unfinished with end time "0", none amended: "-1"). The
    // third candidate's retake is at version 1, the first attempt at version 0; the second candidate saw
    // two screens of three, so its maximum is 7. The category is the first two screens (maximum 7).
    const QStringList latest = {fail.arg("1 (25%)").arg(2500), pass.arg("0 (0%)").arg(0),
                                merit.arg("3 (75%)").arg(7500)};
    QTest::newRow("current, all") << "0_0"
                                  << panel("76.6%", 7660, "80.0%", 8000,
                                           {fail.arg("1 (20%)").arg(2000), pass.arg("1 (20%)").arg(2000),
                                            merit.arg("3 (60%)").arg(6000)},
                                           5, "80.0%", 8000);
    QTest::newRow("current, latest") << "0_1"
                                     << panel("81.1%", 8108, "75.0%", 7500, latest, 4, "82.1%", 8214);
    QTest::newRow("current, best") << "0_2" << panel("81.1%", 8108, "75.0%", 7500, latest, 4, "82.1%", 8214);
    QTest::newRow("current, first") << "0_3"
                                    << panel("73.0%", 7297, "75.0%", 7500,
                                             {fail.arg("1 (25%)").arg(2500), pass.arg("1 (25%)").arg(2500),
                                              merit.arg("2 (50%)").arg(5000)},
                                             4, "75.0%", 7500);
    // 1, 2 and 3 of 6: 16.67, 33.33 and 50 round by largest remainder to 17, 33 and 50.
    QTest::newRow("all versions, all") << "1_0"
                                       << panel("71.9%", 7193, "83.3%", 8333,
                                                {fail.arg("1 (17%)").arg(1700), pass.arg("2 (33%)").arg(3300),
                                                 merit.arg("3 (50%)").arg(5000)},
                                                6, "76.2%", 7619);
    QTest::newRow("all versions, latest")
        << "1_1" << panel("81.1%", 8108, "75.0%", 7500, latest, 4, "82.1%", 8214);
    QTest::newRow("all versions, best")
        << "1_2" << panel("81.1%", 8108, "75.0%", 7500, latest, 4, "82.1%", 8214);
    QTest::newRow("all versions, first")
        << "1_3"
        << panel(
               "64.9%", 6486, "75.0%", 7500,
               {fail.arg("1 (25%)").arg(2500), pass.arg("2 (50%)").arg(5000), merit.arg("1 (25%)").arg(2500)},
               4, "67.9%", 6786);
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
        QTRY_COMPARE_WITH_TIMEOUT(m_super.view->m_stack->currentWidget(), static_cast<QWidget*>(m_super.page),
                                  20000);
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
    // Version 1 is current: its pane comes first; rows in screen order. Screen 3 was not shown to the
    // third result of version 1. Discrimination by hand, screen 1: marks 3,4,1,4,4 against the rest
    // 3,5,2,4,6 give 7 / sqrt(6.8 * 10) = 0.85; screen 2: 3.4 / sqrt(1.2 * 22.8) = 0.65; screen 3 over
    // four results: 2 / sqrt(2 * 2.75) = 0.85. Version 0 has one result: no discrimination.
    QStringList expected;
    auto pane = [&expected](const QString& heading, const QString& count, const QList<QStringList>& rows) {
        expected << heading << "  " + count + " results at this version."
                 << "  Screen"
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
         {{"Screen 1", "5", "80.0%", "0.85"},
          {"Screen 2", "5", "80.0%", "0.65"},
          {"Screen 3", "4", "66.7%", "0.85"}});
    pane("pane 1 [Version 1 #e8e8ff]", "1",
         {{"Screen 1", "1", "50.0%", dash},
          {"Screen 2", "1", "66.7%", dash},
          {"Screen 3", "1", "33.3%", dash}});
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

void test_analysis_station::checks_each_report_setting()
{
    // Each report's threshold, from each type of user that may log on (the station refuses candidates
    // at log-on): set at the user's type it gives the report, one above it refuses it.
    struct s_report
    {
        const char* key;
        const char* folder;
        QString subject;
        const char* suffix;
        int fixture_value;
    };
    const s_report reports[] = {
        {"reports.show_individual_links", "results", m_exam, "_0_0", 2},
        {"reports.show_question_analysis", "questions", m_exam, "_e", 2},
        {"reports.show_security_reports", "security", "Cancellations", "", 3},
        {"reports.show_security_reports", "security", "Rapid_Retakes", "", 3},
        {"reports.show_database_analysis", "db", "Database_Analysis", "", 4},
        {"reports.show_database_analysis", "db", "Users_without_Results", "", 4},
    };
    const char* const users[] = {"tutor", "manager", "dbmanager", "super"};
    QStringList rows;
    QStringList expected;
    for (int type = 2; type <= 5; ++type) {
        client viewer = log_on_client(users[type - 2], quint16(10 + type));
        QVERIFY(viewer.page);
        QSignalSpy replies(viewer.connection.get(), SIGNAL(data_available_signal(QString, QString)));
        for (const s_report& report : reports) {
            for (int threshold : {type, type + 1}) {
                bool ok = false;
                m_station.command({"change", "settings", "settings", report.key, QString::number(threshold)},
                                  &ok);
                QVERIFY(ok);
                replies.clear();
                const QString suffix = QString::fromLatin1(report.suffix);
                emit viewer.page->call_to_connection_signal(
                    "<cmd>report_request</cmd><folder>" + QString(report.folder) + "</folder><c_zvid>" +
                        report.subject + "</c_zvid>" +
                        (suffix.isEmpty() ? QString() : "<suffix>" + suffix + "</suffix>") +
                        (QString(report.folder) == "db" ? "<no_account>1</no_account>" : "") +
                        "<target>reports</target>",
                    20000);
                QTRY_VERIFY_WITH_TIMEOUT(
                    !replies.isEmpty() && replies.last().at(0).toString() == "report_file", k_wait);
                const zv_string reply(replies.last().at(1).toString());
                rows << QString("%1 %2 at %3 from type %4: found %5")
                            .arg(report.key, report.subject)
                            .arg(threshold)
                            .arg(type)
                            .arg(reply.get_string("found"));
                expected << QString("%1 %2 at %3 from type %4: found %5")
                                .arg(report.key, report.subject)
                                .arg(threshold)
                                .arg(type)
                                .arg(threshold <= type ? 1 : 0);
            }
            bool ok = false;
            m_station.command(
                {"change", "settings", "settings", report.key, QString::number(report.fixture_value)}, &ok);
        }
    }
    QCOMPARE(rows, expected);
}

void test_analysis_station::reads_the_results_the_users_page_shows()
{
    // The records that the hand-checked figures come from are the ones the users page lists: the
    // second candidate's attempt at version 1 out of 7.00 marks, the fourth one's cancelled with "2".
    if (!m_super.page)
        m_super = log_on_client("super", 1);
    auto* users = m_super.find_page<zv_page_users>("page_users");
    QVERIFY(users);
    auto result_of = [users](const QString& ruid) -> const s_result_details* {
        for (const s_result_details& result : users->m_results)
            if (result.ruid == ruid)
                return &result;
        return nullptr;
    };
    users->view_button_slot(zv_fixture_zvid("u", 42));
    QTRY_VERIFY_WITH_TIMEOUT(result_of("r-hand-3"), k_wait);
    const s_result_details* second = result_of("r-hand-3");
    QCOMPARE(second->cid, m_exam);
    QCOMPARE(second->content_version, 1);
    QCOMPARE(second->total + " " + second->max + " " + second->min, QString("3.00 7.00 0.00"));
    QCOMPARE(second->percent_int, 4285);
    QCOMPARE(second->percent_int_manual, -1);
    QCOMPARE(int(second->pass_level_manual), -1);
    users->view_button_slot(zv_fixture_zvid("u", 44));
    QTRY_VERIFY_WITH_TIMEOUT(result_of("r-hand-6"), k_wait);
    QVERIFY(result_of("r-hand-6")->cancelled);
}

void test_analysis_station::grabs_each_report_kind()
{
    // Each kind of report as a manager reads it, grabbed to tests/analysis_grabs/station_*.png (under
    // Xvfb by test_analysis_station_xvfb): the summary and a panel's own report, the question analysis,
    // both security reports and both database reports, each with its title.
    client manager = log_on_client("super", 20);
    QVERIFY(manager.page);
    zv_page_analysis* page = manager.page;
    manager.view->resize(1200, 1000);
    manager.view->show();
    manager.view->m_stack->setCurrentWidget(page);
    QVERIFY(QTest::qWaitForWindowExposed(manager.view.get()));
    const QString folder = zv_test_grab_folder(ZV_BINARY_DIR, "analysis_grabs");
    auto keep = [&](const QString& name) {
        page->grab(); // named handles measure their names at the first paint
        zv_test_lay_out();
        const QImage image = page->grab().toImage();
        QVERIFY2(zv_test_shows_something(image), qPrintable(name));
        QVERIFY(image.save(folder + "/station_" + name + ".png"));
    };

    page->setCurrentIndex(0);
    choose(page->m_results_browser.selector, m_exam);
    QTRY_COMPARE_WITH_TIMEOUT(page->m_results_browser.title_label->text(), QString("Algebra check"), k_wait);
    zv_dump_finish(page->m_animation_group);
    page->m_results_browser.panel_0_1.results_button->click();
    QTRY_VERIFY_WITH_TIMEOUT(page->m_results_browser.panel_0_1.message_label->text().contains("Hand3"),
                             k_wait);
    keep("summary");

    page->setCurrentWidget(page->m_qa_browser.scroll_area);
    choose(page->m_qa_browser.selector, m_exam);
    QTRY_COMPARE_WITH_TIMEOUT(page->m_qa_browser.title_label->text(), QString("Algebra check"), k_wait);
    keep("question_analysis");

    const struct
    {
        QWidget* tab;
        QComboBox* selector;
        QTextEdit* view;
        const char* subject;
        const char* title;
    } reports[] = {
        {page->m_security_tab, page->m_security_selector, page->m_security_view, "Cancellations",
         "Cancelled results"},
        {page->m_security_tab, page->m_security_selector, page->m_security_view, "Rapid_Retakes",
         "Rapid retakes"},
        {page->m_database_tab, page->m_database_selector, page->m_database_view, "Database_Analysis",
         "Database analysis"},
        {page->m_database_tab, page->m_database_selector, page->m_database_view, "Users_without_Results",
         "Users without results"},
    };
    for (const auto& report : reports) {
        page->setCurrentWidget(report.tab);
        choose(report.selector, report.subject);
        QTRY_VERIFY_WITH_TIMEOUT(report.view->toPlainText().startsWith(report.title), k_wait);
        keep(QString(report.subject).toLower());
    }
}

QTEST_MAIN(test_analysis_station)
#include "test_analysis_station.moc"
