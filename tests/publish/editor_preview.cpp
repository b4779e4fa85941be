// The real content editor as the browser test's preview server: a fixture content (start.txt of a
// browser fixture folder) loaded into the editor's screens table, published as a whole-content preview
// by the editor itself (real bin/zv4build, a recording script as the chosen browser), then served and
// marked by the editor's own loopback server. Speaks the browser test's lines: "URL <address>" once
// the browser was started, "POSTED <answers>" and "FINAL <final result>" for each marked attempt, and
// "MISSING <log line>" for every built file a page asked for that the build did not make.
//
// Usage: zv_editor_preview <fixture folder>
#include "../common/zv_test_home.h"
#include "zv_edit.h"
#include "zv_modal.h"
#include "zv_screen_tree.h"
#include "zv_string.h"
#include "zv_table.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

QString read_text(const QString& path)
{
    QFile file(path);
    QString text = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

void say(const QString& line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

QString item(const QString& tag, const QString& value)
{
    return "<" + tag + ">" + value + "</" + tag + ">";
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The progress dialog is the only window; its closing must not end the server.
    app.setQuitOnLastWindowClosed(false);
    if (argc < 2) {
        say(QStringLiteral("ERROR usage: zv_editor_preview <fixture folder>"));
        return 2;
    }
    const QString fixture = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QTemporaryDir home;
    QTemporaryDir database;
    QTemporaryDir work;
    zv_test_point_home(home.path());
    QDir().mkpath(home.path() + "/data/Zovira/logs");
    const QString log_path = home.path() + "/data/Zovira/logs/editor.log";
    QFile(log_path).open(QIODevice::WriteOnly);
    QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR "/bin"));
    // Every question of the checks is answered Yes; no dialog and no desktop link is ever opened.
    zv_modal::set_handler([](const s_modal_request&) {
        s_modal_answer answer;
        answer.button = QMessageBox::Yes;
        return answer;
    });

    // The installation's default style, copied: measuring its images writes its settings file.
    const QString style = work.path() + "/style/";
    QDir().mkpath(style);
    const QString installed = QStringLiteral(ZV_SOURCE_DIR "/resources/pdb/styles/zovira_default/");
    for (const QString& name : QDir(installed).entryList(QDir::Files))
        QFile::copy(installed + name, style + name);
    QString results_template =
        read_text(QStringLiteral(ZV_SOURCE_DIR "/resources/results/results_template_t1.txt"));
    results_template.replace(QLatin1Char('\n'), QLatin1String("zv44return67"));
    QString text = read_text(fixture + "/start.txt");
    text.replace(QLatin1String("__results_template__"), results_template);
    const zv_string start(text);

    zv_string specification;
    specification.load_file(QStringLiteral(ZV_BINARY_DIR "/Resources/specification.txt"));
    // The fixture's player and result texts come first, so that the pages read as the test expects.
    const QString texts = "<application_title>Zovira Editor</application_title>" +
                          start.get_string(QStringLiteral("specification")) + specification.m_text;
    const QString folder = database.path() + "/";
    auto table =
        std::make_unique<zv_table>(nullptr, folder + "content_edit", 100, "screen", enc_plain, false);
    const zv_string record(start.get_string(QStringLiteral("zv_content_record")));
    const QString content_id = record.get_string(QStringLiteral("zvid"));
    for (const QString& screen : start.get_string(QStringLiteral("zv_all_files"))
                                     .split(QStringLiteral("zvv66qk"), Qt::SkipEmptyParts))
        if (!screen.trimmed().isEmpty())
            table->amend_record(screen + item("content_id", content_id) + item("status", "1"));

    zv_edit editor(nullptr, texts, QString());
    editor.resize(1200, 800);
    editor.update_live_controls(false);
    editor.update_settings(user_super_user,
                           item("zvid", "u-1") + item("first_name", "Test") + item("last_name", "Candidate"),
                           item("db_path", folder) + start.get_string(QStringLiteral("database_settings")),
                           table.get(), {"zv_special_template", content_id});
    editor.m_build_program = QStringLiteral(ZV_BINARY_DIR "/bin/zv4build");
    editor.m_texts.set(QStringLiteral("local_preview_port"), QStringLiteral("0"));
    editor.m_style.style_folder = style;
    editor.m_style.style_settings.load_file(style + "style.txt");
    editor.display_versions_and_questions(record.m_text);
    editor.m_tree->setCurrentItem(editor.m_tree->topLevelItem(0));
    QObject::connect(&editor, &zv_edit::check_for_content_save, &editor,
                     [e = &editor]() { QTimer::singleShot(0, e, [e]() { e->publish(); }); });
    QObject::connect(&editor, &zv_edit::msg_display, &editor, [](const QString& message) {
        if (!message.isEmpty())
            say(QStringLiteral("MESSAGE ") + message);
    });
    const QString recording = work.path() + "/browser.sh";
    {
        QFile script(recording);
        script.open(QIODevice::WriteOnly);
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + work.path().toUtf8() + "/url.txt\"\n");
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    // Port 0 is no port: a free one of this machine is taken for the run.
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        editor.m_texts.set(QStringLiteral("local_preview_port"), QString::number(probe.serverPort()));
    }
    editor.publish(pub_preview_content, QString(), recording);

    bool announced = false;
    QString last_final;
    int log_seen = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        if (!announced && QFile::exists(work.path() + "/url.txt")) {
            const QString url = read_text(work.path() + "/url.txt").trimmed();
            if (!url.isEmpty()) {
                announced = true;
                say(QStringLiteral("URL ") + url);
            }
        }
        const QString final_result = editor.m_individual_result.final_result.m_text;
        if (!final_result.isEmpty() && final_result != last_final) {
            last_final = final_result;
            say(QStringLiteral("POSTED ") +
                QString(editor.m_individual_result.result.m_text).replace('\n', ' '));
            say(QStringLiteral("FINAL ") + QString(final_result).replace('\n', ' '));
        }
        const QString log = read_text(log_path);
        for (const QString& line : log.mid(log_seen).split('\n'))
            if (line.contains(QLatin1String("did not possess")))
                say(QStringLiteral("MISSING ") + line);
        log_seen = log.size();
    });
    poll.start(50);
    return app.exec();
}
