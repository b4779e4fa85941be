// A create table's cell keeps its mark apart from its values: whatever is done to it, it shows the
// background and the tip that a plain cell shows after the same steps, and the view hears of every
// change it shows.
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include "zv_marked_cell.h"
#include "zv_page_common.h"

namespace {

// One step on a cell: a mark as the create run sets it, or a value set as any other code sets it.
enum e_step
{
    // Each step is one call, so a test row is a list of these names and runs alike on both kinds
    // of cell.
    mark_rejected,
    mark_clear,
    mark_other_tip,
    background_yellow,
    background_transparent,
    background_none,
    tip_other,
};

// The cell comes in as its base class, so a plain item and a zv_marked_cell take the very same
// calls. setBackground and setToolTip are not virtual in Qt; a subclass sees them through the
// virtual setData that they call.
void apply(QTableWidgetItem* cell, e_step step)
{
    switch (step) {
    case mark_rejected:
        zv_page_common::mark_cell(cell, QStringLiteral("#ff8888"), QStringLiteral("too short"));
        break;
    case mark_clear:
        zv_page_common::mark_cell(cell, QString(), QString());
        break;
    case mark_other_tip:
        zv_page_common::mark_cell(cell, QStringLiteral("#ff8888"), QStringLiteral("not unique"));
        break;
    case background_yellow:
        cell->setBackground(QBrush(Qt::yellow));
        break;
    case background_transparent:
        // A transparent brush is still a value stored in the cell, unlike the invalid QVariant of
        // the next case, which leaves the role with no value.
        cell->setBackground(QBrush(Qt::transparent));
        break;
    case background_none:
        cell->setData(Qt::BackgroundRole, QVariant());
        break;
    case tip_other:
        cell->setToolTip(QStringLiteral("other"));
        break;
    }
}

// A snapshot by value of both roles, so the state before a step can still be compared after the
// step has changed the cell.
struct s_shown
{
    QVariant background;
    QVariant tip;
    bool operator==(const s_shown& other) const { return background == other.background && tip == other.tip; }
};

s_shown shown(const QTableWidget& table)
{
    // Read through the model, as a view does, rather than from the item's own accessors.
    const QModelIndex cell = table.model()->index(0, 0);
    return {cell.data(Qt::BackgroundRole), cell.data(Qt::ToolTipRole)};
}

} // namespace

Q_DECLARE_METATYPE(QList<int>)

class test_marked_cell : public QObject
{
    Q_OBJECT

private slots:
    void shows_what_a_plain_cell_shows_data()
    {
        // The steps travel as plain ints, which the test data can carry, and are cast back to
        // e_step when applied. No row states a result: the plain cell supplies it.
        QTest::addColumn<QList<int>>("steps");
        QTest::newRow("marked") << QList<int>{mark_rejected};
        QTest::newRow("marked, then cleared") << QList<int>{mark_rejected, mark_clear};
        QTest::newRow("marked twice alike") << QList<int>{mark_rejected, mark_rejected};
        QTest::newRow("another reason") << QList<int>{mark_rejected, mark_other_tip};
        QTest::newRow("a background set over the mark") << QList<int>{mark_rejected, background_yellow};
        QTest::newRow("a tip set over the mark") << QList<int>{mark_rejected, tip_other, mark_clear};
        // The last step sets a value equal to the one the cell had before its mark. A setData that
        // returned early on an equal value would leave #ff8888 showing where the plain cell has
        // turned yellow again.
        QTest::newRow("the background from before the mark set again")
            << QList<int>{background_yellow, mark_rejected, background_yellow};
        QTest::newRow("the background taken away") << QList<int>{mark_rejected, background_none};
        QTest::newRow("an empty row's cell after a mark")
            << QList<int>{mark_rejected, background_transparent, mark_clear, background_transparent};
        // Here mark_clear meets a cell that was not marked before, with a tip and a background
        // already set.
        QTest::newRow("marked after values of its own")
            << QList<int>{tip_other, background_yellow, mark_clear, tip_other, mark_rejected};
    }
    void shows_what_a_plain_cell_shows()
    {
        QFETCH(QList<int>, steps);
        QTableWidget plain(1, 1);
        QTableWidget marked(1, 1);
        plain.setItem(0, 0, new QTableWidgetItem(QStringLiteral("Name")));
        marked.setItem(0, 0, new zv_marked_cell(QStringLiteral("Name")));
        // The spy is made after setItem and watches the marked table only. The check below runs
        // one way: a changed look must be told, while a signal without a visible change is
        // allowed.
        QSignalSpy told(marked.model(), &QAbstractItemModel::dataChanged);
        for (int step : steps) {
            const s_shown before = shown(marked);
            // Emptied before each step, so that a signal from an earlier step cannot count for
            // this one.
            told.clear();
            apply(plain.item(0, 0), e_step(step));
            apply(marked.item(0, 0), e_step(step));
            QCOMPARE(marked.item(0, 0)->background(), plain.item(0, 0)->background());
            QCOMPARE(marked.item(0, 0)->toolTip(), plain.item(0, 0)->toolTip());
            // Stricter than the two comparisons above: background() gives a default brush both for
            // a missing value and for a stored empty brush, while the QVariants differ.
            QVERIFY(shown(marked) == shown(plain));
            // What the view shows changed: it heard of it.
            if (!(shown(marked) == before))
                QVERIFY2(!told.isEmpty(), qPrintable(QStringLiteral("step %1 not told").arg(step)));
        }
        QCOMPARE(marked.item(0, 0)->text(), QStringLiteral("Name"));
    }

    // A cell typed into a create table is made from its prototype, and copies keep their mark.
    void a_typed_cell_and_a_copy_keep_the_mark()
    {
        QTableWidget table(2, 1);
        // The table takes ownership of the prototype and calls its clone() when it needs a new
        // item. Without an override of clone() in zv_marked_cell, the base class would make a
        // plain item and the type check below would fail.
        table.setItemPrototype(new zv_marked_cell);
        // The cell has no item yet, so setting data through the model, as an editor does, makes
        // the table create one.
        table.model()->setData(table.model()->index(0, 0), QStringLiteral("typed"));
        QTableWidgetItem* typed = table.item(0, 0);
        QVERIFY(typed);
        QCOMPARE(typed->type(), int(zv_marked_cell::kind));
        QCOMPARE(typed->text(), QStringLiteral("typed"));
        zv_page_common::mark_cell(typed, QStringLiteral("#ff8888"), QStringLiteral("too short"));
        QCOMPARE(table.model()->index(0, 0).data(Qt::BackgroundRole).value<QBrush>(),
                 QBrush(QColor(QStringLiteral("#ff8888"))));
        // The clone belongs to nobody until setItem hands it to the table, which then deletes it.
        QTableWidgetItem* copy = typed->clone();
        table.setItem(1, 0, copy);
        QCOMPARE(copy->toolTip(), QStringLiteral("too short"));
        QCOMPARE(copy->background(), typed->background());
    }
};

QTEST_MAIN(test_marked_cell)
#include "test_marked_cell.moc"
