// The change feed handed on in slices: a small batch at once, a large one a slice per turn of the event
// loop, every entry once and in order, later batches behind earlier ones, nothing after a clear, and
// nothing while held; a mark runs behind what waits.
#include <QTest>

#include "zv_feed_slices.h"

class test_feed_slices : public QObject
{
    Q_OBJECT

private slots:
    void hands_on_large_batches_in_order_a_slice_per_turn()
    {
        QList<QStringList> slices;
        zv_feed_slices feed([&](const QStringList& types, const QStringList& entries) {
            QCOMPARE(types.size(), entries.size());
            slices << entries;
        });
        const auto batch = [](int first, int count) {
            QStringList entries;
            for (int i = first; i < first + count; ++i)
                entries << QString::number(i);
            return entries;
        };
        const auto types = [](int count) { return QStringList(QVector<QString>(count, "users").toList()); };

        feed.add(types(3), batch(0, 3));
        QCOMPARE(slices.size(), 1);

        const int large = 2 * zv_feed_slices::slice_entries + 7;
        feed.add(types(large), batch(3, large));
        QCOMPARE(slices.size(), 1);
        // A small batch behind a large one waits its turn.
        feed.add(types(2), batch(3 + large, 2));
        QVERIFY(feed.waiting());
        QCoreApplication::processEvents();
        QCOMPARE(slices.size(), 2);
        QCOMPARE(slices.last().size(), zv_feed_slices::slice_entries);
        QTRY_VERIFY_WITH_TIMEOUT(!feed.waiting(), 20000);
        QStringList all;
        for (const QStringList& slice : qAsConst(slices)) {
            QVERIFY(slice.size() <= zv_feed_slices::slice_entries);
            all << slice;
        }
        QCOMPARE(all, batch(0, 3 + large + 2));

        slices.clear();
        feed.add(types(large), batch(0, large));
        feed.clear();
        QTest::qWait(20);
        QVERIFY(slices.isEmpty());
    }

    // While held, even a small batch waits and a slice under way goes no further; let go, they come in
    // order, one slice per turn as before.
    void holds_every_batch_until_let_go()
    {
        QStringList all;
        zv_feed_slices feed([&](const QStringList&, const QStringList& entries) { all << entries; });
        const QStringList large(QVector<QString>(zv_feed_slices::slice_entries + 1, "a").toList());
        feed.add(large, large);
        feed.hold(true);
        QVERIFY(feed.held());
        feed.add({"users"}, {"b"});
        for (int turn = 0; turn < 20; ++turn)
            QCoreApplication::processEvents();
        QVERIFY(all.isEmpty());
        feed.hold(false);
        QVERIFY(all.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!feed.waiting(), 20000);
        QCOMPARE(all, large + QStringList{"b"});
    }

    // A word that must follow what the feed holds (a page told the station's log has been read) comes
    // behind every slice waiting, at once when none waits, and not at all after a clear.
    void runs_a_mark_after_the_slices_waiting()
    {
        QStringList seen;
        zv_feed_slices feed([&](const QStringList&, const QStringList& entries) { seen << entries.last(); });
        feed.after_waiting([&] { seen << "mark"; });
        QCOMPARE(seen, QStringList{"mark"});

        seen.clear();
        const QStringList large(QVector<QString>(2 * zv_feed_slices::slice_entries, "a").toList());
        feed.add(large, large);
        feed.after_waiting([&] { seen << "mark"; });
        feed.add({"users"}, {"b"});
        QVERIFY(seen.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!feed.waiting(), 20000);
        QCOMPARE(seen, (QStringList{"a", "a", "mark", "b"}));

        seen.clear();
        feed.add(large, large);
        feed.after_waiting([&] { seen << "mark"; });
        feed.clear();
        QTest::qWait(20);
        QVERIFY(seen.isEmpty());
    }
};

QTEST_MAIN(test_feed_slices)
#include "test_feed_slices.moc"
