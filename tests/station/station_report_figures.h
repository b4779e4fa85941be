// The figures of the stand-in station's reports, computed from stored results: results summaries,
// question analyses per version, security and database reports. Free functions over plain data, so
// the station and the benchmarks share them.
#pragma once

#include "zv_string.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

// One stored result and the user it belongs to. The record is the marking engine's: its final result
// (total, max, min and the category scores in hundredths with two decimals, content_version,
// screen_number_list, screen_scores) or the stored record made from it, whose screen lists are packed in
// zv_compressed.
struct s_report_result
{
    QString user;
    zv_string record;
};

// One screen of a marked attempt, in hundredths: the maximum, minimum and score the player counted.
struct s_screen_mark
{
    qint64 max = 0;
    qint64 min = 0;
    qint64 score = 0;
};

// One score category of a marked attempt, in hundredths; the name as stored.
struct s_category_mark
{
    QString name;
    qint64 score = 0;
    qint64 max = 0;
    qint64 min = 0;
};

// What the marking of one attempt leaves for the reports; screens are indexed by screen number.
struct s_marked_attempt
{
    QString ruid;
    QString cid;
    qint64 content_version = 0;
    QList<s_screen_mark> screens;
    QList<int> seen; // the attempt's screen numbers, in the order shown
    QList<s_category_mark> categories;
    // The engine marks the screens itself: its total, maximum and minimum, when they are not the sums
    // of the seen screens' marks.
    bool own_totals = false;
    qint64 total = 0;
    qint64 max = 0;
    qint64 min = 0;
    qint64 pass_level = 1;
    QString start_time;
    QString end_time; // "0" while unfinished
};

namespace station_report_figures {

// Whole percentages of the counts that add up to 100 (largest remainder; ties to the earlier count).
QList<int> shares(const QList<qint64>& counts);

// "yyyyMMddhhmmss" read as a local time; invalid for anything else.
QDateTime stamp_time(const QString& stamp);

// Text made safe inside report HTML.
QString escaped(const QString& text);

// Hundredths read from the marking engine's decimal-place form ("12.50", "-0.05", "7"); 0 otherwise.
qint64 hundredths(const QString& text);

// The attempt written as the marking engine writes its final result: the keys the reports read, in
// the engine's order and forms.
QString marked_result(const s_marked_attempt& attempt);

// The results summary's fields after "found": name, analysed, results_not_included and the eight
// groups. results are every stored result of the content; settings gives the level colours.
QString summary(const zv_string& content, const QList<s_report_result>& results, const zv_string& settings);

// One panel's own report (versions 0 current / 1 all, attempts 0 all / 1 latest / 2 best / 3 first):
// a table of the results it counts. name_of gives a user's shown name.
QString panel_report(const zv_string& content, const QList<s_report_result>& results, int versions,
                     int attempts, const std::function<QString(const QString&)>& name_of);

// The question analysis's fields after "found": name, explanation, analysed, results_not_included,
// current_version and version_0 up to version_49.
QString question_analysis(const zv_string& content, const QList<s_report_result>& results);

// Security reports over the results given: cancelled results, and retakes started within
// retake_seconds of the previous attempt's end.
QString cancellations(const QList<s_report_result>& results,
                      const std::function<QString(const QString&)>& name_of,
                      const std::function<QString(const QString&)>& content_name_of);
QString rapid_retakes(const QList<s_report_result>& results, qint64 retake_seconds,
                      const std::function<QString(const QString&)>& name_of,
                      const std::function<QString(const QString&)>& content_name_of);

// Database reports over the users given (their records) and the users who have results.
QString database_analysis(const QList<zv_string>& users, const QSet<QString>& users_with_results,
                          qint64 results, qint64 contents);
QString users_without_results(const QList<zv_string>& users, const QSet<QString>& users_with_results);

} // namespace station_report_figures
