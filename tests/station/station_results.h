// The stand-in station's results store, as far as other request files add to it: an exam finished by
// force leaves its result behind.
#pragma once

#include "zv_string.h"

#include <QList>
#include <QMap>
#include <QString>

class station_server;

// Stores the result of a live or paused exam that the finisher ended by force (finish type 3).
void station_results_force_finished(station_server& server, const zv_string& exam, const zv_string& finisher);

// Every stored result by user zvid, oldest first, for the reports.
const QMap<QString, QList<zv_string>>& station_results_by_user();
// Stores one more result of the user.
void station_results_add(const QString& user, const zv_string& record);
