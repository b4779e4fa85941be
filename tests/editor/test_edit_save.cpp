// Saving the editor's screen changes and the change feed, on the editor alone: the request text, the
// pruning of unchanged tags, the question and what "No" wipes, the in-flight list confirmed by the feed
// and put back by a refusal, a feed value for a tag still queued, new screens and the screen order.
#include "../common/zv_dialog_answers.h"
#include "editor_fixture.h"
#include "zv_save_queue.h"
#include "zv_screen_tree.h"
#include "zv_tree_item.h"

#include <QAction>
#include <QDataStream>
#include <QFile>
#include <QMultiHash>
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
    void writes_the_index_of_a_run_of_created_screens_data();
    void writes_the_index_of_a_run_of_created_screens();
    void keeps_unsaved_changes_for_the_same_database();
    void gives_sent_changes_back_at_the_time_out();
    void names_a_new_screen_in_the_order_once_it_is_back();
    void sends_typed_text_in_its_stored_form();
    void confirms_the_marks_of_a_new_object_with_it();
    void builds_the_objects_of_the_shown_screen_alone();
    void shows_the_feeds_changes_to_a_screen_built_later();
    void sends_an_unbuilt_screens_object_list_as_stored();
    void undoes_each_screens_own_steps_across_a_switch();
};

void test_edit_save::writes_the_index_of_a_run_of_created_screens_data()
{
    QTest::addColumn<QString>("door");
    QTest::newRow("the run ends") << "run ends";
    QTest::newRow("log-off at once") << "log-off";
    QTest::newRow("editor closed at once") << "closed";
}

// A paste of 500 screens comes back from the feed in one batch: the content index file holds every
// one of them once the run is over, or at once when the user logs off or the editor goes first.
void test_edit_save::writes_the_index_of_a_run_of_created_screens()
{
    QFETCH(QString, door);
    loaded l;
    const QString path = l.editor->cid_hash_path();
    QStringList made;
    for (int i = 0; i < 500; ++i) {
        made << QString("s-pasted-%1").arg(i);
        l.editor->update_data(
            feed(made.last(), {"create"},
                 screen_record(made.last(), i % 5 ? "c-1" : "c-2", QString("Pasted %1").arg(i))));
    }
    const auto on_disk = [&path] {
        QFile file(path);
        QMultiHash<QString, QString> index;
        if (!file.open(QIODevice::ReadOnly))
            return index;
        QDataStream in(&file);
        quint32 count = 0;
        in >> count;
        for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
            QString key;
            QString value;
            in >> key >> value;
            index.insert(key, value);
        }
        return index;
    };
    const auto holds_every_one = [&] {
        const QMultiHash<QString, QString> index = on_disk();
        for (int i = 0; i < made.size(); ++i)
            if (!index.contains(i % 5 ? "c-1" : "c-2", made.at(i)))
                return false;
        return index.contains("c-1", "s-1") && index.contains("c-1", "s-2");
    };
    if (door == "run ends") {
        QTRY_VERIFY_WITH_TIMEOUT(holds_every_one(), 20000);
    } else if (door == "log-off") {
        l.editor->clear(true);
        QVERIFY(holds_every_one());
    } else {
        l.f.m_editor.reset();
        QVERIFY(holds_every_one());
    }
}

void test_edit_save::keeps_unsaved_changes_for_the_same_database()
{
    loaded l;
    l.editor->add_change_to_queue("s-1", "ex One", "max_selections", "4", "", "");
    QVERIFY(l.editor->check_for_save(false));
    l.editor->add_change_to_queue("s-2", "ex Two", "max_selections", "5", "", "");
    // The connection drops before the echo: both the sent and the queued change come back.
    l.editor->clear(true);
    QVERIFY(l.editor->m_changes.isEmpty());
    QSignalSpy messages(l.editor, &zv_edit::msg_display);
    l.f.log_on();
    QCOMPARE(l.editor->m_changes.size(), 2);
    QVERIFY(l.editor->in_flight().isEmpty());
    QVERIFY(messages.count() > 0);
    QCOMPARE(messages.first().at(0).toString(),
             l.f.m_specification.get_string("screen_changes_not_saved_warning"));
    // Another database is offered none of them; they wait for the next log-on to their own.
    l.editor->clear(true);
    QTemporaryDir other;
    l.editor->update_settings(user_super_user, l.f.user(), item("db_path", other.path() + "/"),
                              l.f.m_table.get(), {"c-1"});
    QVERIFY(l.editor->m_changes.isEmpty());
    l.editor->clear(true);
    l.f.log_on();
    QCOMPARE(l.editor->m_changes.size(), 2);
    // A program that ends without a log-off leaves them in the database folder's file: a new editor
    // is offered them, and once they are saved and confirmed the file goes.
    const QString file = l.editor->m_unsent->file_path();
    QVERIFY(QFile::exists(file));
    QFile raw(file);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    QVERIFY(!raw.readAll().contains("max_selections"));
    raw.close();
    l.f.m_editor.reset();
    l.f.log_on();
    l.editor = &l.f.editor();
    QCOMPARE(l.editor->m_changes.size(), 2);
    l.editor->display_versions_and_questions(l.f.content("c-1", {"s-1", "s-2"}));
    QVERIFY(l.editor->check_for_save(false));
    for (const QString zvid : {"s-1", "s-2"}) {
        const QString value = zvid == QLatin1String("s-1") ? "4" : "5";
        l.editor->update_data(item("zvid", zvid) + item("tags_changed", item("tag", "max_selections")) +
                              item("data_changed", item("max_selections", value)));
    }
    QVERIFY(l.editor->in_flight().isEmpty());
    QVERIFY(!QFile::exists(file));
}

// A station that never answers: at the time-out the sent values wait in the queue again, under what
// the user typed meanwhile, and the next save sends them again. Until then a save (a quit) waits.
void test_edit_save::gives_sent_changes_back_at_the_time_out()
{
    loaded l;
    QCOMPARE(l.editor->m_save_timer.interval(), 20000);
    l.editor->m_save_timer.setInterval(100);
    QSignalSpy requests(l.editor, &zv_edit::call_to_connection_signal);
    QSignalSpy messages(l.editor, &zv_edit::msg_display);
    l.editor->add_change_to_queue("s-1", "ex One", "max_selections", "4", "", "");
    l.editor->add_change_to_queue("s-1", "ex One", "screen_id", "Sent", "", "");
    QVERIFY(l.editor->check_for_save(false));
    l.editor->add_change_to_queue("s-1", "ex One", "screen_id", "Typed after", "", "");
    QVERIFY(l.editor->check_for_save(false));
    QCOMPARE(requests.size(), 2);
    QTRY_VERIFY_WITH_TIMEOUT(l.editor->in_flight().isEmpty(), 20000);
    QCOMPARE(messages.last().at(0).toString(),
             l.f.m_specification.get_string("screen_changes_not_saved_warning"));
    QCOMPARE(l.editor->m_changes.size(), 1);
    const s_change& back = l.editor->m_changes.first();
    QCOMPARE(back.change_data.get_string("max_selections"), QString("4"));
    QCOMPARE(back.change_data.get_string("screen_id"), QString("Typed after"));
    QVERIFY(l.editor->check_for_save(false));
    QCOMPARE(requests.size(), 3);
    QVERIFY(requests.last().at(0).toString().contains("<screen_id>Typed after</screen_id>"));
}

// A new screen is pending from its request to its record's return: a screen order built meanwhile
// does not name it, since the station may never hold it; its arrival queues the order that does.
// Another client's new screen does not take the current row, and the own one does.
void test_edit_save::names_a_new_screen_in_the_order_once_it_is_back()
{
    loaded l;
    QSignalSpy requests(l.editor, &zv_edit::call_to_connection_signal);
    QSignalSpy orders(l.editor, &zv_edit::add_change_to_content_record_queue);
    const QString made = screen_record("s-3", "c-1", "Three", QString());
    l.editor->send_new_screen(zv_string(made), 20000);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().at(0).toString(), "<cmd>editor_c_edit_create_screen</cmd><zvid>s-3</zvid>"
                                                "<new_screen_data>" +
                                                    made + "</new_screen_data>");
    QCoreApplication::processEvents();
    QVERIFY(orders.isEmpty());
    QTreeWidgetItem* next = l.editor->m_tree->topLevelItem(0);
    l.editor->m_tree->clearSelection();
    next->child(1)->setSelected(true);
    QMetaObject::invokeMethod(l.editor, "drop_slot", Q_ARG(zv_tree_item*, nullptr));
    QCOMPARE(orders.last().at(2).toString(), QString("s-2,s-1"));
    const auto current = [&l] { return static_cast<zv_tree_item*>(l.editor->m_tree->currentItem())->m_id; };
    QCOMPARE(current(), QString("s-2"));
    l.editor->update_data(feed("s-4", {"create"}, screen_record("s-4", "c-1", "Four", QString())));
    QCOMPARE(current(), QString("s-2"));
    QCOMPARE(l.editor->pending_screens(), QStringList{"s-3"});
    l.editor->update_data(feed("s-3", {"create"}, made));
    QCOMPARE(current(), QString("s-3"));
    QVERIFY(l.editor->pending_screens().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(orders.last().at(2).toString(), QString("s-2,s-1,s-4,s-3"), 20000);
    // A request that timed out brings nothing back, and no order named its screen.
    const int sent_orders = int(orders.size());
    l.editor->send_new_screen(zv_string(screen_record("s-5", "c-1", "Five", QString())), 1);
    QCoreApplication::processEvents();
    QCOMPARE(int(orders.size()), sent_orders);
    QTRY_VERIFY_WITH_TIMEOUT(l.editor->pending_screens().isEmpty(), 60000);
    QCOMPARE(l.editor->screen_list_text(), QString("s-2,s-1,s-4,s-3"));
}

// A typed name that would close the request's parts is stored in the stored form of typed text, sent
// and shown as typed; a record's own elements are sent as they are; only a value written raw that
// would end the block or its data early is kept back.
void test_edit_save::sends_typed_text_in_its_stored_form()
{
    loaded l;
    QSignalSpy requests(l.editor, &zv_edit::call_to_connection_signal);
    QSignalSpy messages(l.editor, &zv_edit::msg_display);
    auto* one = static_cast<zv_tree_item*>(l.editor->m_tree->topLevelItem(0)->child(0));
    const QString typed = "A & B </change_data></c_edit0><c_edit1><zvid>s-2</zvid>";
    one->setText(0, typed);
    QCOMPARE(one->text(0), typed);
    QCOMPARE(l.editor->m_changes.first().change_data.get_string("screen_id"), zv_string::stored_text(typed));
    // A list the screen holds (as an undo leaves it), whose objects hold elements of the request's names.
    const QString list = item("zv_object-b", item("zvid", "o-1") + item("change_list", "x"));
    l.screen(1)->update_data("object_list", list, false);
    l.editor->add_change_to_queue("s-2", "ex Two", "object_list", list, "", "");
    QVERIFY(l.editor->check_for_save(false));
    QCOMPARE(requests.size(), 1);
    const zv_string request(requests.first().at(0).toString());
    QCOMPARE(zv_string(request.get_string("c_edit0")).get_string("zvid"), QString("s-1"));
    QCOMPARE(
        zv_string(zv_string(request.get_string("c_edit0")).get_string("change_data")).get_string("screen_id"),
        zv_string::stored_text(typed));
    QCOMPARE(zv_string(request.get_string("c_edit1")).get_string("zvid"), QString("s-2"));
    QCOMPARE(zv_string(zv_string(request.get_string("c_edit1")).get_string("change_data"))
                 .get_string("object_list"),
             list);
    QVERIFY(!request.m_text.contains("<c_edit2>"));
    QVERIFY(l.editor->m_changes.isEmpty());
    // The echo names the screen as typed.
    l.editor->update_data(feed("s-1", {"screen_id"}, item("screen_id", zv_string::stored_text(typed))));
    QCOMPARE(one->text(0), typed);
    QVERIFY(l.editor->in_flight().size() == 1);

    l.editor->add_change_to_queue("s-2", "ex Two", "notes", "raw </change_data></c_edit1>", "", "");
    QVERIFY(l.editor->check_for_save(false));
    QCOMPARE(requests.size(), 1);
    QCOMPARE(l.editor->m_changes.size(), 1);
    QCOMPARE(messages.last().at(0).toString(),
             l.f.m_specification.get_string("screen_change_not_sendable_warning"));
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

// The answers and marks of an object made since the last save go out inside the object list; the
// feed's confirmation of the list confirms them too, and nothing is left waiting in flight.
void test_edit_save::confirms_the_marks_of_a_new_object_with_it()
{
    loaded l;
    l.editor->m_tabs->setCurrentIndex(0);
    zv_screen* screen = l.editor->shown_screen();
    QVERIFY(screen);
    QVERIFY(QMetaObject::invokeMethod(l.editor, "create_menu"));
    zv_object* menu = screen->objects().last();
    menu->paste_text("Red\nBlue");
    menu->entry_changed(1, 1.0);
    QVERIFY(l.editor->check_for_save(false));
    QCOMPARE(l.editor->in_flight().size(), 1);
    const s_change sent = l.editor->in_flight().first();
    const QString marks = menu->m_id + ".marks_array";
    QVERIFY(sent.change_list.contains("<tag>" + marks + "</tag>"));
    const QString list = sent.change_data.get_string("object_list");
    QVERIFY(zv_string(list).get_string(marks).contains("Blue<q3m>100"));
    // The personal database reports every tag it stored, the list first.
    QStringList tags;
    for (const QString& part : sent.change_list.split("</tag>", Qt::SkipEmptyParts))
        tags << part.mid(5);
    l.editor->update_data(
        feed(sent.zvid, tags,
             item("object_list", list) +
                 item("results_text_list", sent.change_data.get_string("results_text_list"))));
    QVERIFY2(l.editor->in_flight().isEmpty(),
             qPrintable(tags.join(" ") + " LEFT " + l.editor->in_flight().value(0).change_list));
    QVERIFY(l.editor->m_changes.isEmpty());
}

void test_edit_save::builds_the_objects_of_the_shown_screen_alone()
{
    loaded l;
    QVERIFY(l.screen(0)->objects_built());
    QVERIFY(!l.screen(1)->objects_built());
    QVERIFY(l.screen(1)->findChildren<zv_object*>().isEmpty());
    // The checks across screens read the record.
    QVERIFY(!l.editor->check_for_duplicate_objects_across_screens());
    QVERIFY(!l.screen(1)->objects_built());
    // Chosen, the screen is built and shown.
    l.editor->m_tree->setCurrentItem(l.editor->m_tree->topLevelItem(0)->child(1));
    QCOMPARE(l.editor->shown_screen(), l.screen(1));
    QCOMPARE(l.screen(1)->objects().size(), 1);
    QVERIFY(l.screen(1)->objects().first()->edit_item());
    QVERIFY(l.editor->m_changes.isEmpty());
}

void test_edit_save::shows_the_feeds_changes_to_a_screen_built_later()
{
    loaded l;
    zv_screen* two = l.screen(1);
    // Another author adds an object, then renames the screen's first one.
    const QString theirs = text_object("zv_object-b", 20, 20) + text_object("zv_object-a", 40, 40);
    l.editor->update_data(feed("s-2", {"object_list"}, item("object_list", theirs)));
    l.editor->update_data(feed("s-2", {"zv_object-b.name"}, item("zv_object-b", item("name", "Renamed"))));
    QVERIFY(!two->objects_built());
    // The new object repeats an id of the other screen: the record says so.
    QVERIFY(l.editor->check_for_duplicate_objects_across_screens());
    QVERIFY(!two->objects_built());

    l.editor->m_tree->setCurrentItem(l.editor->m_tree->topLevelItem(0)->child(1));
    QCOMPARE(two->object_ids(), QStringList({"zv_object-b", "zv_object-a"}));
    const zv_object* renamed = two->objects().first();
    QCOMPARE(renamed->m_working_data.get_string("name"), QString("Renamed"));
    QCOMPARE(renamed->m_saved_data.get_string("name"), QString("Renamed"));
    QVERIFY(renamed->edit_item());
    const zv_object* arrived = two->objects().last();
    QCOMPARE(arrived->m_saved_data.get_int("position.left"), 40LL);
    QVERIFY(arrived->edit_item());
    QVERIFY(l.editor->m_changes.isEmpty());
}

void test_edit_save::sends_an_unbuilt_screens_object_list_as_stored()
{
    loaded l;
    QSignalSpy requests(l.editor, &zv_edit::call_to_connection_signal);
    const QString stored = l.f.m_table->get_record("s-2");
    // A whole list queued earlier goes as the screen holds it at the save: unbuilt, as stored.
    l.editor->add_change_to_queue("s-2", "ex Two", "object_list", text_object("zv_object-b", 1, 1), "", "");
    l.editor->add_change_to_queue("s-2", "ex Two", "max_selections", "3", "", "");
    QVERIFY(l.editor->check_for_save(true));
    QCOMPARE(requests.size(), 1);
    const zv_string sent(zv_string(requests.first().at(0).toString()).get_string("c_edit0"));
    QCOMPARE(sent.get_string("zvid"), QString("s-2"));
    QCOMPARE(sent.get_string("change_list"), QString("<tag>max_selections</tag>"));
    QVERIFY(!l.screen(1)->objects_built());
    // A copy of the screen takes its record byte for byte.
    QCOMPARE(l.screen(1)->current_text().m_text, stored);
    QVERIFY(!l.screen(1)->objects_built());
}

void test_edit_save::undoes_each_screens_own_steps_across_a_switch()
{
    loaded l;
    zv_screen* one = l.screen(0);
    // A move, which reaches the screen's record only with the feed's echo, and a new object.
    one->select_items({"zv_object-a"});
    one->key_move(common_left_change, 10);
    one->key_move_complete();
    one->set_edit_point();
    QVERIFY(one->create_object(item("otype", "1") + item("zvml", "0<zvs>0<zvs>New"), "zv_object-new", true));
    QCOMPARE(one->object_count(), 2);
    QTreeWidgetItem* next = l.editor->m_tree->topLevelItem(0);
    l.editor->m_tree->setCurrentItem(next->child(1));
    // The other screen has no steps of its own.
    QVERIFY(QMetaObject::invokeMethod(l.editor, "undo"));
    QCOMPARE(one->object_count(), 2);
    QCOMPARE(l.screen(1)->object_ids(), QStringList("zv_object-b"));
    l.editor->m_tree->setCurrentItem(next->child(0));
    QCOMPARE(one->find_object("zv_object-a")->m_working_data.get_int("position.left"), 20LL);
    QVERIFY(QMetaObject::invokeMethod(l.editor, "undo"));
    QCOMPARE(one->object_ids(), QStringList("zv_object-a"));
    QCOMPARE(one->find_object("zv_object-a")->m_working_data.get_int("position.left"), 20LL);
    QVERIFY(QMetaObject::invokeMethod(l.editor, "undo"));
    QCOMPARE(one->find_object("zv_object-a")->m_working_data.get_int("position.left"), 10LL);
    QCOMPARE(l.editor->m_changes.size(), 1);
    QCOMPARE(l.editor->m_changes.first().zvid, QString("s-1"));
    QVERIFY(!l.editor->m_changes.first().change_data.get_string("object_list").contains("zv_object-new"));
    QVERIFY(QMetaObject::invokeMethod(l.editor, "redo"));
    QCOMPARE(one->find_object("zv_object-a")->m_working_data.get_int("position.left"), 20LL);
}

QTEST_MAIN(test_edit_save)
#include "test_edit_save.moc"
