// A found text item beside a plain item of the same values: it reads, sorts (by the table's own sort
// and by a header sort in slices), edits, writes and clones as the plain one does, tells its table of
// a change as the plain one does, and of none when a value is set to what it is.
#include <QDataStream>
#include <QHeaderView>
#include <QMap>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include "zv_found_text_item.h"
#include "zv_header_sort.h"

namespace {

const QStringList texts = {"beta", "Beta", "Same", "", "Same", "alpha", "Year 10", "Year 7", "10", "9"};

QIcon red_icon()
{
    QPixmap pixmap(4, 4);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
}

// Column 0 holds the row's id as its user value, column 1 the text with an icon on every other row.
void fill(QTableWidget& table, bool found)
{
    table.setColumnCount(2);
    table.setRowCount(texts.size());
    const QIcon icon = red_icon();
    for (int row = 0; row < texts.size(); ++row) {
        const QString id = QString::number(row);
        if (found) {
            auto* zvid = new zv_found_text_item(id);
            zvid->hold_user_value(id);
            auto* text = new zv_found_text_item(texts.at(row));
            if (row % 2 == 0)
                text->hold_icon(icon);
            table.setItem(row, 0, zvid);
            table.setItem(row, 1, text);
        } else {
            auto* zvid = new QTableWidgetItem(id);
            zvid->setData(Qt::UserRole, id);
            auto* text = new QTableWidgetItem(texts.at(row));
            if (row % 2 == 0)
                text->setIcon(icon);
            table.setItem(row, 0, zvid);
            table.setItem(row, 1, text);
        }
    }
}

// Every cell's values by role, as a view and a page read them.
QStringList cells(const QTableWidget& table)
{
    QStringList shown;
    for (int row = 0; row < table.rowCount(); ++row) {
        for (int column = 0; column < table.columnCount(); ++column) {
            const QTableWidgetItem* item = table.item(row, column);
            shown << item->text() + "|" + item->data(Qt::EditRole).toString() + "|" +
                         item->data(Qt::UserRole).toString() + "|" + QString::number(item->icon().isNull()) +
                         "|" + QString::number(item->data(Qt::DecorationRole).isValid()) + "|" +
                         QString::number(item->data(Qt::DisplayRole).isValid()) + "|" +
                         QString::number(item->data(Qt::ToolTipRole).isValid());
        }
    }
    return shown;
}

// The values an item writes, by role (their order is the order they were set in, which no reader
// keeps): an icon by whether it is there, any other value by its type and text.
QMap<int, QString> written(const QTableWidgetItem& item)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        item.write(out);
    }
    QDataStream in(bytes);
    quint32 count = 0;
    in >> count;
    QMap<int, QString> roles;
    for (quint32 value = 0; value < count; ++value) {
        int role = 0;
        QVariant data;
        in >> role >> data;
        roles.insert(role, data.userType() == QMetaType::QIcon
                               ? QString::number(data.value<QIcon>().isNull())
                               : QString::fromLatin1(data.typeName()) + ":" + data.toString());
    }
    return roles;
}

} // namespace

class test_found_text_item : public QObject
{
    Q_OBJECT

private slots:
    void sorts_as_a_plain_item_data()
    {
        QTest::addColumn<int>("slice_rows");
        QTest::newRow("the table's own sort") << 0;
        QTest::newRow("a header sort in slices") << 3;
    }
    void sorts_as_a_plain_item()
    {
        QFETCH(int, slice_rows);
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            QTableWidget plain;
            QTableWidget found;
            fill(plain, false);
            fill(found, true);
            QCOMPARE(cells(found), cells(plain));
            if (slice_rows == 0) {
                plain.sortItems(1, order);
                found.sortItems(1, order);
            } else {
                for (QTableWidget* table : {&plain, &found}) {
                    table->setSortingEnabled(true);
                    auto* sort = new zv_header_sort(table);
                    sort->m_run->m_slice_rows = slice_rows;
                    sort->sort(1, order);
                    QTRY_VERIFY(!sort->running());
                }
            }
            QCOMPARE(cells(found), cells(plain));
        }
    }

    // Set through the item, the table's edit or a role it does not hold, with the same value or another.
    void sets_and_tells_as_a_plain_item_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("same text") << 1 << int(Qt::DisplayRole) << QVariant(texts.at(0));
        QTest::newRow("same text edited") << 1 << int(Qt::EditRole) << QVariant(texts.at(0));
        QTest::newRow("new text") << 1 << int(Qt::DisplayRole) << QVariant(QStringLiteral("gamma"));
        QTest::newRow("new text edited") << 1 << int(Qt::EditRole) << QVariant(QStringLiteral("gamma"));
        QTest::newRow("text of another type") << 1 << int(Qt::EditRole) << QVariant(7);
        QTest::newRow("no icon") << 1 << int(Qt::DecorationRole) << QVariant();
        QTest::newRow("same user value") << 0 << int(Qt::UserRole) << QVariant(QStringLiteral("0"));
        QTest::newRow("new user value") << 0 << int(Qt::UserRole) << QVariant(QStringLiteral("x"));
        QTest::newRow("a tool tip") << 1 << int(Qt::ToolTipRole) << QVariant(QStringLiteral("tip"));
    }
    void sets_and_tells_as_a_plain_item()
    {
        QFETCH(int, column);
        QFETCH(int, role);
        QFETCH(QVariant, value);
        QTableWidget plain;
        QTableWidget found;
        fill(plain, false);
        fill(found, true);
        QSignalSpy plain_told(&plain, &QTableWidget::cellChanged);
        QSignalSpy found_told(&found, &QTableWidget::cellChanged);
        for (QTableWidget* table : {&plain, &found}) {
            if (role == Qt::EditRole)
                table->model()->setData(table->model()->index(0, column), value, role);
            else
                table->item(0, column)->setData(role, value);
        }
        QCOMPARE(found_told.size(), plain_told.size());
        QCOMPARE(cells(found), cells(plain));
        QCOMPARE(found.item(0, column)->data(role), plain.item(0, column)->data(role));
        QCOMPARE(written(*found.item(0, column)), written(*plain.item(0, column)));
    }

    void writes_and_clones_as_a_plain_item()
    {
        QTableWidget plain;
        QTableWidget found;
        fill(plain, false);
        fill(found, true);
        for (int row = 0; row < texts.size(); ++row) {
            for (int column = 0; column < 2; ++column) {
                const QTableWidgetItem* item = found.item(row, column);
                QCOMPARE(written(*item), written(*plain.item(row, column)));
                QScopedPointer<QTableWidgetItem> copy(item->clone());
                QCOMPARE(written(*copy), written(*item));
                QCOMPARE(copy->text(), item->text());
            }
        }
    }
};

QTEST_MAIN(test_found_text_item)
#include "test_found_text_item.moc"
