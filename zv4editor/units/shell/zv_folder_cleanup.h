// Removes what stays behind of station databases that no connection of this run uses: only the files and
// folders that a station database folder is known to hold, and only inside folders that the client
// itself named ("db-" and a UUID), so that anything else in a chosen database folder survives.
#pragma once

#include <QString>
#include <QStringList>

// True for a folder name of the form the connection gives a new station database folder.
bool is_station_folder_name(const QString& name);

void clean_database_folder(const QString& database_folder, const QStringList& kept_folders);
