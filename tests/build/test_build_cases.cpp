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

#include <QDir>
#include <QFile>
#include <QRegularExpression>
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
        const bool writing = qEnvironmentVariableIntValue("ZV_BUILD_WRITE_CASES") == 1;
        build_harness editor(QStringLiteral(ZV_SOURCE_DIR "/tests/build/templates"));
        editor.start(QStringList(), {QStringLiteral("ZV_BUILD_RANDOM_SEED=7")});
        QVERIFY(editor.wait_for(QStringLiteral("build_ready"), 20000));
        QString start = input_text(folder + QStringLiteral("start.txt"));
        start.replace(QLatin1String("__case__"), folder.chopped(1));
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

private:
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
