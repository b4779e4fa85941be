/*
 * Appends Qt messages to the editor log of the database folder. prepare_editor_log sets the path
 * and the block flag that log_output reads at each message; until it has run, the path is empty
 * and messages are dropped.
 */
#include "zv_log_output.h"

#include "zv_string.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

QString g_log_path;
bool g_block_log_events = false;

void log_output(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    Q_UNUSED(context)
    if (g_block_log_events || g_log_path.isEmpty())
        return;
    QString entry;
    switch (type) {
    case QtDebugMsg:
    case QtInfoMsg:
    case QtWarningMsg:
        entry = QStringLiteral("\t") + message;
        break;
    case QtCriticalMsg:
        entry = QStringLiteral("\tCritical: ") + message;
        break;
    case QtFatalMsg:
        entry = message;
        break;
    }
    // A warning "x" gives the time, a tab, x and an empty line.
    entry = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + entry +
            QStringLiteral("\n\n");
    QFile file(g_log_path);
    if (file.open(QIODevice::Append)) {
        file.write(entry.toUtf8());
        file.close();
    }
}

void prepare_editor_log(const QString& database_folder)
{
    // The name is appended without a separator, so the folder must end with a slash, as the
    // fallback of database_folder_from_settings does.
    g_log_path = database_folder + QStringLiteral("logs/");
    if (!QDir(g_log_path).exists())
        QDir().mkpath(g_log_path);
    g_log_path += QStringLiteral("editor.log");
    g_block_log_events = !QFile::exists(g_log_path);
}

QString database_folder_from_settings(const QString& settings_text)
{
    zv_string settings(settings_text);
    QString folder = settings.get_string(QStringLiteral("db_path"));
    if (folder.isEmpty())
        folder = zv_string().find_folder(folder_library) + QStringLiteral("Zovira/");
    return folder;
}
