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

// One stored result and the user it belongs to.
struct s_report_result
{
    QString user;
    zv_string record;
};

namespace station_report_figures {

// Whole percentages of the counts that add up to 100 (largest remainder; ties to the earlier count).
QList<int> shares(const QList<qint64>& counts);

// "yyyyMMddhhmmss" read as a local time; invalid for anything else.
QDateTime stamp_time(const QString& stamp);

// Text made safe inside report HTML.
QString escaped(const QString& text);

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
