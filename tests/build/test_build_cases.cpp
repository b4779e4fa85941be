// Builds each case folder under cases/ with the real program and the marker-only template set, and
// compares the file list, screens_info and the chosen pages with the folder's expected files; then
// marks the case's attempts with the marking engine on the built screens_info. A case folder holds:
//   start.txt              the fields of the "start" message ("__case__" stands for the folder)
//   style/                 the visual style's folder, when the case has one
//   expected_files.txt     the built file names, one a line
//   expected/<name>        built files compared byte for byte (control_data.zvc deciphered)
//   expected_log.txt       lines the program's log must hold
//   marking.txt            <attempt> elements: <record> (the attempt), <result> (the player's answer
//                          data) and <expect> (fields of the final result)
// ZV_BUILD_WRITE_CASES=1 writes what the program built into the expected files present.
#include "build_harness.h"
#include "zv_exam_calc.h"
#include "zv_local_message.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString cases_folder = QStringLiteral(ZV_SOURCE_DIR "/tests/build/cases/");

QByteArray read_bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write_bytes(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(data);
}

QString input_text(const QString& path)
{
    QString text = QString::fromUtf8(read_bytes(path));
    if (text.endsWith(QLatin1Char('\n'))) {
        text.chop(1);
    }
    return text;
}

} // namespace

class test_build_cases : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR "/bin")); }

    void builds_case_folder_data()
    {
        QTest::addColumn<QString>("folder");
        const QStringList names = QDir(cases_folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        QVERIFY(!names.isEmpty());
        for (const QString& name : names) {
            QTest::newRow(qPrintable(name)) << cases_folder + name + QLatin1Char('/');
        }
    }

    void builds_case_folder()
    {
        QFETCH(QString, folder);
        QString start = input_text(folder + QStringLiteral("start.txt"));
        start.replace(QLatin1String("__case__"), folder.chopped(1));
        build_and_compare(folder, start, qEnvironmentVariableIntValue("ZV_BUILD_WRITE_CASES") == 1);
    }

    // A value that holds the message's tags (an imported screen file, a station's record or settings, a
    // style folder's raw style.txt or its path) or a screen that holds the screen separator arrives whole,
    // and the case builds the pages it builds without them. Written as the editor writes it, every plain
    // value reads as the case's own text.
    void builds_the_same_pages_whatever_the_fields_hold_data() { builds_case_folder_data(); }

    void builds_the_same_pages_whatever_the_fields_hold()
    {
        QFETCH(QString, folder);
        const QString start = input_text(folder + QStringLiteral("start.txt"));
        QList<QPair<QString, QString>> fields;
        zv_local_message::walk_fields(zv_string(start), 0, [&fields](const QString& name, QString value) {
            fields.append({name, std::move(value)});
            return true;
        });
        QString plain;
        for (const auto& field : fields) {
            zv_local_message::append_field(plain, field.first, field.second);
        }
        QString case_text = start;
        while (case_text.endsWith(QLatin1Char('\n')))
            case_text.chop(1);
        QCOMPARE(plain, case_text);

        // The closing tag of every field of the start message and of the build's answer, each with a
        // forged value after it, and a marked one.
        QString tags = QStringLiteral("<zv_note>zvv66qk zvv66qk1q</zv_all_files zvm1>");
        for (const char* name : {"cmd", "zv_all_files", "zv_content_record", "style_folder", "style_settings",
                                 "database_settings", "specification", "publish_type", "content_version",
                                 "all_pack_files", "pack_zv287files", "edit_46files", "all_zv792files"}) {
            const QString tag = QLatin1String(name);
            tags += "</" + tag + "><" + tag + ">" + (tag == "cmd" ? "close_down" : "7") + "</" + tag + ">";
        }
        tags += QStringLiteral("</zv_note>");
        // The style folder's path holds them too.
        QTemporaryDir root;
        const QString style =
            root.path() + QStringLiteral("/a</style_folder><publish_type>7</publish_type>/");
        QVERIFY(QDir().mkpath(style));
        for (const QString& name : QDir(folder + QStringLiteral("style")).entryList(QDir::Files)) {
            QVERIFY(QFile::copy(folder + QStringLiteral("style/") + name, style + name));
        }
        QString marked = QStringLiteral("<cmd>start</cmd>");
        for (auto& field : fields) {
            QString& value = field.second;
            // Before each text, where a field cut short loses the text; the record's in an element that
            // stays out of the published copy of it.
            if (field.first == QLatin1String("zv_all_files")) {
                QStringList screens = zv_local_message::split_screens(value);
                // Within each screen too, where a screen split in two loses its objects.
                for (QString& screen : screens) {
                    const int zvid_end = screen.indexOf(QLatin1String("</zvid>"));
                    if (zvid_end >= 0)
                        screen.insert(zvid_end + 7, tags);
                    screen.prepend(tags);
                }
                value = zv_local_message::screen_list_each_ended(screens);
                QCOMPARE(value.startsWith(QLatin1String("zvv66qk2q")), !screens.isEmpty());
            } else if (field.first == QLatin1String("zv_content_record")) {
                value.prepend("<lend_settings>" + tags + "</lend_settings>");
            } else if (field.first == QLatin1String("style_folder")) {
                value.replace(QLatin1String("__case__/style/"), style);
            } else if (!value.isEmpty() && field.first != QLatin1String("publish_type") &&
                       field.first != QLatin1String("content_version")) {
                value.prepend(tags);
            }
            value.replace(QLatin1String("__case__"), folder.chopped(1));
            const int written = marked.size();
            zv_local_message::append_field(marked, field.first, value);
            // A value that holds its closing tag goes marked, past the marked tag it holds.
            const QString closing = "</" + field.first + ">";
            QCOMPARE(marked.mid(written).startsWith("<" + field.first + ">"), !value.contains(closing));
            if (value.contains(closing))
                QVERIFY(marked.mid(written).startsWith(
                    "<" + field.first +
                    (field.first == QLatin1String("zv_all_files") ? " zvm2>" : " zvm1>")));
        }
        build_and_compare(folder, marked.mid(QStringLiteral("<cmd>start</cmd>").size()), false);
    }

private:
    // Builds the start fields with the real program and compares what it built with the case's expected
    // files, or writes them.
    void build_and_compare(const QString& folder, const QString& start, bool writing)
    {
        build_harness editor(QStringLiteral(ZV_SOURCE_DIR "/tests/build/templates"));
        editor.start(QStringList(), {QStringLiteral("ZV_BUILD_RANDOM_SEED=7")});
        QVERIFY(editor.wait_for(QStringLiteral("build_ready"), 60000));
        editor.send(QStringLiteral("<cmd>start</cmd>") + start);
        QVERIFY(editor.wait_for(QStringLiteral("build_finished"), 60000));
        const built_files files = build_harness::files_of(*editor.last(QStringLiteral("build_finished")));

        QString names;
        QHash<QString, QByteArray> by_name;
        for (const auto& file : files) {
            names += file.first + QLatin1Char('\n');
            QVERIFY2(!file.first.contains(QLatin1String("..")) && !file.first.startsWith(QLatin1Char('/')),
                     qPrintable(file.first));
            by_name.insert(file.first, file.second);
        }
        if (by_name.contains(QStringLiteral("control_data.zvc"))) {
            by_name[QStringLiteral("control_data.zvc")] =
                editor.m_cipher.decrypt_to_string(by_name.value(QStringLiteral("control_data.zvc"))).toUtf8();
        }
        const QString expected_folder = folder + QStringLiteral("expected/");
        QDirIterator expected(expected_folder, QDir::Files, QDirIterator::Subdirectories);
        if (writing) {
            write_bytes(folder + QStringLiteral("expected_files.txt"), names.toUtf8());
            while (expected.hasNext()) {
                const QString path = expected.next();
                write_bytes(path, by_name.value(path.mid(expected_folder.size())));
            }
        } else {
            QCOMPARE(names, QString::fromUtf8(read_bytes(folder + QStringLiteral("expected_files.txt"))));
            while (expected.hasNext()) {
                const QString path = expected.next();
                const QString name = path.mid(expected_folder.size());
                QVERIFY2(by_name.contains(name), qPrintable(name));
                QCOMPARE(QString::fromUtf8(by_name.value(name)), QString::fromUtf8(read_bytes(path)));
            }
        }
        for (const QString& line : input_text(folder + QStringLiteral("expected_log.txt"))
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            QVERIFY2(editor.log_text().contains(line), qPrintable(line));
        }
        mark_attempts(folder, zv_string(QString::fromUtf8(by_name.value(QStringLiteral("screens_info")))));
        editor.send(QStringLiteral("<cmd>close_down</cmd>"));
        QCOMPARE(editor.wait_exit(20000), 0);
    }

    // Marks each attempt of the case with the built screen data: what the build writes, the
    // marking engine reads.
    void mark_attempts(const QString& folder, const zv_string& screens_info)
    {
        const zv_string attempts(input_text(folder + QStringLiteral("marking.txt")));
        long long position = 0;
        for (;;) {
            const zv_string attempt_data(attempts.get_from_list(position, QStringLiteral("attempt")));
            if (attempt_data.is_empty()) {
                break;
            }
            const QString label = attempt_data.get_string(QStringLiteral("label"));
            zv_exam_calc engine(nullptr);
            s_individual_result attempt;
            engine.populate_result(attempt, attempt_data.get_string(QStringLiteral("record")));
            attempt.screens_info = screens_info;
            attempt.result = zv_string(attempt_data.get_string(QStringLiteral("result")));
            engine.calc_result(false, attempt, s_user_details());
            const zv_string expect(attempt_data.get_string(QStringLiteral("expect")));
            static const QRegularExpression tag(QStringLiteral("<([a-z_]+)>"));
            auto match = tag.globalMatch(expect.m_text);
            QVERIFY2(match.hasNext(), qPrintable(label));
            while (match.hasNext()) {
                const QString key = match.next().captured(1);
                QVERIFY2(attempt.final_result.get_string(key) == expect.get_string(key),
                         qPrintable(label + QStringLiteral(": ") + key + QStringLiteral(" is ") +
                                    attempt.final_result.get_string(key)));
            }
        }
    }
};

QTEST_GUILESS_MAIN(test_build_cases)
#include "test_build_cases.moc"
