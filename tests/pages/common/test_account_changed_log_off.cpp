// A user made inactive by another administrator while edits wait on a records page and in the content
// editor: the log-off says what happened, names the edits left behind, the status line does not call
// them saved, and the next log-on of the same user offers them again.
#include "../../common/zv_dialog_answers.h"
#include "../../common/zv_main_window.h"
#include "../../common/zv_station_page_test.h"
#include "../../connection/sync_packages.h"
#include "zv_connect.h"
#include "zv_dock.h"
#include "zv_edit.h"
#include "zv_message.h"
#include "zv_page_content.h"
#include "zv_records_page.h"
#include "zv_save_queue.h"
#include "zv_screen.h"
#include "zv_screen_tree.h"

#include <QAction>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

namespace {

const int k_wait = 60000;

zv_page_content* content(QWidget* page)
{
    return qobject_cast<zv_page_content*>(page);
}

zv_screen* first_screen(zv_edit* editor)
{
    const s_screen_list* next = editor ? editor->version_entry(-1) : nullptr;
    return next && !next->screens.isEmpty() ? next->screens.first().data() : nullptr;
}

// The content's first screen open in the view's editor, or null.
zv_edit* open_editor(zv_dock* view)
{
    view->combo_change("page_content");
    zv_page_content* page = content(view->page("page_content"));
    if (!page)
        return nullptr;
    page->view_button_slot(zv_fixture_zvid("c", 1));
    zv_edit* editor = page->m_edit;
    if (!zv_wait_until([editor] { return first_screen(editor) && !editor->m_read_only; }, k_wait))
        return nullptr;
    return editor;
}

bool holds(const zv_save_queue* queue, const QString& zvid, const QString& tag, const QString& value)
{
    for (const s_change& change : queue->unconfirmed())
        if (change.zvid == zvid && change.change_data.get_string(tag) == value)
            return true;
    return false;
}

} // namespace

class test_account_changed_log_off : public QObject, zv_station_page_test
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(set_up_and_start());
        bool ok = false;
        m_station.command({"editor_fixtures"}, &ok);
        QVERIFY(ok);
    }

    void names_and_keeps_the_edits_left_behind();
};

void test_account_changed_log_off::names_and_keeps_the_edits_left_behind()
{
    const QString user = "changed_1";
    const QString me = zv_fixture_zvid("u", 801);
    const quint16 number = 301;
    QVERIFY(put_user(801, user, 5, QString(), "Changed"));
    const QString row = zv_fixture_zvid("u", 1);
    const QString last_name = "Left behind";
    const QString limit = "-7.00";
    zv_dialog_answers answers;
    QString screen;
    {
        zv_station_view client = log_on_view(user, number);
        QVERIFY(client.view);
        zv_test_main_window main;
        QVERIFY(main.hold_view(client.view.get()));
        auto* status = main.window().findChild<QLabel*>("save_status");
        QVERIFY(status);

        // An edit left unsaved in the editor, which stays shown, and one on the users page.
        zv_edit* editor = open_editor(client.view.get());
        QVERIFY(editor);
        if (editor->m_auto_save_action)
            editor->m_auto_save_action->setChecked(false);
        editor->m_tree->setCurrentItem(editor->m_tree->topLevelItem(0)->child(0));
        screen = first_screen(editor)->m_zvid;
        const QString screen_name = first_screen(editor)->m_saved_data.get_string("screen_id");
        // The screen takes edits once the editor has shown it.
        const auto typed = [&] {
            editor->add_change_to_queue(screen, first_screen(editor)->m_screen_reference, "min_score_limit",
                                        limit, "", "");
            return !editor->m_unsent->queued().isEmpty();
        };
        QTRY_VERIFY_WITH_TIMEOUT(typed(), k_wait);

        auto* users = qobject_cast<zv_records_page*>(client.view->page("page_users"));
        QVERIFY(users);
        QTRY_VERIFY_WITH_TIMEOUT(!users->m_read_only && users->m_save_button->isEnabled(), k_wait);
        users->add_change_to_queue(row, "last_name", last_name);
        const QString row_name = users->m_save_queue->record_name(row);
        QTRY_VERIFY_WITH_TIMEOUT(
            status->text().startsWith(m_specification.get_string("save_status_unsaved").left(20)), k_wait);

        // Another administrator makes the user inactive; the stand-in refuses the session from then on
        // and pushes nothing to it, so the change reaches the client as a station that tells its user
        // sends it.
        QSignalSpy warnings(client.connection.get(), &zv_connect::warning_message);
        const qint64 log_num = m_station.change_record("users", me, {"status", "0"});
        QVERIFY(log_num > 0);
        client.connection->process_download_package(package(sync_chunk(
            "users", item(me, log_num, "<tag>status</tag>", "<status>0</status>"), "zv_station_db")));
        QTRY_COMPARE_WITH_TIMEOUT(client.connection->m_state, cs_disconnected, k_wait);
        QVERIFY(!warnings.isEmpty());
        const QString said = warnings.first().first().toString();
        QVERIFY2(said.contains(m_specification.get_string("status_changed_warning")), qPrintable(said));

        // The view names both edits left behind; the status line counts them as not sent.
        const QString notice = client.view->m_message->m_label->text();
        QVERIFY2(notice.contains(row_name) && notice.contains(screen_name), qPrintable(notice));
        QVERIFY2(!screen_name.isEmpty() && !row_name.isEmpty(), qPrintable(screen_name + "|" + row_name));
        const QString kept = m_specification.get_string("save_status_kept").replace("%n", "2");
        QTRY_COMPARE_WITH_TIMEOUT(status->text(), kept, k_wait);
        QVERIFY(status->text() != m_specification.get_string("save_status_saved"));
        QVERIFY(zv_log_off(client));
    }

    // Made active again, the same user's next log-on offers both edits.
    QVERIFY(m_station.change_record("users", me, {"status", "1"}) >= 0);
    zv_station_view again = log_on_view(user, number);
    QVERIFY(again.view);
    again.view->combo_change("page_users");
    auto* users = qobject_cast<zv_records_page*>(again.view->page("page_users"));
    QVERIFY(users);
    QTRY_VERIFY_WITH_TIMEOUT(holds(users->m_save_queue, row, "last_name", last_name), k_wait);
    zv_edit* editor = open_editor(again.view.get());
    QVERIFY(editor);
    QTRY_VERIFY_WITH_TIMEOUT(holds(editor->m_unsent, screen, "min_score_limit", limit), k_wait);
    QVERIFY(zv_log_off(again));
}

QTEST_MAIN(test_account_changed_log_off)
#include "test_account_changed_log_off.moc"
