// One screen's turn in the marking: the checks of its lists, the marking of its answer elements, its
// feedback, confidence, score limits, and the filing of its results text.
#include "zv_exam_calc.h"

#include "zv_exam_calc_run.h"
#include "zv_marking_format.h"

#include <QStringView>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <limits>

using zv_marking::add_saturated;
using zv_marking::decimal;
using zv_marking::decode_answers;
using zv_marking::field_mark;

namespace {

QString number(qint64 value)
{
    return QString::number(value);
}

// The log text of a screen number that one of the published lists does not reach.
QString beyond(const char* list, const char* size_label, int n, int size)
{
    // With n 12, size 10, list "answers" and label "answers size" the text reads "Screen number
    // beyond answers. screen number: 12 answers size: 10".
    return QStringLiteral("Screen number beyond ") + QLatin1String(list) +
           QStringLiteral(". screen number: ") + number(n) + QLatin1Char(' ') + QLatin1String(size_label) +
           QStringLiteral(": ") + number(size);
}

// Replaces every marker "__" + name + "_" + element number + "__" of an element in the text.
void fill_element_marker(QString& text, QLatin1String name, int element, const QString& value)
{
    // The underscores on both sides of the number keep element 1 from matching inside the marker
    // of element 12. The 16 spare characters hold the five underscores and the longest int with
    // its sign.
    QString marker;
    marker.reserve(name.size() + 16);
    marker += QLatin1String("__");
    marker += name;
    marker += QLatin1Char('_');
    marker += QString::number(element);
    marker += QLatin1String("__");
    text.replace(marker, value);
}

// Takes an element's options tag out of the screen's text: its entries, and the position where it stood;
// a text without the tag gives one empty entry and the position 0.
long long take_options(zv_string& text, int element, QStringList& entries)
{
    // One buffer "</name>" serves both tags: the opening tag is "<" followed by its part "name>".
    QString close;
    close.reserve(zv_marking::options_tag.size() + 14);
    close += QLatin1String("</");
    close += zv_marking::options_tag;
    close += QString::number(element);
    close += QLatin1Char('>');
    // This is a view into the buffer of close, so close must not change while the view is in use.
    // It skips "</", and open_size adds one for the "<" that the view lacks.
    const QStringView open_rest = QStringView(close).mid(2);
    const int open_size = open_rest.size() + 1;
    int start = -1;
    // The search starts at 1 so that at - 1 is a valid index. A match inside the closing tag has
    // "/" before it and is passed over. The ">" at the end of the view keeps element 1 from
    // matching the tag of element 12.
    for (int at = text.m_text.indexOf(open_rest, 1); at > 0; at = text.m_text.indexOf(open_rest, at + 1)) {
        if (text.m_text.at(at - 1) == QLatin1Char('<')) {
            start = at - 1;
            break;
        }
    }
    const int end = start < 0 ? -1 : text.m_text.indexOf(close, start + open_size);
    if (end < 0) {
        entries = QStringList{QString()};
        return 0;
    }
    // Suppose the tag's name with its number is "t3", and the text is two characters, the opening
    // tag, "x" and the closing tag. Then start is 2, open_size 4 and end 7, so one character is
    // taken as the entry. The removal covers 10 characters from 2, and 2 is returned as the place
    // for the answer.
    entries = text.m_text.mid(start + open_size, end - start - open_size).split(zv_marking::choice_separator);
    text.m_text.remove(start, end + close.size() - start);
    return start;
}

void insert_at(zv_string& text, long long position, const QString& value)
{
    // The position is held between 0 and the text's length, so a position past the end appends. A
    // second insert at the same position lands in front of the first.
    text.m_text.insert(static_cast<int>(qBound(0LL, position, static_cast<long long>(text.m_text.size()))),
                       value);
}

// A reported score item that is not a whole number counts as its whole part.
bool reported_value(const QString& item, qint64& value, QString& cut)
{
    bool ok = false;
    value = item.toLongLong(&ok);
    if (ok) {
        return true;
    }
    // "12.7" gives 12 and "-3.9" gives -3, since the text before the point is converted without
    // rounding. With no point, or nothing in front of it as in ".5", cut is empty and the
    // conversion fails. The caller's log text then shows cut, not the item.
    const int point = item.indexOf(QLatin1Char('.'));
    cut = point < 0 ? QString() : item.left(point);
    value = cut.toLongLong(&ok);
    return ok;
}

bool feedback_holds(long long condition, qint64 score, qint64 max, qint64 min, qint64 a, qint64 b)
{
    // The same test serves a whole screen and a single element; the caller chooses whose score,
    // max and min go in. Only conditions 3 and 4 use a and b. An unknown condition does not hold,
    // so its feedback stays out.
    switch (condition) {
    case 0:
        return score == max;
    case 1:
        return score < max;
    case 2:
        return score == min;
    case 3:
        return score == a;
    case 4:
        // The bounds count as inside and may come in either order: a 8 and b 3 hold for a score of
        // 5, 3 or 8.
        return (a <= score && score <= b) || (b <= score && score <= a);
    default:
        return false;
    }
}

QString time_text(const QStringList& times, int n)
{
    // Only the upper end is tested here; n must not be negative, which mark_screen has ruled out
    // before finish_screen runs.
    if (n >= times.size()) {
        return QStringLiteral("-");
    }
    bool ok = false;
    const qint64 milliseconds = times.at(n).toLongLong(&ok);
    if (!ok) {
        // A time that is no number is shown as it stands, escaped because it goes into HTML text.
        return times.at(n).toHtmlEscaped();
    }
    // 125000 milliseconds give 2 minutes and 125 - 120 = 5 seconds; a part of a second is dropped.
    const qint64 minutes = milliseconds / 60000;
    const qint64 seconds = milliseconds / 1000 - minutes * 60;
    return number(minutes) + QStringLiteral(" __minutes__, ") + number(seconds) +
           QStringLiteral(" __seconds__");
}

qint64 scaled(qint64 score, double factor)
{
    const double value = std::trunc(static_cast<double>(score) * factor);
    // Converting a double outside the range of qint64 is undefined, so both ends are tested before
    // the cast, just inside the limit of about 9.22e18. The negated comparison also catches a NaN,
    // which ends up as the maximum. In range the fraction is cut off: 7 times 0.5 gives 3.
    if (!(value < 9.2e18)) {
        return std::numeric_limits<qint64>::max();
    }
    if (!(value > -9.2e18)) {
        return std::numeric_limits<qint64>::min();
    }
    return static_cast<qint64>(value);
}

} // namespace

// Runs the turn in stages: list checks, reported scores, totals, then mark_elements and
// finish_screen, which share the turn. False means that a stage stopped the screen. True means
// that it was filed or, for an undefined screen, passed over. The lists are indexed by the screen
// number n, while position is the place used in the messages and in the results text.
bool zv_exam_calc::mark_screen(s_marking_run& run, int position, const QString& entry)
{
    s_screen_turn turn;
    turn.position = position;
    turn.entry = entry;
    bool ok = false;
    const int n = entry.toInt(&ok);
    if (!ok) {
        return fault(run, QStringLiteral("Screen number conversion failed: ") + entry);
    }
    turn.n = n;
    // A negative n passes this test and the next one, and is stopped by the scores test below.
    // That test must therefore stay ahead of the first at(n).
    if (n >= run.element_types.size()) {
        return fault(run, beyond("element_types_list", "element_types_list", n, run.element_types.size()));
    }
    if (n >= run.object_names.size()) {
        return fault(run, beyond("object_names_list", "object_names_list", n, run.object_names.size()));
    }
    if (n < 0 || n >= run.screen_scores.size()) {
        return fault(run, QStringLiteral("Calculate result converted this screen number: ") + number(n) +
                              QStringLiteral(" in position ") + number(position) +
                              QStringLiteral(", but found it was outside the range of the scores list."));
    }
    if (!read_screen_scores(run, n, turn)) {
        return false;
    }
    if (n >= run.element_marks.size()) {
        return fault(run,
                     beyond("element_marks_list", "element_marks_list size", n, run.element_marks.size()));
    }
    if (n >= run.answers.size()) {
        return fault(run, beyond("user_answer_list", "user_answer_list size", n, run.answers.size()));
    }
    const QList<int>& types = run.element_types.at(n);
    // An undefined screen ends here before it touches the totals, the failed list or the results
    // text. Its reported scores must still convert, since they were read above.
    if (types.size() == 1 && types.first() == zv_marking::undefined) {
        return true;
    }

    // Summary 0 is the whole attempt and category i has summary i + 1, so summaries needs one
    // entry more than category_screens. The totals take the reported scores, not the ones worked
    // out later in this turn.
    s_result_summary& whole = run.summaries[0];
    whole.max = add_saturated(whole.max, turn.reported_max);
    whole.min = add_saturated(whole.min, turn.reported_min);
    whole.score = add_saturated(whole.score, turn.reported_score);
    // The screen counts as failed by its reported score alone. The limits applied in finish_screen
    // do not change this list.
    if (turn.reported_score < turn.reported_max) {
        run.failed.append(entry);
    }
    for (int i = 0; i < run.category_screens.size(); ++i) {
        // A screen listed in several categories adds its scores to the summary of each of them, so
        // the category summaries need not add up to the whole.
        if (run.category_screens.at(i).contains(n)) {
            s_result_summary& category = run.summaries[i + 1];
            category.max = add_saturated(category.max, turn.reported_max);
            category.min = add_saturated(category.min, turn.reported_min);
            category.score = add_saturated(category.score, turn.reported_score);
        }
    }

    if (n >= run.results_texts.size()) {
        return fault(run, QStringLiteral("Results_text (size: ") + number(run.results_texts.size()) +
                              QStringLiteral(") is too small for screen number ") + number(n));
    }
    turn.text = zv_string(run.results_texts.at(n));
    const QList<QList<int>>& marks = run.element_marks.at(n);
    // This check and the two below make marks, answers and names as long as types. mark_elements
    // relies on that when it uses one index for all four.
    if (types.size() != marks.size()) {
        return fault(run, QStringLiteral("Screen element types list a different length to the screen element "
                                         "marks list for screen ") +
                              number(n) + QStringLiteral(". Types list: ") + number(types.size()) +
                              QStringLiteral(" Marks list: ") + number(marks.size()));
    }
    turn.answers = decode_answers(run.answers.at(n));
    if (turn.answers.size() != types.size()) {
        return fault(run,
                     QStringLiteral("user_answers list a different length to the element_types for screen ") +
                         number(n) + QStringLiteral(". Types list: ") + number(types.size()) +
                         QStringLiteral(" user_answers: ") + number(turn.answers.size()));
    }
    // An empty name list still splits into one empty name, so it passes only for a screen with one
    // element.
    turn.names = run.object_names.at(n).split(QLatin1Char(','));
    if (turn.names.size() != types.size()) {
        return fault(run,
                     QStringLiteral("screen_object_names_list list a different length to the element_types "
                                    "for screen ") +
                         number(n) + QStringLiteral(". Types list: ") + number(types.size()) +
                         QStringLiteral(" screen_object_names_list: ") + number(turn.names.size()));
    }
    if (!mark_elements(run, turn)) {
        return false;
    }
    return finish_screen(run, turn);
}

bool zv_exam_calc::read_screen_scores(s_marking_run& run, int n, s_screen_turn& turn)
{
    QString scores = run.screen_scores.at(n);
    // The pair ",[" has to go before the single bracket. From ",[10,0,7" this leaves "10,0,7";
    // with the bracket removed first the comma would stay, and an empty item would take the place
    // of the maximum.
    scores.remove(QStringLiteral(",["));
    scores.remove(QLatin1Char('['));
    if (scores.isEmpty()) {
        return fault(run, QStringLiteral(
                              "Calculate result encountered an empty screen_scores list for screen number ") +
                              number(n));
    }
    // Items that a short entry lacks read as empty and so fail their conversion.
    QStringList items = scores.split(QLatin1Char(','));
    while (items.size() < 3) {
        items.append(QString());
    }
    QString cut;
    if (!reported_value(items.at(0), turn.reported_max, cut)) {
        return fault(run,
                     QStringLiteral("Calculate result could not convert this screen maximum score ") + cut);
    }
    if (!reported_value(items.at(1), turn.reported_min, cut)) {
        // This entry alone goes without the content's name in front: not fault(), on purpose.
        m_log.log_event(sev_critical,
                        QStringLiteral("Calculate result could not convert this screen minimum score ") + cut,
                        event_shared_classes);
        return false;
    }
    if (!reported_value(items.at(2), turn.reported_score, cut)) {
        return fault(run, QStringLiteral("Calculate result could not convert this screen user score ") + cut);
    }
    return true;
}

// Each pass marks one element, writes its answer into the text and adds a record for the feedback.
// Marks that are too few for the type cost only that element, while field answers that do not
// match the marks in number stop the whole screen.
bool zv_exam_calc::mark_elements(s_marking_run& run, s_screen_turn& turn)
{
    const QList<int>& types = run.element_types.at(turn.n);
    const QList<QList<int>>& element_marks = run.element_marks.at(turn.n);
    zv_string& text = turn.text;
    turn.records.reserve(types.size());
    for (int e = 0; e < types.size(); ++e) {
        const int type = types.at(e);
        const QList<int>& marks = element_marks.at(e);
        const QString& answer = turn.answers.at(e);
        // The span starts out empty, with highest below lowest. A type that no branch handles
        // keeps it with a mark of 0, so feedback conditions 0, 1 and 2 do not hold for that
        // element.
        int highest = -20000;
        int lowest = 20000;
        int awarded = 0;
        bool marked = true;
        // Logs and drops the element but lets the loop go on, unlike fault() in the field branch,
        // whose result leaves the method.
        auto too_small = [&](const char* what) {
            log_critical(run, QStringLiteral("element_marks too small for ") + QLatin1String(what) +
                                  QStringLiteral(": ") + number(marks.size()));
            marked = false;
        };
        // Must not run with empty marks, because the end iterator would then be dereferenced. The
        // branches that call it test the size first.
        auto span = [&]() {
            highest = *std::max_element(marks.begin(), marks.end());
            lowest = *std::min_element(marks.begin(), marks.end());
        };
        if (type == zv_marking::button || type == zv_marking::hotspot) {
            if (marks.size() < 2) {
                too_small("select or hotspot");
            } else {
                // Mark 0 is for selected and mark 1 for not selected; further marks are ignored.
                // With marks 5 and -1 the answer "1" earns 5 and anything else, an empty answer
                // included, earns -1. The span is -1 to 5.
                highest = qMax(marks.at(0), marks.at(1));
                lowest = qMin(marks.at(0), marks.at(1));
                const bool selected = answer == QLatin1String("1");
                awarded = selected ? marks.at(0) : marks.at(1);
                fill_element_marker(text.m_text, QLatin1String("selected"), e,
                                    selected ? QStringLiteral("__selected__")
                                             : QStringLiteral("__not_selected__"));
            }
        } else if (type == zv_marking::true_false) {
            if (marks.size() < 3) {
                too_small("true/false");
            } else {
                // The three marks stand for true, false and no choice. With 4, -2 and 0 the answer
                // "1" earns 4, "2" earns -2 and any other answer 0, with a span of -2 to 4.
                lowest = qMin(20000, qMin(marks.at(0), qMin(marks.at(1), marks.at(2))));
                highest = qMax(-20000, qMax(marks.at(0), qMax(marks.at(1), marks.at(2))));
                QString shown = QStringLiteral("__not_selected__");
                awarded = marks.at(2);
                if (answer == QLatin1String("1")) {
                    awarded = marks.at(0);
                    shown = QStringLiteral("__true_selected__");
                } else if (answer == QLatin1String("2")) {
                    awarded = marks.at(1);
                    shown = QStringLiteral("__false_selected__");
                }
                fill_element_marker(text.m_text, QLatin1String("tf_selected"), e, shown);
            }
        } else if (zv_marking::is_field(type)) {
            if (marks.size() < 2) {
                too_small("field");
            } else {
                span();
                QStringList correct;
                const long long position = take_options(text, e, correct);
                // The marks and the correct answers are paired by index, so their numbers must
                // agree. A missing options tag gives one entry against at least two marks, and so
                // ends the screen here.
                if (correct.size() != marks.size()) {
                    return fault(run, QStringLiteral("element_marks and field_answers are different sizes. "
                                                     "element_marks: ") +
                                          number(marks.size()) + QStringLiteral(" field_answers: ") +
                                          number(correct.size()));
                }
                const s_field_mark result = field_mark(type, answer, marks, correct);
                // A failed conversion is only logged; the mark that came back with it still
                // counts.
                if (!result.converted) {
                    log_critical(run,
                                 QStringLiteral("A user answer was supposed to be an interger or double, but "
                                                "failed to convert: ") +
                                     result.shown);
                }
                awarded = result.mark;
                // Both inserts use the position where the tag stood, so the bold text, put in
                // second, comes before the marker. The marker replacements further down have to
                // wait until the inserts are done, as they could shift that position.
                if (result.shown.isEmpty()) {
                    insert_at(text, position, QStringLiteral("__no_answer__"));
                }
                insert_at(text, position,
                          QStringLiteral("<b>") + result.shown.toHtmlEscaped() + QStringLiteral("</b>"));
            }
        } else if (type == zv_marking::drag) {
            if (marks.isEmpty()) {
                too_small("drag");
            } else {
                span();
                bool ok = false;
                int target = answer.toInt(&ok);
                // A failed toInt gives 0, which is a real target here, so it is turned into -1 for
                // "not dropped".
                if (!ok) {
                    target = -1;
                }
                // Mark 0 is for no target, and target t has mark t + 1. With marks 0, 5 and 2,
                // answer "0" earns 5, "1" earns 2, and "2" falls outside and earns 0. The option
                // texts have no such offset: target t shows entry t.
                awarded = target >= 0 && target < marks.size() - 1 ? marks.at(target + 1) : marks.at(0);
                QStringList targets;
                const long long position = take_options(text, e, targets);
                insert_at(text, position,
                          target >= 0 && target < targets.size()
                              ? QStringLiteral("<b>") + targets.at(target) + QStringLiteral("</b>")
                              : QStringLiteral("__not_selected__"));
            }
        } else if (type == zv_marking::menu) {
            if (marks.isEmpty()) {
                too_small("menu");
            } else {
                span();
                // Choice 0 means nothing chosen, so the 0 that toInt gives for an empty or
                // unreadable answer is wanted here. Marks and options share the index: with marks
                // 0, 3 and 1, answer "1" earns 3 and shows entry 1. Answer "7" is logged and
                // marked as choice 0.
                int choice = answer.toInt();
                if (choice < 0 || choice >= marks.size()) {
                    log_critical(run, QStringLiteral("element_marks too small for menu choice: ") +
                                          number(marks.size()) + QStringLiteral(" choice: ") +
                                          number(choice));
                    choice = 0;
                }
                awarded = marks.at(choice);
                QStringList options;
                const long long position = take_options(text, e, options);
                insert_at(text, position,
                          choice >= 1 && choice < options.size()
                              ? QStringLiteral("<b>") + options.at(choice) + QStringLiteral("</b>")
                              : QStringLiteral("__not_selected__"));
            }
        }
        // Any other type is recorded with an empty span and no mark; its markers stay as they are.
        if (!marked) {
            continue;
        }
        // The type constants are compared as a range, so this depends on their numeric order. A
        // type handled above has to lie between button and menu for its markers to be filled.
        if (type >= zv_marking::button && type <= zv_marking::menu) {
            fill_element_marker(text.m_text, QLatin1String("score"), e, run.decimal_of(awarded));
            fill_element_marker(text.m_text, QLatin1String("max"), e, run.decimal_of(highest));
        }
        s_max_min record;
        record.max_score = highest;
        record.min_score = lowest;
        record.awarded = awarded;
        record.object_name = turn.names.at(e);
        turn.records.append(record);
        turn.score += awarded;
    }
    return true;
}

// The order of steps matters: feedback is chosen by the score as marked, the limits then change
// turn.score in place, and the changed score decides where the text is filed and whether a
// mismatch is reported.
bool zv_exam_calc::finish_screen(s_marking_run& run, s_screen_turn& turn)
{
    const int n = turn.n;
    if (n >= run.limits.size()) {
        return fault(run, beyond("screen_max_min_list", "screen_max_min_list size", n, run.limits.size()));
    }
    if (n >= run.feedback_criteria.size()) {
        return fault(run, beyond("screen_info_feedback_criteria", "screen_info_feedback_criteria size", n,
                                 run.feedback_criteria.size()));
    }
    const s_max_min& limit = run.limits.at(n);
    zv_string& text = turn.text;

    QString feedback;
    QString last_resort;
    for (const QString& item : run.feedback_criteria.at(n).split(zv_marking::feedback_item_separator)) {
        const QStringList fields = item.split(zv_marking::feedback_field_separator);
        // The six fields are condition, target, a, b, object name and text. Empty criteria split
        // into one item with a single field, which is passed over here, as is an item whose text
        // contains the field separator.
        if (fields.size() != 6) {
            continue;
        }
        bool condition_ok = false;
        bool target_ok = false;
        const int condition = fields.at(0).toInt(&condition_ok);
        const int target = fields.at(1).toInt(&target_ok);
        if (!condition_ok || !target_ok) {
            continue;
        }
        QString item_text = run.feedback_template;
        item_text.replace(QStringLiteral("__feedback_text__"), fields.at(5));
        item_text.prepend(QChar(13));
        // A bound that is empty or no number reads as 0.
        const qint64 a = fields.at(2).toLongLong();
        const qint64 b = fields.at(3).toLongLong();
        if (target == 0) {
            if (feedback_holds(condition, turn.score, limit.max_score, limit.min_score, a, b)) {
                feedback += item_text;
            }
        } else if (target == 1) {
            // Without this test an empty name would match the first element that has no name.
            if (fields.at(4).isEmpty()) {
                continue;
            }
            // The first record with the name decides, whether or not its condition holds; later
            // elements of the same name are not looked at.
            for (const s_max_min& record : turn.records) {
                if (record.object_name == fields.at(4)) {
                    if (feedback_holds(condition, record.awarded, record.max_score, record.min_score, a, b)) {
                        feedback += item_text;
                    }
                    break;
                }
            }
        } else if (target == 2) {
            feedback += item_text;
        } else if (target == 3) {
            last_resort += item_text;
        }
    }
    // This has to come before the confidence text is added, or that text would keep the last
    // resort from being used.
    if (feedback.isEmpty()) {
        feedback = last_resort;
    }

    if (run.show_confidence) {
        // A confidence list that is too short is logged, and the screen goes on without a rating.
        if (n >= run.screen_confidence.size()) {
            log_critical(run, QStringLiteral("Screen confidence is too small for screen number. length: ") +
                                  number(run.screen_confidence.size()) + QStringLiteral(" Screen number: ") +
                                  number(n));
        } else {
            const QString& rating = run.screen_confidence.at(n);
            QString confidence = run.confidence_template;
            confidence.replace(QStringLiteral("__confidence_rating__"), rating == QLatin1String("-1")
                                                                            ? QStringLiteral("__not_rated__")
                                                                            : rating.toHtmlEscaped());
            feedback += confidence;
        }
    }

    // Each marker is replaced everywhere in its turn, in the text as the turns before left it: a value
    // may bring in markers whose turn is still to come, never ones whose turn has passed.
    QString& filled = text.m_text;
    // The feedback goes in first so that its own markers are filled by the lines below: "You have
    // __screen_score__" comes out with the score. That score is the one before any limit.
    filled.replace(QStringLiteral("__all_feedback_text__"), feedback);
    filled.replace(QStringLiteral("__screen_max__"), run.decimal_of(limit.max_score));
    filled.replace(QStringLiteral("__screen_min__"), run.decimal_of(limit.min_score));
    filled.replace(QStringLiteral("__screen_score__"), run.decimal_of(turn.score));
    filled.replace(QStringLiteral("__screen_time_number__"), time_text(run.screen_times, n));

    const QString adjusted = QStringLiteral("__adjusted_screen_score__");
    const QString score_advice = QStringLiteral("__score_advice__");
    const QString score_key_figure = QStringLiteral("__score_key_figure__");
    qint64& score = turn.score;
    // The advice depends on what the screen could give, the adjustment on what was earned. With a
    // lowest score of -4, a limit of 0 and a score of -2, the score becomes 0. Filling the
    // adjusted marker uses it up, so the replacements for the maximum below then find nothing.
    if (limit.min_score < limit.min_limit) {
        filled.replace(QStringLiteral("__min_advice__"), QStringLiteral("__limited_to__"));
        filled.replace(QStringLiteral("__min_key_figure__"), decimal(limit.min_limit));
        if (score < limit.min_limit) {
            filled.replace(adjusted, QStringLiteral("__limited_to__ <b>") + decimal(limit.min_limit) +
                                         QStringLiteral("</b>"));
            score = limit.min_limit;
        }
    }
    // cap is the score that counts as full marks when the text is filed. It stays at the screen's
    // own maximum unless a limit below replaces it.
    qint64 cap = limit.max_score;
    if (limit.score_max_type == 1) {
        // With a maximum of 12 and a limit of 10, a score of 11 becomes 10. A limit at or above
        // the maximum leaves cap as it is.
        if (limit.max_score > limit.max_limit) {
            filled.replace(score_advice, QStringLiteral("__limited_to__"));
            filled.replace(score_key_figure, decimal(limit.max_limit));
            cap = limit.max_limit;
        }
        if (score > cap) {
            filled.replace(adjusted,
                           QStringLiteral("__limited_to__ <b>") + decimal(cap) + QStringLiteral("</b>"));
            score = cap;
        }
    } else if (limit.score_max_type == 2) {
        // With a maximum of 40 and a limit of 100, a score of 30 becomes 30 * 2.5 = 75. The test
        // keeps a maximum of 0 out of the division and leaves a negative score unscaled.
        if (limit.max_score != 0 && score > 0) {
            score = scaled(score, static_cast<double>(limit.max_limit) / limit.max_score);
            filled.replace(adjusted,
                           QStringLiteral("__scaled_to__ <b>") + decimal(score) + QStringLiteral("</b>"));
        }
        filled.replace(score_advice, QStringLiteral("__scaled_to__"));
        filled.replace(score_key_figure, decimal(limit.max_limit));
        cap = limit.max_limit;
    }
    // Markers that no limit has filled would show up in the results, so they are taken out, but
    // only after the limit steps have had their chance at them.
    for (const QString& unused : {adjusted, QStringLiteral("__max_advice__"), score_advice, score_key_figure,
                                  QStringLiteral("__max_key_figure__"), QStringLiteral("__min_advice__"),
                                  QStringLiteral("__min_key_figure__")}) {
        filled.remove(unused);
    }
    filled.replace(QStringLiteral("__num__"), number(turn.position));

    s_individual_result& attempt = run.attempt;
    // With classify 0 the text goes to the passed part whatever the score. Otherwise only a score
    // equal to cap passes: with cap 10, a 9 is filed as failed.
    if (run.classify != 0 && score != cap) {
        attempt.results_text_failed += text.m_text;
    } else {
        attempt.results_text_passed += text.m_text;
    }

    // The reported score is compared with the score after limits or scaling. A difference only
    // adds a warning line; the totals built in mark_screen keep the reported value.
    if (turn.reported_score != score) {
        // The title is the text up to the next closing link tag. The 15 covers the 13 characters
        // of "return false;" and two more after them. Without a closing link tag the title is
        // empty.
        const int start = text.m_text.indexOf(QStringLiteral("return false;")) + 15;
        QString title = text.m_text.mid(start);
        const int end = title.indexOf(QStringLiteral("</a>"));
        title = end < 0 ? QString() : title.left(end);
        run.warning += QStringLiteral("__screen_score_mismatch__ ") + number(n + 1) + QStringLiteral(" - ") +
                       title + QLatin1Char('\n');
    }
    return true;
}
