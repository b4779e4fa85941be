// The arithmetic of the stand-in station's reports where it is easy to get wrong: shares that add up to
// 100, figures that cannot be computed, sums beyond 32 bits, negative marks, correlations without
// spread, and user text in report HTML.
#include "station_report_figures.h"

#include <QTextDocument>
#include <QtTest>

namespace {

QString item(const QString& key, const QString& value)
{
    return "<" + key + ">" + value + "</" + key + ">";
}

s_report_result result(const QString& user, const QString& ruid, qint64 total, qint64 max,
                       const QString& answers = QString())
{
    return {user, zv_string(item("ruid", ruid) + item("cid", "c-1") + item("version", "0") +
                            item("start_time", "20240301100000") + item("end_time", "20240301103000") +
                            item("total", QString::number(total)) + item("max", QString::number(max)) +
                            item("pass_level", "1") + item("answers", answers))};
}

const zv_string content(item("name", "Exam") + item("current_version", "0") +
                        item("pass_category",
                             item("level_1", item("pass", "1") + item("result_description", "Pass"))));

QString panel(const QString& summary, const QString& group)
{
    return zv_string(summary).get_string(group);
}

} // namespace

class test_report_figures : public QObject
{
    Q_OBJECT

private slots:
    void shares_add_up_to_a_hundred_data();
    void shares_add_up_to_a_hundred();
    void shows_a_dash_where_nothing_can_be_computed();
    void sums_beyond_32_bits_and_keeps_negative_figures();
    void gives_no_discrimination_without_spread();
    void escapes_user_text_in_reports();
};

void test_report_figures::shares_add_up_to_a_hundred_data()
{
    QTest::addColumn<QList<qint64>>("counts");
    QTest::addColumn<QList<int>>("parts");
    QTest::newRow("thirds") << QList<qint64>{1, 1, 1} << QList<int>{34, 33, 33};
    QTest::newRow("one two three") << QList<qint64>{1, 2, 3} << QList<int>{17, 33, 50};
    QTest::newRow("sevenths") << QList<qint64>{1, 1, 1, 1, 1, 1, 1} << QList<int>{15, 15, 14, 14, 14, 14, 14};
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
    const QString dash = QString::fromUtf8("\u2013");
    const QString none = station_report_figures::summary(content, {}, zv_string());
    const QString group = panel(none, "current_version.all_attempts");
    QCOMPARE(zv_string(group).get_string("percent_correct.figure"), dash);
    QCOMPARE(zv_string(group).get_string("pass_rate.figure"), dash);
    QCOMPARE(zv_string(group).get_string("num_results"), QString("0"));
    // A survey gives no marks: no average, but a pass rate.
    const QString survey =
        station_report_figures::summary(content, {result("u-1", "r-1", 0, 0)}, zv_string());
    QCOMPARE(zv_string(panel(survey, "all_versions.all_attempts")).get_string("percent_correct.figure"),
             dash);
    QCOMPARE(zv_string(panel(survey, "all_versions.all_attempts")).get_string("pass_rate.figure"),
             QString("100.0%"));
    for (const QString& text : {none, survey, station_report_figures::question_analysis(content, {}),
                                station_report_figures::users_without_results({}, {}),
                                station_report_figures::database_analysis({}, {}, 0, 0)})
        QVERIFY2(!text.contains("nan") && !text.contains("inf"), qPrintable(text));
}

void test_report_figures::sums_beyond_32_bits_and_keeps_negative_figures()
{
    const QString big = station_report_figures::summary(
        content, {result("u-1", "r-1", 3000000000LL, 3000000000LL), result("u-2", "r-2", 0, 3000000000LL)},
        zv_string());
    const zv_string all(panel(big, "all_versions.all_attempts"));
    QCOMPARE(all.get_string("percent_correct.figure"), QString("50.0%"));
    QCOMPARE(all.get_string("percent_correct.bar"), QString("5000"));
    const zv_string negative(
        panel(station_report_figures::summary(content, {result("u-1", "r-1", -5, 10)}, zv_string()),
              "current_version.all_attempts"));
    QCOMPARE(negative.get_string("percent_correct.figure"), QString("-50.0%"));
    QCOMPARE(negative.get_string("percent_correct.bar"), QString("0"));
}

void test_report_figures::gives_no_discrimination_without_spread()
{
    auto answer = [](const QString& id, int mark) {
        return item("q", item("id", id) + item("mark", QString::number(mark)) + item("max", "1"));
    };
    // Everyone right on q1 (no spread of the item), and equal rests on q2.
    const QList<s_report_result> results = {result("u-1", "r-1", 2, 2, answer("q1", 1) + answer("q2", 1)),
                                            result("u-2", "r-2", 1, 2, answer("q1", 1) + answer("q2", 0)),
                                            result("u-3", "r-3", 1, 1, answer("q3", 1))};
    QTextDocument document;
    document.setHtml(
        zv_string(station_report_figures::question_analysis(content, results)).get_string("version_0"));
    const QStringList cells = document.toPlainText().split('\n');
    const QString dash = QString::fromUtf8("\u2013");
    const int q1 = int(cells.indexOf("q1"));
    QVERIFY(q1 > 0);
    QCOMPARE(cells.mid(q1, 4), (QStringList{"q1", "2", "100.0%", dash}));
    QCOMPARE(cells.mid(q1 + 4, 4), (QStringList{"q2", "2", "50.0%", dash}));
    QCOMPARE(cells.mid(q1 + 8, 4), (QStringList{"q3", "1", "100.0%", dash}));
}

void test_report_figures::escapes_user_text_in_reports()
{
    s_report_result cancelled = result("u-1", "r-1", 1, 2);
    cancelled.record.set("cancelled", "1");
    cancelled.record.set("cancel_explanation", "Said \"no\" & <left>");
    const QString report = station_report_figures::cancellations(
        {cancelled}, [](const QString&) { return QString("<b>Ann</b>"); },
        [](const QString&) { return QString("Exam"); });
    QVERIFY(report.contains("&lt;b&gt;Ann&lt;/b&gt;"));
    QVERIFY(report.contains("Said &quot;no&quot; &amp; &lt;left&gt;"));
    QVERIFY(!report.contains("<b>"));
}

QTEST_MAIN(test_report_figures)
#include "test_report_figures.moc"
