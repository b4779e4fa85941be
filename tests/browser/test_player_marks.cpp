// The field marking table that the player's script is held to as well (player_marks_test.js): the
// marking engine gives each case its mark, so the two sides cannot drift apart unnoticed.
#include "zv_exam_calc_run.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

class test_player_marks : public QObject
{
    Q_OBJECT

private slots:
    void engine_marks_each_field_case_data()
    {
        QTest::addColumn<QJsonObject>("row");
        QFile file(QStringLiteral(ZV_SOURCE_DIR "/tests/browser/field_cases.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonArray rows = QJsonDocument::fromJson(file.readAll()).array();
        QVERIFY(!rows.isEmpty());
        for (const QJsonValue& row : rows) {
            QTest::newRow(qPrintable(row.toObject().value(QStringLiteral("case")).toString()))
                << row.toObject();
        }
    }

    void engine_marks_each_field_case()
    {
        QFETCH(QJsonObject, row);
        QList<int> marks;
        for (const QJsonValue& mark : row.value(QStringLiteral("marks")).toArray()) {
            marks.append(mark.toInt());
        }
        // The player's script holds the correct answers as typed; the engine reads them from the results
        // text, where the build writes them in the stored form.
        QStringList correct;
        for (const QJsonValue& answer : row.value(QStringLiteral("correct")).toArray()) {
            correct.append(zv_string::stored_text(answer.toString()));
        }
        // A row with its posted form is marked as the engine reads the posted answer.
        const QString answer =
            row.contains(QStringLiteral("posted"))
                ? zv_marking::decode_answers(row.value(QStringLiteral("posted")).toString()).value(0)
                : row.value(QStringLiteral("answer")).toString();
        const s_field_mark result =
            zv_marking::field_mark(row.value(QStringLiteral("type")).toInt(), answer, marks, correct);
        QCOMPARE(result.mark, row.value(QStringLiteral("mark")).toInt());
    }
};

QTEST_GUILESS_MAIN(test_player_marks)
#include "test_player_marks.moc"
