// The analysis page on its own: the selectors and tabs that the user's rights give, the requests it
// sends, the replies it shows (case folders: the requests made, the reply, a dump of what the tab shows),
// late and foreign replies dropped, clear, and a grab whose bar and handle colours are probed.
#include "../common/zv_report_dump.h"
#include "../common/zv_test_grab.h"
#include "../common/zv_test_home.h"
#include "zv_page_analysis.h"
#include "zv_report_table.h"
#include "zv_table.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {

// Wraps value in an opening and closing tag, so item("status", "1") gives "<status>1</status>".
// Nothing is escaped: nesting works by passing one item as the value of another, and a test that
// wants "&" or "<" inside a name has to write "&amp;" or "&lt;" itself.
QString item(const QString& key, const QString& value)
{
    return "<" + key + ">" + value + "</" + key + ">";
}

// Reads the specification from the source tree and appends the application title, which the page
// gets along with the analysis texts. The page and the expected values both come from here, so
// rewording a caption in the resource file does not break a test.
QString page_spec()
{
    zv_string file;
    file.load_file(QStringLiteral(ZV_SOURCE_DIR "/resources/specification/analysis.txt"));
    return file.get_string("analysis_spec") + item("application_title", "Zovira Editor");
}

// Gives the caption stored under key in the specification the page is built with. The file is
// loaded anew at each call, which keeps the helper free of shared state.
QString text(const QString& key)
{
    return zv_string(page_spec()).get_string(key);
}

// Builds one content record for the table. accounts goes in raw, because account_id holds nested
// "<a>" elements, and extra is appended after the fixed fields so a case can add a field such as a
// description.
QString content(const QString& zvid, const QString& name, int c_type, int status, const QString& accounts,
                const QString& extra = QString())
{
    return item("zvid", zvid) + item("name", name) + item("c_type", QString::number(c_type)) +
           item("status", QString::number(status)) + item("account_id", accounts) + extra;
}

QString user(const QString& account)
{
    return item("zvid", "u-1") + item("account_id", account);
}

// Returns an empty string when the file cannot be opened. A missing request.txt or reply.txt then
// counts as no lines, while a missing expected.txt fails the comparison, since the text compared
// with it holds at least the "--" line.
QString read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Holds one page with its own content table and temporary folders, and records each request the
// page signals instead of sending it. Tests add records first, then log on, then choose entries,
// and feed replies by hand, so the order of replies is under the test's control.
class fixture
{
public:
    // The working folder and the home folder are set before the table and the page exist, so that
    // both are created with the test's surroundings. The spy comes last because it needs the page
    // to attach to.
    fixture()
    {
        QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR) + "/bin");
        zv_test_point_home(m_home.path());
        m_contents = std::make_unique<zv_table>(nullptr, m_folder.path() + "/content_records", 100, "co",
                                                enc_plain, false);
        page = std::make_unique<zv_page_analysis>(nullptr, page_spec());
        // A fixed size gives the tests that grab the page or compare heights a known area to lay
        // out.
        page->resize(1000, 800);
        sent = std::make_unique<QSignalSpy>(page.get(), SIGNAL(call_to_connection_signal(QString, int)));
    }

    void add(const QString& record) { m_contents->amend_record(record); }

    // Hands the page its rights, its user and the content table. The selectors are filled from the
    // table here, so records have to be added before this call. The page gets a bare pointer to
    // the table, and the fixture keeps ownership.
    void log_on(int type, const QString& settings = QString(), const QString& account = "ac-1")
    {
        page->update_db_settings(settings, user(account), e_user_type(type), m_contents.get());
    }

    // Lists a selector as "text=data" strings, so one comparison checks caption, stored subject
    // and order together.
    QStringList entries(QComboBox* selector) const
    {
        QStringList list;
        for (int i = 0; i < selector->count(); ++i)
            list << selector->itemText(i) + "=" + selector->itemData(i).toString();
        return list;
    }

    QStringList tabs() const
    {
        QStringList titles;
        for (int i = 0; i < page->count(); ++i)
            titles << page->tabText(i);
        return titles;
    }

    // Returns the requests signalled since the last call and empties the spy, so each check sees
    // just what happened after the one before. A time-out other than 20000 adds an extra line,
    // which makes an exact comparison or an isEmpty check fail without each test having to look at
    // the time-out.
    QStringList commands()
    {
        QStringList list;
        for (const QList<QVariant>& call : qAsConst(*sent)) {
            list << call.at(0).toString();
            if (call.at(1).toInt() != 20000)
                list << "time-out " + call.at(1).toString();
        }
        sent->clear();
        return list;
    }

    // Picks the entry whose data is subject.
    static void choose(QComboBox* selector, const QString& subject)
    {
        // An unknown subject makes findData return -1, which leaves the selector with no current
        // entry. Setting the index it already has emits no change, so a test that wants the same
        // subject requested again goes through "none" first.
        selector->setCurrentIndex(selector->findData(subject));
    }

    // Calls the page's slot directly, so the reply has been handled when this returns and the next
    // line can check the result.
    void reply(const QString& data) { page->data_available_slot("report_file", data); }

    // The page shown to a super user, with the one content zvid chosen for its results.
    zv_page_analysis& shown_with(const QString& zvid, const QString& record)
    {
        // The record goes in before the log-on, because that is when the selector is filled.
        // Choosing the content sends its summary request, so the caller can answer with a reply
        // for zvid straight away.
        add(record);
        log_on(5);
        page->show();
        choose(page->m_results_browser.selector, zvid);
        return *page;
    }

    // Members are destroyed in reverse order: the spy, then the page, then the table the page
    // points to, and last the folders on disk. Moving the table below the page would leave the
    // page with a dangling pointer while it is being destroyed.
    QTemporaryDir m_home;
    QTemporaryDir m_folder;
    std::unique_ptr<zv_table> m_contents;
    std::unique_ptr<zv_page_analysis> page;
    std::unique_ptr<QSignalSpy> sent;
};

// Values for the account_id field: open to every account, belonging to the account that log_on
// uses by default, and belonging to somebody else.
const QString any = "<a>any_account</a>";
const QString own = "<a>ac-1</a>";
const QString other = "<a>ac-2</a>";

// The reply to a results choice, found and with the subject echoed as c_zvid. Tests append version
// groups behind it, and the late-reply test cuts the c_zvid item out again by its exact text, so
// that item has to keep the form item() gives it.
QString summary_reply(const QString& subject, const QString& name)
{
    return item("target", "reports") + item("folder", "results") + item("suffix", "_e") + item("found", "1") +
           item("name", name) + item("analysed", "3") + item("c_zvid", subject);
}

} // namespace

// Each test function builds its own fixture, so no log-on, choice or pending request carries over
// from one test or data row to the next. The slots ending in _data supply the rows that the slot
// of the same name fetches.
class test_page_analysis : public QObject
{
    Q_OBJECT

private slots:
    void offers_the_content_the_user_may_see_data();
    void offers_the_content_the_user_may_see();
    void fits_the_tabs_and_links_to_the_rights_data();
    void fits_the_tabs_and_links_to_the_rights();
    void sends_each_request_once_chosen();
    void shows_the_report_cases_data();
    void shows_the_report_cases();
    void drops_late_and_foreign_replies();
    void clear_leaves_nothing_of_the_last_user();
    void draws_the_bars_and_handles_in_their_colours();
    void caps_the_height_of_a_long_explanation();
    void shows_every_name_as_typed();
    void hides_what_a_reply_does_not_hold();
    void starts_every_panels_bars_at_one_x();
    void clears_the_previous_choice_at_once();
    void a_long_panel_report_leaves_the_page_usable();
    void shows_a_figure_far_down_a_report_whole_data();
    void shows_a_figure_far_down_a_report_whole();
};

void test_page_analysis::offers_the_content_the_user_may_see_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QStringList>("offered");
    // The table of every case: own, any and other accounts; statuses; types; names that sort apart.
    QTest::newRow("tutor: own account and every account, by name then zvid in code units")
        << 2 << "ac-1"
        << QStringList{"Exam 2=c-e2", "Exam1=c-e1", "Exam=c-e",     "ExamA=c-ea",    "Quiz=c-q1",
                       "Quiz=c-q2",   "Zebra=c-z",  "a::b=c-colon", "apple=c-apple", "closed=c-closed"};
    QTest::newRow("super user: every account")
        << 5 << "ac-9" << QStringList{"Exam 2=c-e2",   "Exam1=c-e1",    "Exam=c-e",        "ExamA=c-ea",
                                      "Other=c-other", "Quiz=c-q1",     "Quiz=c-q2",       "Zebra=c-z",
                                      "a::b=c-colon",  "apple=c-apple", "closed=c-closed", "leak=c-leak"};
    // An empty account must not match anything by accident: of all the records, just the one open
    // to every account remains.
    QTest::newRow("tutor without account: every account only") << 2 << "" << QStringList{"Zebra=c-z"};
}

void test_page_analysis::offers_the_content_the_user_may_see()
{
    QFETCH(int, type);
    QFETCH(QString, account);
    QFETCH(QStringList, offered);
    fixture f;
    // The records are added out of order, with c-q2 before c-q1, so the expected lists show that
    // the page sorts them and does not rely on the order of the table.
    f.add(content("c-apple", "apple", 1, 1, own));
    f.add(content("c-z", "Zebra", 2, 1, any));
    f.add(content("c-e", "Exam", 3, 1, own));
    f.add(content("c-e1", "Exam1", 1, 1, own));
    f.add(content("c-e2", "Exam 2", 1, 1, own));
    f.add(content("c-ea", "ExamA", 1, 1, own));
    f.add(content("c-q2", "Quiz", 1, 1, own));
    f.add(content("c-q1", "Quiz", 1, 1, own));
    f.add(content("c-colon", "a::b", 1, 1, own));
    f.add(content("c-closed", "closed", 1, 2, own));
    f.add(content("c-other", "Other", 1, 1, other));
    // Another account's content that names ac-1 and every account in its text only.
    f.add(content("c-leak", "leak", 1, 1, other, item("description", "for ac-1 and any_account")));
    // From here on come records that nobody is offered, not even the super user: status 0, status
    // -1, no status at all, type 0, type 4 and no type. The records above show the other side,
    // with types 1 to 3 and statuses 1 and 2 being offered.
    f.add(content("c-off", "inactive", 1, 0, own));
    f.add(content("c-gone", "deleted", 1, -1, own));
    f.add(item("zvid", "c-nostatus") + item("name", "no status") + item("c_type", "1") +
          item("account_id", own));
    f.add(content("c-course", "course", 0, 1, own));
    f.add(content("c-message", "message", 4, 1, own));
    f.add(item("zvid", "c-notype") + item("name", "no type") + item("status", "1") + item("account_id", own));
    f.log_on(type, QString(), account);

    // Each selector starts with an entry whose data is "none", and that is what the tests choose
    // to go back to no report.
    const QString none = text("content_none_selected") + "=none";
    QCOMPARE(f.entries(f.page->m_results_browser.selector), QStringList{none} + offered);
    QCOMPARE(f.entries(f.page->m_qa_browser.selector), QStringList{none} + offered);
    // The security and database selectors hold fixed entries that do not depend on the account or
    // on the content table, so they are the same in every row.
    QCOMPARE(f.entries(f.page->m_security_selector),
             (QStringList{none, text("cancellations_label") + "=Cancellations",
                          text("rapid_retakes_label") + "=Rapid_Retakes"}));
    QCOMPARE(f.entries(f.page->m_database_selector),
             (QStringList{none, text("db_analysis_label") + "=Database_Analysis",
                          text("users_without_results_label") + "=Users_without_Results"}));
    // Filling a selector changes its current entry. This guards against such a change being taken
    // for a user's choice and sent as a request.
    QVERIFY(f.commands().isEmpty());
}

void test_page_analysis::fits_the_tabs_and_links_to_the_rights_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<bool>("links");
    // A setting holds the lowest user type that sees the tab. With question analysis at 3 and
    // security at 2, type 1 sees neither, type 2 gains security, and type 3 sees both. The
    // database tab has no setting here and still stays away from type 1.
    const QString mixed =
        item("reports", item("show_question_analysis", "3") + item("show_security_reports", "2"));
    QTest::newRow("tutor") << mixed << 2 << QStringList{"results", "security", "database"} << true;
    QTest::newRow("candidate") << mixed << 1 << QStringList{"results"} << true;
    QTest::newRow("learning manager")
        << mixed << 3 << QStringList{"results", "qa", "security", "database"} << true;
    // The value 6 is above the logged-on type 3, so the security tab goes, and 5 for the
    // individual links is above it too, so the panels lose their buttons and messages. Question
    // analysis has no setting in this row and is shown.
    QTest::newRow("security for nobody")
        << item("reports", item("show_security_reports", "6") + item("show_individual_links", "5")) << 3
        << QStringList{"results", "qa", "database"} << false;
    // Read as 0, the "x" lets type 1 see question analysis, because 1 is not below 0. An absent
    // security setting lets it in as well, while the database tab remains closed to type 1.
    QTest::newRow("not a number counts as 0") << item("reports", item("show_question_analysis", "x")) << 1
                                              << QStringList{"results", "qa", "security"} << true;
}

void test_page_analysis::fits_the_tabs_and_links_to_the_rights()
{
    QFETCH(QString, settings);
    QFETCH(int, type);
    QFETCH(QStringList, tabs);
    QFETCH(bool, links);
    const QHash<QString, QString> titles = {{"results", text("results_tab_label")},
                                            {"qa", text("qa_tab_label")},
                                            {"security", text("security_tab_label")},
                                            {"database", text("database_tab_label")}};
    QStringList expected;
    for (const QString& tab : tabs)
        expected << titles.value(tab);
    fixture f;
    f.log_on(type, settings);
    QCOMPARE(f.tabs(), expected);
    // The links right covers both the button and the message of each panel. isHidden is asked
    // rather than isVisible, because the page is never shown in this test and isVisible would be
    // false for every widget.
    for (int index = 0; index < s_results_browser::panel_count; ++index) {
        QCOMPARE(!f.page->m_results_browser.panel(index).results_button->isHidden(), links);
        QCOMPARE(!f.page->m_results_browser.panel(index).message_label->isHidden(), links);
    }
    // Tabs taken out come back last, in their order, when a later log-on allows them.
    for (const char* tab : {"qa", "security", "database"})
        if (!tabs.contains(tab))
            expected << titles.value(tab);
    // Type 5 without settings may see all four tabs. For the tutor row the result is results,
    // security, database, qa: the returning tab is appended and does not go back to its earlier
    // place between results and security.
    f.log_on(5, QString());
    QCOMPARE(f.tabs(), expected);
}

void test_page_analysis::sends_each_request_once_chosen()
{
    fixture f;
    f.add(content("c-z", "Zebra", 1, 1, own));
    f.add(content("c-y", "Yak", 1, 1, own));
    zv_page_analysis& page = *f.page;
    // Before any log-on every selector is idle.
    page.m_results_browser.panel(2).results_button->click();
    QVERIFY(f.commands().isEmpty());
    f.log_on(4);
    page.m_results_browser.panel(2).results_button->click();
    QVERIFY(f.commands().isEmpty()); // no results choice yet

    f.choose(page.m_results_browser.selector, "c-z");
    f.choose(page.m_qa_browser.selector, "c-y");
    f.choose(page.m_security_selector, "Rapid_Retakes");
    f.choose(page.m_database_selector, "Users_without_Results");
    page.m_results_browser.panel(6).results_button->click();
    // The requests come out in the order of the choices. Summaries carry the suffix "_e", security
    // and database requests have none, and the database request adds no_account. Panel 6 asks with
    // "_1_2", which fits four panels to a version: 4 * 1 + 2 = 6.
    QCOMPARE(f.commands(),
             (QStringList{
                 "<cmd>report_request</cmd><folder>results</folder><c_zvid>c-z</c_zvid><suffix>_e</suffix>"
                 "<target>reports</target>",
                 "<cmd>report_request</cmd><folder>questions</folder><c_zvid>c-y</c_zvid><suffix>_e</suffix>"
                 "<target>reports</target>",
                 "<cmd>report_request</cmd><folder>security</folder><c_zvid>Rapid_Retakes</c_zvid>"
                 "<target>reports</target>",
                 "<cmd>report_request</cmd><folder>db</folder><c_zvid>Users_without_Results</c_zvid>"
                 "<no_account>1</no_account><target>reports</target>",
                 "<cmd>report_request</cmd><folder>results</folder><c_zvid>c-z</c_zvid><suffix>_1_2</suffix>"
                 "<target>reports</target>"}));
    // The waiting text appears in the place the reply will fill: the title for the summary, the
    // message of the clicked panel and the security view. Panel 5 was not clicked, so its message
    // stays empty.
    QCOMPARE(page.m_results_browser.title_label->text(), text("retrieving_report"));
    QCOMPARE(page.m_results_browser.panel(6).message_label->text(), text("retrieving_report"));
    QVERIFY(page.m_results_browser.panel(5).message_label->text().isEmpty());
    QCOMPARE(page.m_security_view->toPlainText(), text("retrieving_report"));

    // The results choice alone moves content_id; "none" empties and sends nothing.
    QCOMPARE(page.m_results_browser.content_id, QString("c-z"));
    f.choose(page.m_results_browser.selector, "none");
    f.choose(page.m_security_selector, "none");
    QVERIFY(f.commands().isEmpty());
    // After choosing "none", content_id holds the word "none" and is not empty. It is empty after
    // a summary that was not found and after clear, so code that tests for "no content" has to
    // reckon with both values.
    QCOMPARE(page.m_results_browser.content_id, QString("none"));
    QVERIFY(page.m_results_browser.title_label->text().isEmpty());
    QVERIFY(page.m_security_view->toPlainText().isEmpty());

    // A summary not found empties content_id: the panel buttons send nothing until a new choice.
    f.choose(page.m_results_browser.selector, "c-y");
    // Takes the request for c-y out of the spy, so that the isEmpty check below speaks of the
    // panel click alone.
    f.commands();
    f.reply(item("target", "reports") + item("folder", "results") + item("suffix", "_e") +
            item("found", "0") + item("c_zvid", "c-y"));
    QCOMPARE(page.m_results_browser.title_label->text(), text("report_not_found"));
    QVERIFY(page.m_results_browser.content_id.isEmpty());
    page.m_results_browser.panel(0).results_button->click();
    QVERIFY(f.commands().isEmpty());

    // Refilling at log-on and emptying by clear send nothing, and neither does a choice in between.
    f.log_on(4);
    page.clear();
    f.choose(page.m_results_browser.selector, "c-z");
    QVERIFY(f.commands().isEmpty());
}

// Each folder under report_cases is one row, named after the folder. A new case needs no code,
// just a folder with request.txt, reply.txt and expected.txt. The check for an empty list turns a
// misplaced cases folder into a failure right here.
void test_page_analysis::shows_the_report_cases_data()
{
    QTest::addColumn<QString>("folder");
    const QString cases = QStringLiteral(ZV_SOURCE_DIR "/tests/analysis/report_cases");
    const QStringList names = QDir(cases).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    QVERIFY(!names.isEmpty());
    for (const QString& name : names)
        QTest::newRow(qPrintable(name)) << cases + "/" + name;
}

// request.txt: one choice a line ("results <zvid>", "questions <zvid>", "security <name>", "db <name>",
// "panel <id>"); reply.txt: the report_file texts, one a line, in the order they come. expected.txt: the
// requests sent, then the dump.
void test_page_analysis::shows_the_report_cases()
{
    QFETCH(QString, folder);
    fixture f;
    f.add(content("c-1", "Quiz 1", 1, 1, own));
    f.add(content("c-2", "Quiz 2", 1, 1, own));
    f.log_on(5);
    zv_page_analysis& page = *f.page;
    QString shown;
    // A line splits at its first space: "security Rapid_Retakes" gives what = "security" and
    // subject = "Rapid_Retakes". The subject runs to the end of the line, so it may hold spaces
    // itself. A panel line has to name one of the known panel ids, since indexOf gives -1 for
    // anything else.
    for (const QString& line : read(folder + "/request.txt").split('\n', Qt::SkipEmptyParts)) {
        const QString what = line.section(' ', 0, 0);
        const QString subject = line.section(' ', 1);
        if (what == "results")
            f.choose(page.m_results_browser.selector, subject);
        else if (what == "questions")
            f.choose(page.m_qa_browser.selector, subject);
        else if (what == "security")
            f.choose(page.m_security_selector, subject);
        else if (what == "db")
            f.choose(page.m_database_selector, subject);
        else if (what == "panel")
            page.m_results_browser.panel(zv_report_areas::panel_ids().indexOf(subject))
                .results_button->click();
        // A panel belongs to the results view, so it leaves shown as it was: "results c-1"
        // followed by a panel line still dumps the summary. Otherwise the last choice decides
        // which view is dumped.
        if (what != "panel")
            shown = what;
    }
    // Collected before the replies are fed, so the requests stand at the head of the expected
    // text, above the "--" line.
    QStringList dump = f.commands();
    for (const QString& reply : read(folder + "/reply.txt").split('\n', Qt::SkipEmptyParts))
        f.reply(reply);
    // Brings the bars' animations to their end first. Without it the dump could catch a bar on its
    // way to its value and differ from run to run.
    zv_dump_finish(page.m_animation_group);
    dump << "--";
    if (shown == "results")
        dump << zv_dump_summary(page.m_results_browser);
    else if (shown == "questions")
        dump << zv_dump_question_analysis(page.m_qa_browser);
    else if (shown == "security")
        dump << page.m_security_view->toPlainText();
    else
        dump << page.m_database_view->toPlainText();
    const QString got = dump.join('\n') + '\n';
    // With this variable set, the run rewrites expected.txt with what it just got, so the
    // comparison below passes whatever the page showed; the changed files have to be read by a
    // person. The block closes the file before it is read back, which gets the written text onto
    // disk in time.
    if (qEnvironmentVariableIsSet("ZV_ANALYSIS_WRITE_CASES")) {
        QFile file(folder + "/expected.txt");
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(got.toUtf8());
    }
    QCOMPARE(got, read(folder + "/expected.txt"));
}

void test_page_analysis::drops_late_and_foreign_replies()
{
    fixture f;
    f.add(content("c-1", "Quiz 1", 1, 1, own));
    f.add(content("c-2", "Quiz 2", 1, 1, own));
    f.log_on(5);
    zv_page_analysis& page = *f.page;
    QComboBox* selector = page.m_results_browser.selector;

    // A reply the page did not ask for (another view's, another page's) changes nothing.
    f.reply(summary_reply("c-1", "Quiz 1"));
    QVERIFY(page.m_results_browser.title_label->text().isEmpty());

    // A chosen, B chosen, A's reply comes late: dropped, with or without its echoed subject.
    for (bool echoed : {false, true}) {
        f.choose(selector, "c-1");
        f.choose(selector, "c-2");
        QString late = summary_reply("c-1", "Quiz 1");
        QString current = summary_reply("c-2", "Quiz 2");
        if (!echoed) {
            late.remove(item("c_zvid", "c-1"));
            current.remove(item("c_zvid", "c-2"));
        }
        f.reply(late);
        // The late reply must leave the waiting text in place and the panels hidden, because the
        // answer for the present choice is still to come.
        QCOMPARE(page.m_results_browser.title_label->text(), text("retrieving_report"));
        QVERIFY(page.m_results_browser.panel(0).panel_widget->isHidden());
        f.reply(current);
        QCOMPARE(page.m_results_browser.title_label->text(), QString("Quiz 2"));
        QVERIFY(!page.m_results_browser.panel(0).panel_widget->isHidden());
        // Empties the view, so that the second pass does not start with "Quiz 2" already in the
        // title.
        f.choose(selector, "none");
    }

    // A lost reply: the echoed subject of the next one still finds its request.
    f.choose(selector, "c-1");
    f.choose(selector, "c-2");
    // Two requests are open and c-1 is never answered. Matching by order alone would take this
    // reply for the answer to c-1 and drop it, so the title would keep waiting.
    f.reply(summary_reply("c-2", "Quiz 2"));
    QCOMPARE(page.m_results_browser.title_label->text(), QString("Quiz 2"));

    // Another page's target and other letter case are not this page's.
    f.choose(page.m_database_selector, "Database_Analysis");
    // Neither reply names a subject, so it is the target that has to keep them out: "content" is
    // another page's, and "Reports" differs from "reports" in its first letter. The view goes on
    // showing the waiting text for the request still open.
    f.reply(item("target", "content") + item("folder", "db") + item("found", "1") + item("report", "X"));
    f.reply(item("target", "Reports") + item("folder", "db") + item("found", "1") + item("report", "X"));
    QCOMPARE(page.m_database_view->toPlainText(), text("retrieving_report"));
}

void test_page_analysis::clear_leaves_nothing_of_the_last_user()
{
    fixture f;
    f.add(content("c-1", "Quiz 1", 1, 1, own));
    f.log_on(5);
    zv_page_analysis& page = *f.page;
    f.choose(page.m_results_browser.selector, "c-1");
    f.choose(page.m_qa_browser.selector, "c-1");
    f.choose(page.m_security_selector, "Cancellations");
    f.reply(summary_reply("c-1", "Quiz 1"));
    f.reply(item("target", "reports") + item("folder", "questions") + item("found", "1") +
            item("name", "Quiz 1") + item("version_0", "V0"));
    f.reply(item("target", "reports") + item("folder", "security") + item("found", "1") +
            item("report", "Secret"));
    // Shows that the view really held a report, so that finding it empty after clear means
    // something.
    QCOMPARE(page.m_security_view->toPlainText(), QString("Secret"));
    // A reply asked before clear arrives after it.
    f.choose(page.m_database_selector, "Database_Analysis");
    page.clear();
    f.reply(item("target", "reports") + item("folder", "db") + item("found", "1") + item("report", "Late"));

    for (const QString& line : zv_dump_summary(page.m_results_browser))
        QVERIFY2(!line.contains("Quiz") && !line.endsWith("shown"), qPrintable(line));
    const QStringList panes = zv_dump_question_analysis(page.m_qa_browser);
    // The dump still gives its four lines, so the search for "Quiz" is not passing merely because
    // there was nothing to search.
    QCOMPARE(panes.size(), 4);
    QVERIFY(!panes.join('\n').contains("Quiz"));
    QVERIFY(page.m_security_view->toPlainText().isEmpty());
    QVERIFY(page.m_database_view->toPlainText().isEmpty());
    QVERIFY(page.m_results_browser.content_id.isEmpty());
    // The handle shows "-" as its name when no analysis is loaded; after a found one it names the
    // version.
    QCOMPARE(page.m_qa_browser.current_handle->m_name, QString("-"));
}

void test_page_analysis::draws_the_bars_and_handles_in_their_colours()
{
    fixture f;
    zv_page_analysis& page = f.shown_with("c-1", content("c-1", "Quiz 1", 1, 1, own));
    // Colours are probed below, so the window has to be on screen and laid out before it is
    // grabbed.
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // The bar value counts hundredths of a percent: 63.5% is 6350, and a full bar is 10000. The
    // figure is text shown as it stands and is sent separately, so the two have to be kept in step
    // by whoever writes the reply.
    const QString line = item("figure", "63.5%") + item("bar", "6350") + item("colour", "#ff0000");
    f.reply(summary_reply("c-1", "Quiz 1") +
            item("current_version",
                 item("all_attempts", item("percent_correct", line) + item("num_results", "4"))));
    zv_dump_finish(page.m_animation_group);
    QProgressBar* bar = page.m_results_browser.panel_0_0.percent_correct_line.progress_bar;
    QCOMPARE(bar->value(), 6350);
    // Named handles measure their names at the first paint and grow at the next layout.
    page.grab();
    zv_test_lay_out();
    const QImage image = page.grab().toImage();
    QVERIFY(zv_test_shows_something(image));
    image.save(zv_test_grab_folder(ZV_BINARY_DIR, "analysis_grabs") + "/summary.png");

    // The bar's position is translated into page coordinates, which match the pixels of the image
    // as long as one logical pixel is one device pixel.
    const QPoint origin = bar->mapTo(&page, QPoint(0, 0));
    const int middle = origin.y() + bar->height() / 2;
    // One fifth of the width, 20%, lies well inside the 63.5% that is filled, and nine tenths,
    // 90%, lies well beyond it. Neither point is near the edge of the fill, so small differences
    // in frame or margin do not matter.
    const QColor filled = image.pixelColor(origin.x() + bar->width() / 5, middle);
    const QColor empty = image.pixelColor(origin.x() + bar->width() * 9 / 10, middle);
    // The limits leave room for a style that shades the bar: pure #ff0000 is not demanded, just a
    // pixel that is clearly red. The empty part is checked merely for not being red, as its own
    // colour depends on the style.
    QVERIFY2(filled.red() > 200 && filled.green() < 60 && filled.blue() < 60, qPrintable(filled.name()));
    QVERIFY2(!(empty.red() > 200 && empty.green() < 60), qPrintable(empty.name()));

    // The handle over panel 0_0 wears its colour from its left edge.
    auto* splitter = qobject_cast<QSplitter*>(page.m_results_browser.panel_0_0.panel_widget->parentWidget());
    QSplitterHandle* handle = splitter->handle(1);
    // One pixel in from the left and halfway down, so the probe meets the handle's own background
    // and would notice a colour that starts further in.
    const QPoint corner = handle->mapTo(&page, QPoint(1, handle->height() / 2));
    QCOMPARE(image.pixelColor(corner).name(), QString("#e0ffe0"));
}

void test_page_analysis::caps_the_height_of_a_long_explanation()
{
    fixture f;
    f.add(content("c-1", "Quiz 1", 1, 1, own));
    f.log_on(5);
    zv_page_analysis& page = *f.page;
    f.choose(page.m_results_browser.selector, "c-1");
    // A megabyte of explanation would ask for a row 131082 pixels high.
    const QString explanation(1 << 20, QLatin1Char('x'));
    f.reply(summary_reply("c-1", "Quiz 1") +
            item("current_version", item("all_attempts", item("explanation", explanation))));
    const s_results_package& panel = page.m_results_browser.panel_0_0;
    // The limit applies to the row's height and not to the text: the label holds all 1048576
    // characters while the row stops at 2000.
    QCOMPARE(panel.explanation_text->text().size(), explanation.size());
    QCOMPARE(panel.grid_layout->rowMinimumHeight(panel.explanation_row), 2000);
    const s_results_package& other = page.m_results_browser.panel_0_1;
    QCOMPARE(other.grid_layout->rowMinimumHeight(other.explanation_row), 10);
}

void test_page_analysis::shows_every_name_as_typed()
{
    fixture f;
    f.add(content("c-1", "Quiz &amp; more", 1, 1, own));
    f.log_on(5);
    zv_page_analysis& page = *f.page;
    f.choose(page.m_results_browser.selector, "c-1");
    // Names arrive as they were stored: "&", "<", an entity typed as such, right-to-left text.
    auto line = [](const QString& tag, const QString& label) {
        return item(tag, item("label", label) + item("figure", "1 (100%)") + item("bar", "10000"));
    };
    // Decoded explicitly from UTF-8, so the literal does not depend on how QString would convert a
    // plain char string.
    const QString arabic = QString::fromUtf8("ممتاز");
    f.reply(
        summary_reply("c-1", "Quiz &amp; more") +
        item("current_version",
             item("all_attempts", item("pass_categories", line("pass_cat", "Merit &amp; Honours") +
                                                              line("pass_cat", "&lt;b&gt;Bold&lt;/b&gt;") +
                                                              line("pass_cat", "&amp;nbsp; typed")) +
                                      item("screen_categories", line("screen_cat", arabic + " &amp; 2")))));
    // Entities are decoded exactly once. "&amp;nbsp; typed" becomes "&nbsp; typed"; a second
    // decoding would turn it into a no-break space and lose what the user typed. The expected
    // captions follow the order of the lines in the reply.
    const s_results_package& panel = page.m_results_browser.panel_0_0;
    QCOMPARE(page.m_results_browser.title_label->text(), QString("Quiz & more"));
    QStringList captions;
    for (int i = 0; i < 3; ++i)
        captions << panel.pass_cat_lines.at(i).caption_label->text();
    captions << panel.screen_cat_lines.at(0).caption_label->text();
    QCOMPARE(captions, (QStringList{"Merit & Honours", "<b>Bold</b>", "&nbsp; typed", arabic + " & 2"}));
    // Shown as plain text: what a person reads is what was typed.
    for (const QLabel* label :
         {panel.pass_cat_lines.at(0).caption_label.data(), panel.pass_cat_lines.at(1).caption_label.data(),
          panel.screen_cat_lines.at(0).caption_label.data(), page.m_results_browser.title_label.data()})
        QCOMPARE(label->textFormat(), Qt::PlainText);
}

void test_page_analysis::hides_what_a_reply_does_not_hold()
{
    fixture f;
    f.add(content("c-1", "Quiz 1", 1, 1, own));
    f.log_on(5);
    zv_page_analysis& page = *f.page;
    const QString levels =
        item("pass_categories", item("pass_cat", item("label", "Pass") + item("figure", "1")));
    f.choose(page.m_results_browser.selector, "c-1");
    f.reply(summary_reply("c-1", "Quiz 1") + item("current_version", item("all_attempts", levels)));
    // Held by reference, because the page reuses the same panel for later replies. The checks
    // after the second reply therefore read the new state of the same widgets.
    const s_results_package& panel = page.m_results_browser.panel_0_0;
    QVERIFY(!panel.pass_cats_heading->isHidden());
    // The same content again: a group without pass categories hides the heading.
    f.choose(page.m_results_browser.selector, "none");
    f.choose(page.m_results_browser.selector, "c-1");
    f.reply(summary_reply("c-1", "Quiz 1") +
            item("current_version", item("all_attempts", item("num_results", "1"))));
    QVERIFY(panel.pass_cats_heading->isHidden());
    QVERIFY(panel.pass_cat_lines.at(0).caption_label->isHidden());

    // A question analysis not found says so, with no pane of an earlier analysis beside it: asked twice,
    // the first reply is found and the second not.
    const QString head = item("target", "reports") + item("folder", "questions") + item("c_zvid", "c-1");
    // Both requests are for c-1, the content still chosen at the end, so the reply to the first
    // one is not foreign and is shown. The second request stays open for the reply that says not
    // found.
    f.choose(page.m_qa_browser.selector, "c-1");
    f.choose(page.m_qa_browser.selector, "none");
    f.choose(page.m_qa_browser.selector, "c-1");
    f.reply(head + item("found", "1") + item("name", "Quiz 1") + item("current_version", "0") +
            item("version_0", "<p>Screens</p>"));
    QVERIFY(!page.m_qa_browser.report_labels.at(0)->isHidden());
    f.reply(head + item("found", "0"));
    QCOMPARE(page.m_qa_browser.title_label->text(), text("report_not_found"));
    // Every pane is checked, not just the first one that was filled, and the handle has to lose
    // the version name it had from the earlier reply.
    for (const QLabel* pane : page.m_qa_browser.report_labels)
        QVERIFY(pane->isHidden());
    QCOMPARE(page.m_qa_browser.current_handle->m_name, QString("-"));
}

void test_page_analysis::starts_every_panels_bars_at_one_x()
{
    fixture f;
    zv_page_analysis& page = f.shown_with("c-1", content("c-1", "Quiz 1", 1, 1, own));
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // Half-full bars in every line, so a bar exists wherever a line is shown; what varies from
    // panel to panel is the width of the texts standing beside it.
    auto line = [](const QString& tag, const QString& label, const QString& figure) {
        return item(tag, item("label", label) + item("figure", figure) + item("bar", "5000"));
    };
    // One group of attempts: two lines without a label and one category line with it. Category and
    // figure differ by group, so columns sized panel by panel would put the bars at different
    // places.
    auto group = [&](const QString& key, const QString& category, const QString& figure) {
        return item(key, line("percent_correct", QString(), figure) + line("pass_rate", QString(), "50.0%") +
                             item("screen_categories", line("screen_cat", category, figure)));
    };
    // Captions and figures of every width, panel by panel.
    f.reply(summary_reply("c-1", "Quiz 1") +
            item("current_version", group("all_attempts", "A", "1.0%") +
                                        group("latest_attempts", "A much longer category name", "100.0%") +
                                        group("best_attempts", "Mid length", "-12.5%") +
                                        group("first_attempts", "", "5%")) +
            item("all_versions", group("all_attempts", "Short", "99.9%")));
    zv_dump_finish(page.m_animation_group);
    zv_test_lay_out();
    // The splitter is a common ancestor of the panels, which mapTo requires, and it gives all bars
    // one origin to be measured from.
    QWidget* splitter = page.m_results_browser.panel_0_0.panel_widget->parentWidget();
    // Collects the distinct left edges. One value means that all shown bars line up, and it also
    // rules out that every bar was hidden, as the set would then be empty. Panels without data are
    // skipped by the isHidden test.
    QSet<int> starts;
    for (int index = 0; index < s_results_browser::panel_count; ++index) {
        const s_results_package& panel = page.m_results_browser.panel(index);
        for (const s_results_line& shown :
             {panel.percent_correct_line, panel.pass_rate_line, panel.screen_cat_lines.at(0)})
            if (!shown.progress_bar->isHidden())
                starts << shown.progress_bar->mapTo(splitter, QPoint(0, 0)).x();
    }
    QCOMPARE(starts.size(), 1);
    const QImage image = page.grab().toImage();
    image.save(zv_test_grab_folder(ZV_BINARY_DIR, "analysis_grabs") + "/bars_aligned.png");
}

void test_page_analysis::clears_the_previous_choice_at_once()
{
    fixture f;
    f.add(content("c-1", "Quiz 1", 1, 1, own));
    f.add(content("c-2", "Quiz 2", 1, 1, own));
    f.log_on(5);
    zv_page_analysis& page = *f.page;
    f.choose(page.m_results_browser.selector, "c-1");
    f.reply(summary_reply("c-1", "Quiz 1") +
            item("current_version", item("all_attempts", item("num_results", "3"))));
    // The panel's own report is loaded as well, so the test covers a message under a panel and not
    // merely the summary.
    page.m_results_browser.panel_0_1.results_button->click();
    f.reply(item("target", "reports") + item("folder", "results") + item("suffix", "_0_1") +
            item("c_zvid", "c-1") + item("found", "1") + item("report", "Quiz 1's own"));
    const QString head = item("target", "reports") + item("folder", "questions");
    f.choose(page.m_qa_browser.selector, "c-1");
    f.reply(head + item("c_zvid", "c-1") + item("found", "1") + item("name", "Quiz 1") +
            item("explanation", "Quiz 1 explained") + item("current_version", "0") +
            item("version_0", "<p>1</p>"));
    // Versions are counted from 0 in the reply and from 1 on screen: current_version "0" appears
    // as version 1.
    QCOMPARE(page.m_qa_browser.current_handle->m_name,
             text("qa_current_version").replace("__version_number__", "1"));

    // Another content: what the previous one showed goes at once, and stays gone if no reply comes.
    f.choose(page.m_results_browser.selector, "c-2");
    f.choose(page.m_qa_browser.selector, "c-2");
    for (const QString& line : zv_dump_summary(page.m_results_browser))
        QVERIFY2(!line.contains("Quiz 1") && !line.endsWith(" shown"), qPrintable(line));
    QVERIFY(page.m_results_browser.panel_0_1.message_label->text().isEmpty());
    for (const QString& line : zv_dump_question_analysis(page.m_qa_browser))
        QVERIFY2(!line.contains("Quiz 1") && !line.startsWith("pane"), qPrintable(line));
    QCOMPARE(page.m_qa_browser.current_handle->m_name, QString("-"));
}

// The page shown with one content of that many results, its first panel's report asked for.
zv_page_analysis& asking_for_a_panel_report(fixture& f, int results)
{
    zv_page_analysis& page = f.shown_with("c-1", content("c-1", "Quiz 1", 1, 1, own));
    f.reply(summary_reply("c-1", "Quiz 1") +
            item("current_version", item("latest_attempts", item("num_results", QString::number(results)))));
    page.m_results_browser.panel_0_1.results_button->click();
    return page;
}

// The station's reply with the first panel's report.
void reply_panel_report(fixture& f, const QString& report)
{
    f.reply(item("target", "reports") + item("folder", "results") + item("suffix", "_0_1") +
            item("c_zvid", "c-1") + item("found", "1") + item("report", report));
}

// A panel report of 10,000 results is shown by a view that lays out the rows in sight: the label keeps
// the whole report as its text, the page stays its height and takes the next click at once, and the
// last row, scrolled to, shows its figures as the station wrote them.
void test_page_analysis::a_long_panel_report_leaves_the_page_usable()
{
    fixture f;
    zv_page_analysis& page = asking_for_a_panel_report(f, 10000);
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QString report =
        "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\"><tr><th>User</th><th>Started</th>"
        "<th>Minutes</th><th>Score</th><th>Pass level</th></tr>";
    // The cells follow from the row number so that any row can be checked: row 9999 gives the
    // score 9999 % 100 = 99 and the level 9999 % 3 = 0. The "&amp;" in the name shows that cells
    // are decoded when they are read.
    for (int row = 0; row < 10000; ++row)
        report += QString("<tr><td>Ann &amp; Bo %1</td><td>2024-03-10 09:00:00</td><td>30.0</td><td>%2%</td>"
                          "<td>%3</td></tr>")
                      .arg(row)
                      .arg(row % 100)
                      .arg(row % 3);
    report += "</table>";
    reply_panel_report(f, report);
    zv_report_label* label = page.m_results_browser.panel_0_1.message_label;
    QCOMPARE(label->text(), text("html_start") + report + text("html_end"));
    QVERIFY(label->report_view());
    zv_test_lay_out();
    page.grab();
    zv_report_table* table = label->report_table();
    QCOMPARE(table->rowCount(), 10000);
    // The row count is known in full while fewer than 1000 of the 10000 rows have been read after
    // a layout and a paint. If something begins to walk through all rows, for instance to measure
    // a column, this limit catches it.
    QVERIFY2(table->rows_read() < 1000, qPrintable(QString::number(table->rows_read())));
    QVERIFY(label->height() < page.height());

    // A zero timer fires when the event loop gets its turn, so this fails if work started by the
    // reply keeps the loop busy beyond the waiting time of QTRY_VERIFY.
    bool turned = false;
    QTimer::singleShot(0, &page, [&turned]() { turned = true; });
    QTRY_VERIFY(turned);
    page.m_results_browser.panel_0_2.results_button->click();
    QCOMPARE(page.m_results_browser.panel_0_2.message_label->text(), text("retrieving_report"));

    // The view is taken to the end and painted before the last row is read, as when a user scrolls
    // there.
    label->report_view()->scrollToBottom();
    page.grab();
    QStringList last;
    for (int column = 0; column < table->columnCount(); ++column)
        last << table->data(table->index(9999, column), Qt::DisplayRole).toString();
    QCOMPARE(last, (QStringList{"Ann & Bo 9999", "2024-03-10 09:00:00", "30.0", "99%", "0"}));
}

void test_page_analysis::shows_a_figure_far_down_a_report_whole_data()
{
    // The door is the way by which the view gets to the row. Ctrl+End leads to the last row,
    // 59999, so that row has to hold a wide figure as well as row 50000.
    QTest::addColumn<QString>("door");
    QTest::addColumn<int>("row");
    QTest::newRow("scroll bar") << "scroll bar" << 50000;
    QTest::newRow("scrolled to the row") << "scroll to" << 50000;
    QTest::newRow("Ctrl+End") << "Ctrl+End" << 59999;
}

// A wide figure far down a long panel report is shown whole however the view comes to it: the columns
// were once sized from the first 500 rows, and "-100.0%" in row 50,000 read "-10...".
void test_page_analysis::shows_a_figure_far_down_a_report_whole()
{
    QFETCH(QString, door);
    QFETCH(int, row);
    fixture f;
    zv_page_analysis& page = asking_for_a_panel_report(f, 60000);
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QString report = "<table border=\"1\"><tr><th>User</th><th>%</th></tr>";
    for (int i = 0; i < 60000; ++i)
        report += QString("<tr><td>u%1</td><td>%2</td></tr>")
                      .arg(i % 10)
                      .arg(i == 50000 || i == 59999 ? QStringLiteral("-100.0%") : QStringLiteral("7"));
    report += "</table>";
    reply_panel_report(f, report);
    zv_report_label* label = page.m_results_browser.panel_0_1.message_label;
    QTableView* view = label->report_view();
    QVERIFY(view);
    zv_test_lay_out();
    page.grab();
    zv_report_table* table = label->report_table();
    // With no height there would be no rows in sight, and the width checks below would say
    // nothing.
    QVERIFY(view->viewport()->height() > 0);
    // The width fitted to the first rows. It is kept so the end of the test can show that the
    // column really grew and was not simply wide from the start.
    const int first_width = view->columnWidth(1);
    if (door == "scroll bar") {
        // Uses the row number as the scroll bar's value, which relies on the view scrolling by
        // whole rows.
        view->verticalScrollBar()->setValue(row);
    } else if (door == "scroll to") {
        view->scrollTo(table->index(row, 1), QAbstractItemView::PositionAtTop);
    } else {
        // The key acts on the view with the focus and moves on from the current cell, so both are
        // set first. Ctrl+End then makes the last cell current and brings it into sight.
        view->setFocus();
        view->setCurrentIndex(table->index(0, 0));
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    }
    // Paints the rows now in sight. The column has to have its new width by the end of this,
    // whichever way the view was moved.
    page.grab();
    const QModelIndex figure = table->index(row, 1);
    QCOMPARE(table->data(figure, Qt::DisplayRole).toString(), QString("-100.0%"));
    QVERIFY(view->visualRect(figure).isValid());
    // The size hint is the width the cell needs to show its text in full; a narrower column would
    // cut the figure short with dots. On failure both widths are printed.
    QVERIFY2(
        view->columnWidth(1) >= view->sizeHintForIndex(figure).width(),
        qPrintable(QString("%1 < %2").arg(view->columnWidth(1)).arg(view->sizeHintForIndex(figure).width())));
    QVERIFY(view->columnWidth(1) > first_width);
    // Jumping down 50000 rows must not read the rows passed over: the limit is the same 1000
    // although the table has 60000 rows.
    QVERIFY2(table->rows_read() < 1000, qPrintable(QString::number(table->rows_read())));
}

// Makes a main with a QApplication, which the widgets need, and runs the slots. The test class is
// declared in a .cpp file, so the moc output has to be included below it for Q_OBJECT to link.
QTEST_MAIN(test_page_analysis)
#include "test_page_analysis.moc"
