// The build program as a process against a stand-in editor: announcement with the token, the build
// exchange and its progress, the end by close_down or the watchdog, exit codes and bad peers.
#include "../common/zv_child_process.h"
#include "../common/zv_test_port.h"
#include "build_harness.h"
#include "zv_local_message.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <algorithm>

namespace {

// A small template set whose pages carry plain markers such as "size=646x486 control=28", so that
// most tests can read a computed value straight out of a built file. The tests on real scripts,
// dates, forms and page identities use installed_templates instead.
const QString test_templates = QStringLiteral(ZV_SOURCE_DIR "/tests/build/templates");
const QString installed_templates = QStringLiteral(ZV_SOURCE_DIR "/resources/build");

// Builds one screen's text. The first arg() fills every %1 at once and the second fills %2, so
// screen(3) has the id s3, the title Screen 3 and one object, zv_object-3-a. The long-result test
// later looks for that number in the built page.
QString screen(int i, int type = 0)
{
    return QStringLiteral(
               "<zvid>s%1</zvid><screen_type>%2</screen_type><screen_id>Screen %1</screen_id>"
               "<object_list><zv_object-%1-a><otype>4</otype><mark_if_selected>100</mark_if_selected>"
               "</zv_object-%1-a></object_list>")
        .arg(i)
        .arg(type);
}

// Builds a whole start message. The screens are joined by the separator zvv66qk and their ids by
// commas, in the same order, so start_body(2) lists "s0,s1". The name holds quotes so that its
// escaping can be checked. The extra text goes last, outside the content record, which suits
// settings and the style folder but not options that belong to the record.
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

// Each test makes its own build_harness, which plays the editor and runs a fresh build program, so
// no state passes between tests. The usual path is to wait for build_ready, send one start
// message, wait for build_finished and take the files out of it with files_of. A start sent before
// build_ready would have no announced peer to go to. QtTest pairs a test with the slot of the same
// name ending in _data and runs it once for each row.
class test_build_program : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this once before the first test, so relative paths resolve against the bin
    // directory throughout the run.
    void initTestCase() { QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR "/bin")); }

    void announces_itself_with_the_token()
    {
        build_harness editor(test_templates);
        editor.start();
        QVERIFY(editor.wait_for(QStringLiteral("build_ready"), 60000));
        // The first message is compared as a whole text, so anything sent ahead of the
        // announcement, or any field added to it, fails the test.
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
        // The frame is properly formed and carries the right command, so the missing token is the
        // one thing that sets it apart from a real announcement.
        intruder.write(editor.frame(QStringLiteral("<cmd>build_ready</cmd>")));
        intruder.flush();
        QVERIFY(editor.wait_for(QStringLiteral("build_ready"), 60000));
        // The foreign frame and the real announcement travel on separate connections and may
        // arrive in either order, so the count is polled rather than read once.
        QTRY_COMPARE_WITH_TIMEOUT(editor.m_foreign_frames, 1, 20000);
        editor.send(start_body(1));
        QVERIFY(editor.wait_for(QStringLiteral("build_finished"), 30000));
        // One build_ready in the list shows that the foreign one was counted apart and never
        // stored as a message, while the build just finished shows that the real connection still
        // works.
        QCOMPARE(editor.commands().count(QStringLiteral("build_ready")), 1);
    }

    // The screens take the progress from 11 to 93 whatever their number, each figure told once.
    void builds_with_progress_in_order_and_ends_on_close_down_data()
    {
        QTest::addColumn<int>("screens");
        QTest::addColumn<QStringList>("steps");
        // The figures match 11 + 82 * i / 5, rounded, for screens 0 to 4: the second gives 27.4
        // and so 27, the third 43.8 and so 44. The last screen starts at 77, not at 93.
        QTest::newRow("5 screens") << 5 << QStringList({"11", "27", "44", "60", "77"});
        QStringList every;
        for (int percent = 11; percent <= 93; ++percent)
            every << QString::number(percent);
        // With 1,500 screens a step is about 0.05 percent, so many screens share a figure. Each of
        // the 83 figures from 11 to 93 is expected once, which fails if a message goes out for
        // every screen.
        QTest::newRow("1,500 screens") << 1500 << every;
    }
    void builds_with_progress_in_order_and_ends_on_close_down()
    {
        QFETCH(int, screens);
        QFETCH(QStringList, steps);
        build_harness editor(test_templates);
        editor.start();
        QVERIFY(editor.wait_for(QStringLiteral("build_ready"), 60000));
        editor.send(start_body(screens));
        QVERIFY(editor.wait_for(QStringLiteral("build_finished"), 120000));
        QStringList progress;
        // Percent and feedback are joined into one text, so a right figure with the wrong stage
        // message is caught as well.
        for (const zv_string& message : editor.m_messages) {
            if (message.get_string(QStringLiteral("cmd")) == QLatin1String("build_progress")) {
                progress.append(message.get_string(QStringLiteral("percent")) + QLatin1Char(' ') +
                                message.get_string(QStringLiteral("feedback")));
            }
        }
        // Four steps come before the screens and one after them. Five screens therefore give 4 + 5
        // + 1 = 10 messages, the number the watchdog test counts on.
        QStringList expected{"7 publish.build_msg_0", "8 publish.build_msg_0", "9 publish.build_msg_1",
                             "10 publish.build_msg_1"};
        for (const QString& step : steps)
            expected << step + QStringLiteral(" publish.build_msg_2");
        expected << QStringLiteral("95 publish.build_msg_3");
        // Comparing the complete lists checks order, gaps and repeats together.
        QCOMPARE(progress, expected);
        QCOMPARE(editor.commands().last(), QStringLiteral("build_finished"));
        const built_files files = build_harness::files_of(*editor.last(QStringLiteral("build_finished")));
        QStringList names;
        for (const auto& file : files) {
            names.append(file.first);
            if (file.first == QLatin1String("index.html")) {
                // The quotes in the name must come out as &quot; because the title stands in
                // markup. The frame is 6 larger than the screen on each side: 640x480 becomes
                // 646x486.
                QVERIFY2(file.second.contains("title=A &quot;B&quot; ") &&
                             file.second.contains("size=646x486 control=28"),
                         file.second.constData());
            }
        }
        // Nine files are made whatever the number of screens, and each screen adds one page, so 5
        // screens give 14 files.
        QCOMPARE(names.size(), screens + 9);
        // The exact order is spelled out for the short row alone; the long row relies on the
        // count.
        if (screens == 5)
            QCOMPARE(names, QStringList({"blank.html", "screen_size.html", "q0.html", "q1.html", "q2.html",
                                         "q3.html", "q4.html", "index.html", "style.css", "end_exam.html",
                                         "control_data.zvc", "control.html", "control_preview.html",
                                         "screens_info"}));
        editor.send(QStringLiteral("<cmd>close_down</cmd>"));
        QCOMPARE(editor.wait_exit(20000), 0);
    }

    // A result of many megabytes goes out in parts as it is enciphered: the editor reads it whole, every
    // screen in place, as a file list and as a pack.
    // An editor that stops reading for a while (its event loop held) gets it whole as well: the build
    // program waits for it to take the parts instead of holding the rest itself.
    void sends_a_long_result_whole()
    {
        QFETCH(int, kind);
        QFETCH(int, pause_ms);
        // Enough screens to push the files past the 2 MB checked below, so that the result cannot
        // go out as a single small write.
        const int screens = 3000;
        build_harness editor(test_templates);
        editor.start();
        QVERIFY(editor.wait_for(QStringLiteral("build_ready"), 60000));
        // The buffer is shrunk before the start is sent. With a large one the system could take in
        // much of the result while the editor sleeps, and the build program would have less reason
        // to wait.
        if (pause_ms > 0) {
            editor.shrink_receive_buffer();
        }
        editor.send(start_body(screens, kind));
        if (pause_ms > 0) {
            // This wait keeps the event loop running until the 95 percent message, the last one
            // before the result. Pausing earlier would hold up progress messages instead of the
            // long result.
            QTRY_VERIFY_WITH_TIMEOUT(std::any_of(editor.m_messages.cbegin(), editor.m_messages.cend(),
                                                 [](const zv_string& message) {
                                                     return message.get_string(QStringLiteral("percent")) ==
                                                            QLatin1String("95");
                                                 }),
                                     120000);
            // msleep blocks the whole thread, event loop included, so nothing is read from the
            // socket meanwhile. QTest::qWait would go on handling events and defeat the pause.
            QThread::msleep(static_cast<unsigned long>(pause_ms));
        }
        QVERIFY(editor.wait_for(QStringLiteral("build_finished"), 120000));
        const built_files files = build_harness::files_of(*editor.last(QStringLiteral("build_finished")));
        qint64 size = 0;
        int found = 0;
        for (const auto& file : files) {
            size += file.second.size();
            // The number in the file name is tied to the page's content: q12.html must contain
            // "zv12a", which comes from the object zv_object-12-a. Pages that were swapped or cut
            // short would fail here.
            const QRegularExpressionMatch page =
                QRegularExpression(QStringLiteral("^q(\\d+)\\.html$")).match(file.first);
            if (page.hasMatch()) {
                QVERIFY2(file.second.contains("zv" + page.captured(1).toLatin1() + "a"),
                         qPrintable(file.first));
                ++found;
            }
        }
        // The loop checks only the pages it meets, so this count is what notices a missing one.
        QCOMPARE(found, screens);
        // screens_info is the last file written, so finding it at the end shows that the tail of
        // the result arrived.
        QCOMPARE(files.last().first, QStringLiteral("screens_info"));
        // Its ciphertext is more than twice as long: several parts.
        QVERIFY2(size > 2 * 1024 * 1024, qPrintable(QString::number(size)));
        editor.send(QStringLiteral("<cmd>close_down</cmd>"));
        QCOMPARE(editor.wait_exit(20000), 0);
    }
    void sends_a_long_result_whole_data()
    {
        // The rows cross both result forms, 3 for the file list and 8 for the pack, with an editor
        // that reads at once and one that stops for 1.5 seconds.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("pause_ms");
        QTest::newRow("file list") << 3 << 0;
        QTest::newRow("pack") << 8 << 0;
        QTest::newRow("file list, editor pausing") << 3 << 1500;
        QTest::newRow("pack, editor pausing") << 8 << 1500;
    }

    void packs_an_upload_with_its_index_style_and_screens()
    {
        build_harness editor(test_templates);
        editor.start();
        QVERIFY(editor.wait_for(QStringLiteral("build_ready"), 60000));
        // The directory is removed when this object goes out of scope, so it must live until the
        // build has read the style from it.
        QTemporaryDir style;
        QFile file(style.path() + QStringLiteral("/style.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<css>x</css>");
        // Closing writes out the buffered bytes; the build program reads this file from another
        // process and would otherwise find it empty.
        file.close();
        editor.send(start_body(
            2, 8, QStringLiteral("<style_folder>") + style.path() + QStringLiteral("/</style_folder>")));
        QVERIFY(editor.wait_for(QStringLiteral("build_finished"), 30000));
        const zv_string& body = *editor.last(QStringLiteral("build_finished"));
        // Latin-1 gives one byte for each character, so the positions in the pack's locator can be
        // used directly as indexes into this array.
        const QByteArray pack = body.get_string(QStringLiteral("pack_zv287files")).toLatin1();
        const int marker = pack.indexOf("zvpckge281163");
        // The pack opens with a header of 80 bytes: a base64 locator, the 13 characters of the
        // marker, then filler. The marker must leave the locator at least one character and must
        // itself end within the 80.
        QVERIFY(marker > 0 && marker + 13 <= 80);
        // The filler follows the repeated eight-character pattern counted from the start of the
        // header, not from the end of the marker. With the marker at 16 the filler begins at byte
        // 29, which is position 5 of the pattern, and so starts with "653zvpck".
        QCOMPARE(pack.mid(marker + 13, 80 - marker - 13),
                 QByteArray("zvpck653").repeated(10).mid(marker + 13, 80 - marker - 13));
        // The locator holds two numbers, where the index starts and how long it is. Their sum must
        // equal the pack's size, so the index is the last thing in the pack with nothing after it.
        const QList<QByteArray> locator = QByteArray::fromBase64(pack.left(marker)).split(';');
        QCOMPARE(locator.size(), 2);
        QCOMPARE(locator.at(0).toInt() + locator.at(1).toInt(), pack.size());
        const QByteArray index = QByteArray::fromBase64(pack.mid(locator.at(0).toInt()));
        // The index lists blank.html first, with 80, the same number as the length of the header.
        QVERIFY2(index.startsWith("<zvf><f>blank.html</f><s>80</s>"), index.left(60).constData());
        const built_files files = build_harness::files_of(body);
        QCOMPARE(files.last().first, QStringLiteral("screens_info"));
        QVERIFY(files.last().second.endsWith("<home_button_template></home_button_template>\n"));
        // The record that comes back holds the screen list and the size only; the name sent with
        // the start is not in it.
        QCOMPARE(body.get_string(QStringLiteral("content_record")),
                 QStringLiteral("<screen_list>s0,s1</screen_list><screen_size>640x480</screen_size>"));
        // The style folder's one file comes back as a single entry, its name in plain text and its
        // content in base64, so markup inside the style cannot be mistaken for message fields.
        QCOMPARE(body.get_string(QStringLiteral("style_data")),
                 QStringLiteral("<zvf><zv_nme>style.txt</zv_nme><zv_fdata>") +
                     QString::fromLatin1(QByteArray("<css>x</css>").toBase64()) +
                     QStringLiteral("</zv_fdata></zvf>"));
        // Neither screen contains the separator here, so the plain joined form is expected. The
        // next test covers the other case.
        QCOMPARE(body.get_string(QStringLiteral("screen_list_data")),
                 screen(0) + QStringLiteral("zvv66qk") + screen(1));
    }

    // Screens that hold the screen separator (typed by an author) arrive whole and come back whole.
    void keeps_screens_that_hold_the_separator_whole()
    {
        build_harness editor(test_templates);
        editor.start();
        QVERIFY(editor.wait_for(QStringLiteral("build_ready"), 60000));
        QString body = start_body(2, 8);
        const QString plain = screen(0) + QStringLiteral("zvv66qk") + screen(1);
        // replace() does nothing when the text is not found, and the test would then pass on
        // ordinary screens. This makes sure that there is something to replace.
        QVERIFY(body.contains(plain));
        // The note holds both the plain separator and a numbered look-alike, so neither of them
        // can mark the end of a screen without ambiguity.
        const QString note = QStringLiteral("<zv_note>a zvv66qk b zvv66qk1q</zv_note>");
        const QStringList files{screen(0) + note, screen(1) + note};
        body.replace(plain, zv_local_message::screen_list_each_ended(files));
        editor.send(body);
        QVERIFY(editor.wait_for(QStringLiteral("build_finished"), 30000));
        const QString list = editor.last(QStringLiteral("build_finished"))->get_string("screen_list_data");
        // The list must open with zvv66qk2q, a form that occurs in neither screen, as the notes
        // already contain zvv66qk and zvv66qk1q.
        QVERIFY2(list.startsWith(QLatin1String("zvv66qk2q")), qPrintable(list.left(80)));
        // Splitting must give back the two original texts exactly, notes included.
        QCOMPARE(zv_local_message::split_screens(list), files);
    }

    void works_out_the_screen_size_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("default_index");
        QTest::addColumn<QString>("frame");
        // Each expected frame is the chosen size plus 6 on either side.
        QTest::newRow("given") << "640x480"
                               << ""
                               << "size=646x486";
        // Only a small x divides width from height. With a capital one neither side can be read
        // and 400x300 is used, hence 406x306.
        QTest::newRow("capital X") << "640X480"
                                   << ""
                                   << "size=406x306";
        // Each side falls back by itself: the width stays 640 while the unreadable height becomes
        // 300.
        QTest::newRow("height not a number") << "640xabc"
                                             << ""
                                             << "size=646x306";
        // A size of "0" hands the choice to the default index, which counts from zero: 1 picks
        // 1024x768 from the list sent below, and the frame is 1030x774.
        QTest::newRow("default from the list") << "0"
                                               << "1"
                                               << "size=1030x774";
        // An index past the end of the two-entry list picks no entry and ends at 400x300, not at
        // the last entry.
        QTest::newRow("default beyond the list") << "0"
                                                 << "5"
                                                 << "size=406x306";
        // An empty size with an empty index takes the first entry of the list, 800x600.
        QTest::newRow("none at all") << ""
                                     << ""
                                     << "size=806x606";
        // Sizes the editor cannot set are held to its range of 100 to 4000 on either side.
        QTest::newRow("largest int") << "2147483647x2147483647"
                                     << ""
                                     << "size=4006x4006";
        QTest::newRow("smallest int") << "-2147483648x-2147483648"
                                      << ""
                                      << "size=106x106";
        // The sides are limited separately: the width comes down to 4000 and the height goes up
        // from 50 to 100.
        QTest::newRow("near the largest") << "2147483600x50"
                                          << ""
                                          << "size=4006x106";
    }

    void works_out_the_screen_size()
    {
        QFETCH(QString, size);
        QFETCH(QString, default_index);
        QFETCH(QString, frame);
        build_harness editor(test_templates);
        editor.start();
        QVERIFY(editor.wait_for(QStringLiteral("build_ready"), 60000));
        // The message carries no screens at all, and the build must still finish, since index.html
        // and its frame size do not depend on them.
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
                // Including " control=28" fixes where the height ends, so an expected 306 cannot
                // match the beginning of a longer number.
                QVERIFY2(file.second.contains(frame.toUtf8() + " control=28"), file.second.constData());
            }
        }
    }

    // A name that closes the script or ends in an escape, and numbers the author left as words, still
    // give scripts that the browser can run: node checks each script of the built pages.
    void writes_every_script_value_as_a_literal_of_its_kind()
    {
        const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
        if (node.isEmpty()) {
            // The test command installs node and needs this check run.
            if (qEnvironmentVariable("ZV_REQUIRE_BROWSER") == QLatin1String("1"))
                QFAIL("node is not installed: scripts/deps.sh installs it");
            QSKIP("node is not installed");
        }
        build_harness editor(installed_templates);
        editor.start();
        QVERIFY(editor.wait_for(QStringLiteral("build_ready"), 60000));
        // Each part of the name aims at a different break: </script> would end the script element
        // early, the quotes could end a string, and the final backslash could escape the closing
        // quote.
        const QString name = QStringLiteral("Quiz </script><b>x</b> 'y' \\");
        // Words stand where numbers are expected: "lots" as a mark, "ten" as the time limit,
        // "soon" as its warning and "yes" for the wipe option. Copied bare into a script they
        // could be read as undefined names or spoil the syntax.
        editor.send(
            QStringLiteral(
                "<cmd>start</cmd><zv_all_files><zvid>s0</zvid><screen_type>0</screen_type>"
                "<screen_id>S</screen_id><object_list><zv_object-0-m><otype>7</otype>"
                "<marks_array>A<q3m>lots<z6v>B<q3m>100</marks_array><position><left>10</left><top>10</top>"
                "<width>100</width><height>20</height></position></zv_object-0-m></object_list></"
                "zv_all_files>"
                "<zv_content_record><name>") +
            name +
            QStringLiteral(
                "</name><screen_list>s0</screen_list><screen_size>640x480</screen_size>"
                "<options_and_buttons><time_limit>1</time_limit><time_limit_number>ten</time_limit_number>"
                "<time_limit_warning>soon</time_limit_warning><try_again_wipe>yes</try_again_wipe>"
                "</options_and_buttons></zv_content_record><publish_type>3</publish_type>"));
        QVERIFY(editor.wait_for(QStringLiteral("build_finished"), 30000));
        QTemporaryDir scripts;
        int checked = 0;
        for (const auto& file : build_harness::files_of(*editor.last(QStringLiteral("build_finished")))) {
            if (file.first != QLatin1String("index.html") && file.first != QLatin1String("control.html")) {
                continue;
            }
            const QString page = QString::fromUtf8(file.second);
            // A </script> copied unescaped from the name would make the closing tags outnumber the
            // opening ones.
            QCOMPARE(page.count(QStringLiteral("<script>")), page.count(QStringLiteral("</script>")));
            // The character class [\s\S] also matches line breaks, which a dot would not, and the
            // lazy repeat stops at the first closing tag, so each script is captured by itself.
            const QRegularExpression script(QStringLiteral("<script>([\\s\\S]*?)</script>"));
            for (auto match = script.globalMatch(page); match.hasNext();) {
                const QString path = scripts.filePath(QStringLiteral("%1.js").arg(checked++));
                QFile out(path);
                QVERIFY(out.open(QIODevice::WriteOnly));
                out.write(match.next().captured(1).toUtf8());
                // The file is closed before node starts, so that node reads the complete script.
                out.close();
                zv_child_process check;
                // With --check node parses the script without running it, so browser objects that
                // node lacks do not matter. A syntax error gives an exit code other than 0.
                check.start(node, {QStringLiteral("--check"), path});
                QVERIFY(check.waitForFinished(30000));
                QVERIFY2(check.exitCode() == 0, qPrintable(file.first + QLatin1Char(' ') +
                                                           QString::fromUtf8(check.readAllStandardError())));
            }
            // In the title the angle brackets are escaped, while the single quotes and the
            // backslash stay as typed because they mean nothing special there.
            QVERIFY2(page.contains(
                         QStringLiteral("<title>Quiz &lt;/script&gt;&lt;b&gt;x&lt;/b&gt; 'y' \\</title>")),
                     qPrintable(file.first));
        }
        // Exactly two scripts must have been checked. Without this count the test would pass if
        // the pattern matched nothing.
        QCOMPARE(checked, 2);
    }

    // The pages' identity, which a candidate's kept attempt is filed under, follows what they are built
    // from: built again from the same content (wherever its style lies) they keep it, so that a reload
    // of a folder exported again goes on; another content or kind has its own.
    void names_the_pages_by_their_content_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("same");
        QTest::newRow("the same content again") << start_body(2) << true;
        // This row differs from the first build only in the style folder's path, which must not
        // enter the identity.
        QTest::newRow("the same content, its style elsewhere")
            << start_body(2, 3, QStringLiteral("<style_folder>/elsewhere/</style_folder>")) << true;
        QTest::newRow("a screen more") << start_body(3) << false;
        // The content is unchanged and only the publish type differs, 7 instead of 3, so the type
        // must take part in the identity.
        QTest::newRow("an export of it") << start_body(2, 7) << false;
    }

    void names_the_pages_by_their_content()
    {
        QFETCH(QString, second);
        QFETCH(bool, same);
        // Runs one complete build in its own process and returns the identity found in
        // control.html. QVERIFY cannot be used in a lambda that returns a value, as it leaves with
        // a bare return, so each failure is reported as an empty string for the caller to check.
        const auto built_id = [](const QString& body) {
            build_harness editor(installed_templates);
            editor.start();
            if (!editor.wait_for(QStringLiteral("build_ready"), 60000))
                return QString();
            editor.send(body);
            if (!editor.wait_for(QStringLiteral("build_finished"), 30000))
                return QString();
            for (const auto& file : build_harness::files_of(*editor.last(QStringLiteral("build_finished")))) {
                // The identity is the run of hexadecimal digits between 'zv_attempt: and the next
                // colon, in the key under which the page stores an attempt.
                const QRegularExpression key(QStringLiteral("'zv_attempt:([0-9a-f]+):'"));
                const QRegularExpressionMatch match = key.match(QString::fromUtf8(file.second));
                if (file.first == QLatin1String("control.html") && match.hasMatch())
                    return match.captured(1);
            }
            return QString();
        };
        const QString first = built_id(start_body(2));
        QVERIFY(!first.isEmpty());
        const QString again = built_id(second);
        // An empty result would differ from the first identity and so satisfy the rows that expect
        // a difference. It has to be ruled out before the comparison.
        QVERIFY(!again.isEmpty());
        QCOMPARE(again == first, same);
    }

    // On a machine set to German the pages, written in English, date themselves in English.
    void dates_the_pages_in_their_own_language()
    {
        build_harness editor(installed_templates);
        // LC_ALL takes precedence over LANG and the other locale variables, so German applies
        // whatever the machine running the tests has set.
        editor.start({}, {QStringLiteral("LC_ALL=de_DE.UTF-8"), QStringLiteral("LANG=de_DE.UTF-8")});
        QVERIFY(editor.wait_for(QStringLiteral("build_ready"), 60000));
        // MMMM asks for the full month name, the part of a date that shows its language.
        editor.send(start_body(1, 3,
                               QStringLiteral("<database_settings><date_format_long_no_day>d MMMM yyyy"
                                              "</date_format_long_no_day></database_settings>")));
        QVERIFY(editor.wait_for(QStringLiteral("build_finished"), 30000));
        QString pages;
        for (const auto& file : build_harness::files_of(*editor.last(QStringLiteral("build_finished"))))
            if (file.first.endsWith(QLatin1String(".html")))
                pages += QString::fromUtf8(file.second);
        // A day and its month's name, of any month (the build may pass midnight); German names as they
        // differ from the English.
        const auto dated = [&pages](QLocale::Language language) {
            // April, August, September and November are spelled alike in both languages. They are
            // left out of the German list, since an English date in those months would otherwise
            // count as German.
            QStringList names;
            for (int month = 1; month <= 12; ++month)
                if (language == QLocale::English ||
                    QLocale(language).monthName(month) != QLocale(QLocale::English).monthName(month))
                    names << QLocale(language).monthName(month);
            // The month must stand between a day and a four-digit year, so a month's name
            // elsewhere in the page text does not count as a date.
            return pages.contains(QRegularExpression(QStringLiteral("\\b\\d{1,2} (") + names.join('|') +
                                                     QStringLiteral(") \\d{4}\\b")));
        };
        QVERIFY(dated(QLocale::English));
        QVERIFY(!dated(QLocale::German));
    }

    // With keep-result on, the default results template's try-again block holds two forms side by side,
    // neither inside the other nor inside an attribute.
    void places_the_keep_result_form_beside_the_try_again_form()
    {
        QFile file(QStringLiteral(ZV_SOURCE_DIR "/resources/results/results_template_t1.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QString results = QString::fromUtf8(file.readAll());
        // Line breaks in the template travel in the message as zv44return67, so the file's text is
        // put into that form before it is sent.
        results.replace(QLatin1Char('\n'), QLatin1String("zv44return67"));
        build_harness editor(installed_templates);
        editor.start();
        QVERIFY(editor.wait_for(QStringLiteral("build_ready"), 60000));
        // The template goes in as extra text after the record, but the options belong inside the
        // record. They are therefore inserted in front of its <screen_size> tag: results_template
        // 1 selects the t1 data and the second option turns keep-result on.
        editor.send(start_body(1, 3,
                               QStringLiteral("<database_settings><results_tempate><t1_data>") + results +
                                   QStringLiteral("</t1_data></results_tempate></database_settings>"))
                        .replace(QLatin1String("<screen_size>"),
                                 QLatin1String("<options_and_buttons><results_template>1</results_template>"
                                               "<try_again_keep_result>1</try_again_keep_result>"
                                               "</options_and_buttons><screen_size>")));
        QVERIFY(editor.wait_for(QStringLiteral("build_finished"), 30000));
        QString block;
        for (const auto& file : build_harness::files_of(*editor.last(QStringLiteral("build_finished")))) {
            if (file.first == QLatin1String("screens_info")) {
                // screens_info is itself tagged text, so it can be read like a message to take out
                // the one block of interest.
                block = zv_string(QString::fromUtf8(file.second))
                            .get_string(QStringLiteral("try_again_button_template"));
            }
        }
        QVERIFY2(block.contains(QLatin1String("value=\"try_again.html\"")) &&
                     block.contains(QLatin1String("value=\"keep_result.html\"")),
                 qPrintable(block));
        // Finds an attribute value with a "<" before its closing quote, the trace left when one
        // form's markup is put inside an attribute of the other.
        QVERIFY2(!block.contains(QRegularExpression(QStringLiteral("=\"[^\"]*<"))), qPrintable(block));
        // The lookahead forbids another <form before the closing tag. If one form were nested in
        // the other, only the inner one would match and the count would be 1 instead of 2.
        const QRegularExpression form(QStringLiteral("<form[^>]*>((?!<form)[\\s\\S])*?</form>"));
        QCOMPARE(block.count(form), 2);
    }

    void refuses_a_second_start_and_logs_unknown_commands()
    {
        build_harness editor(test_templates);
        editor.start();
        QVERIFY(editor.wait_for(QStringLiteral("build_ready"), 60000));
        editor.send(start_body(1));
        QVERIFY(editor.wait_for(QStringLiteral("build_finished"), 30000));
        // The number of messages is taken before the two further commands, to show at the end that
        // neither got an answer.
        const int count = editor.m_messages.size();
        editor.send(start_body(1));
        // The unknown command goes last on the same connection. Once its log line appears, the
        // second start ahead of it has been dealt with too, so the check for that start's log line
        // needs no wait of its own.
        editor.send(QStringLiteral("<cmd>build_ready</cmd>"));
        QTRY_VERIFY_WITH_TIMEOUT(
            editor.log_text().contains(QStringLiteral("Unrecognized message: <cmd>build_ready</cmd>")),
            20000);
        QVERIFY(editor.log_text().contains(
            QStringLiteral("Build called within the build process for a second time.")));
        QCOMPARE(editor.m_messages.size(), count);
    }

    void takes_a_frame_cut_into_pieces_once()
    {
        build_harness editor(test_templates);
        editor.start();
        QVERIFY(editor.wait_for(QStringLiteral("build_ready"), 60000));
        const QByteArray frame = editor.frame(start_body(2));
        // The division rounds down and the last piece takes what is left: a frame of 100 bytes
        // goes out as 33, 33 and 34.
        const int third = frame.size() / 3;
        editor.send_raw(frame.left(third));
        // The pause lets the event loop send this piece and gives the build program time to read
        // it before the next, so the pieces do not simply arrive together.
        QTest::qWait(100);
        editor.send_raw(frame.mid(third, third));
        QTest::qWait(100);
        // Two thirds of the frame have arrived by now; a build begun on an incomplete message
        // would already have reported progress.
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
        QVERIFY(editor.wait_for(QStringLiteral("build_ready"), 60000));
        editor.send(start_body(2));
        QVERIFY(editor.wait_for(QStringLiteral("build_failed"), 30000));
        // The full list shows that one progress message goes out before the templates are found to
        // be unusable, and that the failure takes the place of build_finished.
        QCOMPARE(editor.commands(), QStringList({"build_ready", "build_progress", "build_failed"}));
        QCOMPARE(editor.last(QStringLiteral("build_failed"))->get_string(QStringLiteral("info")),
                 QStringLiteral("Empty build specification."));
        // A failed build does not end the process; it still waits for close_down and then exits
        // with 0.
        editor.send(QStringLiteral("<cmd>close_down</cmd>"));
        QCOMPARE(editor.wait_exit(20000), 0);
    }

    void refuses_a_port_that_is_not_one_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // The rows lie around the range of valid ports, 1 to 65535: one below it, one above it,
        // and texts that are not numbers.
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
        // An empty argument list leaves the harness to supply its own port, as the watchdog tests
        // rely on, so the row without arguments passes --none instead.
        editor.start(arguments.isEmpty() ? QStringList{QStringLiteral("--none")} : arguments);
        // The code -1 sets a refused port apart from an end by close_down or by the watchdog,
        // which both give 0.
        QCOMPARE(editor.wait_exit(20000), -1);
        QVERIFY(editor.log_text().contains(QStringLiteral("Port not found. Build start failure.")));
    }

    void ends_by_itself_when_the_editor_stays_silent()
    {
        build_harness editor(test_templates);
        // The watchdog is cut to 300 ms and the editor sends nothing after the announcement, so
        // the process has to end on its own, with 0 because silence is not an error.
        editor.start(QStringList(), {QStringLiteral("ZV_BUILD_WATCHDOG_MS=300")});
        QVERIFY(editor.wait_for(QStringLiteral("build_ready"), 60000));
        QCOMPARE(editor.wait_exit(20000), 0);
    }

    void ends_when_nobody_listens_on_the_port()
    {
        build_harness editor(test_templates);
        // The free port has no listener, so the connection is refused. That is logged, yet the
        // exit code stays 0, unlike that of an invalid port.
        editor.start({QString::number(zv_test_free_port())}, {QStringLiteral("ZV_BUILD_WATCHDOG_MS=300")});
        QCOMPARE(editor.wait_exit(20000), 0);
        QVERIFY(editor.log_text().contains(QStringLiteral("zv_client: ConnectionRefusedError")));
    }

    void keeps_a_build_longer_than_the_watchdog_alive()
    {
        // Ample for a loaded machine to send the start after the announcement.
        const int watchdog = 3000;
        // The build is made long by a pause at each of its ten progress points, not by its size: it
        // outlasts the watchdog twice over however fast the machine is, so a watchdog left running
        // would end it at a progress point before the result.
        const int step_delay = 600;
        build_harness editor(test_templates);
        // Ten pauses of 600 ms make at least 6 seconds against a watchdog of 3. Changing either
        // number, or the count of screens, must keep the build clearly the longer.
        editor.start(QStringList(), {QStringLiteral("ZV_BUILD_WATCHDOG_MS=%1").arg(watchdog),
                                     QStringLiteral("ZV_BUILD_STEP_DELAY_MS=%1").arg(step_delay)});
        QVERIFY(editor.wait_for(QStringLiteral("build_ready"), 60000));
        QElapsedTimer clock;
        clock.start();
        editor.send(start_body(5));
        QVERIFY(editor.wait_for(QStringLiteral("build_finished"), 120000));
        // The limit is 3000 * 3 / 2 = 4500 ms, below the 6000 ms of pauses to leave some margin
        // but well past the watchdog. It proves that the delay took effect and the test did not
        // pass on a quick build.
        QVERIFY2(clock.elapsed() > watchdog * 3 / 2, qPrintable(QString::number(clock.elapsed())));
        // Ten messages, four before the screens, five for them and one after, confirm the number
        // of pauses that the timing above is worked out from.
        QCOMPARE(editor.commands().count(QStringLiteral("build_progress")), 10);
        // Once the result is out, a silent editor ends the process again.
        QCOMPARE(editor.wait_exit(60000), 0);
    }

    void ends_a_build_at_close_down_without_sending_more()
    {
        // Twenty seconds of pauses at its progress points: the close_down meets the build running however
        // fast or loaded the machine is.
        build_harness editor(test_templates);
        editor.start(QStringList(), {QStringLiteral("ZV_BUILD_STEP_DELAY_MS=2000")});
        QVERIFY(editor.wait_for(QStringLiteral("build_ready"), 60000));
        editor.send(start_body(5));
        // The first progress message shows that the build has begun. Sent earlier, close_down
        // might be met before the build and test something else.
        QVERIFY(editor.wait_for(QStringLiteral("build_progress"), 20000));
        editor.send(QStringLiteral("<cmd>close_down</cmd>"));
        QCOMPARE(editor.wait_exit(30000), 0);
        // The process has already exited, so a result that was going to be sent would have been by
        // now.
        QVERIFY(!editor.commands().contains(QStringLiteral("build_finished")));
    }
};

// Runs the tests with a QCoreApplication, which gives sockets, timers and child processes their
// event loop without needing a display. The moc file is included after it because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(test_build_program)
#include "test_build_program.moc"
