// Marks each case folder under cases/ and compares the final result record, the results texts, the
// attempt's state and the log entries with the folder's expected files. A case folder holds:
//   attempt.txt      exam record of the attempt (read with populate_result); may add <timed_out>1</timed_out>
//                    and <user_zvid> for the call itself
//   screens_info.txt published screen data;  result.txt  the player's answer data
//   expected_final_result.txt, expected_results_text.txt, expected.txt (return value, status, lists, log)
// ZV_MARKING_WRITE_CASES=1 writes what the engine produced into the expected files, for a new case.
#include "marking_log.h"
#include "zv_exam_calc.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

const QString cases_folder = QStringLiteral(ZV_SOURCE_DIR "/tests/marking/cases/");

QString read_text(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

void write_text(const QString& path, const QString& text)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(text.toUtf8());
}

// A case's input files end with the editor's line break; the data themselves do not.
QString input_text(const QString& path)
{
    QString text = read_text(path);
    if (text.endsWith(QLatin1Char('\n'))) {
        text.chop(1);
    }
    return text;
}

QString results_texts(const s_individual_result& attempt)
{
    return QStringLiteral("== preparation\n") + attempt.results_text_preparation +
           QStringLiteral("\n== passed\n") + attempt.results_text_passed + QStringLiteral("\n== failed\n") +
           attempt.results_text_failed + QStringLiteral("\n");
}

QString state_of(const s_individual_result& attempt, const QString& returned, const QStringList& log)
{
    zv_string state;
    state.set(QStringLiteral("return"), returned);
    state.set(QStringLiteral("internal_exam_status"), QString::number(attempt.internal_exam_status));
    state.set(QStringLiteral("failed_screen_list"), attempt.failed_screen_list);
    state.set(QStringLiteral("ruid"), attempt.ruid);
    state.set(QStringLiteral("end_time"), QString::number(attempt.end_time));
    state.set(QStringLiteral("try_again_original_failed_screen_list"),
              attempt.try_again_original_failed_screen_list);
    // The copy is taken before the times are written, so it is the start of the final result.
    state.set(
        QStringLiteral("try_again_copy_matches"),
        !attempt.try_again_original_final_result.is_empty() &&
                attempt.final_result.m_text.startsWith(attempt.try_again_original_final_result.m_text) &&
                attempt.try_again_original_results_text_failed == attempt.results_text_failed &&
                attempt.try_again_original_results_text_passed == attempt.results_text_passed &&
                attempt.try_again_original_results_text_preparation == attempt.results_text_preparation &&
                attempt.try_again_original_result.m_text == attempt.result.m_text
            ? QStringLiteral("1")
            : QStringLiteral("0"));
    state.set(QStringLiteral("log"), log.join(QLatin1Char('\n')));
    return state.m_text;
}

} // namespace

class test_marking_cases : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { use_temporary_home(); }

    void marks_case_folder_data()
    {
        QTest::addColumn<QString>("folder");
        const QStringList names = QDir(cases_folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        QVERIFY(!names.isEmpty());
        for (const QString& name : names) {
            QTest::newRow(qPrintable(name)) << cases_folder + name + QLatin1Char('/');
        }
    }

    void marks_case_folder()
    {
        QFETCH(QString, folder);
        const zv_string record(input_text(folder + QStringLiteral("attempt.txt")));
        QVERIFY2(!record.is_empty(), "attempt.txt is missing");

        zv_exam_calc engine(nullptr);
        s_individual_result attempt;
        engine.populate_result(attempt, record.m_text);
        attempt.screens_info = zv_string(input_text(folder + QStringLiteral("screens_info.txt")));
        attempt.result = zv_string(input_text(folder + QStringLiteral("result.txt")));
        s_user_details user;
        user.zvid = record.get_string(QStringLiteral("user_zvid"));
        const bool timed_out = record.get_int(QStringLiteral("timed_out")) == 1;

        const marking_log log;
        const QString returned = engine.calc_result(timed_out, attempt, user);
        const QString state = state_of(attempt, returned, log.entries());

        if (qEnvironmentVariableIntValue("ZV_MARKING_WRITE_CASES") == 1) {
            write_text(folder + QStringLiteral("expected_final_result.txt"), attempt.final_result.m_text);
            write_text(folder + QStringLiteral("expected_results_text.txt"), results_texts(attempt));
            write_text(folder + QStringLiteral("expected.txt"), state);
            return;
        }
        QCOMPARE(attempt.final_result.m_text,
                 read_text(folder + QStringLiteral("expected_final_result.txt")));
        QCOMPARE(results_texts(attempt), read_text(folder + QStringLiteral("expected_results_text.txt")));
        QCOMPARE(state, read_text(folder + QStringLiteral("expected.txt")));
    }
};

QTEST_GUILESS_MAIN(test_marking_cases)
#include "test_marking_cases.moc"
