// The main window: its start-up in order and its failures, menus, connection order, the start-up
// actions, the configuration round trip through quit, the views and connections it keeps, the focus
// routing of Save and Edit, the first-run offer and the update check against a stand-in update host.
#include "shell_fixture.h"
#include "station_process.h"
#include "stub_page.h"
#include "zv4editor.h"
#include "zv_connect.h"
#include "zv_connections.h"
#include "zv_dock.h"
#include "zv_message.h"
#include "zv_modal.h"
#include "zv_page_content.h"
#include "zv_password_store.h"
#include "zv_quit.h"
#include "zv_save_queue.h"
#include "zv_server.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

namespace {

// The screen area that make_window() hands to the window, so expected sizes and places do not
// depend on the display of the machine running the tests.
// first_start_makes_the_installation_identifier_once repeats 1920 and 1080 as plain numbers in its
// expected position, so the two must change together.
const QRect screen(0, 0, 1920, 1080);

// Builds one connection element as the configuration stores it. The identifier comes from the name
// with spaces turned to underscores: "station 03" gets cnid-station_03, which the dock records in
// the round-trip test refer to. The name and extra go in as they are, without escaping, so extra
// must be well-formed elements and a name must hold no markup characters.
QString record(const QString& name, const QString& extra = QString())
{
    return QStringLiteral("<connection><connection_name>") + name +
           QStringLiteral("</connection_name><connection_id>cnid-") +
           QString(name).replace(QLatin1Char(' '), QLatin1Char('_')) +
           QStringLiteral("</connection_id><auto_log_on>1</auto_log_on>") + extra +
           QStringLiteral("</connection>\n");
}

// Reads the names in the order of m_connections, so a comparison with an expected list checks the
// order and the count as well as the names.
QStringList names(const zv4editor& window)
{
    QStringList list;
    for (zv_connect* connection : window.m_connections)
        list << connection->m_connection.get_string(QStringLiteral("connection_name"));
    return list;
}

// The stand-in station's super user, marked for log-on at start-up.
zv_string log_on_at_start(const station_process& station, const QString& name)
{
    // This local variable hides the record() helper above for the rest of the function. It holds
    // the inside of a connection element, so callers put the connection tags around its text
    // themselves.
    zv_string record(station.connection_record(QStringLiteral("super"), QStringLiteral("super-pass"), name));
    // The flag runs against its name: 0 marks a connection for log-on at start-up and 1, which the
    // record() helper writes, leaves it logged off.
    record.set(QStringLiteral("auto_log_on"), QStringLiteral("0"));
    return record;
}

// Finds a menu by its place in the menu bar: 0 is File, 1 is Edit and 2 is Help. A window whose
// start failed has an empty menu bar, so this must not be called on one.
QMenu* menu(zv4editor& window, int index)
{
    return window.menuBar()->actions().at(index)->menu();
}

} // namespace

// Each test talks to the window through three pieces of shared state. The modal handler records
// every request in m_asked and replies with m_answer, so no message box blocks a run, and the quit
// handler counts in m_quits instead of ending the process. Tests hold their windows in local
// variables, which are gone before cleanup() takes the handler and the fixture's folders away.
class test_main_window : public QObject
{
    Q_OBJECT

private:
    // Owns the data folder and the resources of the current test. It is made anew in init() and
    // must outlive the windows that use those folders.
    std::unique_ptr<shell_fixture> m_fixture;
    // The modal requests in the order they were made. Tests that start several windows, or that
    // want to count from a certain moment, clear it themselves.
    QList<s_modal_request> m_asked;
    // The button given back for every request until it is changed. It must be set before the
    // action that asks, because the handler answers at once.
    QMessageBox::StandardButton m_answer = QMessageBox::No;
    int m_quits = 0;

    // Builds the window on the fixture's data folder. Without a parent, the unique_ptr is its one
    // owner. The constructor already acts on the configuration, the specification and the ports
    // file, so a test must write those before this call. Opening the port and logging on come
    // later, in start_up_actions().
    std::unique_ptr<zv4editor> make_window()
    {
        return std::make_unique<zv4editor>(nullptr, Qt::Window, m_fixture->data_folder(), screen);
    }

    // The window's own check four seconds after start would ask a test's update host too, whenever a
    // loaded machine lets its timer fire: only the test's own check may reach the host.
    std::unique_ptr<zv4editor> make_window_checked_only_when_asked()
    {
        m_fixture->write_configuration(
            QStringLiteral("<not_first_run>1</not_first_run>"
                           "<do_not_check_for_updates>1</do_not_check_for_updates>"));
        return make_window();
    }

private slots:
    void initTestCase()
    {
        // With the keyring switched off, the results are the same on a machine that has one and on
        // a machine that has none, and no test password reaches a real keyring.
        zv_password_store::set_available(false);
        // Replaces the ending of the program for the whole run. Without it the first window that
        // finishes its quit would end the test process. It is installed once, while init() sets
        // the counter back for each test.
        zv_set_quit([this]() { ++m_quits; });
    }

    void init()
    {
        m_fixture = std::make_unique<shell_fixture>();
        m_asked.clear();
        m_answer = QMessageBox::No;
        m_quits = 0;
        // The answer is the same whatever the kind of request. opened is set as well, so a request
        // to open a link, as in the update test, counts as carried out.
        zv_modal::set_handler([this](const s_modal_request& request) {
            m_asked << request;
            s_modal_answer answer;
            answer.button = m_answer;
            answer.opened = true;
            return answer;
        });
    }

    void cleanup()
    {
        // The handler captures this object and writes to m_asked, so it is taken out before the
        // fixture goes and between tests nothing is recorded.
        zv_modal::set_handler(nullptr);
        m_fixture.reset();
    }

    void missing_specification_ends_the_start()
    {
        // With the specification gone the constructor still returns a window object, but it stops
        // before menus and connections are built. Whoever makes the window therefore has to look
        // at m_start_failed before using it.
        m_fixture->remove_specification();
        auto window = make_window();
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked.first().kind, modal_critical);
        QCOMPARE(m_asked.first().title, QStringLiteral("Zovira Editor"));
        QCOMPARE(m_asked.first().text,
                 QStringLiteral(
                     "An application specification file cannot be found. This application will now quit."));
        QVERIFY(window->menuBar()->actions().isEmpty());
        QVERIFY(window->m_connections.isEmpty());
        QVERIFY(window->m_start_failed);
    }

    void undecipherable_specification_ends_the_start()
    {
        m_fixture->remove_specification();
        // Here specification.zvc exists but holds text that does not decipher, and the plain file
        // was removed just before, so there is nothing to fall back on. A file that is present but
        // unreadable must end the start in the same way as a missing one.
        zv_string(QStringLiteral("c29tZSBqdW5r"))
            .save_file(m_fixture->resources() + QStringLiteral("specification.zvc"));
        auto window = make_window();
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked.first().kind, modal_critical);
        QVERIFY(window->m_start_failed);
    }

    void connections_dialog_opens_at_a_connection_that_needs_a_password()
    {
        // Passwords asked for each time: no keyring message takes the focus from the dialog.
        const QString asked = QStringLiteral("<remember_password>1</remember_password>");
        // The two connections follow the personal database in m_connections, so "a" has index 1
        // and "b" has index 2. The update check is switched off here, which the dialog's check box
        // has to show further down.
        m_fixture->write_configuration(
            QStringLiteral("<not_first_run>1</not_first_run><do_not_check_for_updates>1"
                           "</do_not_check_for_updates><db_connections>") +
            record(QStringLiteral("a"), asked) + record(QStringLiteral("b"), asked) +
            QStringLiteral("</db_connections>"));
        auto window = make_window();
        window->show();
        // Keyboard focus is given to widgets in an active window only, so the focus check below
        // could not succeed before this.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        window->display_connections();
        zv_connections* dialog = window->m_connections_dialog;
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->pos(), QPoint(window->x() + (window->width() - dialog->width()) / 2,
                                       window->y() + (window->height() - dialog->height()) / 2));
        QVERIFY(dialog->m_update_check_box->isChecked());
        // The argument is an index into m_connections: 1 is connection "a". The dialog has to
        // select it, turn to its first tab and place the cursor in the password field.
        window->show_log_on(1);
        QCOMPARE(dialog->m_current_connection, qint16(1));
        QCOMPARE(dialog->findChild<QTabWidget*>(QStringLiteral("tabs"))->currentIndex(), 0);
        // Focus arrives through the event loop, and late on a loaded machine, hence a wait instead
        // of a plain comparison.
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(),
                                  dialog->findChild<QLineEdit*>(QStringLiteral("password")), 20000);
        // Asking for the dialog again must give the one that is open. A second dialog would edit
        // the same connections beside it.
        window->display_connections();
        QCOMPARE(window->m_connections_dialog, dialog);

        // The personal database, "a" and "b" make three, so the new connection is the fourth. The
        // view's combo box must grow with the list, or its entries would no longer match the
        // connections.
        dialog->create_new_connection(false);
        QCOMPARE(window->m_connections.size(), 4);
        QCOMPARE(window->m_views.first()->m_connection_combo->count(), 4);
        // The dialog passes a name while the view stores the identifier: choosing "b" shows "b" in
        // the combo box but leaves cnid-b in last_connection, which is the form the configuration
        // keeps.
        window->connection_from_dialog_slot(QStringLiteral("b"));
        QCOMPARE(window->m_views.first()->m_connection_combo->currentText(), QStringLiteral("b"));
        QCOMPARE(window->m_views.first()->last_connection, QStringLiteral("cnid-b"));
    }

    void ports_file_decides_the_ports_data()
    {
        // A server value of -1 marks the row whose start must fail. The other rows start, and
        // their numbers are the ports that the specification must hold afterwards.
        QTest::addColumn<QString>("ports");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("server");
        QTest::addColumn<int>("preview");
        QTest::newRow("missing")
            << QString() << "An application ports file cannot be found. This application will now quit." << -1
            << -1;
        // Equal ports are a matter for a warning, not for ending the start: both stay at 7123 and
        // the text appears in the window.
        QTest::newRow("equal")
            << "<local_server_port>7123</local_server_port><local_preview_port>7123</local_preview_port>"
            << "The local server port and local preview port are set to the same value. Content "
               "preview in a browser will not work. The ports.txt file needs to be altered."
            << 7123 << 7123;
        // A port that the file leaves out keeps its built-in number, here 5858 for the preview.
        QTest::newRow("server only") << "<local_server_port>7124</local_server_port>"
                                     << "" << 7124 << 5858;
        // A number that does not fit a port keeps its low 16 bits: 70000 - 65536 = 4464.
        QTest::newRow("above 16 bits") << "<local_server_port>70000</local_server_port>"
                                       << "" << 4464 << 5858;
        // Text that is not a number, such as 5x, and an empty element both give the built-in
        // ports, 5857 and 5858. The leading digit of 5x is not used.
        QTest::newRow("junk") << "<local_server_port>5x</local_server_port><local_preview_port>"
                              << "" << 5857 << 5858;
    }
    void ports_file_decides_the_ports()
    {
        QFETCH(QString, ports);
        QFETCH(QString, message);
        QFETCH(int, server);
        QFETCH(int, preview);
        // The row without any ports text stands for a missing file, so the file the fixture made
        // is removed instead of being written empty.
        if (ports.isEmpty())
            QFile::remove(m_fixture->resources() + QStringLiteral("ports.txt"));
        else
            m_fixture->write_ports(ports);
        auto window = make_window();
        QCOMPARE(window->m_start_failed, server < 0);
        if (server < 0) {
            // The program ends next, so the message must wait for the user.
            QCOMPARE(m_asked.size(), 1);
            QCOMPARE(m_asked.first().kind, modal_critical);
            QCOMPARE(m_asked.first().text, message);
        } else {
            // Reports that do not end the program appear in the window's own message label and not
            // in a box. For rows with an empty text this also proves that no warning was given.
            QCOMPARE(window->m_message->m_label->text(), message);
            QCOMPARE(window->m_specification.get_int(QStringLiteral("local_server_port")), server);
            QCOMPARE(window->m_specification.get_int(QStringLiteral("local_preview_port")), preview);
        }
    }

    void first_start_makes_the_installation_identifier_once()
    {
        QString id;
        {
            auto window = make_window();
            id = window->m_update.installation_id.m_text;
            // The size a first start takes when the screen has room for it. On the 1920x1080
            // screen the place checked next works out as (1920 - 1130 - 16) / 2 = 387 across and
            // (1080 - 870 - 48) / 2 = 81 down.
            QCOMPARE(window->size(), QSize(1130, 870));
            // Centred with room for a title bar and borders around it.
            QCOMPARE(window->pos(), QPoint((1920 - 1130 - 16) / 2, (1080 - 870 - 48) / 2));
            QCOMPARE(names(*window), QStringList{QStringLiteral("Personal Database")});
            QCOMPARE(window->m_views.size(), 1);
            // The mark is set in memory during the first start itself, so a configuration written
            // later from this window no longer counts as a first run.
            QCOMPARE(window->m_configuration.get_int(QStringLiteral("not_first_run")), 1);
            // The enciphered copy of the specification appears some time after the constructor
            // returns, so the test has to wait for it before the window is destroyed at the end of
            // this block.
            QTRY_VERIFY_WITH_TIMEOUT(
                QFile::exists(m_fixture->resources() + QStringLiteral("specification.zvc")), 20000);
        }
        // The identifier is in_, then groups of 8, 4, 4, 4 and 12 lower-case hexadecimal digits
        // joined by underscores, then one more underscore and a decimal number.
        const QRegularExpression form(
            QStringLiteral("^in_[0-9a-f]{8}_[0-9a-f]{4}_[0-9a-f]{4}_[0-9a-f]{4}_[0-9a-f]{12}_\\d+$"));
        QVERIFY2(form.match(id).hasMatch(), qPrintable(id));
        zv_string saved;
        saved.load_file(m_fixture->data_folder() + QStringLiteral("installation_id.zvc"));
        QCOMPARE(saved.m_text, id);
        // The second window uses the same data folder and must take the identifier from the saved
        // file. A new one at each start would make one installation look like many.
        auto again = make_window();
        QCOMPARE(again->m_update.installation_id.m_text, id);
    }

    void enciphered_specification_alone_is_used()
    {
        {
            auto window = make_window();
            // The plain specification may be removed only once the enciphered one is on disk.
            // Removed earlier, it would leave neither, and the second start would fail for lack of
            // a specification.
            QTRY_VERIFY_WITH_TIMEOUT(
                QFile::exists(m_fixture->resources() + QStringLiteral("specification.zvc")), 20000);
        }
        QFile::remove(m_fixture->resources() + QStringLiteral("specification.txt"));
        auto window = make_window();
        QVERIFY(!window->m_start_failed);
        QCOMPARE(window->windowTitle(), QStringLiteral("Zovira Editor"));
    }

    void connections_run_in_the_order_of_their_names_data()
    {
        QTest::addColumn<QStringList>("configured");
        QTest::addColumn<QString>("show_local_db");
        QTest::addColumn<QStringList>("expected");
        // The order goes by character code, not by the alphabet: A (65) comes before a (97), so
        // Alpha precedes alpha and both precede beta. The personal database stands first and takes
        // no part in the sorting.
        QTest::newRow("capitals first") << QStringList{"beta", "Alpha", "alpha"} << "1"
                                        << QStringList{"Personal Database", "Alpha", "alpha", "beta"};
        // The longer name comes first, as it does when the text compared runs on into the closing
        // tag: after the common Alpha, a space (32) is lower than the < (60) that follows the
        // shorter name.
        QTest::newRow("space before tag")
            << QStringList{"Alpha", "Alpha 2"} << "1" << QStringList{"Personal Database", "Alpha 2", "Alpha"};
        QTest::newRow("no personal database") << QStringList{"b", "a"} << "0" << QStringList{"a", "b"};
        // The setting is compared with 1 and not merely tested for being non-zero, so 2 leaves the
        // personal database out.
        QTest::newRow("personal database only when 1") << QStringList{"a"} << "2" << QStringList{"a"};
    }
    void connections_run_in_the_order_of_their_names()
    {
        QFETCH(QStringList, configured);
        QFETCH(QString, show_local_db);
        QFETCH(QStringList, expected);
        QString connections;
        for (const QString& name : configured)
            connections += record(name);
        m_fixture->write_configuration(QStringLiteral("<db_connections>") + connections +
                                       QStringLiteral("</db_connections>"));
        // The constructor builds the connection list, so the setting has to be in the
        // specification before the window is made.
        m_fixture->set_specification(QStringLiteral("show_local_db"), show_local_db);
        auto window = make_window();
        QCOMPARE(names(*window), expected);
        // Other calls, such as show_log_on(), address a connection by its index. Its stored number
        // must therefore equal its place after the sorting, whether or not the personal database
        // leads the list.
        for (int i = 0; i < window->m_connections.size(); ++i)
            QCOMPARE(int(window->m_connections.at(i)->m_connection_number), i);
    }

    void configuration_round_trip_through_quit()
    {
        QString connections;
        // Two more connections than the 20 that are kept. The numbers are padded to two digits, so
        // that the order of the names is also the order of the numbers: 02 before 10.
        for (int i = 0; i < 22; ++i)
            connections += record(QStringLiteral("station %1").arg(i, 2, 10, QLatin1Char('0')),
                                  QStringLiteral("<address>127.0.1.%1</address>").arg(i));
        QString docks =
            QStringLiteral("<base_dock_last_connection>cnid-station_03</base_dock_last_connection>"
                           "\n<base_dock_display>\n\n</base_dock_display>");
        // Twelve extra views, two more than are kept. Even ones float, with a place and a size of
        // their own, and odd ones are docked, so both kinds have to survive being saved and
        // restored.
        for (int i = 0; i < 12; ++i)
            docks += i % 2
                         ? QStringLiteral(
                               "\n<zv_dock><docked>1</docked>\n<last_connection>local_id</last_connection>"
                               "\n<dock_display>\n\n</dock_display>\n</zv_dock>")
                         : QStringLiteral(
                               "\n<zv_dock><docked>0</docked><height>450</height><width>800</width><x>%1</x>"
                               "<y>60</y>\n<last_connection>cnid-station_01</last_connection>"
                               "\n<dock_display>\n\n</dock_display>\n</zv_dock>")
                               .arg(100 + i);
        m_fixture->write_configuration(
            QStringLiteral("<window_width>1000</window_width><window_height>700</window_height>"
                           "<window_left>30</window_left><window_top>40</window_top>"
                           "<not_first_run>1</not_first_run><all_docks>") +
            docks + QStringLiteral("</all_docks><db_connections>") + connections +
            QStringLiteral("</db_connections>"));
        {
            auto window = make_window();
            // 20 of the 22 stations plus the personal database. The views are limited in the same
            // way: the base view and 10 of the 12 extra ones make 11.
            QCOMPARE(window->m_connections.size(), 21);
            QCOMPARE(window->m_views.size(), 11);
            QCOMPARE(window->geometry().size(), QSize(1000, 700));
            QCOMPARE(window->m_views.first()->last_connection, QStringLiteral("cnid-station_03"));
            // View 0 is the base view, so view 1 comes from the first dock record, the floating
            // one of 800x450, and view 2 from the docked record after it.
            QVERIFY(window->m_views.at(1)->isFloating());
            QCOMPARE(window->m_views.at(1)->objectName(), QStringLiteral("zv_dock"));
            QCOMPARE(window->m_views.at(1)->size(), QSize(800, 450));
            QVERIFY(!window->m_views.at(2)->isFloating());
            window->close();
            // Nobody is logged on: the program ends shortly after the close.
            QTRY_VERIFY_WITH_TIMEOUT(m_quits >= 1, 20000);
        }
        const zv_string saved(m_fixture->read_configuration());
        QCOMPARE(saved.get_int(QStringLiteral("window_width")), 1000);
        QCOMPARE(saved.get_int(QStringLiteral("window_maximized")), 0);
        QCOMPARE(saved.get_int(QStringLiteral("not_first_run")), 1);
        // The personal database is not written, since each start adds it again from the
        // specification. Of the 21 connections in the window, 20 are therefore saved.
        QCOMPARE(saved.m_text.count(QStringLiteral("<connection>")), 20);
        QVERIFY(!saved.m_text.contains(QStringLiteral("Personal Database")));
        // The base view is stored under the base_dock_ names and not as a zv_dock element, so the
        // 11 views give 10 elements.
        QCOMPARE(saved.m_text.count(QStringLiteral("<zv_dock>")), 10);
        QCOMPARE(saved.get_string(QStringLiteral("base_dock_last_connection")),
                 QStringLiteral("cnid-station_03"));
        QVERIFY(saved.m_text.contains(
            QStringLiteral("<docked>0</docked><height>450</height><width>800</width>")));

        {
            auto window = make_window();
            // A second start from what the program itself wrote must give the same counts, which
            // shows that saving and loading neither lose nor add anything.
            QCOMPARE(window->m_connections.size(), 21);
            QCOMPARE(window->m_views.size(), 11);
            // Maximizing must not replace the stored normal size. The width stays at 1000 beside
            // the maximized mark, so the window has a size to go back to after the next start.
            window->setWindowState(Qt::WindowMaximized);
            window->close();
        }
        const zv_string maximized(m_fixture->read_configuration());
        QCOMPARE(maximized.get_int(QStringLiteral("window_maximized")), 1);
        QCOMPARE(maximized.get_int(QStringLiteral("window_width")), 1000);
        auto window = make_window();
        QVERIFY(window->windowState() & Qt::WindowMaximized);
    }

    // A view added, and the page a view shows, are written soon after the change, without a quit;
    // the next start shows that page again.
    // A first start keeps its 1130x870 centred where that fits and otherwise fits the window to the
    // screen; a stored place from a larger screen is brought onto a smaller one. The frame, with room
    // for a title bar, lies inside the screen: the menus are never above it.
    void window_starts_inside_the_screen_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QSize>("size");
        // The window may be as high as the screen less 48 for a title bar and borders: 768 - 48 =
        // 720. The width has room, since 1130 + 16 is below 1366, and stays as it is.
        QTest::newRow("1366x768 first start") << QRect(0, 0, 1366, 768) << QString() << QSize(1130, 720);
        // The panel takes 27 from the top, which leaves 823 in height: 823 - 48 = 775. The window
        // must also begin below the panel, at 27 or lower on the screen.
        QTest::newRow("1360x850 under a panel") << QRect(0, 27, 1360, 823) << QString() << QSize(1130, 775);
        QTest::newRow("1920x1080 first start") << QRect(0, 0, 1920, 1080) << QString() << QSize(1130, 870);
        // Both directions are too small: 800 - 16 = 784 and 600 - 48 = 552. The area begins at x
        // 1920, so the place has to be worked out from the screen's own corner and not from zero.
        QTest::newRow("second screen, 800x600") << QRect(1920, 0, 800, 600) << QString() << QSize(784, 552);
        // The stored size fits, since 700 + 48 = 748 is below 768, so it is kept. Its top of -51
        // would put the menus out of reach, so the place alone has to change.
        QTest::newRow("stored above the screen")
            << QRect(0, 0, 1366, 768)
            << QStringLiteral("<window_width>1000</window_width><window_height>700</window_height>"
                              "<window_left>117</window_left><window_top>-51</window_top>")
            << QSize(1000, 700);
    }
    void window_starts_inside_the_screen()
    {
        QFETCH(QRect, available);
        QFETCH(QString, stored);
        QFETCH(QSize, size);
        m_fixture->write_configuration(
            QStringLiteral("<not_first_run>1</not_first_run>"
                           "<do_not_check_for_updates>1</do_not_check_for_updates>") +
            stored);
        // Built directly and not through make_window(), which uses the fixed 1920x1080 area,
        // because here the available area is what differs from row to row.
        auto window = std::make_unique<zv4editor>(nullptr, Qt::Window, m_fixture->data_folder(), available);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QCOMPARE(window->size(), size);
        // The offscreen platform draws no frame: room for a window manager's title bar and borders is added.
        const QRect frame(window->frameGeometry().topLeft(), window->size() + QSize(16, 48));
        QVERIFY2(available.contains(frame), qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                                           .arg(frame.x())
                                                           .arg(frame.y())
                                                           .arg(frame.width())
                                                           .arg(frame.height())));
        QVERIFY(window->menuBar()->isVisible());
        QVERIFY(window->menuBar()->mapToGlobal(QPoint(0, 0)).y() >= available.top());
        // Centring is checked just where the full default size fits and no place was stored. The
        // one pixel of tolerance covers the rounding when an odd difference is halved.
        if (stored.isEmpty() && size == QSize(1130, 870))
            QVERIFY(qAbs(frame.center().x() - available.center().x()) <= 1);
        window->close();
        QTRY_VERIFY_WITH_TIMEOUT(m_quits >= 1, 20000);
    }

    void views_and_their_pages_are_written_when_they_change()
    {
        m_fixture->write_configuration(QStringLiteral("<not_first_run>1</not_first_run>"
                                                      "<base_dock_last_connection>local_id"
                                                      "</base_dock_last_connection>"));
        {
            auto window = make_window();
            zv_dock* view = window->m_views.first();
            // The combo box gets its pages after the constructor has returned. Choosing a page
            // before its entry is there would test nothing.
            QTRY_VERIFY_WITH_TIMEOUT(view->m_view_combo->findData(QStringLiteral("page_help")) >= 0, 20000);
            // Pages are chosen by the name stored as the entry's data, which is also the object
            // name of the page's widget and the text written to the configuration.
            view->combo_change(QStringLiteral("page_help"));
            QCOMPARE(view->m_stack->currentWidget()->objectName(), QStringLiteral("page_help"));
            window->new_dock();
            QTRY_VERIFY_WITH_TIMEOUT(
                zv_string(m_fixture->read_configuration()).m_text.contains(QStringLiteral("<zv_dock>")),
                5000);
            // Both changes were made before the wait for the dock element ended, and one read of
            // the file must show both. The base view's page has its own name, and the added view
            // is the one zv_dock element.
            const zv_string saved(m_fixture->read_configuration());
            QCOMPARE(saved.get_string(QStringLiteral("base_dock_page")), QStringLiteral("page_help"));
            QCOMPARE(saved.m_text.count(QStringLiteral("<zv_dock>")), 1);
            // No quit: the window goes as a crash would take it.
        }
        auto window = make_window();
        QCOMPARE(window->m_views.size(), 2);
        zv_dock* view = window->m_views.first();
        // The page may not exist yet right after the start, so the current widget is tested for
        // null before its name is read.
        QTRY_VERIFY_WITH_TIMEOUT(view->m_stack->currentWidget() &&
                                     view->m_stack->currentWidget()->objectName() ==
                                         QStringLiteral("page_help"),
                                 20000);
        QCOMPARE(view->m_view_combo->currentData().toString(), QStringLiteral("page_help"));
        // Two views of one connection are told apart by their tab titles.
        QTRY_VERIFY_WITH_TIMEOUT(!window->m_views.at(1)->windowTitle().isEmpty(), 20000);
        // The first view of a connection keeps the bare title and the second gets " (2)" after the
        // same words, so the expected title is built from the first view's own.
        QCOMPARE(window->m_views.at(1)->windowTitle(), view->windowTitle() + QStringLiteral(" (2)"));
    }

    void passwords_stay_out_of_the_configuration_data()
    {
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<int>("remember");
        // remember_password also runs against its name: 0 means that the password is kept and 1
        // that it is asked for. A kept one must still not be written into the configuration, and
        // neither may the proxy's password.
        QTest::newRow("kept")
            << "<username>ann</username><password>s3cret</password><remember_password>0</remember_password>"
               "<proxy_username>p</proxy_username><proxy_password>pr0xy</proxy_password>"
            << "" << 0;
        QTest::newRow("not kept")
            << "<username>ann</username><password>s3cret</password><remember_password>1</remember_password>"
            << "" << 1;
        // The user asks for the password to be kept, but the station's settings forbid it. What
        // the station says wins, so 0 is saved as 1, and the mark (w) after the username must not
        // change that.
        QTest::newRow("station forbids, support mark too")
            << "<username>ann(w)</username><password>s3cret</password><remember_password>0</"
               "remember_password>"
            << "<editor_do_not_save_password>1</editor_do_not_save_password>" << 1;
    }
    void passwords_stay_out_of_the_configuration()
    {
        QFETCH(QString, extra);
        QFETCH(QString, settings);
        QFETCH(int, remember);
        // A readable configuration.txt lies in the folder before the start. The checks below show
        // that the start writes the connections into it with the username, but with neither
        // password.
        zv_string(QStringLiteral("keep"))
            .save_file(m_fixture->data_folder() + QStringLiteral("configuration.txt"));
        m_fixture->write_configuration(QStringLiteral("<not_first_run>1</not_first_run><db_connections>") +
                                       record(QStringLiteral("station"), extra) +
                                       QStringLiteral("</db_connections>"));
        {
            auto window = make_window();
            zv_string plain;
            plain.load_file(m_fixture->data_folder() + QStringLiteral("configuration.txt"));
            QVERIFY(plain.m_text.contains(QStringLiteral("<username>")));
            QVERIFY(!plain.m_text.contains(QStringLiteral("s3cret")));
            QVERIFY(!plain.m_text.contains(QStringLiteral("pr0xy")));
            // The station's settings go straight into the cache, because no station is running
            // here to send them. Index 1 is the configured connection and index 0 the personal
            // database. It must happen before close(), which writes the configuration.
            window->m_connections.at(1)->m_database_cache.db_settings.m_text = settings;
            window->close();
        }
        const zv_string saved(m_fixture->read_configuration());
        QVERIFY(!saved.m_text.contains(QStringLiteral("s3cret")));
        QVERIFY(!saved.m_text.contains(QStringLiteral("pr0xy")));
        // The flag lies inside the connection list, so the list is taken out first and then
        // searched by itself.
        QCOMPARE(zv_string(saved.get_string(QStringLiteral("db_connections")))
                     .get_int(QStringLiteral("remember_password")),
                 remember);
    }

    // A configuration that does not read whole is kept aside each time, the user is told, and no
    // station data folder is cleaned up, since the connections that name them were lost with it.
    void damaged_configuration_is_kept_aside_and_no_folder_goes_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("random bytes") << "random";
        QTest::newRow("cut to 1000 bytes") << "cut";
        QTest::newRow("plain text") << "plain";
        QTest::newRow("empty") << "empty";
    }
    void damaged_configuration_is_kept_aside_and_no_folder_goes()
    {
        QFETCH(QString, damage);
        QByteArray stored;
        // A fixed formula takes the place of a random generator, so each run has the same bytes:
        // 13 for i = 0 and 252 for i = 1. The fourth kind, "empty", has no branch and leaves
        // stored without a byte.
        if (damage == QLatin1String("random")) {
            for (int i = 0; i < 600; ++i)
                stored += char((i * 7919 + 13) % 256);
        } else if (damage == QLatin1String("cut")) {
            QString whole =
                QStringLiteral("<not_first_run>1</not_first_run><window_maximized>0</window_maximized>"
                               "<db_connections>");
            for (int i = 0; i < 20; ++i)
                whole += record(QStringLiteral("Station %1").arg(i),
                                QStringLiteral("<address>127.0.0.1</address>"));
            whole += QStringLiteral("</db_connections>");
            // A genuine configuration is enciphered and then cut, so the beginning is right and
            // only the end is lacking. The size check before the cut makes sure that more than
            // half is really lost.
            zv_encrypt cipher;
            cipher.initialize();
            stored = cipher.encrypt_string(whole).toUtf8();
            QVERIFY(stored.size() > 2000);
            stored.truncate(1000);
        } else if (damage == QLatin1String("plain")) {
            stored = "not a configuration \x01\x02 at all";
        }
        const QString path = m_fixture->data_folder() + QStringLiteral("configuration.zvc");
        // No connection names this folder. With a whole configuration it would be deleted, as
        // whole_configuration_cleans_up_unnamed_folders shows, so its survival here proves that
        // the cleaning was left out.
        const QString station_folder =
            m_fixture->data_folder() + QStringLiteral("db-0123abcd-0000-4000-8000-0123456789ab/");
        QVERIFY(QDir().mkpath(station_folder + QStringLiteral("users")));
        QVERIFY(
            zv_string(QStringLiteral("rows")).save_file(station_folder + QStringLiteral("users/table.zvt")));
        // The damage is put back for a second start, because each damaged file must get a copy of
        // its own. A fixed name for the copy would let the second overwrite the first.
        for (int start = 1; start <= 2; ++start) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(stored);
            file.close();
            m_asked.clear();
            auto window = make_window();
            // After damage the window starts with the default size and the personal database
            // alone. It is still not treated as a first run: not_first_run is 1, and the one
            // request made is the warning.
            QCOMPARE(window->size(), QSize(1130, 870));
            QCOMPARE(names(*window), QStringList{QStringLiteral("Personal Database")});
            QCOMPARE(window->m_configuration.get_int(QStringLiteral("not_first_run")), 1LL);
            QCOMPARE(m_asked.size(), 1);
            QCOMPARE(m_asked.first().kind, modal_warning);
            QVERIFY(m_asked.first().text.startsWith(
                window->m_specification.get_string(QStringLiteral("damaged_configuration_warning"))));
            QVERIFY(m_asked.first().text.contains(QStringLiteral("configuration.zvc.damaged-")));
            QVERIFY(QFile::exists(station_folder + QStringLiteral("users/table.zvt")));
            const QStringList kept =
                QDir(m_fixture->data_folder())
                    .entryList({QStringLiteral("configuration.zvc.damaged-*")}, QDir::Files);
            // One copy after the first start and two after the second. The bytes are compared with
            // what was stored, so the user can still try to recover something from the copy.
            QCOMPARE(kept.size(), start);
            QFile copy(m_fixture->data_folder() + kept.last());
            QVERIFY(copy.open(QIODevice::ReadOnly));
            QCOMPARE(copy.readAll(), stored);
        }
    }

    // A whole configuration starts as it was saved, and the folders that no connection names go.
    void whole_configuration_cleans_up_unnamed_folders()
    {
        const QString station_folder =
            m_fixture->data_folder() + QStringLiteral("db-0123abcd-0000-4000-8000-0123456789ab/");
        // An empty folder named like a station's, which the one configured connection does not
        // refer to. A configuration that was read whole is reason enough to remove it.
        QVERIFY(QDir().mkpath(station_folder));
        m_fixture->write_configuration(QStringLiteral("<not_first_run>1</not_first_run><db_connections>") +
                                       record(QStringLiteral("Kept")) +
                                       QStringLiteral("</db_connections>\n"));
        auto window = make_window();
        // No request at all: a whole configuration gives neither the warning nor a kept copy, not
        // even with a line break after its last element.
        QVERIFY(m_asked.isEmpty());
        QCOMPARE(names(*window), (QStringList{QStringLiteral("Personal Database"), QStringLiteral("Kept")}));
        QVERIFY(!QDir(station_folder).exists());
        QVERIFY(QDir(m_fixture->data_folder())
                    .entryList({QStringLiteral("configuration.zvc.damaged*")})
                    .isEmpty());
    }

    // A password to be remembered while no keyring answers: the start says so once, plainly.
    void says_once_that_no_keyring_answers_data()
    {
        QTest::addColumn<QString>("remember");
        QTest::addColumn<bool>("told");
        QTest::newRow("remembered") << "0" << true;
        QTest::newRow("asked each time") << "1" << false;
    }
    void says_once_that_no_keyring_answers()
    {
        QFETCH(QString, remember);
        QFETCH(bool, told);
        zv_password_store::set_available(false);
        // Both connections get the same flag. In the row that is told, two passwords are to be
        // kept, yet one message has to do for both.
        const QString extra = QStringLiteral("<username>ann</username><remember_password>") + remember +
                              QStringLiteral("</remember_password>");
        m_fixture->write_configuration(QStringLiteral("<not_first_run>1</not_first_run><db_connections>") +
                                       record(QStringLiteral("a"), extra) +
                                       record(QStringLiteral("b"), extra) +
                                       QStringLiteral("</db_connections>"));
        auto window = make_window();
        const QString warning = window->m_specification.get_string(QStringLiteral("no_keyring_warning"));
        QVERIFY(!warning.isEmpty());
        QCOMPARE(window->m_message->m_label->text(), told ? warning : QString());
        // The first window goes before the second starts, so what keeps the second silent can only
        // have been stored outside the window object.
        window.reset();
        auto again = make_window();
        QCOMPARE(again->m_message->m_label->text(), QString());
    }

    void support_mode_adds_the_log_file_item_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<bool>("support");
        // Support mode is recognised by a lower-case (w) at the end of the username. A capital W,
        // or the mark in the middle of the name, does not count.
        QTest::newRow("mark") << "helper(w)" << true;
        QTest::newRow("capital mark") << "helper(W)" << false;
        QTest::newRow("mark inside") << "he(w)lper" << false;
    }
    void support_mode_adds_the_log_file_item()
    {
        QFETCH(QString, username);
        QFETCH(bool, support);
        m_fixture->write_configuration(QStringLiteral("<not_first_run>1</not_first_run><db_connections>") +
                                       record(QStringLiteral("s"), QStringLiteral("<username>") + username +
                                                                       QStringLiteral("</username>")) +
                                       QStringLiteral("</db_connections>"));
        auto window = make_window();
        QCOMPARE(window->menuBar()->actions().size(), 3);
        QMenu* help = menu(*window, 2);
        QCOMPARE(help->title(), QStringLiteral("&Help "));
        int separators = 0;
        bool log_item = false;
        // Counts the separators by adding the bool. Support mode brings a separator together with
        // its item, so there are two instead of one, while the number of menus stays at three.
        for (QAction* action : help->actions()) {
            separators += action->isSeparator();
            log_item |= action->text() == QLatin1String("Show Log File");
        }
        QCOMPARE(separators, support ? 2 : 1);
        QCOMPARE(log_item, support);
    }

    void menus_carry_their_texts_and_keys()
    {
        auto window = make_window();
        QMenu* file = menu(*window, 0);
        QCOMPARE(file->title(), QStringLiteral("&File"));
        QCOMPARE(file->actions().size(), 6);
        // With this role Qt moves the entry into the application menu on macOS, where users look
        // for preferences.
        QCOMPARE(window->m_connections_action->menuRole(), QAction::PreferencesRole);
        QMenu* edit = menu(*window, 1);
        QCOMPARE(edit->title(), QStringLiteral("&Edit"));
        QAction* remove = edit->actions().at(4);
        QVERIFY(remove->shortcuts().contains(QKeySequence(Qt::Key_Backspace)));
        QCOMPARE(edit->actions().at(3)->shortcut(), QKeySequence(QStringLiteral("Ctrl+D")));
        QCOMPARE(menu(*window, 2)->actions().first()->shortcuts().size(), 2);
        // Each entry's text is the specification's, by its full name.
        const auto spec = [&window](const char* key) {
            // Gets a text by its full dotted name. The name matters because the same last part,
            // such as a label, may occur under several parents.
            return window->m_specification.get_string(QString::fromLatin1(key));
        };
        QCOMPARE(file->actions().at(0)->text(), spec("main_app_strings.connections_menu_label"));
        QCOMPARE(file->actions().at(2)->text(), spec("main_app_strings.new_view_menu_label"));
        QCOMPARE(file->actions().at(5)->text(), spec("main_app_strings.quit_menu_label"));
        // The names stand in the order of the Edit menu's first five entries, so the index serves
        // both the array and the menu.
        const char* const edits[] = {"ob_edit.cut", "ob_edit.copy", "ob_edit.paste", "ob_edit.duplicate",
                                     "ob_edit.delete"};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(edit->actions().at(i)->text(), spec(edits[i]));
        QCOMPARE(edit->actions().last()->text(), spec("ob_edit.select_all"));
        QCOMPARE(menu(*window, 2)->actions().last()->text(), spec("main_app_strings.web_site.label"));
        // A misspelt name would give an empty text on both sides of the comparisons above, and
        // they would pass. This makes sure that two of the texts are really there.
        QVERIFY(!spec("ob_edit.cut").isEmpty() && !spec("main_app_strings.web_site.label").isEmpty());
    }

    void start_up_actions_unlock_the_window_once()
    {
        m_fixture->write_configuration(
            QStringLiteral("<not_first_run>1</not_first_run><db_connections>") +
            record(QStringLiteral("s"), QStringLiteral("<address>127.0.0.9</address>")) +
            QStringLiteral("</db_connections>"));
        auto window = make_window();
        // Until start_up_actions() has run, the connections entry and the view's connection button
        // are disabled, so nobody can log on before the local port is known to be this window's.
        QVERIFY(!window->m_connections_action->isEnabled());
        QVERIFY(!window->m_views.first()->m_connection_button->isEnabled());
        window->start_up_actions();
        QVERIFY(window->m_local_server && window->m_local_server->isListening());
        QCOMPARE(window->m_local_server->serverPort(), m_fixture->m_server_port);
        QVERIFY(window->m_connections_action->isEnabled());
        // The window's minimum is 40 larger than a view's in both directions: 740x440 against
        // 700x400.
        QCOMPARE(window->minimumSize(), QSize(740, 440));
        QCOMPARE(window->m_views.first()->minimumSize(), QSize(700, 400));
        // auto_log_on 1: not logged on at start-up.
        QCOMPARE(window->m_connections.at(1)->m_state, cs_disconnected);
        zv_server* server = window->m_local_server;
        // A second call has to change nothing. A second server could not listen on the port that
        // the first one holds, so the pointer must be the same as before.
        window->start_up_actions();
        QCOMPARE(window->m_local_server.data(), server);
    }

    // The window starts with the summary page alone; the content page of the personal database is made,
    // and logged on, when it is first shown.
    void start_up_makes_only_the_page_on_display()
    {
        m_fixture->set_specification(QStringLiteral("content_spec"), QStringLiteral("<form/>"));
        // The record of page calls is shared by all pages and outlives a window. It is emptied
        // before the window is made, since the check below covers the calls made during the start.
        page_calls().clear();
        auto window = make_window();
        zv_dock* view = window->m_views.first();
        QCOMPARE(view->m_stack->count(), 1);
        QCOMPARE(view->m_stack->currentWidget()->objectName(), QStringLiteral("page_me"));
        // has_page() says that the view offers a page and made_page() gives the widget once it
        // exists. Offered but not made is the state this test is about.
        QVERIFY(view->has_page(QStringLiteral("page_content")));
        QVERIFY(!view->made_page(QStringLiteral("page_content")));
        QVERIFY(page_calls().filter(QStringLiteral("page_content.")).isEmpty());
        view->combo_change(QStringLiteral("page_content"));
        QVERIFY(view->made_page(QStringLiteral("page_content")));
        QCOMPARE(view->m_stack->currentWidget(), view->made_page(QStringLiteral("page_content")));
        // Showing the page for the first time both makes it and runs its log-on step. Once is the
        // rule, as a second run would set up the page again.
        QCOMPARE(page_calls().filter(QStringLiteral("page_content.update_settings")).size(), 1);
    }

    void start_up_logs_on_the_connections_marked_for_it()
    {
        station_process station;
        QVERIFY(station.start());
        const zv_string marked = log_on_at_start(station, QStringLiteral("marked"));
        // Both records are alike for the window except for the flag: "marked" has 0 and "unmarked"
        // has 1. Sorted by name they take the places 1 and 2 behind the personal database.
        m_fixture->write_configuration(
            QStringLiteral("<not_first_run>1</not_first_run><db_connections><connection>") + marked.m_text +
            QStringLiteral("</connection>") + record(QStringLiteral("unmarked")) +
            QStringLiteral("</db_connections>"));
        auto window = make_window();
        window->start_up_actions();
        QCOMPARE(window->m_connections.at(1)->m_connection.get_string(QStringLiteral("connection_name")),
                 QStringLiteral("marked"));
        QTRY_COMPARE_WITH_TIMEOUT(window->m_connections.at(1)->m_state, cs_connected, 20000);
        QCOMPARE(window->m_connections.at(2)->m_state, cs_disconnected);
        // The list of live addresses holds the connected station alone. The unmarked connection
        // adds nothing, and neither does the personal database.
        QCOMPARE(window->m_live_connections, QStringList{station.address()});
    }

    // Logged off because nothing was heard from the station for five minutes (the machine may have slept):
    // the window asks once whether to log on again; Yes logs on, No leaves the connection as it is.
    void offers_to_log_on_again_after_a_log_off_for_a_sleep_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(QMessageBox::Yes);
        QTest::newRow("no") << int(QMessageBox::No);
    }

    void offers_to_log_on_again_after_a_log_off_for_a_sleep()
    {
        QFETCH(int, answer);
        station_process station;
        QVERIFY(station.start());
        const zv_string asleep = log_on_at_start(station, QStringLiteral("asleep"));
        m_fixture->write_configuration(
            QStringLiteral("<not_first_run>1</not_first_run><db_connections><connection>") + asleep.m_text +
            QStringLiteral("</connection></db_connections>"));
        auto window = make_window();
        window->start_up_actions();
        zv_connect* connection = window->m_connections.at(1);
        connection->change_state(cs_connected);
        // Waits for the download after the log-on too, so that requests belonging to the first
        // log-on are not counted as a new one below.
        QTRY_VERIFY_WITH_TIMEOUT(connection->m_state == cs_connected && !connection->m_display.downloading,
                                 20000);
        m_asked.clear();
        m_answer = QMessageBox::StandardButton(answer);
        // Adds up both kinds of log-on request that the station has received. Comparing the sum
        // before and after shows that Yes led to a real request and not just to a change of state.
        const auto log_ons = [&station] {
            return station.request_count(QStringLiteral("database_log_on")) +
                   station.request_count(QStringLiteral("server_log_on"));
        };
        const int before = log_ons();
        // Five minutes without a word from the station, the program running all along.
        connection->m_reply_deadline = zv_deadline::in_ms(-1000);
        // Calls the timer's slot by name instead of waiting for the timer. With the deadline a
        // second in the past, the connection has to log off within this call, and the question
        // follows later from the event loop.
        QMetaObject::invokeMethod(connection, "sleep_timer_slot");
        QCOMPARE(connection->m_state, cs_disconnected);
        QTRY_COMPARE_WITH_TIMEOUT(m_asked.size(), 1, 20000);
        QCOMPARE(m_asked.first().kind, modal_question);
        // The question begins with the connection's name, because with several stations the user
        // could not tell otherwise which one was logged off.
        QVERIFY2(m_asked.first().text.startsWith(QStringLiteral("asleep - ")) &&
                     m_asked.first().text.endsWith(
                         window->m_specification.get_string(QStringLiteral("log_on_again_question"))),
                 qPrintable(m_asked.first().text));
        if (answer == QMessageBox::Yes) {
            QTRY_VERIFY_WITH_TIMEOUT(
                connection->m_state == cs_connected && !connection->m_display.downloading, 20000);
            QVERIFY(log_ons() > before);
        } else {
            QCOMPARE(connection->m_state, cs_disconnected);
        }
        // Checked again at the end, so that logging on again, or staying logged off, has not
        // raised the question a second time.
        QCOMPARE(m_asked.size(), 1);
    }

    // A reply slower than its time-out (connected, checking, connected) leaves the user on the page
    // being edited, and no page's log-on step runs again to clear its forms.
    void a_slow_reply_keeps_the_page_being_edited()
    {
        station_process station;
        QVERIFY(station.start());
        const zv_string slow = log_on_at_start(station, QStringLiteral("slow"));
        for (const char* key : {"me_spec", "user_spec", "help_spec"})
            m_fixture->set_specification(QString::fromLatin1(key), QStringLiteral("<form>x</form>"));
        page_calls().clear();
        // The base view is tied to the station by its identifier, so it opens on connection 1 and
        // not on the personal database. The pages tested below belong to that station.
        m_fixture->write_configuration(
            QStringLiteral("<not_first_run>1</not_first_run><base_dock_last_connection>") +
            slow.get_string(QStringLiteral("connection_id")) +
            QStringLiteral("</base_dock_last_connection><db_connections><connection>") + slow.m_text +
            QStringLiteral("</connection></db_connections>"));
        auto window = make_window();
        window->start_up_actions();
        zv_connect* connection = window->m_connections.at(1);
        zv_dock* view = window->m_views.first();
        QCOMPARE(view->m_connection_index, qint16(1));
        QTRY_VERIFY_WITH_TIMEOUT(view->m_view_combo->findData(QStringLiteral("page_users")) >= 0, 20000);
        view->combo_change(QStringLiteral("page_users"));
        QCOMPARE(view->m_stack->currentWidget(), view->m_users.data());
        // A copy of the log-on steps made so far. The last line compares the whole list with it,
        // so a repeated step on any page would show, not only on the page in view.
        const QStringList steps = page_calls().filter(QStringLiteral("update_settings"));
        QCOMPARE(steps.count(QStringLiteral("page_users.update_settings:5")), 1);

        // One reply to stay_alive is held back for 1.5 seconds. That is long enough to set off the
        // time-out by hand while the reply is on its way, and short enough to arrive within the
        // wait below.
        QVERIFY(station.set(QStringLiteral("delay_ms"), QStringLiteral("1500")));
        QVERIFY(station.misbehave(QStringLiteral("delay"), 1, QStringLiteral("stay_alive")));
        QMetaObject::invokeMethod(connection, "activity_timer_slot");
        // The request must have reached the station before the time-out is set off, otherwise
        // there would be no late reply to bring the connection back.
        QVERIFY(station.wait_for_request(QStringLiteral("stay_alive"), 1, 10000));
        // Plays the part of the reply time-out: the state goes to checking, not to disconnected.
        // The late reply then has to lead back to connected without passing through a new log-on.
        QMetaObject::invokeMethod(connection, "call_timer_slot");
        QCOMPARE(connection->m_state, cs_checking);
        QTRY_COMPARE_WITH_TIMEOUT(connection->m_state, cs_connected, 10000);

        QCOMPARE(view->m_view_combo->currentData().toString(), QStringLiteral("page_users"));
        QCOMPARE(view->m_stack->currentWidget(), view->m_users.data());
        QCOMPARE(page_calls().filter(QStringLiteral("update_settings")), steps);
    }

    // A start of the same user and data folder brings the window back and is told to quit, with whose the
    // window is; one of another owner leaves the window as it is and is told the port is not its own.
    void a_starting_client_brings_a_minimized_window_back_data()
    {
        QTest::addColumn<bool>("own");
        QTest::newRow("the same owner") << true;
        QTest::newRow("another owner") << false;
    }

    void a_starting_client_brings_a_minimized_window_back()
    {
        QFETCH(bool, own);
        auto window = make_window();
        window->show();
        // Opens the local port on which a newly started program announces itself. Without this
        // call the socket below would find nobody listening.
        window->start_up_actions();
        window->showMinimized();
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), m_fixture->m_server_port);
        QVERIFY(socket.waitForConnected(60000));
        const QString owner = own ? window->instance_owner() : QString(64, QLatin1Char('0'));
        // A message is enciphered text between zv_message tags, closed by zvend so that the
        // receiver knows where it stops. The owner inside decides whether the window takes the
        // sender for its own.
        socket.write("<zv_message>" +
                     window->m_cipher
                         .encrypt_string(QStringLiteral("<cmd>editor_starting</cmd><owner>") + owner +
                                         QStringLiteral("</owner>"))
                         .toUtf8() +
                     "</zv_message><zvend>");
        QByteArray answer;
        // The reply may come in several pieces, so they are collected until the closing zvend is
        // there.
        QTRY_VERIFY_WITH_TIMEOUT((answer += socket.readAll()).endsWith("<zvend>"), 60000);
        QCOMPARE(bool(window->windowState() & Qt::WindowMinimized), !own);
        // Cuts the enciphered part out of the frame: the opening tag takes 12 characters and the
        // closing tag with zvend takes 13 + 7 = 20, together the 32 taken off the length.
        QCOMPARE(window->m_cipher.decrypt_to_string(answer.mid(12, answer.size() - 32)),
                 own ? QStringLiteral("<cmd>shut_down</cmd><owner>") + owner + QStringLiteral("</owner>")
                     : QStringLiteral("<cmd>other_editor</cmd>"));
    }

    void a_busy_port_ends_the_start_with_a_warning()
    {
        QTcpServer squatter;
        // Takes the port before the window can, so that listening fails in start_up_actions().
        // Nothing answers on it as an editor would.
        QVERIFY(squatter.listen(QHostAddress::LocalHost, m_fixture->m_server_port));
        auto window = make_window();
        window->start_up_actions();
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked.first().kind, modal_warning);
        QVERIFY(m_asked.first().text.endsWith(QString::number(m_fixture->m_server_port)));
        QVERIFY(m_asked.first().text.startsWith(
            window->m_specification.get_string(QStringLiteral("server_cannot_listen_warning"))));
        // The window stays locked after the warning, because the unlocking belongs to a start
        // whose server is listening.
        QVERIFY(!window->m_connections_action->isEnabled());
    }

    void stale_paste_file_goes_at_start()
    {
        // Left over from an earlier run. It has to go in the constructor, so that a paste in the
        // new run cannot pick up old content.
        zv_string(QStringLiteral("screens"))
            .save_file(m_fixture->data_folder() + QStringLiteral("zv_editor_paste_file"));
        auto window = make_window();
        QVERIFY(!QFile::exists(m_fixture->data_folder() + QStringLiteral("zv_editor_paste_file")));
    }

    void minimum_sizes_follow_the_views()
    {
        auto window = make_window();
        window->new_dock();
        // Width and height are treated apart. 600 is below the lower limit of 740, so the width
        // becomes 740, while 500 is above 440 and is taken. The views get 40 less each way: 700
        // and 460.
        window->reset_size_minimum(QSize(600, 500));
        QCOMPARE(window->minimumSize(), QSize(740, 500));
        for (zv_dock* view : window->m_views)
            QCOMPARE(view->minimumSize(), QSize(700, 460));
    }

    void an_eleventh_view_is_refused()
    {
        auto window = make_window();
        // The base view and these nine make ten, the most that new_dock() allows. The next call
        // leaves the list as it is and puts the reason in the message label.
        for (int i = 0; i < 9; ++i)
            window->new_dock();
        QCOMPARE(window->m_views.size(), 10);
        window->new_dock();
        QCOMPARE(window->m_views.size(), 10);
        QCOMPARE(window->m_message->m_label->text(),
                 window->m_specification.get_string(QStringLiteral("maximum_views_warning")));
        // Closing a view takes it out of m_views at once, which makes room for another. A closed
        // view left in the list would count towards the limit and be saved.
        window->m_views.last()->close();
        QCOMPARE(window->m_views.size(), 9);
    }

    void live_addresses_reach_every_connection()
    {
        m_fixture->write_configuration(QStringLiteral("<not_first_run>1</not_first_run><db_connections>") +
                                       record("a") + record("b") + QStringLiteral("</db_connections>"));
        auto window = make_window();
        window->update_live_connection_list(true, QStringLiteral("one.example"));
        window->update_live_connection_list(true, QStringLiteral("two.example"));
        // Every connection gets the same text, the personal database included: the addresses in
        // the order they were added, with a space between them.
        for (zv_connect* connection : window->m_connections)
            QCOMPARE(connection->m_live_addresses, QStringLiteral("one.example two.example"));
        // Adding an address that is already there must not enter it twice. From "one two", adding
        // two changes nothing, so a single removal is enough to leave "one".
        window->update_live_connection_list(true, QStringLiteral("two.example"));
        window->update_live_connection_list(false, QStringLiteral("two.example"));
        QCOMPARE(window->m_connections.last()->m_live_addresses, QStringLiteral("one.example"));
    }

    void edit_and_save_follow_the_keyboard_focus()
    {
        m_fixture->set_specification(QStringLiteral("content_spec"), QStringLiteral("<form/>"));
        auto window = make_window();
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QWidget* content = window->m_views.first()->page(QStringLiteral("page_content"));
        QVERIFY(content);
        auto* editor = content->findChild<zv_edit*>();
        // The field is placed inside an editor with this object name, so the Edit menu has to pass
        // its actions to the editor and not work on the field directly.
        editor->setObjectName(QStringLiteral("edit_class"));
        auto* field = new QLineEdit(editor);
        field->show();
        window->m_views.first()->combo_change(QStringLiteral("page_content"));
        // The page was brought to the front just before, because a field on a hidden page cannot
        // take the keyboard focus.
        field->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), field, 20000);
        // Emptied only now, so the calls made while the page was built and shown do not mix with
        // the three expected below.
        page_calls().clear();
        window->edit_menu_copy();
        window->edit_menu_delete();
        window->save_slot();
        // The editor gets a letter for each action, c for copy and r for delete, and the save goes
        // to the page around it. The order in the list is the order of the calls.
        QCOMPARE(page_calls(),
                 (QStringList{QStringLiteral("editor.edit_call:c"), QStringLiteral("editor.edit_call:r"),
                              QStringLiteral("page_content.user_save:send")}));
    }

    // The status line follows the pages' save queues: what waits, what is out, and "saved" after a
    // save, with no box asked.
    void the_status_line_says_what_waits_and_when_all_is_saved()
    {
        m_fixture->set_specification(QStringLiteral("content_spec"), QStringLiteral("<form/>"));
        auto window = make_window();
        QVERIFY(window->m_save_status && window->statusBar()->isAncestorOf(window->m_save_status));
        // With nothing waiting and nothing saved so far, the line stays empty. The words about
        // saved changes are kept for after a save.
        window->update_save_status();
        QCOMPARE(window->m_save_status->text(), QString());
        // A save with nothing to save says so at once.
        window->save_slot();
        QCOMPARE(window->m_save_status->text(), QStringLiteral("All changes are saved."));

        QWidget* content = window->m_views.first()->page(QStringLiteral("page_content"));
        QVERIFY(content);
        // The queue is made a child of the content page, which ties it to this window and frees it
        // together with the page.
        auto* queue = new zv_save_queue(QStringLiteral("content"), QStringLiteral("change"),
                                        QStringLiteral("content"), content);
        // Three changes to two records. The status line counts records, so it must say 2: the two
        // fields of c-1 count once.
        queue->queue(QStringLiteral("c-1"), QStringLiteral("name"), QStringLiteral("One"));
        queue->queue(QStringLiteral("c-1"), QStringLiteral("notes"), QStringLiteral("Two"));
        queue->queue(QStringLiteral("c-2"), QStringLiteral("name"), QStringLiteral("Three"));
        window->update_save_status();
        QVERIFY2(
            window->m_save_status->text().startsWith(QStringLiteral("Changed records not saved yet: 2.")),
            qPrintable(window->m_save_status->text()));
        // Sending moves the changes from waiting to unconfirmed. The count stays at 2, but the
        // wording has to change, since the station may still fail to take them.
        QVERIFY(queue->send());
        window->save_slot();
        QVERIFY2(window->m_save_status->text().startsWith(
                     QStringLiteral("Saving. Changed records that the station has still to confirm: 2.")),
                 qPrintable(window->m_save_status->text()));
        // A record is done when its last open field is confirmed. Both fields of c-1 are needed to
        // bring the count from 2 to 1.
        queue->confirm(QStringLiteral("c-1"), QStringLiteral("name"), QStringLiteral("One"));
        queue->confirm(QStringLiteral("c-1"), QStringLiteral("notes"), QStringLiteral("Two"));
        window->update_save_status();
        QVERIFY(window->m_save_status->text().endsWith(QStringLiteral(": 1.")));
        queue->confirm(QStringLiteral("c-2"), QStringLiteral("name"), QStringLiteral("Three"));
        // The window's own look, twice a second, finds it.
        QTRY_COMPARE_WITH_TIMEOUT(window->m_save_status->text(), QStringLiteral("All changes are saved."),
                                  20000);
        QVERIFY(m_asked.isEmpty());
        window->resize(1366, 768);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(window->m_save_status->isVisible());
        // The view's top-right button says in words that the personal database is always open, and why.
        QPushButton* button = window->m_views.first()->m_connection_button;
        QCOMPARE(button->text(), QStringLiteral("Always open"));
        QVERIFY(!button->toolTip().isEmpty());
        // Leaves a picture of the window in the build folder, where the look of the status line
        // can be judged by eye. The test itself checks no more than that the file could be
        // written.
        QVERIFY(window->grab().save(QStringLiteral(ZV_BINARY_DIR) + "/tests/main_window_save_status.png"));
    }

    void edit_menu_acts_on_a_text_field_outside_the_editor()
    {
        auto window = make_window();
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // The field belongs to the view but lies in no editor, so the menu has to act on the text
        // field itself.
        auto* field = new QLineEdit(window->m_views.first());
        field->setText(QStringLiteral("alpha beta"));
        field->show();
        field->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), field, 20000);
        // Emptied first, so that the comparison below cannot pass on text left in the clipboard by
        // something else.
        QApplication::clipboard()->clear();
        window->edit_menu_select_all();
        window->edit_menu_copy();
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("alpha beta"));
        // Six characters take in the space after alpha: the cut leaves "beta" and puts "alpha " on
        // the clipboard. The cursor then goes behind beta, so the paste gives "betaalpha ".
        field->setSelection(0, 6);
        window->edit_menu_cut();
        QCOMPARE(field->text(), QStringLiteral("beta"));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("alpha "));
        field->setCursorPosition(4);
        window->edit_menu_paste();
        QCOMPARE(field->text(), QStringLiteral("betaalpha "));
        field->setCursorPosition(0);
        // With nothing selected, deleting takes the character after the cursor, as the Delete key
        // does: from position 0 the b goes.
        window->edit_menu_delete();
        QCOMPARE(field->text(), QStringLiteral("etaalpha "));
    }

    void keyboard_reaches_the_menus_and_the_view_choices()
    {
        auto window = make_window();
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTest::keyClick(window.get(), Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY_WITH_TIMEOUT(menu(*window, 0)->isVisible(), 20000);
        menu(*window, 0)->close();
        zv_dock* view = window->m_views.first();
        QSet<QWidget*> reached;
        // Presses Tab from wherever the focus is and collects the widgets it passes. Sixty steps
        // are plenty for a round through the window, and the order does not matter, only that both
        // combo boxes are among them. Without a focused widget the key goes to the window.
        for (int i = 0; i < 60; ++i) {
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : window.get(), Qt::Key_Tab);
            reached << QApplication::focusWidget();
        }
        QVERIFY(reached.contains(view->m_view_combo));
        QVERIFY(reached.contains(view->m_connection_combo));
    }

    // A station that never confirms a save: the quit waits, then asks once and ends with Yes.
    void a_quit_asks_once_when_sent_changes_stay_unconfirmed()
    {
        m_fixture->set_specification(QStringLiteral("content_spec"), QStringLiteral("<form/>"));
        auto window = make_window();
        // Shortens the time the quit waits for confirmations, so that the test does not have to
        // sit through the normal wait.
        window->m_quit_wait_ms = 300;
        window->m_views.first()->combo_change(QStringLiteral("page_me"));
        auto* content =
            qobject_cast<stub_page*>(window->m_views.first()->page(QStringLiteral("page_content")));
        // Makes the page report that its save was sent. Nothing ever confirms it, so the quit has
        // to run into its time limit. The page is not the one on display, which shows that the
        // quit asks hidden pages too.
        content->m_save_answer = true;
        m_answer = QMessageBox::Yes;
        window->close();
        QTRY_VERIFY_WITH_TIMEOUT(m_quits >= 1, 60000);
        QCOMPARE(m_asked.size(), 1);
        QVERIFY(m_asked.first().text.contains(QStringLiteral("not confirmed")));
        // Leaving would lose the changes, so pressing Enter without reading must keep the program
        // open. The test ends it by answering Yes.
        QCOMPARE(m_asked.first().default_button, QMessageBox::No);
    }

    void first_run_offers_the_content_page()
    {
        m_fixture->set_specification(QStringLiteral("content_spec"), QStringLiteral("<form/>"));
        auto window = make_window();
        m_answer = QMessageBox::Yes;
        page_calls().clear();
        // Called directly, so the test does not depend on when a first run would make the offer by
        // itself. The answer was set before, as the handler replies during this call.
        window->ask_about_editing();
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked.first().default_button, QMessageBox::Yes);
        // The content page opens its content for editing (its own tests show what it opens).
        QVERIFY(page_calls().contains(QStringLiteral("page_content.start_editing")));
        // The page was not asked for by the test, so finding it already made and on display shows
        // that the Yes led there.
        auto* content = qobject_cast<zv_page_content*>(
            window->m_views.first()->made_page(QStringLiteral("page_content")));
        QCOMPARE(window->m_views.first()->m_stack->currentWidget(), content);
    }

    void update_check_asks_only_about_a_genuine_new_offer_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("info");
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("last_checked");
        QTest::addColumn<bool>("split");
        QTest::addColumn<bool>("asked");
        const QString genuine = QStringLiteral("<zv_genuine>1</zv_genuine><zv_offer>1</"
                                               "zv_offer><mac><link>https://zovira.example/get</link></mac>");
        QTest::newRow("offer") << "4.3.600" << genuine << "Zovira"
                               << "" << false << true;
        QTest::newRow("offer in pieces") << "4.3.600" << genuine << "Zovira"
                                         << "" << true << true;
        // A version lower than the built-in one is offered too. The check asks whether the version
        // differs from the built-in one and from the one offered before, not whether it is higher.
        QTest::newRow("lower version") << "4.1.0" << genuine << "Zovira"
                                       << "" << false << true;
        QTest::newRow("built-in version") << "4.3.500" << genuine << "Zovira"
                                          << "" << false << false;
        // Same offer as the first row, but this version was already put to the user in an earlier
        // run, so it is not asked about again.
        QTest::newRow("offered before") << "4.3.600" << genuine << "Zovira"
                                        << "4.3.600" << false << false;
        // The company is compared with regard to case, so the small z is enough to turn the reply
        // down.
        QTest::newRow("other company") << "4.3.600" << genuine << "zovira"
                                       << "" << false << false;
        // Both markers have to be present. This offer has a usable link but lacks zv_genuine.
        QTest::newRow("one marker") << "4.3.600"
                                    << "<zv_offer>1</zv_offer><mac><link>https://x.example/</link></mac>"
                                    << "Zovira"
                                    << "" << false << false;
        // Genuine offers whose link only the filter stops.
        QTest::newRow("not a web link") << "4.3.600"
                                        << "<zv_genuine>1</zv_genuine><zv_offer>1</zv_offer><mac><link>"
                                           "file:///bin/sh</link></mac>"
                                        << "Zovira"
                                        << "" << false << false;
        // The markers, the company and the version are all right, but with no link there would be
        // nothing to open after a Yes, so the question must not come up.
        QTest::newRow("no link") << "4.3.600"
                                 << "<zv_genuine>1</zv_genuine><zv_offer>1</zv_offer>"
                                 << "Zovira"
                                 << "" << false << false;
    }
    void update_check_asks_only_about_a_genuine_new_offer()
    {
        QFETCH(QString, version);
        QFETCH(QString, info);
        QFETCH(QString, company);
        QFETCH(QString, last_checked);
        QFETCH(bool, split);
        QFETCH(bool, asked);
        QTcpServer host;
        // Port 0 lets the system choose a free port, which then goes into the specification, so
        // tests running at the same time do not collide.
        QVERIFY(host.listen(QHostAddress::LocalHost, 0));
        m_fixture->set_specification(QStringLiteral("update_host"), QStringLiteral("127.0.0.1"));
        m_fixture->set_specification(QStringLiteral("update_port"), QString::number(host.serverPort()));
        // Plays the earlier run: the file holds the version that the user was last asked about. It
        // has to lie there before the window is made and the check runs.
        if (!last_checked.isEmpty())
            zv_string(last_checked)
                .save_file(m_fixture->data_folder() + QStringLiteral("last_version_checked"));
        auto window = make_window_checked_only_when_asked();
        // Each connection's request apart.
        QList<QByteArray> requests;
        connect(&host, &QTcpServer::newConnection, this, [&]() {
            QTcpSocket* socket = host.nextPendingConnection();
            const int index = requests.size();
            requests << QByteArray();
            // The slot may run several times for one request. It keeps the index and not a
            // reference, because the list can move its entries when another connection is added.
            // The reply is sent once the blank line that ends an HTTP request has arrived.
            connect(socket, &QTcpSocket::readyRead, socket, [&, socket, index]() {
                QByteArray& request = requests[index];
                request += socket->readAll();
                if (!request.endsWith("\r\n\r\n"))
                    return;
                const QByteArray reply =
                    QByteArrayLiteral("HTTP/1.1 200 OK\r\n\r\n<update_information><company>") +
                    company.toUtf8() +
                    QByteArrayLiteral("</company><product>Editor</product><latest_version>") +
                    version.toUtf8() + QByteArrayLiteral("</latest_version><encrypted_version_info>") +
                    window->m_cipher.encrypt_string(info).toUtf8() +
                    QByteArrayLiteral("</encrypted_version_info></update_information>");
                // The first 40 bytes hold the header (19), the opening update_information tag (20)
                // and the < of the next tag, so the cut falls inside a tag. The pause lets the
                // client read that piece alone, and it has to keep it until the rest comes.
                if (split) {
                    socket->write(reply.left(40));
                    socket->flush();
                    QTest::qWait(30);
                    socket->write(reply.mid(40));
                } else {
                    socket->write(reply);
                }
            });
        });
        m_answer = QMessageBox::Yes;
        window->check_for_update();
        QTRY_VERIFY_WITH_TIMEOUT(!requests.isEmpty() && requests.first().endsWith("\r\n\r\n"), 20000);
        const QByteArray request = requests.first();
        // The identifier follows the question mark as it is, without a parameter name, so it has
        // to be the one this window holds.
        QVERIFY2(request.startsWith("GET /ed_version.xml?" +
                                    window->m_update.installation_id.m_text.toUtf8() + " HTTP/1.1\r\n"),
                 request.left(300).constData());
        QVERIFY(request.contains("Host: 127.0.0.1\r\nUser-Agent: zv4editor\r\n"));
        if (asked) {
            QTRY_COMPARE_WITH_TIMEOUT(m_asked.size(), 2, 20000); // the question, then the link handed on
            QCOMPARE(m_asked.first().text,
                     window->m_specification.get_string(QStringLiteral("update_question")));
            QCOMPARE(m_asked.last().kind, modal_open_url);
            // The version is written down once it has been offered. This is the file that the row
            // "offered before" starts with, so the same offer does not come back at the next
            // start.
            zv_string remembered;
            remembered.load_file(m_fixture->data_folder() + QStringLiteral("last_version_checked"));
            QCOMPARE(remembered.m_text, version);
        } else {
            // The answer has been read whole once the client is gone.
            QTRY_VERIFY_WITH_TIMEOUT(!window->m_update.update_client, 20000);
            QCOMPARE(m_asked.size(), 0);
        }
        // Neither a split reply nor a refused offer may make the window ask the host a second
        // time.
        QCOMPARE(requests.size(), 1);
    }

    void update_check_gives_up_on_an_endless_reply()
    {
        QTcpServer host;
        QVERIFY(host.listen(QHostAddress::LocalHost, 0));
        m_fixture->set_specification(QStringLiteral("update_host"), QStringLiteral("127.0.0.1"));
        m_fixture->set_specification(QStringLiteral("update_port"), QString::number(host.serverPort()));
        auto window = make_window_checked_only_when_asked();
        connect(&host, &QTcpServer::newConnection, this, [&]() {
            QTcpSocket* socket = host.nextPendingConnection();
            // 204800 bytes without any markup, then the end tag that a complete reply has. The end
            // tag must not rescue it: the length alone makes the window give up.
            socket->write(QByteArray(200 * 1024, 'a') + "</update_information>");
        });
        window->check_for_update();
        QTRY_VERIFY_WITH_TIMEOUT(!window->m_update.update_client, 20000);
        // The buffer has to be emptied as well as the client dropped, or the unwanted text would
        // stay in memory and stand before the next reply.
        QVERIFY(window->m_update.reply_buffer.isEmpty());
        QCOMPARE(m_asked.size(), 0);
    }

    void update_box_state_is_kept_for_the_next_start()
    {
        auto window = make_window();
        // The argument is Qt's check state, 2 for checked and 0 for unchecked. What is stored is 1
        // or 0, the form in which the configuration is read at the next start.
        window->edit_update_slot(2);
        QCOMPARE(window->m_configuration.get_string(QStringLiteral("do_not_check_for_updates")),
                 QStringLiteral("1"));
        window->edit_update_slot(0);
        QCOMPARE(window->m_configuration.get_string(QStringLiteral("do_not_check_for_updates")),
                 QStringLiteral("0"));
    }
};

// Makes the QApplication that the widgets need and runs the private slots in the order they are
// declared. The class has Q_OBJECT inside a source file, so the moc output has to be included
// after it.
QTEST_MAIN(test_main_window)
#include "test_main_window.moc"
