// The content page's results tab and its replies: the report choice by the settings' rights, the
// requests of the choice and the panel buttons, replies shown only while their record is on display,
// the new-content reply taken only by the page that asked, and the publish confirmations.
#include "../common/zv_report_dump.h"
#include "content_fixture.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTabWidget>
#include <QtTest>

using namespace content_test;

namespace {

// Logs on with the report rights as the test wants them. The reports tag is written even when the
// rights are empty, which the page must treat like missing rights.
void log_on(page_fixture& fixture, int type, const QString& reports)
{
    fixture.page().update_settings(item("date_format_short", "dd/MM/yyyy") + item("db_path", "/data/one") +
                                       item("reports", reports),
                                   e_user_type(type), page_fixture::user(type), fixture.m_contents.get(),
                                   nullptr, fixture.m_groups.get(), fixture.m_accounts.get());
}

// Shows a record the way the view button does and checks that it really is the one on display. The
// reply tests depend on that, since replies are matched against the shown record.
void open(page_fixture& fixture, const QString& zvid)
{
    fixture.page().view_button_slot(zvid);
    QCOMPARE(fixture.page().m_content_records.at(fixture.page().m_shown_record).zvid, zvid);
}

// Builds a report reply addressed to the content page. folder and suffix tell which report it is,
// c_zvid which record it belongs to, and rest carries the result, such as found and the report
// text.
QString reply(const QString& folder, const QString& suffix, const QString& zvid, const QString& rest)
{
    return item("target", "content") + item("folder", folder) + item("suffix", suffix) +
           item("c_zvid", zvid) + rest;
}

// Gives each call as its command, a space and its second argument. The spy is emptied afterwards,
// so later checks see only what was sent since.
QStringList commands(QSignalSpy& spy)
{
    QStringList list;
    for (const QList<QVariant>& call : qAsConst(spy))
        list << call.at(0).toString() + " " + call.at(1).toString();
    spy.clear();
    return list;
}

} // namespace

// The replies are handed straight to the page's slots, so no station is involved and each test
// decides when, and in which order, they arrive.
class test_page_content_reports : public QObject
{
    Q_OBJECT

private slots:
    void offers_the_reports_by_rights_data();
    void offers_the_reports_by_rights();
    void asks_for_the_shown_records_reports();
    void shows_replies_only_for_the_record_on_display();
    void clears_the_previous_records_reports_at_once();
    void takes_a_new_content_reply_only_where_it_asked();
    void confirms_a_publication_only_for_the_publishing_editor();
};

// choices counts the entries of the report choice: none, summary and question analysis make three.
// links tells whether the panels show their buttons. A right holds the lowest user type that has
// it, and a missing right shuts nobody out.
void test_page_content_reports::offers_the_reports_by_rights_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("reports");
    QTest::addColumn<int>("choices");
    QTest::addColumn<bool>("links");
    QTest::newRow("settings missing") << 2 << QString() << 3 << true;
    // Type 4 is below 5, so the question analysis goes and two choices are left. The links ask for
    // 4, which this user just reaches.
    QTest::newRow("analysis from type 5, database manager")
        << 4 << item("show_question_analysis", "5") + item("show_individual_links", "4") << 2 << true;
    // Type 5 meets the limit exactly and keeps all three choices. No limit is given for the links,
    // so they show.
    QTest::newRow("analysis from type 5, super user")
        << 5 << item("show_question_analysis", "5") << 3 << true;
    // Type 2 is below 4, so the links are hidden. The question analysis has no limit here and
    // stays in the choice.
    QTest::newRow("links from type 4, tutor") << 2 << item("show_individual_links", "4") << 3 << false;
}

void test_page_content_reports::offers_the_reports_by_rights()
{
    QFETCH(int, type);
    QFETCH(QString, reports);
    QFETCH(int, choices);
    QFETCH(bool, links);
    page_fixture fixture;
    // The spy is set before the log-on, so the check at the end covers the log-on and the building
    // of the areas together.
    QSignalSpy sent(&fixture.page(), SIGNAL(call_to_connection_signal(QString, int)));
    log_on(fixture, type, reports);
    zv_page_content& page = fixture.page();
    QCOMPARE(page.m_results_combo->count(), choices);
    // Made later, the panels take the links as the log-on set them.
    QVERIFY(!page.m_report_areas_built);
    // The areas are built after the rights have arrived, so the page has to keep the rights and
    // apply them to the new panels.
    page.build_report_areas();
    // isHidden tells whether a button was hidden itself. isVisible would be false for every
    // button, as the page isn't on screen.
    for (int index = 0; index < s_results_browser::panel_count; ++index)
        QCOMPARE(!page.m_results_browser.panel(index).results_button->isHidden(), links);
    QVERIFY(sent.isEmpty());
}

// Follows the requests from the choice and from a panel button, then shows the record once more to
// see the tab start afresh.
void test_page_content_reports::asks_for_the_shown_records_reports()
{
    page_fixture fixture;
    fixture.add(content("c-exam", "Own exam", 1, 1, account_item("ac-1")));
    log_on(fixture, 5, QString());
    zv_page_content& page = fixture.page();
    QSignalSpy sent(&page, SIGNAL(call_to_connection_signal(QString, int)));
    // No record shown: the choice changes nothing, not even the page.
    page.m_results_combo->setCurrentIndex(1);
    QCOMPARE(page.m_results_stack->currentIndex(), 0);
    QVERIFY(sent.isEmpty());
    // A combo box signals only a real change. Without going back to 0, the choice of 1 below would
    // be no change and send nothing.
    page.m_results_combo->setCurrentIndex(0);

    open(fixture, "c-exam");
    page.m_results_combo->setCurrentIndex(1);
    // A panel's suffix holds its index divided by 4 and the remainder: 7 gives _1_3, while the
    // tests below use _0_0 for 0 and _0_3 for 3.
    page.m_results_browser.panel(7).results_button->click();
    page.m_results_combo->setCurrentIndex(2);
    // The first and third request differ in the folder alone, results against questions. The texts
    // are compared whole, so the order of the tags counts, as does the 20000 at the end.
    QCOMPARE(commands(sent),
             (QStringList{"<cmd>report_request</cmd><folder>results</folder><c_zvid>c-exam</c_zvid>"
                          "<suffix>_e</suffix><target>content</target> 20000",
                          "<cmd>report_request</cmd><folder>results</folder><c_zvid>c-exam</c_zvid>"
                          "<suffix>_1_3</suffix><target>content</target> 20000",
                          "<cmd>report_request</cmd><folder>questions</folder><c_zvid>c-exam</c_zvid>"
                          "<suffix>_e</suffix><target>content</target> 20000"}));
    QCOMPARE(page.m_results_stack->currentIndex(), 2);
    // Both requests are still open, so each place shows its waiting text, and the panel keeps its
    // own while the other area is in front.
    QCOMPARE(page.m_qa_browser.explanation_label->text(), text("retrieving_report"));
    QCOMPARE(page.m_results_browser.panel(7).message_label->text(), text("retrieving_report"));

    // Showing the record again puts the tab back on its empty page and its choice on "none", so the
    // summary can be asked for again; nothing is sent.
    open(fixture, "c-exam");
    QCOMPARE(page.m_results_stack->currentIndex(), 0);
    QCOMPARE(page.m_results_combo->currentIndex(), 0);
    QVERIFY(page.m_results_browser.panel(0).panel_widget->isHidden());
    QVERIFY(sent.isEmpty());
    page.m_results_combo->setCurrentIndex(1);
    // Proves that the reset to 0 was real: the same choice as before counts as a change again and
    // sends one new request.
    QCOMPARE(sent.size(), 1);
}

// Replies can arrive late, in any order, or for another page. The page may show one only when its
// target and its record fit what is on display.
void test_page_content_reports::shows_replies_only_for_the_record_on_display()
{
    page_fixture fixture;
    fixture.add(content("c-a", "Exam A", 1, 1, account_item("ac-1")));
    fixture.add(content("c-b", "Exam B", 1, 1, account_item("ac-1")));
    log_on(fixture, 5, QString());
    zv_page_content& page = fixture.page();
    // Seven results analysed in all, and seven attempts of the current version, which is the
    // figure panel 0 shows.
    const QString summary = item("found", "1") + item("analysed", "7") +
                            item("current_version", item("all_attempts", item("num_results", "7")));

    // A's summary and panel report come after the user moved to B: neither lands under B.
    open(fixture, "c-a");
    page.m_results_combo->setCurrentIndex(1);
    page.m_results_browser.panel(0).results_button->click();
    open(fixture, "c-b");
    // Moving to B has put the choice back on none, so this is a change again and asks for B's
    // summary.
    page.m_results_combo->setCurrentIndex(1);
    page.data_available_slot("report_file", reply("results", "_e", "c-a", summary));
    page.data_available_slot("report_file",
                             reply("results", "_0_0", "c-a", item("found", "1") + item("report", "A")));
    // Still the waiting text of B's own request. A's summary would have put the 7 here.
    QCOMPARE(page.m_results_browser.analysed_label->text(), text("retrieving_report"));
    QVERIFY(page.m_results_browser.panel(0).panel_widget->isHidden());
    QVERIFY(page.m_results_browser.panel(0).message_label->text().isEmpty());

    // B's own summary, then its panel report, then a report not found.
    page.data_available_slot("report_file", reply("results", "_e", "c-b", summary));
    // The animation is finished first, so the labels are read in their final state.
    zv_dump_finish(page.m_results_animation);
    QCOMPARE(page.m_results_browser.analysed_label->text(), text("analysed_label") + " 7");
    QVERIFY(!page.m_results_browser.panel(0).panel_widget->isHidden());
    QCOMPARE(page.m_results_browser.panel(0).num_results_line.figure_label->text(), QString("7"));
    page.m_results_browser.panel(3).results_button->click();
    // found 2 counts as found just like 1. The report text is placed between html_start and
    // html_end from the text table.
    page.data_available_slot(
        "report_file", reply("results", "_0_3", "c-b", item("found", "2") + item("report", "<b>B</b>")));
    QCOMPARE(page.m_results_browser.panel(3).message_label->text(),
             text("html_start") + "<b>B</b>" + text("html_end"));
    page.m_results_combo->setCurrentIndex(2);
    // found 0 is an answer too: it replaces the waiting text by the message that there is no
    // report.
    page.data_available_slot("report_file", reply("questions", "_e", "c-b", item("found", "0")));
    QCOMPARE(page.m_qa_browser.explanation_label->text(), text("report_not_found"));

    // Another page's target, and a reply after clear, change nothing.
    page.data_available_slot("report_file", item("target", "reports") + item("folder", "results") +
                                                item("found", "1") + item("analysed", "99"));
    QCOMPARE(page.m_results_browser.analysed_label->text(), text("analysed_label") + " 7");
    // The choice was 2, so this asks for the summary again and leaves a request open. Its reply
    // then comes after clear, when no record is on display any more.
    page.m_results_combo->setCurrentIndex(1);
    page.clear();
    page.data_available_slot("report_file", reply("results", "_e", "c-b", summary));
    QVERIFY(page.m_results_browser.analysed_label->text().isEmpty());
    QVERIFY(page.m_results_browser.panel(3).message_label->text().isEmpty());
}

// Fills both report areas with A's data first, so that anything left over under B would be
// noticed. B's reply isn't needed for the clearing.
void test_page_content_reports::clears_the_previous_records_reports_at_once()
{
    page_fixture fixture;
    fixture.add(content("c-a", "Exam A", 1, 1, account_item("ac-1")));
    fixture.add(content("c-b", "Exam B", 1, 1, account_item("ac-1")));
    log_on(fixture, 5, QString());
    zv_page_content& page = fixture.page();
    const QString summary = item("found", "1") + item("analysed", "7") +
                            item("current_version", item("all_attempts", item("num_results", "7")));

    // A's summary with a panel's own report, and A's question analysis, all shown.
    open(fixture, "c-a");
    page.m_results_combo->setCurrentIndex(1);
    page.data_available_slot("report_file", reply("results", "_e", "c-a", summary));
    page.m_results_browser.panel(2).results_button->click();
    page.data_available_slot("report_file",
                             reply("results", "_0_2", "c-a", item("found", "1") + item("report", "A's own")));
    page.m_results_combo->setCurrentIndex(2);
    page.data_available_slot("report_file", reply("questions", "_e", "c-a",
                                                  item("found", "1") + item("explanation", "About A") +
                                                      item("current_version", "0") +
                                                      item("version_0", "<p>A's screens</p>")));
    // Makes sure that A's question analysis was on display; otherwise the checks for hidden panes
    // below would prove nothing.
    QVERIFY(!page.m_qa_browser.report_labels.at(0)->isHidden());

    // B is chosen: nothing of A stays in either area, before any reply and if none ever comes.
    open(fixture, "c-b");
    const QStringList summary_dump = zv_dump_summary(page.m_results_browser);
    // The 7 would come from A's figures, "A's" from its panel report, and a line ending in "shown"
    // from a part that is still open.
    for (const QString& line : summary_dump)
        QVERIFY2(!line.contains("7") && !line.contains("A's") && !line.endsWith(" shown"), qPrintable(line));
    const QStringList panes = zv_dump_question_analysis(page.m_qa_browser);
    // Lines starting with title are exempt, since they may hold an A that has nothing to do with
    // the record.
    for (const QString& line : panes)
        QVERIFY2(!line.contains("A") || line.startsWith("title"), qPrintable(panes.join('\n')));
    for (QLabel* pane : page.m_qa_browser.report_labels)
        QVERIFY(pane->isHidden() && pane->text().isEmpty());
    // The chosen version handle is reset as well, to the one named "-".
    QCOMPARE(page.m_qa_browser.current_handle->m_name, QString("-"));

    // B's own summary then shows without A's panel report under it.
    page.m_results_combo->setCurrentIndex(1);
    // B's summary is answered with found 0. Even that must not bring back the text that A's report
    // had put into panel 2.
    page.data_available_slot("report_file", reply("results", "_e", "c-b", item("found", "0")));
    QVERIFY(page.m_results_browser.panel(2).message_label->text().isEmpty());
}

// Two pages receive the same reply, but only the one with a creation open may act on it. The other
// must stay silent, or it would announce content that its user did not create.
void test_page_content_reports::takes_a_new_content_reply_only_where_it_asked()
{
    page_fixture asker;
    page_fixture other;
    // Both pages know the record already, so the difference between them can come only from who
    // asked.
    for (page_fixture* fixture : {&asker, &other}) {
        fixture->add(content("c-new", "Brand new", 1, 0, account_item("ac-1")));
        log_on(*fixture, 5, QString());
    }
    QSignalSpy asker_messages(&asker.page(), SIGNAL(msg_display(QString)));
    QSignalSpy other_messages(&other.page(), SIGNAL(msg_display(QString)));
    asker.page().create_content("exam", 0);
    QVERIFY(!asker.page().m_create_button->isEnabled());
    const QString data = item("name", "Brand new") + item("zvid", "c-new");
    for (page_fixture* fixture : {&asker, &other})
        fixture->page().data_available_slot("new_content_feedback", data);
    QCOMPARE(asker_messages.size(), 1);
    QVERIFY(asker.page().m_create_button->isEnabled());
    // The record is in the local table when the reply arrives, so the page finds it at once,
    // without waiting for the feed.
    QCOMPARE(asker.found_rows().size(), 1);
    QVERIFY(other_messages.isEmpty());
    // A second reply for the same creation is not taken again.
    asker.page().data_available_slot("new_content_feedback", data);
    QCOMPARE(asker_messages.size(), 1);
}

// A publication reply means something only to a page waiting for one. m_publish_waiting is set by
// hand here in place of a real publication.
void test_page_content_reports::confirms_a_publication_only_for_the_publishing_editor()
{
    page_fixture fixture;
    // Status 2 is closed, so a successful publication has to add the warning that the content is
    // not active.
    fixture.add(content("c-closed", "Closed exam", 1, 2, account_item("ac-1")));
    log_on(fixture, 5, QString());
    zv_page_content& page = fixture.page();
    open(fixture, "c-closed");
    QSignalSpy messages(&page, SIGNAL(msg_display(QString)));
    QSignalSpy sync(&page, SIGNAL(call_to_sync_update()));
    // Nobody is waiting, so the reply draws no message.
    page.data_available_slot("new_version_feedback", QString());
    QVERIFY(messages.isEmpty());

    page.m_publish_waiting = true;
    page.data_available_slot("new_version_feedback", QString());
    // An empty reply counts as success. takeFirst removes the message, so each later check starts
    // with an empty spy.
    QCOMPARE(messages.takeFirst().at(0).toString(),
             text("publish.publish_confirm") + "\n\n" + text("publish.publish_but_inactive_warning"));
    // The successful publication asks for one synchronisation.
    QCOMPARE(sync.size(), 1);
    // The flag has to be set again, because the reply before ended the waiting.
    page.m_publish_waiting = true;
    // success 0 reports a failure, and the explanation from the reply is shown below the general
    // text.
    page.data_available_slot("new_preview_feedback", item("success", "0") + item("explanation", "Disk full"));
    QCOMPARE(messages.takeFirst().at(0).toString(), text("publish.publish_failed") + "\n\nDisk full");
    // The flag isn't set again after the failure, and this reply draws no message.
    page.data_available_slot("New_preview_feedback", QString());
    QVERIFY(messages.isEmpty());
}

// The class is declared in this source file, so its moc output has to be included here for the
// signals and slots to link.
QTEST_MAIN(test_page_content_reports)
#include "test_page_content_reports.moc"
