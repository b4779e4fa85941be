// A change that the station refused and the user kept (held apart, to be corrected) goes at every
// door of a save, on every page that holds such changes, the settings page too: the page's Save
// button, File > Save and Ctrl+S through the real main window, closing the view, a log-off, a quit and
// another connection chosen for the view. Each door is judged on the station's record and on a new
// log-on of the same user to the same folder, which holds the value and offers no change again.
#include "../../common/zv_dialog_answers.h"
#include "../../common/zv_main_window.h"
#include "../../common/zv_station_page_test.h"
#include "zv_connect.h"
#include "zv_dock.h"
#include "zv_edit.h"
#include "zv_message.h"
#include "zv_page_content.h"
#include "zv_page_database.h"
#include "zv_page_interface.h"
#include "zv_quit.h"
#include "zv_records_page.h"
#include "zv_save_queue.h"
#include "zv_screen.h"
#include "zv_screen_tree.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include <functional>

namespace {

const int k_wait = 60000;

enum class e_door
{
    page_save,
    file_save,
    ctrl_s,
    close_view,
    log_off,
    quit,
    // Another connection chosen in the view's connection menu, the page not shown.
    switch_connection
};

// One page's held change, on a page of a view logged on as a super user.
struct s_held_page
{
    QString page;  // the view's object name of the page
    QString table; // the station's table of the record
    QString key;
    // The record the change is of, once the page shows it (the content opened in the editor); empty
    // when it does not come.
    std::function<QString(QWidget*)> prepare;
    std::function<QString(int)> value;
    // The change queued as the page's field takes an edit.
    std::function<void(QWidget*, const QString&, const QString&)> change;
    // Held apart after a refusal; nothing queued and nothing out; the viewer may change records.
    std::function<bool(QWidget*, const QString&)> held;
    std::function<bool(QWidget*)> idle;
    std::function<bool(QWidget*)> writable;
    // Where the user's keys and menus act, and the page's own Save button.
    std::function<QWidget*(QWidget*)> focus;
    std::function<QPushButton*(QWidget*)> save_button;
    // The question whether to save the changes; empty when the page saves without one.
    std::function<QString(QWidget*)> question;
};

zv_records_page* records(QWidget* page)
{
    return qobject_cast<zv_records_page*>(page);
}

s_held_page records_page(const QString& name, const QString& table, const QString& zvid, const QString& key,
                         const QString& prefix)
{
    s_held_page made;
    made.page = name;
    made.table = table;
    made.key = key;
    made.prepare = [zvid](QWidget*) { return zvid; };
    made.value = [prefix](int index) { return prefix + QString::number(index); };
    made.change = [key](QWidget* page, const QString& zvid, const QString& value) {
        records(page)->add_change_to_queue(zvid, key, value);
    };
    made.held = [](QWidget* page, const QString& zvid) {
        return records(page)->m_save_queue->refused().contains(zvid);
    };
    made.idle = [](QWidget* page) {
        return records(page)->changes().isEmpty() && !records(page)->m_save_queue->sending();
    };
    made.writable = [](QWidget* page) {
        return !records(page)->m_read_only && records(page)->m_save_button->isEnabled();
    };
    made.focus = [](QWidget* page) { return records(page)->m_found_table; };
    made.save_button = [](QWidget* page) { return records(page)->m_save_button; };
    made.question = [](QWidget* page) {
        return records(page)->m_spec.get_string("details_have_changed_warning");
    };
    return made;
}

zv_page_content* content(QWidget* page)
{
    return qobject_cast<zv_page_content*>(page);
}

s_held_page content_page()
{
    s_held_page made;
    made.page = "page_content";
    made.table = "content_records";
    made.key = "description";
    made.prepare = [](QWidget*) { return zv_fixture_zvid("c", 1); };
    made.value = [](int index) { return "Held content " + QString::number(index); };
    made.change = [](QWidget* page, const QString& zvid, const QString& value) {
        content(page)->add_change_to_queue(zvid, "description", value);
    };
    made.held = [](QWidget* page, const QString& zvid) {
        return content(page)->m_save_queue->refused().contains(zvid);
    };
    made.idle = [](QWidget* page) {
        return content(page)->m_save_queue->queued().isEmpty() && content(page)->in_flight().isEmpty();
    };
    made.writable = [](QWidget* page) { return !content(page)->m_read_only; };
    made.focus = [](QWidget* page) { return content(page)->m_found_table; };
    made.save_button = [](QWidget* page) { return content(page)->m_save_button; };
    made.question = [](QWidget* page) {
        return content(page)->m_spec.get_string("details_have_changed_warning");
    };
    return made;
}

// The fixture content's first screen in the editor of the content page, or null.
zv_screen* first_screen(QWidget* page)
{
    zv_edit* editor = content(page)->m_edit;
    const s_screen_list* next = editor ? editor->version_entry(-1) : nullptr;
    return next && !next->screens.isEmpty() ? next->screens.first().data() : nullptr;
}

s_held_page content_editor()
{
    s_held_page made;
    made.page = "page_content";
    made.table = "content_edit";
    made.key = "min_score_limit";
    made.prepare = [](QWidget* page) {
        content(page)->view_button_slot(zv_fixture_zvid("c", 1));
        if (!zv_wait_until([page] { return first_screen(page) != nullptr; }, k_wait))
            return QString();
        zv_edit* editor = content(page)->m_edit;
        editor->m_tree->setCurrentItem(editor->m_tree->topLevelItem(0)->child(0));
        return first_screen(page)->m_zvid;
    };
    made.value = [](int index) { return "-" + QString::number(index) + ".00"; };
    made.change = [](QWidget* page, const QString& zvid, const QString& value) {
        content(page)->m_edit->add_change_to_queue(zvid, first_screen(page)->m_screen_reference,
                                                   "min_score_limit", value, "", "");
    };
    made.held = [](QWidget* page, const QString& zvid) {
        return content(page)->m_edit->refused_screens().contains(zvid);
    };
    made.idle = [](QWidget* page) {
        return content(page)->m_edit->m_changes.isEmpty() && content(page)->m_edit->in_flight().isEmpty();
    };
    made.writable = [](QWidget* page) {
        return !content(page)->m_read_only && !content(page)->m_edit->m_read_only;
    };
    made.focus = [](QWidget* page) { return content(page)->m_edit->m_tree; };
    made.save_button = [](QWidget* page) { return content(page)->m_edit->m_save_button.data(); };
    // With its automatic save on, the editor sends without a question.
    made.question = [](QWidget* page) {
        const zv_edit* editor = content(page)->m_edit;
        return editor->m_auto_save_action && editor->m_auto_save_action->isChecked()
                   ? QString()
                   : editor->m_texts.get_string("details_have_changed_warning");
    };
    return made;
}

zv_page_database* database(QWidget* page)
{
    return qobject_cast<zv_page_database*>(page);
}

// The settings page: a setting typed into its form, queued under its own key.
s_held_page database_page()
{
    s_held_page made;
    made.page = "page_database";
    made.table = "settings";
    made.key = "service_name";
    made.prepare = [](QWidget*) { return QString("settings"); };
    made.value = [](int index) { return "Held station " + QString::number(index); };
    made.change = [](QWidget* page, const QString&, const QString& value) {
        page->findChild<QLineEdit*>("service_name")->setText(value);
    };
    made.held = [](QWidget* page, const QString&) {
        return database(page)->m_save_queue->refused().contains("service_name");
    };
    made.idle = [](QWidget* page) {
        return database(page)->m_save_queue->queued().isEmpty() && !database(page)->m_save_queue->sending();
    };
    made.writable = [](QWidget* page) {
        return !database(page)->m_read_only && database(page)->m_save_button &&
               database(page)->m_save_button->isEnabled();
    };
    made.focus = [](QWidget* page) { return page->findChild<QLineEdit*>("service_name"); };
    made.save_button = [](QWidget* page) { return database(page)->m_save_button.data(); };
    // Followed by the names of the settings it saves.
    made.question = [](QWidget* page) {
        return database(page)->m_page_spec.get_string("db_settings_change_question");
    };
    return made;
}

// The widget brought forward in its view: each tab and stack above it shows the way to it.
void bring_forward(QWidget* widget)
{
    for (QWidget* child = widget; child && child->parentWidget(); child = child->parentWidget()) {
        QWidget* parent = child->parentWidget();
        if (auto* tabs = qobject_cast<QTabWidget*>(parent->parentWidget());
            tabs && tabs->indexOf(child) >= 0) {
            tabs->setTabEnabled(tabs->indexOf(child), true);
            tabs->setCurrentWidget(child);
        } else if (auto* stack = qobject_cast<QStackedWidget*>(parent)) {
            stack->setCurrentWidget(child);
        }
    }
}

} // namespace

Q_DECLARE_METATYPE(e_door)

class test_held_changes_doors : public QObject, zv_station_page_test
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(set_up_and_start());
        bool ok = false;
        m_station.command({"editor_fixtures"}, &ok);
        QVERIFY(ok);
        zv_set_quit([this] { ++m_quits; });
    }
    void cleanupTestCase() { zv_set_quit(nullptr); }

    void sends_a_held_change_at_every_door_data();
    void sends_a_held_change_at_every_door();

private:
    int m_quits = 0;
};

void test_held_changes_doors::sends_a_held_change_at_every_door_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<e_door>("door");
    const QList<QPair<const char*, e_door>> doors = {{"page's Save", e_door::page_save},
                                                     {"File > Save", e_door::file_save},
                                                     {"Ctrl+S", e_door::ctrl_s},
                                                     {"closing the view", e_door::close_view},
                                                     {"log-off", e_door::log_off},
                                                     {"quit", e_door::quit},
                                                     {"connection switch", e_door::switch_connection}};
    const char* const pages[] = {"users", "groups", "accounts", "content page", "content editor", "settings"};
    for (int page = 0; page < 6; ++page)
        for (const auto& door : doors)
            QTest::addRow("%s, %s", pages[page], door.first) << page << door.second;
}

void test_held_changes_doors::sends_a_held_change_at_every_door()
{
    QFETCH(int, page);
    QFETCH(e_door, door);
    const QList<s_held_page> cases = {
        records_page("page_users", "users", zv_fixture_zvid("u", 1), "last_name", "Held user "),
        records_page("page_user_groups", "usergroups", zv_fixture_zvid("ug", 1), "description",
                     "Held group "),
        records_page("page_accounts", "accounts", zv_fixture_zvid("ac", 1), "id_number", "HELD-"),
        content_page(),
        content_editor(),
        database_page()};
    const s_held_page& of = cases.at(page);
    static int row = 0;
    const int index = ++row;
    const QString user = "held_" + QString::number(index);
    const QString writer = zv_fixture_zvid("u", 700 + index);
    const quint16 number = quint16(200 + index);
    QVERIFY(put_user(700 + index, user, 5, QString(), "Doors"));
    const QString value = of.value(index);
    QString zvid;
    const auto stored = [&] { return zv_string(m_station.record(of.table, zvid)).get_string(of.key); };
    zv_dialog_answers answers;
    // The connection a switch chooses, not logged on.
    const auto other = zv_make_connection(
        "<connection_id>cnid-other</connection_id><connection_name>Other station</connection_name>"
        "<address>127.0.0.2</address><port>9</port>",
        quint16(600 + index), folder(600 + index), m_specification);
    {
        zv_station_view client = log_on_view(user, number);
        QVERIFY(client.view);
        client.view->combo_change(of.page);
        QWidget* target = client.view->page(of.page);
        QVERIFY(target);
        zvid = of.prepare(target);
        QVERIFY(!zvid.isEmpty());
        QVERIFY(stored() != value);
        QTRY_VERIFY_WITH_TIMEOUT(of.writable(target), k_wait);

        // Saved while the writer had just been made read-only at the station: refused, and kept.
        of.change(target, zvid, value);
        QVERIFY(m_station.change_record("users", writer, {"edit_rs.read_only", "1"}) >= 0);
        QVERIFY(zv_pages::check_for_save(target, false));
        QTRY_VERIFY_WITH_TIMEOUT(of.held(target, zvid), k_wait);
        QVERIFY(m_station.change_record("users", writer, {"edit_rs.read_only", "0"}) >= 0);
        QTRY_VERIFY_WITH_TIMEOUT(of.writable(target), k_wait);
        QVERIFY(of.held(target, zvid));
        QVERIFY(!of.idle(target));
        QCOMPARE(stored() == value, false);

        // The view's message about the kept change has had its turn in front: the user comes back to
        // the window, which then takes the keys.
        QTRY_VERIFY_WITH_TIMEOUT(!client.view->m_message->m_activation.isActive(), k_wait);
        zv_test_main_window main;
        QVERIFY(main.hold_view(client.view.get()));
        QWidget* focus = of.focus(target);
        bring_forward(focus);
        QVERIFY(focus->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &main.window(), k_wait);
        const int asked = answers.asked.size();
        const int quits = m_quits;
        switch (door) {
        case e_door::page_save:
            bring_forward(of.save_button(target));
            QVERIFY(of.save_button(target)->isEnabled());
            QTest::mouseClick(of.save_button(target), Qt::LeftButton);
            break;
        case e_door::file_save:
            QVERIFY(main.choose(focus, 0, "main_app_strings.save_menu_label"));
            break;
        case e_door::ctrl_s:
            zv_test_main_window::press(focus, QKeySequence::Save);
            break;
        case e_door::close_view:
            client.view->close();
            break;
        case e_door::log_off:
            client.view->connection_button_press(false);
            break;
        case e_door::quit:
            QVERIFY(main.choose(focus, 0, "main_app_strings.quit_menu_label"));
            break;
        case e_door::switch_connection:
            // The home page first in the view's menu.
            client.view->m_view_combo->setCurrentIndex(0);
            QVERIFY(client.view->m_stack->currentWidget() != target);
            client.view->m_connections << other.get();
            client.view->connection_menu_change("Other station");
            QCOMPARE(client.view->m_connection_index, qint16(1));
            break;
        }
        QVERIFY2(zv_wait_until([&] { return stored() == value; }, k_wait), qPrintable("stored: " + stored()));
        // A door that closes asks first (Yes here) where the page asks at all; the saves send at once.
        const bool closes = door == e_door::close_view || door == e_door::log_off || door == e_door::quit ||
                            door == e_door::switch_connection;
        const QString question = of.question(target);
        bool asked_to_save = false;
        for (int i = asked; i < answers.asked.size(); ++i)
            asked_to_save =
                asked_to_save || (!question.isEmpty() && answers.asked.at(i).text.startsWith(question));
        QCOMPARE(asked_to_save, closes && !question.isEmpty());
        switch (door) {
        case e_door::close_view:
            QTRY_VERIFY_WITH_TIMEOUT(!client.view->isVisible(), k_wait);
            break;
        case e_door::log_off:
            QTRY_COMPARE_WITH_TIMEOUT(client.connection->m_state, cs_disconnected, k_wait);
            break;
        case e_door::quit:
            QTRY_COMPARE_WITH_TIMEOUT(m_quits, quits + 1, k_wait);
            break;
        default:
            break;
        }
        // Switched away, the page no longer hears the first connection's feed: the next log-on judges.
        if (door != e_door::log_off && door != e_door::switch_connection)
            QTRY_VERIFY_WITH_TIMEOUT(of.idle(target), k_wait);
        QVERIFY(zv_log_off(client));
    }

    // The next log-on holds the value and offers nothing again.
    zv_station_view again = log_on_view(user, number);
    QVERIFY(again.view);
    QWidget* target = again.view->page(of.page);
    QVERIFY(target);
    QCOMPARE(of.prepare(target), zvid);
    QTRY_VERIFY_WITH_TIMEOUT(of.writable(target), k_wait);
    QVERIFY(of.idle(target));
    QCOMPARE(stored(), value);
    QVERIFY(zv_log_off(again));
}

QTEST_MAIN(test_held_changes_doors)
#include "test_held_changes_doors.moc"
