// The event log's three families of files. This program runs from a folder of its own, since the
// web-server, monitor and server-style logs live beside the running program.
#include "../common/zv_test_home.h"
#include "zv_string.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// Each test writes events through log_event and reads the resulting files back. Three places
// matter: the editor log under the home folder, the server-style logs in the folder that
// settings.txt names or else under default_path beside the program, and the monitor and web-server
// logs in the program's own logs folder. The tests share these folders, so init() empties them
// before each one.
class test_zv_log : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QString m_program_folder;
    QString m_log_folder; // the default log folder that settings.txt names

    // The date as the log puts it into its file names, in local time.
    static QString today() { return QDate::currentDate().toString("yyyyMMdd"); }

    // Does not look at the result of load_file, so a log that is missing shows up as a failed
    // comparison of its text.
    static QString read(const QString& path)
    {
        zv_string text;
        text.load_file(path);
        return text.m_text;
    }

    // Names the server folder as the default path and creates its logs folder. Tests that expect
    // server-style entries there call this first; the others run without settings on purpose.
    void write_settings()
    {
        zv_string settings;
        settings.set("default_path", m_home.path() + "/server/");
        QVERIFY(settings.save_file(m_program_folder + "/settings.txt"));
        QVERIFY(QDir().mkpath(m_log_folder));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Has to come before the first event, so that the editor log is looked for in the
        // temporary folder and not in the home of whoever runs the tests.
        zv_test_point_home(m_home.path());
        m_program_folder = QCoreApplication::applicationDirPath();
        m_log_folder = m_home.path() + "/server/logs/";
    }

    // QtTest calls this before each test. It deletes the settings and logs beside the executable,
    // which is why the program needs a folder of its own: in a shared one it would remove the
    // files of other programs. Without it the counts of entries below would include those of
    // earlier tests.
    void init()
    {
        QFile::remove(m_program_folder + "/settings.txt");
        QDir(m_program_folder + "/logs").removeRecursively();
        QDir(m_program_folder + "/default_path").removeRecursively();
        QDir(m_home.path()).removeRecursively();
        // The call above removes the home folder itself along with its content, so it has to be
        // made again.
        QDir().mkpath(m_home.path());
    }

    void editor_log_is_written_only_once_it_exists()
    {
        const QString folder = m_home.path() + "/data/Zovira/logs/";
        // The first event creates the folder but not the log, and the entry is lost. The existence
        // of editor.log is the switch that turns this log on.
        zv_string().log_event(sev_warning, "dropped", event_editor);
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY(!QFileInfo::exists(folder + "editor.log"));

        // Saving an empty zv_string creates the empty file that switches the log on.
        QVERIFY(zv_string().save_file(folder + "editor.log"));
        const QString day = QDate::currentDate().toString("dd/MM/yyyy");
        zv_string log;
        log.log_event(sev_warning, "x", event_editor);
        log.log_event(sev_info, "y\nz", event_editor);
        log.log_event(sev_critical, "c", event_editor);
        log.log_event(sev_fatal, "f", event_editor);
        QCOMPARE(log.m_log_path, folder + "editor.log");
        QVERIFY(log.m_log_app_suffix.isEmpty());
        // Each entry begins with a line break and has none at its end, so the file starts with an
        // empty line. An information entry carries no word for its severity, and a line break
        // within a text is written as it is.
        const QRegularExpression entries(
            "^\n" + day + " \\d\\d:\\d\\d:\\d\\d - Warning: x\n" + day + " \\d\\d:\\d\\d:\\d\\d - y\nz\n" +
            day + " \\d\\d:\\d\\d:\\d\\d - Critical: c\n" + day + " \\d\\d:\\d\\d:\\d\\d - Fatal: f$");
        const QString written = read(folder + "editor.log");
        QVERIFY2(entries.match(written).hasMatch(), qPrintable(written));
    }

    void server_entries_go_to_category_critical_and_latest_files()
    {
        write_settings();
        zv_string log;
        log.log_event(sev_critical, "t", event_shared_classes);
        log.log_event(sev_warning, "w", event_shared_classes);
        log.log_event(sev_info, "u", event_user);
        // The object keeps the folder and the program's name after the first event; the name is
        // added to the text of each server-style entry.
        QCOMPARE(log.m_log_path, m_log_folder);
        QCOMPARE(log.m_log_app_suffix, QString(" (test_zv_log)"));

        const QString entry = "zvlogsepshared_classeszvlogsep__server_name__zvlogsep2zvlogsept (test_zv_log)";
        // The critical event goes to three files: critical, its category and latest. That gives 1
        // entry in the critical file, 2 in shared_classes with the warning, and 3 in latest with
        // the user event.
        const QString critical = read(m_log_folder + "critical_" + today() + ".zvlog");
        QCOMPARE(critical.count("zvlogbrk"), 1);
        QVERIFY2(critical.contains(entry), qPrintable(critical));
        const QString category = read(m_log_folder + "shared_classes_" + today() + ".zvlog");
        QCOMPARE(category.count("zvlogbrk"), 2);
        QVERIFY(category.contains("zvlogsep1zvlogsepw (test_zv_log)"));
        const QString latest = read(m_log_folder + "latest.zvlog");
        QCOMPARE(latest.count("zvlogbrk"), 3);
        QVERIFY(read(m_log_folder + "user_" + today() + ".zvlog").contains("zvlogsepuserzvlogsep"));
    }

    void server_entry_has_its_fields_in_order()
    {
        write_settings();
        zv_string().log_event(sev_fatal, "t", event_sync);
        const QString written = read(m_log_folder + "sync_" + today() + ".zvlog");
        // The order is break mark, time as 14 digits, category, server name, severity and text.
        // The severities are written as numbers: 0 for information, 1 for warning, 2 for critical
        // and 3 for fatal.
        const QRegularExpression entry(
            "^\nzvlogbrk(\\d{14})zvlogsepsynczvlogsep__server_name__zvlogsep3zvlogsept"
            " \\(test_zv_log\\)$");
        const QRegularExpressionMatch match = entry.match(written);
        QVERIFY2(match.hasMatch(), qPrintable(written));
        const QDateTime stamp = QDateTime::fromString(match.captured(1), "yyyyMMddhhmmss");
        // The time is written before this line runs, so it is compared with a margin of a minute
        // and not exactly.
        QVERIFY(qAbs(stamp.secsTo(QDateTime::currentDateTime())) < 60);
    }

    void unknown_categories_are_logged_as_default()
    {
        write_settings();
        // Values outside the known categories, above or below, fall back to the name "default", so
        // an entry with an odd category is still kept.
        zv_string().log_event(sev_warning, "a", static_cast<e_log_event_type>(18));
        zv_string().log_event(sev_warning, "b", static_cast<e_log_event_type>(-1));
        const QString written = read(m_log_folder + "default_" + today() + ".zvlog");
        QCOMPARE(written.count("zvlogsepdefaultzvlogsep"), 2);
    }

    void without_settings_uses_default_path_folder_or_drops()
    {
        zv_string dropped;
        dropped.log_event(sev_critical, "lost", event_controller);
        QCOMPARE(dropped.m_log_path, m_program_folder + "/default_path/logs/");
        // Unlike the editor's folder, this one is not created by the log. Until someone makes it,
        // even critical entries are dropped.
        QVERIFY(!QFileInfo::exists(dropped.m_log_path));

        QVERIFY(QDir().mkpath(m_program_folder + "/default_path/logs"));
        zv_string().log_event(sev_info, "kept", event_controller);
        const QString written =
            read(m_program_folder + "/default_path/logs/controller_" + today() + ".zvlog");
        QVERIFY(written.contains("zvlogsep0zvlogsepkept (test_zv_log)"));
    }

    void monitor_and_webserver_logs_live_beside_the_program()
    {
        // No settings are written here and init() has removed the logs folder, so the log has to
        // create that folder itself and needs no settings to find it.
        zv_string monitor;
        monitor.log_event(sev_warning, "m", event_monitor);
        QVERIFY(monitor.m_log_app_suffix.isEmpty());
        const QString monitor_log = read(m_program_folder + "/logs/monitor_" + today() + ".zvlog");
        // Monitor entries have the server-style fields but no program name after the text, so the
        // file must end right after the "m".
        QVERIFY2(monitor_log.endsWith("zvlogsepmonitorzvlogsep__server_name__zvlogsep1zvlogsepm"),
                 qPrintable(monitor_log));

        zv_string web;
        web.log_event(sev_critical, "request refused", event_webserver);
        // For this family the kept path is the beginning of a file name and not a folder: the date
        // and ".log" are added to it. The entries are plain lines like the editor's.
        QCOMPARE(web.m_log_path, m_program_folder + "/logs/webserver_");
        const QString web_log = read(m_program_folder + "/logs/webserver_" + today() + ".log");
        const QRegularExpression entry(
            "^\n\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d - Critical: request refused$");
        QVERIFY2(entry.match(web_log).hasMatch(), qPrintable(web_log));
    }

    void entry_of_another_family_goes_to_its_own_files()
    {
        write_settings();
        const QString editor_log = m_home.path() + "/data/Zovira/logs/editor.log";
        QVERIFY(QDir().mkpath(m_home.path() + "/data/Zovira/logs"));
        QVERIFY(zv_string().save_file(editor_log));
        zv_string log;
        log.log_event(sev_warning, "first", event_editor);
        log.log_event(sev_critical, "second", event_shared_classes);
        // The first event fixes the path that the object keeps. The second belongs to another
        // family and must be sent by its own category, without changing the kept path.
        QCOMPARE(log.m_log_path, editor_log);
        QVERIFY(!read(editor_log).contains("second"));
        QVERIFY(read(m_log_folder + "shared_classes_" + today() + ".zvlog").contains("second"));
        // Had the kept path been used for the second event, a server-style file would have
        // appeared in this folder.
        QCOMPARE(QDir(m_home.path() + "/data/Zovira/logs").entryList(QDir::Files),
                 QStringList({"editor.log"}));
    }
};

// The main function without a GUI still creates the application object that applicationDirPath()
// needs.
QTEST_GUILESS_MAIN(test_zv_log)
#include "test_zv_log.moc"
