// The shell's small parts: the log handler, the message and progress windows, the quit count-down,
// the clean-up of abandoned station database folders and the modal seam.
#include "../common/zv_test_home.h"
#include "zv_folder_cleanup.h"
#include "zv_log_output.h"
#include "zv_message.h"
#include "zv_modal.h"
#include "zv_progress_window.h"
#include "zv_quit.h"
#include "zv_quit_progress.h"
#include "zv_string.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// Drives the shell's parts directly in one process, with files in temporary folders and windows
// built without a parent, and checks what they leave on disk, in their widgets or in global state.
// Qt Test runs initTestCase first, so the home folder is redirected before a test asks for a path;
// then the slots run in the order they are declared, a _data slot feeding its rows to the slot of
// the same name. The log path and its block flag, the quit function and the modal handler outlive
// a single test. A test that installs a function capturing its own locals therefore takes it out
// again before it ends.
class test_shell_parts : public QObject
{
    Q_OBJECT

private:
    // Stands in for the user's home during the whole run. It is a member because the folder is
    // deleted with the object, and the redirected paths must stay valid until the last test.
    QTemporaryDir m_home;

    // Makes the missing parent folders, then writes the single byte "x", which the log test reads
    // back as proof that nothing was added. An existing file is cut back to that byte. A failed
    // QVERIFY returns from this helper only: the test is marked as failed, but its caller runs on.
    static void touch(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }

    // Gives a null string when the file cannot be opened, which compares equal to an empty one, so
    // a caller that must tell a missing file from an empty one needs content to compare.
    static QString read(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(file.readAll());
    }

private slots:
    void initTestCase() { zv_test_point_home(m_home.path()); }

    void database_folder_defaults_to_the_data_folder()
    {
        // Empty settings fall back to the data folder under the home, which is m_home only because
        // initTestCase has redirected it.
        QCOMPARE(database_folder_from_settings(QString()), m_home.path() + QStringLiteral("/data/Zovira/"));
        // A db_path in the settings is taken as written, trailing slash included, and the home
        // plays no part.
        QCOMPARE(database_folder_from_settings(QStringLiteral("<db_path>/srv/zv/</db_path>")),
                 QStringLiteral("/srv/zv/"));
    }

    void logs_only_into_a_log_file_that_existed_at_start()
    {
        QTemporaryDir folder;
        const QString database = folder.path() + QStringLiteral("/db/");
        // No log file exists yet: this call makes the logs folder but no file to write to, and
        // sets the block flag.
        prepare_editor_log(database);
        QVERIFY(QDir(database + QStringLiteral("logs")).exists());
        QVERIFY(g_block_log_events);
        // A log file made during the run is not used.
        touch(database + QStringLiteral("logs/editor.log"));
        // The flag was decided in prepare_editor_log, so the file that has appeared since does not
        // switch logging on.
        log_output(QtWarningMsg, QMessageLogContext(), QStringLiteral("dropped"));
        // The untouched "x" also shows that g_log_path already names the file while logging is
        // blocked; with another path the read would give an empty string and the comparison would
        // fail.
        QCOMPARE(read(g_log_path), QStringLiteral("x"));
        // Stands for the next start of the program: now the file is there, so the block is lifted.
        prepare_editor_log(database);
        QVERIFY(!g_block_log_events);
        QCOMPARE(g_log_path, database + QStringLiteral("logs/editor.log"));
    }

    // The column "between" is what stands between the time and the message. A critical entry reads
    // time, tab, "Critical: ", message; for a fatal one the message follows the time with nothing
    // in between.
    void writes_dated_entries_by_message_type_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("between");
        QTest::newRow("debug") << int(QtDebugMsg) << "\t";
        QTest::newRow("warning") << int(QtWarningMsg) << "\t";
        QTest::newRow("critical") << int(QtCriticalMsg) << "\tCritical: ";
        QTest::newRow("fatal") << int(QtFatalMsg) << "";
    }
    // Calls log_output itself rather than qFatal, which would end the process, so the fatal row
    // can be checked like the others.
    void writes_dated_entries_by_message_type()
    {
        QFETCH(int, type);
        QFETCH(QString, between);
        QTemporaryDir folder;
        const QString database = folder.path() + QStringLiteral("/");
        touch(database + QStringLiteral("logs/editor.log"));
        // Empties the file but keeps it: it must exist for logging to be on, and the "x" from
        // touch would stand before the time and break the match at the start of the entry.
        QFile::resize(database + QStringLiteral("logs/editor.log"), 0);
        prepare_editor_log(database);
        // The umlauts show that the entry is written as UTF-8, since read decodes it as such.
        log_output(QtMsgType(type), QMessageLogContext(), QStringLiteral("Größe ändert"));
        const QString entry = read(g_log_path);
        // Only the digits of the time are a pattern. The rest is escaped and matched literally,
        // including the blank line that ends an entry.
        const QRegularExpression form(
            QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d") +
            QRegularExpression::escape(between + QStringLiteral("Größe ändert\n\n")) + QStringLiteral("$"));
        QVERIFY2(form.match(entry).hasMatch(), qPrintable(entry));
        // The folder is deleted on return while g_log_path still points into it, so logging is
        // blocked again for the tests that follow.
        g_block_log_events = true;
    }

    void message_box_shows_and_hides()
    {
        zv_message box(nullptr, QStringLiteral("Title"), QStringLiteral("OK"));
        box.display(QStringLiteral("first"));
        // A second text replaces the first in the same window instead of queuing behind it.
        box.display(QStringLiteral("second"));
        QVERIFY(box.isVisible());
        QCOMPARE(box.m_label->text(), QStringLiteral("second"));
        // The message must not be modal, or it would lock the window the user goes on working in.
        QVERIFY(!box.isModal());
        // A folder or a reason as typed is shown as it is, never read as markup.
        box.display(QStringLiteral("Saved in /home/<b>me</b>"));
        QCOMPARE(box.m_label->textFormat(), Qt::PlainText);
        // An empty text is the way to take the message down.
        box.display(QString());
        QVERIFY(!box.isVisible());
    }

    // The title is cut at "<|>": the first part names the window, the second becomes the bar's
    // format with a space put before it, and a third is dropped. Without a separator the format is
    // " %p%", the percentage; with a separator and nothing after it, the format is the space
    // alone, not the percentage.
    void progress_title_splits_into_title_and_format_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("window_title");
        QTest::addColumn<QString>("format");
        QTest::newRow("both") << "Pasting<|>%v of %m<|>ignored"
                              << "Pasting"
                              << " %v of %m";
        QTest::newRow("title only") << "Importing"
                                    << "Importing"
                                    << " %p%";
        QTest::newRow("separator only") << "<|>"
                                        << ""
                                        << " ";
    }
    void progress_title_splits_into_title_and_format()
    {
        QFETCH(QString, title);
        QFETCH(QString, window_title);
        QFETCH(QString, format);
        zv_progress_window window(nullptr);
        window.set_range_and_title(10, title);
        QCOMPARE(window.windowTitle(), window_title);
        QCOMPARE(window.m_bar->format(), format);
        QVERIFY(window.isVisible());
        window.set_position(4);
        QCOMPARE(window.m_bar->value(), 4);
        // Position -1 ends the run and hides the window instead of moving the bar.
        window.set_position(-1);
        QVERIFY(!window.isVisible());
        // The same window serves a second run, which has to start at 0 whatever position the first
        // one left.
        window.set_range_and_title(10, title);
        QCOMPARE(window.m_bar->value(), 0);
    }

    void quit_count_down_ends_after_251_ticks()
    {
        zv_quit_progress progress(nullptr, QStringLiteral("Closing"));
        // With the timer stopped, ticks come only from the calls below; otherwise the event loop
        // run by the waiting comparison could add its own and spoil the count.
        progress.m_timer->stop();
        for (int i = 0; i < 250; ++i)
            progress.update_progress_bar();
        QCOMPARE(progress.m_bar->value(), 250);
        QVERIFY(!progress.m_bar->isTextVisible());
        int quits = 0;
        // Replaces the real quit, which would end the test program, with a counter. It has to be
        // in place before tick 251. It refers to the local quits, so it is taken out again below.
        zv_set_quit([&quits]() { ++quits; });
        // Tick 251: the bar was already full at 250, and this further tick is the one that quits.
        progress.update_progress_bar();
        QCOMPARE(progress.m_ticks, qint16(251));
        // Retries while events are processed, so a quit that arrives later through the event loop
        // is counted too.
        QTRY_COMPARE_WITH_TIMEOUT(quits, 1, 20000);
        zv_set_quit(nullptr);
    }

    void clean_up_removes_only_known_items_of_abandoned_client_folders()
    {
        QTemporaryDir folder;
        const QString p = folder.path() + QStringLiteral("/");
        // Four client folders, one for each outcome: gone holds known items only, extra has a
        // foreign file at its top, styled has one deep inside a known folder, and kept is on the
        // list of folders to leave alone.
        const QString gone = QStringLiteral("db-0c1d2e3f-4a5b-4c6d-8e7f-8091a2b3c4d5");
        const QString extra = QStringLiteral("db-11111111-2222-4333-8444-555555555555");
        const QString styled = QStringLiteral("db-aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee");
        const QString kept = QStringLiteral("db-99999999-8888-4777-8666-555555555555");
        for (const QString& name : {gone, extra, styled, kept}) {
            touch(p + name + QStringLiteral("/cache.zvc"));
            touch(p + name + QStringLiteral("/users/users_0.zvdb"));
            touch(p + name + QStringLiteral("/styles/default/style.zvc"));
            touch(p + name + QStringLiteral("/zvcontent/c1/v1.zvef"));
        }
        touch(p + extra + QStringLiteral("/notes.txt"));
        // One level deeper than the style files the client writes, so it has to survive although
        // its parent folders are known.
        touch(p + styled + QStringLiteral("/styles/default/deeper/file.png"));
        touch(p + QStringLiteral("logs/editor.log"));
        touch(p + QStringLiteral("personal_db/db.zveset"));
        // Differs from the listed "logs" only in case, so on a case-sensitive file system it is a
        // separate folder that the list does not protect.
        touch(p + QStringLiteral("Logs/keep.txt"));
        touch(p + QStringLiteral("photos/holiday.jpg"));
        // A users folder is also found inside client folders, but here its parent does not have a
        // client folder's name, so the content must stay.
        touch(p + QStringLiteral("photos/users/list.txt"));
        touch(p + QStringLiteral("configuration.zvc"));

        // Of the three names to leave alone, kept is the only one with a client folder's name.
        // Without that entry it would be emptied just like gone.
        clean_database_folder(p, {QStringLiteral("logs"), QStringLiteral("personal_db"), kept});

        QVERIFY(!QDir(p + gone).exists());
        // One foreign file keeps the folder itself, while the known items around it still go.
        QVERIFY(QFile::exists(p + extra + QStringLiteral("/notes.txt")));
        QVERIFY(!QFile::exists(p + extra + QStringLiteral("/cache.zvc")));
        QVERIFY(!QDir(p + extra + QStringLiteral("/users")).exists());
        QVERIFY(QFile::exists(p + styled + QStringLiteral("/styles/default/deeper/file.png")));
        QVERIFY(!QFile::exists(p + styled + QStringLiteral("/users/users_0.zvdb")));
        QVERIFY(QFile::exists(p + kept + QStringLiteral("/cache.zvc")));
        QVERIFY(QFile::exists(p + QStringLiteral("logs/editor.log")));
        QVERIFY(QFile::exists(p + QStringLiteral("personal_db/db.zveset")));
        QVERIFY(QFile::exists(p + QStringLiteral("configuration.zvc")));
        // Folders the client did not name are never touched, whatever they hold.
        QVERIFY(QFile::exists(p + QStringLiteral("Logs/keep.txt")));
        QVERIFY(QFile::exists(p + QStringLiteral("photos/users/list.txt")));
        QVERIFY(QFile::exists(p + QStringLiteral("photos/holiday.jpg")));
    }

    void clean_up_keeps_a_folder_with_a_hidden_table_file()
    {
        QTemporaryDir folder;
        const QString p = folder.path() + QStringLiteral("/");
        const QString name = QStringLiteral("db-0c1d2e3f-4a5b-4c6d-8e7f-8091a2b3c4d5");
        // QDir leaves dot files out of a listing unless hidden ones are asked for, so a folder
        // holding only this file can look empty.
        touch(p + name + QStringLiteral("/users/.hidden"));
        touch(p + name + QStringLiteral("/users/users_0.zvdb"));
        // With an empty list no folder is protected by name.
        clean_database_folder(p, {});
        QVERIFY(QFile::exists(p + name + QStringLiteral("/users/.hidden")));
        QVERIFY(!QFile::exists(p + name + QStringLiteral("/users/users_0.zvdb")));
    }

    // A text that counts things in the plural ("%n users are kept") has its singular, which a count of
    // one reads instead ("1 user is kept", not "1 users are kept").
    void every_counted_plural_has_its_singular()
    {
        zv_string specification;
        QVERIFY(specification.load_file(QStringLiteral(ZV_BINARY_DIR "/Resources/specification.txt")));
        // Matches an element whose text has %n followed by lower-case words, one of them ending in
        // s, and captures its key: "<kept>%n users are kept</kept>" gives "kept". "%n user is
        // kept" matches as well, through its "is".
        const QRegularExpression counted(QStringLiteral("<([a-z_]+)>[^<]*%n [a-z ]*s\\b[^<]*</\\1>"));
        // Pages hold texts of the same key: each holds its own singular.
        QHash<QString, int> plurals;
        for (QRegularExpressionMatchIterator texts = counted.globalMatch(specification.m_text);
             texts.hasNext();)
            ++plurals[texts.next().captured(1)];
        QStringList missing;
        for (auto plural = plurals.cbegin(); plural != plurals.cend(); ++plural) {
            // Counts the opening tags of the singular in the whole text, as the plurals were
            // counted. A key with plurals on two pages and one singular is reported as "key (1 of
            // 2)".
            const int singulars = specification.m_text.count('<' + plural.key() + QStringLiteral("_one>"));
            if (singulars < plural.value())
                missing << QString("%1 (%2 of %3)").arg(plural.key()).arg(singulars).arg(plural.value());
        }
        // If the pattern matched nothing, the loop would have no work and the test would pass
        // without checking a text.
        QVERIFY(!plurals.isEmpty());
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(' ')));
    }

    // Collects the keys that give no text and fails once at the end, so one run names them all. A
    // key that is present but empty counts as missing too.
    void specification_holds_every_text_the_shell_reads()
    {
        zv_string specification;
        QVERIFY(specification.load_file(QStringLiteral(ZV_BINARY_DIR "/Resources/specification.txt")));
        // The menu texts sit in a section of their own, so the first list is looked up inside it
        // and the second in the whole specification.
        const zv_string main_texts(specification.get_string(QStringLiteral("main_app_strings")));
        QStringList missing;
        for (const char* key :
             {"file_menu_label", "connections_menu_label", "new_view_menu_label", "save_menu_label",
              "quit_menu_label", "help_menu_label", "help_on_this", "help_contents", "help_search",
              "send_feedback.label", "web_site.label", "local_db_label"}) {
            if (main_texts.get_string(QString::fromLatin1(key)).isEmpty())
                missing << QString::fromLatin1(key);
        }
        for (const char* key : {"application_title",
                                "ok_button",
                                "show_local_db",
                                "connection_strings",
                                "ob_edit.button",
                                "ob_edit.cut",
                                "ob_edit.copy",
                                "ob_edit.paste",
                                "ob_edit.duplicate",
                                "ob_edit.delete",
                                "ob_edit.select_all",
                                "send_feedback.link",
                                "web_site.link",
                                "default_view_name",
                                "dock_connection_label",
                                "dock_title",
                                "dock_disconnect_question",
                                "page_me_name",
                                "page_content_name",
                                "page_users_name",
                                "page_usergroups_name",
                                "page_accounts_name",
                                "page_analysis_name",
                                "page_database_name",
                                "page_logs_name",
                                "page_help_name",
                                "server_cannot_listen_warning",
                                "quit_progress_dialog_title",
                                "maximum_views_warning",
                                "ask_about_editing",
                                "update_question",
                                "dialog_window_title",
                                "dialog_tab_connection_label",
                                "dialog_tab_details_label",
                                "dialog_tab_advanced_label",
                                "dialog_tab_general_label",
                                "dialog_tab_proxy_label",
                                "dialog_connection_name_label",
                                "dialog_connection_address_label",
                                "dialog_connection_username_label",
                                "dialog_connection_password_label",
                                "dialog_connect_button_label",
                                "sync_edit_data_label",
                                "check_published_images_label",
                                "do_not_check_for_updates",
                                "clear_cache.button_label",
                                "clear_cache.completed_message",
                                "clear_cache_warning",
                                "dialog_security_label",
                                "dialog_remem_password_opt_1",
                                "dialog_remem_password_opt_2",
                                "dialog_start_up_label",
                                "dialog_start_up_opt_1",
                                "dialog_start_up_opt_2",
                                "dialog_port_label",
                                "dialog_new_connection_label",
                                "dialog_delete_connection_label",
                                "dialog_proxy_label",
                                "dialog_proxy_opt_1",
                                "dialog_proxy_opt_4",
                                "dialog_proxy_address_label",
                                "dialog_proxy_port_label",
                                "dialog_proxy_username_label",
                                "dialog_proxy_password_label",
                                "dialog_deleted_label",
                                "dialog_disconnecting_label",
                                "dialog_disconnected_label",
                                "dialog_connecting_label",
                                "dialog_connected_label",
                                "dialog_checking_connection_label",
                                "deleting_connection_warning",
                                "no_password_warning",
                                "content_sync_change_warning"}) {
            if (specification.get_string(QString::fromLatin1(key)).isEmpty())
                missing << QString::fromLatin1(key);
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
        // Being present is not enough for this entry: it is read as a number and has to be 1.
        QCOMPARE(specification.get_int(QStringLiteral("show_local_db")), 1);
    }

    void modal_seam_answers_for_a_test()
    {
        QList<s_modal_request> asked;
        // While a handler is set, it gets the request and its answer is returned in place of a
        // dialog. One answer serves both calls below: the question takes the button from it, the
        // file dialog the path.
        zv_modal::set_handler([&asked](const s_modal_request& request) {
            asked << request;
            s_modal_answer answer;
            answer.button = QMessageBox::No;
            answer.paths = QStringList{QStringLiteral("/tmp/chosen.txt")};
            return answer;
        });
        // The default button is Yes and the handler says No, so the result can only have come from
        // the handler.
        QCOMPARE(zv_modal::question(nullptr, QStringLiteral("T"), QStringLiteral("Sure?"),
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes),
                 QMessageBox::No);
        QCOMPARE(zv_modal::open_file_name(nullptr, QStringLiteral("Open"), QString(), QString()),
                 QStringLiteral("/tmp/chosen.txt"));
        // The handler refers to the local list asked, so it is removed before that list goes out
        // of scope.
        zv_modal::set_handler(nullptr);
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked.first().text, QStringLiteral("Sure?"));
        QCOMPARE(asked.first().default_button, QMessageBox::Yes);
        QCOMPARE(asked.last().kind, modal_open_file);
    }
};

// The windows tested above need the QApplication this main function creates. The moc output is
// included after it because the Q_OBJECT class is declared in a source file, not a header.
QTEST_MAIN(test_shell_parts)
#include "test_shell_parts.moc"
