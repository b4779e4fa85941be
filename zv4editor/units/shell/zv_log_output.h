// The client's Qt message handler: every debug, warning, critical and fatal message becomes a dated entry
// in the editor log, but only when that log file already existed when the program started.
#pragma once

#include <QString>
#include <QtGlobal>

extern QString g_log_path;
extern bool g_block_log_events;

void log_output(QtMsgType type, const QMessageLogContext& context, const QString& message);

// Decides once per run whether the editor log is written: makes the logs folder of the database folder
// when it is missing and blocks logging when "editor.log" is not already there.
void prepare_editor_log(const QString& database_folder);

// The database folder of the installation's settings text: its db_path, else the data folder.
QString database_folder_from_settings(const QString& settings_text);
