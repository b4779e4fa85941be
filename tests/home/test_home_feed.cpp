// The station's pushes on the home page: the live exam feed (sorting, account rule, restricted view,
// display limit, pauses and forced finishes, the users page's question), exam rows, the user and
// status feed (sorted users, guests, services, servers, bans), the force and throw-off questions,
// hostile data, and grabs of the monitor panels.
#include "home_fixture.h"
#include "zv_label.h"
#include "zv_push_button.h"
#include "zv_splitter_handle.h"
#include "zv_tool_button.h"

#include <QProgressBar>
#include <QSignalSpy>
#include <QtTest>

using namespace home_fixture;

namespace {

// Drives the page through data_available_slot(), as a push from the station would, and then checks
// the rows the page keeps, the texts in its panel headings and the signals it sends out. The
// functions in front nest the fixture's elements into lists, pauses, servers and bans, or reduce
// rows to strings so that their order can be compared in one line. Each test makes its own page,
// so no rows pass from one to another. Questions are answered by modal_answers, and the commands
// that follow are read from a spy on call_to_connection_signal.
QString lists(const QStringList& live, const QStringList& paused = {})
{
    QString lrs;
    for (const QString& entry : live)
        lrs += element(QStringLiteral("live_result_summary"), entry);
    QString prs;
    for (const QString& entry : paused)
        prs += element(QStringLiteral("paused_result_summary"), entry);
    // Both outer elements are written even when there is nothing to put in them, so lists({}) is a
    // complete message that names no exam.
    return element(QStringLiteral("lrs"), lrs) + element(QStringLiteral("prs"), prs);
}

// The zvid and the name stand twice, once for the message and once in the record inside
// paused_data. The outer pair comes first, so it is the one found when the whole message is
// searched.
QString pause_message(const QString& zvid, const QString& udn,
                      const QString& account = QStringLiteral("ac-1"))
{
    return element(QStringLiteral("zvid"), zvid) + element(QStringLiteral("udn"), udn) +
           element(QStringLiteral("paused_data"), exam(zvid, udn, account));
}

// A row kept as data only has no button and shows as "-", so it still holds its place in the
// comparison.
QStringList names(const QList<zv_result_display>& rows)
{
    QStringList shown;
    for (const zv_result_display& row : rows)
        shown << (row.name_button ? row.name_button->text() : QStringLiteral("-"));
    return shown;
}

QStringList user_names(const QList<zv_user_display>& rows)
{
    QStringList shown;
    for (const zv_user_display& row : rows)
        shown << (row.name_label ? row.name_label->text() : QStringLiteral("-"));
    return shown;
}

QString server(const QString& id, const QString& extra)
{
    return element(QStringLiteral("server_info"), element(QStringLiteral("server_id"), id) + extra);
}

// The default empty error counts as none, while any text there adds one to the server's errors. A
// database of type 2 is listed with an asterisk after its service name.
QString database(const QString& service, const QString& host, const QString& error = QString(), int type = 1)
{
    return element(QStringLiteral("database"), element(QStringLiteral("service_name"), service) +
                                                   element(QStringLiteral("db_type"), QString::number(type)) +
                                                   element(QStringLiteral("host_name"), host) +
                                                   element(QStringLiteral("last_error"), error));
}

// A negative age makes a ban dated in the future: -5 gives 12:05 on the fixed clock.
QString ban(const QString& ip, int minutes_ago)
{
    return element(QStringLiteral("banned"),
                   element(QStringLiteral("ip"), ip) +
                       element(QStringLiteral("time"), stamp(fixed_now().addSecs(-60 * minutes_ago))));
}

// The order is mean, longest, shortest: times(10, 40, 1) is a mean of 10 within a range from 1 to
// 40.
QString times(int mean, int max, int min)
{
    return element(QStringLiteral("mean"), QString::number(mean)) +
           element(QStringLiteral("max"), QString::number(max)) +
           element(QStringLiteral("min"), QString::number(min));
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, with initTestCase() once
// before them. A slot whose name ends in _data fills the table for the slot of the same name,
// which then runs once for each row.
class test_home_feed : public QObject
{
    Q_OBJECT

private slots:
    // The page reads its pictures from "../Resources/resources/", as from the program's folder.
    void initTestCase() { QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR) + QStringLiteral("/bin")); }
    void live_lists_sort_and_report();
    void account_rule_compares_the_records_account_data();
    void account_rule_compares_the_records_account();
    void restricted_view_only_counts();
    void live_updates_make_move_and_end_rows();
    void pauses_and_forced_finishes();
    void display_limit_keeps_the_rest_as_data();
    void exam_rows_read_progress_and_state_data();
    void exam_rows_read_progress_and_state();
    void log_on_marks();
    void force_questions_send_only_on_yes();
    void users_are_sorted_counted_and_filtered();
    void user_rows_link_throw_and_warn();
    void servers_errors_times_and_bans();
    void refusal_message_dialog();
    void hostile_data_stays_plain_text();
    void grabs_show_the_panels();
};

// Checks the order of a full list, the reports that go with it, and what happens when one user has
// both a live and a paused row.
void test_home_feed::live_lists_sort_and_report()
{
    auto page = logged_on_page(5);
    QSignalSpy reported(page.get(), &zv_page_me::live_user_info);
    page->data_available_slot(
        QStringLiteral("live_result_info"),
        lists({exam("u-1", "Ann Young"), exam("u-2", "Bob Adams"), exam("u-3", "Zed"),
               exam("u-4", "bob adams"), element("zvid", "u-5") + element("udn", "No Ruid")},
              {exam("u-6", "Cy Paused", "zz b"), exam("u-7", "Di Paused", "aa c")}));
    // The last name leads and case counts: Adams, Young and Zed come first, and the lower-case
    // adams follows them because small letters sort after capitals.
    QCOMPARE(names(page->m_live_results), (QStringList{"Bob Adams", "Ann Young", "Zed", "bob adams"}));
    QCOMPARE(names(page->m_paused_results), (QStringList{"Cy Paused", "Di Paused"})); // "bzz" before "caa"
    // Four live and two paused exams make six reports. The record without a ruid gets neither a
    // row nor a report.
    QCOMPARE(reported.count(), 6);
    // Live exams are reported before paused ones, so index 4 is the first paused exam. The mark at
    // the end of its text is what tells the receiver that the exam is paused.
    QCOMPARE(reported.at(4).at(1).toString().endsWith(QStringLiteral("<paused>1</paused>")), true);
    QCOMPARE(page->m_live_panel.handle->m_name, QStringLiteral("Exams in progress: 4"));
    QCOMPARE(page->m_paused_panel.handle->m_name, QStringLiteral("Paused exams: 2"));

    // The users page's question: a paused row wins, nothing for an unknown user.
    page->data_available_slot(QStringLiteral("db_user_pause"), pause_message("u-1", "Ann Young"));
    // The pause took u-1 out of the live rows, and this list puts it back without ending the
    // paused row. The user now has a row in both lists, which is the case the question below
    // needs.
    page->data_available_slot(QStringLiteral("live_result_info"), lists({exam("u-1", "Ann Young")}));
    reported.clear();
    page->get_live_user_info_slot(QStringLiteral("u-1"));
    QCOMPARE(reported.count(), 1);
    QVERIFY(reported.first().at(1).toString().endsWith(QStringLiteral("<paused>1</paused>")));
    page->get_live_user_info_slot(QStringLiteral("u-9"));
    QCOMPARE(reported.count(), 1);
    // A list that no longer names an exam leaves its row.
    page->data_available_slot(QStringLiteral("live_result_info"), lists({}));
    // Three live rows were left after the pause, and the return of u-1 made them four.
    QCOMPARE(page->m_live_results.size(), 4);
}

// type and mine describe the person looking on, record_account the exam. Types 2 and 3 see the
// exams of their own account, an empty account of one's own sets no limit, and type 4 sees other
// accounts as well.
void test_home_feed::account_rule_compares_the_records_account_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("mine");
    QTest::addColumn<QString>("record_account");
    QTest::addColumn<bool>("shown");
    QTest::newRow("same account") << 3 << "ac-1"
                                  << "ac-1" << true;
    QTest::newRow("other account") << 3 << "ac-1"
                                   << "ac-2" << false;
    // The other record names ac-1 elsewhere (in its exam name): that is no reason to show it.
    QTest::newRow("mentioned elsewhere") << 2 << "ac-1"
                                         << "ac-10" << false;
    QTest::newRow("no account of my own") << 2 << ""
                                          << "ac-2" << true;
    QTest::newRow("database manager") << 4 << "ac-1"
                                      << "ac-2" << true;
}

// Sends one exam by each of three routes, a full list, a single update and a pause, because the
// rule has to hold on all of them. A record that passes gives two live rows, one paused row and
// three reports. One that fails leaves no trace, not even a report.
void test_home_feed::account_rule_compares_the_records_account()
{
    QFETCH(int, type);
    QFETCH(QString, mine);
    QFETCH(QString, record_account);
    QFETCH(bool, shown);
    // The button setting of 1 goes in front of the 2 that logged_on_page() adds, and so wins over
    // it.
    auto page = logged_on_page(type, element("show_live_button", "1"), mine);
    QSignalSpy reported(page.get(), &zv_page_me::live_user_info);
    // The note puts ac-1 into the record whatever its account is, and ac-10 even begins with those
    // letters. Searching the text for the account would let both through, so the account_id has to
    // be compared as a whole.
    const QString record = exam("u-1", "Ann Lee", record_account, element("note", "ac-1"));
    page->data_available_slot("live_result_info", lists({record}));
    page->data_available_slot("live_result_summary_update", exam("u-2", "Bo Ray", record_account));
    page->data_available_slot("db_user_pause", pause_message("u-3", "Cy Dee", record_account));
    QCOMPARE(page->m_live_results.size(), shown ? 2 : 0);
    QCOMPARE(page->m_paused_results.size(), shown ? 1 : 0);
    QCOMPARE(reported.count(), shown ? 3 : 0);
}

// In the restricted view the page takes numbers from the messages and leaves the names in them
// alone. The row of u-1 is made before the switch, to show that rows already there stay.
void test_home_feed::restricted_view_only_counts()
{
    auto page = logged_on_page(5);
    page->data_available_slot("live_result_summary_update", exam("u-1", "Ann Lee"));
    // Any type of message switches the view, one that the page does not handle included.
    page->data_available_slot("some_other_push", "zv35restricted and enough text to count");
    QVERIFY(page->m_restricted);
    QSignalSpy reported(page.get(), &zv_page_me::live_user_info);
    // The exam list inside this message is passed over, so u-2 gets no row, while live_number goes
    // straight into the heading. The heading therefore says 17 although one row is shown.
    page->data_available_slot("live_result_info", "zv35restricted" + lists({exam("u-2", "Bo Ray")}) +
                                                      element("live_number", "17") +
                                                      element("paused_number", ""));
    QCOMPARE(page->m_live_results.size(), 1);
    QCOMPARE(page->m_live_panel.handle->m_name, QStringLiteral("Exams in progress: 17"));
    QCOMPARE(page->m_paused_panel.handle->m_name, QStringLiteral("Paused exams: 0")); // empty: left alone
    // This message comes without the marker, so it also shows that the view stays restricted once
    // it has been switched. The number is taken, and u-5 gets no row.
    page->data_available_slot("status_information",
                              user("u-5", 2, "Bo", "Ray") + element("number_of_live_users", "31"));
    QCOMPARE(page->m_user_panel.handle->m_name, QStringLiteral("Logged-on users: 31"));
    QVERIFY(page->m_users.isEmpty());
    // The spy was set up after the switch, so a report for u-2 would show here.
    QCOMPARE(reported.count(), 0);
}

// Follows single updates through the life of a row: none without a status, a new one, a return
// from a pause, and the end of the exam.
void test_home_feed::live_updates_make_move_and_end_rows()
{
    auto page = logged_on_page(5);
    QSignalSpy reported(page.get(), &zv_page_me::live_user_info);
    // No status: default 3, no row, still reported.
    page->data_available_slot("live_result_summary_update",
                              element("zvid", "u-1") + element("udn", "Ann Lee") + element("ruid", "r-1"));
    QVERIFY(page->m_live_results.isEmpty());
    QCOMPARE(reported.count(), 1);
    page->data_available_slot("live_result_summary_update",
                              exam("u-1", "Ann Lee", "ac-1", element("exam_status", "2")));
    QCOMPARE(page->m_live_results.size(), 1);
    QCOMPARE(page->m_live_results.first().exam_label->text(), QStringLiteral("Exam of Ann Lee: In progress"));
    // The first exam_status wins: the record's own "1".
    page->data_available_slot("db_user_pause", pause_message("u-2", "Bo Ray"));
    // A live update for a user whose exam is paused also ends the pause: the paused row goes, its
    // heading falls to 0, and a live row takes its place beside that of u-1.
    page->data_available_slot("live_result_summary_update", exam("u-2", "Bo Ray"));
    QVERIFY(page->m_paused_results.isEmpty());
    QCOMPARE(page->m_paused_panel.handle->m_name, QStringLiteral("Paused exams: 0"));
    QCOMPARE(page->m_live_results.size(), 2);
    // A finished exam leaves.
    page->data_available_slot(
        "live_result_summary_update",
        exam("u-1", "Ann Lee").replace("<exam_status>1</exam_status>", "<exam_status>3</exam_status>"));
    // Status 3 takes the row away, the same value that a record without a status is given, which
    // is why the first update of this test made no row.
    QCOMPARE(names(page->m_live_results), QStringList{"Bo Ray"});
    QCOMPARE(page->m_live_panel.handle->m_name, QStringLiteral("Exams in progress: 1"));
}

// The report count runs through the whole test: one for the first pause, one for its refresh, none
// for the pause without a name, and one for each of the two forced finishes, four in all.
void test_home_feed::pauses_and_forced_finishes()
{
    auto page = logged_on_page(5);
    page->data_available_slot("live_result_summary_update", exam("u-1", "Ann Lee"));
    page->data_available_slot("live_result_summary_update", exam("u-2", "Bo Ray"));
    QSignalSpy reported(page.get(), &zv_page_me::live_user_info);
    // A forced pause carries the same message as a user's own pause and moves the row in the same
    // way.
    page->data_available_slot("db_force_pause", pause_message("u-1", "Ann Lee"));
    QCOMPARE(names(page->m_live_results), QStringList{"Bo Ray"});
    QCOMPARE(names(page->m_paused_results), QStringList{"Ann Lee"});
    QCOMPARE(reported.count(), 1);
    // A second pause refreshes the paused row and is reported again (the users page relies on it).
    page->data_available_slot("db_user_pause", pause_message("u-1", "Ann Lee").replace("45.5%", "50.0%"));
    QCOMPARE(page->m_paused_results.size(), 1);
    // The bar counts in hundredths of a percent, so 50.0% is 5000. The new value in the row shows
    // that the second pause updated it and did not just pass it by.
    QCOMPARE(page->m_paused_results.first().progress_bar->value(), 5000);
    QCOMPARE(reported.count(), 2);
    // A pause without a name only takes the live row away.
    // The name is read from the whole message, so the paused record has none either.
    page->data_available_slot("db_user_pause",
                              element("zvid", "u-2") +
                                  element("paused_data", element("zvid", "u-2") + element("ruid", "r-2")));
    QVERIFY(page->m_live_results.isEmpty());
    QCOMPARE(page->m_paused_results.size(), 1);
    // No paused row could be made for u-2, and nothing was reported for it either.
    QCOMPARE(reported.count(), 2);
    // A forced finish ends the paused row, and is reported even for a user without a row.
    page->data_available_slot("db_force_finish", element("zvid", "u-1") + element("note", "finished now"));
    page->data_available_slot("db_force_finish", element("zvid", "u-9") + element("note", "finished now"));
    QVERIFY(page->m_paused_results.isEmpty());
    QCOMPARE(reported.count(), 4);
    // The text of a forced finish is passed on with the paused mark at its end, as for a pause,
    // even for u-9, who has no row.
    QVERIFY(reported.last().at(1).toString().endsWith("<paused>1</paused>"));
    QCOMPARE(reported.last().at(0).toString(), QStringLiteral("u-9"));
}

// Two limits apply to the live list: how many records are read, and how many of those get widgets.
// 1005 exams run past both.
void test_home_feed::display_limit_keeps_the_rest_as_data()
{
    auto page = logged_on_page(5);
    QStringList entries;
    // The numbers are padded with zeros so that the order of the text is the order of the numbers.
    // Without that, N10 would sort before N2, and the last row would not be N0999.
    for (int i = 0; i < 1005; ++i)
        entries << exam(QStringLiteral("u-%1").arg(i, 4, 10, QLatin1Char('0')),
                        QStringLiteral("N%1").arg(i, 4, 10, QLatin1Char('0')));
    page->data_available_slot("live_result_info", lists(entries));
    QCOMPARE(page->m_live_results.size(), 1000); // the rest of the list is not read
    const int with_widgets = int(std::count_if(page->m_live_results.cbegin(), page->m_live_results.cend(),
                                               [](const zv_result_display& row) { return row.has_widgets; }));
    // The other 800 rows are kept as data only, without a button or a progress bar, so code that
    // walks the list has to check before it uses a widget.
    QCOMPARE(with_widgets, 200);
    const zv_result_display& last = page->m_live_results.last();
    QVERIFY(!last.has_widgets && !last.name_button && !last.progress_bar);
    // Each row with widgets takes two rows of the grid, 400 for the 200 of them, and one more is
    // allowed for. The data-only rows must not add to the grid.
    QVERIFY(page->m_live_panel.grid->rowCount() >= 400 && page->m_live_panel.grid->rowCount() <= 401);
    // Refreshing a data-only row keeps only the data.
    page->data_available_slot("live_result_summary_update", exam("u-0999", "N0999").replace("45.5%", "90%"));
    // The new text has to be stored even though nothing on the screen shows it.
    QVERIFY(page->m_live_results.last().exam_data.m_text.contains("90%"));
}

// value is the progress in hundredths of a percent. alert is expected wherever logged_in is
// anything but 1, whatever the status of the exam.
void test_home_feed::exam_rows_read_progress_and_state_data()
{
    QTest::addColumn<QString>("progress");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("logged_in");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("exam_text");
    QTest::addColumn<bool>("alert");
    QTest::newRow("one decimal") << "45.5%"
                                 << "1"
                                 << "1" << 4550 << "In progress" << false;
    QTest::newRow("with a blank") << "45.50 %"
                                  << "1"
                                  << "1" << 4550 << "In progress" << false;
    // The digit after the point counts as tenths: 0.5% is 50, not 5.
    QTest::newRow("small") << "0.5%"
                           << "2"
                           << "0" << 50 << "Paused" << true;
    QTest::newRow("no digits") << "none"
                               << "-1"
                               << "" << 0 << "Not started" << true;
    // Status 5 has no text of its own and falls back to the first state, as -1 does. A logged_in
    // of 7 is not taken as yes, so the row is in the alert colours.
    QTest::newRow("status past the list") << "12.3%"
                                          << "5"
                                          << "7" << 1230 << "Not started" << true;
    // Neither number fits into an int. The progress becomes 0 and the status falls back to the
    // first state, where a wrapped value could have pointed anywhere.
    QTest::newRow("huge numbers") << "99999999999999.99%"
                                  << "99999999999999999999"
                                  << "1" << 0 << "Not started" << false;
}

void test_home_feed::exam_rows_read_progress_and_state()
{
    QFETCH(QString, progress);
    QFETCH(QString, status);
    QFETCH(QString, logged_in);
    QFETCH(int, value);
    QFETCH(QString, exam_text);
    QFETCH(bool, alert);
    auto page = logged_on_page(5);
    // The record is put together by hand and not by exam(), whose own status and progress would
    // come first and win over the values of the table.
    const QString record = element("zvid", "u-1") + element("udn", "Ann Lee") +
                           element("exam_name", "Maths") + element("exam_status", status) +
                           element("logged_in", logged_in) + element("progress", progress) +
                           element("last_contact", "20260310090500");
    // Called directly and not through a push, so the texts can be checked for any status. The
    // third argument is true for a live row, and the paused row below passes false.
    zv_result_display row = page->create_results_display(record, page->m_live_panel.frame, true, true);
    QCOMPARE(row.progress_bar->value(), value);
    QCOMPARE(row.exam_label->text(), "Maths: " + exam_text);
    // The contact falls on the day of the page's clock, so the label says today and gives the time
    // alone. With the real clock this would fail on any other day.
    QCOMPARE(row.last_contact_label->text(), QStringLiteral("Last contact today 09:05"));
    QCOMPARE(row.logged_in_label->text().startsWith("<p style=\"color:#900000\">"), alert);
    QCOMPARE(row.name_button->styleSheet().contains("#900000"), alert);
    // A paused row is never in the alert colours.
    zv_result_display paused = page->create_results_display(record, page->m_paused_panel.frame, false, true);
    QVERIFY(!paused.logged_in_label->text().contains("#900000"));
    QVERIFY(paused.name_button->styleSheet().contains("black"));
    page->remove_result(row);
    page->remove_result(row); // twice is harmless
}

// Log-off and log-on messages change the mark of a row that is already there, live or paused,
// without moving it.
void test_home_feed::log_on_marks()
{
    auto page = logged_on_page(5);
    page->data_available_slot("live_result_summary_update", exam("u-1", "Ann Lee"));
    page->data_available_slot("db_user_pause", pause_message("u-2", "Bo Ray"));
    page->data_available_slot("db_user_log_off", element("zvid", "u-1") + element("account_id", "ac-1"));
    page->data_available_slot("db_user_log_off", element("zvid", "u-2") + element("account_id", "ac-1"));
    // The red of a live row is made with markup in the label's text, while the paused row has the
    // bare words. The two comparisons have to differ for that reason.
    QCOMPARE(page->m_live_results.first().logged_in_label->text(),
             QStringLiteral("<p style=\"color:#900000\">Logged off</p>"));
    QCOMPARE(page->m_paused_results.first().logged_in_label->text(), QStringLiteral("Logged off"));
    page->data_available_slot("db_user_log_on", element("zvid", "u-1") + element("account_id", "ac-1"));
    QCOMPARE(page->m_live_results.first().logged_in_label->text(), QStringLiteral("Logged on"));
}

// Nothing may reach the station before the question is answered with Yes, since the commands end
// or halt someone's exam.
void test_home_feed::force_questions_send_only_on_yes()
{
    auto page = logged_on_page(5);
    QSignalSpy sent(page.get(), &zv_page_me::call_to_connection_signal);
    QSignalSpy messages(page.get(), &zv_page_me::msg_display);
    modal_answers answers;
    page->data_available_slot("live_result_summary_update", exam("u-1", "Ann Lee"));
    // Cleared here so that the count below covers only what the question causes.
    messages.clear();
    answers.button = QMessageBox::No;
    page->finish_exam("u-1", 0);
    QCOMPARE(sent.count(), 0);
    QCOMPARE(messages.count(), 1); // the message line is cleared all the same
    // The question names the candidate and the exam.
    QCOMPARE(answers.asked.first().text, page->m_spec.get_string("force_finish_warning")
                                             .replace("__exam__", "Exam of Ann Lee")
                                             .replace("__name__", "Ann Lee"));
    // With No as the default button, a hasty press of Return does not end the exam.
    QCOMPARE(answers.asked.first().default_button, QMessageBox::No);
    answers.button = QMessageBox::Yes;
    page->finish_exam("u-1", 0);
    // u-2 has no row on this page. The question is asked and the command sent all the same, so
    // neither depends on the row being there.
    page->pause_exam("u-2", 0);
    QCOMPARE(sent.count(), 2);
    QCOMPARE(sent.at(0).at(0).toString(), QStringLiteral("<cmd>force_finish</cmd><zvid>u-1</zvid>"));
    QCOMPARE(sent.at(1).at(0).toString(), QStringLiteral("<cmd>force_pause</cmd><zvid>u-2</zvid>"));
    QCOMPARE(sent.at(0).at(1).toInt(), 20000);
}

// The heading counts and the rows are checked apart, because the page counts more users than it
// shows.
void test_home_feed::users_are_sorted_counted_and_filtered()
{
    auto page = logged_on_page(5);
    page->data_available_slot("status_information",
                              user("u-1", 1, "Sam", "Smith") + user("u-2", 5, "Yan", "Young") +
                                  user("u-3", 2, "Bob", "Lee") + user("u-4", 2, "Ann", "Lee") +
                                  user("", 0, "Guest", "One") + user("u-5", 2, "Kim", "Other", "Service B"));
    // Yan Young is a super user and leads, although Young would sort last. The two Lees are put in
    // order by their first names, and the guest, who has no zvid, gets no row and is counted
    // apart.
    QCOMPARE(user_names(page->m_users),
             (QStringList{"Yan Young", "Ann Lee", "Bob Lee", "Kim Other", "Sam Smith"}));
    QCOMPARE(page->m_user_panel.handle->m_name, QStringLiteral("Logged-on users: 5, guests: 1"));
    QCOMPARE(page->m_users.first().type_label->text(), QStringLiteral("Super"));

    // A database manager sees only its own service, and no guests text; a user who leaves loses the row.
    auto manager = logged_on_page(4);
    manager->data_available_slot("status_information", user("u-3", 2, "Bob", "Lee") +
                                                           user("u-4", 2, "Ann", "Lee") +
                                                           user("u-5", 2, "Kim", "Other", "Service B"));
    // Kim belongs to Service B and is left out of the rows.
    QCOMPARE(user_names(manager->m_users), (QStringList{"Ann Lee", "Bob Lee"}));
    // A QPointer becomes null when its widget is destroyed, so it can show that the label really
    // goes and is not just dropped from the list.
    QPointer<QWidget> leaving = manager->m_users.first().name_label.data();
    manager->data_available_slot("status_information",
                                 user("u-3", 2, "Bob", "Lee") + QString(20, QLatin1Char(' ')));
    QCOMPARE(user_names(manager->m_users), QStringList{"Bob Lee"});
    // The label need not be gone at the moment its row is. This keeps the event loop turning until
    // the pointer is null, for up to 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!leaving, 20000);
    QCOMPARE(manager->m_user_panel.handle->m_name, QStringLiteral("Logged-on users: 1"));

    // 250 users: 200 rows, all counted.
    QString many;
    // Padded to three digits, so that the 200 rows shown are g-000 to g-199 and the last one can
    // be named.
    for (int i = 0; i < 250; ++i)
        many += user(QStringLiteral("g-%1").arg(i, 3, 10, QLatin1Char('0')), 1, "Gen",
                     QStringLiteral("L%1").arg(i, 3, 10, QLatin1Char('0')));
    page->data_available_slot("status_information", many);
    QCOMPARE(page->m_users.size(), 200);
    QCOMPARE(page->m_user_panel.users_number, 250);
    QCOMPARE(page->m_users.last().zvid, QStringLiteral("g-199"));

    // 10,000 listed: the first 1,000 are read and counted, 200 of them get rows.
    QString flood;
    for (int i = 0; i < 10000; ++i)
        flood += user(QStringLiteral("f-%1").arg(i, 5, 10, QLatin1Char('0')), 1, "Gen",
                      QStringLiteral("F%1").arg(i, 5, 10, QLatin1Char('0')));
    page->data_available_slot("status_information", flood);
    QCOMPARE(page->m_user_panel.users_number, 1000);
    QCOMPARE(page->m_users.size(), 200);
    // No row of the list before is left, although both lists fill all 200 places.
    QCOMPARE(page->m_users.first().zvid, QStringLiteral("f-00000"));
}

// Checks what a row tells about a user, and which of its labels react to a press for a super user
// and for a database manager.
void test_home_feed::user_rows_link_throw_and_warn()
{
    auto page = logged_on_page(5);
    page->data_available_slot(
        "status_information",
        user("u-1", 2, "Ann", "Lee", "Service A",
             element("agent", "2") + element("platform", "1") + element("ip", "10.0.0.7") +
                 element("user_inactivity", "7") + element("db_name", "db1")) +
            user("u-2", 2, "Kim", "Other", "Service B",
                 element("agent", "-1") + element("platform", "99") + element("ip", "10.0.0.8")) +
            user("u-3", 5, "Sue", "Per"));
    // Super user first, then by last name.
    const zv_user_display& sue = page->m_users.at(0);
    // These references point into m_users, so no further status message may reach this page while
    // they are in use: it could change the list beneath them.
    const zv_user_display& ann = page->m_users.at(1);
    const zv_user_display& kim = page->m_users.at(2);
    QCOMPARE(sue.name_label->text(), QStringLiteral("Sue Per"));
    // An agent of 2 and a platform of 1 are shown by name. The -1 and 99 of the other user lie
    // outside the known names and are left out, so only the address remains there.
    QCOMPARE(ann.name_label->toolTip(), QStringLiteral("Chrome, Linux, 10.0.0.7"));
    QCOMPARE(kim.name_label->toolTip(), QStringLiteral("10.0.0.8"));
    QCOMPARE(ann.inactivity_label->text(), QStringLiteral("7 min"));
    QCOMPARE(ann.host_label->toolTip(), QStringLiteral("db1, Service A"));
    // The row of a super user offers no links, even though Sue is of the same service as the user
    // who looks on.
    QVERIFY(!sue.name_label->m_is_link && !sue.account_label->m_is_link);

    QSignalSpy links(page.get(), &zv_page_me::user_link);
    QSignalSpy messages(page.get(), &zv_page_me::msg_display);
    QSignalSpy sent(page.get(), &zv_page_me::call_to_connection_signal);
    modal_answers answers;
    // The link says what it leads to before the identifier: "user:" with the zvid for the name,
    // "org:" with the account_id for the account.
    press(ann.name_label);
    press(ann.account_label);
    QCOMPARE(links.count(), 2);
    QCOMPARE(links.at(0).at(0).toString(), QStringLiteral("user:u-1"));
    QCOMPARE(links.at(1).at(0).toString(), QStringLiteral("org:ac-1"));
    // Another service: a warning instead of a link, and no throw-off from its icon.
    press(kim.name_label);
    QCOMPARE(links.count(), 2);
    QCOMPARE(messages.last().at(0).toString(), page->m_spec.get_string("wrong_service_warning"));
    press(kim.type_icon);
    // The icon of another service's user does not even ask, so there is no answer that could throw
    // that user off.
    QVERIFY(answers.asked.isEmpty());
    // Throwing off: No sends nothing, Yes sends the command.
    press(ann.type_icon);
    // The button is still No here, as modal_answers starts out.
    QCOMPARE(sent.count(), 0);
    answers.button = QMessageBox::Yes;
    press(ann.type_icon);
    QCOMPARE(sent.count(), 1);
    QCOMPARE(sent.first().at(0).toString(), QStringLiteral("<cmd>throw_off_server</cmd><zvid>u-1</zvid>"));

    // A database manager is never asked.
    auto manager = logged_on_page(4);
    manager->data_available_slot("status_information", user("u-1", 2, "Ann", "Lee"));
    // The questions asked on the first page are cleared, or they would be taken for questions to
    // the manager.
    answers.asked.clear();
    press(manager->m_users.first().type_icon);
    QVERIFY(answers.asked.isEmpty());
}

// One status message holds servers with and without errors, times and identifiers, and bans on
// both sides of the limit of an hour. A second, later message then shows what the page keeps and
// what it drops.
void test_home_feed::servers_errors_times_and_bans()
{
    auto page = logged_on_page(5);
    QString bans;
    // These are 10 to 16 minutes old. Seven of them are enough to run past the six lines of the
    // tooltip.
    for (int i = 0; i < 7; ++i)
        bans += ban(QStringLiteral("10.1.0.%1").arg(i), 10 + i);
    const QString status =
        server("S1", database("Service A", "10.9.9.9") + database("Service A", "127.0.0.1", "down") +
                         database("Service C", "10.8.8.8", QString(), 2) +
                         element("controller", element("number_of_errors", "2")) + times(10, 40, 1) + bans +
                         ban("10.2.0.1", 59) + ban("10.2.0.2", 61) + ban("10.2.0.3", -5) +
                         element("banned", element("ip", "10.2.0.4") + element("time", "garbage"))) +
        server("S2", times(21, 60, 2)) +
        server("C", element("controller", element("no_new_log_ons_msg", "Maint"))) +
        server("", times(15, 50, 1)); // no row without an identifier, but its times count
    page->data_available_slot("status_information", status);
    QCOMPARE(page->m_service_name, QStringLiteral("Service A"));
    QCOMPARE(page->m_servers.size(), 3);
    const zv_server_display& s1 = page->m_servers.at(0);
    // The controller's two errors and the one database with a last_error add up to 3.
    QCOMPARE(s1.errors_label->text(), QStringLiteral("3"));
    QVERIFY(s1.errors_label->styleSheet().contains("red"));
    QCOMPARE(s1.databases_label->text(), QStringLiteral("3"));
    QCOMPARE(s1.databases_label->toolTip(), QStringLiteral("Service A, Service A, Service C*"));
    // The last database of the own service is current: its host comes first.
    QCOMPARE(s1.host_label->text(), QStringLiteral("127.0.0.1"));
    // The other hosts follow the current one in the order in which they were sent.
    QCOMPARE(s1.host_label->toolTip(), QStringLiteral("127.0.0.1, 10.9.9.9, 10.8.8.8"));
    QCOMPARE(s1.mean_label->text(), QStringLiteral("10.00 ms"));
    // C sends no times. Its figures are made from those of the others, the server without an
    // identifier included, and marked with an asterisk: the means 10, 21 and 15 give 15.00, the
    // longest times 40, 60 and 50 give 50.00.
    const zv_server_display& central = page->m_servers.at(2);
    QCOMPARE(central.mean_label->text(), QStringLiteral("15.00 ms *"));
    QCOMPARE(central.max_label->text(), QStringLiteral("50.00 ms *"));
    QVERIFY(central.mean_label->toolTip().contains("Shortest response 1.00 ms"));
    QCOMPARE(central.name_label->text(), QStringLiteral("C (refusing new log-ons)"));
    QCOMPARE(page->m_servers.at(1).errors_label->text(), QStringLiteral("0"));
    QVERIFY(page->m_servers.at(1).errors_label->styleSheet().isEmpty());
    // Bans of the last hour only (and one of the future, which is no older), the first six in the tooltip.
    QCOMPARE(page->m_banned_ips.size(), 9);
    // The nine are the seven from the loop, the one of 59 minutes and the one of the future. The
    // ban of 61 minutes is too old, and the one whose time cannot be read is not taken in.
    QVERIFY(page->m_status_panel.handle->m_name.endsWith("errors: 3, banned addresses: 9"));
    QCOMPARE(page->m_status_panel.handle->toolTip().split('\n').size(), 6);

    // Later: the bans age past the hour, a refusal ends, a server goes; the service name stays.
    page->m_clock = [] { return fixed_now().addSecs(50 * 60); };
    // This message lists no bans, so whatever is left afterwards has been kept by the page from
    // the message before.
    page->data_available_slot("status_information",
                              server("S1", database("Service X", "127.0.0.1")) + server("C", times(3, 3, 3)));
    QCOMPARE(page->m_service_name, QStringLiteral("Service A"));
    QCOMPARE(page->m_servers.size(), 2);
    QCOMPARE(page->m_servers.at(1).name_label->text(), QStringLiteral("C"));
    QStringList left;
    for (const zv_banned_ip& entry : qAsConst(page->m_banned_ips))
        left << entry.ip;
    // Fifty minutes on, the youngest ban from the loop is exactly 60 minutes old and already gone,
    // so the hour itself no longer counts. The one dated five minutes ahead is now 45 minutes old
    // and stays.
    QCOMPARE(left, (QStringList{"10.2.0.3"}));

    // Nobody but a super user gets servers or bans.
    auto manager = logged_on_page(4);
    manager->data_available_slot("status_information", status);
    QVERIFY(manager->m_servers.isEmpty() && manager->m_banned_ips.isEmpty());
}

// Tells a cancelled dialog from one accepted with an empty text: the first sends nothing, the
// second sends an empty message.
void test_home_feed::refusal_message_dialog()
{
    auto page = logged_on_page(5);
    page->data_available_slot("status_information", server("S1", times(1, 2, 3)));
    QSignalSpy sent(page.get(), &zv_page_me::call_to_connection_signal);
    modal_answers answers;
    answers.button = QMessageBox::No; // cancelled
    press(page->m_servers.first().name_label);
    QCOMPARE(sent.count(), 0);
    // S1 has no refusal message yet, so the dialog opens with the text from the specification.
    QCOMPARE(answers.asked.first().initial, page->m_spec.get_string("no_new_log_ons_msg"));
    answers.button = QMessageBox::Yes;
    answers.text = QStringLiteral("Maint");
    press(page->m_servers.first().name_label);
    answers.text.clear();
    // A direct call has the same effect as the press on the server's name.
    page->set_no_new_log_ons_msg("S1");
    QCOMPARE(sent.count(), 2);
    QCOMPARE(sent.at(0).at(0).toString(),
             QStringLiteral("<cmd>set_server_reject_message</cmd><server_id>S1</server_id>"
                            "<no_new_log_ons_msg>Maint</no_new_log_ons_msg>"));
    // The element has to be there even when it is empty, since it carries the new text, which is
    // none.
    QVERIFY(sent.at(1).at(0).toString().endsWith("<no_new_log_ons_msg></no_new_log_ons_msg>"));
    auto manager = logged_on_page(4);
    answers.asked.clear();
    // The method checks the user's type itself, so a call that does not come from the screen is
    // turned away before the dialog as well.
    manager->set_no_new_log_ons_msg("S1");
    QVERIFY(answers.asked.isEmpty());
}

// Names, accounts and numbers come from outside, so markup in them has to be shown as letters, and
// numbers that are none or too large must not lead anywhere.
void test_home_feed::hostile_data_stays_plain_text()
{
    auto page = logged_on_page(5);
    const QString rich = QStringLiteral("<img src=x>");
    page->data_available_slot("live_result_summary_update",
                              element("zvid", "u-1") + element("ruid", "r") +
                                  element("udn", "Tom & <b>Bold</b>") + element("exam_name", "&lt;i&gt;") +
                                  element("account_name", "<i>acc</i>") + element("exam_status", "1") +
                                  element("c_percent", rich));
    page->data_available_slot(
        "status_information",
        element("user", element("zvid", "u-2") + element("user_type", "../../etc/passwd") +
                            element("first_name", "<b>Ann</b>") + element("last_name", "") +
                            element("service_name", "Service A") +
                            element("account_name", "<font color=red>A</font>") +
                            element("user_inactivity", "99999999999999999999999") +
                            element("agent", "99999999999") + element("ip", rich)));
    const zv_result_display& row = page->m_live_results.first();
    QCOMPARE(row.exam_label->textFormat(), Qt::PlainText);
    // The entities are shown just as they came, neither decoded nor escaped a second time, because
    // the label is set to plain text.
    QCOMPARE(row.exam_label->text(), QStringLiteral("&lt;i&gt;: In progress"));
    // Qt shows a tooltip as rich text when it looks like markup, and a tooltip has no plain-text
    // setting as a label has. Tags from the feed therefore have to be escaped before they go in.
    QVERIFY(row.name_button->toolTip().contains("&lt;i&gt;acc"));
    // A button takes a single & as the mark of a shortcut letter and does not show it, so it has
    // to be doubled to appear as one.
    QCOMPARE(row.name_button->text(), QStringLiteral("Tom && <b>Bold</b>")); // no shortcut, no markup
    QCOMPARE(page->m_users.size(), 1);
    const zv_user_display& user_row = page->m_users.first();
    QCOMPARE(user_row.name_label->textFormat(), Qt::PlainText);
    QCOMPARE(user_row.account_label->textFormat(), Qt::PlainText);
    // A type that is not a number falls back to that of a guest. The user still has a row, because
    // it has a zvid, but the text sent as the type finds no picture, and the icon stays empty.
    QCOMPARE(user_row.type_label->text(), QStringLiteral("Guest"));
    QVERIFY(user_row.type_icon->pixmap(Qt::ReturnByValue).isNull());
    QVERIFY(user_row.name_label->toolTip().contains("&lt;img"));
    // Two outcomes are accepted for a number that is far too large: no text at all, or one in
    // minutes.
    QVERIFY(user_row.inactivity_label->text().isEmpty() || user_row.inactivity_label->text().contains("min"));

    // Short, malformed and unknown pushes change nothing.
    const int rows = page->m_live_results.size();
    for (const char* type :
         {"live_result_info", "db_user_pause", "db_force_finish", "status_information", "x"}) {
        // u-1 has a live row at this point, so if the page acted on one of these messages as an
        // end or a pause, the row count would show it.
        page->data_available_slot(type, QStringLiteral("<zvid>u-1</zvid>"));
        page->data_available_slot(type, QStringLiteral("<<<<<<<<<<>>>>>>>>>>></zvid><zvid>garbage"));
    }
    QCOMPARE(page->m_live_results.size(), rows);
}

// Fills the exam, user and status panels and saves pictures of them. The checks ask only that
// something is drawn and that the files are written, so how it looks is for a person to judge.
void test_home_feed::grabs_show_the_panels()
{
    auto page = logged_on_page(5);
    page->resize(1000, 900);
    page->data_available_slot(
        "live_result_info",
        lists({exam("u-1", "Ann Young"), exam("u-2", "Bob Adams", "ac-1", element("logged_in", "0"))},
              {exam("u-3", "Cy Paused")}));
    page->data_available_slot(
        "status_information",
        user("u-4", 2, "Kim", "Lee") + user("u-5", 5, "Sue", "Per") + user("", 0, "G", "1") +
            server("S1", database("Service A", "127.0.0.1") + times(12, 40, 2) + ban("10.0.0.1", 5)) +
            server("C", QString()));
    // Opens the row of u-1, so that the picture has an opened row beside a closed one.
    page->expand_contract_result("u-1", 0);
    page->show();
    // The window has to be on the screen before the layout is settled and the pictures are taken.
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    zv_test_lay_out();
    for (zv_splitter_panel* panel : {&page->m_live_panel, &page->m_paused_panel, &page->m_user_panel,
                                     &page->m_status_panel, &page->m_system_panel})
        QVERIFY(panel->frame && panel->handle);
    const QImage image = page->grab().toImage();
    QVERIFY(shows_something(image));
    QVERIFY(image.save(grab_folder() + "/home_monitor.png"));
    const QImage live = page->m_live_panel.frame->grab().toImage();
    QVERIFY(shows_something(live));
    QVERIFY(live.save(grab_folder() + "/home_live_panel.png"));
    // isVisible() is true only if each parent is shown too, so this also proves that the panel
    // around the label is open.
    QVERIFY(page->m_users.first().name_label->isVisible());
    QVERIFY(page->m_servers.first().mean_label->isVisible());
}

// Widgets need a QApplication, which this macro creates when the test is built with Qt Widgets.
// The variant without a user interface would not do here.
QTEST_MAIN(test_home_feed)
#include "test_home_feed.moc"
