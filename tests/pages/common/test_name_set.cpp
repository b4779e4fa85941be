// The create runs' flat name set against QSet: every name inserted is found, no other is, however the
// names begin one another, repeat or make the table grow; and the queue that lets go of large
// containers a slice per turn of the event loop.
#include <QSet>
#include <QTest>

#include "zv_name_set.h"
#include "zv_release_slices.h"

class test_name_set : public QObject
{
    Q_OBJECT

private slots:
    void finds_what_was_inserted_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("reserved");
        QTest::newRow("none") << QStringList() << 0;
        QTest::newRow("the empty name") << QStringList{""} << 0;
        QTest::newRow("names that begin one another")
            << QStringList{"ab", "abc", "a", "abcd", "b", "bc", ""} << 0;
        QTest::newRow("repeated names") << QStringList{"x", "y", "x", "x", "y"} << 2;
        QStringList many;
        for (int i = 0; i < 3000; ++i)
            many << QStringLiteral("account %1").arg(i % 2500);
        QTest::newRow("growing past its slots") << many << 0;
        QTest::newRow("reserved for fewer") << many << 10;
        QTest::newRow("reserved for all") << many << 3000;
    }
    void finds_what_was_inserted()
    {
        QFETCH(QStringList, names);
        QFETCH(int, reserved);
        zv_name_set set;
        QVERIFY(!set.contains(QStringLiteral("absent")));
        set.reserve(reserved);
        QSet<QString> expected;
        for (const QString& name : qAsConst(names)) {
            QCOMPARE(set.contains(name), expected.contains(name));
            set.insert(name);
            expected.insert(name);
        }
        QCOMPARE(set.size(), expected.size());
        for (const QString& name : qAsConst(names))
            QVERIFY2(set.contains(name), qPrintable(name));
        for (const char* other : {"absent", "account 2500", "abcde", "account", " ab", "AB"})
            QCOMPARE(set.contains(QString(other)), expected.contains(QString(other)));
    }

    // More than a slice goes over several turns, never more than a slice in one; a container that
    // shares its elements, or a small one, goes at once.
    void lets_go_a_slice_per_turn()
    {
        zv_release_slices::set_slice_elements(5);
        QVector<QString> rows;
        for (int i = 0; i < 23; ++i)
            rows << QString::number(i);
        QSet<QString> names(rows.begin(), rows.end());
        QVector<QString> twin = rows;
        zv_release_slices::let_go(std::move(twin));
        zv_release_slices::let_go(QVector<QString>{"a", "b"});
        QCOMPARE(zv_release_slices::waiting_elements(), 0);
        zv_release_slices::let_go(std::move(rows));
        zv_release_slices::let_go(std::move(names));
        QCOMPARE(zv_release_slices::waiting_elements(), 46);
        int turns = 0;
        for (int before = 46; before > 0 && turns < 100; ++turns) {
            QCoreApplication::processEvents();
            const int after = zv_release_slices::waiting_elements();
            QVERIFY2(before - after <= 5 && before - after > 0, qPrintable(QString::number(after)));
            before = after;
        }
        QCOMPARE(turns, 10);
        zv_release_slices::set_slice_elements(5000);
    }
};

QTEST_MAIN(test_name_set)
#include "test_name_set.moc"
