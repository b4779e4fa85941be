// The content page as a newcomer meets it in the real main window, on the personal database: keys open
// the chosen record, and a new exam's tabs are open or say why not; and the keyboard's way to a
// station's log-on and a user made there.
#include "../common/zv_dialog_answers.h"
#include "../common/zv_main_window.h"
#include "../common/zv_station_view.h"
#include "../common/zv_test_grab.h"
#include "../common/zv_test_http.h"
#include "station_process.h"
#include "zv_connect.h"
#include "zv_connections.h"
#include "zv_dock.h"
#include "zv_edit.h"
#include "zv_graphics_text_item.h"
#include "zv_message.h"
#include "zv_object.h"
#include "zv_page_content.h"
#include "zv_page_users.h"
#include "zv_password_store.h"
#include "zv_paste_box.h"
#include "zv_publish.h"
#include "zv_screen.h"
#include "zv_screen_tree.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGraphicsProxyWidget>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolTip>
#include <QtTest>

namespace {

const int k_wait = 60000;

// Gives the window the activation again when the window system left none active (a box gone, a
// browser started), as a user's click on it would; true once it is the active window.
bool active_again(QWidget* window)
{
    return zv_wait_until(
        [window]() {
            if (!QApplication::activeWindow())
                window->activateWindow();
            return QApplication::activeWindow() == window;
        },
        k_wait);
}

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

// The new exam's record is shown.
bool new_exam_shown(const zv_page_content& page)
{
    const QString name = page.m_spec.get_string("create_exam_name_label");
    return zv_wait_until(
        [&]() {
            return page.m_shown_record >= 0 && page.m_content_records.at(page.m_shown_record).name == name;
        },
        k_wait);
}

// Opens the first found record as a user does: its row chosen, Return pressed.
void table_open(zv_page_content& page)
{
    page.m_found_table->setCurrentCell(0, 2);
    zv_test_main_window::press(page.m_found_table, Qt::Key_Return);
}

// New exam from the Create menu, as a click on its entry makes it; true once its record is shown.
bool make_new_exam(zv_page_content& page)
{
    QAction* exam = nullptr;
    for (QAction* action : page.m_create_button->menu()->actions())
        if (action->text() == page.m_spec.get_string("create_menu.exam"))
            exam = action;
    if (!exam)
        return false;
    exam->trigger();
    return new_exam_shown(page);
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
    void makes_an_exam_with_the_keyboard_alone();
    void logs_on_and_creates_a_user_with_the_keyboard_alone();
    void reads_every_number_in_the_users_locale();
    void tells_a_new_exam_where_the_keyboard_is_data();
    void tells_a_new_exam_where_the_keyboard_is();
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

    QVERIFY(make_new_exam(page));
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

// The first hour without a mouse, in the real main window: Tab from control to control, Space and Return
// on buttons, the arrows and Return in their menus. New exam from the Create button, the Screens tab, a
// second screen, a text made and typed into, Save and Publish; the paste box lets Tab go on.
void test_page_content_window::makes_an_exam_with_the_keyboard_alone()
{
    personal_window w;
    QVERIFY(w.open());
    zv_page_content& page = *w.page;
    page.m_found_table->setFocus(Qt::TabFocusReason);
    QVERIFY(zv_test_main_window::tab_to(page.m_create_button));
    QVERIFY(zv_test_main_window::choose_by_keys(page.m_create_button,
                                                page.m_spec.get_string("create_menu.exam")));
    QVERIFY(new_exam_shown(page));
    // The message that it was made has the keyboard (nothing was being typed): Return answers it and
    // gives the keyboard back to the window.
    zv_message* message = w.view->m_message;
    QTRY_VERIFY_WITH_TIMEOUT(message->isVisible() && QApplication::activeWindow() == message, k_wait);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!message->isVisible() && QApplication::activeWindow() == &w.main.window(),
                             k_wait);
    QCOMPARE(page.m_tabs->currentIndex(), 0);
    // The tabs by their bar: reached by Tab, turned by the arrows.
    QVERIFY(zv_test_main_window::tab_to(page.m_tabs->tabBar()));
    for (int step = 0; step < page.m_tabs->count() && page.m_tabs->currentIndex() != 3; ++step)
        QTest::keyClick(page.m_tabs->tabBar(), Qt::Key_Right);
    QCOMPARE(page.m_tabs->currentIndex(), 3);
    zv_edit* editor = page.m_edit;
    QCOMPARE(editor->m_content_id, page.m_content_records.at(page.m_shown_record).zvid);
    QTRY_VERIFY_WITH_TIMEOUT(editor->m_tree->topLevelItemCount() > 0, k_wait);
    QVERIFY(zv_test_main_window::tab_to(editor->m_tree));
    QTest::keyClick(editor->m_tree, Qt::Key_Home);
    QTreeWidgetItem* version = editor->m_tree->topLevelItem(0);
    QCOMPARE(editor->m_tree->currentItem(), version);
    // The new exam's first screen chosen by the arrows; the layout tab by its bar where not shown.
    QTRY_VERIFY_WITH_TIMEOUT(version->childCount() > 0, k_wait);
    QTest::keyClick(editor->m_tree, Qt::Key_Down);
    QCOMPARE(editor->m_tree->currentItem(), version->child(0));
    QTRY_VERIFY_WITH_TIMEOUT(editor->shown_screen() && editor->m_tabs->isTabEnabled(2), k_wait);
    if (editor->m_tabs->currentIndex() != 2) {
        QVERIFY(zv_test_main_window::tab_to(editor->m_tabs->tabBar()));
        for (int step = 0; step < 4 && editor->m_tabs->currentIndex() != 2; ++step)
            QTest::keyClick(editor->m_tabs->tabBar(), Qt::Key_Right);
        QCOMPARE(editor->m_tabs->currentIndex(), 2);
    }

    // A second screen from the Screen button's menu.
    const int screens = version->childCount();
    QVERIFY(zv_test_main_window::tab_to(editor->m_screen_button));
    QVERIFY(zv_test_main_window::choose_by_keys(editor->m_screen_button,
                                                editor->m_texts.get_string("ob_screen.create_blank")));
    QTRY_COMPARE_WITH_TIMEOUT(version->childCount(), screens + 1, k_wait);
    QTRY_VERIFY_WITH_TIMEOUT(editor->shown_screen() && editor->m_tabs->currentIndex() == 2, k_wait);

    // A text from the Create button's menu, typed into from the screen: its first key opens it.
    zv_screen* screen = editor->shown_screen();
    const int objects = screen->objects().size();
    QVERIFY(zv_test_main_window::tab_to(editor->m_create_button));
    QVERIFY(zv_test_main_window::choose_by_keys(editor->m_create_button,
                                                editor->m_texts.get_string("ob_create.text_area")));
    QTRY_COMPARE_WITH_TIMEOUT(screen->objects().size(), objects + 1, k_wait);
    QPointer<zv_object> text = screen->objects().last();
    QVERIFY(text && text->edit_text_item());
    QVERIFY(zv_test_main_window::tab_to(editor->m_layout_view));
    QTest::keyClicks(editor->m_layout_view, "Hello");
    QTRY_VERIFY_WITH_TIMEOUT(text && text->m_working_data.get_string("zvml").contains("Hello"), k_wait);
    QVERIFY(!text->m_working_data.get_string("zvml").contains("Helloo"));

    // Tab goes on from the screen to Publish, whose menu Space opens, and to Save, which Return presses.
    QVERIFY(zv_test_main_window::tab_to(editor->m_publish_button));
    bool publish_menu = false;
    QTimer shut;
    shut.setInterval(5);
    connect(&shut, &QTimer::timeout, [&]() {
        if (QWidget* menu = QApplication::activePopupWidget()) {
            publish_menu = menu == editor->m_publish_button->menu();
            QTest::keyClick(menu, Qt::Key_Escape);
        }
    });
    shut.start();
    QTest::keyClick(editor->m_publish_button, Qt::Key_Space);
    shut.stop();
    QVERIFY(publish_menu);

    // Ctrl+S right after a page's message that took the keyboard: the message hands it on to File > Save.
    QVERIFY(!editor->m_changes.isEmpty() || !editor->in_flight().isEmpty());
    emit page.msg_display(QStringLiteral("A word from the page."));
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == message && QApplication::focusWidget() &&
                                 QApplication::focusWidget()->window() == message,
                             k_wait);
    QAction* save = w.main.entry(0, "save_menu_label");
    QVERIFY(save);
    QSignalSpy saved(save, &QAction::triggered);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(saved.count(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(editor->in_flight().isEmpty(), k_wait);
    // The message, or one the save told meanwhile, is put away by its key; the window has the keyboard.
    QTRY_VERIFY_WITH_TIMEOUT(!message->m_activation.isActive(), k_wait);
    if (message->isVisible())
        QTest::keyClick(message, Qt::Key_Escape);
    // On a loaded machine the window system may leave no window active once the box goes (as
    // zv_test_main_window::hold knows): asked again, as a user's click would.
    QVERIFY(active_again(&w.main.window()));

    // A second text, saved by Return on the Save button.
    QVERIFY(zv_test_main_window::tab_to(editor->m_create_button));
    QVERIFY(zv_test_main_window::choose_by_keys(editor->m_create_button,
                                                editor->m_texts.get_string("ob_create.text_area")));
    QTRY_COMPARE_WITH_TIMEOUT(screen->objects().size(), objects + 2, k_wait);
    QVERIFY(zv_test_main_window::tab_to(editor->m_save_button));
    QVERIFY(!editor->m_changes.isEmpty() || !editor->in_flight().isEmpty());
    QTest::keyClick(editor->m_save_button, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(editor->m_changes.isEmpty() && editor->in_flight().isEmpty(), k_wait);

    // A preview of the exam from Publish's menu: the browser's start page is served and is the exam's.
    QTRY_VERIFY_WITH_TIMEOUT(w.main.window().m_connections_action->isEnabled(), k_wait);
    zv_dialog_answers answers;
    const std::unique_ptr<void, void (*)(void*)> answer_yes(this,
                                                            [](void*) { zv_answer_every_question_yes(); });
    answers.urls_open = true;
    const QString exported = m_home.path() + "/exported" + QString::number(m_run);
    QVERIFY(QDir().mkpath(exported));
    answers.paths << exported;
    editor->m_publish->m_build_program = QStringLiteral(ZV_BINARY_DIR "/bin/zv4build");
    const auto entry = [editor](const char* key, bool in_browser) {
        return editor->m_texts.get_string(QString::fromLatin1(key)) +
               (in_browser ? " " + editor->m_texts.get_string("publish.web_browser") : QString());
    };
    QVERIFY(zv_test_main_window::tab_to(editor->m_publish_button));
    QVERIFY(
        zv_test_main_window::choose_by_keys(editor->m_publish_button, entry("publish.preview_exam", true)));
    const auto opened = [&answers]() {
        for (const s_modal_request& request : qAsConst(answers.asked))
            if (request.kind == modal_open_url)
                return request.url;
        return QUrl();
    };
    QVERIFY(zv_wait_until([&]() { return opened().isValid(); }, 150000));
    const s_reply start = http(quint16(opened().port()), get("/"));
    QVERIFY2(start.head.startsWith("HTTP/1.1 200 "), start.head.constData());
    QVERIFY2(start.body.contains("<title>New exam</title>"), start.body.left(2000).constData());

    // The export from the same menu, its folder asked and answered: the pages are on disk. The browser
    // had the screen meanwhile; the user comes back to the window, its focus where it was.
    QTRY_VERIFY_WITH_TIMEOUT(!editor->m_publish->m_build.build_process, k_wait);
    QVERIFY(active_again(&w.main.window()));
    QCOMPARE(QApplication::focusWidget(), editor->m_publish_button);
    QVERIFY(zv_test_main_window::choose_by_keys(editor->m_publish_button,
                                                entry("publish.publish_export", false)));
    // Judged on what the pages hold, not on their names appearing.
    const auto holds = [&exported](const QString& pattern, const QByteArray& text) {
        for (const QString& name : QDir(exported).entryList({pattern}, QDir::Files)) {
            QFile page(exported + '/' + name);
            if (page.open(QIODevice::ReadOnly) && page.readAll().contains(text))
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(holds("index.html", "<title>New exam</title>"), k_wait);
    QTRY_VERIFY_WITH_TIMEOUT(holds("*.html", "Hello"), k_wait);
    // Its message says where the pages are; nobody typed, so it has the keyboard (given again where the
    // window system left none active) and Escape puts it away; the window has the keyboard again.
    QPointer<zv_message> told;
    QVERIFY(zv_wait_until(
        [&]() {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* message = qobject_cast<zv_message*>(top);
                if (message && message->isVisible() &&
                    message->m_label->text().contains(QDir::toNativeSeparators(exported)))
                    told = message;
            }
            return !told.isNull();
        },
        k_wait));
    QVERIFY(active_again(told));
    QTest::keyClick(told, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!told->isVisible(), k_wait);
    QVERIFY(active_again(&w.main.window()));
    QCOMPARE(QApplication::focusWidget(), editor->m_publish_button);

    // The editor's preview by its tab: the first screen chosen in the tree by the arrows is shown there,
    // every object in the preview scene; so is the second, the text typed among them.
    const auto previewed = [editor](zv_screen* shown) {
        if (!shown)
            return false;
        for (const QPointer<zv_object>& ob : shown->objects())
            if (!ob || !ob->preview_item() ||
                ob->preview_item()->graphics_item()->scene() != editor->m_preview_scene)
                return false;
        return true;
    };
    for (int screen_index : {0, 1}) {
        QVERIFY(zv_test_main_window::tab_to(editor->m_tree));
        QTest::keyClick(editor->m_tree, Qt::Key_Home);
        for (int down = 0; down <= screen_index; ++down)
            QTest::keyClick(editor->m_tree, Qt::Key_Down);
        QCOMPARE(editor->m_tree->currentItem(), version->child(screen_index));
        QTRY_VERIFY_WITH_TIMEOUT(editor->shown_screen() && editor->m_tabs->isTabEnabled(3), k_wait);
        QVERIFY(zv_test_main_window::tab_to(editor->m_tabs->tabBar()));
        for (int step = 0; step < 4 && editor->m_tabs->currentIndex() != 3; ++step)
            QTest::keyClick(editor->m_tabs->tabBar(), Qt::Key_Right);
        QCOMPARE(editor->m_tabs->currentWidget(), editor->m_preview_tab.data());
        QTRY_VERIFY_WITH_TIMEOUT(previewed(editor->shown_screen()), k_wait);
    }
    QVERIFY(text && editor->shown_screen() == screen && screen->objects().contains(text));

    // The paste box keeps what it holds and lets Tab go on.
    editor->m_left_stack->show();
    editor->m_left_stack->setCurrentWidget(editor->m_paste_box);
    const QString pasted = editor->m_paste_box->toPlainText();
    editor->m_paste_box->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(editor->m_paste_box.data()));
    QTest::keyClick(editor->m_paste_box, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != editor->m_paste_box);
    QCOMPARE(editor->m_paste_box->toPlainText(), pasted);
}

// A station's log-on and a user made there, without a mouse: File > Connections by the menu's key, a
// new connection typed into the dialog and logged on by Space on Log On, the view turned to the users
// page, a user typed into the create table and made by Space on Create Users; the station keeps the
// user as typed.
void test_page_content_window::logs_on_and_creates_a_user_with_the_keyboard_alone()
{
    station_process station;
    QVERIFY(station.start());
    personal_window w;
    QVERIFY(w.open());
    zv4editor& window = w.main.window();
    QTRY_VERIFY_WITH_TIMEOUT(window.m_connections_action->isEnabled(), k_wait);
    w.page->m_found_table->setFocus(Qt::TabFocusReason);
    QVERIFY(w.main.choose_from_menu_bar(0, window.m_connections_action->text()));
    QPointer<zv_connections> dialog = window.m_connections_dialog;
    QVERIFY(dialog);
    QVERIFY(active_again(dialog));
    // New Connection on the Advanced tab, reached by the tab bar's arrows.
    auto* tabs = dialog->findChild<QTabWidget*>(QStringLiteral("tabs"));
    QVERIFY(tabs);
    if (!dialog->focusWidget())
        dialog->m_connection_list->setFocus(Qt::ActiveWindowFocusReason);
    QVERIFY(zv_test_main_window::tab_to(tabs->tabBar()));
    for (int step = 0; step < tabs->count() && tabs->currentIndex() < 2; ++step)
        QTest::keyClick(tabs->tabBar(), Qt::Key_Right);
    QCOMPARE(tabs->currentIndex(), 2);
    QPushButton* new_button = nullptr;
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == window.m_specification.get_string("dialog_new_connection_label"))
            new_button = button;
    QVERIFY(new_button);
    QVERIFY(zv_test_main_window::tab_to(new_button));
    const int connections = window.m_connections.size();
    QTest::keyClick(new_button, Qt::Key_Space);
    QCOMPARE(window.m_connections.size(), connections + 1);
    zv_connect* connection = window.m_connections.last();
    // Name, address and user typed, each Return on to the next; Tab on to Log On, pressed by Space.
    for (const QString& typed :
         {QStringLiteral("Keys station"), station.address() + ":" + QString::number(station.port()),
          QStringLiteral("super"), QStringLiteral("super-pass")}) {
        QWidget* field = QApplication::focusWidget();
        QVERIFY(qobject_cast<QLineEdit*>(field));
        QTest::keyClicks(field, typed);
        if (typed != QLatin1String("super-pass"))
            QTest::keyClick(field, Qt::Key_Return);
    }
    QVERIFY(zv_test_main_window::tab_to(dialog->findChild<QPushButton*>(QStringLiteral("connect_button"))));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(connection->m_state == cs_connected && !connection->m_display.downloading &&
                                 !connection->m_server_status.station_status.isEmpty(),
                             k_wait);
    // The view follows the log-on; Escape puts the dialog away.
    QTRY_COMPARE_WITH_TIMEOUT(w.view->m_connection_combo->currentText(), QStringLiteral("Keys station"),
                              k_wait);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), k_wait);
    QVERIFY(active_again(&window));

    // The users page from the view's page menu, its Create tab by the tab bar.
    if (!QApplication::focusWidget())
        w.view->m_connection_combo->setFocus(Qt::ActiveWindowFocusReason);
    QVERIFY(zv_test_main_window::tab_to(w.view->m_view_combo));
    QComboBox* pages = w.view->m_view_combo;
    const int users_entry = pages->findData(QStringLiteral("page_users"));
    QVERIFY(users_entry >= 0);
    for (int step = 0; step < pages->count() && pages->currentIndex() != users_entry; ++step)
        QTest::keyClick(pages, pages->currentIndex() < users_entry ? Qt::Key_Down : Qt::Key_Up);
    auto* users = qobject_cast<zv_page_users*>(w.view->made_page(QStringLiteral("page_users")));
    QVERIFY(users);
    QTRY_VERIFY_WITH_TIMEOUT(users->isVisible() && users->m_create_table->isEnabled(), k_wait);
    QTabBar* user_tabs = users->m_tab_widget->tabBar();
    QVERIFY(zv_test_main_window::tab_to(user_tabs));
    const int create_tab = users->m_tab_widget->indexOf(users->m_create_table->parentWidget());
    QVERIFY(create_tab >= 0);
    for (int step = 0; step < user_tabs->count() && users->m_tab_widget->currentIndex() != create_tab; ++step)
        QTest::keyClick(user_tabs, Qt::Key_Right);
    QCOMPARE(users->m_tab_widget->currentIndex(), create_tab);
    // The account by its menu's arrows; no mail of the details.
    QComboBox* accounts = users->m_create_account_menu.m_combo_box;
    QVERIFY(zv_test_main_window::tab_to(accounts));
    const int account = accounts->findData(zv_fixture_zvid("ac", 1));
    QVERIFY(account >= 0);
    for (int step = 0; step < accounts->count() && accounts->currentIndex() != account; ++step)
        QTest::keyClick(accounts, accounts->currentIndex() < account ? Qt::Key_Down : Qt::Key_Up);
    QCOMPARE(accounts->currentIndex(), account);
    QCheckBox* mail = users->m_create_email_users.m_check_box;
    QVERIFY(zv_test_main_window::tab_to(mail));
    if (mail->isChecked())
        QTest::keyClick(mail, Qt::Key_Space);
    QVERIFY(!mail->isChecked());
    // A row typed: first name, last name, user name and password, Tab from cell to cell and Return in
    // the last; then Tab leaves the table for Create Users.
    QTableWidget* table = users->m_create_table;
    QVERIFY(zv_test_main_window::tab_to(table));
    QTest::keyClick(table, Qt::Key_Home, Qt::ControlModifier);
    for (int step = 0; step < table->columnCount() && table->currentColumn() < 2; ++step)
        QTest::keyClick(table, Qt::Key_Right);
    QCOMPARE(table->currentColumn(), 2);
    for (const QString& typed : {QStringLiteral("Kay"), QStringLiteral("Board"), QStringLiteral("kayboard"),
                                 QStringLiteral("secret77")}) {
        // Key by key to where the focus is: the first key opens the cell's editor, the rest go there.
        for (const QChar key : typed)
            QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
        QTest::keyClick(QApplication::focusWidget(), typed == "secret77" ? Qt::Key_Return : Qt::Key_Tab);
    }
    // Return puts the cell away a turn later and gives the keyboard back to the table.
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(table), k_wait);
    QCOMPARE(table->item(0, 4) ? table->item(0, 4)->text() : QString(), QStringLiteral("kayboard"));
    QVERIFY(zv_test_main_window::tab_to(users->m_create_button));
    QTest::keyClick(users->m_create_button, Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(
        station.command({"user_named", "kayboard"}).contains("<first_name>Kay</first_name>"), k_wait);
    const zv_string stored(station.command({"user_named", "kayboard"}));
    QCOMPARE(stored.get_string("last_name"), QStringLiteral("Board"));
    QCOMPARE(stored.get_string("account_id"), zv_fixture_zvid("ac", 1));
}

// In a German locale every mark and number box of a screen's answers reads "0,5" as a half and refuses
// the point with a word, where it read "0.5" as 5 before.
void test_page_content_window::reads_every_number_in_the_users_locale()
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const std::unique_ptr<void, std::function<void(void*)>> restore(
        this, [before](void*) { QLocale::setDefault(before); });
    personal_window w;
    QVERIFY(w.open());
    zv_page_content& page = *w.page;
    QVERIFY(make_new_exam(page));
    page.m_tabs->setCurrentIndex(3);
    zv_edit* editor = page.m_edit;
    QTRY_VERIFY_WITH_TIMEOUT(
        editor->m_tree->topLevelItemCount() > 0 && editor->m_tree->topLevelItem(0)->childCount() > 0, k_wait);
    editor->m_tree->setCurrentItem(editor->m_tree->topLevelItem(0)->child(0));
    QTRY_VERIFY_WITH_TIMEOUT(editor->shown_screen(), k_wait);
    const QStringList kinds{"ob_create.field",      "ob_create.select", "ob_create.hotspot",
                            "ob_create.true_false", "ob_create.drag",   "ob_create.menu",
                            "ob_create.feedback"};
    for (QAction* action : editor->m_create_button->menu()->actions())
        for (const QString& kind : kinds)
            if (action->text() == editor->m_texts.get_string(kind))
                action->trigger();
    // Every number box the screen's items and the editor show.
    // (The screen's score limits take numbers on a station only.)
    QList<QAbstractSpinBox*> boxes;
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* box = qobject_cast<QAbstractSpinBox*>(widget);
        const QGraphicsProxyWidget* holder = box ? box->window()->graphicsProxyWidget() : nullptr;
        if (holder && holder->scene() == editor->m_layout_scene && box->isEnabled())
            boxes << box;
    }
    QVERIFY2(boxes.size() >= kinds.size(), qPrintable(QString::number(boxes.size())));
    const zv_string& texts = w.main.window().m_specification;
    const QString decimals = texts.get_string("number_decimal_point_refused");
    const QString whole = texts.get_string("number_whole_only_refused");
    QVERIFY(decimals.contains("__point__") && whole.contains("__typed__"));
    QStringList wrong;
    for (QAbstractSpinBox* box : qAsConst(boxes)) {
        auto* decimal = qobject_cast<QDoubleSpinBox*>(box);
        const QString name = box->parentWidget() ? box->parentWidget()->metaObject()->className() : "";
        QToolTip::hideText();
        box->selectAll();
        QTest::keyClicks(box, "0.5");
        const bool takes_decimals = decimal && decimal->decimals() > 0;
        const QString word = QString(takes_decimals ? decimals : whole).replace("__point__", ",");
        if (box->text().contains('.') || !QToolTip::isVisible() ||
            QToolTip::text() != QString(word).replace("__typed__", "."))
            wrong << name + " took \"0.5\" as " + box->text() + " saying \"" + QToolTip::text() + "\"";
        box->selectAll();
        QTest::keyClicks(box, "0,5");
        QTest::keyClick(box, Qt::Key_Enter);
        if (takes_decimals && decimal->value() != 0.5)
            wrong << name + " read \"0,5\" as " + QString::number(decimal->value());
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join('\n')));
}

void test_page_content_window::tells_a_new_exam_where_the_keyboard_is_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("read_only");
    QTest::addColumn<bool>("taken");
    QTest::newRow("untouched search line") << "" << false << true;
    QTest::newRow("read-only line with keys") << "ab" << true << true;
    QTest::newRow("search line typed into") << "ab" << false << false;
}

// The message that the new exam was made, with the focus in the page's name search line: where nobody
// types it takes the keyboard and Return answers it; where the user types it shows and leaves the
// keyboard in the window.
void test_page_content_window::tells_a_new_exam_where_the_keyboard_is()
{
    QFETCH(QString, typed);
    QFETCH(bool, read_only);
    QFETCH(bool, taken);
    personal_window w;
    QVERIFY(w.open());
    zv_page_content& page = *w.page;
    QLineEdit* line = page.m_find_name.m_line_edit;
    QVERIFY(line);
    line->setReadOnly(read_only);
    line->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(line, typed);
    QVERIFY(make_new_exam(page));
    zv_message* message = w.view->m_message;
    zv4editor* window = &w.main.window();
    QTRY_VERIFY_WITH_TIMEOUT(message->isVisible() &&
                                 message->m_label->text() ==
                                     page.m_spec.get_string("create_content_created_message"),
                             k_wait);
    if (taken) {
        // Active once its second look for the keyboard, half a second on, has passed, and it stays so.
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == message && !message->m_activation.isActive(),
                                 k_wait);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::activeWindow(), static_cast<QWidget*>(message));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!message->isVisible() && QApplication::activeWindow() == window, k_wait);
        QCOMPARE(line->text(), read_only ? QString() : typed);
        return;
    }
    // A window system that activates the box as it shows gives the keyboard straight back.
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), static_cast<QWidget*>(window), k_wait);
    QVERIFY(!message->m_activation.isActive());
    QVERIFY(message->isVisible());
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
