// The content page as a newcomer meets it in the real main window, on the personal database: keys open
// the chosen record, and a new exam's tabs are open or say why not.
#include "../common/zv_main_window.h"
#include "../common/zv_station_view.h"
#include "../common/zv_test_grab.h"
#include "zv_connect.h"
#include "zv_dock.h"
#include "zv_edit.h"
#include "zv_page_content.h"
#include "zv_password_store.h"
#include "zv_screen_tree.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

namespace {

const int k_wait = 60000;

// The window's own first view on its personal database, the content page shown and its sample listed.
struct personal_window
{
    explicit personal_window(const QRect& screen = QRect(0, 0, 1920, 1080)) : main(screen) {}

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

// Opens the first found record as a user does: its row chosen, Return pressed.
void table_open(zv_page_content& page)
{
    page.m_found_table->setCurrentCell(0, 2);
    zv_test_main_window::press(page.m_found_table, Qt::Key_Return);
}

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
    void shows_its_labels_whole_on_a_laptop();

private:
    QTemporaryDir m_home;
    int m_run = 0;
};

void test_page_content_window::opens_the_chosen_record_by_its_key_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("opens");
    // No row chosen: the list reached with Tab makes its first row current.
    QTest::newRow("Tab, then Return") << int(Qt::Key_Return) << -1 << true;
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
    const QString zvid = table->item(0, 0)->text();
    if (column >= 0) {
        table->setCurrentCell(0, column);
        zv_test_main_window::press(table, key);
    } else {
        QVERIFY(!table->currentIndex().isValid());
        table->setFocus(Qt::TabFocusReason);
        QTest::keyClick(table, Qt::Key(key));
    }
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

// The texts cut before, on a laptop's 1366 x 768, each against the font metrics of its widget: the
// view's button on the personal database, the content's name over its tree of screens, the row of the
// candidate's buttons on the settings tab.
void test_page_content_window::shows_its_labels_whole_on_a_laptop()
{
    personal_window w(QRect(0, 0, 1366, 768));
    QVERIFY(w.open());
    zv_page_content& page = *w.page;
    zv4editor& window = w.main.window();
    QVERIFY(window.width() <= 1366 && window.height() <= 768);
    QStringList cut;
    const auto fits = [&cut](QWidget* widget, const QString& text, int room) {
        const int needed = widget->fontMetrics().horizontalAdvance(text);
        if (text.isEmpty() || needed > room)
            cut << QString("%1 \"%2\": %3 in %4")
                       .arg(widget->metaObject()->className(), text)
                       .arg(needed)
                       .arg(room);
    };
    const auto button_fits = [&fits](QAbstractButton* button) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const bool check = qobject_cast<QCheckBox*>(button);
        const QRect room = button->style()->subElementRect(
            check ? QStyle::SE_CheckBoxContents : QStyle::SE_PushButtonContents, &option, button);
        fits(button, button->text(), room.width());
    };

    // The personal database is always open: its button says so in words.
    QPushButton* connection = w.view->m_connection_button;
    QVERIFY(connection->text() != "-");
    button_fits(connection);

    // The sample's name stands whole over its tree.
    table_open(page);
    page.m_tabs->setCurrentIndex(3);
    zv_edit* editor = page.m_edit;
    QTRY_VERIFY(editor->m_tree->topLevelItemCount() > 0);
    zv_test_lay_out();
    const QString name = page.m_content_records.at(page.m_shown_record).name;
    QCOMPARE(editor->m_tree->headerItem()->text(0), name);
    const int margin = editor->m_tree->header()->style()->pixelMetric(QStyle::PM_HeaderMargin);
    fits(editor->m_tree->header(), name, editor->m_tree->viewport()->width() - 2 * margin);

    // The row of the candidate's buttons on the settings tab of the next version.
    editor->m_tree->setCurrentItem(editor->m_tree->topLevelItem(0));
    editor->m_tabs->setCurrentIndex(0);
    zv_test_lay_out();
    QGroupBox* controls = editor->m_controls_group_box.m_group_box;
    QVERIFY(controls && controls->isVisible());
    for (QAbstractButton* button : controls->findChildren<QAbstractButton*>())
        if (button->isVisible())
            button_fits(button);
    for (QComboBox* combo : controls->findChildren<QComboBox*>()) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        const QRect room =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        for (int item = 0; item < combo->count(); ++item)
            fits(combo, combo->itemText(item), room.width());
    }
    for (QLabel* label : controls->findChildren<QLabel*>())
        if (label->isVisible() && !label->wordWrap())
            fits(label, label->text(), label->contentsRect().width());
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join('\n')));
}

QTEST_MAIN(test_page_content_window)
#include "test_page_content_window.moc"
