// The build program as a process against a stand-in editor: announcement with the token, the build
// exchange and its progress, the end by close_down or the watchdog, exit codes and bad peers.
#include "build_harness.h"

#include <QDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString test_templates = QStringLiteral(ZV_SOURCE_DIR "/tests/build/templates");

QString screen(int i, int type = 0)
{
    return QStringLiteral(
               "<zvid>s%1</zvid><screen_type>%2</screen_type><screen_id>Screen %1</screen_id>"
               "<object_list><zv_object-%1-a><otype>4</otype><mark_if_selected>100</mark_if_selected>"
               "</zv_object-%1-a></object_list>")
        .arg(i)
        .arg(type);
}

QString start_body(int screens, int kind = 3, const QString& extra = QString())
{
    QStringList files;
    QStringList list;
    for (int i = 0; i < screens; ++i) {
        files.append(screen(i));
        list.append(QStringLiteral("s%1").arg(i));
    }
    return QStringLiteral("<cmd>start</cmd><zv_all_files>") + files.join(QStringLiteral("zvv66qk")) +
           QStringLiteral("</zv_all_files><zv_content_record><name>A \"B\"</name><screen_list>") +
           list.join(QLatin1Char(',')) +
           QStringLiteral("</screen_list><screen_size>640x480</screen_size>"
                          "</zv_content_record><publish_type>") +
           QString::number(kind) + QStringLiteral("</publish_type>") + extra;
}

} // namespace

class test_build_program : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR "/bin")); }

    void announces_itself_with_the_token()
    {
        build_harness editor(test_templates);
        editor.start();
        QVERIFY(editor.wait_for(QStringLiteral("build_ready"), 20000));
        QCOMPARE(editor.m_messages.first().m_text, QStringLiteral("<cmd>build_ready</cmd><token>") +
                                                       editor.m_token + QStringLiteral("</token>"));
    }

    void ignores_a_foreign_connection_without_the_token()
    {
        build_harness editor(test_templates);
        editor.start();
        QTcpSocket intruder;
        intruder.connectToHost(QHostAddress::LocalHost, editor.port());
        QVERIFY(intruder.waitForConnected(5000));
        intruder.write(editor.frame(QStringLiteral("<cmd>build_ready</cmd>")));
        intruder.flush();
        QVERIFY(editor.wait_for(QStringLiteral("build_ready"), 20000));
        QTRY_COMPARE(editor.m_foreign_frames, 1);
        editor.send(start_body(1));
        QVERIFY(editor.wait_for(QStringLiteral("build_finished"), 30000));
        QCOMPARE(editor.commands().count(QStringLiteral("build_ready")), 1);
    }

    void builds_with_progress_in_order_and_ends_on_close_down()
    {
        build_harness editor(test_templates);
        editor.start();
        QVERIFY(editor.wait_for(QStringLiteral("build_ready"), 20000));
        editor.send(start_body(5));
        QVERIFY(editor.wait_for(QStringLiteral("build_finished"), 30000));
        QStringList progress;
        for (const zv_string& message : editor.m_messages) {
            if (message.get_string(QStringLiteral("cmd")) == QLatin1String("build_progress")) {
                progress.append(message.get_string(QStringLiteral("percent")) + QLatin1Char(' ') +
                                message.get_string(QStringLiteral("feedback")));
            }
        }
        QCOMPARE(progress,
                 QStringList({"7 publish.build_msg_0", "8 publish.build_msg_0", "9 publish.build_msg_1",
                              "10 publish.build_msg_1", "11 publish.build_msg_2", "27 publish.build_msg_2",
                              "44 publish.build_msg_2", "60 publish.build_msg_2", "77 publish.build_msg_2",
                              "95 publish.build_msg_3"}));
        QCOMPARE(editor.commands().last(), QStringLiteral("build_finished"));
        const built_files files = build_harness::files_of(*editor.last(QStringLiteral("build_finished")));
        QStringList names;
        for (const auto& file : files) {
            names.append(file.first);
            if (file.first == QLatin1String("index.html")) {
                QVERIFY2(file.second.contains("title=A B ") &&
                             file.second.contains("size=646x486 control=28"),
                         file.second.constData());
            }
        }
        QCOMPARE(names,
                 QStringList({"blank.html", "screen_size.html", "q0.html", "q1.html", "q2.html", "q3.html",
                              "q4.html", "index.html", "style.css", "end_exam.html", "control_data.zvc",
                              "control.html", "control_preview.html", "screens_info"}));
        editor.send(QStringLiteral("<cmd>close_down</cmd>"));
        QCOMPARE(editor.wait_exit(20000), 0);
    }

    void packs_an_upload_with_its_index_style_and_screens()
    {
        build_harness editor(test_templates);
        editor.start();
        QVERIFY(editor.wait_for(QStringLiteral("build_ready"), 20000));
        QTemporaryDir style;
        QFile file(style.path() + QStringLiteral("/style.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<css>x</css>");
        file.close();
        editor.send(start_body(
            2, 8, QStringLiteral("<style_folder>") + style.path() + QStringLiteral("/</style_folder>")));
        QVERIFY(editor.wait_for(QStringLiteral("build_finished"), 30000));
        const zv_string& body = *editor.last(QStringLiteral("build_finished"));
        const QByteArray pack = body.get_string(QStringLiteral("pack_zv287files")).toLatin1();
        const int marker = pack.indexOf("zvpckge281163");
        QVERIFY(marker > 0 && marker + 13 <= 80);
        QCOMPARE(pack.mid(marker + 13, 80 - marker - 13),
                 QByteArray("zvpck653").repeated(10).mid(marker + 13, 80 - marker - 13));
        const QList<QByteArray> locator = QByteArray::fromBase64(pack.left(marker)).split(';');
        QCOMPARE(locator.size(), 2);
        QCOMPARE(locator.at(0).toInt() + locator.at(1).toInt(), pack.size());
        const QByteArray index = QByteArray::fromBase64(pack.mid(locator.at(0).toInt()));
        QVERIFY2(index.startsWith("<zvf><f>blank.html</f><s>80</s>"), index.left(60).constData());
        const built_files files = build_harness::files_of(body);
        QCOMPARE(files.last().first, QStringLiteral("screens_info"));
        QVERIFY(files.last().second.endsWith("<home_button_template></home_button_template>\n"));
        QCOMPARE(body.get_string(QStringLiteral("content_record")),
                 QStringLiteral("<screen_list>s0,s1</screen_list><screen_size>640x480</screen_size>"));
        QCOMPARE(body.get_string(QStringLiteral("style_data")),
                 QStringLiteral("<zvf><zv_nme>style.txt</zv_nme><zv_fdata>") +
                     QString::fromLatin1(QByteArray("<css>x</css>").toBase64()) +
                     QStringLiteral("</zv_fdata></zvf>"));
        QCOMPARE(body.get_string(QStringLiteral("screen_list_data")),
                 screen(0) + QStringLiteral("zvv66qk") + screen(1));
    }

    void works_out_the_screen_size_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("default_index");
        QTest::addColumn<QString>("frame");
        QTest::newRow("given") << "640x480"
                               << ""
                               << "size=646x486";
        QTest::newRow("capital X") << "640X480"
                                   << ""
                                   << "size=406x306";
        QTest::newRow("height not a number") << "640xabc"
                                             << ""
                                             << "size=646x306";
        QTest::newRow("default from the list") << "0"
                                               << "1"
                                               << "size=1030x774";
        QTest::newRow("default beyond the list") << "0"
                                                 << "5"
                                                 << "size=406x306";
        QTest::newRow("none at all") << ""
                                     << ""
                                     << "size=806x606";
    }

    void works_out_the_screen_size()
    {
        QFETCH(QString, size);
        QFETCH(QString, default_index);
        QFETCH(QString, frame);
        build_harness editor(test_templates);
        editor.start();
        QVERIFY(editor.wait_for(QStringLiteral("build_ready"), 20000));
        editor.send(
            QStringLiteral("<cmd>start</cmd><zv_content_record><screen_size>") + size +
            QStringLiteral("</screen_size></zv_content_record><database_settings><default_screen_size>") +
            default_index +
            QStringLiteral("</default_screen_size></database_settings><specification><screen_size>"
                           "<default_value_list>800x600,1024x768</default_value_list></screen_size>"
                           "</specification><publish_type>3</publish_type>"));
        QVERIFY(editor.wait_for(QStringLiteral("build_finished"), 30000));
        for (const auto& file : build_harness::files_of(*editor.last(QStringLiteral("build_finished")))) {
            if (file.first == QLatin1String("index.html")) {
                QVERIFY2(file.second.contains(frame.toUtf8() + " control=28"), file.second.constData());
            }
        }
    }

    void refuses_a_second_start_and_logs_unknown_commands()
    {
        build_harness editor(test_templates);
        editor.start();
        QVERIFY(editor.wait_for(QStringLiteral("build_ready"), 20000));
        editor.send(start_body(1));
        QVERIFY(editor.wait_for(QStringLiteral("build_finished"), 30000));
        const int count = editor.m_messages.size();
        editor.send(start_body(1));
        editor.send(QStringLiteral("<cmd>build_ready</cmd>"));
        QTRY_VERIFY(
            editor.log_text().contains(QStringLiteral("Unrecognized message: <cmd>build_ready</cmd>")));
        QVERIFY(editor.log_text().contains(
            QStringLiteral("Build called within the build process for a second time.")));
        QCOMPARE(editor.m_messages.size(), count);
    }

    void takes_a_frame_cut_into_pieces_once()
    {
        build_harness editor(test_templates);
        editor.start();
        QVERIFY(editor.wait_for(QStringLiteral("build_ready"), 20000));
        const QByteArray frame = editor.frame(start_body(2));
        const int third = frame.size() / 3;
        editor.send_raw(frame.left(third));
        QTest::qWait(100);
        editor.send_raw(frame.mid(third, third));
        QTest::qWait(100);
        QVERIFY(!editor.commands().contains(QStringLiteral("build_progress")));
        editor.send_raw(frame.mid(2 * third));
        QVERIFY(editor.wait_for(QStringLiteral("build_finished"), 30000));
        QCOMPARE(editor.commands().count(QStringLiteral("build_finished")), 1);
    }

    void answers_a_missing_or_empty_template_set_with_build_failed_data()
    {
        QTest::addColumn<QString>("templates");
        QTest::newRow("empty") << QString();
        QTest::newRow("missing") << QStringLiteral("-");
    }

    void answers_a_missing_or_empty_template_set_with_build_failed()
    {
        QFETCH(QString, templates);
        build_harness editor(templates);
        editor.start();
        QVERIFY(editor.wait_for(QStringLiteral("build_ready"), 20000));
        editor.send(start_body(2));
        QVERIFY(editor.wait_for(QStringLiteral("build_failed"), 30000));
        QCOMPARE(editor.commands(), QStringList({"build_ready", "build_progress", "build_failed"}));
        QCOMPARE(editor.last(QStringLiteral("build_failed"))->get_string(QStringLiteral("info")),
                 QStringLiteral("Empty build specification."));
        editor.send(QStringLiteral("<cmd>close_down</cmd>"));
        QCOMPARE(editor.wait_exit(20000), 0);
    }

    void refuses_a_port_that_is_not_one_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("none") << QStringList();
        QTest::newRow("zero") << QStringList{"0"};
        QTest::newRow("too large") << QStringList{"65536"};
        QTest::newRow("letters") << QStringList{"x"};
        QTest::newRow("empty") << QStringList{""};
    }

    void refuses_a_port_that_is_not_one()
    {
        QFETCH(QStringList, arguments);
        build_harness editor(test_templates);
        editor.start(arguments.isEmpty() ? QStringList{QStringLiteral("--none")} : arguments);
        QCOMPARE(editor.wait_exit(20000), -1);
        QVERIFY(editor.log_text().contains(QStringLiteral("Port not found. Build start failure.")));
    }

    void ends_by_itself_when_the_editor_stays_silent()
    {
        build_harness editor(test_templates);
        editor.start(QStringList(), {QStringLiteral("ZV_BUILD_WATCHDOG_MS=300")});
        QVERIFY(editor.wait_for(QStringLiteral("build_ready"), 20000));
        QCOMPARE(editor.wait_exit(20000), 0);
    }

    void ends_when_nobody_listens_on_the_port()
    {
        build_harness editor(test_templates);
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 free_port = probe.serverPort();
        probe.close();
        editor.start({QString::number(free_port)}, {QStringLiteral("ZV_BUILD_WATCHDOG_MS=300")});
        QCOMPARE(editor.wait_exit(20000), 0);
        QVERIFY(editor.log_text().contains(QStringLiteral("zv_client: ConnectionRefusedError")));
    }

    void keeps_a_build_longer_than_the_watchdog_alive()
    {
        build_harness editor(test_templates);
        editor.start(QStringList(), {QStringLiteral("ZV_BUILD_WATCHDOG_MS=1000")});
        QVERIFY(editor.wait_for(QStringLiteral("build_ready"), 20000));
        // Long enough to take more than the shortened watchdog with sanitizers on.
        editor.send(start_body(400));
        QVERIFY(editor.wait_for(QStringLiteral("build_finished"), 60000));
        // Once the result is out, a silent editor ends the process again.
        QCOMPARE(editor.wait_exit(20000), 0);
    }

    void ends_a_build_at_close_down_without_sending_more()
    {
        build_harness editor(test_templates);
        editor.start();
        QVERIFY(editor.wait_for(QStringLiteral("build_ready"), 20000));
        editor.send(start_body(400));
        QVERIFY(editor.wait_for(QStringLiteral("build_progress"), 20000));
        editor.send(QStringLiteral("<cmd>close_down</cmd>"));
        QCOMPARE(editor.wait_exit(30000), 0);
        QVERIFY(!editor.commands().contains(QStringLiteral("build_finished")));
    }
};

QTEST_GUILESS_MAIN(test_build_program)
#include "test_build_program.moc"
