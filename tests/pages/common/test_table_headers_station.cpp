// Every table of the records pages, seen by a super user on the stand-in station with the view at its
// narrowest: each header's text fits its column (a clipped "Override check" read "erride ch").
#include "../../common/zv_dialog_answers.h"
#include "../../common/zv_station_page_test.h"
#include "../../common/zv_test_grab.h"
#include "../../common/zv_test_home.h"
#include "zv_connect.h"
#include "zv_dock.h"
#include "zv_password_store.h"

#include <QHeaderView>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

// Logs on once, then takes each page in turn: makes it current, shrinks the view, opens the tabs
// around each table, and measures the header sections against their text. Misfits are collected
// and judged at the end, so one run names them all. QObject must stay the first base class, as moc
// requires.
class test_table_headers_station : public QObject, zv_station_page_test
{
    Q_OBJECT

private slots:
    // When this check fails, Qt Test runs none of the test functions.
    void initTestCase() { QVERIFY(set_up_and_start()); }

    void every_header_fits_its_column_at_the_narrowest_width();

private:
    zv_dialog_answers m_answers;
};

void test_table_headers_station::every_header_fits_its_column_at_the_narrowest_width()
{
    // client stays in scope to the end, since view below is only a reference to what it points to.
    zv_station_view client = log_on_view("super", 1);
    QVERIFY(client.view);
    zv_dock& view = *client.view;
    view.show();
    // The window must really be on screen, because the isVisible() test further down skips tables
    // that are not shown.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QString folder = zv_test_grab_folder(QStringLiteral(ZV_BINARY_DIR), "header_grabs");
    QStringList clipped;
    int tables = 0;
    for (const char* name : {"page_content", "page_users", "page_user_groups", "page_accounts"}) {
        QWidget* page = view.page(QString::fromLatin1(name));
        QVERIFY2(page, name);
        view.m_stack->setCurrentWidget(page);
        view.resize(view.minimumSizeHint().width(), 700);
        zv_test_lay_out();
        for (QTableView* table : page->findChildren<QTableView*>()) {
            // Bring the table's tabs forward, outermost first, so that it is laid out as seen.
            QList<QPair<QTabWidget*, QWidget*>> path;
            // QTabWidget keeps its pages in an inner stacked widget, so a tab page's grandparent
            // is the tab widget. The walk climbs from the table to the page, and prepending puts
            // the outermost tabs first.
            for (QWidget* child = table; child && child != page; child = child->parentWidget())
                if (auto* tabs = qobject_cast<QTabWidget*>(
                        child->parentWidget() ? child->parentWidget()->parentWidget() : nullptr))
                    path.prepend({tabs, child});
            for (const auto& step : path) {
                // Tabs that are disabled are enabled as well, so the tables behind them are
                // measured too.
                step.first->setTabEnabled(step.first->indexOf(step.second), true);
                step.first->setCurrentWidget(step.second);
            }
            zv_test_lay_out();
            // A table can still be hidden by something other than its tabs. It is skipped before
            // the count, so the minimum at the end counts measured tables only.
            if (!table->isVisible())
                continue;
            ++tables;
            QHeaderView* header = table->horizontalHeader();
            // A table without an object name gets its running number, which keeps the file names
            // apart.
            const QString grab =
                folder + "/" + name + "_" +
                (table->objectName().isEmpty() ? QString::number(tables) : table->objectName()) + ".png";
            QVERIFY(table->grab().save(grab));
            for (int column = 0; column < header->count(); ++column) {
                const QString text = table->model()->headerData(column, Qt::Horizontal).toString().trimmed();
                // A hidden section has size 0 and would otherwise be reported as clipped.
                if (header->isSectionHidden(column) || text.isEmpty())
                    continue;
                // The 8 pixels are room beyond the bare text: a text 60 pixels wide passes in a
                // column of 68 and is reported at 67.
                if (header->sectionSize(column) < header->fontMetrics().horizontalAdvance(text) + 8)
                    clipped << QString::fromLatin1(name) + " " + table->objectName() + ": \"" + text +
                                   "\" in " + QString::number(header->sectionSize(column)) + " px";
            }
        }
    }
    // Without this, a walk that found no tables would pass with an empty list of misfits.
    QVERIFY(tables >= 6);
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join("; ")));
}

QTEST_MAIN(test_table_headers_station)
#include "test_table_headers_station.moc"
