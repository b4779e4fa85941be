// The stand-in station's report figures over results in the form marking writes them: an attempt
// marked by the marking engine, as its final result and as the stored record, gives the figures worked
// out by hand and the same as the fixtures' writer; amendments and cancellations as stored; shares that
// add up to 100, figures that cannot be computed, sums beyond 32 bits, negative marks, correlations
// without spread, rows in screen order, names as stored and user text in report HTML.
#include "../marking/marking_log.h"
#include "station_report_figures.h"
#include "zv_exam_calc.h"

#include <QFile>
#include <QTextDocument>
#include <QtTest>

namespace {

// The macro is joined to its neighbours while compiling, so it has to be a string literal. The
// trailing slash stays because input() appends a bare file name to this.
const QString case_folder = QStringLiteral(ZV_SOURCE_DIR "/tests/marking/cases/totals_and_categories/");
// Expected wherever a figure has no value. The comparisons are exact, so a hyphen or a zero in its
// place fails.
const QString dash = QString::fromUtf8("\u2013");

// The value goes in unescaped. That lets calls nest to build a tree, and it means text with markup
// characters has to be passed already escaped.
QString item(const QString& key, const QString& value)
{
    return "<" + key + ">" + value + "</" + key + ">";
}

// An attempt of one user at version 0 whose screens score as given, out of the given maxima.
s_report_result result(const QString& user, const QString& ruid, const QList<qint64>& scores,
                       const QList<qint64>& maxima, const QList<int>& seen = {})
{
    // Everything but the screens is fixed, so two results differ only by user, ruid, scores and
    // what was seen. No pass level is set here; a test that needs one sets it on the finished
    // record.
    s_marked_attempt marked;
    marked.ruid = ruid;
    marked.cid = "c-1";
    marked.start_time = "20240301100000";
    marked.end_time = "20240301103000";
    // The maxima are read by the index of the score, so that list must be at least as long as the
    // scores. In the aggregate the maximum comes first and the score last, with a minimum of 0
    // between them.
    for (int n = 0; n < scores.size(); ++n) {
        marked.screens << s_screen_mark{maxima.at(n), 0, scores.at(n)};
        // Without a list of its own the attempt saw every screen in order: three scores give 0, 1,
        // 2. An attempt that saw nothing therefore cannot be asked for, since an empty list means
        // all.
        if (seen.isEmpty())
            marked.seen << n;
    }
    if (!seen.isEmpty())
        marked.seen = seen;
    return {user, zv_string(station_report_figures::marked_result(marked))};
}

// The current version 0 is the version that result() leaves its attempts at, so they land in the
// group of the current version. Passing an empty string leaves an empty pass_category element,
// which is how a test gets an exam without levels.
zv_string exam(const QString& levels = item("level_1",
                                            item("pass", "1") + item("result_description", "Pass")))
{
    return zv_string(item("name", "Exam") + item("current_version", "0") + item("pass_category", levels));
}

// Hands back the named element as a text of its own, so that the tests can ask for short keys such
// as percent_correct.figure. A key that leads nowhere shows up as a failed comparison in the
// caller.
zv_string group(const QString& summary, const QString& key = "current_version.all_attempts")
{
    return zv_string(zv_string(summary).get_string(key));
}

QString input(const QString& name)
{
    QFile file(case_folder + name);
    // An unreadable file gives a null string and no message of its own; the test then fails at the
    // first comparison that needs the content.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QString text = QString::fromUtf8(file.readAll());
    // Takes off one line feed at the end, which belongs to the text file and not to the value. A
    // second one would stay and count as data.
    if (text.endsWith('\n'))
        text.chop(1);
    return text;
}

// The cells of the first table of an HTML fragment, one a line.
QStringList cells(const QString& html)
{
    // The document is laid out as a reader would see it, with entities resolved and tags gone, and
    // every table cell is a block and so a line. Tests then address cells by position, which holds
    // only while no cell contains a line break.
    QTextDocument document;
    document.setHtml(html);
    return document.toPlainText().split('\n');
}

} // namespace

class test_report_figures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { use_temporary_home(); }
    void reads_what_the_marking_engine_writes();
    void reads_amendments_and_cancellations_as_stored_data();
    void reads_amendments_and_cancellations_as_stored();
    void shares_add_up_to_a_hundred_data();
    void shares_add_up_to_a_hundred();
    void shows_a_dash_where_nothing_can_be_computed();
    void sums_beyond_32_bits_and_keeps_negative_figures();
    void rounds_exact_halves_from_the_hundredths_data();
    void rounds_exact_halves_from_the_hundredths();
    void analyses_screens_in_screen_order_without_spread();
    void sends_names_as_stored_and_escapes_user_text_in_reports();
};

// Carries one attempt along three routes, the engine's final result, its stored record and the
// fixtures' writer, and demands equal reports from all. The figures themselves are checked once,
// on the first route; the equalities at the end extend them to the other two.
void test_report_figures::reads_what_the_marking_engine_writes()
{
    // A finished attempt of three screens and three score categories, marked by the engine.
    zv_exam_calc engine(nullptr);
    s_individual_result attempt;
    engine.populate_result(attempt, input("attempt.txt"));
    attempt.screens_info = zv_string(input("screens_info.txt"));
    attempt.result = zv_string(input("result.txt"));
    s_user_details user;
    user.zvid = "u-7";
    QCOMPARE(engine.calc_result(false, attempt, user), QString("u-7"));
    // Taken before the attempt is handed to prepare_for_database, so that the two forms are
    // compared as separate texts.
    const zv_string final_result = attempt.final_result;
    const zv_string stored(engine.prepare_for_database(attempt));
    QVERIFY(stored.get_string("screen_scores").isEmpty()); // packed in zv_compressed

    // The same attempt as the fixtures write it.
    s_marked_attempt marked;
    marked.ruid = "r-case";
    marked.cid = "c-100";
    marked.content_version = 3;
    // The scores add up to 7.50 + 5.00 + 0 = 12.50, but the maxima to 18.00, while the attempt
    // counts out of 15.00. That is why total and max are given outright below, with own_totals
    // set.
    marked.screens = {{1000, 0, 750}, {500, 0, 500}, {300, 0, 0}};
    marked.seen = {0, 1, 2};
    marked.categories = {{"Alpha", 750, 1000, 0}, {"Empty", 0, 0, 0}, {"Both", 1250, 1500, 0}};
    marked.own_totals = true;
    marked.total = 1250;
    marked.max = 1500;
    marked.pass_level = 1;
    marked.start_time = "20261216100000";
    marked.end_time = "20261216101500";
    const zv_string written(station_report_figures::marked_result(marked));

    // Version 3 is current. By hand: 12.50 of 15.00 is 83.3 %; Alpha 7.50 of 10.00; Empty has no
    // maximum; Both 12.50 of 15.00. Level 1 is no pass.
    const zv_string content(
        item("name", "Totals case") + item("current_version", "3") +
        item("pass_category", item("level_1", item("pass", "0") + item("result_description", "Not yet"))));
    const QString from_final = station_report_figures::summary(content, {{"u-7", final_result}}, zv_string());
    const zv_string all = group(from_final);
    QCOMPARE(all.get_string("percent_correct.figure"), QString("83.3%"));
    // The bar keeps the percentage in hundredths: 1250 of 1500 is 83.33 %, hence 8333, while the
    // figure beside it is rounded to one decimal.
    QCOMPARE(all.get_string("percent_correct.bar"), QString("8333"));
    // One finished result below the pass gives a rate of zero. A dash here would mean that there
    // was no result to judge.
    QCOMPARE(all.get_string("pass_rate.figure"), QString("0.0%"));
    QCOMPARE(all.get_string("num_results"), QString("1"));
    QStringList categories;
    long long position = 0;
    const zv_string list(all.get_string("screen_categories"));
    // The position moves on past each item that is returned, and an empty string ends the list.
    // Both calls must share the same variable, or the loop would read the first item for ever.
    for (QString line = list.get_from_list(position, "screen_cat"); !line.isEmpty();
         line = list.get_from_list(position, "screen_cat"))
        categories << zv_string(line).get_string("label") + " " + zv_string(line).get_string("figure");
    QCOMPARE(categories, (QStringList{"Alpha 75.0%", "Empty " + dash, "Both 83.3%"}));

    const QString analysis = station_report_figures::question_analysis(content, {{"u-7", final_result}});
    // Five lines come before the first row, then each screen fills four cells, so twelve lines
    // cover the three screens. The last cell of each is a dash because a single result has no
    // spread to correlate.
    QCOMPARE(cells(zv_string(analysis).get_string("version_3")).mid(5, 12),
             (QStringList{"Screen 1", "1", "75.0%", dash, "Screen 2", "1", "100.0%", dash, "Screen 3", "1",
                          "0.0%", dash}));
    // The stored record and the fixtures' form give the same reports as the final result.
    QCOMPARE(station_report_figures::summary(content, {{"u-7", stored}}, zv_string()), from_final);
    QCOMPARE(station_report_figures::summary(content, {{"u-7", written}}, zv_string()), from_final);
    QCOMPARE(station_report_figures::question_analysis(content, {{"u-7", stored}}), analysis);
    QCOMPARE(station_report_figures::question_analysis(content, {{"u-7", written}}), analysis);
    // Only these keys are held against each other, as the two writers need not agree on the rest
    // of the record.
    for (const char* key : {"total", "max", "min", "percent_int", "content_version", "screen_scores",
                            "screen_number_list", "start_time", "end_time"})
        QCOMPARE(written.get_string(key), final_result.get_string(key));
}

void test_report_figures::reads_amendments_and_cancellations_as_stored_data()
{
    // The fields are a flat list of key and value in turn, laid over a record that is otherwise
    // the same in every row. Average and pass rate are expected as shown text, the last two
    // columns as numbers of results.
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("average");
    QTest::addColumn<QString>("pass_rate");
    QTest::addColumn<int>("counted");
    QTest::addColumn<int>("cancellations");
    // The result scores 80 of 100 at level 1, which passes.
    QTest::newRow("as marked") << QStringList{} << "80.0%"
                               << "100.0%" << 1 << 0;
    // The value -1 stands for no amendment, so the marked 80 % and level 1 have to come through.
    QTest::newRow("not amended, -1") << QStringList{"percent_int_manual", "-1", "pass_level_manual", "-1"}
                                     << "80.0%"
                                     << "100.0%" << 1 << 0;
    // An amendment that does not parse, or is empty, must not be read as zero: the marked figures
    // stay.
    QTest::newRow("amendment not a number")
        << QStringList{"percent_int_manual", "abc", "pass_level_manual", ""} << "80.0%"
        << "100.0%" << 1 << 0;
    // The amended percentage is in hundredths, 3000 being 30.0 %. The amended level 0 counts as
    // not passed and still as a result, so the rate is zero and not a dash.
    QTest::newRow("amended to 30 %, no level")
        << QStringList{"percent_int_manual", "3000", "pass_level_manual", "0"} << "30.0%"
        << "0.0%" << 1 << 0;
    // Any value other than 0 cancels, the negative one included. Such a result drops out of
    // average, rate and count and turns up in the cancellations report instead.
    QTest::newRow("cancelled 1") << QStringList{"cancelled", "1"} << dash << dash << 0 << 1;
    QTest::newRow("cancelled 2") << QStringList{"cancelled", "2"} << dash << dash << 0 << 1;
    QTest::newRow("cancelled -1") << QStringList{"cancelled", "-1"} << dash << dash << 0 << 1;
    QTest::newRow("reinstated, 0") << QStringList{"cancelled", "0"} << "80.0%"
                                   << "100.0%" << 1 << 0;
    // An end time of 0 marks an attempt still under way, which appears in neither the figures nor
    // the cancellations.
    QTest::newRow("unfinished, end 0") << QStringList{"end_time", "0"} << dash << dash << 0 << 0;
}

void test_report_figures::reads_amendments_and_cancellations_as_stored()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, average);
    QFETCH(QString, pass_rate);
    QFETCH(int, counted);
    QFETCH(int, cancellations);
    s_report_result stored = result("u-1", "r-1", {8000}, {10000});
    // Level 1 is the one that passes in exam(). It is set before the row's fields, so that they
    // can override it.
    stored.record.set("pass_level", "1");
    for (int i = 0; i + 1 < fields.size(); i += 2)
        stored.record.set(fields.at(i), fields.at(i + 1));
    const zv_string all = group(station_report_figures::summary(exam(), {stored}, zv_string()));
    QCOMPARE(all.get_string("percent_correct.figure"), average);
    QCOMPARE(all.get_string("pass_rate.figure"), pass_rate);
    QCOMPARE(all.get_string("num_results"), QString::number(counted));
    // The words for a missing level may show up only where nobody passed.
    QVERIFY2(!all.m_text.contains("No pass level") || pass_rate == "0.0%", qPrintable(all.m_text));
    // The two functions look up a user's and a content's name from an id. Here each gives a
    // constant, so counting the cells with that name counts the rows of the report.
    const QString report = station_report_figures::cancellations(
        {stored}, [](const QString&) { return QString("Ann"); },
        [](const QString&) { return QString("Exam"); });
    QCOMPARE(report.count("<td>Ann</td>"), cancellations);
}

void test_report_figures::shares_add_up_to_a_hundred_data()
{
    QTest::addColumn<QList<qint64>>("counts");
    QTest::addColumn<QList<int>>("parts");
    // Rounding down gives 33, 33 and 33, which leaves one over, and it goes to the first. With 1,
    // 2 and 3 the parts are 16.7, 33.3 and 50, and the one left over goes to the largest fraction,
    // giving 17, 33, 50.
    QTest::newRow("thirds") << QList<qint64>{1, 1, 1} << QList<int>{34, 33, 33};
    QTest::newRow("one two three") << QList<qint64>{1, 2, 3} << QList<int>{17, 33, 50};
    QTest::newRow("sevenths") << QList<qint64>{1, 1, 1, 1, 1, 1, 1} << QList<int>{15, 15, 14, 14, 14, 14, 14};
    // With a sum of zero there is nothing to share out, so the parts stay at 0 and do not add up
    // to 100.
    QTest::newRow("nothing") << QList<qint64>{0, 0} << QList<int>{0, 0};
    QTest::newRow("beyond 32 bits") << QList<qint64>{3000000000LL, 1000000000LL} << QList<int>{75, 25};
}

void test_report_figures::shares_add_up_to_a_hundred()
{
    QFETCH(QList<qint64>, counts);
    QFETCH(QList<int>, parts);
    QCOMPARE(station_report_figures::shares(counts), parts);
}

void test_report_figures::shows_a_dash_where_nothing_can_be_computed()
{
    // No results at all: the count is a true zero, but average and rate have no denominator.
    const QString none = station_report_figures::summary(exam(), {}, zv_string());
    QCOMPARE(group(none).get_string("percent_correct.figure"), dash);
    QCOMPARE(group(none).get_string("pass_rate.figure"), dash);
    QCOMPARE(group(none).get_string("num_results"), QString("0"));
    // A survey gives no marks: no average, but a pass rate.
    s_report_result answered = result("u-1", "r-1", {0}, {0});
    answered.record.set("pass_level", "1");
    const QString survey = station_report_figures::summary(exam(), {answered}, zv_string());
    QCOMPARE(group(survey, "all_versions.all_attempts").get_string("percent_correct.figure"), dash);
    QCOMPARE(group(survey, "all_versions.all_attempts").get_string("pass_rate.figure"), QString("100.0%"));
    // A content without pass categories sends none, so the panel has no such heading.
    const QString no_levels = station_report_figures::summary(exam(QString()), {answered}, zv_string());
    QVERIFY2(!group(no_levels).m_text.contains("<pass_categories>"), qPrintable(no_levels));
    // A division by zero that reached the text would print as nan or inf. The search covers the
    // whole text, so a fixture name or a report's wording that holds those letters would trip it
    // too.
    for (const QString& text : {none, survey, station_report_figures::question_analysis(exam(), {}),
                                station_report_figures::users_without_results({}, {}),
                                station_report_figures::database_analysis({}, {}, 0, 0)})
        QVERIFY2(!text.contains("nan") && !text.contains("inf"), qPrintable(text));
}

void test_report_figures::sums_beyond_32_bits_and_keeps_negative_figures()
{
    // Decimal text becomes whole hundredths without passing through a double. The sign must
    // survive a whole part of 0, as in -0.05, and a single decimal counts as tenths, so 7.5 is
    // 750.
    QCOMPARE(station_report_figures::hundredths("30000000.00"), qint64(3000000000LL));
    QCOMPARE(station_report_figures::hundredths("-0.05"), qint64(-5));
    QCOMPARE(station_report_figures::hundredths("7.5"), qint64(750));
    // Text that is not a number with at most two decimals gives 0 as a whole; the leading digits
    // of 12.5x are not used.
    for (const char* no_number : {"abc", "", "1.234", "12.5x", "-", ".5"})
        QCOMPARE(station_report_figures::hundredths(no_number), qint64(0));
    // The sums are 3,000,000,000 of 6,000,000,000, both past what 32 bits hold, and must still
    // come to one half.
    const zv_string all = group(station_report_figures::summary(
        exam(),
        {result("u-1", "r-1", {3000000000LL}, {3000000000LL}), result("u-2", "r-2", {0}, {3000000000LL})},
        zv_string()));
    QCOMPARE(all.get_string("percent_correct.figure"), QString("50.0%"));
    QCOMPARE(all.get_string("percent_correct.bar"), QString("5000"));
    const zv_string negative =
        group(station_report_figures::summary(exam(), {result("u-1", "r-1", {-500}, {1000})}, zv_string()));
    // The figure keeps its sign, while the bar stops at 0 because it has no length below that.
    QCOMPARE(negative.get_string("percent_correct.figure"), QString("-50.0%"));
    QCOMPARE(negative.get_string("percent_correct.bar"), QString("0"));
}

// A percentage that ends in an exact half of a tenth rounds up, whichever side of the half the nearest
// binary double lies.
void test_report_figures::rounds_exact_halves_from_the_hundredths_data()
{
    QTest::addColumn<qint64>("score");
    QTest::addColumn<QString>("figure");
    QTest::newRow("39.65") << qint64(3965) << "39.7%";
    QTest::newRow("68.05") << qint64(6805) << "68.1%";
    QTest::newRow("10.05") << qint64(1005) << "10.1%";
    QTest::newRow("below a half") << qint64(3964) << "39.6%";
    QTest::newRow("a whole tenth") << qint64(3960) << "39.6%";
    // Below zero the half moves away from zero: -39.65 becomes -39.7, the mirror of the first row.
    QTest::newRow("negative half") << qint64(-3965) << "-39.7%";
}

void test_report_figures::rounds_exact_halves_from_the_hundredths()
{
    QFETCH(qint64, score);
    QFETCH(QString, figure);
    // With a maximum of 10000 the score is at the same time the percentage in hundredths, so each
    // row states its percentage exactly.
    const zv_string all =
        group(station_report_figures::summary(exam(), {result("u-1", "r-1", {score}, {10000})}, zv_string()));
    QCOMPARE(all.get_string("percent_correct.figure"), figure);
}

void test_report_figures::analyses_screens_in_screen_order_without_spread()
{
    // Everyone right on screen 1 (no spread of the item), equal rests on screen 2; the first result
    // was shown screen 2 before screen 1, and only the last one saw screen 3.
    const QList<s_report_result> results = {result("u-1", "r-1", {100, 100, 0}, {100, 100, 100}, {1, 0}),
                                            result("u-2", "r-2", {100, 0, 0}, {100, 100, 100}, {0, 1}),
                                            result("u-3", "r-3", {0, 0, 100}, {100, 100, 100}, {2})};
    // The count in each row takes in only the results that saw the screen. Screen 2 was seen by
    // two users, one right and one wrong, which gives 50.0 %; the third user's zero there is not
    // counted.
    const QStringList rows =
        cells(zv_string(station_report_figures::question_analysis(exam(), results)).get_string("version_0"));
    QCOMPARE(rows.mid(0, 1), QStringList{"3 results at this version."});
    // Rows follow the number of the screen, not the order in which the first user met them. The
    // empty string at the end is the line after the table.
    QCOMPARE(rows.mid(5), (QStringList{"Screen 1", "2", "100.0%", dash, "Screen 2", "2", "50.0%", dash,
                                       "Screen 3", "1", "100.0%", dash, ""}));
}

void test_report_figures::sends_names_as_stored_and_escapes_user_text_in_reports()
{
    // Names reach the client as they were stored; the client shows them as typed.
    s_report_result stored = result("u-1", "r-1", {100}, {100});
    stored.record.set("pass_level", "1");
    stored.record.set("categories",
                      "<category><cat_name>A &amp; &lt;B&gt;</cat_name><cat_score>1.00</cat_score>"
                      "<cat_max>1.00</cat_max><cat_min>0.00</cat_min></category>");
    const zv_string all = group(station_report_figures::summary(
        exam(item("level_1", item("pass", "1") + item("result_description", "Merit &amp; Honours"))),
        {stored}, zv_string()));
    // The stored entity must come back unchanged. Resolving it here, or escaping it once more,
    // would alter what the client shows.
    QCOMPARE(zv_string(all.get_string("pass_categories")).get_string("pass_cat.label"),
             QString("Merit &amp; Honours"));
    QCOMPARE(zv_string(all.get_string("screen_categories")).get_string("screen_cat.label"),
             QString("A &amp; &lt;B&gt;"));

    // In report HTML, user text shows as typed and never as markup; each report has a title.
    s_report_result cancelled = stored;
    // Made on a copy, so that the record used for the summary above stays uncancelled.
    cancelled.record.set("cancelled", "1");
    cancelled.record.set("cancel_explanation", "Said \"no\" &amp; left");
    // The user's name arrives as raw markup and the content's name already escaped. The report has
    // to escape the first without escaping the second twice.
    const QString report = station_report_figures::cancellations(
        {cancelled}, [](const QString&) { return QString("<b>Ann</b>"); },
        [](const QString&) { return QString("Exam &amp; more"); });
    QVERIFY(report.contains("&lt;b&gt;Ann&lt;/b&gt;"));
    QVERIFY(!report.contains("<b>"));
    // Read back as a document, the report shows what a reader sees: a doubly escaped ampersand
    // would appear as an entity and miss the comparison.
    const QStringList shown = cells(report);
    QCOMPARE(shown.first(), QString("Cancelled results"));
    QVERIFY2(shown.contains("Said \"no\" & left") && shown.contains("Exam & more"),
             qPrintable(shown.join('|')));
    // Even a report with no rows opens with its title.
    QCOMPARE(cells(station_report_figures::rapid_retakes({}, 600, {}, {})).first(), QString("Rapid retakes"));
    QCOMPARE(cells(station_report_figures::database_analysis({}, {}, 0, 0)).first(),
             QString("Database analysis"));
    QCOMPARE(cells(station_report_figures::users_without_results({}, {})).first(),
             QString("Users without results"));
}

// This main creates the application object that matches the linked Qt modules. The class is
// declared in a source file, so the moc output has to be included after it.
QTEST_MAIN(test_report_figures)
#include "test_report_figures.moc"
