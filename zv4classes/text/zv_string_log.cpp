// The event log: the editor log in the data folder, the daily web-server log and the server-style
// ".zvlog" files. Logging never fails visibly: a file that cannot be opened loses the entry.
#include "zv_string.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The family settles two things in log_event: where the files lie and how an entry is written.
// Editor and webserver share the plain dated line; monitor and server share the marker-separated
// record.
enum class log_family
{
    editor,
    webserver,
    monitor,
    server
};

// A category without a case of its own falls to the server family, so a newly added one is logged
// there until it gets a case here.
log_family family_of(e_log_event_type category)
{
    switch (category) {
    case event_editor:
        return log_family::editor;
    case event_webserver:
        return log_family::webserver;
    case event_monitor:
        return log_family::monitor;
    default:
        return log_family::server;
    }
}

// Which family a worked-out location belongs to: the three families' locations differ in shape.
log_family family_of_location(const QString& path, const QString& app_suffix)
{
    if (path.endsWith(QLatin1String("editor.log"))) {
        return log_family::editor;
    }
    if (path.endsWith(QLatin1String("webserver_"))) {
        return log_family::webserver;
    }
    // Monitor and server locations can both end in "logs/", so the path cannot tell them apart.
    // The suffix can: log_event fills it for the server family alone, and its blank and
    // parentheses keep it from ever being empty there.
    return app_suffix.isEmpty() ? log_family::monitor : log_family::server;
}

// The category's number is the index into the table, so the words must keep the order of the enum:
// 3 gives "finance", while 0 and 18 both give "default". The word goes into the record and into
// the name of the category's file, so changing one starts a new file.
QString category_word(e_log_event_type category)
{
    static const char* const words[] = {"",
                                        "controller",
                                        "email",
                                        "finance",
                                        "user",
                                        "oracle",
                                        "sync",
                                        "analysis",
                                        "shared_classes",
                                        "monitor",
                                        "pdf",
                                        "first_messages",
                                        "external_messages",
                                        "webserver",
                                        "utility",
                                        "content_edit",
                                        "security",
                                        "other"};
    const int index = int(category);
    if (index < 1 || index >= int(sizeof(words) / sizeof(words[0]))) {
        return QStringLiteral("default");
    }
    return QLatin1String(words[index]);
}

QString severity_word(e_log_severity severity)
{
    switch (severity) {
    case sev_warning:
        return QStringLiteral("Warning: ");
    case sev_critical:
        return QStringLiteral("Critical: ");
    case sev_fatal:
        return QStringLiteral("Fatal: ");
    default:
        return QString();
    }
}

// Qt knows the program's path only once an application object exists. Entries logged before that,
// or from a program without one, take it from the link that Linux keeps to the running executable.
QString program_file()
{
    if (QCoreApplication::instance()) {
        return QCoreApplication::applicationFilePath();
    }
    return QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
}

QString program_folder()
{
    if (QCoreApplication::instance()) {
        return QCoreApplication::applicationDirPath();
    }
    return QFileInfo(program_file()).absolutePath();
}

// True means that the file could be opened. Append mode creates a missing file but not a missing
// folder. The file is closed when the function returns, so nothing stays open between entries.
bool append_to(const QString& path, const QByteArray& entry)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return false;
    }
    file.write(entry);
    return true;
}

} // namespace

void zv_string::log_event(e_log_severity severity, QString text, e_log_event_type category)
{
    const log_family family = family_of(category);
    if (!m_log_path.isEmpty() && family_of_location(m_log_path, m_log_app_suffix) != family) {
        // The cached location serves one family only; an entry of another goes to its own files.
        zv_string other;
        other.log_event(severity, text, category);
        return;
    }

    // The location is worked out at the first entry and then kept, so this object does not notice
    // a later change of the settings file.
    if (m_log_path.isEmpty()) {
        switch (family) {
        case log_family::editor: {
            const QString folder = find_folder(folder_library) + QStringLiteral("Zovira/logs/");
            QDir().mkpath(folder);
            m_log_path = folder + QStringLiteral("editor.log");
            break;
        }
        case log_family::webserver:
        case log_family::monitor: {
            const QString folder = program_folder() + QStringLiteral("/logs/");
            QDir().mkpath(folder);
            // For the webserver this is the start of a file name, to which the day and ".log" are
            // added for each entry; for the monitor it is the bare folder. The ending "webserver_"
            // is also what family_of_location recognises.
            m_log_path = family == log_family::webserver ? folder + QStringLiteral("webserver_") : folder;
            break;
        }
        case log_family::server: {
            const QString folder = program_folder();
            // A separate object reads the settings, because load_file replaces the text of the
            // object it is called on and this one's text must survive logging.
            zv_string settings;
            settings.load_file(folder + QStringLiteral("/settings.txt"));
            QString default_path = settings.get_string(QStringLiteral("default_path"));
            if (default_path.isEmpty()) {
                default_path = folder + QStringLiteral("/default_path/");
            }
            // The configured path is used as it stands, so it must end with a slash. No folder is
            // created for this family: its entries are kept only where the logs folder already
            // exists.
            m_log_path = default_path + QStringLiteral("logs/");
            const QString file = program_file();
            // The bare file name in parentheses: a program at /opt/app/server gives " (server)".
            // It ends each record, which shows which program wrote it when several share a folder.
            m_log_app_suffix =
                QStringLiteral(" (") + file.mid(file.lastIndexOf(QLatin1Char('/')) + 1) + QLatin1Char(')');
            break;
        }
        }
    }

    // The clock is read once, so the day in the file name and the time in the entry agree even at
    // midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const QString day = now.toString(QStringLiteral("yyyyMMdd"));
    switch (family) {
    case log_family::editor:
    case log_family::webserver: {
        // The line break comes first, so an entry starts on a fresh line whatever the file ended
        // with.
        const QByteArray entry = (QLatin1Char('\n') + now.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) +
                                  QStringLiteral(" - ") + severity_word(severity) + text)
                                     .toUtf8();
        if (family == log_family::webserver) {
            append_to(m_log_path + day + QStringLiteral(".log"), entry);
        } else if (QFileInfo(m_log_path).isFile()) {
            // Opening for append would create the file, so the check before this makes the editor
            // log optional: entries are written only while editor.log already exists.
            append_to(m_log_path, entry);
        }
        break;
    }
    case log_family::monitor:
    case log_family::server: {
        // A record opens with zvlogbrk, and zvlogsep parts its fields: time, category word, server
        // name, severity number, text. The server name is written as the literal placeholder.
        const QByteArray entry =
            (QStringLiteral("\nzvlogbrk") + now.toString(QStringLiteral("yyyyMMddhhmmss")) +
             QStringLiteral("zvlogsep") + category_word(category) +
             QStringLiteral("zvlogsep__server_name__zvlogsep") + QString::number(int(severity)) +
             QStringLiteral("zvlogsep") + text + m_log_app_suffix)
                .toUtf8();
        // This comparison relies on the severities being numbered in rising order. Such an entry
        // goes to the critical file in addition to the files below.
        if (severity >= sev_critical) {
            append_to(m_log_path + QStringLiteral("critical_") + day + QStringLiteral(".zvlog"), entry);
        }
        // latest.zvlog receives the entry only when the category's own file could be opened.
        if (append_to(m_log_path + category_word(category) + QLatin1Char('_') + day +
                          QStringLiteral(".zvlog"),
                      entry)) {
            append_to(m_log_path + QStringLiteral("latest.zvlog"), entry);
        }
        break;
    }
    }
}
