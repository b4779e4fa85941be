// The real client program: a second client of the same user and data folder with the same ports brings
// the first to the front and quits saying why, one on another data folder or facing another user's
// editor on the port runs on with a logged note, the local exchange answers "shut_down" (or
// "other_editor") and logs what it does not know, hostile bytes on the port change nothing, and the
// window on the personal database looks like a tidy desktop program. The ports are the fixture's own.
// Under Xvfb (the test runs inside xvfb-run) the screen is grabbed to PNG beside the test program.
#include "../common/zv_child_process.h"
#include "../common/zv_test_grab.h"
#include "../common/zv_test_home.h"
#include "shell_fixture.h"
#include "zv4editor.h"
#include "zv_dock.h"
#include "zv_encrypt.h"
#include "zv_modal.h"
#include "zv_password_store.h"
#include "zv_string.h"

#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

class test_single_instance : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<shell_fixture> m_fixture;
    std::unique_ptr<zv_child_process> m_first;
    zv_encrypt m_cipher;

    std::unique_ptr<zv_child_process>
    start_client(const QString& home = QStringLiteral("home"),
                 QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel)
    {
        auto process = std::make_unique<zv_child_process>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        zv_test_point_home(environment, m_fixture->root() + home);
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(channels);
        process->start(m_fixture->root() + QStringLiteral("bin/zv4editor"), QStringList());
        return process;
    }

    bool wait_until_listening(int timeout_ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeout_ms) {
            QTcpSocket probe;
            probe.connectToHost(QStringLiteral("127.0.0.1"), m_fixture->m_server_port);
            if (probe.waitForConnected(200))
                return true;
            QTest::qWait(100);
        }
        return false;
    }

    QByteArray frame(const QString& body) const
    {
        return "<zv_message>" + m_cipher.encrypt_string(body).toUtf8() + "</zv_message><zvend>";
    }

    // Sends the bytes to the running client and returns what it answers within the wait.
    QByteArray exchange(const QByteArray& bytes, int wait_ms)
    {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), m_fixture->m_server_port);
        if (!socket.waitForConnected(2000))
            return "not connected";
        socket.write(bytes);
        socket.flush();
        QByteArray answer;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < wait_ms && !answer.contains("<zvend>")) {
            if (socket.waitForReadyRead(100))
                answer += socket.readAll();
        }
        return answer;
    }

    QString log_text(const QString& data_folder = QString()) const
    {
        zv_string log;
        log.load_file((data_folder.isEmpty() ? m_fixture->data_folder() : data_folder) +
                      QStringLiteral("logs/editor.log"));
        return log.m_text;
    }

    static QString body_of(const QByteArray& answer)
    {
        if (!answer.startsWith("<zv_message>") || !answer.endsWith("</zv_message><zvend>"))
            return QStringLiteral("not a frame: ") + QString::fromUtf8(answer.left(200));
        zv_encrypt cipher;
        cipher.initialize();
        return cipher.decrypt_to_string(answer.mid(12, answer.size() - 12 - 20));
    }

    // A data folder of its own, with its log switched on.
    QString other_data_folder(const QString& home) const
    {
        const QString folder = m_fixture->root() + home + QStringLiteral("/data/Zovira/");
        QDir().mkpath(folder + QStringLiteral("logs"));
        zv_string().save_file(folder + QStringLiteral("logs/editor.log"));
        return folder;
    }

private slots:
    void initTestCase()
    {
        zv_password_store::set_available(false);
        m_fixture = std::make_unique<shell_fixture>();
        m_cipher.initialize();
        QVERIFY(QFile::copy(QStringLiteral(ZV_BINARY_DIR "/bin/zv4editor"),
                            m_fixture->root() + QStringLiteral("bin/zv4editor")));
        QDir().mkpath(m_fixture->data_folder() + QStringLiteral("logs"));
        zv_string().save_file(m_fixture->data_folder() + QStringLiteral("logs/editor.log"));
        m_first = start_client();
        QVERIFY(m_first->waitForStarted());
        QVERIFY(wait_until_listening(30000));
    }

    void cleanupTestCase()
    {
        if (m_first) {
            m_first->kill();
            m_first->waitForFinished();
        }
    }

    // A start that says nothing of whose it is comes from an older editor: it is answered as before, and
    // the answer says whose this editor is.
    void answers_a_starting_client_with_shut_down()
    {
        const QString body = body_of(exchange(frame(QStringLiteral("<cmd>editor_starting</cmd>")), 20000));
        QVERIFY2(QRegularExpression(QStringLiteral("^<cmd>shut_down</cmd><owner>[0-9a-f]{64}</owner>$"))
                     .match(body)
                     .hasMatch(),
                 qPrintable(body));
    }

    void answers_another_owner_that_it_is_not_theirs()
    {
        const QString body =
            body_of(exchange(frame(QStringLiteral("<cmd>editor_starting</cmd><owner>%1</owner>")
                                       .arg(QString(64, QLatin1Char('0')))),
                             20000));
        QCOMPARE(body, QStringLiteral("<cmd>other_editor</cmd>"));
        QTRY_VERIFY_WITH_TIMEOUT(
            log_text().contains(QStringLiteral("An editor of another user or data folder started")), 20000);
    }

    void logs_an_unknown_command_and_answers_nothing()
    {
        QCOMPARE(exchange(frame(QStringLiteral("<cmd>dance</cmd><step>2</step>")), 500), QByteArray());
        QTRY_VERIFY_WITH_TIMEOUT(
            log_text().contains(QStringLiteral("Unrecognized local message: <cmd>dance</cmd><step>2</step>")),
            20000);
    }

    void hostile_bytes_change_nothing()
    {
        exchange(QByteArray(100000, '<') + "<zvend>", 300);
        exchange("<zv_message>!!!not base64!!!</zv_message><zvend><zv_message></zv_message><zvend>", 300);
        exchange(QByteArray("\x00\xff\xfe<zvend>", 10), 300);
        QCOMPARE(m_first->state(), QProcess::Running);
        QVERIFY(exchange(frame(QStringLiteral("<cmd>editor_starting</cmd>")), 20000).endsWith("<zvend>"));
    }

    void a_second_client_quits_saying_why_and_leaves_the_first()
    {
        auto second = start_client(QStringLiteral("home"), QProcess::SeparateChannels);
        QVERIFY(second->waitForStarted());
        QVERIFY(second->waitForFinished(60000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        const QString said = QString::fromLocal8Bit(second->readAllStandardError());
        QVERIFY2(said.contains(QStringLiteral("already runs for this user and data folder")),
                 qPrintable(said));
        QVERIFY(
            log_text().contains(QStringLiteral("its window was brought to the front and this start ends")));
        QCOMPARE(m_first->state(), QProcess::Running);
        QVERIFY(wait_until_listening(20000));
    }

    // The same user on another data folder: the first editor tells it the port is not its own, and it runs
    // on beside the first.
    void a_client_on_another_data_folder_runs_beside_the_first()
    {
        const QString folder = other_data_folder(QStringLiteral("home2"));
        auto other = start_client(QStringLiteral("home2"));
        QVERIFY(other->waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(
            log_text(folder).contains(QStringLiteral("is taken by an editor of another user")) ||
                other->state() != QProcess::Running,
            60000);
        QCOMPARE(other->state(), QProcess::Running);
        QCOMPARE(m_first->state(), QProcess::Running);
    }

    // Whatever another user's editor answers on the port (an older one says only "shut_down", a newer one
    // says whose it is), the new editor runs on and logs that the port is taken.
    void another_users_editor_on_the_port_leaves_the_client_running_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("an older editor") << QByteArray("<cmd>shut_down</cmd>");
        QTest::newRow("another owner")
            << QByteArray("<cmd>shut_down</cmd><owner>") + QByteArray(64, 'f') + QByteArray("</owner>");
        QTest::newRow("other_editor") << QByteArray("<cmd>other_editor</cmd>");
    }

    void another_users_editor_on_the_port_leaves_the_client_running()
    {
        QFETCH(QByteArray, reply);
        // The stand-in editor of another user holds the port the new client probes.
        QTcpServer stand_in;
        QVERIFY(stand_in.listen(QHostAddress::LocalHost, 0));
        QByteArray probe;
        connect(&stand_in, &QTcpServer::newConnection, &stand_in, [&]() {
            QTcpSocket* peer = stand_in.nextPendingConnection();
            connect(peer, &QTcpSocket::readyRead, peer, [&, peer]() {
                probe += peer->readAll();
                if (probe.endsWith("<zvend>"))
                    peer->write(frame(QString::fromUtf8(reply)));
            });
        });
        const QString home =
            QStringLiteral("home_") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_');
        const QString folder = other_data_folder(home);
        m_fixture->write_ports(
            QStringLiteral(
                "<local_server_port>%1</local_server_port><local_preview_port>%2</local_preview_port>")
                .arg(stand_in.serverPort())
                .arg(m_fixture->m_preview_port));
        auto client = start_client(home);
        QVERIFY(client->waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(
            log_text(folder).contains(QStringLiteral("is taken by an editor of another user")) ||
                client->state() != QProcess::Running,
            60000);
        m_fixture->write_ports(
            QStringLiteral(
                "<local_server_port>%1</local_server_port><local_preview_port>%2</local_preview_port>")
                .arg(m_fixture->m_server_port)
                .arg(m_fixture->m_preview_port));
        QCOMPARE(client->state(), QProcess::Running);
        QVERIFY2(QRegularExpression(QStringLiteral("^<cmd>editor_starting</cmd><owner>[0-9a-f]{64}</owner>$"))
                     .match(body_of(probe))
                     .hasMatch(),
                 qPrintable(body_of(probe)));
    }

    void the_window_opens_tidy_on_the_personal_database()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs a display: the test runs under xvfb-run");
        // The whole screen with the running program on it, once its window is drawn there.
        QImage screen;
        const auto window_drawn = [&screen]() {
            screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
            return screen.pixel(screen.width() / 2, screen.height() / 2) != screen.pixel(1, 1);
        };
        QTRY_VERIFY_WITH_TIMEOUT(window_drawn(), 60000);
        QVERIFY(screen.save(QStringLiteral(ZV_BINARY_DIR "/tests/zv4editor_screen.png")));
        // A first start stands centred at 1130 by 870 with room for a window manager's borders (8 px a
        // side), which this bare server does not draw: the middle of the screen is the window, the
        // corner the bare desktop, and the window's edges lie where its geometry says.
        const QPoint middle(screen.width() / 2, screen.height() / 2);
        const QRgb desktop = screen.pixel(1, 1);
        QVERIFY2(screen.pixel(middle) != desktop, "the screen shows no window in its middle");
        const int left = (screen.width() - (1130 + 2 * 8)) / 2;
        QCOMPARE(screen.pixel(left - 4, middle.y()), desktop);
        QVERIFY(screen.pixel(left + 4, middle.y()) != desktop);

        // The same start-up in this process, to look at its menus and base view.
        QTemporaryDir home;
        zv_test_point_home(home.path());
        zv_modal::set_handler([](const s_modal_request&) { return s_modal_answer(); });
        zv4editor window(nullptr, Qt::Window, home.path() + QStringLiteral("/data/Zovira/"),
                         QGuiApplication::primaryScreen()->geometry());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QStringList menus;
        for (QAction* action : window.menuBar()->actions())
            menus << action->text();
        QCOMPARE(menus,
                 (QStringList{QStringLiteral("&File"), QStringLiteral("&Edit"), QStringLiteral("&Help ")}));
        QCOMPARE(window.m_views.size(), 1);
        zv_dock* base = window.m_views.first();
        QVERIFY(base->isVisible());
        QCOMPARE(base->m_connection_combo->currentText(), QStringLiteral("Personal Database"));
        QCOMPARE(base->m_connection_button->text(), QStringLiteral("Always open"));
        QVERIFY(!base->m_connection_button->isEnabled());
        QVERIFY(base->m_connection_button->toolTip().contains(QStringLiteral("always open")));
        QCOMPARE(base->m_status_label->text().trimmed(),
                 zv_string(window.m_specification.get_string(QStringLiteral("connection_strings")))
                     .get_string(QStringLiteral("connected_label")));
        zv_test_lay_out();
        const QImage grab = window.grab().toImage();
        QVERIFY(grab.save(QStringLiteral(ZV_BINARY_DIR "/tests/zv4editor_window.png")));
        // The status text is painted, in its own colour, inside its label.
        const QColor ink = base->m_status_label->palette().color(base->m_status_label->foregroundRole());
        bool painted = false;
        for (int y = 0; y < base->m_status_label->height() && !painted; ++y) {
            for (int x = 0; x < base->m_status_label->width() && !painted; ++x) {
                const QPoint at =
                    base->m_status_label->mapTo(&window, QPoint(x, y)) * grab.devicePixelRatio();
                painted = grab.pixelColor(at) == ink;
            }
        }
        QVERIFY2(painted, "the view's status text is not on the window");
        zv_modal::set_handler(nullptr);
    }
};

QTEST_MAIN(test_single_instance)
#include "test_single_instance.moc"
