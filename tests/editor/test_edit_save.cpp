// Saving the editor's screen changes and the change feed, on the editor alone: the request text, the
// pruning of unchanged tags, the question and what "No" wipes, the in-flight list confirmed by the feed
// and put back by a refusal, a feed value for a tag still queued, new screens and the screen order.
#include "../common/zv_dialog_answers.h"
#include "editor_fixture.h"
#include "zv_screen_tree.h"
#include "zv_tree_item.h"

#include <QAction>
#include <QSignalSpy>

using namespace editor_test;

namespace {

// An editor showing content c-1 with screens s-1 and s-2, the first one chosen.
struct loaded
{
    editor_fixture f;
    zv_edit* editor = nullptr;

    explicit loaded(bool auto_save = true)
    {
        f.m_table->amend_record(screen_record("s-1", "c-1", "One", text_object("zv_object-a", 10, 10)));
        f.m_table->amend_record(screen_record("s-2", "c-1", "Two", text_object("zv_object-b", 20, 20)));
        editor = &f.editor(item("auto_save", auto_save ? "1" : "0"));
        f.log_on();
        editor->display_versions_and_questions(f.content("c-1", {"s-1", "s-2"}));
        editor->m_tree->setCurrentItem(editor->m_tree->topLevelItem(0)->child(0));
    }
    zv_screen* screen(int i) const { return editor->m_screens.at(0).screens.at(i); }
};

} // namespace

class test_edit_save : public QObject
{
    Q_OBJECT

private slots:
    void sends_the_changed_tags_in_one_request();
    void asks_first_and_no_wipes_every_dropped_screen();
    void keeps_sent_changes_until_the_feed_confirms_them();
    void keeps_a_queued_value_over_the_feed();
    void adds_created_screens_and_follows_the_screen_order();
    void keeps_unsaved_changes_for_the_same_database();
};

void test_edit_save::keeps_unsaved_changes_for_the_same_database()
{
    loaded l;
    l.editor->add_change_to_queue("s-1", "ex One", "max_selections", "4", "", "");
    QVERIFY(l.editor->check_for_save(false));
    l.editor->add_change_to_queue("s-2", "ex Two", "max_selections", "5", "", "");
    // The connection drops before the echo: both the sent and the queued change come back.
    l.editor->clear(true);
    QVERIFY(l.editor->m_changes.isEmpty());
    l.f.log_on();
    QCOMPARE(l.editor->m_changes.size(), 2);
    QVERIFY(l.editor->in_flight().isEmpty());
    // Kept for another database, they are dropped with a message.
    l.editor->clear(true);
    QSignalSpy messages(l.editor, &zv_edit::msg_display);
    QTemporaryDir other;
    l.editor->update_settings(user_super_user, l.f.user(), item("db_path", other.path() + "/"),
                              l.f.m_table.get(), {"c-1"});
    QVERIFY(l.editor->m_changes.isEmpty());
    QCOMPARE(messages.last().at(0).toString(),
             l.f.m_specification.get_string("screen_changes_dropped_warning"));
}

void test_edit_save::sends_the_changed_tags_in_one_request()
{
    loaded l;
    QSignalSpy requests(l.editor, &zv_edit::call_to_connection_signal);
    QVERIFY(!l.editor->check_for_save(true));
    QVERIFY(requests.isEmpty());
    l.editor->add_change_to_queue("s-1", "ex One", "max_selections", "4", "max_selections", "");
    l.editor->add_change_to_queue("s-1", "ex One", "screen_id", "One", "", "");
    l.editor->add_change_to_queue("s-2", "ex Two", "zv_object-b.position.left", "30", "", "");
    QVERIFY(l.editor->check_for_save(true));
    QCOMPARE(requests.size(), 1);
    // The name set back to what is saved is not sent; blocks from 0, in queue order, parts in order.
    const QString text = requests.first().at(0).toString();
    QVERIFY(text.startsWith("<cmd>editor_c_edit_change</cmd><c_edit0><zvid>s-1</zvid><c_nme>Exam c-1</c_nme>"
                            "<s_name>ex One</s_name><change_list><tag>max_selections</tag></change_list>"
                            "<change_data><max_selections>4</max_selections>"));
    QVERIFY(text.endsWith("</change_data></c_edit1>"));
    const zv_string request(text);
    const zv_string second(request.get_string("c_edit1"));
    QCOMPARE(second.get_string("zvid"), QString("s-2"));
    QCOMPARE(second.get_string("s_name"), QString("ex Two"));
    QCOMPARE(second.get_string("change_list"), QString("<tag>zv_object-b.position.left</tag>"));
    QCOMPARE(zv_string(second.get_string("change_data")).get_string("zv_object-b.position.left"),
             QString("30"));
    QVERIFY(!request.get_string("c_edit0").contains("screen_id"));
    QVERIFY(request.get_string("c_edit2").isEmpty());
    QCOMPARE(requests.first().at(1).toInt(), 20000);
    QVERIFY(l.editor->m_changes.isEmpty());
    QCOMPARE(l.editor->in_flight().size(), 2);
    // While they wait, the editor reports a save under way.
    QVERIFY(l.editor->check_for_save(true));
    QCOMPARE(requests.size(), 1);
}

void test_edit_save::asks_first_and_no_wipes_every_dropped_screen()
{
    loaded l(false);
    zv_dialog_answers answers;
    answers.buttons = {QMessageBox::No};
    QSignalSpy requests(l.editor, &zv_edit::call_to_connection_signal);
    for (int i = 0; i < 2; ++i) {
        zv_screen* screen = l.screen(i);
        screen->m_working_data.set("max_selections", "7");
        l.editor->add_change_to_queue(screen->m_zvid, screen->m_screen_reference, "max_selections", "7", "",
                                      "");
    }
    QVERIFY(!l.editor->check_for_save(true));
    QCOMPARE(answers.asked.size(), 1);
    QCOMPARE(answers.asked.first().text, l.f.m_specification.get_string("details_have_changed_warning"));
    QVERIFY(requests.isEmpty());
    QVERIFY(l.editor->m_changes.isEmpty());
    // Not only the shown screen: neither keeps an edit that is no longer queued.
    QCOMPARE(l.screen(0)->m_working_data.get_string("max_selections"), QString());
    QCOMPARE(l.screen(1)->m_working_data.get_string("max_selections"), QString());

    // Asked with ask false, or after Yes, it sends.
    l.editor->add_change_to_queue("s-1", "ex One", "max_selections", "8", "", "");
    QVERIFY(l.editor->check_for_save(false));
    QCOMPARE(answers.asked.size(), 1);
    QCOMPARE(requests.size(), 1);
}

void test_edit_save::keeps_sent_changes_until_the_feed_confirms_them()
{
    loaded l;
    QSignalSpy messages(l.editor, &zv_edit::msg_display);
    l.editor->add_change_to_queue("s-1", "ex One", "max_selections", "4", "", "");
    l.editor->add_change_to_queue("s-2", "ex Two", "max_selections", "5", "", "");
    QVERIFY(l.editor->check_for_save(false));
    // The echo of one value confirms it alone; the screen's saved copy takes it.
    l.editor->update_data(feed("s-1", {"max_selections"}, item("max_selections", "4")));
    QCOMPARE(l.editor->in_flight().size(), 1);
    QCOMPARE(l.screen(0)->m_saved_data.get_string("max_selections"), QString("4"));
    QCOMPARE(l.editor->m_max_selections_spin->value(), 4);
    // Another value for the other screen confirms nothing.
    l.editor->update_data(feed("s-2", {"max_selections"}, item("max_selections", "9")));
    QCOMPARE(l.editor->in_flight().size(), 1);
    // A refusal (an empty batch entry) puts the unconfirmed change back under a newer value.
    l.editor->add_change_to_queue("s-2", "ex Two", "screen_id", "Second", "", "");
    l.editor->update_data(QString());
    QVERIFY(l.editor->in_flight().isEmpty());
    QCOMPARE(l.editor->m_changes.size(), 1);
    QCOMPARE(l.editor->m_changes.first().change_list,
             QString("<tag>max_selections</tag><tag>screen_id</tag>"));
    QCOMPARE(messages.last().at(0).toString(),
             l.f.m_specification.get_string("screen_changes_not_saved_warning"));
}

void test_edit_save::keeps_a_queued_value_over_the_feed()
{
    loaded l;
    zv_screen* one = l.screen(0);
    one->m_working_data.set("max_selections", "6");
    l.editor->add_change_to_queue("s-1", "ex One", "max_selections", "6", "", "");
    // Another client's value: saved, not shown over the user's own, which still goes at the next save.
    l.editor->update_data(feed("s-1", {"max_selections"}, item("max_selections", "2")));
    QCOMPARE(one->m_saved_data.get_string("max_selections"), QString("2"));
    QCOMPARE(one->m_working_data.get_string("max_selections"), QString("6"));
    QCOMPARE(l.editor->m_changes.first().change_data.get_string("max_selections"), QString("6"));
    QVERIFY(!l.editor->m_updating);
}

void test_edit_save::adds_created_screens_and_follows_the_screen_order()
{
    loaded l;
    const QString created = screen_record("s-3", "c-1", "Three", QString(), item("flagged", "2"));
    l.editor->update_data(feed("s-3", {"create"}, created));
    QTreeWidgetItem* next = l.editor->m_tree->topLevelItem(0);
    QCOMPARE(next->childCount(), 3);
    QCOMPARE(next->child(2)->text(0), QString("Three"));
    QVERIFY(l.editor->m_cid_hash.contains("c-1", "s-3"));
    // Another client's creation leaves the user on the screen being edited.
    QCOMPARE(static_cast<zv_tree_item*>(l.editor->m_tree->currentItem())->m_id, QString("s-1"));
    // A creation of another content is only indexed.
    l.editor->update_data(feed("s-9", {"create"}, screen_record("s-9", "c-2", "Elsewhere")));
    QCOMPARE(next->childCount(), 3);
    QVERIFY(l.editor->m_cid_hash.contains("c-2", "s-9"));

    // A new order from the content record: reordered rows, and the screen no longer listed goes.
    l.editor->m_content_record.set("screen_list", "s-3,s-1");
    l.editor->update_screen_order();
    QCOMPARE(next->childCount(), 2);
    QCOMPARE(next->child(0)->text(0), QString("Three"));
    QCOMPARE(next->child(1)->text(0), QString("One"));
    QCOMPARE(l.editor->version_entry(-1)->screens.size(), 2);
    QCOMPARE(static_cast<zv_tree_item*>(l.editor->m_tree->currentItem())->m_id, QString("s-1"));
}

QTEST_MAIN(test_edit_save)
#include "test_edit_save.moc"
