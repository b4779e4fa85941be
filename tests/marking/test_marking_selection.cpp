// The screen selection of an attempt: published lists and their order, and random selections drawn
// through an injected random source.
#include "marking_log.h"
#include "zv_exam_calc.h"
#include "zv_random.h"

#include <QSet>
#include <QtTest>

namespace {

// Builds one category. force is the number of screens taken from it before the general drawing
// starts, and type 1 keeps the category out of the selection. The arg calls fill %1, %2 and %3 in
// turn, so type comes before force, the reverse of the parameter order.
QString cat(const char* s_list, int force = 0, int type = 0)
{
    return QStringLiteral("<cat><cat_name>n</cat_name><cat_type>%1</cat_type><cat_force>%2</cat_force>"
                          "<cat_id>c</cat_id><s_list>%3</s_list></cat>")
        .arg(type)
        .arg(force)
        .arg(QLatin1String(s_list));
}

QString select(const QString& info)
{
    s_individual_result attempt;
    attempt.screens_info = zv_string(info);
    // A leftover value shows that select_screens replaces the list, even when the result is empty.
    attempt.screen_number_list = QStringLiteral("stale");
    zv_exam_calc engine(nullptr);
    engine.select_screens(attempt);
    return attempt.screen_number_list;
}

// Each arg call fills the lowest marker left, and cats goes in before the last call, so category
// text containing something like %1 would receive the random_order value instead.
QString random_selection(int wanted, const char* uncategorised, const QString& cats,
                         bool random_order = false)
{
    return QStringLiteral("<screen_selection_type>1</screen_selection_type><random_select_number>%1"
                          "</random_select_number><non_category_screens>%2</non_category_screens>"
                          "<screen_cats>%3</screen_cats><options_and_buttons><random_order>%4</random_order>"
                          "</options_and_buttons>")
        .arg(wanted)
        .arg(QLatin1String(uncategorised))
        .arg(cats)
        .arg(random_order ? 1 : 0);
}

// Hands out the given numbers in turn (then zeros) and counts the draws.
struct s_script
{
    QList<quint32> values;
    // Goes on counting after the values have run out, so unexpected extra draws show up as well.
    int draws = 0;
};

// The generator keeps a reference to script, which must therefore outlive every draw. The cleanup
// slot takes the generator out again before the next test or row.
void use_script(s_script& script)
{
    zv_random::set_generator([&script]() -> quint32 {
        const quint32 value = script.draws < script.values.size() ? script.values.at(script.draws) : 0;
        ++script.draws;
        return value;
    });
}

// Empty entries are dropped and duplicates merge, so tests that must rule out duplicates also
// compare the length of the plain list.
QSet<QString> as_set(const QString& list)
{
    const QStringList entries = list.split(QLatin1Char(','), Qt::SkipEmptyParts);
    return QSet<QString>(entries.begin(), entries.end());
}

} // namespace

class test_marking_selection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { use_temporary_home(); }
    // Runs after each test and each data row, since a generator set by use_script refers to a
    // local object that is gone by then.
    void cleanup() { zv_random::set_generator(nullptr); }

    void lists_published_screens_data()
    {
        QTest::addColumn<QString>("info");
        QTest::addColumn<QString>("expected");
        QTest::newRow("numeric order between first and last")
            << "<display_first_screens>4</display_first_screens><normal_screens>3,10,0,2</normal_screens>"
               "<display_last_screens>5</display_last_screens>"
            << "4,0,2,3,10,5";
        QTest::newRow("first screens keep their order")
            << "<display_first_screens>9,1</display_first_screens><normal_screens>5</normal_screens>"
            << "9,1,5";
        // Numbers are ordered as text padded to three digits: 007, 1000, 200. The order is numeric
        // up to 999, but 1000 comes before 200.
        QTest::newRow("four digits sort as text") << "<normal_screens>1000,200,7</normal_screens>"
                                                  << "7,1000,200";
        QTest::newRow("empty entries") << "<display_first_screens>,8,,</display_first_screens>"
                                          "<normal_screens>1,,2,</normal_screens><display_last_screens>,"
                                          "</display_last_screens>"
                                       << "8,1,2";
        QTest::newRow("nothing published") << ""
                                           << "";
        // The three parts are joined without removing duplicates: the first screens give 3, the
        // sorted normal screens 1,3.
        QTest::newRow("number in two parts stands twice")
            << "<display_first_screens>3</display_first_screens><normal_screens>3,1</normal_screens>"
            << "3,1,3";
        QTest::newRow("other selection type shows every normal screen")
            << "<screen_selection_type>2</screen_selection_type><random_select_number>1</"
               "random_select_number>"
               "<normal_screens>2,1</normal_screens><non_category_screens>1</non_category_screens>"
            << "1,2";
        // Zero, a negative number and an empty element all select nothing, while the first and
        // last screens are still shown around the gap.
        for (const char* wanted : {"0", "-3", ""}) {
            QTest::newRow(qPrintable(QStringLiteral("random selection of '%1'").arg(QLatin1String(wanted))))
                << "<display_first_screens>0</display_first_screens><screen_selection_type>1</"
                   "screen_selection_type>"
                   "<random_select_number>" +
                       QLatin1String(wanted) +
                       "</random_select_number><non_category_screens>1,2</non_category_screens>"
                       "<display_last_screens>9</display_last_screens>"
                << "0,9";
        }
        // Asking for 10 gives each distinct screen once, 1,3,5, though 3 is in two pools. The last
        // part then adds its own 3.
        QTest::newRow("selection of more than there are")
            << random_selection(10, "5,3", cat("1,3")) + "<display_last_screens>3</display_last_screens>"
            << "1,3,5,3";
    }

    void lists_published_screens()
    {
        QFETCH(QString, info);
        QFETCH(QString, expected);
        QCOMPARE(select(info), expected);
    }

    // The number of draws is checked along with the result, because a pool with one screen left is
    // taken without drawing. That makes the count reveal which pools were used and in what state.
    void draws_from_pools_data()
    {
        QTest::addColumn<QString>("info");
        QTest::addColumn<QList<quint32>>("values");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("draws");

        const quint32 top = 0x7fffffff;
        QTest::newRow("pool of one draws nothing")
            << random_selection(1, "4", QString()) << QList<quint32>{} << "4" << 0;
        // Positions floor(r x n / 2^31): the last value of the range reaches the last screen.
        QTest::newRow("draw reaches both ends")
            << random_selection(2, "1,2,3", QString()) << QList<quint32>{top, 0} << "1,3" << 2;
        // The first category gives two screens in two draws. The second asks for five but has two,
        // so it costs one draw and a free pick. That makes the four wanted, and 6 and 7 are not
        // reached.
        QTest::newRow("forced counts before the rest")
            << random_selection(4, "6,7", cat("1,2,3", 2) + cat("4,5", 5)) << QList<quint32>{0, 0, 0, 0}
            << "1,2,4,5" << 3;
        QTest::newRow("forced stage stops at the number wanted")
            << random_selection(2, "6,7", cat("1,2,3", 5) + cat("4,5", 5)) << QList<quint32>{} << "1,2" << 2;
        // The uncategorised pool goes first in each pass. Pass one draws 6, 1 and 4; pass two
        // takes 7 and 2 without drawing, as one screen is left in each pool, and stops at five
        // before reaching 5.
        QTest::newRow("rest in passes over the pools")
            << random_selection(5, "6,7", cat("1,2") + cat("4,5")) << QList<quint32>{} << "1,2,4,6,7" << 3;
        // Once 1 is taken from the first category, the second has only 3 left and needs no draw,
        // and the rest stage picks up 2 the same way.
        QTest::newRow("screen of two categories is taken once")
            << random_selection(3, "", cat("1,2", 1) + cat("1,3", 1)) << QList<quint32>{} << "1,2,3" << 1;
        QTest::newRow("category of type 1 takes no part")
            << random_selection(3, "6", cat("1,2", 2, 1) + cat("3")) << QList<quint32>{} << "3,6" << 0;
        QTest::newRow("empty category entry ends the reading")
            << random_selection(5, "", cat("1") + QStringLiteral("<cat></cat>") + cat("2"))
            << QList<quint32>{} << "1" << 0;
        // Two draws pick the screens and three more give the sort keys 5, 10 and 9 to 7, 8 and 9.
        // As text, 10 comes before 5 and 9, hence 8,7,9; as numbers it would be 7,9,8.
        QTest::newRow("random order sorts the drawn numbers as text")
            << random_selection(3, "7,8,9", QString(), true) << QList<quint32>{0, 0, 5, 10, 9} << "8,7,9"
            << 5;
    }

    void draws_from_pools()
    {
        QFETCH(QString, info);
        QFETCH(QList<quint32>, values);
        QFETCH(QString, expected);
        QFETCH(int, draws);
        s_script script;
        script.values = values;
        use_script(script);
        QCOMPARE(select(info), expected);
        QCOMPARE(script.draws, draws);
    }

    // Each of the 120 categories holds one screen, its own index, and 200 are wanted, so only the
    // reading limit holds the result to 100. Screens 0 to 99 come in and 100 is the first left
    // out.
    void reads_at_most_100_categories()
    {
        QString cats;
        for (int i = 0; i < 120; ++i) {
            cats += cat(qPrintable(QString::number(i)), 1);
        }
        const QString selected = select(random_selection(200, "", cats));
        QCOMPARE(as_set(selected).size(), 100);
        QVERIFY(!as_set(selected).contains(QStringLiteral("100")));
    }

    // Over many draws every allowed screen comes up, about equally often, and the counts always hold.
    void draws_every_allowed_screen_fairly()
    {
        zv_random::seed(20261216);
        const QString info =
            random_selection(4, "10,11,12,13,14,15", cat("1,2,3", 2) + cat("4,5,6,7", 1) + cat("8", 0, 1));
        const QSet<QString> forced_a{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
        const QSet<QString> forced_b{QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"),
                                     QStringLiteral("7")};
        QHash<QString, int> counts;
        const int runs = 3000;
        for (int run = 0; run < runs; ++run) {
            const QString selected = select(info);
            const QStringList screens = selected.split(QLatin1Char(','));
            const QSet<QString> chosen = as_set(selected);
            QCOMPARE(chosen.size(), 4);
            // The list length next to the set size rules out a screen standing twice.
            QCOMPARE(screens.size(), 4);
            // intersect changes the set it is called on, hence the copy of chosen.
            QCOMPARE(QSet<QString>(chosen).intersect(forced_a).size(), 2);
            QVERIFY(!chosen.contains(QStringLiteral("8")));
            for (const QString& screen : screens) {
                ++counts[screen];
            }
        }
        // Two of the three screens of the first pool are always taken: each about two times in three.
        for (const QString& screen : forced_a) {
            // With 3000 runs this means 2000, give or take less than 300.
            QVERIFY2(qAbs(counts.value(screen) - runs * 2 / 3) < runs / 10, qPrintable(screen));
        }
        // The second pool gives its one forced screen; the rest stage then takes one uncategorised screen.
        for (const QString& screen : forced_b) {
            QVERIFY2(qAbs(counts.value(screen) - runs / 4) < runs / 10, qPrintable(screen));
        }
        // One uncategorised screen per run spread over six gives about 500 each, with a tighter
        // margin of 150.
        for (int screen = 10; screen <= 15; ++screen) {
            const QString name = QString::number(screen);
            QVERIFY2(qAbs(counts.value(name) - runs / 6) < runs / 20, qPrintable(name));
        }
    }

    // Here random_order stands at the top level instead of inside options_and_buttons, and no
    // random selection takes place, so it is the published normal screens that are shuffled. Five
    // screens have 120 orders, so more than 10 different ones in 50 runs is a loose demand.
    void random_order_keeps_every_screen()
    {
        zv_random::seed(7);
        const QString info =
            QStringLiteral("<normal_screens>0,5,42,100,7</normal_screens><random_order>1</random_order>");
        QSet<QString> orders;
        for (int run = 0; run < 50; ++run) {
            const QString selected = select(info);
            QCOMPARE(as_set(selected), as_set(QStringLiteral("0,5,42,100,7")));
            QCOMPARE(selected.split(QLatin1Char(',')).size(), 5);
            orders.insert(selected);
        }
        QVERIFY(orders.size() > 10);
    }
};

QTEST_GUILESS_MAIN(test_marking_selection)
#include "test_marking_selection.moc"
