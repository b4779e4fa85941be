// The content page as a newcomer meets it in the real main window, on the personal database: keys open
// the chosen record, and a new exam's tabs are open or say why not.
#include "../common/zv_main_window.h"
#include "../common/zv_station_view.h"
#include "zv_connect.h"
#include "zv_dock.h"
#include "zv_edit.h"
#include "zv_page_content.h"
#include "zv_password_store.h"

#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

namespace {

const int k_wait = 60000;

// The window's own first view on its personal database, the content page shown and its sample listed.
struct personal_window
{
    zv_test_main_window main;
    zv_dock* view = nullptr;
    zv_page_content* page = nullptr;

    bool open()
    {
        zv4editor& window = main.window();
        view = window.m_views.value(0);
        if (!view)
            return false;
        for (int index = 0; index < window.m_connections.size(); ++index)
            if (window.m_connections.at(index)->m_database_cache.local_database)
                view->make_connection(short(index));
        view->combo_change(QStringLiteral("page_content"));
        page = qobject_cast<zv_page_content*>(view->made_page(QStringLiteral("page_content")));
        window.show();
        window.activateWindow();
        if (!page || !QTest::qWaitForWindowActive(&window, 30000))
            return false;
        return zv_wait_until([this]() { return page->m_found_table->rowCount() > 0; }, k_wait);
    }
};

} // namespace

class test_page_content_window : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        zv_password_store::set_available(false);
        zv_answer_every_question_yes();
    }
    void init() { zv_test_point_home(m_home.path(), QStringLiteral("data") + QString::number(++m_run)); }
    void cleanupTestCase() { zv_modal::set_handler(nullptr); }

    void opens_the_chosen_record_by_its_key_data();
    void opens_the_chosen_record_by_its_key();
    void opens_the_screens_tab_of_a_new_exam();

private:
    QTemporaryDir m_home;
    int m_run = 0;
};

void test_page_content_window::opens_the_chosen_record_by_its_key_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("opens");
    QTest::newRow("Return on the name") << int(Qt::Key_Return) << 2 << true;
    QTest::newRow("Enter on the type") << int(Qt::Key_Enter) << 3 << true;
    QTest::newRow("Space on the view cell") << int(Qt::Key_Space) << 6 << true;
    // Space elsewhere is the cell's own (it begins an edit of the name).
    QTest::newRow("Space on the status") << int(Qt::Key_Space) << 4 << false;
}

// Tab reaches the list with a row current; the key opens that row's record as its green arrow does.
void test_page_content_window::opens_the_chosen_record_by_its_key()
{
    QFETCH(int, key);
    QFETCH(int, column);
    QFETCH(bool, opens);
    personal_window w;
    QVERIFY(w.open());
    zv_page_content& page = *w.page;
    QCOMPARE(page.m_tabs->currentIndex(), 0);
    QVERIFY(page.m_shown_record < 0);
    QTableWidget* table = page.m_found_table;
    table->setCurrentCell(0, column);
    const QString zvid = table->item(0, 0)->text();
    zv_test_main_window::press(table, key);
    if (!opens) {
        QCOMPARE(page.m_tabs->currentIndex(), 0);
        QVERIFY(page.m_shown_record < 0);
        return;
    }
    QVERIFY(page.m_shown_record >= 0);
    QCOMPARE(page.m_content_records.at(page.m_shown_record).zvid, zvid);
    QVERIFY(page.m_tabs->currentIndex() > 0);
    QVERIFY(page.m_tabs->isTabEnabled(page.m_tabs->currentIndex()));
}

// New exam from the Create menu: its row is listed and chosen, and the Screens tab opens the new exam's
// screens on a click; before any record is open the shut tabs say how to open one.
void test_page_content_window::opens_the_screens_tab_of_a_new_exam()
{
    personal_window w;
    QVERIFY(w.open());
    zv_page_content& page = *w.page;
    QTabBar* tabs = page.m_tabs->tabBar();
    for (int tab = 1; tab < page.m_tabs->count(); ++tab) {
        QVERIFY(!page.m_tabs->isTabEnabled(tab));
        QVERIFY2(!page.m_tabs->tabToolTip(tab).isEmpty(), qPrintable(QString::number(tab)));
    }

    QAction* exam = nullptr;
    for (QAction* action : page.m_create_button->menu()->actions())
        if (action->text() == page.m_spec.get_string("create_menu.exam"))
            exam = action;
    QVERIFY(exam);
    exam->trigger();
    const QString name = page.m_spec.get_string("create_exam_name_label");
    QVERIFY(zv_wait_until(
        [&]() {
            return page.m_shown_record >= 0 && page.m_content_records.at(page.m_shown_record).name == name;
        },
        k_wait));
    // The find tab lists it, its row chosen; the tabs are the new exam's.
    QCOMPARE(page.m_tabs->currentIndex(), 0);
    const int row = page.m_found_table->currentRow();
    QVERIFY(row >= 0);
    QCOMPARE(page.m_found_table->item(row, 0)->text(), page.m_content_records.at(page.m_shown_record).zvid);
    QVERIFY(page.m_tabs->isTabEnabled(3));
    QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(3).center());
    QCOMPARE(page.m_tabs->currentIndex(), 3);
    QCOMPARE(page.m_edit->m_content_id, page.m_content_records.at(page.m_shown_record).zvid);
}

QTEST_MAIN(test_page_content_window)
#include "test_page_content_window.moc"
