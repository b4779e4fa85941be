// The list table: set-up by table type and the column widths laid out from a width text on resize.
#include <QHeaderView>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "../common/zv_test_home.h"
#include "zv_table_widget.h"

namespace {

// Qt reports a width of 0 for a hidden column, so hidden columns still take their place in the
// list and the indexes match the column numbers.
QList<int> column_widths(const zv_table_widget& table)
{
    QList<int> widths;
    for (int column = 0; column < table.columnCount(); ++column)
        widths << table.columnWidth(column);
    return widths;
}

// Resizes the table so that its viewport is the given width, as a shown table would be laid out.
void resize_to(zv_table_widget& table, int width)
{
    // The table has not been shown when this is used, and Qt holds back the resize event of a
    // hidden widget. Both events are therefore sent by hand, the table's first, because it sets
    // the viewport size that the second one reports.
    const auto lay_out = [&table](int whole) {
        const QSize old = table.size();
        table.resize(whole, 300);
        QResizeEvent event(table.size(), old);
        QCoreApplication::sendEvent(&table, &event);
        // The table lays out its viewport; the viewport's resize is the one it spreads its widths on.
        QResizeEvent viewport(table.viewport()->size(), table.viewport()->size());
        QCoreApplication::sendEvent(table.viewport(), &viewport);
    };
    lay_out(width);
    // The frame and the scroll bar take part of the width. If a first pass at 660 leaves a
    // viewport of 640, the margin is 20 and a second pass at 680 brings the viewport to 660. A
    // width of 0 gets no second pass and stays as asked.
    const int margins = table.width() - table.viewport()->width();
    if (width > 0 && margins > 0)
        lay_out(width + margins);
}

// These are the widths expected whenever a text gives no usable list. A 0 marks a column that
// shares the space left over; the fixed ones add up to 30 + 70 + 60 = 160, a sum the layout tests
// below rely on.
const QList<int> default_widths{0, 30, 0, 0, 0, 70, 0, 60, 0, 0};

// An item that counts the items of its kind alive.
class counted_item : public QTableWidgetItem
{
public:
    explicit counted_item(int& alive) : QTableWidgetItem(QStringLiteral("x")), m_alive(alive) { ++m_alive; }
    ~counted_item() override { --m_alive; }

private:
    // The counter is held by reference, so it has to outlive the last item, including items
    // deleted after their table is gone.
    int& m_alive;
};

} // namespace

class test_table_widget : public QObject
{
    Q_OBJECT

private slots:
    void reads_widths_from_width_text_data();
    void reads_widths_from_width_text();
    void sets_itself_up_by_type_data();
    void sets_itself_up_by_type();
    void spreads_widths_over_shared_columns_data();
    void spreads_widths_over_shared_columns();
    void leaves_widths_alone_when_nothing_to_share();
    void fixed_columns_fit_their_headers();
    void real_resize_keeps_rows_reachable();
    void clears_a_long_list_at_once_and_deletes_it_later_data();
    void clears_a_long_list_at_once_and_deletes_it_later();

private:
    zv_test_home m_home{QStringLiteral(".local/share")};
};

void test_table_widget::reads_widths_from_width_text_data()
{
    QTest::addColumn<QString>("width_text");
    QTest::addColumn<QList<int>>("widths");

    QTest::newRow("default list") << "<default>0,30,0,0,0,70,0,60,0</default>"
                                  << QList<int>{0, 30, 0, 0, 0, 70, 0, 60, 0};
    // A filled mac list takes the place of the default list, and its tenth number is kept: nine is
    // the least a list needs, not a limit.
    QTest::newRow("mac wins") << "<default>1,1,1,1,1,1,1,1,1</default><mac>2,2,2,2,2,2,2,2,2,2</mac>"
                              << QList<int>{2, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    QTest::newRow("empty mac ignored")
        << "<default>1,1,1,1,1,1,1,1,1</default><mac></mac>" << QList<int>{1, 1, 1, 1, 1, 1, 1, 1, 1};
    // Numbers without a surrounding tag are not read at all, so the fallback widths are returned.
    QTest::newRow("bare list") << "30,0,40" << default_widths;
    QTest::newRow("fewer than nine") << "<default>10,20,30</default>" << default_widths;
    // The empty part and the x are dropped without leaving a 0 behind. Nine numbers remain, just
    // enough for the list to be accepted.
    QTest::newRow("empty and bad parts skipped")
        << "<default>30,,0,x,1,2,3,4,5,6,7</default>" << QList<int>{30, 0, 1, 2, 3, 4, 5, 6, 7};
    // The first number does not fit an int and is skipped. That leaves eight, one short of nine,
    // so the whole list gives way to the fallback.
    QTest::newRow("too large skipped") << "<default>99999999999,1,1,1,1,1,1,1,1</default>" << default_widths;
    QTest::newRow("empty") << "" << default_widths;
}

void test_table_widget::reads_widths_from_width_text()
{
    QFETCH(QString, width_text);
    QFETCH(QList<int>, widths);
    QCOMPARE(zv_table_widget::read_widths(width_text), widths);
}

void test_table_widget::sets_itself_up_by_type_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("hidden");
    QTest::addColumn<bool>("row_header");
    QTest::addColumn<bool>("grid");
    QTest::addColumn<bool>("word_wrap");
    QTest::addColumn<int>("sort_column");
    QTest::addColumn<bool>("editable");

    QTest::newRow("found users") << 1 << 9 << 0 << QList<int>{0} << false << false << false << 3 << true;
    // The create types are asked for 0 rows by the test and still come up with 1, ready to be
    // filled in.
    QTest::newRow("create users") << 2 << 9 << 1 << QList<int>{0, 1, 8} << true << true << false << 3 << true;
    QTest::newRow("found groups") << 3 << 6 << 0 << QList<int>{0} << false << false << false << 2 << true;
    QTest::newRow("create groups") << 4 << 6 << 1 << QList<int>{0, 1} << true << true << false << 2 << true;
    QTest::newRow("create accounts keeps 7")
        << 6 << 8 << 1 << QList<int>{0, 1} << true << true << false << 2 << true;
    QTest::newRow("found content") << 7 << 7 << 0 << QList<int>{0} << false << false << false << 2 << true;
    // A sort column of -1 means that the test does not look at the sort indicator for this type.
    QTest::newRow("pass categories") << 8 << 9 << 5 << QList<int>{0} << false << false << false << -1 << true;
    QTest::newRow("results rules") << 9 << 9 << 100 << QList<int>{0} << true << false << true << -1 << true;
    QTest::newRow("log") << 11 << 6 << 0 << QList<int>{0, 1} << true << true << true << 2 << false;
    // A type with no set-up of its own still hides column 0, keeps the row header and grid, and
    // can be edited.
    QTest::newRow("unknown type") << 42 << 3 << 0 << QList<int>{0} << true << true << false << -1 << true;
}

void test_table_widget::sets_itself_up_by_type()
{
    QFETCH(int, type);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(QList<int>, hidden);
    QFETCH(bool, row_header);
    QFETCH(bool, grid);
    QFETCH(bool, word_wrap);
    QFETCH(int, sort_column);
    QFETCH(bool, editable);

    QWidget page;
    // Types 8 and 9 keep the row count they are given, so the test asks for 5 and 100. The others
    // are asked for none, and any row they have comes from the set-up itself.
    const int rows_asked = type == 8 ? 5 : type == 9 ? 100 : 0;
    zv_table_widget table(rows_asked, columns, &page, {"zvid", " ", "name"}, e_tt(type), QString());
    QCOMPARE(table.rowCount(), rows);
    QList<int> hidden_columns;
    for (int column = 0; column < columns; ++column) {
        if (table.isColumnHidden(column))
            hidden_columns << column;
    }
    QCOMPARE(hidden_columns, hidden);
    QCOMPARE(table.verticalHeader()->isHidden(), !row_header);
    QCOMPARE(table.showGrid(), grid);
    QCOMPARE(table.wordWrap(), word_wrap);
    // The header shows a sort column while sorting itself is off. With sorting on, Qt would move a
    // row as soon as its sort cell was set, and the cells set after it would land in other rows.
    QVERIFY(!table.isSortingEnabled());
    if (sort_column >= 0) {
        QCOMPARE(table.horizontalHeader()->sortIndicatorSection(), sort_column);
        QCOMPARE(table.horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    }
    QCOMPARE(table.editTriggers() != QAbstractItemView::NoEditTriggers, editable);
    QCOMPARE(table.horizontalHeaderItem(2)->text(), QString("name"));
    QVERIFY(table.horizontalHeader()->stretchLastSection());
    QVERIFY(table.alternatingRowColors());
    QCOMPARE(table.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(table.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(!table.isCornerButtonEnabled());
    if (type == 7)
        QCOMPARE(table.iconSize(), QSize(40, 20));
}

void test_table_widget::spreads_widths_over_shared_columns_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("width_text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("expected");

    // Column 0 of a found table is hidden and keeps the width it had (-1: not checked).
    QTest::newRow("found users at 660") << 1 << "<default>0,30,0,0,0,70,0,60,0</default>" << 660
                                        << QList<int>{-1, 30, 100, 100, 100, 70, 100, 60, 100};
    // Column 0 is made visible for this type and is marked 0 too, so six columns share 760 - 160 =
    // 600 pixels and again get 100 each.
    QTest::newRow("pass categories at 760") << 8 << "<default>0,30,0,0,0,70,0,60,0</default>" << 760
                                            << QList<int>{100, 30, 100, 100, 100, 70, 100, 60, 100};
    QTest::newRow("fallback widths") << 1 << "30,0,40" << 660
                                     << QList<int>{-1, 30, 100, 100, 100, 70, 100, 60, 100};
    QTest::newRow("extra widths ignored") << 1 << "<default>0,30,0,0,0,70,0,60,0,500,500</default>" << 660
                                          << QList<int>{-1, 30, 100, 100, 100, 70, 100, 60, 100};
}

void test_table_widget::spreads_widths_over_shared_columns()
{
    QFETCH(int, type);
    QFETCH(QString, width_text);
    QFETCH(int, width);
    QFETCH(QList<int>, expected);

    QWidget page;
    zv_table_widget table(0, 9, &page, {}, e_tt(type), width_text);
    if (type == 8)
        table.showColumn(0);
    // The width is taken before the resize, so that a hidden column 0 can be compared with itself
    // afterwards. Its entry is then set to -1 to match the marker in the table.
    const int column_0 = table.columnWidth(0);
    resize_to(table, width);
    QList<int> widths = column_widths(table);
    if (expected.at(0) < 0) {
        QCOMPARE(widths.at(0), column_0);
        widths[0] = -1;
    }
    QCOMPARE(widths, expected);
}

void test_table_widget::leaves_widths_alone_when_nothing_to_share()
{
    QWidget page;
    // Only the hidden column 0 is marked 0 here. The visible columns ask for 10 to 80 pixels, 360
    // in all, and the widths stay as they were although 900 pixels are there.
    zv_table_widget all_fixed(0, 9, &page, {}, tt_found_users,
                              "<default>0,10,20,30,40,50,60,70,80</default>");
    const QList<int> before = column_widths(all_fixed);
    resize_to(all_fixed, 900);
    QCOMPARE(column_widths(all_fixed), before);

    zv_table_widget narrow(0, 9, &page, {}, tt_found_users, "<default>0,30,0,0,0,70,0,60,0</default>");
    const QList<int> narrow_before = column_widths(narrow);
    // The 9 pixels left after the fixed 160 would be 9 / 5 = 1 for each shared column, and the
    // layout is skipped instead. At width 0 the remainder is negative and the widths must stay put
    // as well.
    resize_to(narrow, 169); // nine pixels for five shared columns
    QCOMPARE(column_widths(narrow), narrow_before);
    resize_to(narrow, 0);
    QCOMPARE(column_widths(narrow), narrow_before);
}

// A fixed width narrower than its header's text grows to the text; blank headers keep their width.
void test_table_widget::fixed_columns_fit_their_headers()
{
    QWidget page;
    const QStringList labels = {"zvid", " ", "Name", "Users", "Results", "ID Number"};
    // Nine numbers are given for six columns because a shorter list would be replaced by the
    // fallback. Column 2 is the only visible one that shares, so it has to give up whatever
    // columns 3 and 5 gain from their headers.
    zv_table_widget table(0, 6, &page, labels, tt_create_accounts,
                          "<default>0,30,0,40,100,20,0,0,0</default>");
    resize_to(table, 700);
    const QFontMetrics metrics = table.horizontalHeader()->fontMetrics();
    QVERIFY2(table.columnWidth(5) > metrics.horizontalAdvance("ID Number"),
             qPrintable(QString::number(table.columnWidth(5))));
    QVERIFY(table.columnWidth(3) > metrics.horizontalAdvance("Users"));
    // 100 pixels already hold the word Results, so this width must be used exactly as given; a
    // header can widen a column but not narrow it.
    QCOMPARE(table.columnWidth(4), 100);
    int total = 0;
    for (int column = 1; column < table.columnCount(); ++column)
        total += table.columnWidth(column);
    QVERIFY(total <= table.viewport()->width());
}

void test_table_widget::real_resize_keeps_rows_reachable()
{
    zv_table_widget table(0, 9, nullptr, {}, tt_found_users, QString());
    table.setRowCount(200);
    // The table is shown small first, so that the later resize goes through Qt's real events and
    // not through the hand-sent ones of resize_to.
    table.resize(400, 200);
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    table.resize(660, 600);
    QCoreApplication::processEvents();
    // The empty width text gives the fallback list, hence 160 fixed pixels and five shared
    // columns. A viewport of 640, for example, would give (640 - 160) / 5 = 96.
    QCOMPARE(table.columnWidth(2), (table.viewport()->width() - 160) / 5);
    // Every column fits the viewport: nothing runs past its right edge.
    int total = 0;
    for (int column = 1; column < table.columnCount(); ++column)
        total += table.columnWidth(column);
    QVERIFY2(total <= table.viewport()->width(), qPrintable(QString::number(total)));
    QCOMPARE(table.horizontalHeader()->offset(), 0);
    // The scroll range follows the new height: the last row can still be scrolled to and no further.
    QScrollBar* bar = table.verticalScrollBar();
    bar->setValue(bar->maximum());
    QCoreApplication::processEvents();
    const int last_visible = table.rowAt(table.viewport()->height() - 1);
    // The bottom pixel shows either the last of the 200 rows, index 199, or the blank space below
    // it, for which rowAt() returns -1.
    QVERIFY2(last_visible == 199 || last_visible == -1, qPrintable(QString::number(last_visible)));
    QVERIFY(table.rowAt(0) > 150);
}

void test_table_widget::clears_a_long_list_at_once_and_deletes_it_later_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("table_goes_first");
    QTest::newRow("short list") << 100 << false;
    QTest::newRow("long list") << 20000 << false;
    // 20000 rows of 7 columns make 140000 items. In this row the table is destroyed while items
    // may still be waiting, so their deletion must not depend on the table being there.
    QTest::newRow("long list, table gone before the last slice") << 20000 << true;
}

// The cells are gone from the table and its views at once, the rows stay for the next list; the items
// themselves are deleted over the next turns (every one of them, the table gone or not).
void test_table_widget::clears_a_long_list_at_once_and_deletes_it_later()
{
    QFETCH(int, rows);
    QFETCH(bool, table_goes_first);
    int alive = 0;
    // The table is held by pointer so that the test can destroy it partway through, while alive
    // remains in scope.
    auto table =
        std::make_unique<zv_table_widget>(rows, 7, nullptr, QStringList(), tt_found_users, QString());
    table->show();
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < 7; ++column)
            table->setItem(row, column, new counted_item(alive));
    // A current cell in the last row gives the clear something to reset; without it the check for
    // an invalid current index would prove nothing.
    table->setCurrentCell(rows - 1, 3);
    // The spy starts after the fill, since each setItem would otherwise be counted as a change.
    QSignalSpy changed(table.get(), &QTableWidget::cellChanged);
    table->clear_contents_later();
    QCOMPARE(table->rowCount(), rows);
    QVERIFY(!table->item(0, 0) && !table->item(rows - 1, 6));
    QVERIFY(!table->currentIndex().isValid());
    QCOMPARE(changed.count(), 0);
    if (table_goes_first)
        table.reset();
    // This runs the event loop until the count reaches 0, for at most 20 seconds. The wait also
    // keeps alive in scope while the items that refer to it are being deleted.
    QTRY_COMPARE_WITH_TIMEOUT(alive, 0, 20000);
}

QTEST_MAIN(test_table_widget)
#include "test_table_widget.moc"
