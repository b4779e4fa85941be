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

const QString no_figure = QStringLiteral("\u2013");
const QString bar_colour = QStringLiteral("#3cb371");
const char* const level_colours[] = {"#d62728", "#2ca02c", "#1f77b4", "#ff7f0e", "#9467bd"};
constexpr int level_count = 5;
constexpr int screen_category_lines = 100;
constexpr int version_panes = 50;
constexpr qint64 bar_full = 10000;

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
        const long long before = position;
        const QString value = text.get_from_list(position, tag);
        if (position == before)
            break;
        found << value;
    }
    return found;
}

bool counted(const zv_string& record)
{
    return record.get_int(QStringLiteral("cancelled"), 0) != 1 &&
           !record.get_string(QStringLiteral("end_time")).isEmpty();
}

// The amended figure when there is one.
qint64 percent_of(const zv_string& record)
{
    const QString manual = record.get_string(QStringLiteral("percent_int_manual"));
    return manual.isEmpty() ? record.get_int(QStringLiteral("percent_int"), 0)
                            : record.get_int(QStringLiteral("percent_int_manual"), 0);
}

qint64 level_of(const zv_string& record)
{
    const QString manual = record.get_string(QStringLiteral("pass_level_manual"));
    return manual.isEmpty() ? record.get_int(QStringLiteral("pass_level"), 0)
                            : record.get_int(QStringLiteral("pass_level_manual"), 0);
}

// Marks gained and available; a result without marks counts its percentage out of 100.
void marks_of(const zv_string& record, qint64& total, qint64& max)
{
    if (record.get_string(QStringLiteral("max")).isEmpty()) {
        total = percent_of(record);
        max = bar_full;
        return;
    }
    total = record.get_int(QStringLiteral("total"), 0);
    max = record.get_int(QStringLiteral("max"), 0);
}

QString percent_text(double value)
{
    return QString::number(value, 'f', 1) + QLatin1Char('%');
}

qint64 bar_of(qint64 part, qint64 whole)
{
    if (whole <= 0)
        return 0;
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
    QList<const s_report_result*> pool;
    for (const s_report_result& result : results)
        if (counted(result.record) &&
            (versions == 1 || result.record.get_int(QStringLiteral("version"), 0) == current))
            pool << &result;
    if (attempts == 0)
        return pool;
    QMap<QString, const s_report_result*> chosen;
    for (const s_report_result* result : qAsConst(pool)) {
        auto found = chosen.find(result->user);
        if (found == chosen.end()) {
            chosen.insert(result->user, result);
            continue;
        }
        const zv_string& held = (*found)->record;
        const zv_string& other = result->record;
        bool replace = false;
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
    return chosen.values();
}

QString level_colour(const zv_string& content, const zv_string& settings, int level)
{
    const QString number = content.get_string(QStringLiteral("pass_category.level_") +
                                              QString::number(level) + QStringLiteral(".colour"));
    const QString value = settings.get_string(QStringLiteral("colour_") + number + QStringLiteral(".value"));
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{6}$"));
    if (!number.isEmpty() && hex.match(value).hasMatch())
        return QLatin1Char('#') + value.toLower();
    return QString::fromLatin1(level_colours[level - 1]);
}

QString group(const zv_string& content, const zv_string& settings,
              const QList<const s_report_result*>& chosen, const QString& explanation)
{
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
        if (level < 1 || level > level_count)
            level = 0;
        per_level[int(level)] += 1;
        if (level > 0 && passing[level])
            ++passed;
        for (const QString& item :
             items(result->record.get_string(QStringLiteral("category_scores")), QStringLiteral("cat"))) {
            const zv_string cat(item);
            const QString name = cat.get_string(QStringLiteral("name"));
            if (!categories.contains(name))
                category_order << name;
            QPair<qint64, qint64>& sums = categories[name];
            sums.first += cat.get_int(QStringLiteral("total"), 0);
            sums.second += cat.get_int(QStringLiteral("max"), 0);
        }
    }

    QString text;
    const bool scored = n > 0 && available > 0;
    text += line(QStringLiteral("percent_correct"), QString(),
                 scored ? percent_text(double(gained) * 100.0 / double(available)) : no_figure,
                 scored ? bar_of(gained, available) : 0, bar_colour);
    text += line(QStringLiteral("pass_rate"), QString(),
                 n > 0 ? percent_text(double(passed) * 100.0 / double(n)) : no_figure, bar_of(passed, n),
                 bar_colour);

    if (n > 0) {
        // Levels the content names, then results at no level, so the shares add up to 100.
        QList<int> levels;
        QList<qint64> counts;
        for (int level = 1; level <= level_count; ++level) {
            if (content
                    .get_string(QStringLiteral("pass_category.level_") + QString::number(level) +
                                QStringLiteral(".result_description"))
                    .isEmpty()) {
                per_level[0] += per_level[level];
                continue;
            }
            levels << level;
            counts << per_level[level];
        }
        levels << 0;
        counts << per_level[0];
        const QList<int> parts = shares(counts);
        QString cats;
        for (int i = 0; i < levels.size(); ++i) {
            const int level = levels.at(i);
            if (level == 0 && counts.at(i) == 0)
                continue;
            const QString label = level == 0 ? QStringLiteral("No pass level")
                                             : content.get_string(QStringLiteral("pass_category.level_") +
                                                                  QString::number(level) +
                                                                  QStringLiteral(".result_description"));
            cats += line(QStringLiteral("pass_cat"), escaped(label),
                         QString::number(counts.at(i)) + QStringLiteral(" (") + QString::number(parts.at(i)) +
                             QStringLiteral("%)"),
                         qint64(parts.at(i)) * 100,
                         level == 0 ? QStringLiteral("#a0a0a0") : level_colour(content, settings, level));
        }
        text += element(QStringLiteral("pass_categories"), cats);
    }
    text += element(QStringLiteral("num_results"), QString::number(n));

    QString screens;
    for (int i = 0; i < category_order.size() && i < screen_category_lines; ++i) {
        const QPair<qint64, qint64> sums = categories.value(category_order.at(i));
        screens +=
            line(QStringLiteral("screen_cat"), escaped(category_order.at(i)),
                 sums.second > 0 ? percent_text(double(sums.first) * 100.0 / double(sums.second)) : no_figure,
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
    return time.isValid() ? time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : escaped(stamp);
}

QString table(const QStringList& headings, const QList<QStringList>& rows)
{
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

const char* const attempt_names[] = {"all attempts", "the latest attempt of each user",
                                     "the best attempt of each user", "the first attempt of each user"};
const char* const group_keys[] = {"all_attempts", "latest_attempts", "best_attempts", "first_attempts"};

} // namespace

QList<int> shares(const QList<qint64>& counts)
{
    QList<int> parts;
    qint64 whole = 0;
    for (qint64 count : counts)
        whole += qMax<qint64>(0, count);
    if (whole <= 0) {
        for (int i = 0; i < counts.size(); ++i)
            parts << 0;
        return parts;
    }
    QList<QPair<qint64, int>> remainders;
    int given = 0;
    for (int i = 0; i < counts.size(); ++i) {
        const qint64 scaled = qMax<qint64>(0, counts.at(i)) * 100;
        parts << int(scaled / whole);
        given += parts.last();
        remainders << qMakePair(scaled % whole, i);
    }
    std::stable_sort(
        remainders.begin(), remainders.end(),
        [](const QPair<qint64, int>& a, const QPair<qint64, int>& b) { return a.first > b.first; });
    for (int i = 0; given < 100 && i < remainders.size(); ++i, ++given)
        parts[remainders.at(i).second] += 1;
    return parts;
}

QDateTime stamp_time(const QString& stamp)
{
    if (stamp.size() != 14)
        return QDateTime();
    return QDateTime::fromString(stamp, QStringLiteral("yyyyMMddhhmmss"));
}

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

QString summary(const zv_string& content, const QList<s_report_result>& results, const zv_string& settings)
{
    const qint64 current = content.get_int(QStringLiteral("current_version"), 0);
    qint64 analysed = 0;
    for (const s_report_result& result : results)
        if (counted(result.record))
            ++analysed;
    QString text =
        element(QStringLiteral("name"), content.get_string(QStringLiteral("name"))) +
        element(QStringLiteral("analysed"), QString::number(analysed)) +
        element(QStringLiteral("results_not_included"), QString::number(results.size() - analysed));
    const char* const scopes[] = {"current_version", "all_versions"};
    for (int versions = 0; versions < 2; ++versions) {
        QString groups;
        for (int attempts = 0; attempts < 4; ++attempts) {
            const QString explanation =
                QStringLiteral("Figures over ") + QString::fromLatin1(attempt_names[attempts]) +
                (versions == 0 ? QStringLiteral(" at the current version")
                               : QStringLiteral(" at every version")) +
                QStringLiteral(
                    ": the average score is the marks gained over the marks available; cancelled and "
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
        const QString minutes = start.isValid() && end.isValid()
                                    ? QString::number(double(start.secsTo(end)) / 60.0, 'f', 1)
                                    : no_figure;
        rows << QStringList{
            escaped(name_of(result->user)), time_text(record.get_string(QStringLiteral("start_time"))),
            minutes, percent_text(double(percent_of(record)) / 100.0), QString::number(level_of(record))};
    }
    if (rows.isEmpty())
        return QStringLiteral("<p>No results are counted here.</p>");
    return table({QStringLiteral("User"), QStringLiteral("Started"), QStringLiteral("Minutes"),
                  QStringLiteral("Score"), QStringLiteral("Pass level")},
                 rows);
}

QString question_analysis(const zv_string& content, const QList<s_report_result>& results)
{
    const qint64 current = content.get_int(QStringLiteral("current_version"), 0);
    qint64 last = current;
    qint64 analysed = 0;
    for (const s_report_result& result : results) {
        if (!counted(result.record))
            continue;
        ++analysed;
        last = qMax(last, result.record.get_int(QStringLiteral("version"), 0));
    }
    const int versions = int(qBound<qint64>(0, last + 1, version_panes));
    QString text =
        element(QStringLiteral("name"), content.get_string(QStringLiteral("name"))) +
        element(QStringLiteral("explanation"),
                QStringLiteral("Difficulty: the marks gained on a question over the marks available, "
                               "among those who saw it. Discrimination: the correlation of a "
                               "question's marks with the rest of each result's marks.")) +
        element(QStringLiteral("analysed"), QString::number(analysed)) +
        element(QStringLiteral("results_not_included"), QString::number(results.size() - analysed)) +
        element(QStringLiteral("current_version"), QString::number(current));
    for (int version = 0; version < versions; ++version) {
        // Each result's marks per question of this version.
        QStringList order;
        QList<QHash<QString, QPair<qint64, qint64>>> marks;
        QList<qint64> totals;
        for (const s_report_result& result : results) {
            if (!counted(result.record) || result.record.get_int(QStringLiteral("version"), 0) != version)
                continue;
            QHash<QString, QPair<qint64, qint64>> own;
            qint64 total = 0;
            for (const QString& item :
                 items(result.record.get_string(QStringLiteral("answers")), QStringLiteral("q"))) {
                const zv_string question(item);
                const QString id = question.get_string(QStringLiteral("id"));
                if (id.isEmpty())
                    continue;
                if (!order.contains(id))
                    order << id;
                const qint64 mark = question.get_int(QStringLiteral("mark"), 0);
                total += mark - own.value(id).first;
                own.insert(id, {mark, question.get_int(QStringLiteral("max"), 0)});
            }
            marks << own;
            totals << total;
        }
        QList<QStringList> rows;
        for (const QString& id : qAsConst(order)) {
            qint64 seen = 0;
            qint64 gained = 0;
            qint64 available = 0;
            double sum_x = 0, sum_y = 0, sum_xx = 0, sum_yy = 0, sum_xy = 0;
            for (int r = 0; r < marks.size(); ++r) {
                const auto& own = marks.at(r);
                if (!own.contains(id))
                    continue;
                ++seen;
                const QPair<qint64, qint64> mine = own.value(id);
                gained += mine.first;
                available += mine.second;
                const qint64 rest = totals.at(r) - mine.first;
                const double x = double(mine.first);
                const double y = double(rest);
                sum_x += x;
                sum_y += y;
                sum_xx += x * x;
                sum_yy += y * y;
                sum_xy += x * y;
            }
            QString discrimination = no_figure;
            if (seen >= 2) {
                const double n = double(seen);
                const double var_x = qMax(0.0, sum_xx - sum_x * sum_x / n);
                const double var_y = qMax(0.0, sum_yy - sum_y * sum_y / n);
                if (var_x > 1e-12 && var_y > 1e-12)
                    discrimination = QString::number(
                        qBound(-1.0, (sum_xy - sum_x * sum_y / n) / std::sqrt(var_x * var_y), 1.0), 'f', 2);
            }
            rows << QStringList{escaped(id), QString::number(seen),
                                available > 0 ? percent_text(double(gained) * 100.0 / double(available))
                                              : no_figure,
                                discrimination};
        }
        QString fragment = QStringLiteral("<p>") + QString::number(marks.size()) +
                           QStringLiteral(" results at this version.</p>");
        if (!rows.isEmpty())
            fragment += table({QStringLiteral("Question"), QStringLiteral("Seen by"),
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
    QList<QStringList> rows;
    for (const s_report_result& result : results) {
        const zv_string& record = result.record;
        if (record.get_int(QStringLiteral("cancelled"), 0) != 1)
            continue;
        const zv_string canceller(record.get_string(QStringLiteral("canceller")));
        rows << QStringList{escaped(name_of(result.user)),
                            escaped(content_name_of(record.get_string(QStringLiteral("cid")))),
                            time_text(record.get_string(QStringLiteral("cancel_date"))),
                            escaped(canceller.get_string(QStringLiteral("in_first_name")) + QLatin1Char(' ') +
                                    canceller.get_string(QStringLiteral("in_last_name"))),
                            escaped(record.get_string(QStringLiteral("cancel_explanation")))};
    }
    if (rows.isEmpty())
        return QStringLiteral("<p>No result is cancelled.</p>");
    return table({QStringLiteral("User"), QStringLiteral("Content"), QStringLiteral("Cancelled"),
                  QStringLiteral("By"), QStringLiteral("Why")},
                 rows);
}

QString rapid_retakes(const QList<s_report_result>& results, qint64 retake_seconds,
                      const std::function<QString(const QString&)>& name_of,
                      const std::function<QString(const QString&)>& content_name_of)
{
    QMap<QString, QList<const zv_string*>> attempts; // user and content
    QMap<QString, QString> user_of;
    for (const s_report_result& result : results) {
        const QString key = result.user + QLatin1Char('|') + result.record.get_string(QStringLiteral("cid"));
        attempts[key] << &result.record;
        user_of[key] = result.user;
    }
    QList<QStringList> rows;
    for (auto it = attempts.begin(); it != attempts.end(); ++it) {
        QList<const zv_string*>& list = *it;
        std::stable_sort(list.begin(), list.end(),
                         [](const zv_string* a, const zv_string* b) { return earlier(*a, *b); });
        for (int i = 1; i < list.size(); ++i) {
            // Real times: digit differences of stamps are no durations.
            const QDateTime end = stamp_time(list.at(i - 1)->get_string(QStringLiteral("end_time")));
            const QDateTime start = stamp_time(list.at(i)->get_string(QStringLiteral("start_time")));
            if (!end.isValid() || !start.isValid())
                continue;
            const qint64 gap = end.secsTo(start);
            if (gap < 0 || gap >= retake_seconds)
                continue;
            rows << QStringList{escaped(name_of(user_of.value(it.key()))),
                                escaped(content_name_of(list.at(i)->get_string(QStringLiteral("cid")))),
                                time_text(list.at(i - 1)->get_string(QStringLiteral("end_time"))),
                                time_text(list.at(i)->get_string(QStringLiteral("start_time"))),
                                QString::number(gap)};
        }
    }
    if (rows.isEmpty())
        return QStringLiteral("<p>No retake started soon after an attempt.</p>");
    return table({QStringLiteral("User"), QStringLiteral("Content"), QStringLiteral("Attempt ended"),
                  QStringLiteral("Retake started"), QStringLiteral("Seconds between")},
                 rows);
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
    rows << QStringList{QStringLiteral("Candidates with results"),
                        per_type[0] > 0
                            ? percent_text(double(candidates_with_results) * 100.0 / double(per_type[0]))
                            : no_figure};
    return table({QStringLiteral("What"), QStringLiteral("Number")}, rows);
}

QString users_without_results(const QList<zv_string>& users, const QSet<QString>& users_with_results)
{
    QList<QStringList> rows;
    qint64 candidates = 0;
    for (const zv_string& user : users) {
        if (user.get_int(QStringLiteral("user_type"), 0) != 1)
            continue;
        ++candidates;
        if (users_with_results.contains(user.get_string(QStringLiteral("zvid"))))
            continue;
        rows << QStringList{escaped(user.get_string(QStringLiteral("first_name")) + QLatin1Char(' ') +
                                    user.get_string(QStringLiteral("last_name"))),
                            escaped(user.get_string(QStringLiteral("username")))};
    }
    QString text =
        QStringLiteral("<p>Candidates without results: ") + QString::number(rows.size()) +
        QStringLiteral(" of ") + QString::number(candidates) + QStringLiteral(" (") +
        (candidates > 0 ? percent_text(double(rows.size()) * 100.0 / double(candidates)) : no_figure) +
        QStringLiteral(").</p>");
    if (!rows.isEmpty())
        text += table({QStringLiteral("Name"), QStringLiteral("User name")}, rows);
    return text;
}

} // namespace station_report_figures
