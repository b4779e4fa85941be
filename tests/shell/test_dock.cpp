// The view: the pages it makes and stacks, the pages it offers by connection state and user type,
// the wiring to its connection, the change feed's routing, saving, help, links and the log on/off button.
#include "shell_fixture.h"
#include "stub_page.h"
#include "zv_connect.h"
#include "zv_dock.h"
#include "zv_file_icon.h"
#include "zv_message.h"
#include "zv_modal.h"
#include "zv_page_content.h"
#include "zv_page_logs.h"
#include "zv_page_me.h"
#include "zv_password_store.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

#include <memory>

namespace {

// The nine description keys, in the same order as the pages of the "all" row further down. init
// gives each a small form; a test that empties one before making a view gets a view without that
// page.
const char* const page_keys[] = {"me_spec",          "content_spec",  "user_spec",
                                 "user_groups_spec", "accounts_spec", "analysis_spec",
                                 "database_spec",    "logs_spec",     "help_spec"};

// Reads the item data, which holds the page name such as page_me, not the text the user sees. The
// order is that of the menu.
QStringList combo_pages(const zv_dock& view)
{
    QStringList pages;
    for (int i = 0; i < view.m_view_combo->count(); ++i)
        pages << view.m_view_combo->itemData(i).toString();
    return pages;
}

// The pages the view offers to make, in stack order.
QStringList listed_pages(const zv_dock& view)
{
    QStringList pages;
    for (const s_view_pair& pair : view.m_page_list)
        pages << pair.page;
    return pages;
}

// Makes every page the view lists, as showing each in turn would.
void make_every_page(zv_dock& view)
{
    // listed_pages returns its own list, so making pages cannot disturb the loop. A failed QVERIFY
    // leaves only this helper: the failure is recorded, but the calling test runs on.
    for (const QString& name : listed_pages(view))
        QVERIFY(view.page(name));
}

// Works by object name, so it holds only while each page widget carries its page name as its
// objectName. Pages not yet made do not appear.
QStringList stack_pages(const zv_dock& view)
{
    QStringList pages;
    for (int i = 0; i < view.m_stack->count(); ++i)
        pages << view.m_stack->widget(i)->objectName();
    return pages;
}

} // namespace

// Each test builds connections in the state it needs, makes a real zv_dock over them, and then
// checks the view's members and page_calls(), the shared list in which the pages' calls are
// recorded as "page.call:argument". Many tests clear that list just before the step they check,
// because making and binding a view records calls too.
class test_dock : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<shell_fixture> m_fixture;
    // Kept from test to test. init writes every page key again, so a key emptied by one test is
    // back for the next.
    zv_string m_specification;
    // Parent of every connection made here. The views are locals of the tests, so they are gone
    // before cleanup deletes the connections they were bound to.
    QObject m_owner;

    // The name and id go between the tags as they are, so they must hold no markup. The connection
    // starts logged off; logged_on() changes that.
    zv_connect* station(const QString& name, const QString& id)
    {
        return new zv_connect(&m_owner,
                              QStringLiteral("<connection_name>") + name +
                                  QStringLiteral("</connection_name><connection_id>") + id +
                                  QStringLiteral("</connection_id><address>127.0.0.1</address><port>9</port>"
                                                 "<username>ann</username>"),
                              0, m_fixture->data_folder(),
                              m_specification.get_string(QStringLiteral("connection_strings")));
    }

    // The user's own database: its text has the id local_id and no address, port or user name.
    zv_connect* personal()
    {
        return new zv_connect(
            &m_owner,
            QStringLiteral("<connection_name>Mine</connection_name><connection_id>local_id</connection_id>"),
            0, m_fixture->data_folder(), m_specification.get_string(QStringLiteral("connection_strings")));
    }

    // A station connection logged on as that user type with those station settings.
    zv_connect* logged_on(int type, const QString& settings)
    {
        // The state, user type and settings are written straight into the members, so nothing is
        // sent and no signal goes out. Do this before make_view, which reads them when it binds; a
        // test that changes them later must emit the signal itself.
        zv_connect* connection = station(QStringLiteral("Station"), QStringLiteral("cnid-s"));
        connection->m_state = cs_connected;
        connection->m_user_type = type;
        connection->m_database_cache.db_settings.m_text = settings;
        return connection;
    }

    // last is the id of the saved connection, and an empty one names none. The closing content_dl
    // text is the stored display level that later tests expect back from the content page and from
    // get_display_levels.
    std::unique_ptr<zv_dock> make_view(QList<zv_connect*> connections, const QString& last = QString())
    {
        return std::make_unique<zv_dock>(QStringLiteral("View"), nullptr, m_specification.m_text, connections,
                                         last, QStringLiteral("<content_dl>3</content_dl>"));
    }

private slots:
    // Runs once before the first init, so the password store stays off for the whole run.
    void initTestCase() { zv_password_store::set_available(false); }

    // Runs before every test and, for a test with data, before every row.
    void init()
    {
        // The fixture comes first because the next line reads from its resources folder.
        m_fixture = std::make_unique<shell_fixture>();
        m_specification.load_file(m_fixture->resources() + QStringLiteral("specification.txt"));
        // Replaces each page's description with a form holding only its key, so a test can tell
        // from the text which descriptions reached a page.
        for (const char* key : page_keys)
            m_specification.set(QString::fromLatin1(key), QStringLiteral("<form>") +
                                                              QString::fromLatin1(key) +
                                                              QStringLiteral("</form>"));
        m_specification.set(QStringLiteral("local_preview_port"), QStringLiteral("5999"));
        // The list outlives a test, so calls left by the one before would be counted here.
        page_calls().clear();
    }

    void cleanup()
    {
        qDeleteAll(m_owner.children());
        // A handler may hold a pointer to a connection of the test just ended, so it must not stay
        // for the next test.
        zv_modal::set_handler(nullptr);
        // Goes last, since the connections were given its data folder.
        m_fixture.reset();
    }

    // The page menu opens as a list below itself: with the last page chosen, the first still shows on
    // the screen (a menu that opens over its chosen entry pushed the first above the screen's top).
    void page_menu_opens_below_itself()
    {
        // With no connections the menu already has one entry, so the loop below brings it to nine.
        auto view = make_view({});
        QComboBox* menu = view->m_view_combo;
        for (int page = 1; page < 9; ++page)
            menu->addItem(QStringLiteral("Page %1").arg(page));
        // At the top of the screen there is no room above the menu, which is where a list opening
        // over its last entry would lose its first ones.
        view->move(0, 0);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        menu->setCurrentIndex(menu->count() - 1);
        menu->showPopup();
        // The list sits in a top-level window of its own, so its geometry is in screen coordinates
        // and can be compared with the menu's position mapped to the screen.
        QWidget* popup = menu->view()->window();
        QTRY_VERIFY_WITH_TIMEOUT(popup->isVisible(), 20000);
        QVERIFY2(popup->geometry().top() >= menu->mapToGlobal(QPoint(0, 0)).y(),
                 qPrintable(QString::number(popup->geometry().top())));
        menu->hidePopup();
    }

    // The page menu's pictures are read when drawn, not when the view is made: each entry still shows
    // its page's picture, and a picture that is not there leaves the entry without one.
    void page_menu_shows_each_page_picture()
    {
        auto view = make_view({personal()});
        QComboBox* menu = view->m_view_combo;
        // A personal connection offers three pages. The check keeps the loop below from passing
        // over an empty menu.
        QVERIFY(menu->count() >= 3);
        const QSize size = menu->iconSize();
        for (int i = 0; i < menu->count(); ++i) {
            // The path is relative, so the test must be run from a folder that has Resources
            // beside it.
            const QString file = QStringLiteral("../Resources/resources/") + menu->itemData(i).toString() +
                                 QStringLiteral(".png");
            const QIcon icon = menu->itemIcon(i);
            QVERIFY(!icon.isNull());
            const QImage expected = QIcon(file).pixmap(size).toImage();
            // Without this check a missing file would give two empty images, which compare as
            // equal.
            QVERIFY(!expected.isNull());
            QCOMPARE(icon.pixmap(size).toImage(), expected);
            QCOMPARE(icon.actualSize(size), QIcon(file).actualSize(size));
        }
        // A missing picture must report itself as null.
        QVERIFY(zv_file_icon(QStringLiteral("../Resources/resources/no_such_page.png")).isNull());
    }

    // missing names the description that is emptied, and expected gives the pages left, in order.
    // In the last row the home page is gone, so page_content moves up and is the page made at
    // once.
    void stacks_the_pages_that_are_described_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("all") << QString() << QStringList{"page_me",          "page_content",  "page_users",
                                                         "page_user_groups", "page_accounts", "page_analysis",
                                                         "page_database",    "page_logs",     "page_help"};
        QTest::newRow("no users page")
            << "user_spec"
            << QStringList{"page_me",       "page_content",  "page_user_groups", "page_accounts",
                           "page_analysis", "page_database", "page_logs",        "page_help"};
        QTest::newRow("no home page")
            << "me_spec" << QStringList{"page_content",  "page_users",    "page_user_groups", "page_accounts",
                                        "page_analysis", "page_database", "page_logs",        "page_help"};
    }
    void stacks_the_pages_that_are_described()
    {
        QFETCH(QString, missing);
        QFETCH(QStringList, expected);
        // Has to come before make_view, which hands the specification's text to the view as it is
        // made.
        if (!missing.isEmpty())
            m_specification.set(missing, QString());
        auto view = make_view({});
        QCOMPARE(listed_pages(*view), expected);
        // Only the first page is made at once; the others when first shown or asked for.
        QCOMPARE(stack_pages(*view), QStringList{expected.first()});
        for (const QString& name : expected.mid(1))
            QVERIFY(!view->made_page(name));
        QCOMPARE(view->m_view_combo->count(), 1);
        QCOMPARE(view->m_connection_combo->count(), 0);
        // With no connection to choose, the index is -1 rather than 0.
        QCOMPARE(view->m_connection_index, qint16(-1));
        // The first request makes the page and puts it on the stack. The second, below, must
        // return the same object, not another page.
        auto* content = qobject_cast<zv_page_content*>(view->page(QStringLiteral("page_content")));
        QVERIFY(content);
        QVERIFY(stack_pages(*view).contains(QStringLiteral("page_content")));
        QCOMPARE(view->page(QStringLiteral("page_content")), content);
        // The content page gets two descriptions joined, its own and then the analysis page's,
        // followed by the application title.
        QVERIFY(content->m_form_text.startsWith(
            QStringLiteral("<form>content_spec</form><form>analysis_spec</form>"
                           "<application_title>Zovira Editor</application_title>")));
        // The port, then the content editor's texts: its group, the screen library's, the Edit menu and
        // the table widths.
        QVERIFY(
            content->m_form_text.contains(QStringLiteral("<local_preview_port>5999</local_preview_port>")));
        QVERIFY(content->m_form_text.endsWith(QStringLiteral("</categories_table_widths>")));
        QCOMPARE(content->m_display_levels, QStringLiteral("<content_dl>3</content_dl>"));
    }

    void saves_through_the_page_on_display()
    {
        // Without the users page, user groups moves from fourth to third in the list, so a save
        // that went by a fixed position would reach the wrong page.
        m_specification.set(QStringLiteral("user_spec"), QString());
        auto view = make_view({logged_on(user_super_user, QString())});
        view->m_stack->setCurrentWidget(view->page(QStringLiteral("page_user_groups")));
        // Making and showing the page may record calls of its own; only those of check_for_save
        // count from here.
        page_calls().clear();
        QVERIFY(!view->check_for_save(true));
        QCOMPARE(page_calls(), QStringList{QStringLiteral("page_user_groups.check_for_save:ask")});
        view->m_stack->setCurrentWidget(view->page(QStringLiteral("page_analysis")));
        page_calls().clear();
        // The analysis page has nothing to save: the answer is false and no page is called.
        QVERIFY(!view->check_for_save(true));
        QVERIFY(page_calls().isEmpty());
    }

    // The user type picks the group of keys that is read: 2 reads tutor_access, 3
    // learning_manager_access and 4 database_manager_access. A page opens only where its key in
    // that group is 1. Home and help are offered in every row.
    void offers_pages_by_state_and_rights_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("tutor with users only")
            << 2 << "<editor_pages><tutor_access><users_page>1</users_page></tutor_access></editor_pages>"
            << QStringList{"page_me", "page_users", "page_help"};
        // The users key is 1, but in the group of another user type, so it opens nothing for a
        // tutor.
        QTest::newRow("tutor with the manager's keys")
            << 2
            << "<editor_pages><learning_manager_access><users_page>1</users_page></learning_manager_access></"
               "editor_pages>"
            << QStringList{"page_me", "page_help"};
        // Even with all six keys at 1 the logs page is not offered. No key here names it, and only
        // the super user gets it.
        QTest::newRow("database manager with all keys")
            << 4
            << "<editor_pages><database_manager_access><content_page>1</content_page><users_page>1</"
               "users_page>"
               "<user_groups_page>1</user_groups_page><accounts_page>1</accounts_page><analysis_page>1</"
               "analysis_page>"
               "<database_page>1</database_page></database_manager_access></editor_pages>"
            << QStringList{"page_me",       "page_content",  "page_users",    "page_user_groups",
                           "page_accounts", "page_analysis", "page_database", "page_help"};
        // Another setting's value holding a copy of the page rights opens nothing, hides nothing.
        QTest::newRow("tutor behind a nested copy")
            << 2
            << "<db_name><editor_pages><tutor_access><users_page>1</users_page></tutor_access></editor_pages>"
               "</db_name><editor_pages><tutor_access><content_page>1</content_page><users_page>0</"
               "users_page>"
               "</tutor_access></editor_pages>"
            << QStringList{"page_me", "page_content", "page_help"};
        // The content key is 2. Only 1 opens a page, so other values count as closed.
        QTest::newRow("value other than 1")
            << 3
            << "<editor_pages><learning_manager_access><content_page>2</content_page>"
               "</learning_manager_access></editor_pages>"
            << QStringList{"page_me", "page_help"};
        QTest::newRow("candidate") << 1 << "" << QStringList{"page_me", "page_help"};
        // Needs no keys: with empty settings all nine pages are offered.
        QTest::newRow("super user") << 5 << ""
                                    << QStringList{"page_me",          "page_content",  "page_users",
                                                   "page_user_groups", "page_accounts", "page_analysis",
                                                   "page_database",    "page_logs",     "page_help"};
    }
    void offers_pages_by_state_and_rights()
    {
        QFETCH(int, type);
        QFETCH(QString, settings);
        QFETCH(QStringList, expected);
        auto view = make_view({logged_on(type, settings)});
        QCOMPARE(combo_pages(*view), expected);
        auto* home = qobject_cast<zv_page_me*>(view->m_home);
        // The home page is given the same list as the menu, so the two cannot offer different
        // pages.
        QCOMPARE(home->m_views, expected);
        QCOMPARE(home->m_my_details.user_type, type);
        QCOMPARE(view->m_stack->currentIndex(), 0);
        QCOMPARE(view->windowTitle(), QStringLiteral("Station - logged on as ann"));
        QCOMPARE(view->m_message->windowTitle(), QStringLiteral("Zovira Editor: Station"));
    }

    // The view's message box is titled by the connection chosen, not the one it started on.
    void titles_its_messages_by_the_connection_chosen()
    {
        auto view = make_view({personal(), logged_on(user_super_user, QString())});
        // The number is the position in the list given to make_view: 0 is Mine, 1 is Station.
        view->make_connection(0);
        QCOMPARE(view->m_message->windowTitle(), QStringLiteral("Zovira Editor: Mine"));
        view->make_connection(1);
        QCOMPARE(view->m_message->windowTitle(), QStringLiteral("Zovira Editor: Station"));
    }

    void personal_database_offers_home_content_and_help()
    {
        auto view = make_view({personal()});
        QCOMPARE(combo_pages(*view), (QStringList{"page_me", "page_content", "page_help"}));
        auto* home = qobject_cast<zv_page_me*>(view->m_home);
        // The home page gets one entry more than the menu, help_links, which is not a page of its
        // own.
        QCOMPARE(home->m_views, (QStringList{"page_me", "page_content", "help_links", "page_help"}));
        QVERIFY(page_calls().contains(QStringLiteral("page_me.display_main_screen")));
        QCOMPARE(view->windowTitle(), QStringLiteral("Mine"));
        // The content page has not been made yet, so its log-on step has not run. Asking for the
        // page below makes it and runs the step then, which is why the same call is expected at
        // the end of the test.
        QVERIFY(!page_calls().contains(QStringLiteral("page_content.update_settings:4")));
        auto* content = qobject_cast<zv_page_content*>(view->page(QStringLiteral("page_content")));
        QVERIFY(!content->m_station_connection);
        QVERIFY(content->m_screens_available);
        QVERIFY(page_calls().contains(QStringLiteral("page_content.update_settings:4")));
    }

    void a_disconnected_station_offers_home_and_help_and_clears_the_pages()
    {
        zv_connect* connection = station(QStringLiteral("Station"), QStringLiteral("cnid-s"));
        auto view = make_view({connection});
        // Only a page that has been made can be cleared, so without this the calls expected below
        // would never be recorded.
        make_every_page(*view);
        page_calls().clear();
        view->get_connection_state();
        QCOMPARE(combo_pages(*view), (QStringList{"page_me", "page_help"}));
        QVERIFY(page_calls().contains(QStringLiteral("page_users.clear")));
        QVERIFY(page_calls().contains(QStringLiteral("page_logs.clear")));
        // The database page is left alone when the connection is down.
        QVERIFY(!page_calls().contains(QStringLiteral("page_database.clear")));
    }

    // A connection update (connected, checking, connected) leaves the user on the page on display and
    // runs no page's log-on step again; changed station settings and a new log-on do.
    void keeps_the_page_and_runs_each_log_on_step_once_per_log_on()
    {
        zv_connect* connection = logged_on(user_super_user, QString());
        auto view = make_view({connection});
        // Binding alone runs no step for a page that is not made. The first showing, on the next
        // line, does.
        QCOMPARE(page_calls().count(QStringLiteral("page_users.update_settings:5")), 0);
        view->combo_change(QStringLiteral("page_users"));
        QCOMPARE(page_calls().count(QStringLiteral("page_users.update_settings:5")), 1);
        QCOMPARE(view->m_stack->currentWidget(), view->m_users.data());
        page_calls().clear();

        for (const e_cs_state state : {cs_checking, cs_connected}) {
            // The state is set before the signal, because the view reads it from the connection
            // when the signal arrives.
            connection->m_state = state;
            emit connection->connection_update();
            QCOMPARE(view->m_view_combo->currentData().toString(), QStringLiteral("page_users"));
            QCOMPARE(view->m_stack->currentWidget(), view->m_users.data());
        }
        QCOMPARE(page_calls().filter(QStringLiteral("update_settings")), QStringList());
        QVERIFY(!page_calls().contains(QStringLiteral("page_users.clear")));

        // The settings text really changes here, and that is what makes the step run again. The
        // connection update after it brings the same text, so the count stays at 1.
        connection->m_database_cache.db_settings.set(QStringLiteral("lrs"), QStringLiteral("2"));
        emit connection->data_change_signal({QStringLiteral("settings")}, {});
        QCOMPARE(page_calls().count(QStringLiteral("page_users.update_settings:5")), 1);
        QCOMPARE(view->m_stack->currentWidget(), view->m_users.data());
        emit connection->connection_update();
        QCOMPARE(page_calls().count(QStringLiteral("page_users.update_settings:5")), 1);

        // Logged off: the page is no longer offered and the view goes to the first; the next log-on
        // runs every step again.
        connection->m_state = cs_disconnected;
        emit connection->connection_update();
        QCOMPARE(view->m_stack->currentIndex(), 0);
        QCOMPARE(view->m_view_combo->currentData().toString(), QStringLiteral("page_me"));
        page_calls().clear();
        connection->m_state = cs_connected;
        emit connection->connection_update();
        // The users page is no longer on display but still exists, so its step runs at log-on
        // although the view stays on the first page.
        QCOMPARE(page_calls().count(QStringLiteral("page_users.update_settings:5")), 1);
        QCOMPARE(view->m_stack->currentIndex(), 0);
    }

    // A saved connection that no longer exists gives way to the first one: the view is never bound to
    // nothing.
    void a_saved_connection_that_is_gone_falls_back_to_the_first()
    {
        zv_connect* first = station(QStringLiteral("First"), QStringLiteral("cnid-1"));
        zv_connect* second = station(QStringLiteral("Second"), QStringLiteral("cnid-2"));
        auto view = make_view({first, second}, QStringLiteral("cnid-deleted"));
        QCOMPARE(view->m_connection_index, qint16(0));
        QCOMPARE(view->m_connection_combo->currentText(), QStringLiteral("First"));
        // The saved id is replaced too, so the deleted connection is not kept as the last one.
        QCOMPARE(view->last_connection, QStringLiteral("cnid-1"));
        QCOMPARE(view->m_status_label->text().trimmed(), first->m_display.status_text);
        // Guards the comparison above, which two empty texts would also pass.
        QVERIFY(!view->m_status_label->text().trimmed().isEmpty());
        QCOMPARE(view->m_connection_button->text(), first->m_display.button_text);

        // The counterpart: a saved id that still exists is chosen, though it is not the first in
        // the list.
        auto kept = make_view({first, second}, QStringLiteral("cnid-2"));
        QCOMPARE(kept->m_connection_combo->currentText(), QStringLiteral("Second"));
    }

    // Each expected text gives the page, the tables that changed and the number of changed ids, 3
    // here. The whole list is compared, so a missing call, an extra one or another order fails.
    void change_feed_reaches_the_pages_of_its_tables_data()
    {
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<bool>("database_page");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("users and accounts") << QStringList{"users", "accounts"} << true
                                            << QStringList{"page_users.update_data:users,accounts|3",
                                                           "page_user_groups.update_data:users,accounts|3",
                                                           "page_accounts.update_data:users,accounts|3",
                                                           "page_content.update_data:users,accounts|3"};
        // The user groups page lists the shown group's members.
        QTest::newRow("users") << QStringList{"users"} << true
                               << QStringList{"page_users.update_data:users|3",
                                              "page_user_groups.update_data:users|3"};
        // The database page gets a second call that shows the settings anew. No update_settings is
        // expected, because the signal comes without a change in the settings text.
        QTest::newRow("settings") << QStringList{"settings"} << true
                                  << QStringList{"page_users.update_data:settings|3",
                                                 "page_content.update_data:settings|3",
                                                 "page_database.update_data:settings|3",
                                                 "page_database.display_settings:super"};
        // The same change with no database page: both of its calls drop out and the other pages
        // still get theirs.
        QTest::newRow("settings without database page")
            << QStringList{"settings"} << false
            << QStringList{"page_users.update_data:settings|3", "page_content.update_data:settings|3"};
        QTest::newRow("content edit")
            << QStringList{"content_edit"} << true << QStringList{"page_content.update_data:content_edit|3"};
        // A table no page follows must reach none of them.
        QTest::newRow("unknown") << QStringList{"styles"} << true << QStringList{};
    }
    void change_feed_reaches_the_pages_of_its_tables()
    {
        QFETCH(QStringList, types);
        QFETCH(bool, database_page);
        QFETCH(QStringList, expected);
        if (!database_page)
            m_specification.set(QStringLiteral("database_spec"), QString());
        zv_connect* connection = logged_on(user_super_user, QString());
        auto view = make_view({connection});
        // Pages are made when first needed, so all must exist before the signal for the routing to
        // be seen in full.
        make_every_page(*view);
        page_calls().clear();
        emit connection->data_change_signal(types, {"a", "b", "c"});
        QCOMPARE(page_calls(), expected);
    }

    // The values fit a bar of 300 shared out in whole numbers before multiplying: 300 / 3 = 100,
    // times pack 2 is 200; 300 / 7 = 42, times pack 5 is 210. Multiplying first would give 1500 /
    // 7 = 214. With no pack count the value stays 0 and nothing is divided by zero.
    void progress_follows_a_download_data()
    {
        QTest::addColumn<int>("packs");
        QTest::addColumn<int>("wanted");
        QTest::addColumn<int>("value");
        QTest::newRow("3 packs") << 3 << 2 << 200;
        QTest::newRow("7 packs") << 7 << 5 << 210;
        QTest::newRow("no pack count yet") << 0 << 4 << 0;
    }
    void progress_follows_a_download()
    {
        QFETCH(int, packs);
        QFETCH(int, wanted);
        QFETCH(int, value);
        zv_connect* connection = logged_on(user_super_user, QString());
        connection->m_display.downloading = true;
        connection->m_display.number_of_packs = packs;
        connection->m_display.pack_number = wanted;
        auto view = make_view({connection});
        QCOMPARE(view->m_progress_bar->value(), value);
        QCOMPARE(qobject_cast<zv_page_me*>(view->m_home)->m_progress, value);
        // While a download runs even a super user who is connected is offered only home and help.
        QCOMPARE(combo_pages(*view), (QStringList{"page_me", "page_help"}));
        QVERIFY(page_calls().contains(QStringLiteral("page_me.show_connection_progress")));
    }

    void binding_again_wires_each_signal_once()
    {
        zv_connect* first = logged_on(user_super_user, QString());
        zv_connect* second = station(QStringLiteral("Other"), QStringLiteral("cnid-o"));
        auto view = make_view({first, second});
        make_every_page(*view);
        // Binds the connection that is already bound. If the old wiring stayed in place, the one
        // signal below would arrive twice.
        view->make_connection(0);
        qobject_cast<stub_page*>(view->m_users)->m_received.clear();
        qobject_cast<zv_page_logs*>(view->m_logs)->m_log_views.first()->m_received.clear();
        emit first->data_available_signal(QStringLiteral("status_information"), QStringLiteral("x"));
        auto* users = qobject_cast<stub_page*>(view->m_users);
        QCOMPARE(users->m_received.size(), 1);
        auto* logs = qobject_cast<zv_page_logs*>(view->m_logs);
        QCOMPARE(logs->m_log_views.first()->m_received.size(), 1);
        QCOMPARE(users->m_connection_name, QStringLiteral("Station"));

        // Goes through the menu as the user would, and its change must rebind the view.
        view->m_connection_combo->setCurrentIndex(1);
        QCOMPARE(view->last_connection, QStringLiteral("cnid-o"));
        users->m_received.clear();
        // The first connection still exists and still sends, but the view must no longer pass its
        // data on.
        emit first->data_available_signal(QStringLiteral("status_information"), QStringLiteral("y"));
        QCOMPARE(users->m_received.size(), 0);
        emit second->data_available_signal(QStringLiteral("status_information"), QStringLiteral("z"));
        QCOMPARE(users->m_received.size(), 1);
        QCOMPARE(users->m_connection_name, QStringLiteral("Other"));
        // The log views must read from the folder of the connection now chosen.
        QCOMPARE(logs->m_log_views.first()->m_database_folder, second->m_database_cache.db_folder);
    }

    void help_links_and_page_changes()
    {
        auto view = make_view({logged_on(user_super_user, QString())});
        view->combo_change(QStringLiteral("page_users"));
        QCOMPARE(view->m_stack->currentWidget(), view->m_users.data());
        QVERIFY(page_calls().contains(QStringLiteral("page_users.sparkle")));
        page_calls().clear();
        // Choosing the page already on display must do nothing, not show it afresh.
        view->combo_change(QStringLiteral("page_users"));
        QVERIFY(page_calls().isEmpty());

        view->show_help(QStringLiteral("context"));
        // For "context" the help page is asked about the page that was on display. That name has
        // to be taken before the view turns to help, or it would be page_help.
        QCOMPARE(page_calls().first(), QStringLiteral("page_help.show_help:page_users"));
        QCOMPARE(view->m_stack->currentWidget(), view->m_help.data());

        page_calls().clear();
        // Nothing follows the colon, so the users page is opened with an empty id.
        view->user_link(QStringLiteral("user:"));
        QCOMPARE(view->m_stack->currentWidget(), view->m_users.data());
        QVERIFY(page_calls().contains(QStringLiteral("page_users.view_button_slot:")));
        page_calls().clear();
        // The prefix is matched by case: ORG: does nothing, while org: opens the accounts page
        // with ac-1.
        view->user_link(QStringLiteral("ORG:ac-1"));
        QVERIFY(page_calls().isEmpty());
        view->user_link(QStringLiteral("org:ac-1"));
        QVERIFY(page_calls().contains(QStringLiteral("page_accounts.view_button_slot:ac-1")));

        // The content page was never asked for in this test, yet its stored level is still there,
        // so saving the levels does not lose those of pages not shown.
        QCOMPARE(view->get_display_levels(),
                 QStringLiteral("<help_splitter>1,2</help_splitter><content_dl>3</content_dl>\n"
                                "<page_users_dl/><page_accounts_dl/>"));
    }

    void a_yes_after_the_connection_dropped_does_not_log_it_on()
    {
        zv_connect* connection = logged_on(user_super_user, QString());
        auto view = make_view({connection});
        // Takes the place of the question box. It drops the connection and then answers yes, so
        // the state differs before and after the question.
        zv_modal::set_handler([connection](const s_modal_request&) {
            connection->m_state = cs_disconnected; // dropped while the question was open
            s_modal_answer answer;
            answer.button = QMessageBox::Yes;
            return answer;
        });
        view->connection_button_press(false);
        // The question was put while logged on, so the yes meant logging off. A view that chose
        // its action from the state after the answer would log on instead.
        QCOMPARE(connection->m_state, cs_disconnected);
    }

    // The second row keeps the home page on display while the content page sends, so the view has
    // to ask more than the page it shows.
    void closing_waits_while_a_page_sends_data()
    {
        QTest::addColumn<QString>("shown");
        QTest::newRow("the page on display") << "page_content";
        QTest::newRow("a page not on display") << "page_me";
    }

    void closing_waits_while_a_page_sends()
    {
        QFETCH(QString, shown);
        auto view = make_view({personal()});
        view->combo_change(shown);
        // In the second row this is what makes the content page, which has to exist to hold up the
        // close.
        auto* content = qobject_cast<stub_page*>(view->page(QStringLiteral("page_content")));
        // The stub now answers that it is still busy, and goes on doing so until the flag is
        // cleared below.
        content->m_save_answer = true;
        QSignalSpy closed(view.get(), &zv_dock::zv_dock_closed);
        view->show();
        page_calls().clear();
        view->close();
        QCOMPARE(closed.count(), 0);
        // The close is the user's save, held changes and all; the looks after it only wait.
        QVERIFY(page_calls().contains(QStringLiteral("page_content.user_save:ask")));
        QVERIFY(!page_calls().contains(QStringLiteral("page_content.check_for_save:ask")));
        page_calls().clear();
        // Long enough for the view to look again by itself. That look must use check_for_save,
        // since a second user_save would repeat the user's own save.
        QTest::qWait(600);
        QCOMPARE(closed.count(), 0);
        QVERIFY(page_calls().contains(QStringLiteral("page_content.check_for_save:ask")));
        QVERIFY(!page_calls().contains(QStringLiteral("page_content.user_save:ask")));
        content->m_save_answer = false;
        // Closes without another close() from the test: the view's next look finds the page done.
        // The wait ends as soon as the signal comes, and the limit matters only on a failure.
        QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 60000);
    }
};

// Makes the QApplication that the widgets need. The moc file is included below because the class
// with Q_OBJECT is declared in a source file, not in a header.
QTEST_MAIN(test_dock)
#include "test_dock.moc"
