// The database and logs pages against the stand-in station, with two clients logged on as a super user
// and a database manager: a setting saved in one reaches the other, so do the style folders, the
// station refuses what a user may not change, and server logs go to super users only.
#include "../../common/zv_dialog_answers.h"
#include "../../common/zv_station_view.h"
#include "../../common/zv_test_home.h"
#include "station_process.h"
#include "zv_connect.h"
#include "zv_log_view.h"
#include "zv_page_database.h"
#include "zv_page_logs.h"
#include "zv_table_widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// Runs two logged-on clients against a real station process and checks what each one's pages show
// after the other has saved. A client joins a connection, a database page and a logs page by
// signals: a page's request goes out through the connection, and a change that the station pushes
// comes back into the connection's cache and then into the form. The tests read the same value at
// up to three places, the station's record, the other client's cache and the other client's form,
// to tell how far a change has come. The station and both clients are made anew for each test, so
// requests are counted from one in each. Waits on the station end as soon as their condition
// holds, and this limit is only the longest they may take.
const int k_wait = 60000;

// The text of one section as a page takes it. The application title lies outside the section in
// the specification, so it is appended as a record of its own; the connection strings are returned
// without it.
QString specification(const QString& key)
{
    zv_string all;
    all.load_file(QStringLiteral(ZV_BINARY_DIR) + "/Resources/specification.txt");
    if (key == QLatin1String("connection_strings"))
        return all.get_string(key);
    return all.get_string(key) + "<application_title>" + all.get_string("application_title") +
           "</application_title>";
}

// One client: its own data folder, connection and database page, wired as a view wires them.
struct client
{
    // Members are destroyed in reverse order, so the pages go before the connection that they are
    // wired to, and this folder goes last, when nothing writes to it any more.
    QTemporaryDir data;
    std::unique_ptr<zv_connect> connection;
    std::unique_ptr<zv_page_database> page;
    std::unique_ptr<zv_page_logs> logs;

    // folder, when given, is the data folder instead of one of the client's own.
    bool start(station_process& station, const QString& user, const QString& folder = QString())
    {
        // The password follows from the user name: "super" logs on with "super-pass". The page
        // objects below are built from what this connection holds after log-on, so it has to come
        // first.
        connection = std::make_unique<zv_connect>(nullptr, station.connection_record(user, user + "-pass"), 1,
                                                  folder.isEmpty() ? data.path() + "/" : folder,
                                                  specification("connection_strings"));
        // Until the log-on is through there is no database folder, user type or settings text to
        // hand to the pages, so a failed log-on leaves page and logs null and the caller must not
        // use them.
        if (!zv_log_on_and_wait(*connection, k_wait))
            return false;
        page = std::make_unique<zv_page_database>(nullptr, specification("database_spec"));
        // The folder is set before the first show(), so the page knows where its files lie by the
        // time it is filled.
        page->m_database_folder = connection->m_database_cache.db_folder;
        QObject::connect(page.get(), &zv_page_database::call_to_connection_signal, connection.get(),
                         &zv_connect::send);
        // The page is the context object of this connection, so the lambda, which uses both page
        // and this, is cut off when the page is destroyed. Because this is captured, a client must
        // stay at one address once started.
        QObject::connect(connection.get(), &zv_connect::data_change_signal, page.get(),
                         [this](QStringList types, QStringList list) {
                             // A change may name other types of record; the form is refilled only
                             // for one that names the settings.
                             if (!types.contains("settings"))
                                 return;
                             // The page is told of the change before it is given the new text, and
                             // show() then reads that text from the connection's cache.
                             page->update_data(types, list);
                             show();
                         });
        show();
        logs = std::make_unique<zv_page_logs>(nullptr, specification("logs_spec"));
        QObject::connect(logs.get(), &zv_page_logs::call_to_connection_signal, connection.get(),
                         &zv_connect::send);
        // Every view is joined to the same reply signal, so each one hears the replies to the
        // others' requests too and must pick out its own. The folder is given to each view
        // separately from the database page's.
        for (const QPointer<zv_log_view>& view : logs->m_log_views) {
            view->m_database_folder = connection->m_database_cache.db_folder;
            QObject::connect(connection.get(), &zv_connect::data_available_signal, view.data(),
                             &zv_log_view::data_available_slot);
        }
        return true;
    }
    void show()
    {
        // The flag is true for user type 5 alone, and this is what separates the super user's form
        // from the manager's in the tests below.
        page->display_settings(connection->m_database_cache.db_settings.m_text, connection->m_user_type == 5,
                               connection->m_user_details.m_text);
    }
    QString setting(const QString& key) const
    {
        // Reads the connection's cache and not the form, so a test can tell a change that has
        // arrived from one that is already on display.
        return connection->m_database_cache.db_settings.get_string(key);
    }
    QString styles() const { return connection->m_database_cache.db_folder + "styles/"; }
};

} // namespace

// Test slots run one by one, each between its own init() and cleanup(), so a setting renamed or a
// user refused in one test leaves no trace in the next.
class tst_pages_station : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<zv_test_home> m_home;
    std::unique_ptr<station_process> m_station;
    std::unique_ptr<client> m_super;
    std::unique_ptr<client> m_manager;

private slots:
    void init()
    {
        m_home = std::make_unique<zv_test_home>();
        // The working directory belongs to the whole process. It is set before the station and the
        // clients start, so that relative paths resolve from bin.
        QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR) + "/bin");
        m_station = std::make_unique<station_process>();
        QVERIFY(m_station->start("127.0.0.1"));
        m_super = std::make_unique<client>();
        m_manager = std::make_unique<client>();
        // The clients log on one after the other, and only once the station has started. A QVERIFY
        // that fails here ends init() at once.
        QVERIFY(m_super->start(*m_station, "super"));
        QVERIFY(m_manager->start(*m_station, "dbmanager"));
    }
    void cleanup()
    {
        // Both clients are taken down while the station still runs, and the home folder goes last,
        // after everything that may have files in it.
        m_manager.reset();
        m_super.reset();
        m_station.reset();
        m_home.reset();
    }

    void a_saved_setting_reaches_the_other_client()
    {
        // The pointer is fetched once and read again after the change has arrived, so the test
        // also relies on the form refilling this very widget and not building another.
        auto* name = m_manager->page->findChild<QLineEdit*>("service_name");
        QVERIFY(name);
        QCOMPARE(name->text(), QStringLiteral("Stand-in station"));
        // The manager sees no super-user-only control.
        QVERIFY(m_manager->page->findChild<QCheckBox*>("editor_pages.tutor_access.users_page")->isHidden());
        // isHidden() is asked because isVisible() is false for any child of a parent that is not
        // on screen, which would make both users look alike.
        QVERIFY(!m_super->page->findChild<QCheckBox*>("editor_pages.tutor_access.users_page")->isHidden());

        // The message line says what went, then, once the station has stored it, that it is saved.
        QSignalSpy said(m_super->page.get(), SIGNAL(msg_display(QString)));
        // This save goes through the button, as a user's would; the later ones call check_for_save
        // directly.
        m_super->page->findChild<QLineEdit*>("service_name")->setText("Renamed station");
        m_super->page->m_save_button->click();
        QVERIFY(m_station->wait_for_request("db_settings_change"));
        QVERIFY(!said.isEmpty());
        // The first message is compared for its count: one edited field gives "1 setting",
        // although the form holds many more.
        QCOMPARE(said.first().first().toString(), QStringLiteral("Saving the changes of 1 setting..."));
        // The last message is read afresh on each try, so messages in between do not matter as
        // long as the final one reports the save.
        QTRY_COMPARE_WITH_TIMEOUT(said.last().first().toString(),
                                  QStringLiteral("The changes of the settings are saved."), k_wait);
        // The cache is checked before the form, so a failure shows whether the push did not arrive
        // or the page did not take it in.
        QTRY_COMPARE_WITH_TIMEOUT(m_manager->setting("service_name"), QStringLiteral("Renamed station"),
                                  k_wait);
        QTRY_COMPARE_WITH_TIMEOUT(name->text(), QStringLiteral("Renamed station"), k_wait);
        // The button has to be usable again once the save is over, or a second edit could not be
        // saved by it.
        QTRY_VERIFY_WITH_TIMEOUT(m_super->page->m_save_button->isEnabled(), k_wait);
        // Only the changed setting went: the rest of the record is as it was.
        QVERIFY(m_station->last_request("db_settings_change")
                    .contains("<change_list><tag>service_name</tag></change_list>"));
        // An untouched setting is read from the other client, since that shows what the station
        // kept and sent on.
        QCOMPARE(m_manager->setting("welcome_message"), QStringLiteral("Welcome"));

        // A super user's page right reaches the manager's settings too.
        m_super->page->findChild<QCheckBox*>("editor_pages.tutor_access.users_page")->setChecked(false);
        QVERIFY(m_super->page->check_for_save(false));
        // The default of -1 keeps a missing setting from passing as a cleared one: only a stored 0
        // satisfies the comparison.
        QTRY_COMPARE_WITH_TIMEOUT(m_manager->connection->m_database_cache.db_settings.get_int(
                                      "editor_pages.tutor_access.users_page", -1),
                                  0LL, k_wait);
    }

    void a_style_folder_reaches_the_other_client()
    {
        // The folder is made in the super user's own styles folder, so its appearing under the
        // manager's can only come by way of the station.
        const QString house = m_super->styles() + "house/";
        QVERIFY(QDir().mkpath(house));
        const QByteArray style(1500, 's');
        // The length is given because the bytes hold zeros, at which a plain C string would end.
        // The 8 signature bytes, 2 zeros and 6 letters make 16, and a transfer that treated the
        // picture as text would change them.
        const QByteArray picture("\x89PNG\r\n\x1a\n\0\0binary", 16);
        for (const auto& file :
             {qMakePair(QString("style.txt"), style), qMakePair(QString("logo.png"), picture)}) {
            // The file is closed, and so written out, when it goes out of scope at the end of each
            // turn, before the save below reads the folder.
            QFile out(house + file.first);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(file.second);
        }
        // Ticking the box is what makes the style folders part of the save; writing the files
        // alone changes no field of the form.
        m_super->page->findChild<QCheckBox*>("zv_update_style")->setChecked(true);
        QVERIFY(m_super->page->check_for_save(false));
        const QString arrived = m_manager->styles() + "house/";
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(arrived + "logo.png"), k_wait);
        QFile logo(arrived + "logo.png");
        QVERIFY(logo.open(QIODevice::ReadOnly));
        // Compared byte by byte, zeros included, so an existing file of the right name is not
        // enough.
        QCOMPARE(logo.readAll(), picture);
        QFile text(arrived + "style.txt");
        QVERIFY(text.open(QIODevice::ReadOnly));
        QCOMPARE(text.readAll(), style);
    }

    void the_station_refuses_what_a_manager_may_not_change()
    {
        // The spy is set before the request is sent, so that an early answer is not missed.
        QSignalSpy changes(m_manager->connection.get(), &zv_connect::data_change_signal);
        // Sent past the form, because the form hides this box from a manager and could not make
        // such a request. It tests the station's own check.
        m_manager->connection->send(
            "<cmd>db_settings_change</cmd><change_data><editor_pages><tutor_access>"
            "<users_page>0</users_page></tutor_access></editor_pages></change_data>"
            "<change_list><tag>editor_pages.tutor_access.users_page</tag></change_list>",
            40000);
        // The refusal names the settings, so that the form is filled again from what is stored.
        QTRY_VERIFY_WITH_TIMEOUT(!changes.isEmpty(), k_wait);
        QCOMPARE(changes.first().at(0).toStringList(), QStringList{"settings"});
        // Read from the station's record, since the manager's cache would also look unchanged if
        // the station had stored the value without pushing it.
        QCOMPARE(zv_string(m_station->record("settings", "settings"))
                     .get_string("editor_pages.tutor_access.users_page"),
                 QStringLiteral("1"));

        // A pack whose names would leave the styles folder is refused too: the station's own stays.
        changes.clear();
        // The pack is taken down before the attempt and compared as a whole afterwards, so any
        // partial change would show too.
        const QString pack =
            zv_string(m_station->record("settings", "settings")).get_string("zv_update_style");
        // The super user sends this one, so a lack of rights cannot be the reason for the refusal;
        // only the folder name ".." can.
        m_super->connection->send(
            "<cmd>db_settings_change</cmd><change_data><zv_update_style><zv_folders>..</zv_folders>"
            "<zvf><zv_fldr>..</zv_fldr><zv_nme>x</zv_nme><zv_fdata>eA==</zv_fdata></zvf>"
            "</zv_update_style></change_data><change_list><tag>zv_update_style</tag></change_list>",
            40000);
        // The station answers a request whole before it reads the next question of the test.
        QVERIFY(m_station->wait_for_request("db_settings_change", 2));
        QCOMPARE(zv_string(m_station->record("settings", "settings")).get_string("zv_update_style"), pack);
    }

    // The station keeps its own list of super-user settings; one that the form offers a manager is
    // refused alone: the other setting of the same save is stored, the refused one is asked about by
    // name and kept on the form.
    void a_refused_setting_holds_back_no_other()
    {
        // The list is a comma-separated text, so one more name is added at its end and the names
        // already there stay in force.
        const QString keys =
            zv_string(m_station->record("settings", "settings")).get_string("super_user_keys");
        QVERIFY(m_station->change_record("settings", "settings",
                                         {"super_user_keys", keys + ",service_name"}) >= 0);
        // The save must not start before the manager's client has the longer list, or its arrival
        // would fall into the middle of the save.
        QTRY_VERIFY_WITH_TIMEOUT(m_manager->setting("super_user_keys").endsWith(",service_name"), k_wait);
        // It has to exist before the save, since it records the questions that are asked while it
        // lives.
        zv_dialog_answers answers;
        m_manager->page->findChild<QLineEdit*>("service_name")->setText("Refused name");
        m_manager->page->findChild<QLineEdit*>("welcome_message")->setText("Saved welcome");
        QVERIFY(m_manager->page->check_for_save(false));
        // The accepted half is looked for at the other client, which shows that it was stored and
        // passed on although its neighbour was refused.
        QTRY_COMPARE_WITH_TIMEOUT(m_super->setting("welcome_message"), QStringLiteral("Saved welcome"),
                                  k_wait);
        QTRY_COMPARE_WITH_TIMEOUT(answers.asked.size(), 1, k_wait);
        QVERIFY2(answers.asked.first().text.contains("Service name"), qPrintable(answers.asked.first().text));
        QTRY_VERIFY_WITH_TIMEOUT(m_manager->page->m_save_button->isEnabled(), k_wait);
        // Exactly one name is held as refused; welcome_message in this list would mean that the
        // refusal had spread to the whole save.
        QCOMPARE(m_manager->page->m_save_queue->refused().keys(), QStringList{"service_name"});
        QCOMPARE(m_manager->page->findChild<QLineEdit*>("service_name")->text(),
                 QStringLiteral("Refused name"));
        QCOMPARE(m_manager->page->findChild<QLineEdit*>("welcome_message")->text(),
                 QStringLiteral("Saved welcome"));
        // The other client still has the old name, so the refused text lives on in the manager's
        // form alone.
        QCOMPARE(m_super->setting("service_name"), QStringLiteral("Stand-in station"));
        // Nothing may be left waiting for an answer, whether it was accepted or refused.
        QVERIFY(m_manager->page->m_save_queue->in_flight().isEmpty());
    }

    // A setting saved by one manager reaches another in the middle of an edit: nothing is asked, the
    // typed text stays, and it is saved afterwards.
    void takes_a_settings_change_in_place_mid_edit()
    {
        zv_dialog_answers answers;
        auto* typing = m_manager->page->findChild<QLineEdit*>("welcome_message");
        typing->setText("Typed during the change");
        m_super->page->findChild<QLineEdit*>("service_name")->setText("Renamed meanwhile");
        QVERIFY(m_super->page->check_for_save(false));
        // The wait is on the form and not on the cache, because it is the refill of the form that
        // could wipe out the typed text checked next.
        QTRY_COMPARE_WITH_TIMEOUT(m_manager->page->findChild<QLineEdit*>("service_name")->text(),
                                  QStringLiteral("Renamed meanwhile"), k_wait);
        QCOMPARE(typing->text(), QStringLiteral("Typed during the change"));
        QVERIFY(answers.asked.isEmpty());
        QVERIFY(m_manager->page->check_for_save(false));
        QTRY_COMPARE_WITH_TIMEOUT(m_super->setting("welcome_message"),
                                  QStringLiteral("Typed during the change"), k_wait);
        // The name that came from the other client must not count as an edit of this one: sending
        // it back could undo a newer change.
        QVERIFY(!m_station->last_request("db_settings_change").contains("<tag>service_name</tag>"));
        // Waits for the station's confirmation, so that the clients are not taken down with a save
        // still open.
        QTRY_VERIFY_WITH_TIMEOUT(m_manager->page->m_save_queue->unconfirmed().isEmpty(), k_wait);
    }

    // Killed with one setting saved (the station stores it and stays silent) and one typed: at the next
    // log-on to the same database only the one the station does not hold is offered, and saved.
    void keeps_unsent_settings_through_a_kill()
    {
        // Declared before the client that reuses it, so the folder outlives that client's
        // connection.
        QTemporaryDir folder;
        QVERIFY(m_station->misbehave("silent", 1, "db_settings_change"));
        QVERIFY(m_station->drop_pushes(1));
        // Asks the station itself, since the process to be killed gets no answer that could tell
        // it. A QTRY macro cannot be used here because on failure it returns without a value, and
        // this lambda returns a bool.
        const auto stored = [this] {
            QElapsedTimer clock;
            clock.start();
            while (clock.elapsed() < k_wait) {
                if (zv_string(m_station->record("settings", "settings")).get_string("service_name") ==
                    "Saved before the kill")
                    return true;
                QTest::qWait(20);
            }
            return false;
        };
        // After the folder and the log-on record the list goes in pairs, a field and its text.
        // Only the first text carries "save:", so the second is typed and left. The function
        // handed over tells when the station has the first, which is the moment for the kill.
        QVERIFY(
            zv_run_and_kill({folder.path() + "/", m_station->connection_record("dbmanager", "dbmanager-pass"),
                             "page_database/service_name", "save:Saved before the kill",
                             "page_database/welcome_message", "Typed before the kill"},
                            stored, k_wait));

        // Started on the killed process's folder, so that it finds the changes left there. Its own
        // temporary folder is not used for the connection.
        client again;
        QVERIFY(again.start(*m_station, "dbmanager", folder.path() + "/"));
        // Two edits were made but one is offered: the station already holds the service name, and
        // a change equal to what is stored needs no saving.
        const QList<s_change> offered = again.page->m_save_queue->queued();
        QCOMPARE(offered.size(), 1);
        QCOMPARE(offered.first().zvid, QStringLiteral("welcome_message"));
        QCOMPARE(again.page->findChild<QLineEdit*>("welcome_message")->text(),
                 QStringLiteral("Typed before the kill"));
        QCOMPARE(again.page->findChild<QLineEdit*>("service_name")->text(),
                 QStringLiteral("Saved before the kill"));
        // The path is noted while the queue still has something to keep, so that the same file can
        // be looked for after the save.
        const QString file = again.page->m_save_queue->file_path();
        QVERIFY(QFile::exists(file));
        QVERIFY(again.page->check_for_save(false));
        QTRY_COMPARE_WITH_TIMEOUT(m_super->setting("welcome_message"),
                                  QStringLiteral("Typed before the kill"), k_wait);
        // The file has to go once the change is confirmed, or the next log-on would offer it
        // again.
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(file), k_wait);
    }

    void the_station_checks_every_log_request_data()
    {
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("explanation");
        QTest::newRow("a path") << "../../etc/passwd"
                                << "Not the name of a day log";
        QTest::newRow("no date") << "sync_latest"
                                 << "Not the name of a day log";
        // The names run from sync_20241000 for i = 0 to sync_20241400 for i = 400, all different,
        // so 401 of them go just one over the limit of 400. The separator stands before every name
        // but the first.
        QString many;
        for (int i = 0; i < 401; ++i)
            many +=
                (i ? "zvlg55" : "") + QString("sync_2024%1").arg(i % 9000 + 1000, 4, 10, QLatin1Char('0'));
        QTest::newRow("401 days") << many << "at most 400 days";
    }
    void the_station_checks_every_log_request()
    {
        QFETCH(QString, days);
        QFETCH(QString, explanation);
        // The request comes from a super user, who may read server logs, so the warning is about
        // the days asked for and not about rights.
        QSignalSpy warnings(m_super->connection.get(), &zv_connect::warning_message);
        m_super->connection->send(
            "<cmd>editor_log_request</cmd><log_tag>0</log_tag><zvlogs>" + days + "</zvlogs>", 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!warnings.isEmpty(), k_wait);
        QVERIFY2(warnings.first().at(0).toString().contains(explanation),
                 qPrintable(warnings.first().at(0).toString()));
    }

    void a_tutor_changes_no_setting()
    {
        // A third client beside the two from init(), with its own data folder. It is a local
        // object and so logs off before cleanup() stops the station.
        client tutor;
        QVERIFY(tutor.start(*m_station, "tutor"));
        QSignalSpy changes(tutor.connection.get(), &zv_connect::data_change_signal);
        // Sent directly, so it does not matter what the tutor's form would offer; the station has
        // to refuse by the user who asks.
        tutor.connection->send("<cmd>db_settings_change</cmd><change_data><service_name>Mine</service_name>"
                               "</change_data><change_list><tag>service_name</tag></change_list>",
                               40000);
        QTRY_VERIFY_WITH_TIMEOUT(!changes.isEmpty(), k_wait);
        QCOMPARE(changes.first().at(0).toStringList(), QStringList{"settings"});
        QCOMPARE(zv_string(m_station->record("settings", "settings")).get_string("service_name"),
                 QStringLiteral("Stand-in station"));
    }

    void server_logs_go_to_super_users_only()
    {
        // The log of a day that is over and the log of today are treated differently by the cache,
        // so the test needs one entry of each.
        const QDate past = QDate::currentDate().addDays(-5);
        const QString day = "controller_" + past.toString("yyyyMMdd");
        m_station->command({"put_log", day,
                            "\nzvlogbrk" + past.toString("yyyyMMdd") +
                                "101500zvlogsepcontrollerzvlogsepsrv1zvlogsep1zvlogsepslow answer (x)"});
        m_station->command({"log", "controller", "2", "disk nearly full"});

        // The second view is used so that the first one, checked further down, can show that it
        // ignores a reply meant for another.
        zv_log_view& view = *m_super->logs->m_log_views.at(1);
        QComboBox* type = view.m_log_type.m_combo_box;
        type->setCurrentIndex(type->findData("controller"));
        // The range takes in six days, and only its first and last have an entry; the four between
        // them test how days without a log are handled.
        view.m_log_start_date.m_date_edit->setDate(past);
        view.m_log_end_date.m_date_edit->setDate(QDate::currentDate());
        view.m_log_find_button.m_push_button->click();
        QTRY_COMPARE_WITH_TIMEOUT(view.m_log_model->rowCount(), 2, k_wait);
        QStringList details;
        for (int row = 0; row < 2; ++row)
            details << view.m_log_model->index(row, 5).data().toString().trimmed();
        // The list stands in its own parentheses because the macro would otherwise split it at the
        // comma. The order also matters: the older day comes first.
        QCOMPARE(details, (QStringList{"slow answer (x)", "disk nearly full (zv_station)"}));
        QCOMPARE(view.m_log_model->index(1, 4).data().toString(), QStringLiteral("Critical"));
        // Only the finished day with entries is kept on disk. The next day had no log, and today's
        // may still grow, so a stored copy of it would soon be out of date.
        QVERIFY(QFile::exists(view.cache_path(day)));
        QVERIFY(!QFile::exists(view.cache_path("controller_" + past.addDays(1).toString("yyyyMMdd"))));
        QVERIFY(!QFile::exists(view.cache_path("controller_" + QDate::currentDate().toString("yyyyMMdd"))));
        // The other views of the page heard the reply and left it alone.
        QCOMPARE(m_super->logs->m_log_views.at(0)->m_log_model->rowCount(), 0);

        zv_log_view& refused = *m_manager->logs->m_log_views.at(0);
        refused.m_log_type.m_combo_box->setCurrentIndex(
            refused.m_log_type.m_combo_box->findData("controller"));
        refused.m_log_find_button.m_push_button->click();
        // The super user's search was the first request of this kind, so the manager's is the
        // second.
        QVERIFY(m_station->wait_for_request("editor_log_request", 2));
        // A refusal puts no rows into the view, so there is no change to wait for; the pause gives
        // a wrongly sent reply the time to arrive before the view is read.
        QTest::qWait(300);
        // The single row is the holding message that the view put there itself when it asked, so
        // no line of the log got through.
        QCOMPARE(refused.m_log_model->rowCount(), 1);
        QCOMPARE(refused.m_log_model->index(0, 4).data().toString(),
                 refused.m_texts.get_string("holding_msg"));
    }
};

// Makes the QApplication that the widgets need and then runs the private slots in the order of
// their declaration.
QTEST_MAIN(tst_pages_station)
#include "test_pages_station.moc"
