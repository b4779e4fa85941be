// Marks each case folder under cases/ in the preview and as a pre-publish check. A case folder holds:
//   screen.txt                 the screen data
//   answers.txt                the answer script, one step a line:
//                                select <id> | true <id> | false <id> | choose <id> <index> |
//                                type <id> <text> | drop <id> <target id or nothing> | reset <tab> |
//                                options <show_ticks> <mode> <overall> <feedback_rules>
//   expected_results.html      the preview's results text
//   expected_warnings.txt      the pre-publish warnings text
//   expected_keys.txt          "maximum_score", "minimum_score", "published_selections" after the check
// ZV_PREVIEW_WRITE_CASES=1 writes what the screen produced into the expected files, for a new case.
#include "../screen/zv_screen_recorder.h"
#include "zv_preview_case.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

const QString cases_folder = QStringLiteral(ZV_SOURCE_DIR "/tests/preview/cases/");

QString read_text(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString input_text(const QString& path)
{
    QString text = read_text(path);
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

void write_text(const QString& path, const QString& text)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(text.toUtf8());
}

QString keys_of(const zv_screen& screen)
{
    QStringList lines;
    for (const char* key : {"maximum_score", "minimum_score", "published_selections"})
        lines.append(QLatin1String(key) + QLatin1Char('=') +
                     screen.m_working_data.get_string(QLatin1String(key)));
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace

class test_preview_cases : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { register_fake_kinds(); }

    void marks_case_folder_data()
    {
        QTest::addColumn<QString>("folder");
        const QStringList names = QDir(cases_folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        QVERIFY(!names.isEmpty());
        for (const QString& name : names)
            QTest::newRow(qPrintable(name)) << cases_folder + name + QLatin1Char('/');
    }

    void marks_case_folder()
    {
        QFETCH(QString, folder);
        const QString texts = input_text(QStringLiteral(ZV_SOURCE_DIR "/tests/preview/texts.txt"));
        zv_screen_recorder r(input_text(folder + QStringLiteral("screen.txt")), texts);
        r.preview_scene.setSceneRect(0, 0, 800, 600);
        r.edit_scene.setSceneRect(0, 0, 800, 600);
        r.screen->select(true);
        r.screen->reset_call(tab_preview);
        s_options options;
        answer(*r.screen, input_text(folder + QStringLiteral("answers.txt")), options);
        const QString results = r.screen->mark_call(options.show_ticks, options.mode, options.overall,
                                                    options.feedback_rules, false);
        const QStringList queued = r.changes;
        const QString warnings = r.screen->mark_call(false, ps_none, false, false, true);
        const QString keys = keys_of(*r.screen);
        // Marking queues nothing: the keys go into the working data for the build program only.
        QCOMPARE(r.changes, queued);
        QVERIFY(queued.isEmpty() || !queued.join(QString()).contains(QLatin1String("maximum_score")));
        if (qEnvironmentVariableIntValue("ZV_PREVIEW_WRITE_CASES") == 1) {
            write_text(folder + QStringLiteral("expected_results.html"), results + QLatin1Char('\n'));
            write_text(folder + QStringLiteral("expected_warnings.txt"), warnings);
            write_text(folder + QStringLiteral("expected_keys.txt"), keys);
            return;
        }
        QCOMPARE(results + QLatin1Char('\n'), read_text(folder + QStringLiteral("expected_results.html")));
        QCOMPARE(warnings, read_text(folder + QStringLiteral("expected_warnings.txt")));
        QCOMPARE(keys, read_text(folder + QStringLiteral("expected_keys.txt")));
    }
};

QTEST_MAIN(test_preview_cases)
#include "test_preview_cases.moc"
