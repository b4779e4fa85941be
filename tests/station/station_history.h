// The stand-in station's change history of records, which every area's writes add to and the history
// request reads.
#pragma once

#include "station_server.h"
#include "zv_string.h"

#include <QHash>
#include <QString>
#include <QStringList>

// "<change>" entries of every record by zvid, the oldest first.
QHash<QString, QString>& station_histories();

// Adds one entry: the user who changed the record, the time and the changed tags.
void station_note_history(const zv_string& user, const QString& zvid, const QStringList& tags);

// "<e>" + tag + "-" + time + "</e>" entries of what each user did, by the user's zvid, the oldest first.
QHash<QString, QString>& station_activities();

// Adds one entry to the user's activity.
void station_note_activity(const QString& zvid, const QString& tag);
// History requests of further record types, by the request's "type"; the shared history request hands
// each of them on.
QHash<QString, station_server::request_handler>& station_history_requests();
