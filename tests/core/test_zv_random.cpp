// The shared random source: range, scaling, seeding and the generator that tests put in its place.
#include "zv_random.h"

#include <QtTest>

// Tests can replace the shared source with a generator of their own, which turns the scaling into
// plain arithmetic with known results.
class test_zv_random : public QObject
{
    Q_OBJECT

private slots:
    // The generator is shared by the whole program. Resetting it after each test, even a failed
    // one, keeps a fixed number from leaking into the next.
    void cleanup() { zv_random::set_generator(nullptr); }

    void stays_below_two_to_the_31()
    {
        for (int i = 0; i < 1000; ++i) {
            QVERIFY(zv_random::generate() < 0x80000000u);
        }
        // The limit holds for a replaced generator too: of 0xffffffff only the lower 31 bits
        // remain.
        zv_random::set_generator([] { return 0xffffffffu; });
        QCOMPARE(zv_random::generate(), 0x7fffffffu);
    }

    void scales_to_a_bound_data()
    {
        QTest::addColumn<quint32>("raw");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("expected");
        QTest::newRow("zero") << 0u << 10 << 0;
        // The bound is scaled as raw * n / 2^31, rounded down: 0x40000000 is 2^30, so 10 gives 5.
        QTest::newRow("half") << 0x40000000u << 10 << 5;
        QTest::newRow("top") << 0x7fffffffu << 10 << 9;
        // The product is far beyond 32 bits and needs a wider type. The result stays one below the
        // bound.
        QTest::newRow("large bound") << 0x7fffffffu << 2000000000 << 1999999999;
        QTest::newRow("no bound") << 0x7fffffffu << 0 << 0;
        QTest::newRow("negative bound") << 5u << -3 << 0;
    }
    void scales_to_a_bound()
    {
        QFETCH(quint32, raw);
        QFETCH(int, n);
        QFETCH(int, expected);
        zv_random::set_generator([raw] { return raw; });
        QCOMPARE(zv_random::bounded(n), expected);
    }

    void seed_repeats_a_sequence()
    {
        zv_random::seed(42);
        QList<quint32> first;
        for (int i = 0; i < 5; ++i) {
            first << zv_random::generate();
        }
        zv_random::seed(42);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(zv_random::generate(), first.at(i));
        }
        zv_random::seed(43);
        // Different seeds may agree on one number by chance, so the test fails only when two in a
        // row agree.
        QVERIFY(zv_random::generate() != first.at(0) || zv_random::generate() != first.at(1));
    }

    void null_generator_restores_own_source()
    {
        zv_random::set_generator([] { return 7u; });
        QCOMPARE(zv_random::generate(), 7u);
        zv_random::set_generator(nullptr);
        bool varied = false;
        const quint32 first = zv_random::generate();
        // Tries up to ten more numbers, as a single repeat would not prove that the fixed
        // generator is still in place.
        for (int i = 0; i < 10 && !varied; ++i) {
            varied = zv_random::generate() != first;
        }
        QVERIFY(varied);
    }
};

QTEST_GUILESS_MAIN(test_zv_random)
#include "test_zv_random.moc"
