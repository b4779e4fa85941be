// The users page's results area offscreen: the case folders (a results reply, content records and
// settings in; a dump of the area out), the filters and the heading, the detail panel's opening and the
// glow, amending, cancelling and reinstating with their replies, and the live exam panel.
#include "results_fixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDirIterator>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLineEdit>
#include <QTimer>

using namespace users;

namespace {

const QString cases_folder = QStringLiteral(ZV_SOURCE_DIR "/tests/users/results_cases");
// Stands between two result records in one reply. A field written right after it belongs to the
// record that follows, not to the one before.
const QString delim = QStringLiteral("zv_2711_result_delim");

// The text of the newest command the spy recorded, which is the signal's first argument. With
// nothing recorded it gives an empty string, so a test that expected a command fails on its
// comparison instead of reading the last element of an empty list.
QString last_command(const QSignalSpy& commands)
{
    return commands.isEmpty() ? QString() : commands.last().at(0).toString();
}

// A page logged on as the viewer, the contents stored, showing user number shown with its results.
struct results_page
{
    // The fixture has to stay declared before the reference: members are initialised in the order
    // of their declaration, and page is bound to what fixture.m_page points at.
    page_fixture fixture;
    zv_page_users& page;

    // The steps build on each other: the user and the contents are stored, then the viewer logs
    // on, then the user is chosen, and last the reply for that same user comes in. A null reply,
    // such as QString(), means that no reply arrives at all, which leaves the results area as the
    // choice of the user made it; the tests of the live panel start from there.
    results_page(int viewer, const QString& rights, const QStringList& contents, const QString& reply,
                 int shown = 1, const QString& settings = QString(), const QString& user_extra = QString())
        : page(*fixture.m_page)
    {
        // The extra fields of user 1 come first, so that they win.
        fixture.add(user_record(1, "amy", "Amy", "Archer", 1,
                                user_extra + item("user_groups", "<g>" + zvid("ug", 1) + "</g>")));
        for (const QString& content : contents)
            fixture.m_contents->amend_record(content);
        fixture.log_on(viewer, rights, settings + result_settings());
        page.view_button_slot(zvid("u", shown));
        if (!reply.isNull())
            page.data_available_slot("individual_results", item("zvid", zvid("u", shown)) + reply);
        finish_animations(page);
    }

    // A panel's display with its detail rows, which the page builds when the panel first opens.
    s_result_display& display(int index)
    {
        // Tests call this again for a panel that is already built or open and go on using the
        // widgets they got before. The result is a reference into the page's own list, so it holds
        // until a new listing changes that list.
        page.build_result_details(index);
        return page.m_result_displays[index];
    }
    void click(QWidget* link)
    {
        // The signal is emitted directly with the label's own link, without a mouse event, so it
        // works on a page that was not shown. A widget that is no zv_label fails the check, but
        // QVERIFY leaves just this helper and the calling test runs on.
        auto* label = qobject_cast<zv_label*>(link);
        QVERIFY(label);
        emit label->clicked(label->m_link);
    }
};

const QString course = zvid("c", 10);
const QString exam = zvid("c", 11);

// The smallest content list that a result can refer to: a single exam. The access text goes into
// its record and carries the candidate settings that some tests need.
QStringList one_exam(const QString& access = QString())
{
    return {content_record(exam, "Final exam", 1, access)};
}

} // namespace

// Qt Test runs the private slots in the order they are declared here. A slot whose name ends in
// _data is not a test of its own: it fills the table for the slot of the same name, which then
// runs once for each row.
class test_users_results : public QObject
{
    Q_OBJECT

private slots:
    void lists_each_case_folder_data();
    void lists_each_case_folder();
    void filters_by_the_date_range_data();
    void filters_by_the_date_range();
    void sets_the_range_from_the_shortcut();
    void builds_the_attempt_rows_data();
    void builds_the_attempt_rows();
    void counts_the_confidence_ratings_data();
    void counts_the_confidence_ratings();
    void opens_and_closes_a_detail_panel_and_glows();
    void sends_an_amendment_data();
    void sends_an_amendment();
    void amends_only_the_percentage_of_a_level_the_content_does_not_describe();
    void fills_in_an_external_amend_call();
    void applies_the_amend_reply_in_place();
    void sends_a_cancellation_data();
    void sends_a_cancellation();
    void swaps_the_links_on_the_cancel_reply();
    void builds_and_takes_down_the_live_panel();
    void reads_the_live_progress_data();
    void reads_the_live_progress();
    void offers_the_force_links_by_rights_data();
    void offers_the_force_links_by_rights();
    void asks_before_forcing();
    void grabs_an_opened_result_panel();
    void lists_in_slices_and_a_new_reply_replaces_a_listing_midway();
    void draws_the_live_texts_clear_of_each_other();
};

// ---- Case folders -------------------------------------------------------------------------------------

void test_users_results::lists_each_case_folder_data()
{
    QTest::addColumn<QString>("folder");
    // Each folder becomes a row named after it, so a new case needs a new folder and no new code.
    QDirIterator folders(cases_folder, QDir::Dirs | QDir::NoDotAndDotDot);
    QStringList names;
    while (folders.hasNext())
        names << folders.next();
    // The iterator gives the folders in no fixed order; sorting keeps the rows in the same order
    // on each machine.
    names.sort();
    // Without this check a wrong or empty cases folder would leave the test with no case to
    // compare.
    QVERIFY(!names.isEmpty());
    for (const QString& name : qAsConst(names))
        QTest::newRow(qPrintable(QFileInfo(name).fileName())) << name;
}

// Builds a page from input.txt, opens the panels the case names and compares the dump of the area
// with expected.txt. A case may leave fields out: the viewer is then 5 and the shown user is
// number 1.
void test_users_results::lists_each_case_folder()
{
    QFETCH(QString, folder);
    zv_string input;
    QVERIFY(input.load_file(folder + "/input.txt"));
    QStringList contents;
    // The position is carried from call to call, so that each call goes on behind the content
    // found before. The first empty answer ends the loop, so an empty content in the middle of a
    // list would hide those after it.
    long long position = 0;
    const zv_string content_list(input.get_string("contents"));
    for (QString content = content_list.get_from_list(position, "content"); !content.isEmpty();
         content = content_list.get_from_list(position, "content"))
        contents << content;
    results_page made(int(input.get_int("viewer", 5)), input.get_string("rights"), contents,
                      input.get_string("reply").trimmed(), int(input.get_int("shown", 1)),
                      input.get_string("settings"), input.get_string("user"));
    // The open field names panels by their ids with commas between them, such as 0,2. Empty parts
    // are skipped, so a case without the field opens nothing. The animations are finished after
    // each opening, so the next one starts from a settled area.
    for (const QString& link : input.get_string("open").split(',', Qt::SkipEmptyParts)) {
        // The slot is called by its name in a string, which the compiler does not check: after a
        // rename this still builds, and the call then fails at run time and leaves the panel
        // closed.
        made.page.metaObject()->invokeMethod(&made.page, "individual_result_expand", Q_ARG(QString, link));
        finish_animations(made.page);
    }
    const QString dump = dump_results(made.page);
    const QString expected_file = folder + "/expected.txt";
    // With this variable set, the run writes its own dump as the expected file and then compares
    // the dump with it. Such a run says nothing about the area, so the changed files have to be
    // read before they are kept.
    if (qEnvironmentVariableIsSet("ZV_USERS_WRITE_CASES")) {
        // The file object ends with this block, which flushes and closes the file before it is
        // opened again for reading below.
        QFile out(expected_file);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(dump.toUtf8());
    }
    QFile in(expected_file);
    QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(expected_file));
    const QStringList want = QString::fromUtf8(in.readAll()).split('\n');
    const QStringList got = dump.split('\n');
    // Comparing line by line makes a failure name the first line that differs. The loop runs to
    // the longer of the two lists, and value() gives an empty string past the end, so a missing or
    // an extra line with text in it fails as well.
    for (int i = 0; i < qMax(want.size(), got.size()); ++i)
        QCOMPARE(got.value(i), want.value(i));
}

// ---- Filters ------------------------------------------------------------------------------------------

void test_users_results::filters_by_the_date_range_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("heading_end");
    QTest::addColumn<QStringList>("shown");
    // The heading begins with the same words for all ranges; a part that names the bounds follows
    // where there are bounds to name. The open range, 1 January 2000 to 1 January 2100, names
    // none.
    const QString all = text("results_display_label_all_results");
    QTest::newRow("open range") << "20000101"
                                << "21000101" << all << QStringList{"r-1", "r-2", "r-3"};
    // The start bound is midnight of its day: r-1 begins at 23:59:59 on 28 February and drops out,
    // while r-2 begins at 00:00:00 on 1 March and stays.
    QTest::newRow("since a day, from midnight")
        << "20050301"
        << "21000101" << all + text("results_display_label_since").replace("__start_date__", "01.03.2005")
        << QStringList{"r-2", "r-3"};
    // The end bound is held against the end of a result and covers its whole day. r-2 ends at
    // 23:59:59 on 30 June and stays; r-3 starts at noon on that day but ends at midnight after it,
    // so it drops out.
    QTest::newRow("a start before 2000 is not named")
        << "19991231"
        << "20100630" << all + text("results_display_label_up_to").replace("__end_date__", "30.06.2010")
        << QStringList{"r-1", "r-2"};
    // Both bounds at work: r-1 falls to the start bound and r-3 to the end bound, which leaves r-2
    // alone.
    QTest::newRow("both ends") << "20050301"
                               << "20100630"
                               << all + text("results_display_label_from_to")
                                            .replace("__start_date__", "01.03.2005")
                                            .replace("__end_date__", "30.06.2010")
                               << QStringList{"r-2"};
}

// The range comes in through the settings here and not through the date fields. In the reply, the
// end_time after a delimiter stands in front of the fields of the record that follows, so r-2 and
// r-3 get an end of their own, while r-1 keeps the one its record is made with.
void test_users_results::filters_by_the_date_range()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, heading_end);
    QFETCH(QStringList, shown);
    // r-1 starts a second before the 1 March 2005 bound; r-2 ends at 23:59:59 on 30 June 2010, r-3 a
    // second later.
    const QString reply =
        result_record("r-1", exam, 5000, 2, "20050228235959") + delim + item("end_time", "20100630235959") +
        result_record("r-2", exam, 6000, 2, "20050301000000") + delim + item("end_time", "20100701000000") +
        result_record("r-3", exam, 7000, 2, "20100630120000");
    results_page made(5, QString(), one_exam(), reply, 1,
                      item("results_display_start_range", start) + item("results_display_end_range", end));
    QCOMPARE(made.page.m_results_heading->text(), " " + text("results_display_label_text") + heading_end);
    QStringList ruids;
    for (const s_result_display& display : qAsConst(made.page.m_result_displays))
        ruids << display.ruid;
    QCOMPARE(ruids, shown);
}

void test_users_results::sets_the_range_from_the_shortcut()
{
    results_page made(5, QString(), one_exam(), result_record("r-1", exam, 5000, 2, "20260301100000"));
    zv_page_users& page = made.page;
    // The page asks this function for the current day, so a fixed day makes the range predictable.
    // It has to be replaced before the shortcut changes, because that change works out the dates.
    page.m_today = [] { return QDate(2026, 3, 10); };
    QComboBox* shortcut = page.m_results_shortcut.m_combo_box;
    // The entries are found by the value stored with them and not by their place in the list. The
    // value 7 goes back seven days from the fixed day: 10 March gives a range from 3 to 10 March,
    // which leaves out the result of 1 March.
    shortcut->setCurrentIndex(shortcut->findData("7"));
    QCOMPARE(page.m_results_start_date.m_date_edit->date(), QDate(2026, 3, 3));
    QCOMPARE(page.m_results_end_date.m_date_edit->date(), QDate(2026, 3, 10));
    // Either form means that no result is listed: no entry at all, or a first entry that carries
    // no result id.
    QVERIFY(page.m_result_displays.isEmpty() || page.m_result_displays.first().ruid.isEmpty());
    // The value -1 opens the range again. The result comes back without a new reply, so the page
    // lists again from the results it already holds.
    shortcut->setCurrentIndex(shortcut->findData("-1"));
    QCOMPARE(page.m_results_start_date.m_date_edit->date(), QDate(2000, 1, 1));
    QCOMPARE(page.m_results_end_date.m_date_edit->date(), QDate(2100, 1, 1));
    QCOMPARE(page.m_result_displays.first().ruid, QString("r-1"));

    // A read-only viewer's filters do nothing: the area keeps the range of the settings.
    results_page locked(5, item("read_only", "1"), one_exam(),
                        result_record("r-1", exam, 5000, 2, "20260301100000"));
    // The index is looked up in the first page's shortcut, which works because both pages fill
    // theirs alike. Had the change been taken up, the start date would have moved away from 1
    // January 2000.
    locked.page.m_results_shortcut.m_combo_box->setCurrentIndex(shortcut->findData("7"));
    QCOMPARE(locked.page.m_results_start_date.m_date_edit->date(), QDate(2000, 1, 1));
}

// ---- Detail rows ---------------------------------------------------------------------------------------

namespace {

// Makes the pause and resume entries of one attempt, numbered from 0, with ten minutes for a
// pause. With a count of 2 and last_resumed false it gives pause_0, resume_0 and pause_1, an
// attempt that was still paused at its end.
QString pause_entries(int count, bool last_resumed)
{
    QString text;
    for (int n = 0; n < count; ++n) {
        text += item("pause_" + QString::number(n), item("pause_time", "20200101101000"));
        // A pause that another one follows must have been resumed; the last one gets its resume on
        // request. For a count of 2 and n of 1, 1 + 1 is not below 2, so last_resumed decides.
        if (n + 1 < count || last_resumed)
            text += item("resume_" + QString::number(n), item("resume_time", "20200101102000"));
    }
    return text;
}

// The row of the grid that a widget stands in, or -1 if the grid does not hold it, which matches
// none of the rows expected below. The other three values are asked for because getItemPosition
// fills in all four.
int row_of(const s_result_display& display, QWidget* widget)
{
    int row = -1, column = 0, rows = 0, columns = 0;
    const int index = display.grid->indexOf(widget);
    if (index >= 0)
        display.grid->getItemPosition(index, &row, &column, &rows, &columns);
    return row;
}

} // namespace

void test_users_results::builds_the_attempt_rows_data()
{
    QTest::addColumn<QString>("pause_info");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<int>("pauses");
    QTest::addColumn<int>("ended_row");
    // The duration with its three parts apart, as the test's own template shows them. A duration
    // taken from the reply keeps its digits, so 05 stays 05, while one worked out from the times
    // has plain numbers, such as 0 for the seconds.
    QTest::addColumn<QString>("duration_text");
    // A duration that is not hours:minutes:seconds is taken from the start and the end.
    QTest::newRow("never paused") << ""
                                  << "1:05:30" << 0 << 11 << "1|05|30";
    // The first pause is complete and counts as one; the second has no end. The expected row fits
    // two grid rows for a complete pause and one for an open pause: 11 + 2 + 1 = 14. The text 45
    // lacks two parts, so the duration comes from the times, and the paused minutes are not taken
    // off it.
    QTest::newRow("second pause not resumed") << pause_entries(2, false) << "45" << 1 << 14 << "13|50|0";
    // Pauses are read from number 0 upwards, so a reply that starts with pause_1 lists none, and
    // the end of the exam stays in row 11.
    QTest::newRow("no pause 0") << item("pause_1", item("pause_time", "20200101101000")) << "" << 0 << 11
                                << "13|50|0";
    // The list stops at 100 pauses, so the last of the 101 is left out: 11 + 2 * 100 = 211. A
    // duration of four parts is refused in the same way as one that is too short.
    QTest::newRow("101 pauses") << pause_entries(101, true) << "26:3:7:9" << 100 << 211 << "13|50|0";
}

// Sets the page up step by step instead of through results_page, because the duration template has
// to be changed between the logon and the building of the rows.
void test_users_results::builds_the_attempt_rows()
{
    QFETCH(QString, pause_info);
    QFETCH(QString, duration);
    QFETCH(int, pauses);
    QFETCH(int, ended_row);
    QFETCH(QString, duration_text);
    // The duration template here shows the three parts apart.
    page_fixture fixture;
    zv_page_users& page = *fixture.m_page;
    fixture.m_contents->amend_record(one_exam().first());
    fixture.log_on(5, QString(), result_settings());
    // This must come before the detail rows are built, since they are filled from the template at
    // that moment. The bars between the parts show which number went into which place.
    page.m_spec.m_text.replace(text("duration"), "__hours__|__minutes__|__seconds__");
    page.view_button_slot(zvid("u", 1));
    page.data_available_slot("individual_results",
                             item("zvid", zvid("u", 1)) +
                                 result_record("r-1", exam, 5000, 2, "20200101100000",
                                               item("pause_info", pause_info) + item("duration", duration)));
    page.build_result_details(0);
    const s_result_display& display = page.m_result_displays.first();
    QCOMPARE(display.pauses.size(), pauses);
    QCOMPARE(row_of(display, display.ended_title), ended_row);
    // The version stands two rows below the end of the exam however many pauses come before, so
    // the rows after the pauses move down together.
    QCOMPARE(row_of(display, display.version_title), ended_row + 2);
    QCOMPARE(display.duration_value->text(), duration_text);
}

// A rating of -1 means that a screen was not rated; it counts as unrated and stays out of the
// average. Text that is no number counts on neither side.
void test_users_results::counts_the_confidence_ratings_data()
{
    QTest::addColumn<QString>("ratings");
    QTest::addColumn<QString>("average");
    QTest::addColumn<int>("rated");
    QTest::addColumn<int>("unrated");
    // The ratings 3 and 4 give 7 / 2 = 3.50 from two ratings, the two entries of -1 are the
    // unrated ones, and x is left out of both counts.
    QTest::newRow("a word is skipped") << "3,-1,4,x,-1"
                                       << "3.50" << 2 << 2;
    // With no rating there is nothing to divide by, so a dash stands in place of the average.
    QTest::newRow("none rated") << "-1,-1"
                                << "-" << 0 << 2;
    // Just -1 has the special meaning; another negative number is averaged like the rest.
    QTest::newRow("minus two is a rating") << "-2"
                                           << "-2.00" << 1 << 0;
    QTest::newRow("one rating") << "5"
                                << "5.00" << 1 << 0;
    // The sum 8 over 3 is 2.666..., which is cut to 2.66 where rounding would give 2.67.
    QTest::newRow("truncated, not rounded") << "2,3,3"
                                            << "2.66" << 3 << 0;
}

void test_users_results::counts_the_confidence_ratings()
{
    QFETCH(QString, ratings);
    QFETCH(QString, average);
    QFETCH(int, rated);
    QFETCH(int, unrated);
    results_page made(
        5, QString(), one_exam(),
        result_record("r-1", exam, 5000, 2, "20200101100000", item("screen_confidence", ratings)));
    const s_result_display& display = made.display(0);
    QCOMPARE(display.confidence_ratings_value->text(), average + " " + text("confidence_from") + " " +
                                                           QString::number(rated) + " " +
                                                           text("confidence_ratings"));
    QCOMPARE(display.confidence_unrated_value->text(), QString::number(unrated));
}

// ---- Opening and the glow ------------------------------------------------------------------------------

void test_users_results::opens_and_closes_a_detail_panel_and_glows()
{
    // The category's name comes with its markup characters as entities. The percentage comes
    // twice, as the text 75.50 and as the whole number 7550, which counts in hundredths and is
    // what the bar takes.
    const QString categories =
        item("category", item("cat_name", "Reading &amp; writing &lt;b&gt;") + item("cat_score", "3.00") +
                             item("cat_max", "4.00") + item("cat_percent", "75.50") +
                             item("cat_percent_int", "7550")) +
        "\n";
    results_page made(5, QString(), one_exam(),
                      result_record("r-1", exam, 7250, 2, "20200101100000", item("categories", categories)));
    zv_page_users& page = made.page;
    page.show();
    s_result_display& display = made.display(0);
    QCOMPARE(display.progress_bar->value(), 7250);

    // Ids that are no position do nothing.
    for (const QString& id : {QString("x"), QString("-1"), QString("1")}) {
        // The id is the position of a panel in the listing. With a single result just 0 is valid:
        // x is no number, -1 lies before the first panel and 1 behind the last.
        page.metaObject()->invokeMethod(&page, "individual_result_expand", Q_ARG(QString, id));
        QVERIFY(display.marks_title->isHidden());
    }
    // The timer is stopped first, so that finding it active after the click shows that the click
    // started it.
    page.m_glow_timer->stop();
    made.click(display.name_link);
    QVERIFY(!display.marks_title->isHidden());
    QVERIFY(page.m_glow_timer->isActive());
    QCOMPARE(page.m_glow_step, 0);
    finish_animations(page);
    // The opening raises the maximum height of the rows step by step, so the final value is tested
    // and not just whether a row is visible.
    QCOMPARE(display.marks_title->maximumHeight(), 30);
    QCOMPARE(display.spacer_labels.first()->maximumHeight(), 30);
    // The category bars go back to their own height once the opening ends.
    QCOMPARE(display.categories.first().progress_bar->maximumHeight(), 17);
    QCOMPARE(display.categories.first().progress_bar->value(), 7550);
    // The category's name as typed, in plain text.
    QCOMPARE(display.categories.first().category_name->text(), QString("Reading & writing <b>"));
    // The name contains a tag as ordinary text. A label left to detect the format by itself could
    // take it for rich text and swallow the <b>.
    QCOMPARE(display.categories.first().category_name->textFormat(), Qt::PlainText);

    // The amend panel opens by width and closes at once with the detail panel.
    made.click(display.amend_expand_link);
    QVERIFY(!display.amend_link->isHidden());
    made.click(display.name_link);
    QVERIFY(display.amend_link->isHidden());
    // Checked before the animations are finished: the detail rows are still closing and are hidden
    // when that ends, whereas the amend panel inside them had to go at the click.
    QVERIFY(!display.marks_title->isHidden());
    finish_animations(page);
    // Closing hides all of the detail widgets, while the link with the name and the result bar
    // stay, because they make up the closed line of the result.
    for (const QPointer<QWidget>& widget : qAsConst(display.detail_widgets))
        QVERIFY(widget->isHidden());
    QVERIFY(!display.name_link->isHidden() && !display.progress_bar->isHidden());

    // Twenty ticks from black to red and back; then the timer stops and every link is black. At the
    // reddest tick the link is drawn red.
    const auto colour_of = [](QWidget* widget) {
        return widget->palette().color(widget->foregroundRole()).name().mid(1);
    };
    QStringList colours;
    bool drawn_red = false;
    // The timer may have ticked while the animations ran, so the step is put back to 0. The slot
    // is then called by hand, which makes the twenty colours independent of the clock.
    page.m_glow_step = 0;
    for (int tick = 0; tick < 20; ++tick) {
        page.metaObject()->invokeMethod(&page, "link_glow_slot");
        colours << colour_of(display.name_link);
        // The eighth tick is the first to reach e00000, the reddest value: seven steps of
        // hexadecimal 20 up from black. It stays there for six ticks and goes down again in the
        // same steps.
        if (tick == 7) {
            // The palette alone does not prove what is painted, since a style sheet could override
            // it. So the link is drawn into an image and searched for one clearly red pixel; the
            // limits leave room for smoothed edges of the letters.
            const QImage drawn = display.name_link->grab().toImage();
            for (int y = 0; y < drawn.height() && !drawn_red; ++y)
                for (int x = 0; x < drawn.width() && !drawn_red; ++x) {
                    const QColor pixel = drawn.pixelColor(x, y);
                    drawn_red = pixel.red() > 150 && pixel.green() < 80 && pixel.blue() < 80;
                }
        }
    }
    QVERIFY(drawn_red);
    QCOMPARE(colours.join(','),
             QString("000000,200000,400000,600000,800000,a00000,c00000,e00000,e00000,e00000,"
                     "e00000,e00000,e00000,c00000,a00000,800000,600000,400000,200000,000000"));
    QVERIFY(!page.m_glow_timer->isActive());
    // Back at 0, the next glow starts from black again.
    QCOMPARE(page.m_glow_step, 0);
    QCOMPARE(colour_of(display.started_title), QString("000000"));
    QCOMPARE(display.name_link->styleSheet(), QString());
}

// ---- Amending ------------------------------------------------------------------------------------------

void test_users_results::sends_an_amendment_data()
{
    // The record under test has 72.5 percent and level 2, and a row differs from it in what it
    // means to change. Values equal to these are not sent.
    QTest::addColumn<double>("percent");
    QTest::addColumn<int>("level"); // the combo's item + 1; 0 for no item
    QTest::addColumn<QString>("explanation");
    QTest::addColumn<QString>("sent");    // the changes after the explanation, or empty
    QTest::addColumn<QString>("message"); // the key of the message shown, or empty
    // The percentage goes out twice, as a whole number in hundredths and as text: 65.25 gives 6525
    // and 65.25. The level is left out because it is the same as before.
    QTest::newRow("the percentage alone")
        << 65.25 << 2 << "Re-marked after appeal"
        << "<percent_int_manual>6525</percent_int_manual>\n<percent_str_manual>65.25</percent_str_manual>\n"
        << "";
    // A double cannot hold 72.57 exactly, and its product with 100 can lie just below 7257.
    // Cutting off the fraction would then send 7256.
    QTest::newRow("rounded, not truncated")
        << 72.57 << 2 << "Re-marked after appeal"
        << "<percent_int_manual>7257</percent_int_manual>\n<percent_str_manual>72.57</percent_str_manual>\n"
        << "";
    // Level 3 is the item with index 2 in the combo box. The percentage equals the stored one, so
    // neither of its two fields is sent.
    QTest::newRow("the level alone") << 72.5 << 3 << "Re-marked after appeal"
                                     << "<pass_level_manual>3</pass_level_manual>\n"
                                     << "";
    QTest::newRow("nothing changed") << 72.5 << 2 << "Re-marked after appeal"
                                     << ""
                                     << "amend_result_nothing_changed";
    // The text has 19 characters as typed, but 13 once the double spaces are made single, and the
    // length is judged after that.
    QTest::newRow("too short once simplified") << 80.0 << 2 << "a  b  c  d  e  f  g"
                                               << ""
                                               << "amend_result_explanation_missing";
    // Sixteen characters in all, of which a reader sees the six of the first word, so the padding
    // does not help it over the minimum.
    QTest::newRow("a word padded with zero-width characters")
        << 80.0 << 2 << "Appeal" + QString(5, QChar(0x200b)) + QString(5, QChar(0x2060)) << ""
        << "amend_result_explanation_missing";
    // The outer spaces are dropped and the fifteen letters that remain are enough. A whole
    // percentage goes out as 80, without decimals.
    QTest::newRow("fifteen letters between spaces")
        << 80.0 << 2 << "   abcdefghijklmno   "
        << "<percent_int_manual>8000</percent_int_manual>\n<percent_str_manual>80</percent_str_manual>\n"
        << "";
    // Long enough, but refused for its tags, with the same message as an explanation that is
    // missing.
    QTest::newRow("markup") << 80.0 << 2 << "Re-marked <b>after</b> appeal"
                            << ""
                            << "amend_result_explanation_missing";
}

// Fills in the amend panel, clicks its link and expects either one complete command or no command
// and one message. The starting values of the fields are checked first, because the rows rely on
// them to tell what has changed.
void test_users_results::sends_an_amendment()
{
    QFETCH(double, percent);
    QFETCH(int, level);
    QFETCH(QString, explanation);
    QFETCH(QString, sent);
    QFETCH(QString, message);
    results_page made(5, QString(), one_exam(), result_record("r-1", exam, 7250, 2, "20200101100000"));
    zv_page_users& page = made.page;
    s_result_display& display = made.display(0);
    QVERIFY(display.amend_percent_spin);
    QCOMPARE(display.amend_percent_spin->value(), 72.5);
    QCOMPARE(display.amend_pass_level_combo->currentIndex(), 1);
    display.amend_percent_spin->setValue(percent);
    display.amend_pass_level_combo->setCurrentIndex(level - 1);
    display.amend_explanation_edit->setText(explanation);
    // The spies are set up after the page has been built and filled, so they count just what the
    // click causes.
    QSignalSpy commands(&page, &zv_page_users::call_to_connection_signal);
    QSignalSpy messages(&page, &zv_page_users::msg_display);
    made.click(display.amend_link);
    if (sent.isEmpty()) {
        QCOMPARE(commands.count(), 0);
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.first().at(0).toString(), text(message));
        return;
    }
    QCOMPARE(commands.count(), 1);
    QCOMPARE(commands.first().at(1).toInt(), 2000);
    // The whole command is compared, so the order of its fields matters. The explanation goes out
    // simplified, not as typed.
    QCOMPARE(last_command(commands), "<cmd>amend_result</cmd><user_id>" + zvid("u", 1) +
                                         "</user_id><ruid>r-1</ruid><amender_explanation>" +
                                         explanation.simplified() + "</amender_explanation>" + sent);
}

void test_users_results::amends_only_the_percentage_of_a_level_the_content_does_not_describe()
{
    results_page made(5, QString(), one_exam(), result_record("r-1", exam, 7250, 9, "20200101100000"));
    s_result_display& display = made.display(0);
    // The content has no level 9, so no item is selected. Counted as index + 1 this would be level
    // 0, which differs from 9 and could pass for a change; the test makes sure that no level is
    // sent in that case.
    QCOMPARE(display.amend_pass_level_combo->currentIndex(), -1);
    display.amend_percent_spin->setValue(65.25);
    display.amend_explanation_edit->setText("Re-marked after appeal");
    QSignalSpy commands(&made.page, &zv_page_users::call_to_connection_signal);
    made.click(display.amend_link);
    QCOMPARE(commands.count(), 1);
    QVERIFY(last_command(commands).endsWith(
        "<percent_int_manual>6525</percent_int_manual>\n<percent_str_manual>65.25</percent_str_manual>\n"));
    QVERIFY(!last_command(commands).contains("pass_level"));
}

// Follows an amendment for an exam whose results are also passed on to another system: the
// placeholders in the stored call are filled in, and the finished call travels inside the command
// with its host and port.
void test_users_results::fills_in_an_external_amend_call()
{
    // A candidate's external settings sit under candidate_access; the port is missing, so 80 goes.
    const QString access = item(
        "candidate_access",
        item("external_amend", "1") + item("external_id", "X 7") + item("external_host", "grades.example") +
            item("external_amend_call",
                 "/set?id=__external_id__&who=__last_name__&u=__username__&org=__org_id__&r=__ruid__&p=__"
                 "percent__&l=__pass_level__&o=__outcome__&again=__ruid__"));
    results_page made(5, QString(), one_exam(access), result_record("r-1", exam, 7250, 2, "20200101100000"),
                      1, QString(), item("last_name", "O'Brien&x=1"));
    // The id_number of this account is what __org_id__ stands for in the call, so the account has
    // to be stored before the link is clicked.
    made.fixture.m_accounts->amend_record(item("zvid", zvid("ac", 1)) + item("name", "Beta school") +
                                          item("id_number", "ORG-1"));
    s_result_display& display = made.display(0);
    // Index 2 means level 3, and the call carries both the number and the level's name, Merit. The
    // percentage is left alone, so its place in the call stays empty.
    display.amend_pass_level_combo->setCurrentIndex(2);
    display.amend_explanation_edit->setText("Moderated by the board");
    QSignalSpy commands(&made.page, &zv_page_users::call_to_connection_signal);
    made.click(display.amend_link);
    const zv_string command(last_command(commands));
    QCOMPARE(command.get_string("make_external_call"), QString("1"));
    // Each value is encoded, so that a name cannot change the call; the percentage did not change.
    QCOMPARE(command.get_string("external_amend_call"),
             QString("/set?id=X%207&who=O%27Brien%26x%3D1&u=amy&org=ORG-1&r=r-1&p=&l=3&o=Merit&again=r-1"));
    QCOMPARE(command.get_string("external_host"), QString("grades.example"));
    QCOMPARE(command.get_string("external_port"), QString("80"));
}

// Sends a failed and then a successful reply to an open panel, and checks that the stored result,
// the detail rows and the result line follow without a new listing.
void test_users_results::applies_the_amend_reply_in_place()
{
    results_page made(5, QString(), one_exam(), result_record("r-1", exam, 7250, 2, "20200101100000"));
    zv_page_users& page = made.page;
    s_result_display& display = made.display(0);
    made.click(display.name_link);
    finish_animations(page);
    QVERIFY(display.amended_title->isHidden());

    QSignalSpy messages(&page, &zv_page_users::msg_display);
    page.data_available_slot("db_amend_result", item("success", "0") + item("ruid", "r-1"));
    QCOMPARE(messages.last().at(0).toString(), text("amend_result_fail"));
    // The value -1 stands for a percentage that was not amended; a failed reply must leave it so.
    QCOMPARE(page.m_results.first().percent_int_manual, -1);

    const QString amender =
        item("in_first_name", "Dora") + item("in_last_name", "Grant") + item("in_username", "dora");
    page.data_available_slot(
        "db_amend_result", item("success", "1") + item("ruid", "r-1") + item("percent_int_manual", "8000") +
                               item("percent_str_manual", "80") + item("pass_level_manual", "x") +
                               item("amender", amender) + item("amender_explanation", "Board decision here") +
                               item("amended_date", "20240102030405"));
    // The level in the reply is the text x, which is no number and is stored as 0. The percentage
    // from the same reply is taken all the same.
    const s_result_details& result = page.m_results.first();
    QCOMPARE(result.percent_int_manual, 8000);
    QCOMPARE(int(result.pass_level_manual), 0);
    // The open panel shows the amended rows at once, and the result line and its bar follow them.
    QVERIFY(!display.amended_title->isHidden());
    QCOMPARE(display.amender_value->text(), QString("Dora Grant (dora)"));
    // The date arrives as fourteen digits, from the year to the seconds, and is shown down to the
    // minute: 20240102030405 becomes 2024-01-02 03:04.
    QCOMPARE(display.amended_date_value->text(), QString("2024-01-02 03:04"));
    // Both sentences name the old value and the new one. Level 0 has no name, so its place in the
    // second sentence stays empty.
    QCOMPARE(display.amended_changed_value->text(),
             text("percentage_changed").replace("__percent__", "72.5").replace("__percent_manual__", "80") +
                 text("pass_level_changed")
                     .replace("__pass_level__", "Pass")
                     .replace("__pass_level_manual__", ""));
    // The star marks an amended percentage in the result line, and the bar takes the amended value
    // too.
    QCOMPARE(display.percent_label->text(), QString("80* %"));
    QCOMPARE(display.progress_bar->value(), 8000);
    QVERIFY(display.amended_widgets.isEmpty());

    // The same values again are refused before anything goes.
    QSignalSpy commands(&page, &zv_page_users::call_to_connection_signal);
    // The comparison is now with the amended values and no longer with the original ones: 80
    // differs from 72.5 but equals the amended percentage, and an empty combo box matches the
    // stored level 0.
    display.amend_percent_spin->setValue(80);
    display.amend_pass_level_combo->setCurrentIndex(-1);
    display.amend_explanation_edit->setText("Board decision here");
    made.click(display.amend_link);
    QCOMPARE(commands.count(), 0);
    QCOMPARE(messages.last().at(0).toString(), text("amend_result_nothing_changed"));
}

// ---- Cancelling ----------------------------------------------------------------------------------------

void test_users_results::sends_a_cancellation_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("explanation");
    QTest::addColumn<bool>("sent");
    // The two rows lie on either side of the minimum: Cheating proven has 15 characters with its
    // space, and Cheating prove has 14.
    QTest::newRow("fifteen characters") << "cancel"
                                        << "Cheating proven" << true;
    QTest::newRow("fourteen characters") << "cancel"
                                         << "Cheating prove" << false;
    // A minimum counts what a reader sees: blanks and zero-width characters explain nothing.
    QTest::newRow("fifteen spaces") << "cancel" << QString(15, ' ') << false;
    QTest::newRow("fifteen zero-width spaces") << "cancel" << QString(15, QChar(0x200b)) << false;
    // Five letters and ten soft hyphens make fifteen characters, of which five count.
    QTest::newRow("a word padded with soft hyphens") << "cancel"
                                                     << "Cheat" + QString(10, QChar(0x00ad)) << false;
    QTest::newRow("markup in a cancel") << "cancel"
                                        << "Cheating <b>proven</b>" << false;
    // A reinstatement has no minimum length, so an empty explanation is sent.
    QTest::newRow("a reinstatement with nothing typed") << "resurrect"
                                                        << "" << true;
    // The refusal of markup holds in both directions, and one opening bracket is enough for it.
    QTest::newRow("markup in a reinstatement") << "resurrect"
                                               << "<" << false;
}

// Tests cancelling and reinstating through the same steps, because both use the same explanation
// field and the same command. To be reinstated, a result has to come in as cancelled.
void test_users_results::sends_a_cancellation()
{
    QFETCH(QString, link);
    QFETCH(QString, explanation);
    QFETCH(bool, sent);
    const bool cancel = link == "cancel";
    results_page made(
        5, QString(), one_exam(),
        result_record("r-1", exam, 7250, 2, "20200101100000", cancel ? QString() : item("cancelled", "1")));
    zv_page_users& page = made.page;
    s_result_display& display = made.display(0);
    QVERIFY(display.cancel_explanation_edit && display.resurrect_link);
    display.cancel_explanation_edit->setText(explanation);
    QSignalSpy commands(&page, &zv_page_users::call_to_connection_signal);
    QSignalSpy messages(&page, &zv_page_users::msg_display);
    // The first click opens the small panel with the explanation, the second sends. The first is
    // needed for the checks below on whether that panel is still open.
    made.click(cancel ? display.cancel_expand_link : display.resurrect_expand_link);
    made.click(cancel ? display.cancel_link : display.resurrect_link);
    if (!sent) {
        QCOMPARE(commands.count(), 0);
        QCOMPARE(messages.last().at(0).toString(), text("cancel_result_no_explanation"));
        // After a refusal the panel stays open, so the explanation can be corrected; after a
        // command has gone, it closes.
        QVERIFY(!(cancel ? display.cancel_link : display.resurrect_link)->isHidden());
        return;
    }
    // The action is 1 for a cancellation and 0 for a reinstatement.
    QCOMPARE(last_command(commands),
             "<cmd>cancel_resurrect_result</cmd><action>" + QString(cancel ? "1" : "0") + "</action><uzvid>" +
                 zvid("u", 1) + "</uzvid><ruid>r-1</ruid><explanation>" + explanation + "</explanation>");
    QCOMPARE(commands.last().at(1).toInt(), 2000);
    QVERIFY(display.cancel_link->isHidden() && display.resurrect_link->isHidden());
}

// Takes one open panel through a cancellation and back by replies alone, and checks that the
// links, the rows of the explanation and the colour of the bar follow the state of the result.
void test_users_results::swaps_the_links_on_the_cancel_reply()
{
    results_page made(5, QString(), one_exam(), result_record("r-1", exam, 7250, 3, "20200101100000"));
    zv_page_users& page = made.page;
    s_result_display& display = made.display(0);
    // The bar's colour shows the level while the result counts, here blue for level 3. It turns
    // grey on cancelling and has to return to this same blue.
    QCOMPARE(colour_of(display.progress_bar->styleSheet()), QString("0000cc"));
    made.click(display.name_link);
    finish_animations(page);
    QVERIFY(!display.cancel_expand_link->isHidden());
    QVERIFY(display.resurrect_expand_link->isHidden());

    const QString canceller =
        item("in_first_name", "Sam") + item("in_last_name", "Hughes") + item("in_username", "sam");
    page.data_available_slot("db_cancel_resurrect_result",
                             item("success", "1") + item("ruid", "r-1") + item("action", "1") +
                                 item("explanation", "Cheating proven") +
                                 item("cancel_date", "20240105060708") + item("canceller", canceller));
    QVERIFY(page.m_results.first().cancelled);
    QVERIFY(display.cancel_expand_link->isHidden());
    QVERIFY(!display.resurrect_expand_link->isHidden());
    QCOMPARE(display.cancellation_title->text(), text("cancelled_title"));
    QVERIFY(!display.cancellation_explanation_value->isHidden());
    QCOMPARE(display.cancellation_explanation_value->text(), QString("Cheating proven"));
    QCOMPARE(display.cancellation_by_value->text(), QString("Sam Hughes (sam)"));
    QCOMPARE(colour_of(display.progress_bar->styleSheet()), QString("aaaaaa"));

    // The action here is 2, not 0: it is the 1 that cancels, and both other values in this test
    // reinstate. The explanation in the reply is dropped, because a result that counts again has
    // none to show.
    page.data_available_slot("db_cancel_resurrect_result",
                             item("success", "1") + item("ruid", "r-1") + item("action", "2") +
                                 item("explanation", "ignored") + item("cancel_date", "20240106060708") +
                                 item("canceller", canceller));
    QVERIFY(!page.m_results.first().cancelled);
    QVERIFY(page.m_results.first().cancel_explanation.isEmpty());
    QVERIFY(!display.cancel_expand_link->isHidden());
    QVERIFY(display.resurrect_expand_link->isHidden());
    QCOMPARE(display.cancellation_title->text(), text("resurrected_title"));
    QVERIFY(display.cancellation_explanation_value->isHidden());
    // Hiding the row is not enough. The widgets in this list open and close with the panel, so a
    // title left in it could appear again at the next opening.
    QVERIFY(!display.detail_widgets.contains(display.cancellation_explanation_title.data()));
    QCOMPARE(display.cancellation_date_value->text(), QString("2024-01-06 06:07"));
    QCOMPARE(colour_of(display.progress_bar->styleSheet()), QString("0000cc"));

    // A failed reply changes nothing; a reply for another result shows nothing.
    QSignalSpy messages(&page, &zv_page_users::msg_display);
    // The reply has no success field at all, which is treated as a failure.
    page.data_available_slot("db_cancel_resurrect_result", item("ruid", "r-1") + item("action", "1"));
    QCOMPARE(messages.last().at(0).toString(), text("cancel_result_fail"));
    QVERIFY(!page.m_results.first().cancelled);
    page.data_available_slot("db_cancel_resurrect_result", item("success", "1") + item("ruid", "r-9"));
    // The count is still 1, from the failure before: a reply for a result that is not listed gives
    // no message, although it reports success.
    QCOMPARE(messages.count(), 1);

    // Where the marks are hidden, a reinstated bar stays grey.
    results_page hidden(5, QString(), one_exam(item("candidate_access", item("view_result", "no"))),
                        result_record("r-1", exam, 7250, 3, "20200101100000", item("cancelled", "1")));
    hidden.page.data_available_slot("db_cancel_resurrect_result", item("success", "1") + item("ruid", "r-1") +
                                                                      item("action", "0") +
                                                                      item("canceller", canceller));
    // The blue or another level colour would tell a viewer how the hidden marks turned out, so the
    // bar keeps the grey it had while cancelled.
    QCOMPARE(colour_of(hidden.display(0).progress_bar->styleSheet()), QString("aaaaaa"));
}

// ---- The live exam panel -------------------------------------------------------------------------------

void test_users_results::builds_and_takes_down_the_live_panel()
{
    results_page made(5, QString(), one_exam(), QString());
    zv_page_users& page = made.page;
    page.m_today = [] { return QDate(2026, 3, 10); };
    zv_user_result_display& live = page.m_live_result;
    QCOMPARE(live.zvid, zvid("u", 1));
    QVERIFY(live.title_label->isHidden());

    // Live data for a user who is not the one shown must not build anything.
    page.live_user_info_slot(zvid("u", 2), item("exam_status", "1"));
    QVERIFY(!live.grid);
    const QString data = item("ruid", "r-live") + item("exam_name", "Final exam") +
                         item("progress", "45.5%") + item("exam_status", "1") +
                         item("last_contact", "20260310091500") + item("logged_in", "1") +
                         item("start_time", "20260310090000") + item("c_percent", "62");
    page.live_user_info_slot(zvid("u", 1), data);
    QVERIFY(live.grid);
    QCOMPARE(live.ruid, QString("r-live"));
    QCOMPARE(live.title_label->text(), text("live_result"));
    QVERIFY(!live.title_label->isHidden());
    // The progress is read as hundredths of a percent, so 45.5% sets the bar to 4550.
    QCOMPARE(live.progress_bar->value(), 4550);
    QCOMPARE(live.exam_name_label->text(), QString("  Final exam"));
    // The status is a position in a list of texts separated by bars, counted from 0, so status 1
    // is the second text.
    QCOMPARE(live.exam_status_label->text(), text("exam_status_list").split('|').at(1));
    QCOMPARE(live.contact_label->text(), text("last_contact") + " " + text("today") + " 09:15");
    QCOMPARE(live.started_label->text(), text("started") + " 10.03.2026 09:00");
    QCOMPARE(live.percent_label->text(), text("percent_correct") + " 62");
    QCOMPARE(colour_of(live.progress_bar->styleSheet()), QString("00aa00"));

    // Updated in place; a paused exam has no pause link, yesterday's contact reads so.
    QProgressBar* bar = live.progress_bar;
    // The bar must be the same object as before: an update changes the widgets that exist and does
    // not build the panel again.
    page.live_user_info_slot(zvid("u", 1), data + item("paused", "1"));
    QCOMPARE(live.progress_bar.data(), bar);
    QCOMPARE(live.title_label->text(), text("paused_result"));
    QVERIFY(live.pause_link->isHidden() && !live.finish_link->isHidden());
    // The data are copied first, because replace changes the string it is called on and data is
    // used again below. With the day fixed at 10 March, a contact on the 9th reads as yesterday.
    page.live_user_info_slot(zvid("u", 1), QString(data).replace("20260310091500", "20260309230000"));
    QCOMPARE(live.contact_label->text(), text("last_contact") + " " + text("yesterday") + " 23:00");
    QVERIFY(!live.pause_link->isHidden());

    // The end of the exam takes the panel down and asks for the results again.
    QSignalSpy commands(&page, &zv_page_users::call_to_connection_signal);
    page.live_user_info_slot(zvid("u", 1), QString(data).replace("<exam_status>1", "<exam_status>3"));
    // The contents are gone but the panel itself remains, since later data for the same user are
    // laid out in it.
    QVERIFY(!live.grid && !live.progress_bar && !live.title_label);
    QVERIFY(live.panel);
    QCOMPARE(last_command(commands), "<cmd>editor_get_user_results</cmd><zvid>" + zvid("u", 1) + "</zvid>");
    QCOMPARE(commands.last().at(1).toInt(), 20000);
    // Later data build it again, without a heading, in the same panel.
    page.live_user_info_slot(zvid("u", 1), data);
    QVERIFY(live.grid && live.panel->layout() == live.grid);
    QVERIFY(!live.title_label);

    // Another user shown: a new panel, filled at once when that user has an exam.
    QPointer<QWidget> old_panel = live.panel;
    // The old panel is held in a QPointer, which turns null when its widget is deleted. A plain
    // pointer could by chance equal the address of the new panel.
    page.view_button_slot(zvid("u", 4));
    QVERIFY(live.panel != old_panel);
    QVERIFY(!live.panel->layout());
    page.live_user_info_slot(zvid("u", 4), data);
    QVERIFY(live.grid && live.grid->parentWidget() == live.panel);
}

void test_users_results::reads_the_live_progress_data()
{
    QTest::addColumn<QString>("progress");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("kept");
    // The sign, a space before it and a second decimal make no difference: all three spellings of
    // 45.5 give 4550. A text without digits gives 0, but the panel is still built, because the
    // status alone decides that.
    QTest::newRow("45.5%") << "45.5%" << 4550 << "1" << true;
    QTest::newRow("45.50 %") << "45.50 %" << 4550 << "2" << true;
    QTest::newRow("45.5") << "45.5" << 4550 << "2" << true;
    QTest::newRow("no digits") << "abc" << 0 << "1" << true;
    // No panel is built for a status that is 0, negative, beyond the list or missing. The value
    // column is not looked at for these rows.
    QTest::newRow("status 0") << "10" << 0 << "0" << false;
    QTest::newRow("negative status") << "10" << 0 << "-1" << false;
    QTest::newRow("status beyond the list") << "10" << 0 << "9" << false;
    QTest::newRow("no status") << "10" << 0 << "" << false;
}

void test_users_results::reads_the_live_progress()
{
    QFETCH(QString, progress);
    QFETCH(int, value);
    QFETCH(QString, status);
    QFETCH(bool, kept);
    results_page made(5, QString(), one_exam(), QString());
    zv_page_users& page = made.page;
    page.live_user_info_slot(zvid("u", 1), item("progress", progress) +
                                               (status.isEmpty() ? QString() : item("exam_status", status)));
    QCOMPARE(bool(page.m_live_result.grid), kept);
    if (kept)
        QCOMPARE(page.m_live_result.progress_bar->value(), value);
}

void test_users_results::offers_the_force_links_by_rights_data()
{
    QTest::addColumn<int>("viewer");
    QTest::addColumn<QString>("rights");
    QTest::addColumn<QString>("can_force_finish");
    QTest::addColumn<int>("shown");
    QTest::addColumn<bool>("offered");
    // The threshold is the lowest level of viewer that may force an exam. Where the setting is
    // missing a tutor, level 2, is let through; with 3 a tutor is refused and a manager, level 3,
    // is not.
    QTest::newRow("a tutor, threshold missing") << 2 << ""
                                                << "" << 1 << true;
    QTest::newRow("a tutor, threshold 3") << 2 << ""
                                          << "3" << 1 << false;
    QTest::newRow("a manager, threshold 3") << 3 << ""
                                            << "3" << 1 << true;
    // A high level is not enough by itself: a read-only viewer gets no links, and neither does a
    // viewer whose own exam is shown.
    QTest::newRow("a read-only super user") << 5 << item("read_only", "1") << "" << 1 << false;
    QTest::newRow("a super user on the own record") << 5 << ""
                                                    << "" << 95 << false;
}

void test_users_results::offers_the_force_links_by_rights()
{
    QFETCH(int, viewer);
    QFETCH(QString, rights);
    QFETCH(QString, can_force_finish);
    QFETCH(int, shown);
    QFETCH(bool, offered);
    page_fixture fixture;
    // This is the record of the viewer, which the last row shows as the user, so it has to be
    // stored before the logon.
    fixture.add(user_record(95, "me", "Me", "Myself", 5));
    fixture.log_on(viewer, rights,
                   result_settings() +
                       (can_force_finish.isEmpty() ? QString() : item("can_force_finish", can_force_finish)));
    zv_page_users& page = *fixture.m_page;
    page.start_results_of(zvid("u", shown));
    page.live_user_info_slot(zvid("u", shown), item("exam_status", "1"));
    QCOMPARE(!page.m_live_result.finish_link->isHidden(), offered);
    QCOMPARE(!page.m_live_result.pause_link->isHidden(), offered);
    // The share of correct answers has a limit of its own, which does not follow the links:
    // viewers below level 4 get an empty label even where they may force the exam.
    QCOMPARE(page.m_live_result.percent_label->text().isEmpty(), viewer < 4);
}

void test_users_results::asks_before_forcing()
{
    // Declared before the page, so it is destroyed after it and is in place for every question the
    // page asks.
    dialog_answers answers;
    results_page made(5, QString(), one_exam(), QString());
    zv_page_users& page = made.page;
    page.live_user_info_slot(zvid("u", 1), item("exam_status", "1") + item("exam_name", "Final test"));
    QSignalSpy commands(&page, &zv_page_users::call_to_connection_signal);
    QSignalSpy messages(&page, &zv_page_users::msg_display);
    // The answers are used up in this order, one for each question: the first pause is declined,
    // the second confirmed, and the finish confirmed.
    answers.buttons << QMessageBox::No << QMessageBox::Yes << QMessageBox::Yes;
    made.click(page.m_live_result.pause_link);
    QCOMPARE(commands.count(), 0);
    // Declining sends no command, but one message with an empty text goes out.
    QCOMPARE(messages.count(), 1);
    QVERIFY(messages.first().at(0).toString().isEmpty());
    QCOMPARE(answers.asked.first().title, text("application_title"));
    // The question names the shown user and the exam.
    QCOMPARE(answers.asked.first().text,
             text("force_pause_warning").replace("__exam__", "Final test").replace("__name__", "Amy Archer"));
    made.click(page.m_live_result.pause_link);
    QCOMPARE(last_command(commands), "<cmd>force_pause</cmd><zvid>" + zvid("u", 1) + "</zvid>");
    made.click(page.m_live_result.finish_link);
    QCOMPARE(last_command(commands), "<cmd>force_finish</cmd><zvid>" + zvid("u", 1) + "</zvid>");
    QCOMPARE(commands.last().at(1).toInt(), 20000);
}

// ---- A look at it ----------------------------------------------------------------------------------------

void test_users_results::grabs_an_opened_result_panel()
{
    const QString pauses =
        item("pause_info", item("pause_0", item("inst_fname", "Terry") + item("inst_lname", "Evans") +
                                               item("pause_time", "20200101101000")) +
                               item("resume_0", item("resume_time", "20200101102000")));
    const QString categories =
        item("category", item("cat_name", "Reading") + item("cat_score", "3.00") + item("cat_max", "4.00") +
                             item("cat_percent", "75.50") + item("cat_percent_int", "7550")) +
        "\n";
    results_page made(
        5, QString(),
        {content_record(course, "Spring course", 0, item("linked_content", "<c>" + exam + "</c>")),
         content_record(exam, "Final exam", 1)},
        result_record("r-1", exam, 7250, 2, "20200101100000",
                      pauses + item("categories", categories) + item("duration", "1:05:30") +
                          item("total", "29.00") + item("max", "40.00") + item("min", "0.00")) +
            delim + result_record("r-2", exam, 3500, 1, "20200201100000"));
    zv_page_users& page = made.page;
    page.resize(1000, 1400);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // No panel has its detail rows until it opens, and opening one builds its own alone.
    for (const s_result_display& closed : qAsConst(page.m_result_displays))
        QVERIFY(!closed.details_built && !closed.marks_title && closed.detail_widgets.isEmpty());
    made.click(page.m_result_displays.at(0).name_link);
    QVERIFY(!page.m_result_displays.at(1).details_built);
    finish_animations(page);
    const s_result_display& display = made.display(0);
    QVERIFY(display.marks_title->isVisible());
    QCOMPARE(display.marks_title->maximumHeight(), 30);
    QCOMPARE(display.progress_bar->value(), 7250);
    // Asking for the second display builds its rows now, which is why the check that it was
    // unbuilt comes earlier. Built rows stay hidden until the panel is opened.
    QVERIFY(made.display(1).marks_title->isHidden());

    const QString folder = QStringLiteral(ZV_BINARY_DIR "/tests/users_grabs/");
    QDir().mkpath(folder);
    QWidget* area = page.m_results_heading->parentWidget();
    // The area takes the size its contents ask for, so the picture shows all of it and not just
    // what fits in the window.
    area->adjustSize();
    const QImage image = area->grab().toImage();
    QVERIFY(image.save(folder + "result_panel_open.png"));
    // The opened panel is drawn in full: it is far taller than the closed one below it.
    QVERIFY(display.panel->height() > 3 * made.display(1).panel->height());
}

// A listing longer than a slice: the first slice at once, the rest from the event loop, complete and
// in the order of a listing made at once; a reply that comes while panels are still being made
// replaces the listing, and nothing of the old one is left.
void test_users_results::lists_in_slices_and_a_new_reply_replaces_a_listing_midway()
{
    const QStringList contents = {
        content_record(course, "Spring course", 0,
                       item("linked_content", "<c>" + exam + "</c><c>" + zvid("c", 12) + "</c>")),
        content_record(exam, "Final exam", 1), content_record(zvid("c", 12), "Mid-term", 1),
        content_record(zvid("c", 13), "Extra quiz", 1), content_record(zvid("c", 14), "Never taken", 1)};
    QStringList first_results;
    QStringList second_results;
    // The nine results go in turn to the exams 11, 12 and 13, three each, on the first nine days
    // of January. The day is a single digit behind a fixed 0, so the loop cannot go beyond nine.
    // The second reply takes the five with an even number and other ids, so anything left over
    // from the first would be noticed.
    for (int r = 0; r < 9; ++r) {
        const QString cid = zvid("c", 11 + r % 3);
        const QString start = "2020010" + QString::number(1 + r) + "100000";
        first_results << result_record("r-" + QString::number(r), cid, 1000 * r, 1 + r % 3, start);
        if (r % 2 == 0)
            second_results << result_record("s-" + QString::number(r), cid, 900 * r, 1 + r % 2, start);
    }
    const QString first = first_results.join(delim);
    const QString second = second_results.join(delim);
    auto at_once = [&](const QString& reply) {
        results_page made(5, QString(), contents, QString());
        // A slice of 0 lists everything in one go. Its order and dump are the measure for the
        // listings made in slices, and it has to be set before the reply comes in.
        made.page.m_results_slice = 0;
        made.page.data_available_slot("individual_results", item("zvid", zvid("u", 1)) + reply);
        finish_animations(made.page);
        QStringList ruids;
        for (const s_result_display& display : qAsConst(made.page.m_result_displays))
            ruids << display.ruid;
        return qMakePair(ruids, dump_results(made.page));
    };
    const auto first_at_once = at_once(first);
    const auto second_at_once = at_once(second);
    // More than six entries mean that slices of three need at least three rounds, which leaves a
    // middle in which the second reply can arrive.
    QVERIFY(first_at_once.first.size() > 6);

    results_page made(5, QString(), contents, QString());
    zv_page_users& page = made.page;
    page.m_results_slice = 3;
    QSignalSpy listed(&page, &zv_page_users::results_listed);
    auto ruids = [&page] {
        QStringList shown;
        for (const s_result_display& display : qAsConst(page.m_result_displays))
            shown << display.ruid;
        return shown;
    };
    auto settled = [&page] {
        // Widgets marked for later deletion may still be there after ordinary event processing.
        // Deleting them here keeps remains of the old listing from mattering to the dump.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        finish_animations(page);
        return dump_results(page);
    };
    page.data_available_slot("individual_results", item("zvid", zvid("u", 1)) + first);
    QVERIFY(page.results_listing());
    // The slot has returned and the event loop has not run yet: the first three panels are there,
    // already in their final order, and the listing still counts as under way.
    QCOMPARE(ruids(), first_at_once.first.mid(0, 3));
    QTRY_COMPARE_WITH_TIMEOUT(listed.size(), 1, 20000);
    QVERIFY(!page.results_listing());
    QCOMPARE(ruids(), first_at_once.first);
    QCOMPARE(settled(), first_at_once.second);

    // The first listing again, and while its panels are being made the second reply comes.
    page.data_available_slot("individual_results", item("zvid", zvid("u", 1)) + first);
    // One round of events lets the listing get further without completing it; the next line makes
    // sure that it is still under way, or the second reply would not interrupt anything.
    QCoreApplication::processEvents();
    QVERIFY(page.results_listing());
    page.data_available_slot("individual_results", item("zvid", zvid("u", 1)) + second);
    QTRY_COMPARE_WITH_TIMEOUT(listed.size(), 2, 20000);
    // Leaves time for a step of the replaced listing that might still be waiting. The count must
    // stay at 2, one for the first complete listing and one for the second reply, so the replaced
    // listing does not report an end.
    QTest::qWait(20);
    QCOMPARE(listed.size(), 2);
    QCOMPARE(ruids(), second_at_once.first);
    QCOMPARE(settled(), second_at_once.second);
}

// The live bar's own text and the labels laid over the bar share no pixel column: a read-only viewer,
// so the force links of the row below take no width, and a long exam name.
void test_users_results::draws_the_live_texts_clear_of_each_other()
{
    results_page made(5, item("read_only", "1"), one_exam(), QString());
    zv_page_users& page = made.page;
    page.m_today = [] { return QDate(2026, 3, 10); };
    page.resize(1000, 900);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    zv_user_result_display& live = page.m_live_result;
    page.live_user_info_slot(zvid("u", 1), item("ruid", "r-live") + item("exam_name", "Biology spring quiz") +
                                               item("progress", "43.25%") + item("exam_status", "1") +
                                               item("last_contact", "20260310091500") +
                                               item("logged_in", "1") + item("start_time", "20260310090000"));
    QVERIFY(live.finish_link->isHidden());
    // Lets the layout settle, since the positions measured below are those of the widgets as they
    // stand on the page.
    QApplication::processEvents();
    QProgressBar* bar = live.progress_bar;
    QVERIFY(bar->isVisible());

    // Where the bar's text is drawn: the columns in which the bar differs from itself without text.
    const QImage with_text = bar->grab().toImage();
    const QString format = bar->format();
    // An empty format makes the bar draw everything except its text, so whatever differs between
    // the two pictures is the text. The format is put back at once, because the saved picture of
    // the panel should show it.
    bar->setFormat(QString());
    const QImage without_text = bar->grab().toImage();
    bar->setFormat(format);
    int first = -1;
    int last = -1;
    // One differing pixel is enough to count a column, so the search goes on to the next column.
    // The first hit sets first, and later ones move last to the right.
    for (int x = 0; x < with_text.width(); ++x) {
        for (int y = 0; y < with_text.height(); ++y) {
            if (with_text.pixel(x, y) != without_text.pixel(x, y)) {
                first = first < 0 ? x : first;
                last = x;
                break;
            }
        }
    }
    // If the bar drew no text, first and last would both stay -1 and the comparisons below would
    // pass without testing anything.
    QVERIFY2(first >= 0, "the bar draws no text");
    QDir().mkpath(QStringLiteral(ZV_BINARY_DIR "/tests/users_grabs"));
    QVERIFY(live.panel->grab().save(QStringLiteral(ZV_BINARY_DIR "/tests/users_grabs/live_panel.png")));
    for (QLabel* label :
         {live.exam_name_label.data(), live.exam_status_label.data(), live.contact_label.data()}) {
        // The label's left edge is converted to the bar's own coordinates, in which the image
        // columns are counted too. This takes one image column for one widget pixel, as at a
        // device pixel ratio of 1.
        const int left = label->mapTo(bar->parentWidget(), QPoint(0, 0)).x() - bar->x();
        // The right edge is that of the text and not of the label, since a label may be wider than
        // what it shows, and its empty part may lie over the bar's text.
        const int right = left + label->fontMetrics().horizontalAdvance(label->text());
        QVERIFY2(right < first || left > last,
                 qPrintable(label->text() + QStringLiteral(": %1..%2 against the bar's text %3..%4")
                                                .arg(left)
                                                .arg(right)
                                                .arg(first)
                                                .arg(last)));
    }
}

// Supplies the main function with an application object and runs the class. The moc file is
// included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(test_users_results)
#include "test_users_results.moc"
