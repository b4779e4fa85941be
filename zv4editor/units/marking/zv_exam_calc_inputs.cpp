// Reading the published screen data and the player's answer data, and the preparation screens' text.
#include "zv_exam_calc.h"

#include "zv_exam_calc_run.h"
#include "zv_marking_format.h"

using zv_marking::bracket_entries;
using zv_marking::decode_answers;
using zv_marking::normalised_answer;
using zv_marking::to_numbers;

namespace {

// A drag element's marks arrive as the default part and one part per target; brings them to the
// plain form "default,target 0,target 1,...".
QString plain_drag_marks(QString text)
{
    // A first part "0,0,5" and target parts "2,7" and "0,7" give "5,2,0": the default is the third
    // item of the first part, a target's mark the first item of its own part.
    text.remove(zv_marking::drag_default);
    const QStringList parts = text.split(zv_marking::drag_separator);
    QStringList marks;
    const QStringList first = parts.first().split(QLatin1Char(','));
    if (first.size() >= 3) {
        marks.append(first.at(2));
    }
    for (int i = 1; i < parts.size(); ++i) {
        marks.append(parts.at(i).section(QLatin1Char(','), 0, 0));
    }
    return marks.join(QLatin1Char(','));
}

// QStringRef::toInt() of a part, read directly when it is a plain decimal that cannot overflow (nearly
// every published mark and type); anything else takes the general conversion.
int plain_int(const QStringRef& part)
{
    // Nine digits at most reach 999999999, which fits an int; ten might not. An empty part or a
    // lone "-" goes to toInt(), which gives 0.
    const int size = part.size();
    const QChar* const data = part.constData();
    const bool negative = size > 0 && data[0] == QLatin1Char('-');
    const int first = negative ? 1 : 0;
    if (size - first < 1 || size - first > 9) {
        return part.toInt();
    }
    int value = 0;
    for (int i = first; i < size; ++i) {
        // One character that is not a digit hands the whole part to toInt(), so the partial value
        // is dropped.
        const ushort c = data[i].unicode();
        if (c < '0' || c > '9') {
            return part.toInt();
        }
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

// The numbers of a comma-separated text, as to_numbers() of its split parts, without the parts' list.
QList<int> comma_numbers(const QStringRef& text)
{
    QList<int> numbers;
    int start = 0;
    // Empty parts keep their place as 0, so indexes still line up: "3,,5" gives 3, 0, 5. Even an
    // empty text yields one number, 0.
    for (;;) {
        const int comma = text.indexOf(QLatin1Char(','), start);
        numbers.append(plain_int(text.mid(start, comma < 0 ? -1 : comma - start)));
        if (comma < 0) {
            return numbers;
        }
        start = comma + 1;
    }
}

QList<QList<int>> per_screen_types(const zv_string& info, const QString& key)
{
    QList<QList<int>> types;
    for (const QString& screen : info.get_gap_list(key, zv_marking::screen_separator)) {
        // The reference points into the loop's string and is used up within this call; only
        // numbers are kept.
        types.append(comma_numbers(QStringRef(&screen)));
    }
    return types;
}

} // namespace

QList<int> zv_marking::to_numbers(const QVector<QStringRef>& parts)
{
    // Length and order follow parts, so a number has the index of the part it came from.
    QList<int> numbers;
    numbers.reserve(parts.size());
    for (const QStringRef& part : parts) {
        numbers.append(plain_int(part));
    }
    return numbers;
}

QString zv_marking::unquoted(QString text)
{
    // The two ends are handled on their own, so a quote at one end alone is dropped too. A text
    // that is a single quote becomes empty at the first step and the second finds nothing to cut.
    if (text.startsWith(QLatin1Char('"'))) {
        text.remove(0, 1);
    }
    if (text.endsWith(QLatin1Char('"'))) {
        text.chop(1);
    }
    return text;
}

QString zv_marking::normalised_answer(const QString& answer)
{
    // White space goes first, or a blank outside a quote would hide the quote from unquoted(). A
    // blank just inside the quotes survives.
    return unquoted(answer.simplified());
}

QStringList zv_marking::bracket_entries(const QString& value)
{
    // An empty value still gives one entry, an empty one; callers that count entries have to allow
    // for that.
    QStringList entries = value.split(zv_marking::entry_separator);
    for (QString& entry : entries) {
        entry.remove(QLatin1Char('['));
        entry.remove(QLatin1Char(']'));
    }
    return entries;
}

QStringList zv_marking::decode_answers(const QString& entry)
{
    // The split comes before decoding, so a comma that the player wrote as an escape stays inside
    // its answer. An empty entry gives one empty answer.
    QStringList answers = entry.split(QLatin1Char(','));
    for (QString& answer : answers) {
        // Each replacement below needs one of these two texts, so a plain answer can skip them.
        if (!answer.contains(QLatin1String("__zv_")) && !answer.contains(QLatin1Char('&'))) {
            continue;
        }
        answer.replace(QLatin1String("__zv_d_quote__"), QLatin1String("\""));
        answer.replace(QLatin1String("__zv_s_quote__"), QLatin1String("'"));
        answer.replace(QLatin1String("__zv_comma__"), QLatin1String(","));
        answer.replace(QLatin1String("__zv_space__"), QLatin1String(" "));
        answer.replace(QLatin1String("__zv_plus__"), QLatin1String("+"));
        answer.replace(QLatin1String("__zv_return__"), QLatin1String("\n"));
        // The player writes "&" and "<" as entities, so that no answer opens a tag in the data.
        answer.replace(QLatin1String("&lt;"), QLatin1String("<"));
        // This has to be the last replacement. A typed "&lt;" arrives as "&amp;lt;" and becomes
        // "&lt;" again; with the ampersand decoded first it would end up as "<".
        answer.replace(QLatin1String("&amp;"), QLatin1String("&"));
    }
    return answers;
}

bool zv_exam_calc::read_inputs(s_marking_run& run)
{
    const zv_string& info = run.attempt.screens_info;
    const zv_string& result = run.attempt.result;

    run.screen_scores = result.get_gap_list(QStringLiteral("screen_scores"), QStringLiteral("]"));
    run.screen_times = result.get_gap_list(QStringLiteral("screen_times"), QStringLiteral(","));
    run.classify = info.get_int(QStringLiteral("classify_results_text"), 1);

    // No summary for the whole attempt is added here, so it must already stand first in
    // run.summaries. Each turn that gets through adds one summary and one screen set together,
    // which keeps category_screens[i] paired with summaries[i + 1].
    const zv_string cats(info.get_string(QStringLiteral("screen_cats")));
    long long position = 0;
    for (int i = 0; i < zv_marking::max_categories; ++i) {
        const zv_string cat(cats.get_from_list(position, QStringLiteral("cat")));
        // A skipped category does not end the loop; the following ones are still read, up to
        // max_categories.
        if (cat.is_empty() || cat.get_int(QStringLiteral("cat_type")) == 2) {
            continue;
        }
        s_result_summary summary;
        summary.name = cat.get_string(QStringLiteral("cat_name"));
        summary.text = cat.get_string(QStringLiteral("cat_text"));
        summary.id = cat.get_string(QStringLiteral("cat_id"));
        QSet<qint64> screens;
        // Parts that are not whole numbers are left out. The list keeps the order in which screens
        // are named, while the set holds each screen once.
        for (const QString& part : cat.get_clean_list(QStringLiteral("s_list"), QStringLiteral(","))) {
            bool ok = false;
            const qint64 screen = part.toLongLong(&ok);
            if (ok) {
                summary.screens.append(screen);
                screens.insert(screen);
            }
        }
        run.summaries.append(summary);
        run.category_screens.append(screens);
    }

    run.element_types = per_screen_types(info, QStringLiteral("g_element_types_list"));

    for (const QString& screen :
         info.get_gap_list(QStringLiteral("g_screen_marks_list"), zv_marking::screen_separator)) {
        QList<QList<int>> elements;
        // Marks are nested as screen, element, mark. Drag elements are brought to the plain form
        // first, so that later code can index both kinds alike.
        for (const QStringRef& element : screen.splitRef(zv_marking::element_separator)) {
            if (element.contains(zv_marking::drag_default)) {
                elements.append(to_numbers(plain_drag_marks(element.toString()).splitRef(QLatin1Char(','))));
            } else {
                elements.append(comma_numbers(element));
            }
        }
        run.element_marks.append(elements);
    }

    // An entry holds exactly five whole numbers in the order of limit_names. An empty list is a
    // fault as well: it yields one empty entry, which splits into one item instead of five.
    const QStringList limits = bracket_entries(info.get_string(QStringLiteral("g_screen_max_min_list")));
    static const char* const limit_names[] = {"max_score", "min_score", "score_max_type", "max_limit",
                                              "min_limit"};
    for (int place = 0; place < limits.size(); ++place) {
        const QStringList items = limits.at(place).split(QLatin1Char(','));
        if (items.size() != 5) {
            return fault(run, QStringLiteral("screen_max_min_list conversion failed at ") +
                                  QString::number(place));
        }
        int values[5] = {};
        // The item's index picks both its value and its name for the fault text, so limit_names
        // and the assignments below must stay in the same order.
        for (int item = 0; item < 5; ++item) {
            bool ok = false;
            values[item] = items.at(item).toInt(&ok);
            if (!ok) {
                return fault(run, QStringLiteral("screen_max_min_list conversion failed for ") +
                                      QString::fromLatin1(limit_names[item]) + QStringLiteral(" at ") +
                                      QString::number(place));
            }
        }
        s_max_min limit;
        limit.max_score = values[0];
        limit.min_score = values[1];
        limit.score_max_type = values[2];
        limit.max_limit = values[3];
        limit.min_limit = values[4];
        run.limits.append(limit);
    }

    run.results_texts = info.get_gap_list(QStringLiteral("results_text"), zv_marking::text_separator);
    run.feedback_criteria =
        info.get_gap_list(QStringLiteral("screen_info_feedback_criteria"), zv_marking::screen_separator);
    run.object_names = info.get_gap_list(QStringLiteral("object_names_list"), zv_marking::screen_separator);
    run.answers = bracket_entries(result.get_string(QStringLiteral("qalist")));

    // A fault in the limits returns before this point, so the attempt's preparation text is not
    // added to in that case.
    build_preparation_text(run);

    run.screen_confidence = result.get_gap_list(QStringLiteral("screen_confidence"), QStringLiteral(","));
    run.feedback_template = info.get_string(QStringLiteral("feedback_template"));
    run.confidence_template = info.get_string(QStringLiteral("confidence_template"));
    run.show_confidence = info.get_int(QStringLiteral("options_and_buttons.show_confidence_menu")) > 0;
    return true;
}

void zv_exam_calc::build_preparation_text(s_marking_run& run)
{
    const zv_string& info = run.attempt.screens_info;
    const QList<QList<int>> types = per_screen_types(info, QStringLiteral("g_pre_screen_types_list"));
    const QStringList texts =
        info.get_gap_list(QStringLiteral("results_pre_test_text"), zv_marking::text_separator);
    const QStringList answers = bracket_entries(run.attempt.result.get_string(QStringLiteral("palist")));
    // Texts and types are paired by index; if their counts differ, no screen is echoed at all.
    if (texts.size() != types.size() || texts.isEmpty()) {
        return;
    }
    for (int i = 0; i < texts.size(); ++i) {
        // A screen without answers of its own cannot be echoed; it is left out like a mismatched one.
        if (i >= answers.size()) {
            continue;
        }
        const QStringList screen_answers = decode_answers(answers.at(i));
        const QList<int>& screen_types = types.at(i);
        // An answer is matched to its element by position, so a screen with a different number of
        // answers and types is skipped whole.
        if (screen_answers.size() != screen_types.size()) {
            continue;
        }
        zv_string text(texts.at(i));
        for (int element = 0; element < screen_types.size(); ++element) {
            const int type = screen_types.at(element);
            // The element's index completes its tag: element 2 looks for options_tag followed by
            // 2.
            const QString tag = zv_marking::options_tag + QString::number(element);
            if (zv_marking::is_field(type)) {
                // The place where the tag stood is where the answer goes in. The typed text is
                // escaped, so a "<" in it shows as a character and opens no markup. The marker for
                // an empty answer is put into words later by translate_text.
                const long long position = text.remove(tag);
                const QString answer = normalised_answer(screen_answers.at(element));
                text.m_text.insert(static_cast<int>(position), answer.isEmpty()
                                                                   ? QStringLiteral("__no_answer__")
                                                                   : answer.toHtmlEscaped());
            } else if (type == zv_marking::menu) {
                const int choice = screen_answers.at(element).toInt();
                // The choices are the content of the tag, so they have to be read before the tag
                // is removed.
                const QStringList choices = text.get_string(tag).split(zv_marking::choice_separator);
                const long long position = text.remove(tag);
                // Entry 0 is not a valid choice. With three entries, 1 and 2 show their text; 0, 3
                // or an answer that is no number, read as 0, shows the marker.
                text.m_text.insert(static_cast<int>(position), choice >= 1 && choice < choices.size()
                                                                   ? choices.at(choice)
                                                                   : QStringLiteral("__not_selected__"));
            }
        }
        // Appended, so screens follow one another in published order behind whatever the attempt
        // already held.
        run.attempt.results_text_preparation += text.m_text;
    }
}
