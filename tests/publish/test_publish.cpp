// Publishing from the content editor with the real build program: a preview served by the editor's own
// loopback server and marked from the answers posted to it, the replies to bad requests, the export to
// a folder, a run that always ends, the upload of a preview or a new version, the menu and the checks.
#include "../common/zv_dialog_answers.h"
#include "../common/zv_stand_in.h"
#include "../common/zv_test_http.h"
#include "../common/zv_test_port.h"
#include "../editor/editor_fixture.h"
#include "connection_handler.h"
#include "zv_action.h"
#include "zv_background.h"
#include "zv_exam_calc.h"
#include "zv_image_checker.h"
#include "zv_local_message.h"
#include "zv_rows.h"
#include "zv_screen.h"
#include "zv_screen_tree.h"
#include "zv_server.h"
#include "zv_tree_item.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace editor_test;

namespace {

// Runs an action on the progress dialog with the label once it shows (the first time only).
class on_dialog_shown : public QObject
{
public:
    on_dialog_shown(const QString& label, std::function<void(QProgressDialog*)> action)
        : m_label(label), m_action(std::move(action))
    {}
    bool done = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* dialog = qobject_cast<QProgressDialog*>(watched);
        if (event->type() == QEvent::Show && dialog && dialog->labelText() == m_label && !done) {
            done = true;
            m_action(dialog);
        }
        return false;
    }

private:
    QString m_label;
    std::function<void(QProgressDialog*)> m_action;
};

// Each paint of a progress dialog takes a while, as on a busy machine: the build program's next
// messages come in while the editor still handles the one that moved the dialog on.
class slow_progress_paints : public QObject
{
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && qobject_cast<QProgressDialog*>(watched))
            QThread::msleep(20);
        return false;
    }
};

const QString case_folder = QStringLiteral(ZV_SOURCE_DIR "/tests/build/cases/preview_all_types");

QByteArray read_bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString read_text(const QString& path)
{
    return QString::fromUtf8(read_bytes(path));
}

// The cookie a reply gives its browser, as the browser sends it back ("name=value").
QByteArray given_cookie(const QByteArray& head)
{
    const int at = head.indexOf("Set-Cookie: ");
    return at < 0 ? QByteArray() : head.mid(at + 12, head.indexOf(';', at) - at - 12);
}

QByteArray post(const QString& cmd, const QString& zvdata)
{
    const QByteArray body =
        "cmd=" + QUrl::toPercentEncoding(cmd) + "&zvdata=" + QUrl::toPercentEncoding(zvdata) + "&zvend=1";
    return "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
           "application/x-www-form-urlencoded\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// The case's content with its screens in the editor's table, logged on to the personal database, the
// real build program, its own preview port and a copy of the case's style.
struct publishing
{
    editor_fixture f;
    zv_edit* editor = nullptr;
    zv_string start;
    QTemporaryDir style;
    QTemporaryDir work;
    quint16 port = zv_test_free_port();
    QString recording;

    // tags, when given, goes before each screen file, the style text, the station's settings and the
    // editor's texts, into the record where the published copy of it leaves it out, and into the
    // style folder's path.
    // more_screens are screen records that join the case's content after its own screens.
    explicit publishing(bool live = false, const QString& pass_rules = QString(),
                        const QString& tags = QString(), const QStringList& more_screens = {})
    {
        const QString style_folder =
            tags.isEmpty() ? style.path() + "/" : style.path() + "/a</style_folder>" + tags + "/";
        QDir().mkpath(style_folder);
        QDir().mkpath(f.m_home.path() + "/data/Zovira/logs");
        QFile log(f.m_home.path() + "/data/Zovira/logs/editor.log");
        log.open(QIODevice::WriteOnly);
        log.close();
        for (const QString& name : QDir(case_folder + "/style").entryList(QDir::Files))
            QFile::copy(case_folder + "/style/" + name, style_folder + name);
        start = zv_string(read_text(case_folder + "/start.txt"));
        for (const QString& screen :
             start.get_string("zv_all_files").split(QStringLiteral("zvv66qk"), Qt::SkipEmptyParts))
            if (!screen.trimmed().isEmpty()) {
                // Within the screen too, where a screen split in two loses its objects.
                QString held = screen;
                const int zvid_end = held.indexOf("</zvid>");
                if (!tags.isEmpty() && zvid_end >= 0)
                    held.insert(zvid_end + 7, tags);
                f.m_table->amend_record(tags + held + item("content_id", "c-1") + item("status", "1"));
            }
        QStringList more_ids;
        for (const QString& screen : more_screens) {
            f.m_table->amend_record(screen + item("content_id", "c-1") + item("status", "1"));
            more_ids << zv_string(screen).get_string("zvid");
        }
        editor = &f.editor();
        f.log_on(QString(), tags + start.get_string("database_settings"), live);
        editor->m_publish->m_build_program = QStringLiteral(ZV_BINARY_DIR "/bin/zv4build");
        editor->m_texts.set("local_preview_port", QString::number(port));
        editor->m_texts.m_text.prepend(tags);
        editor->m_style.style_folder = style_folder;
        editor->m_style.style_settings.load_file(style_folder + "style.txt");
        editor->m_style.style_settings.m_text.prepend(tags);
        zv_string record((tags.isEmpty() ? QString() : item("lend_settings", tags)) +
                         start.get_string("zv_content_record"));
        if (!pass_rules.isNull())
            record.set("pass_rules", pass_rules);
        if (!more_ids.isEmpty())
            record.set("screen_list", (QStringList(record.get_string("screen_list")) + more_ids).join(','));
        editor->display_versions_and_questions(record.m_text);
        editor->m_tree->setCurrentItem(editor->m_tree->topLevelItem(0));
        // The page saves and then asks again; here nothing needs saving.
        QObject::connect(editor, &zv_edit::check_for_content_save, editor,
                         [e = editor]() { QTimer::singleShot(0, e, [e]() { e->publish(); }); });
        QObject::connect(editor, &zv_edit::msg_display, editor, [](const QString& text) {
            if (!text.isEmpty())
                qInfo("message line: %s", qPrintable(text));
        });
        // A recording script plays the chosen browser.
        recording = work.path() + "/browser.sh";
        zv_write_recording_stand_in(recording, url_file());
    }

    QString url_file() const { return work.path() + "/url.txt"; }
    QString log_text() const { return read_text(f.m_home.path() + "/data/Zovira/logs/editor.log"); }
    bool running() const
    {
        return editor->m_publish->m_build.build_process || editor->m_publish->m_build.progress_dialog;
    }

    // The answers of one of the case's marked attempts.
    static QString answers(const QString& label)
    {
        const zv_string marking(read_text(case_folder + "/marking.txt"));
        long long position = 0;
        for (;;) {
            const zv_string attempt(marking.get_from_list(position, "attempt"));
            if (attempt.is_empty())
                return QString();
            if (attempt.get_string("label") == label)
                return attempt.get_string("result");
        }
    }
};

// Screens of text objects alone, the first with a picture that shows its second text: nothing on them
// that the marking or a reset reads.
QStringList passive_screens(int count)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    image.save(&png, "PNG");
    QStringList screens;
    for (int n = 0; n < count; ++n) {
        const QString prefix = "zv_object-x" + QString::number(n);
        const auto text = [](const QString& words, int top) {
            return item("otype", "1") + item("zvml", "0<zvs>0<zvs>" + words) +
                   item("position", item("left", "20") + item("top", QString::number(top)) +
                                        item("width", "300") + item("height", "40"));
        };
        QString objects = item(prefix + "-t", text("Passage " + QString::number(n), 10)) +
                          item(prefix + "-u", text("Read it &amp; go on", 60));
        if (n == 0)
            objects +=
                item(prefix + "-p", item("otype", "3") + item("image", png.data().toBase64()) +
                                        item("display_link_0", prefix + "-u") +
                                        item("position", item("left", "400") + item("top", "10") +
                                                             item("width", "64") + item("height", "64")));
        screens << item("zvid", "sx" + QString::number(n)) + item("screen_type", "0") +
                       item("screen_id", "Reading " + QString::number(n)) +
                       item("results_text_list", prefix + "-t") + item("object_list", objects);
    }
    return screens;
}

// The built files of the preview started, by name, once the run is over.
void built_files(publishing& p, QMap<QString, QByteArray>& files)
{
    QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(p.url_file()), qPrintable(p.log_text()), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!p.running(), 20000);
    // Each file decoded, in bytes of its own: a file not yet asked for is a part of the run's result.
    zv_publish& publish = *p.editor->m_publish;
    for (int i = 0; i < publish.m_build.file_names.size(); ++i)
        files.insert(publish.m_build.file_names.at(i), publish.built_file_at(i));
}

// The built files of a preview of the content, by name.
void preview_files(publishing& p, QMap<QString, QByteArray>& files)
{
    p.editor->publish(pub_preview_content, QString(), p.recording);
    built_files(p, files);
}

} // namespace

class test_publish : public QObject
{
    Q_OBJECT

private slots:
    void previews_serves_and_marks_an_attempt();
    void the_result_page_names_only_the_lists_it_has_data();
    void the_result_page_names_only_the_lists_it_has();
    void answers_bad_requests_plainly();
    void exports_the_pages_without_the_answers();
    void keeps_the_running_preview_through_an_export();
    void keeps_serving_while_the_settings_are_written();
    void ends_every_run_that_cannot_finish();
    void gathers_the_screens_between_turns_of_the_event_loop();
    void keeps_no_background_for_the_screens_it_does_not_show();
    void lets_go_of_the_objects_it_built_and_keeps_the_opened_screens_data();
    void lets_go_of_the_objects_it_built_and_keeps_the_opened_screens();
    void reads_a_large_build_result_off_the_window_thread();
    void takes_a_build_result_past_a_connection_bound_or_says_why();
    void refuses_an_object_on_two_screens_checked_between_turns();
    void says_when_the_browser_does_not_start();
    void says_that_the_browser_is_starting();
    void drops_frames_of_a_program_it_did_not_start();
    void ends_a_running_build_program_with_the_editor();
    void waits_for_a_closing_server_to_free_the_port();
    void uploads_a_preview_and_a_new_version();
    void publishes_values_that_hold_the_message_tags();
    void checks_the_published_images_before_an_upload();
    void lists_at_most_300_images_and_takes_escape_as_no();
    void measures_the_style_images();
    void offers_the_menu_by_connection_and_rights();
    void builds_the_menu_for_what_holds_when_it_is_opened();
    void adds_and_removes_a_chosen_browser();
    void asks_about_marks_without_a_pass_level_data();
    void asks_about_marks_without_a_pass_level();
    void asks_once_about_the_same_warnings();
    void finds_the_new_version_number_data();
    void finds_the_new_version_number();
    void shows_names_in_the_result_page_as_text();
    void builds_the_result_pages_blocks_data();
    void builds_the_result_pages_blocks();
    void reads_the_built_files_where_they_stand_data();
    void reads_the_built_files_where_they_stand();
    void cuts_whole_frames_as_the_general_reading_does_data();
    void cuts_whole_frames_as_the_general_reading_does();
    void keeps_export_names_inside_the_folder();
    void answers_every_request_and_closes();
    void refuses_a_100_mb_form_as_its_length_shows();
    void refuses_connections_past_its_bound_and_lets_them_go();
    void answers_throughout_a_run_of_trickling_connections();
    void keeps_the_log_short();
};

void test_publish::previews_serves_and_marks_an_attempt()
{
    zv_dialog_answers answers;
    publishing p;
    p.editor->publish(pub_preview_content, QString(), p.recording);
    QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(p.url_file()), qPrintable(p.log_text()), 60000);
    QCOMPARE(read_text(p.url_file()).trimmed(), QStringLiteral("http://127.0.0.1:%1/").arg(p.port));
    QTRY_VERIFY_WITH_TIMEOUT(!p.running(), 20000);

    const s_reply start = http(p.port, get("/"));
    QVERIFY(start.complete);
    QVERIFY(start.head.startsWith("HTTP/1.1 200 OK\r\n"));
    QVERIFY(start.head.contains("Content-type: text/html\r\n"));
    QVERIFY(start.head.contains(" GMT\r\nServer: Zovira-Editor/4.0\r\n"));
    QVERIFY(!start.body.contains("__screen_number_list__"));
    QVERIFY(!p.editor->m_publish->m_individual_result.screen_number_list.isEmpty());
    QCOMPARE(p.editor->m_publish->m_individual_result.internal_exam_status, 0);
    // Any form moves the new attempt on and hands it its answers.
    QVERIFY(http(p.port, post("q0.html", "<qalist>[1]</qalist>")).complete);
    QCOMPARE(p.editor->m_publish->m_individual_result.internal_exam_status, 1);
    QCOMPARE(p.editor->m_publish->m_individual_result.result.get_string("qalist"), QString("[1]"));
    // Another tab of the same browser (its cookie) on the attempt under way gets its start page with
    // the answers last posted; before the attempt is marked there is no result page to show, only the
    // attempt to go on with. Another browser is told that the attempt runs elsewhere, and is refused.
    const QByteArray cookie = given_cookie(start.head);
    QVERIFY(cookie.startsWith("zv_candidate="));
    for (const char* path : {"/", "/end_exam.html"}) {
        const s_reply joined = http(p.port, get(path, cookie));
        QVERIFY(joined.head.startsWith("HTTP/1.1 200 OK"));
        QVERIFY2(joined.body.contains("qalist: \"[1]\""), path);
        QVERIFY(!joined.body.contains("__screen_number_list__"));
        QCOMPARE(p.editor->m_publish->m_individual_result.internal_exam_status, 1);
        for (const QByteArray& other : {QByteArray(), QByteArray("zv_candidate=other")}) {
            const s_reply held = http(p.port, get(path, other));
            QVERIFY2(held.head.startsWith("HTTP/1.1 409 "), path);
            QVERIFY(held.body.contains("zv_preview_held") && !held.body.contains("qalist"));
        }
    }
    QByteArray foreign = post("end_exam.html", "<qalist>[0]</qalist>");
    foreign.replace("Host: 127.0.0.1\r\n", "Host: 127.0.0.1\r\nCookie: zv_candidate=other\r\n");
    QVERIFY(http(p.port, foreign).head.startsWith("HTTP/1.1 409 "));
    QCOMPARE(p.editor->m_publish->m_individual_result.result.get_string("qalist"), QString("[1]"));
    QCOMPARE(p.editor->m_publish->m_individual_result.internal_exam_status, 1);

    // The posted answers are marked by the marking engine, and its figures fill the result page.
    const QString posted = publishing::answers("all right");
    const s_reply result = http(p.port, post("end_exam.html", posted));
    QVERIFY(result.complete);
    QVERIFY(result.head.startsWith("HTTP/1.1 200 OK"));
    s_individual_result expected;
    expected.screens_info = p.editor->m_publish->m_individual_result.screens_info;
    expected.screen_number_list = p.editor->m_publish->m_individual_result.screen_number_list;
    expected.result = zv_string(posted);
    expected.internal_exam_status = 1;
    zv_exam_calc engine(nullptr);
    engine.calc_result(false, expected, s_user_details());
    const QString total = expected.final_result.get_string("total");
    QVERIFY(!total.isEmpty());
    QCOMPARE(p.editor->m_publish->m_individual_result.final_result.get_string("total"), total);
    QCOMPARE(p.editor->m_publish->m_individual_result.internal_exam_status, 3);
    const QString page = QString::fromUtf8(result.body);
    QVERIFY2(page.startsWith("end "), qPrintable(page.left(200)));
    QVERIFY(!page.contains("__overall_score__"));
    QVERIFY(!page.contains("__screen_score_mismatch__"));
    // A finished attempt takes no more answers: answers that come again (a second tab, a page that
    // sends them again) are answered with the marked attempt's result page, never its bare template;
    // so is a request for the result page.
    for (const QByteArray& request :
         {post("end_exam.html", publishing::answers("all wrong")), get("/end_exam.html")}) {
        const s_reply again = http(p.port, request);
        QVERIFY(again.head.startsWith("HTTP/1.1 200 OK"));
        QCOMPARE(QString::fromUtf8(again.body), page);
        QCOMPARE(p.editor->m_publish->m_individual_result.final_result.get_string("total"), total);
    }
    QVERIFY(!p.log_text().contains("Build asked for a file it did not possess"));
}

// The result page of the installed results template names only the lists of screens it has: nothing
// answered right gives no heading of right screens over nothing.
void test_publish::the_result_page_names_only_the_lists_it_has_data()
{
    QTest::addColumn<QString>("passed");
    QTest::addColumn<QString>("failed");
    QTest::addColumn<QStringList>("headings");
    QTest::newRow("some right, some not")
        << "<p>screen 1</p>"
        << "<p>screen 2</p>" << QStringList{"passed_screens", "failed_screens"};
    QTest::newRow("none right") << QString() << "<p>screen 2</p>" << QStringList{"failed_screens"};
    QTest::newRow("all right") << "<p>screen 1</p>" << QString() << QStringList();
}

void test_publish::the_result_page_names_only_the_lists_it_has()
{
    QFETCH(QString, passed);
    QFETCH(QString, failed);
    QFETCH(QStringList, headings);
    editor_fixture f;
    zv_edit& editor = f.editor();
    s_individual_result& attempt = editor.m_publish->m_individual_result;
    attempt.internal_exam_status = 3;
    attempt.results_text_passed = passed;
    attempt.results_text_failed = failed;
    const QString page = editor.m_publish->result_page(
        read_text(QStringLiteral(ZV_SOURCE_DIR "/resources/results/results_template_t1.txt")));
    QVERIFY(page.contains(passed + failed) || page.contains(failed));
    for (const char* key : {"passed_screens", "failed_screens"}) {
        const QString heading =
            "<h2>" + editor.m_texts.get_string(QString("ob_results_text.") + key) + "</h2>";
        QVERIFY(heading.size() > 9);
        QVERIFY2(page.contains(heading) == headings.contains(key), key);
    }
}

void test_publish::answers_bad_requests_plainly()
{
    zv_dialog_answers answers;
    publishing p;
    p.editor->publish(pub_preview_content, QString(), p.recording);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(p.url_file()), 120000);
    struct s_case
    {
        const char* path;
        const char* status;
    };
    // What holds the answers, anything outside the built set and a name of another case: 404.
    for (const s_case& c :
         {s_case{"/screens_info", "404"}, s_case{"/control_data.zvc", "404"}, s_case{"/../x", "404"},
          s_case{"/%2e%2e/start.txt", "404"}, s_case{"/Index.html", "404"}, s_case{"/index.html?x=1", "404"},
          s_case{"/favicon.ico", "200"}, s_case{"/end_exam.html", "200"}}) {
        const s_reply reply = http(p.port, get(QString::fromLatin1(c.path)));
        QVERIFY2(reply.complete, c.path);
        QVERIFY2(reply.head.startsWith("HTTP/1.1 " + QByteArray(c.status)), c.path);
    }
    // A second client on the port while another's request is half there is answered on its own.
    QTcpSocket half;
    half.connectToHost(QHostAddress::LocalHost, p.port);
    QVERIFY(half.waitForConnected(5000));
    half.write("POST / HTTP/1.1\r\nContent-Length: 30\r\n\r\ncmd=q0.html");
    const s_reply other = http(p.port, get("/index.html"));
    QVERIFY(other.head.startsWith("HTTP/1.1 200 OK"));
    QVERIFY(p.log_text().contains("Build asked for a file it did not possess: /../x"));
}

void test_publish::exports_the_pages_without_the_answers()
{
    zv_dialog_answers answers;
    publishing p;
    // A folder name is shown as it was chosen.
    const QString folder = p.work.path() + "/exported/<b>here</b>";
    answers.paths << folder;
    QSignalSpy messages(p.editor, &zv_edit::msg_display);
    // The folder dialog opens in an existing folder of its own, never where another chooser was last:
    // the home folder on a home without a desktop folder, then the folder that holds the last export,
    // so that the same clicks choose the same folder again.
    QDir(QDir::homePath()).rmdir(QStringLiteral("Desktop"));
    p.editor->publish(pub_export, QString(), QString());
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder + "/index.html"), 120000);
    QTRY_VERIFY_WITH_TIMEOUT(!p.running(), 20000);
    QCOMPARE(answers.asked.last().kind, modal_folder);
    QCOMPARE(answers.asked.last().folder, QDir::homePath());
    QVERIFY(QDir(folder + "/buttons").exists());
    QVERIFY(QFile::exists(folder + "/end_exam.html"));
    QVERIFY(QFile::exists(folder + "/favicon.ico"));
    QVERIFY(QFile::exists(folder + "/zv_pages.js"));
    // The pages are written decoded (their Base64 text holds no "<"), the icon as it is installed.
    QVERIFY(read_text(folder + "/index.html").contains('<'));
    const QByteArray icon = read_bytes("../Resources/resources/favicon.ico");
    QVERIFY(!icon.isEmpty());
    QCOMPARE(read_bytes(folder + "/favicon.ico"), icon);
    QVERIFY(!QFile::exists(folder + "/screens_info"));
    QVERIFY(!QFile::exists(folder + "/control_data.zvc"));
    QVERIFY(!QFile::exists(p.url_file()));
    // The run says where the pages are and how to open them, in the view's message line.
    const auto last_message = [&messages]() {
        for (int i = messages.size() - 1; i >= 0; --i)
            if (!messages.at(i).at(0).toString().isEmpty())
                return messages.at(i).at(0).toString();
        return QString();
    };
    const QString done = last_message();
    QCOMPARE(done, p.editor->m_texts.get_string("publish.export_done").replace("__folder__", folder));
    QVERIFY2(done.contains("index.html") && !done.contains("__"), qPrintable(done));

    // A folder that cannot be made: the message names it and the files that are not there.
    QFile blocker(p.work.path() + "/taken");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString blocked = blocker.fileName() + "/pages";
    answers.paths = QStringList{blocked};
    messages.clear();
    p.editor->publish(pub_export, QString(), QString());
    QTRY_VERIFY_WITH_TIMEOUT(last_message().contains("index.html"), 120000);
    QCOMPARE(answers.asked.last().folder, QFileInfo(folder).absolutePath());
    QTRY_VERIFY_WITH_TIMEOUT(!p.running(), 20000);
    const QString failed = last_message();
    QVERIFY2(failed.startsWith(
                 p.editor->m_texts.get_string("publish.export_failed").replace("__folder__", blocked) + " "),
             qPrintable(failed));
    QVERIFY2(failed.contains("control.html") && failed.contains("zv_pages.js"), qPrintable(failed));
}

// An export while a preview is open leaves the preview's pages served: a reload of the preview goes on
// with the editor marking it, not with the export's pages that mark themselves.
void test_publish::keeps_the_running_preview_through_an_export()
{
    zv_dialog_answers answers;
    publishing p;
    p.editor->publish(pub_preview_content, QString(), p.recording);
    QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(p.url_file()), qPrintable(p.log_text()), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!p.running(), 20000);
    const s_reply start = http(p.port, get("/"));
    QVERIFY(start.complete);
    QVERIFY(http(p.port, post("q0.html", "<qalist>[1]</qalist>")).complete);
    const QString screens = p.editor->m_publish->m_individual_result.screen_number_list;
    const s_reply control = http(p.port, get("/control.html"));
    QVERIFY(control.body.contains("zv_comms_form"));

    const QString folder = p.work.path() + "/exported";
    answers.paths << folder;
    p.editor->publish(pub_export, QString(), QString());
    // The export's whole control page: an empty or cut one would lack the form for a wrong reason.
    QTRY_VERIFY_WITH_TIMEOUT(read_text(folder + "/control.html").trimmed().endsWith("</html>"), 120000);
    QTRY_VERIFY_WITH_TIMEOUT(!p.running(), 20000);
    QVERIFY(!read_text(folder + "/control.html").contains("zv_comms_form"));

    // The preview reloaded: its own pages and attempt, finished on the editor's result page.
    const s_reply reloaded = http(p.port, get("/", given_cookie(start.head)));
    QVERIFY(reloaded.head.startsWith("HTTP/1.1 200 OK"));
    QVERIFY(reloaded.body.contains(screens.toUtf8()));
    QCOMPARE(http(p.port, get("/control.html")).body, control.body);
    const s_reply result = http(p.port, post("end_exam.html", publishing::answers("all right")));
    QVERIFY(result.head.startsWith("HTTP/1.1 200 OK"));
    QVERIFY2(QString::fromUtf8(result.body).startsWith("end "),
             qPrintable(QString::fromUtf8(result.body.left(200))));
    QCOMPARE(p.editor->m_publish->m_individual_result.internal_exam_status, 3);
}

void test_publish::ends_every_run_that_cannot_finish()
{
    zv_dialog_answers answers;
    publishing p;
    QSignalSpy messages(p.editor, &zv_edit::msg_display);
    const QString build_error = p.editor->m_texts.get_string("publish.build_error");
    // A program that cannot start.
    auto told = [&messages, &build_error]() {
        for (const QList<QVariant>& message : messages)
            if (message.at(0).toString() == build_error)
                return true;
        return false;
    };
    p.editor->m_publish->m_build_program = p.work.path() + "/missing/zv4build";
    p.editor->publish(pub_preview_content, QString(), p.recording);
    QTRY_VERIFY_WITH_TIMEOUT(told(), 20000);
    QVERIFY(!p.running());
    // One that dies without a word (it never connects).
    p.editor->m_publish->m_build_program = "/bin/true";
    messages.clear();
    p.editor->publish(pub_preview_content, QString(), p.recording);
    QTRY_VERIFY_WITH_TIMEOUT(told(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!p.running(), 20000);
    // After a cancel the build's result is dropped: no browser is started.
    p.editor->m_publish->m_build_program = QStringLiteral(ZV_BINARY_DIR "/bin/zv4build");
    p.editor->publish(pub_preview_content, QString(), p.recording);
    QTRY_VERIFY_WITH_TIMEOUT(p.editor->m_publish->m_build.progress_dialog, 20000);
    QPushButton* cancel = p.editor->m_publish->m_build.progress_dialog->findChild<QPushButton*>();
    QVERIFY(cancel);
    cancel->click();
    QTRY_VERIFY_WITH_TIMEOUT(!p.running(), 120000);
    QTest::qWait(300);
    QVERIFY(!QFile::exists(p.url_file()));
    // And the next request is not refused as one in progress.
    messages.clear();
    p.editor->publish(pub_preview_content, QString(), p.recording);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(p.url_file()), 120000);
    // The program starts on a turn of its own once the dialog is up: a cancel pressed first ends the
    // run there, and the program never runs.
    QTRY_VERIFY_WITH_TIMEOUT(!p.running(), 120000);
    const QString started = p.work.path() + "/started.txt";
    p.editor->m_publish->m_build_program = p.work.path() + "/build_stand_in.sh";
    QVERIFY(zv_write_recording_stand_in(p.editor->m_publish->m_build_program, started));
    const QString label = p.editor->m_texts.get_string("publish.build_msg_0");
    on_dialog_shown cancel_first(label, [](QProgressDialog* dialog) {
        if (auto* cancel = dialog->findChild<QPushButton*>())
            QTimer::singleShot(0, cancel, &QPushButton::click);
    });
    qApp->installEventFilter(&cancel_first);
    messages.clear();
    p.editor->publish(pub_preview_content, QString(), p.recording);
    QTRY_VERIFY_WITH_TIMEOUT(cancel_first.done, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!p.running(), 20000);
    qApp->removeEventFilter(&cancel_first);
    QTest::qWait(300);
    QVERIFY(!QFile::exists(started));
    QVERIFY(!told());
    // Not cancelled, the program starts (a fork of the editor) on a thread other than the window's.
    bool starting_seen = false;
    bool started_apart = false;
    zv_publish& publish = *p.editor->m_publish;
    on_dialog_shown watch(label, [&](QProgressDialog*) {
        QObject::connect(
            publish.m_build.build_process, &QProcess::stateChanged, qApp,
            [&](QProcess::ProcessState state) {
                if (state != QProcess::Starting)
                    return;
                starting_seen = true;
                started_apart = QThread::currentThread() != qApp->thread();
            },
            Qt::DirectConnection);
    });
    qApp->installEventFilter(&watch);
    p.editor->publish(pub_preview_content, QString(), p.recording);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(started), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!p.running(), 20000);
    qApp->removeEventFilter(&watch);
    QVERIFY(starting_seen && started_apart);
}

// The checks and the build specification take one screen a slice here: a turn of the event loop comes
// between two screens (a tick sees the progress move, the checks' in a dialog of their own), a cancel
// in the middle ends the run without a start, and the screen the run was asked for is on view again
// either way.
void test_publish::gathers_the_screens_between_turns_of_the_event_loop()
{
    zv_dialog_answers answers;
    publishing p;
    zv_publish& publish = *p.editor->m_publish;
    publish.m_slice_ms = 0;
    zv_screen* asked_for = nullptr;
    for (const QPointer<zv_screen>& screen : p.editor->version_entry(-1)->screens)
        if (screen && screen->m_zvid == QLatin1String("sq1"))
            asked_for = screen;
    QVERIFY(asked_for);
    QList<int> checked;
    QList<int> checks_shown;
    QList<int> gathered;
    bool cancel_at_second = false;
    bool cancel_checks = false;
    bool end_in_checks = false;
    bool shown_while_gathering = false;
    const QString checking = p.editor->m_texts.get_string("publish_checking");
    QVERIFY(!checking.isEmpty());
    QTimer tick;
    tick.setInterval(0);
    QObject::connect(&tick, &QTimer::timeout, [&]() {
        if (publish.m_build.checks.active) {
            checked.append(publish.m_build.checks.next);
            QProgressDialog* dialog = publish.m_build.progress_dialog;
            if (dialog && dialog->isVisible() && dialog->labelText() == checking && dialog->maximum() == 4)
                checks_shown.append(dialog->value());
            if (cancel_checks && dialog && publish.m_build.checks.next == 2)
                dialog->findChild<QPushButton*>()->click();
            if (end_in_checks && publish.m_build.checks.next == 2)
                publish.end_all();
        }
        QProgressDialog* dialog = publish.m_build.progress_dialog;
        if (!publish.m_build.preparation.active || !dialog)
            return;
        if (gathered.isEmpty() || gathered.last() != dialog->value())
            gathered.append(dialog->value());
        shown_while_gathering = shown_while_gathering || asked_for->m_selected;
        if (cancel_at_second && publish.m_build.preparation.next == 2)
            dialog->findChild<QPushButton*>()->click();
    });
    tick.start();
    p.editor->publish(pub_preview_content, QStringLiteral("sq1"), p.recording);
    QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(p.url_file()), qPrintable(p.log_text()), 120000);
    // Four screens: the checks and the gathering each seen part way through.
    QVERIFY2(checked.contains(1) && checked.contains(2), qPrintable(QString::number(checked.size())));
    QVERIFY2(checks_shown.contains(1) && checks_shown.contains(2),
             qPrintable(QString::number(checks_shown.size())));
    QVERIFY(gathered.contains(1) && gathered.contains(2) && gathered.contains(3));
    QVERIFY(!shown_while_gathering);
    QVERIFY(asked_for->m_selected);
    QTRY_VERIFY_WITH_TIMEOUT(!p.running(), 20000);

    QFile::remove(p.url_file());
    gathered.clear();
    cancel_at_second = true;
    p.editor->publish(pub_preview_content, QStringLiteral("sq1"), p.recording);
    QTRY_VERIFY_WITH_TIMEOUT(publish.m_build.cancelled, 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!p.running(), 60000);
    QTest::qWait(300);
    QVERIFY(!QFile::exists(p.url_file()));
    QVERIFY(!publish.m_build.preparation.active);
    QVERIFY(asked_for->m_selected);

    // A cancel of the checks, and the editor's ending of every run in their middle, end the request: no
    // build program, no dialog, and a new request is taken.
    cancel_at_second = false;
    for (bool* way : {&cancel_checks, &end_in_checks}) {
        *way = true;
        p.editor->publish(pub_preview_content, QStringLiteral("sq1"), p.recording);
        QTRY_VERIFY_WITH_TIMEOUT(!publish.m_build.checks.active, 60000);
        QTest::qWait(100);
        QVERIFY(!publish.m_build.build_process);
        QVERIFY(!publish.m_build.progress_dialog);
        QVERIFY(!QFile::exists(p.url_file()));
        *way = false;
    }
    p.editor->publish(pub_preview_content, QStringLiteral("sq1"), p.recording);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(p.url_file()), 120000);
    QTRY_VERIFY_WITH_TIMEOUT(!p.running(), 20000);
}

// A screen-sized background picture is made for a screen's drawings only where it has objects to draw,
// and goes with them: a preview of thousands of screens once kept one for each.
void test_publish::keeps_no_background_for_the_screens_it_does_not_show()
{
    zv_dialog_answers answers;
    publishing p;
    // The default style's picture, scaled to the screen.
    const QString picture = p.editor->m_style.style_folder + "background.png";
    QFile::remove(picture);
    QVERIFY(QFile::copy(QStringLiteral(ZV_SOURCE_DIR "/resources/pdb/styles/zovira_default/background.png"),
                        picture));
    QList<zv_screen*> screens;
    int drawn = 0;
    for (const QPointer<zv_screen>& screen : p.editor->version_entry(-1)->screens) {
        if (!screen)
            continue;
        screens << screen;
        for (const QPointer<zv_object>& ob : screen->objects())
            drawn += ob && (ob->m_type == zvob_drag || ob->m_type == zvob_picture);
    }
    QVERIFY(screens.size() > 2);
    QVERIFY(drawn > 0);
    // The first screen on view, with the picture; the others are drawn away from it.
    zv_screen* on_view = screens.takeFirst();
    on_view->update_style(p.editor->m_style.style_folder, p.editor->m_style.style_settings.m_text);
    on_view->select(true);
    QVERIFY(on_view->m_preview_background && on_view->m_preview_background->m_image);
    QMap<QString, QByteArray> files;
    preview_files(p, files);
    QVERIFY(!files.isEmpty());
    for (zv_screen* screen : qAsConst(screens)) {
        if (!screen->m_selected)
            QVERIFY2(!screen->m_preview_background, qPrintable(screen->m_zvid));
    }
    // Screens shown later, at the same size, share the one scaled picture.
    on_view->select(false);
    QList<qint64> pictures;
    for (zv_screen* shown : {screens.at(0), screens.at(1), screens.at(2)}) {
        shown->update_style(p.editor->m_style.style_folder, p.editor->m_style.style_settings.m_text);
        shown->select(true);
        QVERIFY(shown->m_preview_background && shown->m_preview_background->m_image);
        pictures << shown->m_preview_background->m_image->pixmap().cacheKey();
        shown->select(false);
    }
    QCOMPARE(pictures.at(1), pictures.at(2));
}

namespace {

zv_tree_item* screen_row(QTreeWidgetItem* parent, const QString& zvid)
{
    for (int i = 0; i < parent->childCount(); ++i) {
        auto* row = static_cast<zv_tree_item*>(parent->child(i));
        if (row->m_id == zvid)
            return row;
        if (zv_tree_item* found = screen_row(row, zvid))
            return found;
    }
    return nullptr;
}

} // namespace

void test_publish::lets_go_of_the_objects_it_built_and_keeps_the_opened_screens_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("cap");
    QTest::newRow("preview of the content") << 5 << -1;
    QTest::newRow("preview of all screens") << 3 << -1;
    QTest::newRow("preview of the content, nothing held") << 5 << 0;
}

// A run builds a screen's objects only where its checks or drawings read them, holds those the checks
// built for its drawings up to a bound, and lets go of all it built: a content of thousands of screens
// is not held whole. The screens the author opened keep their objects and their unsaved edit, and the
// pages are those of a run over screens all built before.
void test_publish::lets_go_of_the_objects_it_built_and_keeps_the_opened_screens()
{
    QFETCH(int, kind);
    QFETCH(int, cap);
    zv_dialog_answers answers;
    QMap<QString, QByteArray> files[2];
    for (const bool built_before : {true, false}) {
        publishing p(false, QString(), QString(), passive_screens(3));
        zv_edit& editor = *p.editor;
        // One screen opened and left, one on view with a mark changed in its box.
        QTreeWidgetItem* top = editor.m_tree->topLevelItem(0);
        QVERIFY(screen_row(top, "sp") && screen_row(top, "sq1"));
        editor.m_tree->setCurrentItem(screen_row(top, "sp"));
        editor.m_tree->setCurrentItem(screen_row(top, "sq1"));
        zv_screen* on_view = editor.shown_screen();
        QVERIFY(on_view && on_view->m_zvid == QLatin1String("sq1"));
        QPointer<zv_object> button;
        for (const QPointer<zv_object>& ob : on_view->objects())
            if (ob && ob->m_type == zvob_button && !button)
                button = ob;
        QVERIFY(button && button->edit_item());
        if (button->m_working_data.get_int("mark_if_selected") > 0)
            button->set_to_incorrect_call();
        else
            button->set_to_correct_call();
        const QString edited = button->m_working_data.m_text;
        QVERIFY(edited != button->m_saved_data.m_text);
        QVERIFY(!editor.m_changes.isEmpty());
        QList<QPointer<zv_screen>> unbuilt;
        for (const QPointer<zv_screen>& screen : editor.version_entry(-1)->screens) {
            if (!screen)
                continue;
            if (built_before)
                screen->objects();
            else if (!screen->objects_built())
                unbuilt << screen;
        }
        QVERIFY(built_before || unbuilt.size() >= 5);
        if (cap >= 0)
            editor.m_publish->m_held_objects_cap = cap;
        // Between two turns of the loop, the most of them built at once.
        int most_built = 0;
        QTimer tick;
        tick.setInterval(0);
        QObject::connect(&tick, &QTimer::timeout, [&]() {
            most_built = std::max<int>(most_built, int(std::count_if(unbuilt.cbegin(), unbuilt.cend(),
                                                                     [](const QPointer<zv_screen>& s) {
                                                                         return s && s->objects_built();
                                                                     })));
        });
        tick.start();

        // From the menu, with the screen on view chosen in the tree.
        editor.publish_slot(p.recording, kind);
        built_files(p, files[built_before]);
        tick.stop();
        // Held for the drawings, none built twice; or none held.
        if (!built_before)
            QCOMPARE(most_built > 0, cap != 0);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(!files[built_before].isEmpty());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QPointer<zv_screen>& screen : qAsConst(unbuilt)) {
            QVERIFY2(!screen->objects_built(), qPrintable(screen->m_zvid));
            QVERIFY2(screen->findChildren<zv_object*>().isEmpty(), qPrintable(screen->m_zvid));
            // A screen checked from its record had the check's scores stored in a copy of it for the
            // build program; once they went, it holds its record once again, as opened.
            if (screen->m_zvid.startsWith(QLatin1String("sx")))
                QTRY_VERIFY2_WITH_TIMEOUT(
                    screen->m_working_data.m_text.isSharedWith(screen->m_saved_data.m_text),
                    qPrintable(screen->m_zvid), 20000);
        }
        QCOMPARE(editor.shown_screen(), on_view);
        QVERIFY(on_view->objects_built());
        for (const QPointer<zv_screen>& screen : editor.version_entry(-1)->screens)
            if (screen && screen->m_zvid == QLatin1String("sp"))
                QVERIFY(screen->objects_built());
        QVERIFY(button && button->edit_item());
        QCOMPARE(button->m_working_data.m_text, edited);
        // The save after the run sends the edit.
        QSignalSpy requests(&editor, &zv_edit::call_to_connection_signal);
        QVERIFY(editor.check_for_save(false));
        QVERIFY(!requests.isEmpty());
        const QString sent = requests.last().at(0).toString();
        QVERIFY2(sent.contains("sq1") && sent.contains(button->m_id + ".mark_if_selected"), qPrintable(sent));
    }
    QCOMPARE(files[false].keys(), files[true].keys());
    for (auto file = files[true].cbegin(); file != files[true].cend(); ++file) {
        // The control pages carry the run's own names and key.
        if (!file.key().startsWith(QLatin1String("/control")))
            QVERIFY2(files[false].value(file.key()) == file.value(), qPrintable(file.key()));
    }
}

// The build program's result, tens of megabytes for thousands of screens, is deciphered and read on a
// thread of its own: the same files come of it, and the window's loop turns meanwhile.
void test_publish::reads_a_large_build_result_off_the_window_thread()
{
    zv_dialog_answers answers;
    publishing p;
    QMap<QString, QByteArray> in_place;
    preview_files(p, in_place);
    QCOMPARE(p.editor->m_publish->m_frames_apart, 0);
    QFile::remove(p.url_file());
    // Every read of the build program's bytes goes apart; one that ends inside a frame is read in
    // place, so how many go apart depends on how the bytes came. The result ends the program's bytes.
    p.editor->m_publish->m_apart_bytes = 0;
    // What the run's dialog says on the way, looked at every turn of the window's loop.
    QStringList said;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&said]() {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QProgressDialog*>(widget))
                if (dialog->isVisible() && !said.contains(dialog->labelText()))
                    said << dialog->labelText();
    });
    look.start(0);
    QMap<QString, QByteArray> apart;
    preview_files(p, apart);
    look.stop();
    QVERIFY(p.editor->m_publish->m_frames_apart >= 1);
    const auto said_step = [&](const char* key, const char* placeholder) {
        const QString start = p.editor->m_texts.get_string(key).section(QLatin1String(placeholder), 0, 0);
        return std::any_of(said.cbegin(), said.cend(),
                           [&start](const QString& text) { return text.startsWith(start); });
    };
    // Between the specification's end and the build's first step, and while the result is read apart.
    QVERIFY2(said_step("publish.build_msg_waiting", "__seconds__"), qPrintable(said.join('\n')));
    QVERIFY2(said_step("publish.build_msg_reading", "__percent__"), qPrintable(said.join('\n')));
    // Read apart, the result is held as its decoded files, one after another, and nothing more.
    const s_build& build = p.editor->m_publish->m_build;
    qint64 held = 0;
    for (int i = 0; i < build.file_data.size(); ++i) {
        QVERIFY(!build.file_encoded.value(i));
        const QByteArray& data = build.file_data.at(i);
        if (data.constData() >= build.built_text.constData() &&
            data.constData() < build.built_text.constData() + build.built_text.size())
            held += data.size();
    }
    QCOMPARE(held, qint64(build.built_text.size()));
    QCOMPARE(apart.keys(), in_place.keys());
    for (auto file = in_place.cbegin(); file != in_place.cend(); ++file) {
        // The control pages carry the run's own names and key.
        if (!file.key().startsWith(QLatin1String("/control")))
            QVERIFY2(apart.value(file.key()) == file.value(), qPrintable(file.key()));
    }
    // Kept as the pieces it came in past its first KiB, and joined apart: the same files (those read
    // apart before were parts of the result that this run replaces).
    p.editor->m_publish->m_result_pieces_from = 1024;
    QFile::remove(p.url_file());
    const int frames_apart = p.editor->m_publish->m_frames_apart;
    QMap<QString, QByteArray> pieces;
    preview_files(p, pieces);
    QVERIFY(p.editor->m_publish->m_frames_apart > frames_apart);
    QCOMPARE(pieces.keys(), in_place.keys());
    for (auto file = in_place.cbegin(); file != in_place.cend(); ++file)
        if (!file.key().startsWith(QLatin1String("/control")))
            QVERIFY2(pieces.value(file.key()) == file.value(), qPrintable(file.key()));
    // The preview served from what was read apart.
    const s_reply start = http(p.port, get("/"));
    QVERIFY(start.complete);
    QVERIFY(start.head.startsWith("HTTP/1.1 200 OK\r\n"));
}

// The build program's result is one frame as long as its built files: the bound of other local
// connections does not cut it, and a result past the frame's own bound ends the run with the reason.
void test_publish::takes_a_build_result_past_a_connection_bound_or_says_why()
{
    zv_dialog_answers answers;
    publishing p;
    QMap<QString, QByteArray> first;
    preview_files(p, first);
    zv_publish& publish = *p.editor->m_publish;
    QVERIFY(publish.m_build.local_server);
    // Far below the built files (and the browser's requests here are short).
    publish.m_build.local_server->m_buffer_cap = 4096;
    QFile::remove(p.url_file());
    QMap<QString, QByteArray> again;
    preview_files(p, again);
    QCOMPARE(again.keys(), first.keys());
    QVERIFY(http(p.port, get("/")).head.startsWith("HTTP/1.1 200 OK\r\n"));

    // The result held to the frame's bound however it comes in: also while the editor is still busy
    // with the program's earlier messages (the bytes that came meanwhile are read after them).
    QSignalSpy messages(p.editor, &zv_edit::msg_display);
    publish.m_build_frame_cap = 4096;
    QFile::remove(p.url_file());
    slow_progress_paints slow;
    qApp->installEventFilter(&slow);
    p.editor->publish(pub_preview_content, QString(), p.recording);
    const QString too_large =
        p.editor->m_texts.get_string("publish.result_too_large").replace("__limit__", "0");
    QVERIFY(too_large.contains("larger than"));
    const auto told = [&messages](const QString& text) {
        for (const QList<QVariant>& message : messages)
            if (message.at(0).toString() == text)
                return true;
        return false;
    };
    const auto said = [&messages, &p]() {
        QStringList lines;
        for (const QList<QVariant>& message : messages)
            lines << message.at(0).toString();
        return "said: " + lines.join(" | ") + "\n" + p.log_text();
    };
    QTRY_VERIFY2_WITH_TIMEOUT(told(too_large), qPrintable(said()), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!p.running(), 20000);
    QTest::qWait(200);
    QVERIFY(!told(p.editor->m_texts.get_string("publish.build_error")));
    QVERIFY2(!QFile::exists(p.url_file()), qPrintable(said()));
}

void test_publish::says_when_the_browser_does_not_start()
{
    zv_dialog_answers answers;
    publishing p;
    QSignalSpy messages(p.editor, &zv_edit::msg_display);
    const QString address = QStringLiteral("http://127.0.0.1:%1/").arg(p.port);
    // The message names the address and the menu item that chooses another browser.
    const QString remedy = "Publish > " + p.editor->m_texts.get_string("publish.select_browser");
    QCOMPARE(remedy, QString("Publish > Add or remove a web browser..."));
    const auto told = [&]() {
        for (const QList<QVariant>& message : qAsConst(messages))
            if (message.at(0).toString().contains(address) && message.at(0).toString().contains(remedy) &&
                !message.at(0).toString().contains("...."))
                return true;
        return false;
    };
    // A chosen browser that fails at once, one that is not there, and a system browser that refuses.
    for (const QString& browser :
         {QStringLiteral("/bin/false"), p.work.path() + "/no such browser", QString()}) {
        messages.clear();
        QTRY_VERIFY_WITH_TIMEOUT(!p.running(), 20000);
        p.editor->publish(pub_preview_content, QString(), browser);
        QTRY_VERIFY2_WITH_TIMEOUT(told(), qPrintable(browser), 60000);
    }
    QCOMPARE(answers.asked.last().kind, modal_open_url);
    // A browser that starts says nothing.
    messages.clear();
    QTRY_VERIFY_WITH_TIMEOUT(!p.running(), 20000);
    p.editor->publish(pub_preview_content, QString(), p.recording);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(p.url_file()), 60000);
    QTest::qWait(200);
    QVERIFY(!told());

    // No browser chosen, through the desktop's own opener: one whose browser refuses to run (saying so
    // on its error output only) is said with the address; one that opens the page says nothing.
    answers.open_urls_in_person = true;
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", p.work.path().toUtf8() + ":" + path);
    const QString opened = p.work.path() + "/opened.txt";
    for (const bool refuses : {true, false}) {
        QVERIFY(zv_write_recording_stand_in(p.work.path() + "/xdg-open", opened,
                                            refuses ? "echo 'Running as root is not supported' >&2\nexit 4\n"
                                                    : "exit 0\n"));
        QFile::remove(opened);
        messages.clear();
        QTRY_VERIFY_WITH_TIMEOUT(!p.running(), 20000);
        p.editor->publish(pub_preview_content, QString(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(opened), 60000);
        QCOMPARE(read_text(opened).trimmed(), address);
        if (refuses) {
            QTRY_VERIFY_WITH_TIMEOUT(told(), 20000);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(!p.running(), 20000);
            QTest::qWait(300);
            QVERIFY(!told());
        }
    }
    qputenv("PATH", path);
}

// While the browser starts, the message line says so, with the address; the browser's first request
// takes the notice away.
void test_publish::says_that_the_browser_is_starting()
{
    zv_dialog_answers answers;
    publishing p;
    QSignalSpy messages(p.editor, &zv_edit::msg_display);
    QString notice = p.editor->m_texts.get_string("publish.browser_starting");
    notice.replace("__address__", QStringLiteral("http://127.0.0.1:%1/").arg(p.port));
    QVERIFY(notice.contains(QStringLiteral("127.0.0.1:%1").arg(p.port)));
    p.editor->publish(pub_preview_content, QString(), p.recording);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(p.url_file()), 60000);
    // What the message line said since the notice, or nothing without a notice.
    const auto since_notice = [&messages, &notice]() {
        QStringList said;
        bool seen = false;
        for (const QList<QVariant>& message : qAsConst(messages)) {
            if (message.at(0).toString() == notice) {
                seen = true;
                said.clear();
            } else if (seen) {
                said << message.at(0).toString();
            }
        }
        return seen ? said : QStringList{"no notice"};
    };
    QTest::qWait(100);
    QCOMPARE(since_notice(), QStringList());
    QTcpSocket browser;
    browser.connectToHost(QHostAddress::LocalHost, quint16(p.port));
    QVERIFY(browser.waitForConnected(20000));
    browser.write("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(since_notice(), QStringList{QString()}, 20000);
}

void test_publish::keeps_serving_while_the_settings_are_written()
{
    // The main window writes its layout, the editor's settings among it, soon after any change: a run
    // under way and a preview served both go on.
    zv_dialog_answers answers;
    publishing p;
    // Gathered at the first turn of the loop, nested ones too, that finds the build program connected:
    // a busy machine may run the whole build between two checks of a wait.
    bool gathered = false;
    QTimer during;
    during.setInterval(0);
    connect(&during, &QTimer::timeout, [&]() {
        if (!p.editor->m_publish->m_build.build_peer)
            return;
        during.stop();
        gathered = true;
        p.editor->grab_settings();
    });
    during.start();
    p.editor->publish(pub_preview_content, QString(), p.recording);
    QTRY_VERIFY_WITH_TIMEOUT(gathered, 60000);
    QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(p.url_file()), qPrintable(p.log_text()), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!p.running(), 20000);
    p.editor->grab_settings();
    QVERIFY(http(p.port, get("/")).head.startsWith("HTTP/1.1 200 OK\r\n"));
}

void test_publish::waits_for_a_closing_server_to_free_the_port()
{
    zv_dialog_answers answers;
    publishing p;
    QSignalSpy messages(p.editor, &zv_edit::msg_display);
    const QString taken = p.editor->m_texts.get_string("publish.already_in_progress_2");
    const auto said_taken = [&]() {
        for (const QList<QVariant>& message : qAsConst(messages))
            if (message.at(0).toString() == taken)
                return true;
        return false;
    };
    // A server that closes a moment after the run asked for its port: the run waits, then goes on.
    auto closing = std::make_unique<QTcpServer>();
    QVERIFY(closing->listen(QHostAddress::LocalHost, p.port));
    p.editor->publish(pub_preview_content, QString(), p.recording);
    QTRY_VERIFY_WITH_TIMEOUT(p.editor->m_publish->m_build.waiting_for_port, 60000);
    // A second request meanwhile is the same run.
    p.editor->m_publish->publish(pub_preview_content, QString(), p.recording);
    QCOMPARE(messages.last().at(0).toString(), p.editor->m_texts.get_string("publish.already_in_progress_1"));
    QTest::qWait(300);
    closing.reset();
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(p.url_file()), 60000);
    QVERIFY(!said_taken());
    QTRY_VERIFY_WITH_TIMEOUT(!p.running(), 20000);

    // One that stays: said once the wait is over, with the reason in the log.
    p.editor->m_publish->end_all();
    QFile::remove(p.url_file());
    QTcpServer staying;
    QVERIFY(staying.listen(QHostAddress::LocalHost, p.port));
    p.editor->publish(pub_preview_content, QString(), p.recording);
    QTRY_VERIFY_WITH_TIMEOUT(said_taken(), 20000);
    QVERIFY(!p.editor->m_publish->m_build.waiting_for_port);
    QVERIFY(!p.running());
    QVERIFY(!QFile::exists(p.url_file()));
    QVERIFY(p.log_text().contains("could not be taken"));
}

void test_publish::drops_frames_of_a_program_it_did_not_start()
{
    zv_dialog_answers answers;
    publishing p;
    // A stranger that connects first and claims to be the build program gets nothing.
    p.editor->m_publish->m_build_program = "/bin/sleep";
    p.editor->publish(pub_preview_content, QString(), QString());
    QTRY_VERIFY_WITH_TIMEOUT(p.editor->m_publish->m_build.local_server, 20000);
    QTcpSocket stranger;
    stranger.connectToHost(QHostAddress::LocalHost, p.port);
    QVERIFY(stranger.waitForConnected(5000));
    zv_encrypt cipher;
    cipher.initialize();
    stranger.write("<zv_message>" + cipher.encrypt_array("<cmd>build_ready</cmd><token>guess</token>") +
                   "</zv_message><zvend>");
    QTRY_VERIFY_WITH_TIMEOUT(p.log_text().contains("A local message from an unknown program was dropped."),
                             60000);
    QCOMPARE(stranger.bytesAvailable(), 0);
}

// The editor closed while its build program runs, at the moment a loaded machine may close it: the
// program started on the publisher's thread for starts and not yet taken back. The program ends with
// the editor, and its end tells the editor, which is going, nothing.
void test_publish::ends_a_running_build_program_with_the_editor()
{
    QTemporaryDir bin;
    const QString program = bin.path() + "/zv4build";
    {
        QFile script(program);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexec sleep 60\n");
    }
    QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    zv_dialog_answers answers;
    auto p = std::make_unique<publishing>();
    p->editor->m_publish->m_build_program = program;

    // The build program's move to the thread for starts: the editor closes at the next turn, once the
    // program runs, no event processed meanwhile.
    struct closer : QObject
    {
        std::function<void(QObject*)> moved;
        bool seen = false;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::ThreadChange && qobject_cast<QProcess*>(watched) && !seen) {
                seen = true;
                moved(watched);
            }
            return false;
        }
    } watch;
    qint64 pid = 0;
    bool closed = false;
    watch.moved = [&](QObject* object) {
        QPointer<QProcess> process(qobject_cast<QProcess*>(object));
        QTimer::singleShot(0, [&, process] {
            QElapsedTimer clock;
            clock.start();
            while (process &&
                   (process->thread() != QThread::currentThread() || process->state() != QProcess::Running) &&
                   clock.elapsed() < 60000)
                QThread::msleep(1);
            if (process && process->parent() != p->editor->m_publish)
                pid = process->processId();
            p.reset();
            closed = true;
        });
    };
    QCoreApplication::instance()->installEventFilter(&watch);
    p->editor->publish(pub_preview_content, QString(), QString());
    QTRY_VERIFY_WITH_TIMEOUT(closed, 60000);
    QCoreApplication::instance()->removeEventFilter(&watch);
    QVERIFY(pid > 0);
    QVERIFY(!QFileInfo::exists("/proc/" + QString::number(pid)));
}

void test_publish::uploads_a_preview_and_a_new_version()
{
    zv_dialog_answers answers;
    publishing p(true);
    p.editor->m_content_record.set("current_version", "2");
    QSignalSpy sent(p.editor, &zv_edit::call_to_connection_signal);
    p.editor->publish(pub_publish_preview, QString(), QString());
    QTRY_VERIFY_WITH_TIMEOUT(sent.count() == 1, 120000);
    QCOMPARE(sent.at(0).at(1).toInt(), -1000);
    const zv_string upload(sent.at(0).at(0).toString());
    QCOMPARE(upload.get_string("upload_command"), QStringLiteral("new_version"));
    QCOMPARE(upload.get_string("file_name"), QStringLiteral("c_1_preview"));
    QVERIFY(upload.get_string("all_pack_files").contains("<pack_zv287files>"));
    // The dialog shows the upload until the station has all of it; then the settings go, once.
    QTRY_VERIFY_WITH_TIMEOUT(!p.editor->m_publish->m_build.build_process, 20000);
    QVERIFY(p.editor->m_publish->m_build.progress_dialog);
    QVERIFY(p.editor->m_publish->m_build.file_names.isEmpty());
    p.editor->upload_complete();
    QCOMPARE(sent.count(), 2);
    QCOMPARE(sent.at(1).at(1).toInt(), 180000);
    QVERIFY(sent.at(1).at(0).toString().contains("<preview_available>1</preview_available>"));
    QVERIFY(!p.running());
    // A confirmation of another editor's upload sends nothing here.
    p.editor->upload_complete();
    QCOMPARE(sent.count(), 2);

    // A new version: current version 2 with its entry 2 set and 3 free gives 3; the version file is
    // written; a refused upload ends the run with the reason and never sends the settings.
    p.editor->m_content_record.set("current_version", "2");
    p.editor->m_content_record.set("version2", item("version_file", "old"));
    p.editor->m_content_record.set("version3", QString());
    p.editor->publish(pub_publish_new_version, QString(), QString());
    QTRY_VERIFY_WITH_TIMEOUT(sent.count() == 3, 120000);
    const QString name = zv_string(sent.at(2).at(0).toString()).get_string("file_name");
    QVERIFY2(name.startsWith("c_1_v3__") && !name.contains('-'), qPrintable(name));
    QVERIFY(QFile::exists(p.f.m_folder + "zvcontent/" + name + ".zvef"));
    QVERIFY(p.editor->m_publish->m_build.version_settings_message.contains(
        "<current_version>3</current_version>"));
    QSignalSpy messages(p.editor, &zv_edit::msg_display);
    p.editor->upload_refused("the station is busy");
    QVERIFY(messages.last().at(0).toString().endsWith("the station is busy"));
    QVERIFY(!p.editor->m_publish->m_build.progress_dialog);
    p.editor->upload_complete();
    QCOMPARE(sent.count(), 3);
}

// A screen file, the record, the style text and folder, the station's settings and the editor's texts
// holding the tags of the start message and of the build program's pack (from an import, a station or a
// style folder) and the screen separators reach the build program whole: the preview's pages are those
// built without them, and the upload and the new version's file keep every screen whole. A name typed
// with them shows as typed.
void test_publish::publishes_values_that_hold_the_message_tags()
{
    zv_dialog_answers answers;
    QString tags = "<zv_note>zvv66qk zvv66qk1q</zv_all_files zvm1>";
    for (const char* name : {"cmd", "zv_all_files", "zv_content_record", "style_folder", "style_settings",
                             "database_settings", "specification", "publish_type", "content_version",
                             "all_pack_files", "pack_zv287files", "edit_46files", "all_zv792files"})
        tags += QStringLiteral("</%1><%1>7</%1>").arg(QLatin1String(name));
    tags += "</zv_note>";
    qputenv("ZV_BUILD_RANDOM_SEED", "7");
    QMap<QString, QByteArray> plain_files;
    {
        publishing plain;
        preview_files(plain, plain_files);
    }
    publishing p(true, QString(), tags);
    QMap<QString, QByteArray> files;
    preview_files(p, files);
    qunsetenv("ZV_BUILD_RANDOM_SEED");
    QVERIFY(plain_files.size() > 10);
    QCOMPARE(files.keys(), plain_files.keys());
    for (const QString& name : files.keys())
        QVERIFY2(files.value(name) == plain_files.value(name), qPrintable(name));

    // A name typed with the tags goes in its stored form and shows as typed.
    const QString typed = "Quiz </zv_content_record></specification><publish_type>7</publish_type> & co";
    p.editor->m_content_record.set("name", zv_string::stored_text(typed));
    QVERIFY(QFile::remove(p.url_file()));
    QMap<QString, QByteArray> named;
    preview_files(p, named);
    QVERIFY2(named.value("/index.html").contains(typed.toHtmlEscaped().toUtf8()),
             named.value("/index.html").left(400).constData());

    // The pack comes back whole: the version's file holds each screen as the editor sent it.
    p.editor->m_content_record.set("current_version", "2");
    p.editor->m_content_record.set("version2", item("version_file", "old"));
    QSignalSpy sent(p.editor, &zv_edit::call_to_connection_signal);
    p.editor->publish(pub_publish_new_version, QString(), QString());
    QTRY_VERIFY_WITH_TIMEOUT(sent.count() == 1, 120000);
    const QString name = zv_string(sent.at(0).at(0).toString()).get_string("file_name");
    QFile version(p.f.m_folder + "zvcontent/" + name + ".zvef");
    QVERIFY(version.open(QIODevice::ReadOnly));
    zv_encrypt cipher;
    cipher.initialize();
    const zv_string version_file(cipher.decrypt_to_string(version.readAll()));
    const QStringList screens = zv_local_message::split_screens(version_file.get_string("screen_list_data"));
    QCOMPARE(screens.size(), 4);
    for (const QString& screen : screens)
        QVERIFY2(screen.startsWith(tags + "<zvid>"), qPrintable(screen.left(300)));
    // The upload carries the whole pack: its edit files are the version's file.
    const zv_string pack(
        zv_local_message::top_level_field(zv_string(sent.at(0).at(0).toString()), "all_pack_files"));
    QCOMPARE(zv_local_message::top_level_field(pack, "edit_46files"), version_file.m_text);
}

void test_publish::checks_the_published_images_before_an_upload()
{
    zv_dialog_answers answers;
    publishing p(true);
    p.editor->m_content_record.set("current_version", "2");
    QSignalSpy sent(p.editor, &zv_edit::call_to_connection_signal);
    // The real dialog, answered by a click on one of its buttons once it runs.
    struct s_shown
    {
        QString list;
        QStringList names;
        int pictures = 0;
    };
    QList<s_shown> shown;
    QString button_text;
    p.editor->m_publish->m_image_check = [&](const QString& images) {
        zv_image_checker dialog(p.editor, images, p.editor->m_texts.m_text);
        s_shown seen{images, {}, 0};
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            if (!label->pixmap(Qt::ReturnByValue).isNull())
                ++seen.pictures;
            else if (label->text().contains(": "))
                seen.names << label->text();
        }
        shown << seen;
        QTimer::singleShot(0, &dialog, [&dialog, &button_text]() {
            for (QPushButton* button : dialog.findChildren<QPushButton*>())
                if (button->text() == button_text)
                    button->click();
        });
        return dialog.exec();
    };

    // Off for the connection: no dialog, the upload goes.
    p.editor->m_check_published_images = false;
    p.editor->publish(pub_publish_preview, QString(), QString());
    QTRY_VERIFY_WITH_TIMEOUT(sent.count() == 1, 120000);
    QVERIFY(shown.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!p.editor->m_publish->m_build.build_process, 20000);
    p.editor->upload_complete();
    QVERIFY(!p.running());
    sent.clear();

    // On: every drag and picture image of the version, named by screen and number; "No" ends the run
    // before anything is built or sent, and the screen it was asked from is on view again.
    p.editor->m_check_published_images = true;
    button_text = p.editor->m_texts.get_string("check_images_no_button");
    zv_screen* asked_for = nullptr;
    for (const QPointer<zv_screen>& screen : p.editor->version_entry(-1)->screens)
        if (screen && screen->m_zvid == QLatin1String("sq1"))
            asked_for = screen;
    QVERIFY(asked_for);
    p.editor->publish(pub_publish_preview, QStringLiteral("sq1"), QString());
    QTRY_VERIFY_WITH_TIMEOUT(shown.size() == 1, 120000);
    QTRY_VERIFY_WITH_TIMEOUT(!p.running(), 20000);
    QTest::qWait(300);
    QCOMPARE(sent.count(), 0);
    QVERIFY(asked_for->m_selected);
    asked_for->select(false);
    const s_shown first = shown.first();
    const zv_string list(first.list);
    long long position = 0;
    QStringList names;
    for (QString entry; !(entry = list.get_from_list(position, "i")).isEmpty();) {
        const zv_string image(entry);
        names << zv_string::typed_text(image.get_string("n"));
        QVERIFY(!QImage::fromData(QByteArray::fromBase64(image.get_bytes("d"))).isNull());
    }
    QVERIFY2(!names.isEmpty() && names.first().endsWith(": 1"), qPrintable(names.join('|')));
    QCOMPARE(first.names, names);
    QCOMPARE(first.pictures, names.size());

    // "Yes" lets the build go on to its upload; the next run is accepted.
    button_text = p.editor->m_texts.get_string("check_images_yes_button");
    p.editor->publish(pub_publish_preview, QString(), QString());
    QTRY_VERIFY_WITH_TIMEOUT(sent.count() == 1, 120000);
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.last().list, first.list);
    QVERIFY(
        zv_string(sent.first().at(0).toString()).get_string("all_pack_files").contains("<pack_zv287files>"));
}

void test_publish::lists_at_most_300_images_and_takes_escape_as_no()
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // One entry that is no picture keeps its name; a name (a screen reference in its stored form) is
    // shown as typed, never as markup.
    QString list = item("i", item("n", "S &lt;b&gt;: 1") + item("d", "not a picture"));
    for (int i = 2; i <= 301; ++i)
        list +=
            item("i", item("n", "S: " + QString::number(i)) + item("d", QString::fromLatin1(png.toBase64())));
    zv_image_checker dialog(nullptr, list,
                            zv_string("<check_images_window>Check</check_images_window>").m_text);
    QCOMPARE(dialog.windowTitle(), QString("Check"));
    int pictures = 0;
    QStringList names;
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        if (!label->pixmap(Qt::ReturnByValue).isNull())
            ++pictures;
        else if (label->text().startsWith("S"))
            names << label->text();
    }
    QCOMPARE(pictures, 299);
    QCOMPARE(names.size(), 300);
    QCOMPARE(names.first(), QString("S <b>: 1"));
    QCOMPARE(names.last(), QString("S: 300"));
    QTimer::singleShot(0, &dialog, [&dialog]() { QTest::keyClick(&dialog, Qt::Key_Escape); });
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
}

void test_publish::measures_the_style_images()
{
    editor_fixture f;
    QTemporaryDir folder;
    auto image = [&folder](const QString& name, int width, int height) {
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(folder.path() + "/" + name));
    };
    image("background.jpg", 30, 20);
    image("background.png", 50, 40);
    image("back0.png", 10, 30);
    image("finish0.png", 12, 34);
    image("slider.png", 77, 5);
    image("tick0.png", 8, 9);
    image("sel1.png", 21, 22);
    image("tf1.png", 23, 24);
    image("sel3.png", 99, 99);
    image("start0.png", 60, 25);
    QFile broken(folder.path() + "/cross0.png");
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    zv_edit& editor = f.editor();
    editor.m_style.style_folder = folder.path() + "/";
    editor.m_style.style_settings =
        zv_string(item("control_button", item("suffix", "png")) + item("tick_cross", item("suffix", "png")) +
                  item("button_styles",
                       item("bs0", item("suffix", ".png") + item("select", item("file_name", "sel")) +
                                       item("tf", item("file_name", "tf"))) +
                           item("bs1", item("suffix", ".png") + item("select", item("file_name", "none"))) +
                           item("bs3", item("suffix", ".png") + item("select", item("file_name", "sel")))) +
                  item("start_button", item("file_name", "start") + item("suffix", ".png")));
    editor.m_publish->get_style_graphic_sizes();
    const zv_string& set = editor.m_style.style_settings;
    const QList<QPair<const char*, const char*>> expected{{"background.width", "30"},
                                                          {"background.height", "20"},
                                                          {"background.suffix", ".jpg"},
                                                          {"control_button.height", "34"},
                                                          {"control_button.back_button_width", "10"},
                                                          {"control_button.finish_button_width", "12"},
                                                          {"control_button.forward_button_width", ""},
                                                          {"control_button.slider_width", "77"},
                                                          {"tick_cross.tick.width", "8"},
                                                          {"tick_cross.tick.height", "9"},
                                                          {"tick_cross.cross.width", ""},
                                                          {"button_styles.bs0.select.width", "21"},
                                                          {"button_styles.bs0.tf.height", "24"},
                                                          {"button_styles.bs1.select.width", ""},
                                                          {"button_styles.bs3.select.width", ""},
                                                          {"start_button.width", "60"},
                                                          {"start_button.height", "25"}};
    for (const auto& key : expected)
        QVERIFY2(set.get_string(key.first) == QLatin1String(key.second), key.first);
    // Saved with the style for the next time it is loaded.
    zv_string saved;
    QVERIFY(saved.load_file(folder.path() + "/style.txt"));
    QCOMPARE(saved.get_string("start_button.width"), QString("60"));
    // A picture that is replaced, or mended, is measured again.
    image("back0.png", 41, 30);
    image("cross0.png", 7, 6);
    editor.m_publish->get_style_graphic_sizes();
    QCOMPARE(set.get_string("control_button.back_button_width"), QString("41"));
    QCOMPARE(set.get_string("tick_cross.cross.width"), QString("7"));
    QCOMPARE(set.get_string("start_button.width"), QString("60"));
    QVERIFY(saved.load_file(folder.path() + "/style.txt"));
    QCOMPARE(saved.get_string("control_button.back_button_width"), QString("41"));
}

// An open leaves the menu to its next opening: it then offers what a menu built at once would, for the
// content and the row chosen then.
void test_publish::builds_the_menu_for_what_holds_when_it_is_opened()
{
    editor_fixture f;
    f.m_table->amend_record(item("zvid", "s-1") + item("content_id", "c-1") + item("status", "1") +
                            item("screen_id", "One"));
    zv_edit& editor = f.editor();
    f.log_on();
    const auto open = [&editor](const QString& type) {
        editor.display_versions_and_questions(item("zvid", "c-1") + item("name", "Exam") +
                                              item("c_type", type) + item("cuid", "ex") +
                                              item("screen_list", "s-1"));
    };
    const auto shown = [&editor] {
        editor.m_publish_menu->popup(QPoint(0, 0));
        editor.m_publish_menu->hide();
        QStringList texts;
        for (const QAction* action : editor.m_publish_menu->actions())
            texts << (action->isSeparator() ? "-" : action->text() + (action->isEnabled() ? "+" : "-"));
        return texts;
    };
    const QString web = " " + f.m_specification.get_string("publish.web_browser");
    const QString preview = f.m_specification.get_string("publish.preview_screen") + web;

    open("2");
    QStringList texts = shown();
    QVERIFY(texts.contains(f.m_specification.get_string("publish.preview_survey") + web + "+"));
    QCOMPARE(texts.first(), preview + "-");
    // Meanwhile another content type comes in and a screen is chosen.
    open("3");
    editor.m_tree->setCurrentItem(editor.m_tree->topLevelItem(0)->child(0));
    texts = shown();
    QVERIFY(texts.contains(f.m_specification.get_string("publish.preview_lesson") + web + "+"));
    QCOMPARE(texts.first(), preview + "+");
    editor.create_publish_menu();
    editor.apply_preview_screen_state();
    QCOMPARE(shown(), texts);
}

void test_publish::offers_the_menu_by_connection_and_rights()
{
    struct s_case
    {
        bool live;
        e_user_type type;
        QStringList values;
    };
    for (const s_case& c : {s_case{false, user_tutor, {"1", "3", "5", "7", "10"}},
                            s_case{true, user_tutor, {"1", "3", "5", "8", "9", "10"}},
                            s_case{true, user_super_user, {"1", "3", "5", "7", "8", "9", "10"}}}) {
        editor_fixture f;
        zv_edit& editor = f.editor();
        editor.update_live_controls(c.live);
        editor.update_settings(c.type, f.user(), item("db_path", f.m_folder), f.m_table.get(), {"c-1"});
        editor.m_texts.set("browser_list", "Firefox<zvspec_split_3562>/usr/bin/firefox<zvbrowser_5522>bare");
        editor.create_publish_menu();
        QStringList values;
        for (QAction* action : editor.m_publish_menu->actions()) {
            // Each entry reads as one phrase: its browser named once.
            QVERIFY2(action->text().count(QStringLiteral("browser")) <= 1, qPrintable(action->text()));
            if (auto* entry = qobject_cast<zv_action*>(action))
                values << QString::number(entry->m_number);
            else if (action->menu())
                QCOMPARE(action->menu()->actions().size(), 1);
        }
        QCOMPARE(values, c.values);
        QCOMPARE(editor.m_publish_menu->actions().first()->text(),
                 QStringLiteral("Preview this screen in the web browser"));
    }
}

// An object on two screens stops every publish of the whole content, named at the screen that repeats
// it; the check takes its screens between turns of the event loop, a second request meanwhile being one
// in progress, and an id changed between its slices is the one compared.
void test_publish::refuses_an_object_on_two_screens_checked_between_turns()
{
    zv_dialog_answers answers;
    editor_fixture f;
    QStringList screens;
    for (int i = 0; i < 250; ++i) {
        const QString id = QString("zv_object-%1").arg(i == 230 ? 3 : i);
        f.m_table->amend_record(
            screen_record(QString("s-%1").arg(i), "c-1", QString("S%1").arg(i), text_object(id, 0, 0)));
        screens << QString("s-%1").arg(i);
    }
    f.log_on();
    zv_edit& editor = f.editor();
    editor.display_versions_and_questions(f.content("c-1", screens));
    QTRY_VERIFY_WITH_TIMEOUT(!editor.filling(), 20000);
    editor.m_publish->m_slice_ms = 0;
    const QString warning = f.m_specification.get_string("publish.duplicate_object_id_warning");
    const QString busy = f.m_specification.get_string("publish.already_in_progress_1");
    for (const e_pub kind : {pub_preview_content, pub_export, pub_publish_new_version}) {
        QSignalSpy messages(&editor, &zv_edit::msg_display);
        editor.m_publish->m_build.save_requested = true;
        editor.m_publish->publish(kind, QString(), QString());
        QVERIFY(editor.m_publish->m_build.checks.active);
        editor.m_publish->publish(kind, QString(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(!editor.m_publish->m_build.checks.active, 20000);
        QStringList said;
        for (const QList<QVariant>& message : qAsConst(messages))
            said << message.at(0).toString();
        QCOMPARE(said, QStringList({busy, warning + " ex S230"}));
        QVERIFY(!editor.m_publish->m_build.progress_dialog && !editor.m_publish->m_build.build_process);
    }
    // The repeat taken away after the first slice: the check goes on to the screens' own checks.
    QSignalSpy messages(&editor, &zv_edit::msg_display);
    editor.m_publish->m_build.save_requested = true;
    editor.m_publish->publish(pub_preview_content, QString(), QString());
    QVERIFY(editor.m_publish->m_build.checks.active);
    zv_screen* repeating = editor.version_entry(-1)->screens.at(230);
    repeating->m_working_data.m_text.replace("zv_object-3", "zv_object-x");
    QTRY_VERIFY_WITH_TIMEOUT(editor.m_publish->m_build.progress_dialog, 20000);
    for (const QList<QVariant>& message : qAsConst(messages))
        QVERIFY(!message.at(0).toString().startsWith(warning));
    editor.m_publish->end_all();
}

void test_publish::adds_and_removes_a_chosen_browser()
{
    zv_dialog_answers answers;
    editor_fixture f;
    zv_edit& editor = f.editor();
    f.log_on(QString(), QString(), true);
    const QString split = QStringLiteral("<zvspec_split_3562>");
    const QString kept_bare = QStringLiteral("bare");
    editor.m_texts.set("browser_list", kept_bare);
    editor.m_connection_name = QStringLiteral("Station A");
    const auto entry = [&editor](int value) -> zv_action* {
        for (QAction* action : editor.m_publish_menu->actions())
            if (auto* found = qobject_cast<zv_action*>(action); found && found->m_number == value)
                return found;
        return nullptr;
    };
    // The browsers of the first preview entry's submenu, as the menu shows them.
    const auto listed = [&editor]() {
        QStringList names;
        for (QAction* action : editor.m_publish_menu->actions())
            if (action->menu()) {
                for (QAction* browser : action->menu()->actions())
                    names << browser->text() + "=" + qobject_cast<zv_action*>(browser)->m_id;
                break;
            }
        return names;
    };
    editor.create_publish_menu();
    QSignalSpy messages(&editor, &zv_edit::msg_display);

    // No current item in the tree: a plain message, and no dialog.
    editor.m_tree->setCurrentItem(nullptr);
    entry(10)->trigger();
    QVERIFY(answers.asked.isEmpty());
    QVERIFY(messages.last().at(0).toString().contains("not clear what to build"));

    editor.display_versions_and_questions(editor_fixture::content("c-1", {}));
    editor.m_tree->setCurrentItem(editor.m_tree->topLevelItem(0));
    struct s_choice
    {
        QString path;
        QStringList menu;
    };
    const QString firefox = "Firefox=/Applications/firefox.app";
    const QString other_case = "Firefox=/Applications/Firefox.app";
    for (const s_choice& choice :
         {s_choice{"/Applications/firefox.app", {firefox}},
          s_choice{"/Applications/Firefox.app", {firefox, other_case}},
          s_choice{"/usr/bin/web.app.tool.exe", {firefox, other_case, "Web.tool=/usr/bin/web.app.tool.exe"}},
          // Chosen again: taken off the list; cancelled: nothing changes.
          s_choice{"/Applications/firefox.app", {other_case, "Web.tool=/usr/bin/web.app.tool.exe"}},
          s_choice{"", {other_case, "Web.tool=/usr/bin/web.app.tool.exe"}},
          s_choice{"/Applications/firefox.app",
                   {other_case, "Web.tool=/usr/bin/web.app.tool.exe", firefox}}}) {
        answers.asked.clear();
        answers.paths = QStringList{choice.path};
        entry(10)->trigger();
        QCOMPARE(answers.asked.size(), 1);
        const s_modal_request& asked = answers.asked.first();
        QCOMPARE(asked.kind, modal_open_file);
        QCOMPARE(asked.title, editor.m_texts.get_string("select_browser_title"));
        // Programs here have no extension: every file is offered, from where programs stand.
        QCOMPARE(asked.filter, editor.m_texts.get_string("select_browser_types") + " (*)");
        QCOMPARE(asked.folder, QStringLiteral("/usr/bin"));
        QCOMPARE(listed(), choice.menu);
    }
    // An entry without a path is never a browser, but it stays in the stored list.
    QVERIFY(editor.m_texts.get_string("browser_list").startsWith(kept_bare + "<zvbrowser_5522>"));
    QVERIFY(editor.m_texts.get_string("browser_list").contains(split + "/usr/bin/web.app.tool.exe"));

    // A new version is asked about first, titled with the connection's name; No requests nothing.
    answers.asked.clear();
    answers.buttons = {QMessageBox::No};
    entry(9)->trigger();
    QCOMPARE(answers.asked.size(), 1);
    QCOMPARE(answers.asked.first().title, editor.m_texts.get_string("application_title") + ": Station A");
    const QString check = editor.m_texts.get_string("publish_check");
    const QString inactive = editor.m_texts.get_string("publish.publish_but_inactive_warning");
    QCOMPARE(answers.asked.first().text,
             editor.m_content_record.get_int("status", 1) == 1 ? check : check + "\n\n" + inactive);
    QVERIFY(!editor.m_publish->m_build.progress_dialog && !editor.m_publish->m_build.request_waiting);
    // Of an inactive content the question says beforehand that nobody can take the version.
    for (const QString& status : {QStringLiteral("0"), QStringLiteral("1")}) {
        editor.m_content_record.set("status", status);
        answers.asked.clear();
        answers.buttons = {QMessageBox::No};
        entry(9)->trigger();
        QCOMPARE(answers.asked.size(), 1);
        QCOMPARE(answers.asked.first().text, status == "1" ? check : check + "\n\n" + inactive);
    }
}

void test_publish::asks_about_marks_without_a_pass_level_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<int>("asked_mark");
    auto rule = [](const QString& id, int comp, int num, int level) {
        return item(id, item("cat", "0") + item("comp", QString::number(comp)) +
                            item("num", QString::number(num)) + item("level", QString::number(level)));
    };
    QTest::newRow("none") << item("rule_list", "") << 0;
    QTest::newRow("below 100 never holds")
        << item("rule_list", "a,b") + rule("a", 0, 100, 1) + rule("b", 4, 100, 2) << 0;
    QTest::newRow("covered") << item("rule_list", "a,b") + rule("a", 1, 49, 1) + rule("b", 3, 50, 2) << -1;
    QTest::newRow("level 0 covers nothing")
        << item("rule_list", "a,b") + rule("a", 1, 49, 0) + rule("b", 3, 50, 2) << 0;
    QTest::newRow("gap") << item("rule_list", "a") + rule("a", 2, 40, 1) << 0;
    QTest::newRow("top gap") << item("rule_list", "a") + rule("a", 0, 90, 1) << 90;
}

void test_publish::asks_about_marks_without_a_pass_level()
{
    QFETCH(QString, rules);
    QFETCH(int, asked_mark);
    zv_dialog_answers answers;
    answers.buttons << QMessageBox::No << QMessageBox::No;
    publishing p(false, rules);
    p.editor->publish(pub_preview_all_screens, QString(), p.recording);
    // The questions follow the checks of the screens, which go in slices from the event loop; without
    // one the build program starts.
    QTRY_VERIFY_WITH_TIMEOUT(!answers.asked.isEmpty() || p.editor->m_publish->m_build.build_process, 60000);
    QString asked;
    for (const s_modal_request& request : answers.asked)
        if (request.kind == modal_question)
            asked += request.text;
    if (asked_mark < 0) {
        QVERIFY(!asked.contains("pass level"));
    } else {
        QString text = p.editor->m_texts.get_string("publish.rule_warning");
        text.replace("__mark__", QString::number(asked_mark));
        QVERIFY2(asked.startsWith(text), qPrintable(asked));
        // It says where the rules are set: the rules table of the settings tab.
        for (const char* place : {"rrule_label.text_label", "scns_tabs.setting_tab_label"})
            QVERIFY2(asked.contains(p.editor->m_texts.get_string(place)), place);
        // No stops the run before anything is started.
        QVERIFY(!p.running());
    }
}

// The screens' warnings are asked about once: answered Yes, the next preview of the same screens goes
// on without the question; its text shows a start that ends whole, and the whole list is in its details.
void test_publish::asks_once_about_the_same_warnings()
{
    zv_dialog_answers answers;
    QTemporaryDir database;
    publishing p;
    p.editor->m_database_folder = database.path() + "/";
    const auto warning_questions = [&answers, &p]() {
        QList<s_modal_request> found;
        for (const s_modal_request& request : answers.asked)
            if (request.kind == modal_question &&
                request.text.startsWith(p.editor->m_texts.get_string("publish.warning")))
                found << request;
        return found;
    };
    for (int run = 0; run < 2; ++run) {
        QFile::remove(p.url_file());
        p.editor->publish(pub_preview_content, QString(), p.recording);
        QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(p.url_file()), qPrintable(p.log_text()), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!p.running(), 20000);
        QCOMPARE(warning_questions().size(), 1);
    }
    const s_modal_request asked = warning_questions().first();
    // The case's list is long: the question shows its first whole lines, and all of it is under details.
    const QString head = p.editor->m_texts.get_string("publish.warning") + "\n\n";
    QString shown = asked.text;
    shown.chop(p.editor->m_texts.get_string("publish.too_many_warnings").size());
    QVERIFY2(asked.details.size() > 1000, qPrintable(asked.details));
    QVERIFY(shown.startsWith(head));
    shown.remove(0, head.size());
    QVERIFY2(asked.details.startsWith(shown), qPrintable(shown));
    QCOMPARE(asked.details.at(shown.size()), QChar('\n'));

    // After a restart, the same screens in the same database folder are not asked about again.
    answers.asked.clear();
    publishing again;
    again.editor->m_database_folder = database.path() + "/";
    QFile::remove(again.url_file());
    again.editor->publish(pub_preview_content, QString(), again.recording);
    QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(again.url_file()), qPrintable(again.log_text()), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!again.running(), 20000);
    for (const s_modal_request& request : answers.asked)
        QVERIFY2(!request.text.startsWith(again.editor->m_texts.get_string("publish.warning")),
                 qPrintable(request.text));
}

void test_publish::finds_the_new_version_number_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<int>("number");
    QTest::newRow("no current version") << QString() << 0;
    QTest::newRow("current entry empty") << item("current_version", "3") << 3;
    QTest::newRow("next free") << item("current_version", "3") + item("version3", "x") + item("version4", "y")
                               << 5;
    QTest::newRow("below current not reused") << item("current_version", "5") + item("version2", "") << 5;
    QTest::newRow("none free") << item("current_version", "1000") << -1;
}

void test_publish::finds_the_new_version_number()
{
    QFETCH(QString, record);
    QFETCH(int, number);
    editor_fixture f;
    f.editor().m_content_record = zv_string(record);
    QCOMPARE(f.editor().m_publish->free_version_number(), number);
}

// Content, user and category names reach the result page as text, stored or plain.
void test_publish::shows_names_in_the_result_page_as_text()
{
    editor_fixture f;
    zv_edit& editor = f.editor();
    editor.m_content_record.set("name", zv_string::stored_text("<b>Exam</b> & co"));
    editor.m_rights.set("first_name", "<i>Ada</i>");
    editor.m_rights.set("last_name", "&");
    editor.m_publish->m_individual_result.final_result.set(
        "categories", item("category", item("cat_name", "<u>Verbs</u>") + item("cat_score", "1")));
    const QString page = editor.m_publish->result_page(
        item("zv_main_page", "__title__|__user_display_name__|__category_scores__") +
        item("zv_category_template", "[__cat_name__ __cat_score__]"));
    QCOMPARE(page, QStringLiteral("&lt;b&gt;Exam&lt;/b&gt; &amp; co|&lt;i&gt;Ada&lt;/i&gt; &amp;|"
                                  "[&lt;u&gt;Verbs&lt;/u&gt; 1]"));
}

void test_publish::builds_the_result_pages_blocks_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("categories");
    QTest::addColumn<QString>("expected");
    const QString verbs = item("category", item("cat_name", "Verbs") + item("cat_score", "1"));
    QTest::newRow("no categories: no table") << 3 << QString() << "note one<br/>two|[]|";
    QTest::newRow("a category: its table") << 3 << verbs << "note one<br/>two|[<h2>C</h2>(Verbs 1)]|";
    QTest::newRow("try again offered") << 2 << QString() << "|[]|<form>Try 1,3 again</form>";
}

void test_publish::builds_the_result_pages_blocks()
{
    QFETCH(int, status);
    QFETCH(QString, categories);
    QFETCH(QString, expected);
    editor_fixture f;
    zv_edit& editor = f.editor();
    s_individual_result& attempt = editor.m_publish->m_individual_result;
    attempt.internal_exam_status = status;
    attempt.failed_screen_list = "1,3";
    attempt.screens_info.set("try_again_button_template", "<form>Try __try_again_list__ again</form>");
    attempt.final_result.set("custom_result_note", "note onezvsep62markertwo");
    attempt.final_result.set("categories", categories);
    const QString page = editor.m_publish->result_page(
        item("zv_main_page", "__custom_result_note__|[<zv_categories><h2>C</h2>__category_scores__</"
                             "zv_categories>]|__try_again__") +
        item("zv_category_template", "(__cat_name__ __cat_score__)"));
    QCOMPARE(page, expected);
}

// The built files are read from the deciphered bytes as the separators' split reads the text: empty
// parts dropped, an entry without a name and bytes left out, a third part ignored, and nothing of the
// message outside the field taken.
void test_publish::reads_the_built_files_where_they_stand_data()
{
    QTest::addColumn<QString>("field");
    const QString name = QStringLiteral("zv392_f_name_mrker");
    const QString end = QStringLiteral("zv954_f_marker");
    const QString a = QString::fromLatin1(QByteArray("<html>a</html>").toBase64());
    const QString b = QString::fromLatin1(QByteArray("\x89PNG\0bytes", 10).toBase64());
    QTest::newRow("two files") << "index.html" + name + a + end + "sub/p\u00e9.png" + name + b + end;
    QTest::newRow("no closing marker") << "index.html" + name + a;
    QTest::newRow("empty entries") << end + end + "index.html" + name + a + end + end;
    QTest::newRow("no bytes") << "index.html" + name + end + "b.png" + name + b + end;
    QTest::newRow("a leading marker") << name + "index.html" + name + a + end;
    QTest::newRow("a third part") << "a.html" + name + a + name + b + end;
    QTest::newRow("doubled marker") << "a.html" + name + name + a + end;
    QTest::newRow("a cut marker at the end") << "a.html" + name + a + end.left(5);
    QTest::newRow("empty") << QString();
}

void test_publish::reads_the_built_files_where_they_stand()
{
    QFETCH(QString, field);
    const QByteArray message = "<cmd>build_finished</cmd><all_zv792files>" + field.toUtf8() +
                               "</all_zv792files><after>zv954_f_markerx.htmlzv392_f_name_mrkerYQ==</after>";
    s_built_text files;
    files.bytes = message;
    files.begin = message.indexOf("<all_zv792files>") + 16;
    files.end = message.indexOf("</all_zv792files>");
    QStringList names;
    QList<QByteArray> data;
    for (const QPair<QString, QByteArray>& entry : zv_publish::built_entries(files)) {
        names.append(entry.first);
        data.append(QByteArray::fromBase64(entry.second));
    }
    QStringList expected_names;
    QList<QByteArray> expected_data;
    for (const QString& entry : field.split(QStringLiteral("zv954_f_marker"), Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(QStringLiteral("zv392_f_name_mrker"), Qt::SkipEmptyParts);
        if (parts.size() < 2)
            continue;
        expected_names.append(parts.at(0));
        expected_data.append(QByteArray::fromBase64(parts.at(1).toLatin1()));
    }
    QCOMPARE(names, expected_names);
    QCOMPARE(data, expected_data);
}

// The build program's frames are cut out where they stand only where that gives the general reading's
// bodies, and what they leave is what the general reading leaves; any other buffer is left whole for
// the general reading. Bytes that no body may hold are
// placed inside and beyond the first eight bytes and in the last ones of a long body.
void test_publish::cuts_whole_frames_as_the_general_reading_does_data()
{
    QTest::addColumn<QByteArray>("buffer");
    QTest::addColumn<bool>("cut");
    const QByteArray head = zv_local_message::frame_head();
    const QByteArray tail = zv_local_message::frame_tail();
    const QByteArray body = QByteArray("QUJD").repeated(250) + "RA==";
    const auto frame = [&](const QByteArray& text) { return head + text + tail; };
    const auto with = [&body](int at, char c) {
        QByteArray text = body;
        text[at] = c;
        return text;
    };
    QTest::newRow("one frame") << frame(body) << true;
    QTest::newRow("short frames") << frame("QQ==") + frame("a") + frame(body) << true;
    QTest::newRow("the long frame first") << frame(body) + frame("QQ==") << true;
    for (int at : {0, 5, 9, 517, int(body.size()) - 1}) {
        const QByteArray place = QByteArray::number(at);
        QTest::newRow("a zero at " + place) << frame(with(at, '\0')) << false;
        QTest::newRow("a high byte at " + place) << frame(with(at, char(0xc3))) << false;
        QTest::newRow("a < at " + place) << frame(with(at, '<')) << false;
    }
    QTest::newRow("an empty body") << frame("") + frame(body) << false;
    // What came of the next frame stays for it, as the general reading leaves it.
    QTest::newRow("the next frame begun") << frame(body) + head + body << true;
    QTest::newRow("the next frame's head begun") << frame(body) + head.left(3) << true;
    QTest::newRow("the next frame's tail begun") << frame(body) + head + body + tail.left(2) << true;
    QTest::newRow("the next frame not one") << frame(body) + head + with(9, '\0') << false;
    QTest::newRow("a cut tail") << head + body + tail.left(tail.size() - 1) << false;
    QTest::newRow("bytes between") << frame(body) + "x" + frame(body) << false;
    QTest::newRow("a request") << QByteArray("GET / HTTP/1.1\r\n\r\n") << false;
}

void test_publish::cuts_whole_frames_as_the_general_reading_does()
{
    QFETCH(QByteArray, buffer);
    QFETCH(bool, cut);
    QByteArray taken = buffer;
    QList<QByteArray> bodies{"kept"};
    QCOMPARE(zv_publish::take_whole_frames(taken, bodies), cut);
    if (!cut) {
        QCOMPARE(taken, buffer);
        QCOMPARE(bodies, QList<QByteArray>{"kept"});
        return;
    }
    QByteArray general = buffer;
    QList<QByteArray> expected;
    for (const QString& text : zv_string().process_message_queue(general, zv_local_message::end_marker,
                                                                 zv_local_message::frame_tag))
        expected.append(text.toUtf8());
    QCOMPARE(bodies, expected);
    QCOMPARE(taken, general);
}

void test_publish::keeps_export_names_inside_the_folder()
{
    for (const char* name : {"index.html", "buttons/back0.png", "a b.css", "x..y"})
        QVERIFY2(zv_publish::safe_export_name(QString::fromUtf8(name)) == !QByteArray(name).contains(".."),
                 name);
    for (const char* name : {"", "..", "../x", "buttons/../../x", "/etc/passwd", "\\server\\x", "c:x"})
        QVERIFY2(!zv_publish::safe_export_name(QString::fromUtf8(name)), name);
}

namespace {

struct s_exchange
{
    QByteArray reply;
    bool closed = false;
};

// Writes the request on a fresh connection and reads until the server closes it (or the wait ends).
s_exchange exchange(quint16 port, const QByteArray& request, int wait_ms = 20000)
{
    QTcpSocket socket;
    s_exchange result;
    if (!send_request(socket, port, request))
        return result;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < wait_ms && socket.state() == QAbstractSocket::ConnectedState) {
        QTest::qWait(5);
        result.reply += socket.readAll();
    }
    if (socket.isOpen())
        result.reply += socket.readAll();
    result.closed = socket.state() != QAbstractSocket::ConnectedState;
    return result;
}

} // namespace

void test_publish::answers_every_request_and_closes()
{
    zv_dialog_answers answers;
    publishing p;
    p.editor->publish(pub_preview_content, QString(), p.recording);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(p.url_file()), 120000);
    QTRY_VERIFY_WITH_TIMEOUT(!p.running(), 20000);
    struct s_case
    {
        QByteArray request;
        const char* status;
    };
    const QByteArray form = "cmd=q0.html&zvdata=x";
    for (const s_case& c : {
             s_case{"HEAD / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", "405"},
             s_case{"PUT /index.html HTTP/1.1\r\nContent-Length: 1\r\n\r\nx", "405"},
             s_case{"OPTIONS * HTTP/1.1\r\n\r\n", "405"},
             s_case{"get / HTTP/1.1\r\n\r\n", "501"},
             s_case{"BREW /pot HTTP/1.1\r\n\r\n", "501"},
             s_case{QByteArray("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11), "400"},
             s_case{"GET /index.html\r\n\r\n", "400"},
             s_case{"GET / HTTP/1.1 extra\r\n\r\n", "400"},
             s_case{"POST / HTTP/1.1\r\n\r\n" + form, "411"},
             s_case{"POST / HTTP/1.1\r\nContent-Length: x\r\n\r\n" + form, "400"},
             s_case{"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", "501"},
             s_case{"GET /" + QByteArray(20000, 'a'), "431"},
         }) {
        const s_exchange got = exchange(p.port, c.request);
        QVERIFY2(got.reply.startsWith("HTTP/1.1 " + QByteArray(c.status) + ' '), c.request.left(40));
        QVERIFY2(got.reply.contains("\r\nConnection: close\r\n"), c.request.left(40));
        QVERIFY2(got.closed, c.request.left(40));
    }
    QVERIFY(exchange(p.port, "HEAD / HTTP/1.1\r\n\r\n").reply.contains("\r\nAllow: GET, POST\r\n"));
    // A head of bare line feeds is a head, and a form without "zvend" is answered once its body is in.
    const s_reply bare = http(p.port, "GET /index.html HTTP/1.1\nHost: 127.0.0.1\n\n");
    QVERIFY(bare.complete && bare.head.startsWith("HTTP/1.1 200 OK"));
    const s_reply plain = http(
        p.port, "POST / HTTP/1.1\r\nContent-Length: " + QByteArray::number(form.size()) + "\r\n\r\n" + form);
    QVERIFY(plain.complete && plain.head.startsWith("HTTP/1.1 200 OK"));
    // A body that comes in two reads is answered once it is whole, and the connection stays.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, p.port);
    QVERIFY(socket.waitForConnected(5000));
    socket.write("POST / HTTP/1.1\r\nContent-Length: " + QByteArray::number(form.size()) + "\r\n\r\ncmd=q0");
    QTest::qWait(300);
    QCOMPARE(socket.bytesAvailable(), 0);
    socket.write(form.mid(6));
    QTRY_VERIFY_WITH_TIMEOUT(socket.bytesAvailable() > 0, 10000);
    QVERIFY(socket.readAll().startsWith("HTTP/1.1 200 OK"));
    QCOMPARE(socket.state(), QAbstractSocket::ConnectedState);

    // An idle connection and one whose request trickles in are closed after the time-out.
    p.editor->m_publish->m_http_time_out_ms = 300;
    QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QAbstractSocket::UnconnectedState, 20000);
    QTcpSocket trickle;
    trickle.connectToHost(QHostAddress::LocalHost, p.port);
    QVERIFY(trickle.waitForConnected(5000));
    QByteArray got;
    QElapsedTimer timer;
    timer.start();
    for (const char c : QByteArray("GET /index.html HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ")) {
        if (trickle.state() != QAbstractSocket::ConnectedState)
            break;
        trickle.write(&c, 1);
        QTest::qWait(50);
        got += trickle.readAll();
    }
    QTRY_COMPARE_WITH_TIMEOUT(trickle.state(), QAbstractSocket::UnconnectedState, 20000);
    got += trickle.readAll();
    QVERIFY2(got.startsWith("HTTP/1.1 408 "), got.constData());
}

void test_publish::refuses_connections_past_its_bound_and_lets_them_go()
{
    zv_dialog_answers answers;
    publishing p;
    p.editor->publish(pub_preview_content, QString(), p.recording);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(p.url_file()), 120000);
    QTRY_VERIFY_WITH_TIMEOUT(!p.running(), 20000);
    const auto held_by_server = [&p]() {
        return int(
            p.editor->m_publish->findChildren<connection_handler*>(QString(), Qt::FindDirectChildrenOnly)
                .size());
    };
    const int before = held_by_server();
    const int past = 20;
    const size_t within = size_t(zv_publish::max_connections - before);
    std::vector<std::unique_ptr<QTcpSocket>> burst;
    std::vector<QByteArray> got(within + past);
    const auto open = [&](size_t i, const QByteArray& sent) {
        burst.push_back(std::make_unique<QTcpSocket>());
        QTcpSocket* socket = burst.back().get();
        QObject::connect(socket, &QIODevice::readyRead, socket,
                         [socket, &got, i]() { got[i] += socket->readAll(); });
        QObject::connect(socket, &QAbstractSocket::connected, socket,
                         [socket, sent]() { socket->write(sent); });
        socket->connectToHost(QHostAddress::LocalHost, p.port);
    };
    const auto count = [&](auto&& holds) {
        int n = 0;
        for (size_t i = 0; i < got.size(); ++i)
            n += holds(i);
        return n;
    };
    // A burst past the bound of connections that send nothing: each one past it takes the place of the
    // oldest held, which is let go without a word; the server holds no more than its bound.
    for (size_t i = 0; i < got.size(); ++i)
        open(i, QByteArray());
    QTRY_COMPARE_WITH_TIMEOUT(
        count([&](size_t i) { return burst[i]->state() == QAbstractSocket::UnconnectedState; }), past, 60000);
    QCOMPARE(count([&](size_t i) { return !got[i].isEmpty(); }), 0);
    QTRY_COMPARE_WITH_TIMEOUT(held_by_server(), zv_publish::max_connections, 20000);
    // The newest connection is answered as ever.
    burst.back()->write("GET /index.html HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(got.back().startsWith("HTTP/1.1 200 OK"), 20000);
    burst.clear();
    QTRY_COMPARE_WITH_TIMEOUT(held_by_server(), before, 60000);

    // Connections that have sent a whole head and whose bodies do not come take no place that a real
    // request needs: past the bound of them each new one takes the place of one of them, which is let go
    // without a word, and the newest is answered as ever.
    got.assign(got.size(), QByteArray());
    for (size_t i = 0; i < within; ++i)
        open(i, "POST / HTTP/1.1\r\nContent-Length: 100\r\n\r\ncmd=");
    const auto heads_in = [&p]() {
        const auto held =
            p.editor->m_publish->findChildren<connection_handler*>(QString(), Qt::FindDirectChildrenOnly);
        return int(std::count_if(held.begin(), held.end(), [](const connection_handler* connection) {
            return connection->m_buffer.startsWith("POST / HTTP/1.1\r\n");
        }));
    };
    QTRY_COMPARE_WITH_TIMEOUT(heads_in(), int(within), 60000);
    for (size_t i = within; i < got.size(); ++i)
        open(i, QByteArray());
    const auto gone = [&](size_t i) { return burst[i]->state() == QAbstractSocket::UnconnectedState; };
    QTRY_COMPARE_WITH_TIMEOUT(count(gone), past, 60000);
    QCOMPARE(count([&](size_t i) { return i < within && gone(i); }), past);
    QCOMPARE(count([&](size_t i) { return got[i].startsWith("HTTP/1.1 503 "); }), 0);
    QCOMPARE(held_by_server(), zv_publish::max_connections);
    burst.back()->write("GET /index.html HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(got.back().startsWith("HTTP/1.1 200 OK"), 20000);

    // Once the burst has gone the server holds nothing of it and takes new connections again.
    burst.clear();
    QTRY_COMPARE_WITH_TIMEOUT(held_by_server(), before, 60000);
    const s_reply after = http(p.port, "GET /index.html HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QVERIFY(after.complete && after.head.startsWith("HTTP/1.1 200 OK"));
}

void test_publish::answers_throughout_a_run_of_trickling_connections()
{
    zv_dialog_answers answers;
    publishing p;
    p.editor->publish(pub_preview_content, QString(), p.recording);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(p.url_file()), 120000);
    QTRY_VERIFY_WITH_TIMEOUT(!p.running(), 20000);
    // As many connections as the bound, each sending its head a byte at a time and opened again at once
    // when it is closed, as a hostile local program would; the run ends by itself after the real
    // requests below.
    const QByteArray slow_head =
        "GET /index.html HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + QByteArray(4096, 'x');
    struct s_trickler
    {
        std::unique_ptr<QTcpSocket> socket;
        int sent = 0;
    };
    std::vector<s_trickler> tricklers(size_t(zv_publish::max_connections));
    int reopened = 0;
    const auto connect_one = [&](s_trickler& t) {
        t.socket = std::make_unique<QTcpSocket>();
        t.sent = 0;
        t.socket->connectToHost(QHostAddress::LocalHost, p.port);
    };
    for (s_trickler& t : tricklers)
        connect_one(t);
    QTimer drip;
    drip.setInterval(20);
    QObject::connect(&drip, &QTimer::timeout, [&]() {
        for (s_trickler& t : tricklers) {
            if (t.socket->state() == QAbstractSocket::UnconnectedState) {
                ++reopened;
                connect_one(t);
            } else if (t.socket->state() == QAbstractSocket::ConnectedState && t.sent < slow_head.size()) {
                t.socket->readAll();
                t.socket->write(slow_head.constData() + t.sent++, 1);
            }
        }
    });
    drip.start();
    const auto trickling = [&]() {
        return int(std::count_if(tricklers.begin(), tricklers.end(), [](const s_trickler& t) {
            return t.socket->state() == QAbstractSocket::ConnectedState && t.sent > 0;
        }));
    };
    QTRY_VERIFY_WITH_TIMEOUT(trickling() >= zv_publish::max_connections - 8, 60000);
    // A real request is answered throughout; each one takes the place of a trickling connection.
    for (int i = 0; i < 20; ++i) {
        const s_reply reply = http(p.port, "GET /index.html HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 10000);
        QVERIFY2(reply.complete && reply.head.startsWith("HTTP/1.1 200 OK"),
                 qPrintable(QStringLiteral("request %1: ").arg(i) + QString::fromLatin1(reply.head)));
    }
    drip.stop();
    QVERIFY2(reopened > 0, "the real requests took the places of trickling connections");
}

void test_publish::refuses_a_100_mb_form_as_its_length_shows()
{
    zv_dialog_answers answers;
    publishing p;
    p.editor->publish(pub_preview_content, QString(), p.recording);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(p.url_file()), 120000);
    QTRY_VERIFY_WITH_TIMEOUT(!p.running(), 20000);
    // The largest form an attempt may post is taken; one byte more is refused.
    const QByteArray head = "POST / HTTP/1.1\r\nContent-Length: ";
    const QByteArray start = "cmd=q0.html&zvend=1&zvdata=";
    QByteArray largest = start + QByteArray(zv_publish::max_form_bytes - start.size(), 'a');
    const s_reply taken =
        http(p.port, head + QByteArray::number(largest.size()) + "\r\n\r\n" + largest, 60000);
    QVERIFY(taken.complete && taken.head.startsWith("HTTP/1.1 200 OK"));
    largest += 'a';
    QVERIFY(exchange(p.port, head + QByteArray::number(largest.size()) + "\r\n\r\n" + largest)
                .reply.startsWith("HTTP/1.1 413 "));
    largest.clear();

    // 100 MB with its "zvend": refused before the body is read, and the editor answers others meanwhile.
    const qint64 size = 100LL * 1000 * 1000;
    QTcpSocket large;
    large.connectToHost(QHostAddress::LocalHost, p.port);
    QVERIFY(large.waitForConnected(5000));
    large.write(head + QByteArray::number(size) + "\r\n\r\n" + start);
    const QByteArray chunk(1 << 20, 'a');
    QByteArray got;
    qint64 sent = start.size();
    // The editor runs on this thread: each step lets it read what has arrived and answer.
    while (sent < size && large.state() == QAbstractSocket::ConnectedState && !got.contains("\r\n\r\n")) {
        const QByteArray part = chunk.left(int(qMin<qint64>(chunk.size(), size - sent)));
        large.write(part);
        sent += part.size();
        for (int i = 0; i < 1000 && large.bytesToWrite() > 0 &&
                        large.state() == QAbstractSocket::ConnectedState && !got.contains("\r\n\r\n");
             ++i) {
            QTest::qWait(1);
            got += large.readAll();
        }
    }
    if (large.isOpen())
        got += large.readAll();
    QVERIFY2(got.startsWith("HTTP/1.1 413 "), got.left(60).constData());
    QVERIFY2(sent < size / 2, qPrintable(QString::number(sent)));
    QTRY_COMPARE_WITH_TIMEOUT(large.state(), QAbstractSocket::UnconnectedState, 20000);
    QVERIFY(http(p.port, get("/index.html")).head.startsWith("HTTP/1.1 200 OK"));
    QCOMPARE(p.editor->m_publish->m_individual_result.internal_exam_status, 0);
}

void test_publish::keeps_the_log_short()
{
    zv_dialog_answers answers;
    publishing p;
    p.editor->publish(pub_preview_content, QString(), p.recording);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(p.url_file()), 120000);
    QTRY_VERIFY_WITH_TIMEOUT(!p.running(), 20000);
    const qint64 before = p.log_text().size();
    // A 16 MB path: refused with its head, and not written.
    QVERIFY(exchange(p.port, "GET /" + QByteArray(16 << 20, 'b') + " HTTP/1.1\r\n\r\n")
                .reply.startsWith("HTTP/1.1 431 "));
    // A long path that fits the head: cut short in the log.
    const QByteArray path = "/" + QByteArray(10000, 'c');
    QVERIFY(http(p.port, get(QString::fromLatin1(path))).head.startsWith("HTTP/1.1 404"));
    QString log = p.log_text();
    QVERIFY(log.size() - before < 1000);
    QVERIFY(log.contains("did not possess: /ccc"));
    QVERIFY(log.contains("... (10001 characters)"));
    // The same line again and again is counted, not repeated.
    for (int i = 0; i < 30; ++i)
        QVERIFY(http(p.port, get("/missing.html")).head.startsWith("HTTP/1.1 404"));
    QVERIFY(http(p.port, get("/other.html")).head.startsWith("HTTP/1.1 404"));
    // The count is written when another line comes (or a periodic check finds one waiting).
    log = p.log_text();
    const QString line = QStringLiteral("Build asked for a file it did not possess: /missing.html");
    int written = 0;
    int counted = 0;
    for (const QString& entry : log.split('\n')) {
        const QRegularExpressionMatch repeat =
            QRegularExpression(QStringLiteral("(\\d+) more times: ") + QRegularExpression::escape(line))
                .match(entry);
        if (repeat.hasMatch())
            counted += repeat.captured(1).toInt();
        else if (entry.contains(line))
            ++written;
    }
    QCOMPARE(written, 1);
    QCOMPARE(counted, 29);
    QVERIFY(log.size() - before < 3000);
}

QTEST_MAIN(test_publish)
#include "test_publish.moc"
