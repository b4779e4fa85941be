// The stand-in station's own day logs: the events it logs about itself, kept per day file as the
// station's log writer lays them out, and read by "editor_log_request".
#ifndef STATION_LOGS_H
#define STATION_LOGS_H

#include <QString>

// Appends one entry to the day log of the category (and of "critical" for severity 2 or more, and
// "latest"), as "zvlogbrk" time "zvlogsep" category "zvlogsep" server "zvlogsep" severity "zvlogsep" text.
void station_log_event(const QString& category, int severity, const QString& text);

#endif // STATION_LOGS_H
