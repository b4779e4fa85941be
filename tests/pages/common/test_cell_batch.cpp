// A run over a table's rows sets its cells slice by slice: the view hears of the cells it shows and
// of its current cell (an editor open there follows it), is repainted for what is in view only, and
// shows every cell's new text once scrolled to it.
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include "zv_row_run.h"

namespace {

constexpr int rows_in_table = 20000;
constexpr int columns = 3;

struct s_shown_table
{
    QTableWidget table{rows_in_table, columns};
    s_shown_table()
    {
        for (int row = 0; row < rows_in_table; ++row)
            table.setItem(row, 1, new QTableWidgetItem(QStringLiteral("old %1").arg(row)));
        table.resize(400, 300);
        table.show();
    }
};

// Runs over every row with `slice` rows a slice, each setting column 1 and marking column 2, and
// waits for its end.
void run_over(QTableWidget& table, int slice)
{
    zv_row_run run;
    run.m_slice_rows = slice;
    bool ended = false;
    run.start(
        &table, {},
        [&table](int row) {
            table.item(row, 1)->setText(QStringLiteral("new %1").arg(row));
            auto* mark = new QTableWidgetItem;
            mark->setBackground(QBrush(Qt::red));
            mark->setToolTip(QStringLiteral("tip"));
            table.setItem(row, 2, mark);
        },
        nullptr, [&ended] { ended = true; });
    QTRY_VERIFY(ended);
}

class paint_counter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

} // namespace

class test_cell_batch : public QObject
{
    Q_OBJECT

private slots:
    void the_view_hears_of_the_cells_in_view_data()
    {
        QTest::addColumn<int>("slice");
        QTest::newRow("in one go") << 0;
        QTest::newRow("in slices") << 1000;
        QTest::newRow("a slice ending in view") << 7;
    }
    void the_view_hears_of_the_cells_in_view()
    {
        QFETCH(int, slice);
        s_shown_table shown;
        QTableWidget& table = shown.table;
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        const int last_shown = table.rowAt(table.viewport()->height() - 1);
        QVERIFY(last_shown > 3 && last_shown < 100);
        QSignalSpy told(table.model(), &QAbstractItemModel::dataChanged);
        paint_counter counter;
        table.viewport()->installEventFilter(&counter);
        run_over(table, slice);
        QSet<int> told_rows;
        for (const QList<QVariant>& signal : qAsConst(told)) {
            const auto from = signal.at(0).value<QModelIndex>();
            const auto to = signal.at(1).value<QModelIndex>();
            QCOMPARE(from, to);
            told_rows << from.row();
        }
        for (int row = 0; row <= last_shown; ++row)
            QVERIFY2(told_rows.contains(row), qPrintable(QString::number(row)));
        for (int row : qAsConst(told_rows))
            QVERIFY2(row <= last_shown, qPrintable(QString::number(row)));
        QCOMPARE(told.size(), (last_shown + 1) * columns);
        // The first slice, the table disabled and enabled again: not a repaint per slice.
        QTRY_VERIFY(counter.paints > 0);
        QVERIFY2(counter.paints <= 3, qPrintable(QString::number(counter.paints)));
        for (int row : {0, last_shown, 9999, rows_in_table - 1}) {
            QCOMPARE(table.item(row, 1)->text(), QStringLiteral("new %1").arg(row));
            QCOMPARE(table.item(row, 2)->background().color(), QColor(Qt::red));
        }
    }

    void an_editor_out_of_view_follows_its_cell()
    {
        s_shown_table shown;
        QTableWidget& table = shown.table;
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        const int row = 15000;
        table.setCurrentCell(row, 1);
        table.editItem(table.item(row, 1));
        table.scrollToTop();
        const QPointer<QLineEdit> editor = table.viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("old %1").arg(row));
        // In one go: a run in slices disables the table after its first, which closes the editor.
        run_over(table, 0);
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("new %1").arg(row));
    }

    void a_sorted_table_hears_of_every_cell()
    {
        s_shown_table shown;
        QTableWidget& table = shown.table;
        table.setRowCount(50);
        table.setSortingEnabled(true);
        table.sortByColumn(0, Qt::AscendingOrder);
        QSignalSpy told(table.model(), &QAbstractItemModel::dataChanged);
        run_over(table, 10);
        QCOMPARE(told.size(), 50 * 2);
    }

    // Sorting on by a column past the last, which moves no row: the cells go as in an unsorted table.
    void a_table_sorted_past_its_columns_hears_of_the_cells_in_view()
    {
        s_shown_table shown;
        QTableWidget& table = shown.table;
        table.setRowCount(50);
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        table.horizontalHeader()->setSortIndicator(columns, Qt::AscendingOrder);
        table.setSortingEnabled(true);
        const int last_shown = table.rowAt(table.viewport()->height() - 1);
        QVERIFY(last_shown > 3 && last_shown < 49);
        QSignalSpy told(table.model(), &QAbstractItemModel::dataChanged);
        run_over(table, 10);
        QCOMPARE(told.size(), (last_shown + 1) * columns);
        for (int row : {0, last_shown, 49})
            QCOMPARE(table.item(row, 1)->text(), QStringLiteral("new %1").arg(row));
    }
};

QTEST_MAIN(test_cell_batch)
#include "test_cell_batch.moc"
