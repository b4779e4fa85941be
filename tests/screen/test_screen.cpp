/*
 * Tests zv_screen against short records written as tagged text: how it reads its objects, numbers
 * them, creates and removes them, and takes in applied or merged data. Nearly every test gives a
 * record to a zv_screen_recorder, calls the screen and compares its working copy, its saved copy
 * and the recorded changes, written "tag|value|undo tag|undo value". Objects are built lazily, on
 * the first call that needs them, so the order of calls matters: a check of the unbuilt state has
 * to come before objects() or ids(). Slots ending in _data supply rows to the slot of the same
 * name.
 */
#include "../common/zv_test_home.h"
#include "zv_item.h"
#include "zv_screen_recorder.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// The extra text lands after the object list, as further elements of the same record, which is how
// tests add results_text_list or file_type.
QString screen_data(const QString& objects, const QString& extra = QString())
{
    return QStringLiteral("<zvid>scr-1</zvid><screen_id>Intro</screen_id><object_list>") + objects +
           QStringLiteral("</object_list>") + extra;
}

// Elements "zv_object-<name>" with the type given by each letter: s shape, m menu, f field, t text, b button.
QString objects_of(const QString& letters)
{
    // Ids come from the position in the string, so strings with a common start give common
    // objects: "ts" and "tsm" share zv_object-0 and zv_object-1, and the second adds zv_object-2.
    // Tests of applied and merged lists depend on this.
    QString text;
    for (int i = 0; i < letters.size(); ++i) {
        const QChar c = letters.at(i);
        // A letter outside s, m, f and b falls through to type 1, so a mistyped letter gives a
        // text and no error.
        const int type = c == 's' ? 2 : c == 'm' ? 7 : c == 'f' ? 8 : c == 'b' ? 4 : 1;
        text += zv_object_element(QStringLiteral("zv_object-%1").arg(i), zv_typed(type));
    }
    return text;
}

// Going through objects() builds the screen's objects if they are not built yet, so this cannot be
// used ahead of a check that they are unbuilt.
QString numbers(const zv_screen& screen)
{
    QStringList out;
    for (const QPointer<zv_object>& ob : screen.objects())
        out.append(QString::number(ob->m_object_number));
    return out.join(',');
}

} // namespace

// Each slot makes its own screen, so tests share no screen state and can be run singly. Qt Test
// finds them as private slots, and a new test has to be declared under that heading to be run.
class test_screen : public QObject
{
    Q_OBJECT

    zv_test_home m_home;

private slots:
    void construction_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("ids");
        QTest::addColumn<QString>("numbers");
        QTest::addColumn<QString>("results");
        // Each type counts for itself from 1: the shapes at 0, 1 and 3 get 1, 2 and 3, the menu
        // and the field each get 1, and the text gets -1, the mark of a type that is not numbered.
        QTest::newRow("numbered per type") << screen_data(objects_of("ssmsft")) << "0,1,2,3,4,5"
                                           << "1,2,1,3,1,-1"
                                           << "";
        // The list holds three shapes, yet nothing is made of them, and the results order loses
        // zv_object-0 because no such object is on the screen.
        QTest::newRow("file type 1 has no objects")
            << screen_data(objects_of("sss"),
                           "<file_type>1</file_type><results_text_list>zv_object-0</results_text_list>")
            << ""
            << ""
            << "";
        // The stored order wins over the order of creation, so 1 stays ahead of 0. The empty part
        // between the two semicolons and the unknown zv_object-x are dropped. Buttons are listed
        // in the results but have no number, hence -1 twice.
        QTest::newRow("results order keeps the screen's ids only")
            << screen_data(objects_of("bb"),
                           "<results_text_list>zv_object-1;;zv_object-0;zv_object-x</results_text_list>")
            << "0,1"
            << "-1,-1"
            << "zv_object-1;zv_object-0";
        // An empty element makes no object but does not hide the ones after it.
        QTest::newRow("empty element skipped") << screen_data(zv_object_element("zv_object-a", zv_typed(2)) +
                                                              zv_object_element("zv_object-b", "") +
                                                              zv_object_element("zv_object-c", zv_typed(2)))
                                               << "a,c"
                                               << "1,2"
                                               << "";
        // An element that is no object must not end the reading of the list, or zv_object-b would
        // be lost.
        QTest::newRow("other elements passed over")
            << screen_data(zv_object_element("zv_object-a", zv_typed(1)) + "<note>x</note>" +
                           zv_object_element("zv_object-b", zv_typed(1)))
            << "a,b"
            << "-1,-1"
            << "";
        // Ids are not made unique on reading: both elements become objects, with numbers of their
        // own.
        QTest::newRow("duplicate ids both made")
            << screen_data(zv_object_element("zv_object-a", zv_typed(2)) +
                           zv_object_element("zv_object-a", zv_typed(2)))
            << "a,a"
            << "1,2"
            << "";
    }

    void construction()
    {
        QFETCH(QString, data);
        QFETCH(QString, ids);
        QFETCH(QString, numbers);
        QFETCH(QString, results);
        // The recorder keeps what the screen queues in r.changes, so an empty list at the end
        // shows that reading a record is not taken for an edit.
        zv_screen_recorder r(data);
        QStringList short_ids = r.ids();
        for (QString& id : short_ids)
            id.remove(QStringLiteral("zv_object-"));
        QCOMPARE(short_ids.join(','), ids);
        // The leading :: is needed because the fetched column named numbers hides the helper
        // function of that name.
        QCOMPARE(::numbers(*r.screen), numbers);
        QCOMPARE(r.screen->m_results_text_order.join(';'), results);
        QCOMPARE(r.screen->m_zvid, QStringLiteral("scr-1"));
        // A new screen starts blocked, and tests that want an object's change passed on have to
        // clear m_blocked first.
        QVERIFY(r.screen->m_blocked);
        QVERIFY(r.changes.isEmpty());
        // The screen data text is left as it came.
        QCOMPARE(r.screen->m_working_data.m_text, data);
    }

    void every_object_of_a_large_screen_is_kept()
    {
        // 600 objects are enough to reach the limit on what an author may add; the test does not
        // pin down where that limit lies. The limit must hold back new objects only, never stored
        // ones, since a save writes the list from the objects and would lose whatever was not
        // read.
        QString objects;
        for (int i = 0; i < 600; ++i)
            objects += zv_object_element(QStringLiteral("zv_object-%1").arg(i), zv_typed(2));
        zv_screen_recorder r(screen_data(objects));
        QCOMPARE(r.screen->object_count(), 600);
        // All are of one type, so the last number equals the count. A number below 600 would mean
        // that some object was skipped or numbered twice.
        QCOMPARE(r.screen->objects().last()->m_object_number, 600);
        // A save rebuilds the list from the objects: nothing is dropped.
        QCOMPARE(r.screen->object_list_text(), objects);
        // The author cannot add more.
        QVERIFY(!r.screen->create_object(zv_typed(2), "zv_object-new", true));
        QCOMPARE(r.screen->object_count(), 600);
        // The refused creation must leave no trace: neither an object nor a queued list.
        QVERIFY(r.changes.isEmpty());
        // Data from the station is still taken whole.
        QVERIFY(r.screen->create_object(zv_typed(2), "zv_object-fed", false));
        QCOMPARE(r.screen->object_count(), 601);
    }

    void damaged_records_of_a_huge_screen_are_all_kept()
    {
        // Unknown and missing types, a type that is no number, cut-off records: read, kept and saved.
        const QStringList records = {zv_typed(99), "<name>no type</name>", "<otype>two</otype>",
                                     zv_typed(2) + "<position><left>abc</left><top>",
                                     zv_typed(1) + "</zvml>"};
        // The five records take turns, so each kind of damage occurs 2000 times, with intact and
        // damaged neighbours on both sides. A cut-off record that swallowed the next element would
        // show in the count.
        QString objects;
        for (int i = 0; i < 10000; ++i)
            objects +=
                zv_object_element(QStringLiteral("zv_object-%1").arg(i), records.at(i % records.size()));
        zv_screen_recorder r(screen_data(objects));
        QCOMPARE(r.screen->object_count(), 10000);
        QCOMPARE(r.screen->object_list_text(), objects);
        // Deleting with nothing selected queues both lists unchanged, every object still in them.
        r.screen->delete_object();
        // The two changes are the results list and the object list. On deletion the object list
        // comes second, unlike on creation, so it is read from index 1, and section 1 of that text
        // is its new value.
        QCOMPARE(r.changes.size(), 2);
        QCOMPARE(r.changes.at(1).section('|', 1, 1), objects);
        // Wiping goes back to the saved record, which holds all the damaged elements too, so none
        // may be taken for an unsaved object and removed.
        r.screen->wipe_changes();
        QCOMPARE(r.screen->object_count(), 10000);
    }

    void creation_numbers_one_above_the_highest_data()
    {
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("number");
        // Three shapes hold 1, 2 and 3. Without the middle one the highest is still 3, so the new
        // shape gets 4 and the gap stays. Without the last one the highest is 2, so 3 is given
        // again. A removed value of -1 deletes nothing.
        QTest::newRow("middle removed") << 1 << 4;
        QTest::newRow("highest removed") << 2 << 3;
        QTest::newRow("none removed") << -1 << 4;
    }

    void creation_numbers_one_above_the_highest()
    {
        QFETCH(int, removed);
        QFETCH(int, number);
        zv_screen_recorder r(screen_data(objects_of("sss")));
        // The object is deleted directly, behind the screen's back. The list holds QPointers,
        // which turn null when their object dies, so numbering has to cope with a null entry.
        if (removed >= 0)
            delete r.screen->objects().at(removed).data();
        QPointer<zv_object> ob = r.screen->create_object(zv_typed(2), "zv_object-new", true);
        QVERIFY(ob);
        QCOMPARE(ob->m_object_number, number);
        // The menu starts at 1 although shapes are present, since the highest number is sought
        // within the new object's own type.
        QCOMPARE(r.screen->create_object(zv_typed(7), "zv_object-menu", true)->m_object_number, 1);
    }

    void creation_queues_the_lists_with_working_undo_values()
    {
        // The first object is a text, which the results list does not take, so the button made
        // next is the first entry there and the undo value of that list is empty.
        zv_screen_recorder r(screen_data(objects_of("t")));
        const QString first_list = objects_of("t");
        QVERIFY(r.screen->create_object(zv_typed(4), "zv_object-b1", true));
        const QString second_list = first_list + zv_object_element("zv_object-b1", zv_typed(4));
        // One creation queues two changes, the object list first. Each carries the value before it
        // as its undo value, taken from the working copy, since the saved copy does not yet know
        // of unsaved creations.
        QCOMPARE(r.changes, QStringList({"object_list|" + second_list + "|object_list|" + first_list,
                                         "results_text_list|zv_object-b1|results_text_list|"}));
        QCOMPARE(r.screen->m_undo_list.size(), 2);
        // The edit point on the last entry closes the step, so both lists are undone together.
        QVERIFY(r.screen->m_undo_list.last().edit_point);
        QCOMPARE(r.undo_and_redo_calls, 1);

        r.changes.clear();
        QVERIFY(r.screen->create_object(zv_typed(1), "zv_object-t2", true));
        // A text does not enter the results list, but the list is still queued, with the same
        // value before and after. That keeps each creation at two undo entries.
        const QString third_list = second_list + zv_object_element("zv_object-t2", zv_typed(1));
        // The undo value is the list as it stood, so undoing this creation keeps the button.
        QCOMPARE(r.changes, QStringList({"object_list|" + third_list + "|object_list|" + second_list,
                                         "results_text_list|zv_object-b1|results_text_list|zv_object-b1"}));
        QCOMPARE(r.screen->m_working_data.get_string("object_list"), third_list);

        r.changes.clear();
        r.screen->undo();
        QCOMPARE(r.ids(), QStringList({"zv_object-0", "zv_object-b1"}));
        // Two creations left four entries. One undo walks back over the two of the last creation
        // and stops at the edit point that closed the first, so the position goes from 4 to 2.
        QCOMPARE(r.screen->m_undo_position, 2);
        // Undo runs backwards, so the results list comes before the object list. The undo parts
        // are empty because a change made by undo must not be recorded as a new undoable step.
        QCOMPARE(r.changes,
                 QStringList({"results_text_list|zv_object-b1||", "object_list|" + second_list + "||"}));
        r.screen->redo();
        QCOMPARE(r.ids(), QStringList({"zv_object-0", "zv_object-b1", "zv_object-t2"}));
        QCOMPARE(r.screen->m_undo_position, 4);
    }

    void creation_from_data_queues_nothing()
    {
        zv_screen_recorder r(screen_data(QString()));
        // The last argument tells an author's creation from one that arrives as data. With false
        // the field still enters the results order and the working record, but nothing is queued,
        // or the change would be sent back to where it came from.
        QVERIFY(r.screen->create_object(zv_typed(8), "zv_object-f", false));
        QVERIFY(r.changes.isEmpty());
        QCOMPARE(r.undo_and_redo_calls, 0);
        QCOMPARE(r.screen->m_results_text_order, QStringList({"zv_object-f"}));
        QCOMPARE(r.screen->m_working_data.get_string("results_text_list"), QStringLiteral("zv_object-f"));
        r.edit_scene.deleteLater();
    }

    void creation_without_edit_scene_makes_nothing()
    {
        // The scene is on the heap so that it can go before the screen does. create_object has to
        // notice that and return null, without adding a half-made object to the list.
        auto* scene = new QGraphicsScene;
        zv_screen screen(nullptr, screen_data(QString()), QString(), QString(), scene, nullptr, "ref", false);
        delete scene;
        QVERIFY(!screen.create_object(zv_typed(1), "zv_object-x", true));
        QCOMPARE(screen.object_count(), 0);
    }

    void check_object_ids()
    {
        zv_screen_recorder r(screen_data(objects_of("tsb")));
        QStringList ids;
        // The argument is both input and output: ids of the screen that it lacks are appended in
        // screen order. An empty list gives false and comes back with all three ids.
        QVERIFY(!r.screen->check_object_ids(ids));
        QCOMPARE(ids, QStringList({"zv_object-0", "zv_object-1", "zv_object-2"}));
        QStringList some({"other", "zv_object-1"});
        // True here, as the list already held zv_object-1. That id is not repeated, so "other, 1"
        // becomes "other, 1, 0, 2", and the foreign id stays where it was.
        QVERIFY(r.screen->check_object_ids(some));
        QCOMPARE(some, QStringList({"other", "zv_object-1", "zv_object-0", "zv_object-2"}));
    }

    void applied_lists()
    {
        zv_screen_recorder r(screen_data(objects_of("ss")));
        const QString changed_first = zv_object_element("zv_object-0", zv_typed(2) + "<name>x</name>");
        const QString list = changed_first + zv_object_element("zv_object-n", zv_typed(7));
        // Reading the size also builds the objects, so the list below meets live objects and not
        // just the record.
        QCOMPARE(r.screen->objects().size(), 2);
        // The third argument says whether the value is stored: with true it goes to the saved copy
        // as well as the working one, with false to the working copy alone.
        r.screen->update_data("object_list", list, true);
        // Built: the absent object leaves, the new one is appended with its stored data, the kept one
        // takes the stored data the list carries.
        QCOMPARE(r.ids(), QStringList({"zv_object-0", "zv_object-n"}));
        QCOMPARE(r.screen->objects().first()->m_working_data.m_text, zv_typed(2) + "<name>x</name>");
        QCOMPARE(r.screen->objects().last()->m_saved_data.m_text, zv_typed(7));
        QCOMPARE(r.screen->m_working_data.get_string("object_list"), list);
        QCOMPARE(r.screen->m_saved_data.get_string("object_list"), list);

        // Groups are parted by semicolons and their members by commas, so "a,b" stays one entry.
        // The empty group is kept, since dropping it would shift the ones after it.
        r.screen->update_data("groups_list", "a,b;;c", false);
        QCOMPARE(r.screen->m_groups_list, QStringList({"a,b", "", "c"}));
        // Here empty parts mean nothing and are dropped, unlike in groups_list: ";x;;y;" gives
        // just x and y.
        r.screen->update_data("results_text_list", ";x;;y;", false);
        QCOMPARE(r.screen->m_results_text_order, QStringList({"x", "y"}));
        QCOMPARE(r.screen->m_saved_data.get_string("results_text_list"), QString());
        r.screen->update_data("max_selections", "3", false);
        QCOMPARE(r.screen->m_working_data.get_int("max_selections"), 3LL);
        QVERIFY(r.changes.isEmpty());
        // Applying data restores the blocked state it found; it does not simply unblock at the
        // end.
        QVERIFY(r.screen->m_blocked);
    }

    // A kept object of an applied list, shown: the station's data replaces what the author left alone;
    // the author's unsaved edits, and a newer stored change against a list from the undo history, stay.
    void applied_list_reaches_kept_objects_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("edited");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("saved_left");
        // The object starts with left at 10, the applied list brings 70 and the author's own edit
        // is 33. A stored list moves the saved value to 70 in both cases, but the working value
        // follows only where the author had not changed it.
        QTest::newRow("stored, unedited") << true << false << 70 << 70;
        QTest::newRow("stored, edited") << true << true << 33 << 70;
        // A list that is not stored changes neither copy of a kept object, so both stay at 10.
        QTest::newRow("undo history's copy") << false << false << 10 << 10;
    }

    void applied_list_reaches_kept_objects()
    {
        QFETCH(bool, saved);
        QFETCH(bool, edited);
        QFETCH(int, left);
        QFETCH(int, saved_left);
        zv_screen_recorder r(
            screen_data(zv_object_element("zv_object-0", zv_typed(2) + zv_place(10, 10, 50, 50))));
        // Selecting shows the screen, which gives the object the edit item whose place is checked
        // at the end.
        r.screen->select(true);
        zv_object* ob = r.screen->objects().first();
        if (edited)
            ob->m_working_data.set("position.left", 33);
        r.screen->update_data(
            "object_list", zv_object_element("zv_object-0", zv_typed(2) + zv_place(70, 10, 50, 50)), saved);
        // Compared by pointer: the kept object must be the same instance, not a new one with the
        // same id, or whatever points to it would be left behind.
        QCOMPARE(r.screen->objects().first(), ob);
        QCOMPARE(ob->m_working_data.get_int("position.left"), left);
        QCOMPARE(ob->m_saved_data.get_int("position.left"), saved_left);
        QVERIFY(ob->edit_item());
        // The edit wrote 33 into the data without moving the item, so the item still stands at 10.
        // That it is not at 70 shows that the applied list left the edited object's item alone.
        QCOMPARE(ob->edit_item()->graphics_item()->pos().x(), edited ? 10. : qreal(left));
        QVERIFY(r.changes.isEmpty());
    }

    // Another author's saved list merged over this author's unsaved list: an object both hold shows their
    // data unless this author changed it; built or not, the screen ends the same.
    void merged_list_shows_their_data_where_mine_is_unchanged_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<bool>("built");
        QTest::newRow("left alone, built") << false << true;
        QTest::newRow("left alone, unbuilt") << false << false;
        QTest::newRow("edited here, built") << true << true;
        QTest::newRow("edited here, unbuilt") << true << false;
    }

    void merged_list_shows_their_data_where_mine_is_unchanged()
    {
        QFETCH(bool, edited);
        QFETCH(bool, built);
        zv_screen_recorder r(screen_data(objects_of("ts")));
        if (built)
            QCOMPARE(r.ids().size(), 2);
        // This author's unsaved list adds zv_object-mine, which the other author's list does not
        // have. The merge must keep it, after the shared objects.
        r.screen->update_data("object_list",
                              objects_of("ts") + zv_object_element("zv_object-mine", zv_typed(2)), false);
        if (edited)
            r.screen->update_data("zv_object-0.name", "mine", false);
        // Their list differs from the stored one in the name of zv_object-0. With no local edit
        // the working name becomes "theirs"; with one it stays "mine", while the saved name is
        // "theirs" either way.
        r.screen->merge_object_list(zv_object_element("zv_object-0", zv_typed(1) + "<name>theirs</name>") +
                                    zv_object_element("zv_object-1", zv_typed(2)));
        // Has to come before ids(), which would build the objects and hide a merge that built them
        // needlessly.
        QCOMPARE(r.screen->objects_built(), built);
        QCOMPARE(r.ids(), QStringList({"zv_object-0", "zv_object-1", "zv_object-mine"}));
        const zv_object* shared = r.screen->objects().first();
        QCOMPARE(shared->m_working_data.get_string("name"), QString(edited ? "mine" : "theirs"));
        QCOMPARE(shared->m_saved_data.get_string("name"), QString("theirs"));
        QCOMPARE(r.screen->current_text().get_string("object_list.zv_object-0.name"),
                 QString(edited ? "mine" : "theirs"));
    }

    void applied_object_keys_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::newRow("saved") << true;
        QTest::newRow("working only") << false;
    }

    void applied_object_keys()
    {
        QFETCH(bool, saved);
        zv_screen_recorder r(screen_data(objects_of("s")));
        // A key that starts with an object's id is meant for that object. The value has to arrive
        // in two places, the object's own data and the screen's record under object_list, because
        // an unbuilt screen answers from the record.
        r.screen->update_data("zv_object-0.name", "Box", saved);
        zv_object* ob = r.screen->objects().first();
        QCOMPARE(ob->m_working_data.get_string("name"), QStringLiteral("Box"));
        QCOMPARE(ob->m_saved_data.get_string("name"), saved ? QStringLiteral("Box") : QString());
        QCOMPARE(r.screen->m_working_data.get_string("object_list.zv_object-0.name"), QStringLiteral("Box"));
        QCOMPARE(r.screen->m_saved_data.get_string("object_list.zv_object-0.name"),
                 saved ? QStringLiteral("Box") : QString());
    }

    void applied_key_of_unknown_object_writes_nothing()
    {
        zv_screen_recorder r(screen_data(objects_of("s")));
        const QString before = r.screen->m_working_data.m_text;
        // Without a check for the id, the key would leave a stray element in the record, which
        // would then be saved. Both copies are compared whole to catch that.
        r.screen->update_data("zv_object-ghost.name", "Box", true);
        QCOMPARE(r.screen->m_working_data.m_text, before);
        QCOMPARE(r.screen->m_saved_data.m_text, before);
    }

    void wipe_changes()
    {
        zv_screen_recorder r(screen_data(objects_of("s")));
        QPointer<zv_object> made = r.screen->create_object(zv_typed(2), "zv_object-new", true);
        // With empty saved data the new object counts as never stored, so wiping removes it. The
        // first object has saved data and is set back to it.
        made->m_saved_data = zv_string();
        zv_object* kept = r.screen->objects().first();
        kept->m_working_data.set("name", "edited");
        r.screen->wipe_changes();
        QCOMPARE(r.ids(), QStringList({"zv_object-0"}));
        QCOMPARE(kept->m_working_data.m_text, zv_typed(2));
        QCOMPARE(r.screen->m_working_data.m_text, r.screen->m_saved_data.m_text);
        // The two entries from the creation stay: wiping resets the data but does not shorten the
        // undo list.
        QCOMPARE(r.screen->m_undo_list.size(), 2);
    }

    // Objects built only to be read go again, and come back the same from the record; a screen on
    // view, or holding anything its record does not, keeps them.
    void lets_go_of_objects_only_where_the_record_holds_them_data()
    {
        // The step picks what is done to the screen before it is asked to let its objects go.
        // Steps 3 to 5 each add one thing that would be lost or broken by it: a shown item, an
        // unsaved edit, an undo entry.
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("goes");
        QTest::newRow("built to be read") << 0 << true;
        QTest::newRow("drawn for publishing, away from view") << 1 << true;
        QTest::newRow("working list other than the saved one") << 2 << true;
        QTest::newRow("on view") << 3 << false;
        QTest::newRow("an object edited") << 4 << false;
        QTest::newRow("an undo step") << 5 << false;
    }

    void lets_go_of_objects_only_where_the_record_holds_them()
    {
        QFETCH(int, step);
        QFETCH(bool, goes);
        // An object of type 9 with a place and an answer, there so that the drawing in step 1 has
        // an image to return.
        const QString drag = zv_object_element("zv_object-d", zv_typed(9) + zv_place(10, 10, 120, 30) +
                                                                  "<zvml>0<zvs>0<zvs>Answer</zvml>");
        zv_screen_recorder r(screen_data(objects_of("tsm") + drag));
        r.edit_scene.setSceneRect(0, 0, 800, 600);
        r.preview_scene.setSceneRect(0, 0, 800, 600);
        zv_screen& screen = *r.screen;
        if (step == 2)
            screen.update_data("object_list", objects_of("tsmb") + drag, false);
        // Puts id, number and both data texts of each object in one comparable list. Calling it
        // builds the objects, so the first call also brings about the state from which they are
        // let go.
        const auto state = [&screen]() {
            QStringList out;
            for (const QPointer<zv_object>& ob : screen.objects())
                out << ob->m_id + ' ' + QString::number(ob->m_object_number) + ' ' +
                           ob->m_working_data.m_text + " | " + ob->m_saved_data.m_text;
            return out;
        };
        const QStringList before = state();
        if (step == 1)
            QVERIFY(!screen.get_drag_images().isEmpty());
        if (step == 3)
            screen.select(true);
        if (step == 4)
            screen.objects().first()->m_working_data.set("name", "edited");
        if (step == 5) {
            s_undo_change entry;
            entry.zvid = screen.m_zvid;
            entry.tag = "zv_object-0.name";
            screen.m_undo_list.append(entry);
        }
        // Taken after the step and before the objects go, so the comparison covers just what
        // let_objects_go does to the records and the queue.
        const QString working = screen.m_working_data.m_text;
        const QString saved = screen.m_saved_data.m_text;
        const QStringList changes = r.changes;
        QCOMPARE(screen.let_objects_go(), goes);
        QCOMPARE(screen.objects_built(), !goes);
        // Objects released with deleteLater live until their deferred delete event is handled. No
        // event loop runs here, so the events are delivered by hand; otherwise findChildren would
        // still find the objects.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(screen.findChildren<zv_object*>().isEmpty(), goes);
        QCOMPARE(screen.m_working_data.m_text, working);
        QCOMPARE(screen.m_saved_data.m_text, saved);
        if (goes) {
            // Asked while the objects are gone, so the count comes from the record. The next line
            // builds them anew and compares ids, numbers and both data texts with those from
            // before.
            QCOMPARE(screen.object_ids().size(), before.size());
            QCOMPARE(state(), before);
        }
        QCOMPARE(r.changes, changes);
    }

    void unbuilt_screen_answers_from_its_record()
    {
        // Stored as a station keeps it: no newlines around the elements, an empty element kept.
        const QString list = "<zv_object-a><otype>2</otype></zv_object-a><zv_object-e></zv_object-e>"
                             "<zv_object-b><otype>7</otype></zv_object-b>";
        const QString data = screen_data(list, "<results_text_list>zv_object-b;gone</results_text_list>");
        zv_screen_recorder r(data);
        QStringList ids("zv_object-b");
        QVERIFY(r.screen->check_object_ids(ids));
        QCOMPARE(ids, QStringList({"zv_object-b", "zv_object-a"}));
        // The empty zv_object-e is no object and is not counted, yet it must stay in the stored
        // text, so the count and the text are checked apart.
        QCOMPARE(r.screen->object_count(), 2);
        QCOMPARE(r.screen->object_ids(), QStringList({"zv_object-a", "zv_object-b"}));
        // The unknown id "gone" is dropped from the order without building anything, so the ids
        // are checked against the record.
        QCOMPARE(r.screen->m_results_text_order, QStringList({"zv_object-b"}));
        // What a save or a copy takes is the record as stored.
        QCOMPARE(r.screen->object_list_text(), list);
        QCOMPARE(r.screen->current_text().m_text, data);
        // Everything above has to be answered without building. A call to objects() or ids()
        // placed before this line would make the check fail.
        QVERIFY(!r.screen->objects_built());
        QVERIFY(r.screen->findChildren<zv_object*>().isEmpty());
        // Built, the screen answers the same from its objects.
        QCOMPARE(r.ids(), QStringList({"zv_object-a", "zv_object-b"}));
        QVERIFY(r.screen->objects_built());
        QCOMPARE(r.screen->object_count(), 2);
        QCOMPARE(r.screen->objects().last()->m_object_number, 1);
    }

    // Data applied to a screen before its objects are built shows in them as it would had they been
    // built first.
    void applied_data_reaches_unbuilt_objects_data()
    {
        QTest::addColumn<int>("operation");
        QTest::newRow("object key, saved") << 0;
        QTest::newRow("object key, working only") << 1;
        QTest::newRow("list with one gone and one new") << 2;
        QTest::newRow("their list merged over mine") << 3;
        QTest::newRow("changes wiped") << 4;
        QTest::newRow("undo of an applied list") << 5;
        QTest::newRow("a stored object deleted, then changes wiped") << 6;
        QTest::newRow("saved list with new data for a kept object") << 7;
        QTest::newRow("saved list with a new object, then changes wiped") << 8;
        QTest::newRow("their new object merged, then changes wiped") << 9;
        QTest::newRow("screen type applied") << 10;
    }

    void applied_data_reaches_unbuilt_objects()
    {
        QFETCH(int, operation);
        const QString data = screen_data(objects_of("tsm"));
        // Lacks zv_object-1, so applying it stands for a deletion.
        const QString kept =
            zv_object_element("zv_object-0", zv_typed(1)) + zv_object_element("zv_object-2", zv_typed(7));
        const QString mine = objects_of("tsm") + zv_object_element("zv_object-mine", zv_typed(2));
        // Shares zv_object-0 and zv_object-1 with the other lists, lacks zv_object-2 and
        // zv_object-mine, and brings one object of its own.
        const QString theirs = objects_of("ts") + zv_object_element("zv_object-theirs", zv_typed(8));
        const QString renamed = zv_object_element("zv_object-0", zv_typed(1)) +
                                zv_object_element("zv_object-1", zv_typed(2) + "<name>x</name>") +
                                zv_object_element("zv_object-2", zv_typed(7));
        // The same operation is run on a built and on an unbuilt screen, so any difference
        // afterwards comes from the moment of building alone. Nothing in here may call objects()
        // or ids().
        const auto apply = [&](zv_screen* screen) {
            switch (operation) {
            case 0:
                screen->update_data("zv_object-1.name", "x", true);
                break;
            case 1:
                screen->update_data("zv_object-1.name", "x", false);
                break;
            case 2:
                screen->update_data("object_list", kept + zv_object_element("zv_object-n", zv_typed(8)),
                                    true);
                break;
            case 3:
                // The unsaved list must be in the working copy before the merge, as the merge
                // weighs it against theirs.
                screen->update_data("object_list", mine, false);
                screen->merge_object_list(theirs);
                break;
            case 4:
                screen->update_data("zv_object-1.name", "x", false);
                screen->update_data("object_list", mine, false);
                screen->wipe_changes();
                break;
            // The entry is written by hand and the position set to 1, just past it, so undo()
            // applies its undo value, the longer list with zv_object-mine, and not the shorter one
            // in data.
            case 5: {
                s_undo_change entry;
                entry.zvid = screen->m_zvid;
                entry.tag = "object_list";
                entry.data = kept;
                entry.undo_tag = "object_list";
                entry.undo_data = mine;
                screen->m_undo_list.append(entry);
                screen->m_undo_position = 1;
                screen->undo();
                break;
            }
            case 6:
                screen->update_data("object_list", kept, false);
                screen->wipe_changes();
                break;
            case 7:
                screen->update_data("object_list", renamed, true);
                break;
            case 8:
                screen->update_data("object_list", kept + zv_object_element("zv_object-n", zv_typed(8)),
                                    true);
                screen->wipe_changes();
                break;
            case 9:
                screen->update_data("object_list", mine, false);
                screen->merge_object_list(theirs);
                screen->wipe_changes();
                break;
            case 10:
                screen->update_data("screen_type", "1", true);
                break;
            }
        };
        zv_screen_recorder built(data);
        // Building happens here, through ids(), before the operation; the second recorder is left
        // untouched until its operation has run.
        QCOMPARE(built.ids().size(), 3);
        apply(built.screen.get());
        zv_screen_recorder lazy(data);
        apply(lazy.screen.get());
        // Must stay ahead of the comparison of objects below, which builds them.
        QVERIFY(!lazy.screen->objects_built());
        QCOMPARE(lazy.changes, built.changes);
        QCOMPARE(lazy.screen->m_working_data.m_text, built.screen->m_working_data.m_text);
        QCOMPARE(lazy.screen->m_saved_data.m_text, built.screen->m_saved_data.m_text);
        // Both are shown with the type their data holds.
        for (const zv_screen_recorder* r : {&built, &lazy})
            QCOMPARE(r->screen->m_screen_type, int(r->screen->m_working_data.get_int("screen_type")));
        // Objects a shown screen gains go last; built later they stand in the list's order.
        const auto objects = [](const zv_screen_recorder& r) {
            // Keyed by id, so a different order does not count as a difference, while a missing
            // object, another number or other data does.
            QMap<QString, QString> found;
            for (const QPointer<zv_object>& ob : r.screen->objects())
                found.insert(ob->m_id, QString::number(ob->m_object_number) + ' ' +
                                           ob->m_working_data.m_text + " | saved " + ob->m_saved_data.m_text);
            return found;
        };
        QCOMPARE(objects(lazy), objects(built));
    }

    void object_changes_pass_only_when_unblocked()
    {
        zv_screen_recorder r(screen_data(objects_of("s")));
        zv_object* ob = r.screen->objects().first();
        // Emitted straight from the object, as an edit would do it. The screen is still blocked,
        // so the signal must not get through to the queue.
        emit ob->add_to_change_queue("zv_object-0.name", "a", "zv_object-0.name", "");
        QVERIFY(r.changes.isEmpty());
        r.screen->m_blocked = false;
        emit ob->add_to_change_queue("zv_object-0.name", "a", "zv_object-0.name", "");
        QCOMPARE(r.changes, QStringList({"zv_object-0.name|a|zv_object-0.name|"}));
        // Applying data blocks the screen for its duration only.
        r.screen->update_data("max_selections", "1", false);
        // The counterpart of the test on a blocked screen: here it was unblocked before the call
        // and has to be so again after it.
        QVERIFY(!r.screen->m_blocked);
    }

    // Entries are "tag:edit point" over screen keys k0, k1, ...; the walk is a list of u/r/e (edit point).
    void undo_walks_data()
    {
        QTest::addColumn<QString>("entries");
        QTest::addColumn<QString>("walk");
        QTest::addColumn<QStringList>("expected");
        // An expected entry is the position after the step, then the values applied. From 3, undo
        // takes entries 2 and 1 and stops at 1, since entry 0 closes a step; the next takes entry
        // 0. Redo goes forward to and including the next edit point: first entry 0, then 1 and 2.
        QTest::newRow("closed steps") << "1,0,1"
                                      << "u,u,r,r" << QStringList({"1:u2,u1", "0:u0", "1:r0", "3:r1,r2"});
        // The last two entries have no closing edit point, but undo still takes them as one step.
        // Setting an edit point after that queues nothing and must not cut off the redo, which
        // goes on to the end at 3.
        QTest::newRow("open step then late edit point")
            << "1,0,0"
            << "u,e,r" << QStringList({"1:u2,u1", "1:", "3:r1,r2"});
        // With no edit point to stop at, one undo runs to the start and one redo to the end.
        QTest::newRow("no edit point") << "0,0,0"
                                       << "u,r" << QStringList({"0:u2,u1,u0", "3:r0,r1,r2"});
        QTest::newRow("nothing to walk") << ""
                                         << "u,r,e" << QStringList({"0:", "0:", "0:"});
    }

    void undo_walks()
    {
        QFETCH(QString, entries);
        QFETCH(QString, walk);
        QFETCH(QStringList, expected);
        zv_screen_recorder r(screen_data(QString()));
        // Skipping empty parts makes the empty string give no entries, where a plain split would
        // give one.
        const QStringList points = entries.split(',', Qt::SkipEmptyParts);
        for (int i = 0; i < points.size(); ++i) {
            s_undo_change entry;
            entry.zvid = "scr-1";
            // Each entry has a key of its own, and the r and u values carry its index, so the
            // recorded values show which entries were walked and in which direction.
            entry.tag = entry.undo_tag = QStringLiteral("k%1").arg(i);
            entry.data = QStringLiteral("r%1").arg(i);
            entry.undo_data = QStringLiteral("u%1").arg(i);
            entry.edit_point = points.at(i) == "1";
            r.screen->m_undo_list.append(entry);
        }
        // The position counts the entries in force, so it starts just past the last one, as if all
        // had just been made.
        r.screen->m_undo_position = points.size();
        QStringList got;
        for (const QString& step : walk.split(',')) {
            // Cleared for each step, so the values gathered below belong to that step alone.
            r.changes.clear();
            if (step == "u")
                r.screen->undo();
            else if (step == "r")
                r.screen->redo();
            else
                r.screen->set_edit_point();
            QStringList values;
            for (const QString& change : qAsConst(r.changes)) {
                const QStringList parts = change.split('|');
                QCOMPARE(parts.at(2), QString()); // walked entries are plain changes
                QCOMPARE(r.screen->m_working_data.get_string(parts.at(0)), parts.at(1)); // applied
                QCOMPARE(r.screen->m_saved_data.get_string(parts.at(0)),
                         QString()); // to the working copy only
                values.append(parts.at(1));
            }
            got.append(QString::number(r.screen->m_undo_position) + ':' + values.join(','));
        }
        QCOMPARE(got, expected);
        // Walking moves the position but does not remove entries, or redo would have nothing to go
        // back to.
        QCOMPARE(r.screen->m_undo_list.size(), points.size());
    }

    void results_text_order_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("order");
        // The position is an index in the new order: 0 puts the id first, -1 leaves it out, and
        // one past the end, such as 7 among three, appends it.
        QTest::newRow("to the front") << "0;1;2"
                                      << "1" << 0 << "1;0;2";
        QTest::newRow("left out") << "0;1;2"
                                  << "1" << -1 << "0;2";
        QTest::newRow("past the end") << "0;1;2"
                                      << "1" << 7 << "0;2;1";
        // Position 5 lies past the end, so 2 is appended, and the second 0 is removed along the
        // way: "0;0;1" becomes "0;1;2".
        QTest::newRow("duplicates go") << "0;0;1"
                                       << "2" << 5 << "0;1;2";
        // Both the stored "gone" and the given "x" have no object on the screen, so neither is in
        // the result, although a valid position was asked for.
        QTest::newRow("unknown id not kept") << "0;gone;1"
                                             << "x" << 0 << "0;1";
        QTest::newRow("empty order") << ""
                                     << "1" << -1 << "";
    }

    void results_text_order()
    {
        QFETCH(QString, stored);
        QFETCH(QString, id);
        QFETCH(int, position);
        QFETCH(QString, order);
        // Lets the rows use bare numbers. An empty string stays empty, so the row with an empty
        // order gives an empty list.
        auto full = [](const QString& ids) {
            QStringList out;
            for (const QString& part : ids.split(';', Qt::SkipEmptyParts))
                out.append("zv_object-" + part);
            return out.join(';');
        };
        zv_screen_recorder r(screen_data(objects_of("bbb")));
        r.screen->m_results_text_order = full(stored).split(';', Qt::SkipEmptyParts);
        // A value unlike the order in the member, so that the queued undo value shows where it
        // came from: the working record, not m_results_text_order.
        r.screen->m_working_data.set("results_text_list", "before");
        r.screen->update_results_text(full(id), position);
        QCOMPARE(r.changes, QStringList({"results_text_list|" + full(order) + "|results_text_list|before"}));
        QCOMPARE(r.screen->m_working_data.get_string("results_text_list"), full(order));
        QCOMPARE(r.screen->m_saved_data.get_string("results_text_list"), QString());
    }

    void publish_warnings()
    {
        const QString settings = "<publish><screen_label>Screen:</screen_label>"
                                 "<missing_linked_text>Linked text missing.</missing_linked_text>"
                                 "<objects_missing_from_results_text_list>Not listed."
                                 "</objects_missing_from_results_text_list></publish>";
        zv_screen_recorder r(screen_data(QString()), settings);
        // The same warning is asked for twice and is given once, and the lines do not follow the
        // order of the request. The texts come from the settings, with the screen's id after the
        // label.
        QCOMPARE(r.screen->publish_warning_text({objects_missing_from_results_text_list, missing_linked_text,
                                                 objects_missing_from_results_text_list}),
                 QStringLiteral("Screen: Intro\nLinked text missing.\nNot listed.\n\n\n"));
        // With no warnings not even the heading with the screen's name may appear, so an empty
        // text can be taken to mean nothing to report.
        QCOMPARE(r.screen->publish_warning_text({}), QString());
    }

    void deferred_removal()
    {
        zv_screen_recorder r(screen_data(QString()));
        auto* a = new QGraphicsRectItem;
        auto* b = new QGraphicsRectItem;
        r.edit_scene.addItem(a);
        // One item is in the scene and the other is not, and the second is handed over twice. The
        // list must hold it once, as removing the same item twice would use a deleted pointer.
        r.screen->add_items_to_remove_list(a);
        r.screen->add_items_to_remove_list(b);
        r.screen->add_items_to_remove_list(b);
        QCOMPARE(r.screen->m_remove_list.size(), 2);
        // Removal happens later, from the event loop, so the test keeps the loop turning until the
        // list is empty.
        QTRY_VERIFY_WITH_TIMEOUT(r.screen->m_remove_list.isEmpty(), 20000);
        QVERIFY(r.edit_scene.items().isEmpty());
    }

    void cleanup_blocks_and_deletes_later()
    {
        // On the heap, so that the test decides when the recorder goes. The screen is released
        // from it because cleanup() arranges the screen's deletion itself, and a second owner
        // would delete it twice.
        auto* r = new zv_screen_recorder(screen_data(objects_of("st")));
        QPointer<zv_screen> screen = r->screen.release();
        QPointer<zv_object> ob = screen->objects().first();
        screen->m_blocked = false;
        screen->m_undo_list.append(s_undo_change());
        screen->m_undo_position = 1;
        // Starts the object's key timer, which would otherwise be idle and make the later check
        // that it was stopped meaningless.
        ob->key_action(common_left_change, 1);
        QVERIFY(ob->m_key_timer.is_active());
        screen->cleanup();
        QVERIFY(screen->m_blocked);
        // The count drops to 0 at once while the objects still exist as children of the screen;
        // they are deleted with it later.
        QCOMPARE(screen->object_count(), 0);
        QCOMPARE(screen->m_undo_position, 0);
        // The objects go with the screen, their timers stopped at once.
        QVERIFY(ob && ob->parent() == screen);
        QVERIFY(!ob->m_key_timer.is_active());
        // The object can still emit until it is deleted, so a late signal must find the screen
        // blocked and add nothing to the queue.
        emit ob->add_to_change_queue("a", "b", "a", "");
        QVERIFY(r->changes.isEmpty());
        // Waits for the deferred deletion. The QPointer turns null when the screen dies, and its
        // objects must be gone by then too.
        QTRY_VERIFY_WITH_TIMEOUT(!screen, 20000);
        QVERIFY(!ob);
        // Comes last, so that the scenes the recorder holds outlive the screen that uses them.
        delete r;
    }
};

// Supplies main() with an application object, which the scenes and timers need. The class is
// declared in a source file, so its moc output has to be included after it, below.
QTEST_MAIN(test_screen)
#include "test_screen.moc"
