/*
 * Turns stored result, user and content records into the figures and HTML fragments of the
 * station's reports, and writes the final result text of a marked attempt. The summary and the
 * panel report both pick their results through select, so that a panel's figures and its list of
 * attempts cover the same results. Marks and percentages travel as whole hundredths, read by
 * hundredths and turned into text by percent_text at the end. Screens are read back by screens_of
 * from the same bracketed list that marked_result writes. The functions keep no state between
 * calls, and several hold pointers into the result list they are given, which has to stay
 * unchanged while they run.
 */
#include "station_report_figures.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <QVector>

#include <algorithm>
#include <cmath>

namespace station_report_figures {

namespace {

// Stands in a report wherever a figure cannot be worked out, such as a share of nothing.
const QString no_figure = QStringLiteral("\u2013");
const QString bar_colour = QStringLiteral("#3cb371");
// Used when the settings give no usable colour. The index is the level less one, so the list needs
// level_count entries.
const char* const level_colours[] = {"#d62728", "#2ca02c", "#1f77b4", "#ff7f0e", "#9467bd"};
constexpr int level_count = 5;
constexpr int screen_category_lines = 100;
// Caps the version loop of question_analysis, whose panes then run from version 0 to 49.
constexpr int version_panes = 50;
// A full bar and 100% in one scale: hundredths of a percent, so 7550 is 75.5%.
constexpr qint64 bar_full = 10000;

// The value is inserted as it is, which lets elements nest. Text that users typed has to be
// escaped before it becomes part of report HTML.
QString element(const QString& key, const QString& value)
{
    return QLatin1Char('<') + key + QLatin1Char('>') + value + QStringLiteral("</") + key + QLatin1Char('>');
}

QStringList items(const QString& list, const QString& tag)
{
    QStringList found;
    const zv_string text(list);
    long long position = 0;
    while (true) {
        // An unmoved position is the sign that no further item was found. Testing the value for
        // emptiness instead would end the list at the first empty item, which is kept here.
        const long long before = position;
        const QString value = text.get_from_list(position, tag);
        if (position == before)
            break;
        found << value;
    }
    return found;
}

bool cancelled(const zv_string& record)
{
    return record.get_int(QStringLiteral("cancelled"), 0) != 0;
}

// Neither cancelled nor unfinished: an unfinished attempt has no end time, or "0".
bool counted(const zv_string& record)
{
    return !cancelled(record) && record.get_int(QStringLiteral("end_time"), 0) != 0;
}

// An amendment's value, or -1 (the form of "not amended") when there is none.
qint64 amendment(const zv_string& record, const QString& key)
{
    // An amendment to 0 is a real one, so the test is for below 0 and not for 0. percent_of and
    // level_of then let that 0 replace the marked figure.
    const qint64 value = record.get_int(key, -1);
    return value < 0 ? -1 : value;
}

// The amended figure when there is one.
qint64 percent_of(const zv_string& record)
{
    const qint64 manual = amendment(record, QStringLiteral("percent_int_manual"));
    return manual >= 0 ? manual : record.get_int(QStringLiteral("percent_int"), 0);
}

qint64 level_of(const zv_string& record)
{
    const qint64 manual = amendment(record, QStringLiteral("pass_level_manual"));
    return manual >= 0 ? manual : record.get_int(QStringLiteral("pass_level"), 0);
}

qint64 version_of(const zv_string& record)
{
    return record.get_int(QStringLiteral("content_version"), 0);
}

// Marks gained above the minimum and the range available, in hundredths; an amended percentage counts
// as that share of the range, and a result without marks counts its percentage out of 100.
void marks_of(const zv_string& record, qint64& gained, qint64& available)
{
    // Without a "max" the result has no marks of its own, so a percentage of 7550 goes in as 7550
    // gained of 10000 available.
    if (record.get_string(QStringLiteral("max")).isEmpty()) {
        gained = percent_of(record);
        available = bar_full;
        return;
    }
    const qint64 max = hundredths(record.get_string(QStringLiteral("max")));
    const qint64 min = hundredths(record.get_string(QStringLiteral("min")));
    // Taking the minimum off both figures lets a range start below zero. With min -5, max 20 and
    // total 10, the available range is 2500 and the gain 1500, which is 60%.
    available = max - min;
    const qint64 manual = amendment(record, QStringLiteral("percent_int_manual"));
    // An amended 8000 (80%) on a range of 2500 gives 8000 * 2500 / 10000 = 2000 gained, whatever
    // the stored total says.
    gained = manual >= 0 ? qRound64(double(manual) * double(available) / double(bar_full))
                         : hundredths(record.get_string(QStringLiteral("total"))) - min;
}

// One screen an attempt saw: its number and marks.
struct s_seen_screen
{
    int number = 0;
    s_screen_mark marks;
};

qint64 whole_number(QString item)
{
    bool ok = false;
    qint64 value = item.toLongLong(&ok);
    if (!ok) {
        // As the marking engine reads it: a fractional part counts as its whole part.
        const int point = int(item.indexOf(QLatin1Char('.')));
        // "12.7" gives 12. Text without a point that is no number leaves ok false and ends as 0,
        // as does ".5", whose part before the point is empty.
        value = point < 0 ? 0 : item.left(point).toLongLong(&ok);
    }
    return ok ? value : 0;
}

// The screens of an attempt in its screen_scores and screen_number_list: the final result's own, or
// those of the final result packed in a stored record's zv_compressed.
QList<s_seen_screen> screens_of(const zv_string& record)
{
    QString scores = record.get_string(QStringLiteral("screen_scores"));
    QString numbers = record.get_string(QStringLiteral("screen_number_list"));
    // A record that holds its own scores is not unpacked. Otherwise both texts come from the
    // packed final result, so the numbers belong to the scores they are matched with.
    if (scores.isEmpty()) {
        // qUncompress returns an empty array for data it cannot unpack.
        const QByteArray packed =
            QByteArray::fromBase64(record.get_string(QStringLiteral("zv_compressed")).toLatin1());
        const zv_string full(QString::fromUtf8(qUncompress(packed)));
        const zv_string final_result(full.get_string(QStringLiteral("final_result")));
        scores = final_result.get_string(QStringLiteral("screen_scores"));
        numbers = final_result.get_string(QStringLiteral("screen_number_list"));
    }
    QHash<int, s_screen_mark> entries;
    // "[10,0,7],[5,0,5]" splits into "[10,0,7", ",[5,0,5" and an empty last part; with the
    // brackets removed the entries are 0 and 1. The place in the list is the screen's number, so a
    // malformed entry is passed over but still uses up its number.
    const QStringList parts = scores.split(QLatin1Char(']'));
    for (int n = 0; n < parts.size(); ++n) {
        QString entry = parts.at(n);
        entry.remove(QStringLiteral(",[")).remove(QLatin1Char('['));
        const QStringList values = entry.split(QLatin1Char(','));
        if (entry.isEmpty() || values.size() < 3)
            continue;
        // The three values are maximum, minimum and score, in the order marked_result writes them.
        entries.insert(n,
                       {whole_number(values.at(0)), whole_number(values.at(1)), whole_number(values.at(2))});
    }
    QList<int> seen;
    for (const QString& number : numbers.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = number.trimmed().toInt(&ok);
        // Keeps the order in which the attempt saw the screens, without repeats and without
        // numbers that have no entry: "2,0,2" gives 2, 0. A repeat would count that screen's marks
        // twice in question_analysis.
        if (ok && entries.contains(n) && !seen.contains(n))
            seen << n;
    }
    // With no list of numbers, all screens with an entry count as seen. They are sorted because a
    // QHash returns its keys in no fixed order.
    if (numbers.trimmed().isEmpty()) {
        seen = entries.keys();
        std::sort(seen.begin(), seen.end());
    }
    QList<s_seen_screen> screens;
    for (int n : qAsConst(seen))
        screens << s_seen_screen{n, entries.value(n)};
    return screens;
}

// User text of a record (kept in the stored form) as text inside report HTML.
QString shown(const QString& stored)
{
    // Escaping comes last, on the text in the form in which it will be displayed.
    return escaped(zv_string::typed_text(stored));
}

QString titled(const QString& title, const QString& body)
{
    return QStringLiteral("<h3>") + title + QStringLiteral("</h3>") + body;
}

// The share part of whole as a percentage to one decimal, computed in whole numbers so that an exact
// half of a tenth rounds away from zero (39.65 shows 39.7%, never as the nearest double happens to lie).
QString percent_text(qint64 part, qint64 whole)
{
    // Turning both signs leaves the quotient unchanged and makes the divisor positive for the
    // rounding below. A whole of 0 is not handled here, so callers test for it first.
    if (whole < 0) {
        part = -part;
        whole = -whole;
    }
    const bool negative = part < 0;
    const qint64 size = negative ? -part : part;
    // Adding half of the divisor before the division rounds to the nearest tenth: 1 of 3 gives
    // (2000 + 3) / 6 = 333, shown as 33.3%. The sign is taken off first because integer division
    // cuts towards zero.
    const qint64 tenths = (size * 2000 + whole) / (2 * whole);
    // A small negative share that rounds to nothing shows as 0.0%, without a minus.
    return (negative && tenths > 0 ? QStringLiteral("-") : QString()) + QString::number(tenths / 10) +
           QLatin1Char('.') + QString::number(tenths % 10) + QLatin1Char('%');
}

qint64 bar_of(qint64 part, qint64 whole)
{
    // Returning 0 here lets callers pass an empty whole, as group does when it has no results.
    if (whole <= 0)
        return 0;
    // A bar cannot leave its frame: a negative share draws nothing, although its figure still
    // shows the minus, and a share above the whole draws a full bar.
    return qBound<qint64>(0, qRound64(double(part) * double(bar_full) / double(whole)), bar_full);
}

QString line(const QString& tag, const QString& label, const QString& figure, qint64 bar,
             const QString& colour)
{
    return element(tag, element(QStringLiteral("label"), label) + element(QStringLiteral("figure"), figure) +
                            element(QStringLiteral("bar"), QString::number(bar)) +
                            element(QStringLiteral("colour"), colour));
}

// Start, then ruid: the order of attempts.
bool earlier(const zv_string& a, const zv_string& b)
{
    // The stamps are compared as text, which matches the order in time as long as they have the
    // fixed form of stamp_time, with the year first and leading zeros. The ruid settles equal
    // starts, so the order does not depend on how the results were stored.
    const QString start_a = a.get_string(QStringLiteral("start_time"));
    const QString start_b = b.get_string(QStringLiteral("start_time"));
    if (start_a != start_b)
        return start_a < start_b;
    return a.get_string(QStringLiteral("ruid")) < b.get_string(QStringLiteral("ruid"));
}

// The counted results of a panel, in stored order (per user for latest, best and first).
QList<const s_report_result*> select(const QList<s_report_result>& results, qint64 current, int versions,
                                     int attempts)
{
    // versions is 1 for all versions, and another value keeps the current one. attempts is 0 for
    // all, 1 for the latest, 3 for the first and otherwise the best, matching the places in
    // attempt_names and group_keys. The list holds pointers into results, so results must outlive
    // it.
    QList<const s_report_result*> pool;
    for (const s_report_result& result : results)
        if (counted(result.record) && (versions == 1 || version_of(result.record) == current))
            pool << &result;
    if (attempts == 0)
        return pool;
    QMap<QString, const s_report_result*> chosen;
    // The version filter has already run, so "latest" means the latest counted attempt at the
    // wanted version, even if the user has a later one at another version.
    for (const s_report_result* result : qAsConst(pool)) {
        auto found = chosen.find(result->user);
        if (found == chosen.end()) {
            chosen.insert(result->user, result);
            continue;
        }
        const zv_string& held = (*found)->record;
        const zv_string& other = result->record;
        bool replace = false;
        // Each rule compares the held result with the next one. For the best attempt an equal
        // percentage goes to the earlier start: of 70%, 85% and 85%, the first 85% stays.
        if (attempts == 1)
            replace = earlier(held, other);
        else if (attempts == 3)
            replace = earlier(other, held);
        else
            replace = percent_of(other) > percent_of(held) ||
                      (percent_of(other) == percent_of(held) && earlier(other, held));
        if (replace)
            *found = result;
    }
    // The values come in the order of the user keys and not by time, which is why panel_report
    // sorts them afterwards.
    return chosen.values();
}

QString level_colour(const zv_string& content, const zv_string& settings, int level)
{
    // The content names a colour by number and the settings hold its value: number "3" with
    // "colour_3.value" of "FF8800" gives "#ff8800".
    const QString number = content.get_string(QStringLiteral("pass_category.level_") +
                                              QString::number(level) + QStringLiteral(".colour"));
    const QString value = settings.get_string(QStringLiteral("colour_") + number + QStringLiteral(".value"));
    // The text goes into the report as a colour, so it must be exactly six hex digits. \z, unlike
    // $, does not allow a line break at the end.
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{6}\\z"));
    if (!number.isEmpty() && hex.match(value).hasMatch())
        return QLatin1Char('#') + value.toLower();
    // The level must be 1 to 5 here; group gives its level 0 a colour of its own and does not call
    // this for it.
    return QString::fromLatin1(level_colours[level - 1]);
}

QString group(const zv_string& content, const zv_string& settings,
              const QList<const s_report_result*>& chosen, const QString& explanation)
{
    // Gathers the sums of one panel in a single pass over the chosen results, then writes them as
    // lines. The average score is the summed gain over the summed range, so a result with a larger
    // range weighs more: 5 of 10 and 90 of 90 give 95.0%, where the mean of the two percentages
    // would be 75%.
    const qint64 n = chosen.size();
    qint64 gained = 0;
    qint64 available = 0;
    qint64 passed = 0;
    QVector<qint64> per_level(level_count + 1, 0); // index 0: no level
    QStringList category_order;
    QHash<QString, QPair<qint64, qint64>> categories;
    bool passing[level_count + 1] = {};
    for (int level = 1; level <= level_count; ++level)
        passing[level] = content.get_int(QStringLiteral("pass_category.level_") + QString::number(level) +
                                             QStringLiteral(".pass"),
                                         0) == 1;
    for (const s_report_result* result : chosen) {
        qint64 total = 0;
        qint64 max = 0;
        marks_of(result->record, total, max);
        gained += total;
        available += max;
        qint64 level = level_of(result->record);
        // A level out of range goes to index 0, which keeps the array access in bounds and the
        // result in the count.
        if (level < 1 || level > level_count)
            level = 0;
        per_level[int(level)] += 1;
        // The pass rate rests on the level's ".pass" alone. It is counted before levels without a
        // description are moved to "No pass level" below.
        if (level > 0 && passing[level])
            ++passed;
        for (const QString& item :
             items(result->record.get_string(QStringLiteral("categories")), QStringLiteral("category"))) {
            const zv_string cat(item);
            const QString name = cat.get_string(QStringLiteral("cat_name"));
            // This test has to come before categories[name], which creates the entry. The separate
            // list keeps the order of first appearance, which the QHash does not.
            if (!categories.contains(name))
                category_order << name;
            const qint64 min = hundredths(cat.get_string(QStringLiteral("cat_min")));
            QPair<qint64, qint64>& sums = categories[name];
            // As with the marks of a whole result, the category's minimum comes off both the score
            // and the maximum before they are added up.
            sums.first += hundredths(cat.get_string(QStringLiteral("cat_score"))) - min;
            sums.second += hundredths(cat.get_string(QStringLiteral("cat_max"))) - min;
        }
    }

    QString text;
    // percent_text divides by the whole, so without results or without a range the dash takes its
    // place.
    const bool scored = n > 0 && available > 0;
    text += line(QStringLiteral("percent_correct"), QString(),
                 scored ? percent_text(gained, available) : no_figure, scored ? bar_of(gained, available) : 0,
                 bar_colour);
    text += line(QStringLiteral("pass_rate"), QString(), n > 0 ? percent_text(passed, n) : no_figure,
                 bar_of(passed, n), bar_colour);

    // Levels the content names, then results at no level, so the shares add up to 100. A content
    // without pass categories sends none, so the panel shows no such heading.
    QList<int> levels;
    QList<qint64> counts;
    for (int level = 1; level <= level_count; ++level) {
        if (content
                .get_string(QStringLiteral("pass_category.level_") + QString::number(level) +
                            QStringLiteral(".result_description"))
                .isEmpty()) {
            // The results of a level without a description move to index 0 instead of being
            // dropped, so the counts still add up to n.
            per_level[0] += per_level[level];
            continue;
        }
        levels << level;
        counts << per_level[level];
    }
    if (n > 0 && !levels.isEmpty()) {
        // The unnamed rest goes last, so when remainders are equal shares gives the spare point to
        // a named level first: counts of 1, 1 and 1 become 34, 33 and 33.
        levels << 0;
        counts << per_level[0];
        const QList<int> parts = shares(counts);
        QString cats;
        for (int i = 0; i < levels.size(); ++i) {
            const int level = levels.at(i);
            // A zero count has a share of 0, so leaving the line out does not disturb the total of
            // 100.
            if (level == 0 && counts.at(i) == 0)
                continue;
            const QString label = level == 0 ? QStringLiteral("No pass level")
                                             : content.get_string(QStringLiteral("pass_category.level_") +
                                                                  QString::number(level) +
                                                                  QStringLiteral(".result_description"));
            // Count and share stand together, such as "3 (38%)". The share times 100 is the bar's
            // length on the scale of bar_full, so 38 draws 3800.
            cats += line(QStringLiteral("pass_cat"), label,
                         QString::number(counts.at(i)) + QStringLiteral(" (") + QString::number(parts.at(i)) +
                             QStringLiteral("%)"),
                         qint64(parts.at(i)) * 100,
                         level == 0 ? QStringLiteral("#a0a0a0") : level_colour(content, settings, level));
        }
        text += element(QStringLiteral("pass_categories"), cats);
    }
    text += element(QStringLiteral("num_results"), QString::number(n));

    QString screens;
    // Lines appear in the order in which the categories were first met, and those beyond the first
    // 100 are left out.
    for (int i = 0; i < category_order.size() && i < screen_category_lines; ++i) {
        const QPair<qint64, qint64> sums = categories.value(category_order.at(i));
        screens += line(QStringLiteral("screen_cat"), category_order.at(i),
                        sums.second > 0 ? percent_text(sums.first, sums.second) : no_figure,
                        bar_of(sums.first, sums.second), bar_colour);
    }
    if (!screens.isEmpty())
        text += element(QStringLiteral("screen_categories"), screens);
    text += element(QStringLiteral("explanation"), explanation);
    return text;
}

QString time_text(const QString& stamp)
{
    const QDateTime time = stamp_time(stamp);
    // A stamp that is no time, such as the "0" of an unfinished attempt, is shown as it stands. It
    // is escaped because it goes straight into a table cell.
    return time.isValid() ? time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : escaped(stamp);
}

QString table(const QStringList& headings, const QList<QStringList>& rows)
{
    // Headings and cells are inserted without escaping, so callers prepare user text with shown
    // first.
    QString text = QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\"><tr>");
    for (const QString& heading : headings)
        text += element(QStringLiteral("th"), heading);
    text += QStringLiteral("</tr>");
    for (const QStringList& row : rows) {
        text += QStringLiteral("<tr>");
        for (const QString& cell : row)
            text += element(QStringLiteral("td"), cell);
        text += QStringLiteral("</tr>");
    }
    return text + QStringLiteral("</table>");
}

// The place in both lists is the attempts value that select understands, so the two lists and the
// branches in select have to change together.
const char* const attempt_names[] = {"all attempts", "the latest attempt of each user",
                                     "the best attempt of each user", "the first attempt of each user"};
const char* const group_keys[] = {"all_attempts", "latest_attempts", "best_attempts", "first_attempts"};

} // namespace

// Whole percentages that add up to 100, by the largest remainder. Rounding each share alone could
// miss 100: three equal counts would give 33 three times.
QList<int> shares(const QList<qint64>& counts)
{
    QList<int> parts;
    qint64 whole = 0;
    for (qint64 count : counts)
        whole += qMax<qint64>(0, count);
    // With nothing to share out, all parts are 0. This also keeps the divisions below from
    // dividing by zero.
    if (whole <= 0) {
        for (int i = 0; i < counts.size(); ++i)
            parts << 0;
        return parts;
    }
    QList<QPair<qint64, int>> remainders;
    int given = 0;
    for (int i = 0; i < counts.size(); ++i) {
        // Counts of 2 and 1 have a whole of 3: 200 / 3 is 66 with remainder 2, and 100 / 3 is 33
        // with remainder 1. That hands out 99, and the missing point goes to the larger remainder,
        // giving 67 and 33. A negative count is taken as 0.
        const qint64 scaled = qMax<qint64>(0, counts.at(i)) * 100;
        parts << int(scaled / whole);
        given += parts.last();
        remainders << qMakePair(scaled % whole, i);
    }
    // The sort is stable, so equal remainders keep the order of the counts and the same input
    // gives the same shares.
    std::stable_sort(
        remainders.begin(), remainders.end(),
        [](const QPair<qint64, int>& a, const QPair<qint64, int>& b) { return a.first > b.first; });
    // The points still missing are fewer than the parts with a remainder, so a part gets at most
    // one and a zero count gets none.
    for (int i = 0; given < 100 && i < remainders.size(); ++i, ++given)
        parts[remainders.at(i).second] += 1;
    return parts;
}

QDateTime stamp_time(const QString& stamp)
{
    // Text of another length, such as an empty stamp or "0", gives an invalid time, which callers
    // test with isValid. Fourteen characters that form no real time also end up invalid.
    if (stamp.size() != 14)
        return QDateTime();
    return QDateTime::fromString(stamp, QStringLiteral("yyyyMMddhhmmss"));
}

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

qint64 hundredths(const QString& text)
{
    // [-]digits[.[d[d]]], at most 15 digits before the point; read by hand, as reports read many.
    const QString form = text.trimmed();
    int at = 0;
    const bool negative = form.startsWith(QLatin1Char('-'));
    // The sign is remembered and applied to the finished value, since "-0.25" has a whole part of
    // 0 that could not carry it. The result is -25.
    if (negative)
        ++at;
    qint64 whole = 0;
    int digits = 0;
    // isDigit also accepts digits of other scripts, whose codes would give wrong values here, so
    // the code must lie in the ASCII range.
    for (; at < form.size() && form.at(at).isDigit() && form.at(at).unicode() < 128; ++at, ++digits)
        whole = whole * 10 + (form.at(at).unicode() - '0');
    // Text that breaks the form gives 0, the same as a real zero; a caller cannot tell the two
    // apart.
    if (digits == 0 || digits > 15)
        return 0;
    qint64 cents = 0;
    if (at < form.size()) {
        // More than two places are refused and not rounded: "12.345" gives 0.
        if (form.at(at) != QLatin1Char('.') || form.size() - at - 1 > 2)
            return 0;
        // A missing place counts as zero, so "12.5" gives 12 * 100 + 50 = 1250 and "12." gives
        // 1200.
        for (int place = 0, i = at + 1; place < 2; ++place, ++i) {
            if (i < form.size() && !(form.at(i).isDigit() && form.at(i).unicode() < 128))
                return 0;
            cents = cents * 10 + (i < form.size() ? form.at(i).unicode() - '0' : 0);
        }
    }
    const qint64 value = whole * 100 + cents;
    return negative ? -value : value;
}

// Writes the final result from marks in whole hundredths. The totals cover the screens the attempt
// saw, while the score list covers all of its screens.
QString marked_result(const s_marked_attempt& attempt)
{
    const zv_string form;
    auto decimal = [&form](qint64 value) { return form.insert_decimal_place(value); };
    // The engine's keyed write: each element followed by a line break.
    auto key = [](const QString& name, const QString& value) {
        return element(name, value) + QLatin1Char('\n');
    };
    qint64 total = 0;
    qint64 max = 0;
    qint64 min = 0;
    QStringList numbers;
    // A number that stands in seen twice is added twice and listed twice, so the list must hold
    // each screen once.
    for (int n : attempt.seen) {
        const s_screen_mark marks = attempt.screens.value(n);
        total += marks.score;
        max += marks.max;
        min += marks.min;
        numbers << QString::number(n);
    }
    // An attempt with totals of its own replaces the three sums together. The percentage below
    // then follows from them, while the screen and category lists stay as they are.
    if (attempt.own_totals) {
        total = attempt.total;
        max = attempt.max;
        min = attempt.min;
    }
    auto percent = [&decimal](qint64 score, qint64 low, qint64 high) {
        // Integer division cuts the rest off and does not round: 700 of 0 to 900 gives 7000000 /
        // 900 = 7777, so 77.77%. An empty range gives 0 instead of a division by zero.
        return decimal(high == low ? 0 : (score - low) * bar_full / (high - low));
    };
    QString categories;
    for (const s_category_mark& category : attempt.categories) {
        const QString share = percent(category.score, category.min, category.max);
        // The integer form of the percentage is the decimal text without its point, so the two
        // cannot disagree.
        categories += QStringLiteral("<category>") + key(QStringLiteral("cat_name"), category.name) +
                      key(QStringLiteral("cat_text"), QString()) + key(QStringLiteral("cat_id"), QString()) +
                      key(QStringLiteral("cat_score"), decimal(category.score)) +
                      key(QStringLiteral("cat_max"), decimal(category.max)) +
                      key(QStringLiteral("cat_min"), decimal(category.min)) +
                      key(QStringLiteral("cat_percent"), share) +
                      key(QStringLiteral("cat_percent_int"), QString(share).remove(QLatin1Char('.'))) +
                      QStringLiteral("</category>\n");
    }
    QStringList scores;
    // Screens that were not seen are written too, because screens_of takes an entry's place in
    // this list as its screen number. The order of maximum, minimum and score is the one it reads.
    for (const s_screen_mark& marks : attempt.screens)
        scores << QStringLiteral("[%1,%2,%3]").arg(marks.max).arg(marks.min).arg(marks.score);
    const QString share = percent(total, min, max);
    // An empty end time is written as "0", which counted reads as an unfinished attempt, so such a
    // result stays out of the figures.
    return key(QStringLiteral("total"), decimal(total)) + key(QStringLiteral("max"), decimal(max)) +
           key(QStringLiteral("min"), decimal(min)) + key(QStringLiteral("percent_str"), share) +
           key(QStringLiteral("percent_int"), QString(share).remove(QLatin1Char('.'))) +
           key(QStringLiteral("categories"), categories) +
           key(QStringLiteral("screen_number_list"), numbers.join(QLatin1Char(','))) +
           key(QStringLiteral("ruid"), attempt.ruid) + key(QStringLiteral("cid"), attempt.cid) +
           key(QStringLiteral("content_version"), QString::number(attempt.content_version)) +
           key(QStringLiteral("screen_scores"), scores.join(QLatin1Char(','))) +
           key(QStringLiteral("pass_level"), QString::number(attempt.pass_level)) +
           key(QStringLiteral("start_time"), attempt.start_time) +
           key(QStringLiteral("end_time"),
               attempt.end_time.isEmpty() ? QStringLiteral("0") : attempt.end_time);
}

QString summary(const zv_string& content, const QList<s_report_result>& results, const zv_string& settings)
{
    const qint64 current = content.get_int(QStringLiteral("current_version"), 0);
    // These two counts cover all versions, so they can be larger than the num_results of a panel
    // for the current version.
    qint64 analysed = 0;
    for (const s_report_result& result : results)
        if (counted(result.record))
            ++analysed;
    QString text =
        element(QStringLiteral("name"), content.get_string(QStringLiteral("name"))) +
        element(QStringLiteral("analysed"), QString::number(analysed)) +
        element(QStringLiteral("results_not_included"), QString::number(results.size() - analysed));
    const char* const scopes[] = {"current_version", "all_versions"};
    // Two scopes with four choices of attempts make eight panels. Both loop values go to select as
    // they are and also pick the key and the explanation, which keeps the words in step with the
    // figures.
    for (int versions = 0; versions < 2; ++versions) {
        QString groups;
        for (int attempts = 0; attempts < 4; ++attempts) {
            const QString explanation =
                QStringLiteral("Figures over ") + QString::fromLatin1(attempt_names[attempts]) +
                (versions == 0 ? QStringLiteral(" at the current version")
                               : QStringLiteral(" at every version")) +
                QStringLiteral(
                    ": the average score is the marks gained over the marks available, an amended result "
                    "counting as its amended percentage of its own marks available; cancelled and "
                    "unfinished results are left out.");
            groups +=
                element(QString::fromLatin1(group_keys[attempts]),
                        group(content, settings, select(results, current, versions, attempts), explanation));
        }
        text += element(QString::fromLatin1(scopes[versions]), groups);
    }
    return text;
}

QString panel_report(const zv_string& content, const QList<s_report_result>& results, int versions,
                     int attempts, const std::function<QString(const QString&)>& name_of)
{
    // Picks through select with the same arguments as the matching panel of summary, so the rows
    // here are the results behind that panel's num_results.
    QList<const s_report_result*> chosen =
        select(results, content.get_int(QStringLiteral("current_version"), 0), versions, attempts);
    std::stable_sort(chosen.begin(), chosen.end(), [](const s_report_result* a, const s_report_result* b) {
        return earlier(a->record, b->record);
    });
    QList<QStringList> rows;
    for (const s_report_result* result : qAsConst(chosen)) {
        const zv_string& record = result->record;
        const QDateTime start = stamp_time(record.get_string(QStringLiteral("start_time")));
        const QDateTime end = stamp_time(record.get_string(QStringLiteral("end_time")));
        // 90 seconds show as 1.5. An end time that is set but unreadable passes counted and gets
        // the dash here.
        const QString minutes = start.isValid() && end.isValid()
                                    ? QString::number(double(start.secsTo(end)) / 60.0, 'f', 1)
                                    : no_figure;
        // name_of has to return a name in the stored form, since shown converts and escapes it.
        rows << QStringList{shown(name_of(result->user)),
                            time_text(record.get_string(QStringLiteral("start_time"))), minutes,
                            percent_text(percent_of(record), bar_full), QString::number(level_of(record))};
    }
    if (rows.isEmpty())
        return QStringLiteral("<p>No results are counted here.</p>");
    return table({QStringLiteral("User"), QStringLiteral("Started"), QStringLiteral("Minutes"),
                  QStringLiteral("Score"), QStringLiteral("Pass level")},
                 rows);
}

// Works out, per version, how hard a screen was and how well its marks agree with the rest of the
// result.
QString question_analysis(const zv_string& content, const QList<s_report_result>& results)
{
    const qint64 current = content.get_int(QStringLiteral("current_version"), 0);
    qint64 last = current;
    qint64 analysed = 0;
    for (const s_report_result& result : results) {
        if (!counted(result.record))
            continue;
        ++analysed;
        // Results may carry a version above the content's current one. With current 2 and a result
        // at 4, last is 4 and the panes run from version_0 to version_4.
        last = qMax(last, version_of(result.record));
    }
    // The bound also covers a negative version, which gives no panes. Results beyond the last pane
    // still count as analysed.
    const int versions = int(qBound<qint64>(0, last + 1, version_panes));
    QString text =
        element(QStringLiteral("name"), content.get_string(QStringLiteral("name"))) +
        element(QStringLiteral("explanation"),
                QStringLiteral("Difficulty: the marks gained on a screen over the marks available, "
                               "among those who saw it. Discrimination: the correlation of a "
                               "screen's marks with the rest of each result's marks.")) +
        element(QStringLiteral("analysed"), QString::number(analysed)) +
        element(QStringLiteral("results_not_included"), QString::number(results.size() - analysed)) +
        element(QStringLiteral("current_version"), QString::number(current));
    // Each counted result's screens, read once, by version.
    QVector<QList<QList<s_seen_screen>>> by_version(versions);
    for (const s_report_result& result : results) {
        const qint64 version = version_of(result.record);
        // The version comes from the record and is used as an index, so it is checked against both
        // ends first.
        if (counted(result.record) && version >= 0 && version < versions)
            by_version[int(version)] << screens_of(result.record);
    }
    // Running sums for one screen, where x is its score and y is the score of the same result on
    // its other screens. They are enough for the correlation, so the single pairs need not be
    // kept.
    struct s_sums
    {
        qint64 seen = 0;
        qint64 gained = 0;
        qint64 available = 0;
        double x = 0, y = 0, xx = 0, yy = 0, xy = 0;
    };
    for (int version = 0; version < versions; ++version) {
        const QList<QList<s_seen_screen>>& seen_by = by_version.at(version);
        QMap<int, s_sums> sums; // in screen order
        for (const QList<s_seen_screen>& screens : seen_by) {
            qint64 total = 0;
            for (const s_seen_screen& screen : screens)
                total += screen.marks.score;
            for (const s_seen_screen& screen : screens) {
                s_sums& sum = sums[screen.number];
                ++sum.seen;
                sum.gained += screen.marks.score - screen.marks.min;
                sum.available += screen.marks.max - screen.marks.min;
                const double x = double(screen.marks.score);
                // The screen's own score is taken out of the total. Left in, it would be compared
                // partly with itself and look better than it is.
                const double y = double(total - screen.marks.score);
                sum.x += x;
                sum.y += y;
                sum.xx += x * x;
                sum.yy += y * y;
                sum.xy += x * y;
            }
        }
        QList<QStringList> rows;
        for (auto it = sums.constBegin(); it != sums.constEnd(); ++it) {
            const s_sums& sum = it.value();
            QString discrimination = no_figure;
            // One result has no spread, so a correlation needs at least two.
            if (sum.seen >= 2) {
                const double n = double(sum.seen);
                // The spread of x, not divided by n because n cancels out in the quotient. Scores
                // of 100 and 300 give 100000 - 400 * 400 / 2 = 20000. Rounding can bring a zero
                // spread slightly below 0, where the root would fail, hence qMax.
                const double var_x = qMax(0.0, sum.xx - sum.x * sum.x / n);
                const double var_y = qMax(0.0, sum.yy - sum.y * sum.y / n);
                // If all scores or all rests are equal there is nothing to correlate, and the dash
                // stays. That is also the case when the results have one screen, since the rest is
                // then 0.
                if (var_x > 1e-12 && var_y > 1e-12)
                    discrimination = QString::number(
                        qBound(-1.0, (sum.xy - sum.x * sum.y / n) / std::sqrt(var_x * var_y), 1.0), 'f', 2);
            }
            // Screens are numbered from 0 in the records and from 1 in the report. The number is
            // widened before the addition so that the largest int cannot overflow.
            rows << QStringList{
                QStringLiteral("Screen ") + QString::number(qint64(it.key()) + 1), QString::number(sum.seen),
                sum.available > 0 ? percent_text(sum.gained, sum.available) : no_figure, discrimination};
        }
        // Counts the results of the version, including those for which no screens could be read.
        QString fragment = QStringLiteral("<p>") + QString::number(seen_by.size()) +
                           QStringLiteral(" results at this version.</p>");
        if (!rows.isEmpty())
            fragment += table({QStringLiteral("Screen"), QStringLiteral("Seen by"),
                               QStringLiteral("Difficulty"), QStringLiteral("Discrimination")},
                              rows);
        text += element(QStringLiteral("version_") + QString::number(version), fragment);
    }
    return text;
}

QString cancellations(const QList<s_report_result>& results,
                      const std::function<QString(const QString&)>& name_of,
                      const std::function<QString(const QString&)>& content_name_of)
{
    // Takes the cancelled results that the other figures leave out, in stored order and at any
    // version.
    QList<QStringList> rows;
    for (const s_report_result& result : results) {
        const zv_string& record = result.record;
        if (!cancelled(record))
            continue;
        const zv_string canceller(record.get_string(QStringLiteral("canceller")));
        // Trimming removes the space left over when one of the two names is missing. With both
        // missing the text is empty and the dash is shown.
        const QString by = (canceller.get_string(QStringLiteral("in_first_name")) + QLatin1Char(' ') +
                            canceller.get_string(QStringLiteral("in_last_name")))
                               .trimmed();
        rows << QStringList{
            shown(name_of(result.user)), shown(content_name_of(record.get_string(QStringLiteral("cid")))),
            time_text(record.get_string(QStringLiteral("cancel_date"))), by.isEmpty() ? no_figure : shown(by),
            shown(record.get_string(QStringLiteral("cancel_explanation")))};
    }
    const QString title = QStringLiteral("Cancelled results");
    if (rows.isEmpty())
        return titled(title, QStringLiteral("<p>No result is cancelled.</p>"));
    return titled(title, table({QStringLiteral("User"), QStringLiteral("Content"),
                                QStringLiteral("Cancelled"), QStringLiteral("By"), QStringLiteral("Why")},
                               rows));
}

QString rapid_retakes(const QList<s_report_result>& results, qint64 retake_seconds,
                      const std::function<QString(const QString&)>& name_of,
                      const std::function<QString(const QString&)>& content_name_of)
{
    // Cancelled and unfinished attempts are grouped as well, since counted is not asked here. The
    // pointers refer to records inside results.
    QMap<QString, QList<const zv_string*>> attempts; // user and content
    QMap<QString, QString> user_of;
    for (const s_report_result& result : results) {
        const QString key = result.user + QLatin1Char('|') + result.record.get_string(QStringLiteral("cid"));
        attempts[key] << &result.record;
        // Kept beside the key so that the user need not be cut out of the joined text again.
        user_of[key] = result.user;
    }
    QList<QStringList> rows;
    for (auto it = attempts.begin(); it != attempts.end(); ++it) {
        QList<const zv_string*>& list = *it;
        std::stable_sort(list.begin(), list.end(),
                         [](const zv_string* a, const zv_string* b) { return earlier(*a, *b); });
        // Compares neighbours in order of start, so an attempt is measured against the one just
        // before it. A group with a single attempt gives no rows.
        for (int i = 1; i < list.size(); ++i) {
            // Real times: digit differences of stamps are no durations.
            const QDateTime end = stamp_time(list.at(i - 1)->get_string(QStringLiteral("end_time")));
            const QDateTime start = stamp_time(list.at(i)->get_string(QStringLiteral("start_time")));
            // An unfinished attempt has no readable end, so no gap can be measured from it.
            if (!end.isValid() || !start.isValid())
                continue;
            const qint64 gap = end.secsTo(start);
            // With retake_seconds at 60, gaps of 0 to 59 are reported and 60 is not. A negative
            // gap means that the attempts overlapped, which is no retake.
            if (gap < 0 || gap >= retake_seconds)
                continue;
            rows << QStringList{shown(name_of(user_of.value(it.key()))),
                                shown(content_name_of(list.at(i)->get_string(QStringLiteral("cid")))),
                                time_text(list.at(i - 1)->get_string(QStringLiteral("end_time"))),
                                time_text(list.at(i)->get_string(QStringLiteral("start_time"))),
                                QString::number(gap)};
        }
    }
    const QString title = QStringLiteral("Rapid retakes");
    if (rows.isEmpty())
        return titled(title, QStringLiteral("<p>No retake started soon after an attempt.</p>"));
    return titled(title,
                  table({QStringLiteral("User"), QStringLiteral("Content"), QStringLiteral("Attempt ended"),
                         QStringLiteral("Retake started"), QStringLiteral("Seconds between")},
                        rows));
}

QString database_analysis(const QList<zv_string>& users, const QSet<QString>& users_with_results,
                          qint64 results, qint64 contents)
{
    const char* const titles[] = {"Candidates", "Tutors", "Learning managers", "Database managers",
                                  "Super users"};
    qint64 per_type[5] = {};
    qint64 candidates_with_results = 0;
    for (const zv_string& user : users) {
        const qint64 type = user.get_int(QStringLiteral("user_type"), 0);
        // Types 1 to 5 map to places 0 to 4 of titles. A user without a type, or with one outside
        // the range, appears in none of the lines.
        if (type >= 1 && type <= 5)
            ++per_type[type - 1];
        if (type == 1 && users_with_results.contains(user.get_string(QStringLiteral("zvid"))))
            ++candidates_with_results;
    }
    QList<QStringList> rows;
    for (int type = 0; type < 5; ++type)
        rows << QStringList{QString::fromLatin1(titles[type]), QString::number(per_type[type])};
    rows << QStringList{QStringLiteral("Results"), QString::number(results)};
    rows << QStringList{QStringLiteral("Content"), QString::number(contents)};
    // With no candidates there is nothing to divide by, so the dash is shown; 3 of 8 gives 37.5%.
    rows << QStringList{QStringLiteral("Candidates with results"),
                        per_type[0] > 0 ? percent_text(candidates_with_results, per_type[0]) : no_figure};
    return titled(QStringLiteral("Database analysis"),
                  table({QStringLiteral("What"), QStringLiteral("Number")}, rows));
}

QString users_without_results(const QList<zv_string>& users, const QSet<QString>& users_with_results)
{
    QList<QStringList> rows;
    qint64 candidates = 0;
    for (const zv_string& user : users) {
        // Type 1 is the candidate, as in database_analysis. Other users are neither listed nor
        // counted in the whole.
        if (user.get_int(QStringLiteral("user_type"), 0) != 1)
            continue;
        ++candidates;
        if (users_with_results.contains(user.get_string(QStringLiteral("zvid"))))
            continue;
        rows << QStringList{shown(user.get_string(QStringLiteral("first_name")) + QLatin1Char(' ') +
                                  user.get_string(QStringLiteral("last_name"))),
                            shown(user.get_string(QStringLiteral("username")))};
    }
    // The rows are the candidates without results, so their number is the share's upper part: 2
    // rows of 8 candidates read "2 of 8 (25.0%)". This sentence appears even when there is no
    // table.
    QString text = QStringLiteral("<h3>Users without results</h3><p>Candidates without results: ") +
                   QString::number(rows.size()) + QStringLiteral(" of ") + QString::number(candidates) +
                   QStringLiteral(" (") +
                   (candidates > 0 ? percent_text(rows.size(), candidates) : no_figure) +
                   QStringLiteral(").</p>");
    if (!rows.isEmpty())
        text += table({QStringLiteral("Name"), QStringLiteral("User name")}, rows);
    return text;
}

} // namespace station_report_figures
