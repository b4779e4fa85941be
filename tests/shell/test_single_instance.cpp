// The real client program: a second client with the same ports brings the first to the front and
// quits, the local exchange answers "shut_down" and logs what it does not know, hostile bytes on the
// port change nothing, and the window on the personal database looks like a tidy desktop program.
// Under Xvfb (the test runs inside xvfb-run) the screen is grabbed to PNG beside the test program.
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
#include <QScreen>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

class test_single_instance : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<shell_fixture> m_fixture;
    std::unique_ptr<QProcess> m_first;
    zv_encrypt m_cipher;

    std::unique_ptr<QProcess> start_client()
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        zv_test_point_home(environment, m_fixture->root() + QStringLiteral("home"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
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

    QString log_text() const
    {
        zv_string log;
        log.load_file(m_fixture->data_folder() + QStringLiteral("logs/editor.log"));
        return log.m_text;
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

    void answers_a_starting_client_with_shut_down()
    {
        const QByteArray answer = exchange(frame(QStringLiteral("<cmd>editor_starting</cmd>")), 5000);
        QVERIFY2(answer.startsWith("<zv_message>") && answer.endsWith("</zv_message><zvend>"),
                 answer.constData());
        const QByteArray body = answer.mid(12, answer.size() - 12 - 20);
        QCOMPARE(m_cipher.decrypt_to_string(body), QStringLiteral("<cmd>shut_down</cmd>"));
    }

    void logs_an_unknown_command_and_answers_nothing()
    {
        QCOMPARE(exchange(frame(QStringLiteral("<cmd>dance</cmd><step>2</step>")), 500), QByteArray());
        QTRY_VERIFY(log_text().contains(
            QStringLiteral("Unrecognized local message: <cmd>dance</cmd><step>2</step>")));
    }

    void hostile_bytes_change_nothing()
    {
        exchange(QByteArray(100000, '<') + "<zvend>", 300);
        exchange("<zv_message>!!!not base64!!!</zv_message><zvend><zv_message></zv_message><zvend>", 300);
        exchange(QByteArray("\x00\xff\xfe<zvend>", 10), 300);
        QCOMPARE(m_first->state(), QProcess::Running);
        QVERIFY(exchange(frame(QStringLiteral("<cmd>editor_starting</cmd>")), 5000).endsWith("<zvend>"));
    }

    void a_second_client_quits_and_leaves_the_first()
    {
        auto second = start_client();
        QVERIFY(second->waitForStarted());
        QVERIFY(second->waitForFinished(30000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(m_first->state(), QProcess::Running);
        QVERIFY(wait_until_listening(2000));
    }

    void the_window_opens_tidy_on_the_personal_database()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs a display: the test runs under xvfb-run");
        // The whole screen with the running program on it.
        QTest::qWait(1500);
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        QVERIFY(screen.save(QStringLiteral(ZV_BINARY_DIR "/tests/zv4editor_screen.png")));
        // A first start stands centred at 1130 by 870: the middle of the screen is the window, the
        // corner the bare desktop, and the window's edges lie where its geometry says.
        const QPoint middle(screen.width() / 2, screen.height() / 2);
        const QRgb desktop = screen.pixel(1, 1);
        QVERIFY2(screen.pixel(middle) != desktop, "the screen shows no window in its middle");
        const int left = (screen.width() - 1 - 1130) / 2;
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
        QCOMPARE(base->m_connection_button->text(), QStringLiteral("-"));
        QVERIFY(!base->m_connection_button->isEnabled());
        QVERIFY(base->m_connection_button->toolTip().contains(QStringLiteral("always open")));
        QCOMPARE(base->m_status_label->text().trimmed(),
                 zv_string(window.m_specification.get_string(QStringLiteral("connection_strings")))
                     .get_string(QStringLiteral("connected_label")));
        QTest::qWait(300);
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
