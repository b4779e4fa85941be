// Marking of single answer elements and the field answer rules, each on a one-screen attempt, and the
// attempt state that marking keeps or stamps.
#include "marking_log.h"
#include "zv_exam_calc.h"

#include <QDateTime>
#include <QtTest>

namespace {

// What one marking run leaves behind, gathered by mark() so that a test can compare it after the
// engine is gone.
struct s_marked
{
    // Passed text followed by failed text: a test need not know which of the two the screen went
    // to.
    QString text;
    QString final_result;
    QStringList log;
    QString returned;
};

// One screen of one element: its type, its marks (joined by ","), its results text and the answer.
s_individual_result one_element_attempt(int type, const QString& marks, const QString& text,
                                        const QString& answer, const QString& feedback = QString())
{
    s_individual_result attempt;
    attempt.content_record = zv_string(QStringLiteral("<name>Element</name>"));
    attempt.screen_number_list = QStringLiteral("0");
    attempt.internal_exam_status = 1;
    // A ruid and an end time that are already set are kept by marking, so these fixed values keep
    // the attempt the same from run to run. Tests of the stamping clear them first.
    attempt.ruid = QStringLiteral("r-fixed");
    attempt.end_time = 20261216120000;
    zv_string info;
    info.set(QStringLiteral("g_element_types_list"), QString::number(type));
    info.set(QStringLiteral("g_screen_marks_list"), marks);
    // The same for each attempt whatever its marks are. The maximum shown for __max_0__ follows
    // the marks instead: "0,200,100" gives 2.00.
    info.set(QStringLiteral("g_screen_max_min_list"), QStringLiteral("[[100000,-100000,0,100000,-999900]]"));
    info.set(QStringLiteral("results_text"), text);
    info.set(QStringLiteral("screen_info_feedback_criteria"), feedback);
    info.set(QStringLiteral("object_names_list"), QStringLiteral("e0"));
    info.set(QStringLiteral("feedback_template"), QStringLiteral("[__feedback_text__]"));
    attempt.screens_info = info;
    zv_string result;
    result.set(QStringLiteral("screen_scores"), QStringLiteral("[0,0,0]"));
    // Commas separate the answers of a screen's elements inside the brackets, so a comma typed by
    // the user has to come as __zv_comma__.
    result.set(QStringLiteral("qalist"), QLatin1Char('[') + answer + QLatin1Char(']'));
    attempt.result = result;
    return attempt;
}

// Marks the attempt in place as not timed out and for a user without an id. The attempt stays
// usable afterwards: a test can read more of its fields, change it and mark it again.
s_marked mark(s_individual_result& attempt)
{
    zv_exam_calc engine(nullptr);
    // Has to stand before calc_result: the constructor records where the log files end, and
    // whatever was written earlier is left out.
    const marking_log log;
    s_marked marked;
    marked.returned = engine.calc_result(false, attempt, s_user_details());
    marked.text = attempt.results_text_passed + attempt.results_text_failed;
    marked.final_result = attempt.final_result.m_text;
    marked.log = log.entries();
    return marked;
}

// One marker of each kind for element 0. An element type fills just the kinds that belong to it
// and the rest stay as written, so the expected texts show both.
const QString element_markers = QStringLiteral("__selected_0__|__tf_selected_0__|__score_0__|__max_0__");

// Builds the option list of element 0 as it stands in a results text; marking replaces the whole
// tag with the chosen or typed answer. For A and B it gives <zvmu7ops0>Azvmu4chiceB</zvmu7ops0>.
QString options(const QStringList& entries)
{
    return QStringLiteral("<zvmu7ops0>") + entries.join(QStringLiteral("zvmu4chice")) +
           QStringLiteral("</zvmu7ops0>");
}

} // namespace

// Qt Test runs each slot ending in _data first and then calls the slot of the same name once for
// each row. Every test builds its own attempt, so the order of the tests does not matter.
class test_marking_elements : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the other slots, so the home folder is already redirected
    // when the first engine is created.
    void initTestCase() { use_temporary_home(); }

    // Rows for elements that are selected rather than typed into. Marks are in hundredths: 100 is
    // shown as 1.00.
    void marks_choice_elements_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("marks");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("logged");

        // The menu's first option is empty because answer 0 means that nothing was chosen. Answer
        // 2 thus picks Blue and the third mark, 100, while the maximum is the largest mark, 200.
        const QString menu =
            options({QString(), QStringLiteral("Red"), QStringLiteral("Blue")}) + QLatin1Char('|');
        // Drag targets have no empty option: answer 0 is A and answer 1 is B. The first mark is
        // for an element that was not placed, so with "0,300,100" answer 1 takes the third mark,
        // 100.
        const QString drag = options({QStringLiteral("A"), QStringLiteral("B")}) + QLatin1Char('|');
        QTest::newRow("button selected") << 1 << "100,0" << element_markers << "1"
                                         << "__selected__|__tf_selected_0__|1.00|1.00"
                                         << "";
        // A button counts as selected for the exact answer "1" and nothing like it; these answers
        // all take the second mark.
        for (const char* answer : {"01", "true", " 1", ""}) {
            QTest::newRow(qPrintable(QStringLiteral("button answer '%1'").arg(QLatin1String(answer))))
                << 1 << "100,0" << element_markers << answer << "__not_selected__|__tf_selected_0__|0.00|1.00"
                << "";
        }
        // The maximum is the better of the two marks, whichever state earns it: here leaving the
        // hotspot alone gives 0.20 and selecting it costs 0.50.
        QTest::newRow("hotspot whose selection costs") << 2 << "-50,20" << element_markers << "1"
                                                       << "__selected__|__tf_selected_0__|-0.50|0.20"
                                                       << "";
        // The three marks are for true, false and unanswered, in that order. Answer 1 takes 30000,
        // which is shown as 300.00, so large marks are not cut off.
        QTest::newRow("true/false high marks") << 3 << "30000,25000,22000" << element_markers << "1"
                                               << "__selected_0__|__true_selected__|300.00|300.00"
                                               << "";
        QTest::newRow("true/false false") << 3 << "100,0,-50" << element_markers << "2"
                                          << "__selected_0__|__false_selected__|0.00|1.00"
                                          << "";
        // An empty answer takes the third mark, here a penalty of 0.50, and not simply zero.
        QTest::newRow("true/false unanswered") << 3 << "100,0,-50" << element_markers << ""
                                               << "__selected_0__|__not_selected__|-0.50|1.00"
                                               << "";
        QTest::newRow("menu choice") << 11 << "0,200,100" << menu + element_markers << "2"
                                     << "<b>Blue</b>|__selected_0__|__tf_selected_0__|1.00|2.00"
                                     << "";
        QTest::newRow("menu nothing chosen") << 11 << "0,200,100" << menu + element_markers << "0"
                                             << "__not_selected__|__selected_0__|__tf_selected_0__|0.00|2.00"
                                             << "";
        // Choice 7 has no mark among three, so the element is treated as if nothing was chosen and
        // the mismatch is logged. The drag row with answer 5 ends the same way but logs nothing.
        QTest::newRow("menu choice beyond marks")
            << 11 << "0,200,100" << menu + element_markers << "7"
            << "__not_selected__|__selected_0__|__tf_selected_0__|0.00|2.00"
            << "Element: element_marks too small for menu choice: 3 choice: 7";
        QTest::newRow("drag on target") << 10 << "0,300,100" << drag + element_markers << "1"
                                        << "<b>B</b>|__selected_0__|__tf_selected_0__|1.00|3.00"
                                        << "";
        QTest::newRow("drag not placed") << 10 << "0,300,100" << drag + element_markers << ""
                                         << "__not_selected__|__selected_0__|__tf_selected_0__|0.00|3.00"
                                         << "";
        QTest::newRow("drag beyond targets") << 10 << "0,300,100" << drag + element_markers << "5"
                                             << "__not_selected__|__selected_0__|__tf_selected_0__|0.00|3.00"
                                             << "";
        // Marks of a drag element can also come as pairs parted by zvdrg. Answer 0 earns the 20 of
        // the pair 20,1 here, which is also the maximum.
        QTest::newRow("drag marks in published form")
            << 10 << "3zvdragdefault,0,5zvdrg20,1zvdrg0,2" << drag + element_markers << "0"
            << "<b>A</b>|__selected_0__|__tf_selected_0__|0.20|0.20"
            << "";
        // With this opening part the same answer 0 earns the 30 of the pair 30,2 and not the 20 of
        // the pair before it.
        QTest::newRow("drag marks without a default")
            << 10 << "5,0zvdragdefaultzvdrg20,1zvdrg30,2" << drag + element_markers << "0"
            << "<b>A</b>|__selected_0__|__tf_selected_0__|0.30|0.30"
            << "";
        // A button needs two marks. With one the engine logs the problem and leaves all markers in
        // the text, rather than showing a score of zero.
        QTest::newRow("button with one mark keeps its markers")
            << 1 << "100" << element_markers << "1" << element_markers
            << "Element: element_marks too small for select or hotspot: 1";
        QTest::newRow("unknown type fills nothing")
            << 12 << "100,0" << element_markers << "1" << element_markers << "";
        // The number in a marker must match in full: __score_00__ is not taken for element 0.
        QTest::newRow("markers of another element stay") << 1 << "100,0"
                                                         << "__score_1__|__score_0__|__score_00__"
                                                         << "1"
                                                         << "__score_1__|1.00|__score_00__"
                                                         << "";
    }

    void marks_choice_elements()
    {
        QFETCH(int, type);
        QFETCH(QString, marks);
        QFETCH(QString, text);
        QFETCH(QString, answer);
        QFETCH(QString, expected);
        QFETCH(QString, logged);
        s_individual_result attempt = one_element_attempt(type, marks, text, answer);
        const s_marked marked = mark(attempt);
        QCOMPARE(marked.text, expected);
        // entries() puts the category and the severity digit before the text, so the rows give
        // just the message. An empty expectation means that nothing at all was logged.
        QCOMPARE(marked.log.join(QLatin1Char('\n')),
                 logged.isEmpty() ? QString() : QStringLiteral("shared_classes 2 ") + logged);
        // mark() passes a user without an id and no proxy is selected, so the returned id is
        // empty.
        QCOMPARE(marked.returned, QString());
        // Holds for every row, including those with a negative score: the pass level does not
        // depend on the marks here.
        QVERIFY(marked.final_result.contains(QStringLiteral("<pass_level>1</pass_level>")));
    }

    // Rows for typed answers. The first mark is for no answer, the second for an answer that
    // matches nothing, and the others belong to the correct answers in their order. With "0,5,100"
    // a score of 0.00, 0.05 or 1.00 therefore tells which case the engine chose.
    void marks_field_answers_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("marks");
        QTest::addColumn<QStringList>("correct");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("logged");

        const QStringList paris{QStringLiteral("Paris")};
        // Takes plain literals to keep the rows short. The last argument is true where the engine
        // must log that the answer holds no usable number.
        auto row = [](const char* name, int type, const char* marks, const QStringList& correct,
                      const char* answer, const char* expected, bool logged = false) {
            QTest::newRow(name) << type << QString::fromLatin1(marks) << correct << QString::fromUtf8(answer)
                                << QString::fromUtf8(expected) << logged;
        };
        // Quotes around an answer are dropped before it is compared and shown.
        row("quoted answer", 4, "0,5,100", paris, "__zv_d_quote__Paris__zv_d_quote__", "<b>Paris</b>|1.00");
        // Outer blanks go, inner runs shrink to one blank and case is ignored, yet the text shown
        // keeps the user's capitals.
        row("white space simplified", 4, "0,5,100", {QStringLiteral("new york")}, "  New __zv_space__  York ",
            "<b>New York</b>|1.00");
        // Once the quote is dropped nothing is left, so this takes the no-answer mark 0 and not
        // the unmatched mark 5.
        row("lone quote is no answer", 4, "0,5,100", paris, "__zv_d_quote__", "<b></b>__no_answer__|0.00");
        row("exact upper case", 4, "0,5,100", paris, "PARIS", "<b>PARIS</b>|1.00");
        row("exact lower case", 6, "0,5,100", paris, "paris", "<b>paris</b>|1.00");
        // The prefix [CS] switches on case-sensitive comparison for its own correct answer and is
        // not part of the text compared.
        row("case-sensitive match", 4, "0,5,100", {QStringLiteral("[CS]Paris")}, "Paris",
            "<b>Paris</b>|1.00");
        row("case-sensitive miss", 4, "0,5,100", {QStringLiteral("[CS]Paris")}, "paris", "<b>paris</b>|0.05");
        // Only the user's answer is cleaned of blanks. A correct answer that starts with one can
        // never be met by an exact comparison.
        row("correct answer with a blank", 4, "0,5,100", {QStringLiteral(" Paris")}, "Paris",
            "<b>Paris</b>|0.05");
        row("exact is not flexible", 4, "0,5,100", {QStringLiteral("colour")}, "color", "<b>color</b>|0.05");
        // Types 5 and 7 forgive one letter that is missing, extra or wrong, while types 4 and 6
        // forgive none.
        row("flexible missing letter", 5, "0,5,100", {QStringLiteral("colour")}, "color",
            "<b>color</b>|1.00");
        row("flexible extra letter", 7, "0,5,100", {QStringLiteral("colour")}, "colours",
            "<b>colours</b>|1.00");
        row("flexible wrong letter", 5, "0,5,100", {QStringLiteral("cat")}, "cut", "<b>cut</b>|1.00");
        // The first letter has to be right even in a flexible comparison: "bat" and "at" are each
        // one letter away from "cat" and still fail.
        row("flexible wrong first letter", 5, "0,5,100", {QStringLiteral("cat")}, "bat", "<b>bat</b>|0.05");
        row("flexible missing first letter", 5, "0,5,100", {QStringLiteral("cat")}, "at", "<b>at</b>|0.05");
        // Two swapped letters count as two wrong ones, which is more than the one allowed.
        row("flexible two wrong letters", 5, "0,5,100", {QStringLiteral("colour")}, "coluor",
            "<b>coluor</b>|0.05");
        // With [CS] the first letter must also agree in case, although one wrong letter later in
        // the word is still forgiven, as the next row shows.
        row("flexible case-sensitive first letter", 5, "0,5,100", {QStringLiteral("[CS]Rome")}, "rome",
            "<b>rome</b>|0.05");
        row("flexible case-sensitive near", 5, "0,5,100", {QStringLiteral("[CS]Rome")}, "Rone",
            "<b>Rone</b>|1.00");
        // With "0,50,100,30" red is worth 100 and rouge 30, while an unmatched answer gets 50.
        // Matching rouge would pay less than matching nothing, so the engine gives the higher 50.
        const QStringList colours{QStringLiteral("red"), QStringLiteral("rouge")};
        row("best mark wins", 4, "0,50,100,30", colours, "Red", "<b>Red</b>|1.00");
        row("mark below unmatched is never given", 4, "0,50,100,30", colours, "rouge", "<b>rouge</b>|0.50");
        row("unmatched", 4, "0,50,100,30", colours, "blue", "<b>blue</b>|0.50");
        row("no answer", 4, "0,50,100,30", colours, "", "<b></b>__no_answer__|0.00");
        // An empty correct answer is skipped, so it cannot turn a given answer into a match.
        row("empty correct answer is never compared", 4, "0,5,100", {QString()}, "x", "<b>x</b>|0.05");
        // Escaping affects only what is shown; the comparison still finds the typed <i> equal to
        // the correct <i>.
        row("answer markup is escaped", 4, "0,5,100", {QStringLiteral("<i>")}, "<i>",
            "<b>&lt;i&gt;</b>|1.00");

        const QStringList five{QStringLiteral("5")};
        const QStringList minus_five{QStringLiteral("-5")};
        row("integer keeps its sign", 9, "0,5,100", five, "-5", "<b>-5</b>|0.05");
        row("integer negative match", 9, "0,5,100", minus_five, "-5", "<b>-5</b>|1.00");
        // The point is not simply dropped, which would turn 1.5 into the correct 15. The answer is
        // still a number, so nothing is logged.
        row("integer with a point is unmatched", 9, "0,5,100", {QStringLiteral("15")}, "1.5",
            "<b>1.5</b>|0.05");
        row("integer with a closing point is unmatched", 9, "0,5,100", five, "5.", "<b>5.</b>|0.05");
        // A point alone does not make a number, so this is logged, unlike "5." in the row before.
        row("integer point without digits is no number", 9, "0,5,100", five, "x.", "<b>x.</b>|0.05", true);
        row("integer with thousands comma", 9, "0,5,100", {QStringLiteral("1000")}, "1__zv_comma__000",
            "<b>1,000</b>|1.00");
        row("integer that is no number", 9, "0,5,100", five, "abc", "<b>abc</b>|0.05", true);
        // Words around the digits are ignored for the comparison but stay in the text shown.
        row("integer with words around", 9, "0,5,100", five, "about 5 apples", "<b>about 5 apples</b>|1.00");
        // Both ends belong to the range, and it may be written with either end first: 20 lies
        // within 20-10 and 9.99 does not.
        const QStringList range{QStringLiteral("10-20")};
        const QStringList reversed{QStringLiteral("20-10")};
        row("range low end", 8, "0,5,100", range, "10", "<b>10</b>|1.00");
        row("range inside", 8, "0,5,100", range, "15.5", "<b>15.5</b>|1.00");
        row("range high end", 8, "0,5,100", reversed, "20", "<b>20</b>|1.00");
        row("range outside", 8, "0,5,100", reversed, "9.99", "<b>9.99</b>|0.05");
        // A minus sign and the hyphen of the range look alike: -10--5 runs from -10 to -5, so -7
        // is inside.
        row("negative range", 8, "0,5,100", {QStringLiteral("-10--5")}, "-7", "<b>-7</b>|1.00");
        row("two points is no number", 8, "0,5,100", range, "1.2.3", "<b>1.2.3</b>|0.05", true);
        // DP2 asks for exactly two decimal places as typed. 3.140 has the same value as 3.14 but
        // three places, so it fails.
        row("decimal places match", 8, "0,5,100", {QStringLiteral("DP2:3.14")}, "3.14", "<b>3.14</b>|1.00");
        row("decimal places too many", 8, "0,5,100", {QStringLiteral("DP2:3.14")}, "3.140",
            "<b>3.140</b>|0.05");
        // DP0 wants the point with no digits after it: "5." matches and a bare "5" does not.
        row("no decimal places needs the point", 8, "0,5,100", {QStringLiteral("DP0:5")}, "5",
            "<b>5</b>|0.05");
        row("no decimal places with the point", 8, "0,5,100", {QStringLiteral("DP0:5")}, "5.",
            "<b>5.</b>|1.00");
        // DP-1 accepts any number of places, and the leading zero does no harm because values are
        // compared.
        row("any decimal places", 8, "0,5,100", {QStringLiteral("DP-1:5")}, "05", "<b>05</b>|1.00");
        // A DP rule without its colon, or without a number of places, matches nothing and is not
        // logged, even if the digits agree.
        row("decimal places without colon", 8, "0,5,100", {QStringLiteral("DP2")}, "2", "<b>2</b>|0.05");
        row("decimal places not a number", 8, "0,5,100", {QStringLiteral("DPx:3")}, "3", "<b>3</b>|0.05");
        // 1.5 fits both correct answers. The score of 1.00 and not 0.50 proves that the DP1 range
        // was matched as well.
        row("decimal places of a range", 8, "0,5,100,50", {QStringLiteral("DP1:1-2"), QStringLiteral("1-2")},
            "1.5", "<b>1.5</b>|1.00");
    }

    void marks_field_answers()
    {
        QFETCH(int, type);
        QFETCH(QString, marks);
        QFETCH(QStringList, correct);
        QFETCH(QString, answer);
        QFETCH(QString, expected);
        QFETCH(bool, logged);
        // The two empty options stand for the no-answer and unmatched marks, so that each correct
        // answer has the same position in the options as in the marks.
        s_individual_result attempt = one_element_attempt(
            type, marks,
            options(QStringList{QString(), QString()} + correct) + QStringLiteral("|__score_0__"), answer);
        const s_marked marked = mark(attempt);
        QCOMPARE(marked.text, expected);
        QCOMPARE(marked.log.size(), logged ? 1 : 0);
        if (logged) {
            // Compares the start of the message only. The spelling has to stay exactly as the
            // engine logs it.
            QVERIFY(marked.log.first().startsWith(QStringLiteral(
                "shared_classes 2 Element: A user answer was supposed to be an interger or double")));
        }
    }

    // Marks of -200.00 are real marks: the element is recorded, counted and judged by its feedback.
    void counts_an_element_whose_lowest_mark_is_minus_200()
    {
        s_individual_result attempt = one_element_attempt(
            1, QStringLiteral("0,-20000"), QStringLiteral("__screen_score__|__all_feedback_text__"),
            QStringLiteral("0"), QStringLiteral("2zv8t1zv8t0zv8t0zv8te0zv8tlowest"));
        const s_marked marked = mark(attempt);
        // Answer 0 takes the second mark, -20000. The feedback follows a carriage return and
        // stands in the brackets of the feedback_template set by one_element_attempt.
        QCOMPARE(marked.text, QStringLiteral("-200.00|\r[lowest]"));
    }

    // The feedback goes into the text first: the screen markers it holds are filled, element markers and
    // a feedback marker inside it are not.
    void fills_screen_markers_inside_feedback()
    {
        s_individual_result attempt = one_element_attempt(
            1, QStringLiteral("150,0"), QStringLiteral("__all_feedback_text__|__score_0__|__num__"),
            QStringLiteral("1"),
            QStringLiteral(
                "0zv8t2zv8t0zv8t0zv8tzv8t__screen_score__ __score_0__ __all_feedback_text__ __num__"));
        const s_marked marked = mark(attempt);
        // The mark 150 shows up twice: through __screen_score__ inside the feedback and through
        // __score_0__ outside it. The __score_0__ that came with the feedback stays as it is,
        // since element markers were filled before the feedback went in.
        QCOMPARE(marked.text, QStringLiteral("\r[1.50 __score_0__ __all_feedback_text__ 0]|1.50|0"));
    }

    // Markers are filled in their turn, one element after the other and then the screen's own: a typed
    // answer keeps the markers of elements already marked and takes those still to come, and a time
    // text takes the position number.
    void fills_markers_in_their_turn()
    {
        // Marks of different elements are parted by zvelmk. The helper describes a single button,
        // so the type and name lists are replaced below to add a text field as element 1; the
        // lists must agree on two elements.
        s_individual_result attempt = one_element_attempt(
            1, QStringLiteral("100,0zvelmk0,5,100"),
            QStringLiteral("__selected_0__ __score_0__ [<zvmu7ops1>zvmu4chicezvmu4chicex</zvmu7ops1>] "
                           "__score_1__ __screen_time_number__"),
            QStringLiteral("1,__score_0__ and __selected_0__ of __max_1__"));
        attempt.screens_info.set(QStringLiteral("g_element_types_list"), QStringLiteral("1,4"));
        attempt.screens_info.set(QStringLiteral("object_names_list"), QStringLiteral("b0,f1"));
        attempt.result.set(QStringLiteral("screen_times"), QStringLiteral("__num__"));
        const s_marked marked = mark(attempt);
        QCOMPARE(marked.log, QStringList());
        // Element 0 is done before the typed answer enters the text, so its markers inside the
        // answer survive. __max_1__ is filled after that and becomes 1.00. The answer is not "x",
        // hence 0.05, and the __num__ brought in by the screen time ends as position 0.
        QCOMPARE(marked.text,
                 QStringLiteral("__selected__ 1.00 [<b>__score_0__ and __selected_0__ of 1.00</b>] 0.05 0"));
    }

    void reads_at_most_100_categories()
    {
        s_individual_result attempt =
            one_element_attempt(1, QStringLiteral("100,0"), QStringLiteral("x"), QStringLiteral("1"));
        QString cats;
        for (int i = 0; i < 120; ++i) {
            cats += QStringLiteral("<cat><cat_id>c%1</cat_id><s_list>0</s_list></cat>").arg(i);
        }
        attempt.screens_info.set(QStringLiteral("screen_cats"), cats);
        mark(attempt);
        const QString categories = attempt.final_result.get_string(QStringLiteral("categories"));
        // Of the ids c0 to c119 the first hundred are kept, so c99 is the last one in and c100 the
        // first one out.
        QCOMPARE(categories.count(QStringLiteral("<category>")), 100);
        QVERIFY(categories.contains(QStringLiteral("<cat_id>c99</cat_id>")));
        QVERIFY(!categories.contains(QStringLiteral("<cat_id>c100</cat_id>")));
    }

    void writes_no_preparation_text_when_its_lists_disagree()
    {
        s_individual_result attempt =
            one_element_attempt(1, QStringLiteral("100,0"), QStringLiteral("x"), QStringLiteral("1"));
        attempt.screens_info.set(QStringLiteral("g_pre_screen_types_list"), QStringLiteral("4"));
        // The separator zv812screen makes two screen texts against one entry in the type list. The
        // engine then leaves the whole preparation text empty instead of pairing them up wrongly.
        attempt.screens_info.set(QStringLiteral("results_pre_test_text"),
                                 QStringLiteral("<zvmu7ops0></zvmu7ops0>zv812screenmore"));
        attempt.result.set(QStringLiteral("palist"), QStringLiteral("[Ann]"));
        mark(attempt);
        QCOMPARE(attempt.results_text_preparation, QString());
        // Same attempt, now with one text for the one type: the option tag gives way to the answer
        // Ann, without the bold tags that marked answers get.
        attempt.screens_info.set(QStringLiteral("results_pre_test_text"),
                                 QStringLiteral("<zvmu7ops0></zvmu7ops0>!"));
        mark(attempt);
        QCOMPARE(attempt.results_text_preparation, QStringLiteral("Ann!"));
    }

    void keeps_ruid_when_marked_twice()
    {
        s_individual_result attempt =
            one_element_attempt(1, QStringLiteral("100,0"), QStringLiteral("x"), QStringLiteral("1"));
        // An empty ruid makes the engine create one, which is "r-" followed by 36 more characters.
        attempt.ruid.clear();
        mark(attempt);
        const QString first = attempt.ruid;
        QVERIFY2(first.startsWith(QStringLiteral("r-")) && first.size() == 38, qPrintable(first));
        QVERIFY(attempt.final_result.m_text.contains(QStringLiteral("<ruid>") + first +
                                                     QStringLiteral("</ruid>")));
        // The second run finds the ruid of the first and must keep it, or the same attempt would
        // end up under two identities.
        mark(attempt);
        QCOMPARE(attempt.ruid, first);
    }

    // An end time of 0 means none was recorded. Only an attempt that is finished and not timed out
    // gets the current time; a timed-out one keeps its 0.
    void stamps_end_time_data()
    {
        QTest::addColumn<qint64>("end_time");
        QTest::addColumn<bool>("timed_out");
        QTest::addColumn<bool>("stamped");
        QTest::newRow("finished without end time") << qint64(0) << false << true;
        QTest::newRow("end time kept") << qint64(20261216120000) << false << false;
        QTest::newRow("timed out") << qint64(0) << true << false;
    }

    void stamps_end_time()
    {
        QFETCH(qint64, end_time);
        QFETCH(bool, timed_out);
        QFETCH(bool, stamped);
        s_individual_result attempt =
            one_element_attempt(1, QStringLiteral("100,0"), QStringLiteral("x"), QStringLiteral("1"));
        attempt.end_time = end_time;
        // Calls the engine directly because mark() always passes false for timed_out.
        zv_exam_calc engine(nullptr);
        // Times are numbers such as 20261216120000, year first and on a 24-hour clock, so a later
        // time is a larger number. Reading the clock before and after the call brackets the stamp
        // even if a second passes in between.
        const qint64 before =
            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")).toLongLong();
        engine.calc_result(timed_out, attempt, s_user_details());
        const qint64 after =
            QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")).toLongLong();
        if (stamped) {
            QVERIFY(attempt.end_time >= before && attempt.end_time <= after);
        } else {
            QCOMPARE(attempt.end_time, end_time);
        }
        // The final result has to carry the same end time as the attempt, so the stamp must be set
        // before the record is written.
        QCOMPARE(attempt.final_result.get_int(QStringLiteral("end_time")), attempt.end_time);
        QCOMPARE(attempt.final_result.m_text.contains(QStringLiteral("<timed_out>")), timed_out);
    }

    void returns_the_user_of_the_result()
    {
        s_individual_result attempt =
            one_element_attempt(1, QStringLiteral("100,0"), QStringLiteral("x"), QStringLiteral("1"));
        s_user_details user;
        user.zvid = QStringLiteral("u-1");
        zv_exam_calc engine(nullptr);
        QCOMPARE(engine.calc_result(false, attempt, user), QStringLiteral("u-1"));
        QVERIFY(!attempt.final_result.m_text.contains(QStringLiteral("<completer>")));
        // With a proxy selected the result belongs to the proxy: its id is returned and stored as
        // uid. The completer tag appears in this case only, and is present even though it is empty
        // here.
        attempt.proxy_selected = true;
        attempt.proxy_zvid = QStringLiteral("u-2");
        QCOMPARE(engine.calc_result(false, attempt, user), QStringLiteral("u-2"));
        QCOMPARE(attempt.final_result.get_string(QStringLiteral("uid")), QStringLiteral("u-2"));
        QVERIFY(attempt.final_result.m_text.contains(QStringLiteral("<completer></completer>")));
    }
};

// Creates a QCoreApplication without a GUI before the tests run; marking_log needs it to find the
// program's folder and file name.
QTEST_GUILESS_MAIN(test_marking_elements)
#include "test_marking_elements.moc"
