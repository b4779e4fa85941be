// A found table's sort by a header click, at once and in slices of two and of five rows: the rows end
// in the order of the table's own sortItems by each column in both directions (equal texts, case,
// texts that share their first units, natural order, rows without a cell), their ticks, cell widgets
// and current cell with them, the header showing the column and order, and the view told of the
// sorted column once; a change or a removal of rows meanwhile is sorted in.
#include <QHeaderView>
#include <QLabel>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include "zv_header_sort.h"
#include "zv_page_common.h"

namespace {

const int columns = 5;

// Names: equal ones, case, accents, digits, one empty.
const QStringList mixed_names = {"beta",   "Beta", "Same",  "Same", "Year 10", "Year 7",
                                 "Éclair", "Same", "alpha", "",     "10",      "9"};
// Names that all begin with the same units: one of no more than those, one with a nul unit after
// them, equal ones, case, and ones that differ only after their first four units beyond.
const QStringList prefixed_names = {"Content 10",
                                    "Content 9",
                                    "Content 1",
                                    "Content",
                                    "Content 1",
                                    "Content 100",
                                    QString("Content") + QChar(0),
                                    "Content B",
                                    "Content b",
                                    "Content 10",
                                    "Content 2",
                                    "Content 1000"};

// Ids in column 0, ticks in 1, names in 2, natural texts in 3 with some rows without a cell, nothing
// in 4 but a cell widget naming the row.
void fill(QTableWidget& table, bool widgets, const QStringList& names = mixed_names)
{
    const QStringList naturals = {"Year 10", "year 7", "",  "Year 7", "Year 2",  "",
                                  "b",       "B",      "a", "",       "Year 10", "2"};
    table.setColumnCount(columns);
    table.setRowCount(names.size());
    for (int row = 0; row < names.size(); ++row) {
        const QString id = QString("r%1").arg(row, 2, 10, QChar('0'));
        table.setItem(row, 0, new QTableWidgetItem(id));
        QTableWidgetItem* tick = zv_page_common::tick_item(row % 4 == 3);
        tick->setCheckState(row % 3 == 0 ? Qt::Checked : Qt::Unchecked);
        table.setItem(row, 1, tick);
        table.setItem(row, 2, new QTableWidgetItem(names.at(row)));
        if (!naturals.at(row).isEmpty())
            table.setItem(row, 3, zv_page_common::natural_item(naturals.at(row)));
        if (widgets)
            table.setCellWidget(row, 4, new QLabel(id));
    }
}

// Each row: its id, tick and name; and the id its cell widget shows.
QStringList rows_of(const QTableWidget& table)
{
    QStringList rows;
    for (int row = 0; row < table.rowCount(); ++row) {
        const auto* label = qobject_cast<const QLabel*>(table.cellWidget(row, 4));
        rows << zv_page_common::cell_text(&table, row, 0) + "|" +
                    QString::number(table.item(row, 1)->checkState()) + "|" +
                    zv_page_common::cell_text(&table, row, 2) + "|" +
                    zv_page_common::cell_text(&table, row, 3) + "|" + (label ? label->text() : QString("-"));
    }
    return rows;
}

void click_header(QTableWidget& table, int column)
{
    QHeaderView* header = table.horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                             header->height() / 2));
}

struct sorted_table
{
    QTableWidget table;
    zv_header_sort* sort = nullptr;

    explicit sorted_table(int slice_rows, const QStringList& names = mixed_names)
    {
        sort = new zv_header_sort(&table);
        sort->m_run->m_slice_rows = slice_rows;
        fill(table, true, names);
        table.resize(900, 500);
        for (int column = 0; column < columns; ++column)
            table.setColumnWidth(column, 150);
        table.show();
        // Rows in the order filled, as a page lists them already sorted.
        zv_page_common::enable_sorting_as_ordered(&table);
        table.setCurrentCell(5, 2);
    }
    bool finish()
    {
        for (int turn = 0; sort->running() && turn < 10000; ++turn)
            QCoreApplication::processEvents();
        return !sort->running();
    }
};

} // namespace

class test_header_sort : public QObject
{
    Q_OBJECT

private slots:
    void orders_rows_as_the_tables_own_sort_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("slice_rows");
        QTest::addColumn<QStringList>("names");
        for (int slice_rows : {5000, 5, 2}) {
            const QString how =
                slice_rows == 5000 ? QString("at once") : QString("in slices of %1").arg(slice_rows);
            for (int column = 0; column < columns; ++column)
                QTest::newRow(qPrintable(QString("column %1, %2").arg(column).arg(how)))
                    << column << slice_rows << mixed_names;
            QTest::newRow(qPrintable(QString("column 2, prefixed names, %1").arg(how)))
                << 2 << slice_rows << prefixed_names;
        }
    }

    // A first click sorts up, a second down; the reference is the table's own sortItems in the same
    // steps over the same rows, so rows of equal cells keep the order the first step left them in.
    void orders_rows_as_the_tables_own_sort()
    {
        QFETCH(int, column);
        QFETCH(int, slice_rows);
        QFETCH(QStringList, names);
        const bool sliced = slice_rows < names.size();
        sorted_table sorted(slice_rows, names);
        QTableWidget reference;
        fill(reference, true, names);
        reference.setCurrentCell(5, 2);
        const QStringList filled = rows_of(sorted.table);
        QAbstractItemModel* model = sorted.table.model();
        for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            const QStringList before = rows_of(sorted.table);
            QSignalSpy changed(model, &QAbstractItemModel::dataChanged);
            click_header(sorted.table, column);
            reference.sortItems(column, order);
            if (sliced) {
                // Not the table's own sort in one go: the rows wait for the loop, the table locked.
                QVERIFY(sorted.sort->running());
                QVERIFY(!sorted.table.isEnabled());
                QCOMPARE(rows_of(sorted.table), before);
                // A click meanwhile finds the table locked.
                click_header(sorted.table, column == 2 ? 3 : 2);
            }
            QVERIFY(sorted.finish());
            QVERIFY(sorted.table.isEnabled());
            QCOMPARE(rows_of(sorted.table), rows_of(reference));
            if (sliced) {
                // The cells of the column go out and back quietly; the view hears of the column once.
                QCOMPARE(changed.size(), 1);
                QCOMPARE(changed.at(0).at(0).toModelIndex(), model->index(0, column));
                QCOMPARE(changed.at(0).at(1).toModelIndex(),
                         model->index(sorted.table.rowCount() - 1, column));
            } else {
                QCOMPARE(changed.size(), 0);
            }
            QCOMPARE(sorted.table.horizontalHeader()->sortIndicatorSection(), column);
            QCOMPARE(sorted.table.horizontalHeader()->sortIndicatorOrder(), order);
            QVERIFY(sorted.table.horizontalHeader()->isSortIndicatorShown());
            QCOMPARE(zv_page_common::cell_text(&sorted.table, sorted.table.currentRow(), 0),
                     zv_page_common::cell_text(&reference, reference.currentRow(), 0));
            QCOMPARE(sorted.table.currentColumn(), 2);
        }
        if (column == 2 || column == 3)
            QVERIFY(rows_of(sorted.table) != filled);
        // The table sorts on as before: a rename takes its row where the sort puts it.
        const int last = sorted.table.rowCount() - 1;
        sorted.table.item(last, 2)->setText("zzz");
        reference.item(last, 2)->setText("zzz");
        reference.sortItems(column, Qt::DescendingOrder);
        QCOMPARE(rows_of(sorted.table), rows_of(reference));
        QCOMPARE(sorted.table.item(last, 2)->text() != "zzz", column == 2);
    }

    void sorts_in_what_changes_meanwhile_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("turns");
        for (const char* change : {"rename", "remove"})
            for (int turns : {0, 3, 16, 32, 36, 40})
                QTest::newRow(qPrintable(QString("%1 after %2 turns").arg(change).arg(turns)))
                    << QString(change) << turns;
    }

    // A cell renamed or a row removed while the slices run (at any step of the sort): the rows end as
    // the table's own sort orders the rows as they then stand, and no cell is lost.
    void sorts_in_what_changes_meanwhile()
    {
        QFETCH(QString, change);
        QFETCH(int, turns);
        sorted_table sorted(2);
        QTableWidget reference;
        fill(reference, true);
        click_header(sorted.table, 2);
        for (int turn = 0; turn < turns && sorted.sort->running(); ++turn)
            QCoreApplication::processEvents();
        QVERIFY(sorted.sort->running());
        const auto apply = [&](QTableWidget& table) {
            const int row = table.findItems("r08", Qt::MatchExactly).value(0)->row();
            if (change == "rename")
                table.item(row, 2)->setText("Unique name");
            else
                table.removeRow(row);
        };
        apply(sorted.table);
        apply(reference);
        reference.sortItems(2, Qt::AscendingOrder);
        QVERIFY(sorted.finish());
        QCOMPARE(rows_of(sorted.table), rows_of(reference));
        QCOMPARE(sorted.table.horizontalHeader()->sortIndicatorSection(), 2);
        QVERIFY(sorted.table.isEnabled());
    }

    // Many rows in slices of 64: the runs of a slice are ordered at once and then merged, among many
    // equal names that share their first units, and end as the table's own sort orders them.
    void orders_many_rows_as_the_tables_own_sort()
    {
        QRandomGenerator random(74);
        const auto fill_many = [&random](QTableWidget& table) {
            table.setColumnCount(2);
            table.setRowCount(700);
            for (int row = 0; row < table.rowCount(); ++row) {
                table.setItem(row, 0, new QTableWidgetItem(QString::number(row)));
                const QString name =
                    QString("Unit %1%2").arg(QChar("aAbB"[random.bounded(4)])).arg(random.bounded(30));
                table.setItem(row, 1, new QTableWidgetItem(name));
            }
        };
        const auto ids = [](const QTableWidget& table) {
            QStringList list;
            for (int row = 0; row < table.rowCount(); ++row)
                list << table.item(row, 0)->text();
            return list;
        };
        QTableWidget table;
        fill_many(table);
        random.seed(74);
        QTableWidget reference;
        fill_many(reference);
        auto* sort = new zv_header_sort(&table);
        sort->m_run->m_slice_rows = 64;
        zv_page_common::enable_sorting_as_ordered(&table);
        for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            sort->sort(1, order);
            QVERIFY(sort->running());
            for (int turn = 0; turn < 1000 && sort->running(); ++turn)
                QCoreApplication::processEvents();
            QVERIFY(!sort->running());
            reference.sortItems(1, order);
            QCOMPARE(ids(table), ids(reference));
        }
    }

    // A list put in order before its rows go in (the content page's fill) ends as the table's own sort
    // would order the same rows: names that share their first units, equal ones, a null one.
    void orders_a_list_as_the_tables_own_sort_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::newRow("mixed") << mixed_names;
        QTest::newRow("prefixed") << prefixed_names;
        QTest::newRow("prefixed and a null one") << (QStringList(prefixed_names) << QString());
        QTest::newRow("all one") << QStringList({"Same", "Same", "Same", "Same", "Same"});
    }
    void orders_a_list_as_the_tables_own_sort()
    {
        QFETCH(QStringList, names);
        for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            QTableWidget table(names.size(), 2);
            QList<int> rows;
            for (int row = 0; row < names.size(); ++row) {
                table.setItem(row, 0, new QTableWidgetItem(QString::number(row)));
                table.setItem(row, 1, new QTableWidgetItem(names.at(row)));
                rows << row;
            }
            table.sortItems(1, order);
            QList<int> sorted;
            for (int row = 0; row < table.rowCount(); ++row)
                sorted << table.item(row, 0)->text().toInt();
            QCOMPARE(zv_page_common::sorted_as_table(rows, names, order), sorted);
        }
    }

    // Stopped half way (a search or a log-off empties the table next), every cell is back in its row.
    void stops_with_every_cell_in_its_row()
    {
        for (int turns : {3, 32, 38}) {
            sorted_table sorted(2);
            click_header(sorted.table, 2);
            for (int turn = 0; turn < turns; ++turn)
                QCoreApplication::processEvents();
            QVERIFY(sorted.sort->running());
            sorted.sort->stop();
            QVERIFY(!sorted.sort->running());
            QVERIFY(sorted.table.isEnabled());
            QStringList names;
            for (int row = 0; row < sorted.table.rowCount(); ++row) {
                QTableWidgetItem* name = sorted.table.item(row, 2);
                QCOMPARE(name->type(), int(QTableWidgetItem::Type));
                names << name->text();
                // Each row's cells still belong together.
                QCOMPARE(qobject_cast<QLabel*>(sorted.table.cellWidget(row, 4))->text(),
                         sorted.table.item(row, 0)->text());
            }
            names.sort();
            QCOMPARE(names.size(), 12);
            QCOMPARE(names.count("Same"), 3);
            QCOMPARE(sorted.table.horizontalHeader()->sortIndicatorSection(), 2);
            for (int turn = 0; turn < 50; ++turn)
                QCoreApplication::processEvents();
            QVERIFY(sorted.table.isEnabled());
        }
    }
};

QTEST_MAIN(test_header_sort)
#include "test_header_sort.moc"
