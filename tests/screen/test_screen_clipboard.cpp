// The object clipboard through the offscreen platform's clipboard: the enciphered copy deciphered and
// compared, pastes onto the same and another screen, hand-enciphered and refused texts, deletion and
// groups.
#include "../common/zv_test_home.h"
#include "zv_answer_items.h"
#include "zv_graphics_shape_item.h"
#include "zv_graphics_text_item.h"
#include "zv_item.h"
#include "zv_screen_clipboard.h"
#include "zv_screen_recorder.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QTextEdit>
#include <QtTest>

namespace {

// The extra text goes after the object list, as a sibling of it; tests use it for the results and
// groups lists.
QString screen_data(const QString& objects, const QString& extra = QString())
{
    return QStringLiteral("<zvid>scr-1</zvid><object_list>") + objects + QStringLiteral("</object_list>") +
           extra;
}

// Every object is 80 x 30, and extra elements follow the position. The arg calls apply to the
// position text alone, so a percent sign in the extra text is left as it is.
QString placed(int type, int left, int top, const QString& extra = QString())
{
    return zv_typed(type) +
           QStringLiteral(
               "<position><left>%1</left><top>%2</top><width>80</width><height>30</height></position>")
               .arg(left)
               .arg(top) +
           extra;
}

// A shape, a text and a menu whose text link names the text, listed menu first.
QString linked_objects()
{
    // The menu stands before the text it links to, so a copy in plain list order would name the
    // text before it exists. Type 7 is the menu, 1 the text and 2 the shape.
    return zv_object_element("zv_object-b", placed(7, 10, 10, "<text_link>zv_object-t</text_link>")) +
           zv_object_element("zv_object-t", placed(1, 100, 10, "<zvml>0<zvs>0<zvs>Hello</zvml>")) +
           zv_object_element("zv_object-s", placed(2, 200, 10));
}

QClipboard* board()
{
    return QGuiApplication::clipboard();
}

// One instance for the whole run, initialised at first use. The tests depend on it agreeing with
// the screen's cipher, since each has to read what the other wrote.
zv_encrypt& cipher()
{
    static zv_encrypt instance;
    if (instance.m_not_initialised)
        instance.initialize();
    return instance;
}

QString deciphered_clipboard()
{
    return cipher().decrypt_to_string(board()->text().toUtf8());
}

// The objects made since construction, in list order.
QList<zv_object*> new_objects(const zv_screen& screen, const QStringList& old_ids)
{
    QList<zv_object*> out;
    for (const QPointer<zv_object>& ob : screen.objects()) {
        if (ob && !old_ids.contains(ob->m_id))
            out.append(ob);
    }
    return out;
}

// The ids come in the order selected_objects gives them, and the comparisons below depend on that
// order.
QStringList selected_ids(const zv_screen& screen)
{
    QStringList out;
    for (zv_object* ob : screen.selected_objects())
        out.append(ob->m_id);
    return out;
}

} // namespace

// The tests drive real screens through the one clipboard of the process. They either decipher what
// a copy put there or place a text themselves and paste it, then check objects, queued changes and
// undo entries.
class test_screen_clipboard : public QObject
{
    Q_OBJECT

    zv_test_home m_home;

private slots:
    void initTestCase()
    {
        QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR "/bin"));
        zv_answer_items::register_kinds();
    }
    // Runs before every test function and every data row, so no row can paste what an earlier one
    // left behind.
    void init() { board()->clear(); }

    void copy_is_the_enciphered_plain_form()
    {
        // Placeholder numbers are places in the screen's list: menu 0, text 1, shape 2. The parts
        // are written in the order 2, 1, 0, and the menu's link to the text becomes placeholder 1.
        zv_screen_recorder r(screen_data(linked_objects()));
        r.screen->select(true);
        r.screen->select_all();
        r.screen->copy_or_cut_object(false);
        // Every object's data has an otype element, so its absence from the clipboard shows that
        // the text is not the plain form.
        QVERIFY(!board()->text().contains(QStringLiteral("otype")));
        // Shape first, text second, the menu last; every copied id a placeholder, in list order.
        const QString expected = placed(2, 200, 10) + "<new_object_id>__zv_ob_id_2__</new_object_id>\n" +
                                 "<zv_ob_divider>" + placed(1, 100, 10, "<zvml>0<zvs>0<zvs>Hello</zvml>") +
                                 "<new_object_id>__zv_ob_id_1__</new_object_id>\n" + "<zv_ob_divider>" +
                                 placed(7, 10, 10, "<text_link>__zv_ob_id_1__</text_link>") +
                                 "<new_object_id>__zv_ob_id_0__</new_object_id>\n";
        const QString plain = deciphered_clipboard();
        // Shown objects write their number; compare without it.
        QString without_numbers = plain;
        // The number element is taken out together with the line break after it, if there is one,
        // so that what remains can be compared exactly.
        without_numbers.remove(
            QRegularExpression(QStringLiteral("<object_number>[^<]*</object_number>\\n?")));
        QCOMPARE(without_numbers, expected);
        // A copy without a cut only reads the screen and must queue nothing.
        QVERIFY(r.changes.isEmpty());
    }

    void paste_into_another_screen_links_the_copies()
    {
        zv_screen_recorder source(screen_data(linked_objects()));
        source.screen->select(true);
        source.screen->select_all();
        source.screen->copy_or_cut_object(false);

        // Both screens exist at the same time, so the ids of the copies can be checked against
        // those still in use on the source.
        zv_screen_recorder target(screen_data(QString()));
        target.screen->select(true);
        target.screen->paste_object();
        // With no old ids given, every object counts as new, which fits a target that started
        // empty.
        const QList<zv_object*> pasted = new_objects(*target.screen, {});
        QCOMPARE(pasted.size(), 3);
        zv_object* text = nullptr;
        zv_object* button = nullptr;
        for (zv_object* ob : pasted) {
            QVERIFY(ob->m_id.startsWith(QStringLiteral("zv_object-")));
            QVERIFY(!source.ids().contains(ob->m_id));
            // A pasted object has working data but no saved data yet.
            QVERIFY(ob->m_saved_data.is_empty());
            if (ob->m_type == zvob_text)
                text = ob;
            if (ob->m_type == zvob_menu)
                button = ob;
        }
        QVERIFY(text && button);
        // The link must name the copied text, not the source's: the placeholder in the link and
        // the one in the text's id become the same fresh id.
        QCOMPARE(button->m_working_data.get_string("text_link"), text->m_id);
        // Another screen: nothing stands at those places, so they keep them.
        QCOMPARE(button->m_working_data.get_string("position.left"), QStringLiteral("10"));
        QCOMPARE(selected_ids(*target.screen).size(), 3);
        // The whole paste is one undo step of two changes.
        QCOMPARE(target.changes.size(), 2);
        // Only the last entry is an edit point. That mark closes the step, so one undo covers both
        // changes.
        QCOMPARE(target.screen->m_undo_list.size(), 2);
        QVERIFY(!target.screen->m_undo_list.first().edit_point);
        QVERIFY(target.screen->m_undo_list.last().edit_point);
        QVERIFY(!target.screen->m_working_data.get_string("object_list").contains("__zv_ob_id_"));
    }

    void paste_of_many_writes_the_lists_once_as_one_step()
    {
        // Even numbers make shapes and odd ones menus, 20 of each, all at different places.
        QString copied;
        for (int i = 0; i < 40; ++i)
            copied += (i ? "<zv_ob_divider>" : "") + placed(i % 2 ? 7 : 2, i, 0) +
                      QStringLiteral("<new_object_id>__zv_ob_id_%1__</new_object_id>").arg(i);
        const QString results = "<results_text_list>zv_object-m</results_text_list>";
        zv_screen_recorder r(screen_data(zv_object_element("zv_object-m", placed(7, 500, 500)), results));
        r.screen->select(true);
        // Read after the screen is shown, because showing objects adds their numbers to the data
        // and an earlier text would not match the queued old value.
        const QString list_before = r.screen->object_list_text();
        const QString results_before = r.screen->m_working_data.get_string("results_text_list");
        board()->setText(cipher().encrypt_string(copied));
        const int calls_before = r.undo_and_redo_calls;
        r.screen->paste_object();

        QCOMPARE(r.screen->object_count(), 41);
        QCOMPARE(selected_ids(*r.screen).size(), 40);
        // Every copy is selected and none is current: each shows its frame, none its edit controls.
        for (zv_object* ob : new_objects(*r.screen, {"zv_object-m"})) {
            // The current object is raised to 250, as the check after the redo shows, so a lower
            // value means that this copy is not current.
            QVERIFY(ob->edit_item()->graphics_item()->zValue() < 250);
            // Menus have no shape item and give null here, so the frame is checked on the shapes
            // alone.
            if (zv_graphics_shape_item* shape = ob->edit_shape_item())
                QVERIFY(shape->m_selection_frame->isVisible() && !shape->m_style_holder);
        }
        const QString list_after = r.screen->object_list_text();
        const QString results_after = r.screen->m_results_text_order.join(';');
        // The one menu already listed plus the 20 pasted menus; shapes do not enter the results
        // order.
        QCOMPARE(r.screen->m_results_text_order.size(), 21);
        // A change reads item, new value, item, old value. Each list appears once with its final
        // text, however many objects were pasted.
        QCOMPARE(r.changes, QStringList({"object_list|" + list_after + "|object_list|" + list_before,
                                         "results_text_list|" + results_after + "|results_text_list|" +
                                             results_before}));
        // Counted as a difference, since building and showing the screen may already have made
        // calls.
        QCOMPARE(r.undo_and_redo_calls - calls_before, 1);
        QCOMPARE(r.screen->m_working_data.get_string("object_list"), list_after);
        QCOMPARE(r.screen->m_working_data.get_string("results_text_list"), results_after);
        // Numbered against the others of their type, the one already there included.
        QList<int> shapes;
        QList<int> menus;
        for (zv_object* ob : new_objects(*r.screen, {"zv_object-m"}))
            (ob->m_type == zvob_shape ? shapes : menus).append(ob->m_object_number);
        // No shape was there before, so the shapes run from 1 to 20. The menus continue after the
        // number of the existing one.
        QCOMPARE(shapes.first(), 1);
        QCOMPARE(shapes.last(), 20);
        QCOMPARE(menus.first(), r.screen->find_object("zv_object-m")->m_object_number + 1);
        QCOMPARE(menus.last(), menus.first() + 19);

        // One undo takes the whole paste back, one redo brings it again.
        r.screen->undo();
        QCOMPARE(r.ids(), QStringList({"zv_object-m"}));
        QCOMPARE(r.screen->m_results_text_order, QStringList({"zv_object-m"}));
        r.screen->redo();
        QCOMPARE(r.screen->object_count(), 41);
        // As when they came one by one: the last copy stays selected and current, the others not.
        const QList<zv_object*> again = new_objects(*r.screen, {"zv_object-m"});
        QCOMPARE(selected_ids(*r.screen), QStringList({again.last()->m_id}));
        QCOMPARE(again.last()->edit_item()->graphics_item()->zValue(), 250.0);
        // The last but one of 40 copies has index 38, an even number and therefore a shape, so it
        // has a shape item. Its frame may never have been made, which also counts as not selected.
        zv_graphics_shape_item* shape = again.at(again.size() - 2)->edit_shape_item();
        QVERIFY(!shape->m_selection_frame || !shape->m_selection_frame->isVisible());
    }

    void copy_of_one_keeps_the_links_outside()
    {
        zv_screen_recorder r(screen_data(linked_objects()));
        r.screen->select(true);
        r.screen->select_items({QStringLiteral("zv_object-b")});
        r.screen->copy_or_cut_object(false);
        r.screen->paste_object();
        // Just the menu was copied. Its link target is not among the copied objects, so the link
        // keeps the real id instead of a placeholder and still finds the text on this screen.
        const QList<zv_object*> pasted =
            new_objects(*r.screen, {"zv_object-b", "zv_object-t", "zv_object-s"});
        QCOMPARE(pasted.size(), 1);
        QCOMPARE(pasted.first()->m_working_data.get_string("text_link"), QStringLiteral("zv_object-t"));
    }

    void paste_on_the_same_screen_moves_each_copy_once()
    {
        zv_screen_recorder r(screen_data(linked_objects()));
        r.screen->select(true);
        const QStringList originals = r.ids();
        r.screen->select_items({QStringLiteral("zv_object-s"), QStringLiteral("zv_object-t")});
        r.screen->copy_or_cut_object(false);
        r.screen->paste_object();
        QList<zv_object*> first = new_objects(*r.screen, originals);
        QCOMPARE(first.size(), 2);
        for (zv_object* ob : first) {
            // Both copies move by 10 each way: the shape from 200 to 210, the text from 100 to
            // 110, and the tops from 10 to 20.
            const int left = ob->m_type == zvob_shape ? 210 : 110;
            QCOMPARE(ob->m_working_data.get_int("position.left"), left);
            QCOMPARE(ob->m_working_data.get_int("position.top"), 20);
        }
        // The clipboard still names the old places, so the second copies land on the first ones.
        r.screen->paste_object();
        const QList<zv_object*> both = new_objects(*r.screen, originals);
        QCOMPARE(both.size(), 4);
        QCOMPARE(both.at(2)->m_working_data.get_int("position.left"),
                 both.at(0)->m_working_data.get_int("position.left"));
        QCOMPARE(both.at(3)->m_working_data.get_int("position.top"), 20);
    }

    void duplicate_keeps_the_copy_and_cut_of_nothing_changes_nothing()
    {
        zv_screen_recorder r(screen_data(linked_objects()));
        r.screen->select(true);
        r.screen->select_items({QStringLiteral("zv_object-s")});
        r.screen->duplicate_object();
        QCOMPARE(r.screen->object_count(), 4);
        // Duplicating works through the clipboard, so the shape's data can be read there
        // afterwards.
        QVERIFY(deciphered_clipboard().contains(QStringLiteral("<otype>2</otype>")));

        board()->setText(QStringLiteral("keep me"));
        // The duplicate queued changes of its own; they are cleared so that the check below sees
        // only what the empty cut does.
        r.changes.clear();
        r.screen->select_items({});
        r.screen->copy_or_cut_object(true);
        QCOMPARE(board()->text(), QStringLiteral("keep me"));
        QCOMPARE(r.screen->object_count(), 4);
        QVERIFY(r.changes.isEmpty());
    }

    void cut_deletes_after_copying()
    {
        zv_screen_recorder r(screen_data(linked_objects()));
        r.screen->select(true);
        r.screen->select_items({QStringLiteral("zv_object-t")});
        r.screen->copy_or_cut_object(true);
        QCOMPARE(r.ids(), QStringList({"zv_object-b", "zv_object-s"}));
        // The text has gone from the screen but its content is on the clipboard, so the copy was
        // taken before the deletion.
        QVERIFY(deciphered_clipboard().contains(QStringLiteral("Hello")));
    }

    void hand_enciphered_text_is_pasted()
    {
        // Here the text comes first and the button that links to it second, with placeholders
        // numbered in that order rather than from last to first as in a real copy.
        const QString plain =
            placed(1, 5, 5, "<zvml>0<zvs>0<zvs>By hand</zvml><new_object_id>__zv_ob_id_0__</new_object_id>") +
            "<zv_ob_divider>" +
            placed(4, 50, 5,
                   "<text_link>__zv_ob_id_0__</text_link><new_object_id>__zv_ob_id_1__</new_object_id>");
        board()->setText(cipher().encrypt_string(plain));
        zv_screen_recorder r(screen_data(QString()));
        r.screen->select(true);
        r.screen->paste_object();
        QCOMPARE(r.screen->object_count(), 2);
        // The pasted objects keep the order of the clipboard text, so the first one is the text.
        // Only the button joins the results order.
        zv_object* text = r.screen->objects().first();
        zv_object* button = r.screen->objects().at(1);
        QCOMPARE(button->m_working_data.get_string("text_link"), text->m_id);
        QCOMPARE(r.screen->m_results_text_order, QStringList({button->m_id}));
    }

    // The column "made" is the number of objects that may appear. Bad parts are dropped one by
    // one, so a text with one bad and one good part still makes 1.
    void refused_texts_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<int>("made");
        const QString good = placed(2, 1, 1, "<new_object_id>__zv_ob_id_0__</new_object_id>");
        const QString enciphered_good = cipher().encrypt_string(good);
        QTest::newRow("plain object data") << good << 0;
        QTest::newRow("ordinary text") << QStringLiteral("just words") << 0;
        QTest::newRow("truncated") << enciphered_good.left(enciphered_good.size() / 2) << 0;
        // Correctly enciphered, but with freshly generated keys that the screen does not use, so
        // it cannot be read back as object data.
        QByteArray other_a = cipher().convert_to_byte_array(cipher().generate_key(16));
        QByteArray other_b = cipher().convert_to_byte_array(cipher().generate_key(16));
        QTest::newRow("other keys") << QString::fromLatin1(cipher().encrypt(good.toUtf8(), other_a, other_b))
                                    << 0;
        QTest::newRow("type 14 left out, the other pasted")
            << cipher().encrypt_string("<otype>14</otype><zv_ob_divider>" + good) << 1;
        QTest::newRow("type not a number") << cipher().encrypt_string("<otype>two</otype>") << 0;
        // The text ends three characters into the closing tag of the left element, leaving that
        // element and the position around it open.
        QTest::newRow("cut off inside an element")
            << cipher().encrypt_string(good.left(good.indexOf("</left>") + 3)) << 0;
        QTest::newRow("text outside elements") << cipher().encrypt_string(zv_typed(2) + "loose") << 0;
        QTest::newRow("foreign closing tag")
            << cipher().encrypt_string(placed(1, 0, 0, "</object_list><zv_object-x><otype>2</otype>")) << 0;
        // The same foreign tag, but nested in a note element, so looking at the outermost level
        // alone would not find it.
        QTest::newRow("foreign closing tag inside an element")
            << cipher().encrypt_string(placed(1, 0, 0, "<note>a</object_list>b</note>")) << 0;
        QTest::newRow("an audio object is pasted")
            << cipher().encrypt_string(placed(13, 1, 1, "<new_object_id>__zv_ob_id_0__</new_object_id>"))
            << 1;
        QTest::newRow("another object's closing tag")
            << cipher().encrypt_string(placed(1, 0, 0, "</zv_object-1>")) << 0;
        // The letters alone fill max_part_size; with the elements around them the part is certain
        // to be over it.
        QTest::newRow("oversized part")
            << cipher().encrypt_string(
                   placed(3, 0, 0, "<image>" + QString(zv_screen_clipboard::max_part_size, 'A') + "</image>"))
            << 0;
        // The screen in the test below already holds this id, so keeping it would give two objects
        // the same one.
        QTest::newRow("an id of the screen gets a fresh one")
            << cipher().encrypt_string(placed(2, 1, 1, "<new_object_id>zv_object-old</new_object_id>")) << 1;
        QTest::newRow("an id that is no tag name gets a fresh one")
            << cipher().encrypt_string(placed(2, 1, 1, "<new_object_id>zv_object-<x></new_object_id>")) << 1;
    }
    void refused_texts()
    {
        QFETCH(QString, clipboard);
        QFETCH(int, made);
        // One object is always there beforehand. Its id is the one the duplicate id row tries to
        // take.
        zv_screen_recorder r(screen_data(zv_object_element("zv_object-old", placed(1, 300, 300))));
        r.screen->select(true);
        board()->setText(clipboard);
        r.screen->paste_object();
        QCOMPARE(r.screen->object_count(), 1 + made);
        const QStringList ids = r.ids();
        // A set drops repeats, so equal sizes mean that no two objects share an id.
        QCOMPARE(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
        // Whatever was pasted reads back from the object list text.
        zv_screen_recorder again(r.screen->m_working_data.m_text);
        // A second screen built from the working text must find the same ids in the same order;
        // pasted data that broke the list's structure would show up here.
        QCOMPARE(again.ids(), r.ids());
    }

    void placeholders_become_ids_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("renumbered");
        QTest::addColumn<int>("made");
        QTest::newRow("each number one id") << "a__zv_ob_id_0__b__zv_ob_id_1__c__zv_ob_id_0__"
                                            << "aid0bid1cid0" << 2;
        // The number decides, not the place: 0 gets the first id although 1 stands before it in
        // the text. Number 10 stays because 2 to 9 are missing.
        QTest::newRow("numbered in order, not by place") << "__zv_ob_id_1__ __zv_ob_id_0__ __zv_ob_id_10__"
                                                         << "id1 id0 __zv_ob_id_10__" << 2;
        // Counting goes 0, 1, 2 and stops at the first number not found, so with 1 missing the
        // placeholder 2 is left as it is.
        QTest::newRow("none from the first missing one on") << "__zv_ob_id_0____zv_ob_id_2__"
                                                            << "id0__zv_ob_id_2__" << 1;
        QTest::newRow("without 0 none") << "x__zv_ob_id_1__"
                                        << "x__zv_ob_id_1__" << 0;
        QTest::newRow("leading zero is no number") << "__zv_ob_id_00__ __zv_ob_id_0__"
                                                   << "__zv_ob_id_00__ id0" << 1;
        // The first prefix has no number and runs straight into a complete placeholder, which must
        // still be found and replaced.
        QTest::newRow("cut off before another") << "__zv_ob_id___zv_ob_id_0__"
                                                << "__zv_ob_id_id0" << 1;
        QTest::newRow("no end") << "__zv_ob_id_0_"
                                << "__zv_ob_id_0_" << 0;
    }
    void placeholders_become_ids()
    {
        QFETCH(QString, plain);
        QFETCH(QString, renumbered);
        QFETCH(int, made);
        int calls = 0;
        // The callback hands out id0, id1 and so on and counts its calls. One call is expected per
        // number, not per occurrence: the first row has three placeholders and two calls.
        QCOMPARE(zv_screen_clipboard::renumber(plain, [&] { return QStringLiteral("id%1").arg(calls++); }),
                 renumbered);
        QCOMPARE(calls, made);
    }

    void every_copied_object_is_renumbered()
    {
        // Numbers 0 to 229 include ones that begin with the digits of others, such as 1, 10 and
        // 100, and every one of them must get its own id.
        QString objects;
        for (int i = 0; i < 230; ++i)
            objects += zv_object_element(QStringLiteral("zv_object-%1").arg(i), placed(2, i, 0));
        zv_screen_recorder source(screen_data(objects));
        source.screen->select(true);
        source.screen->select_all();
        source.screen->copy_or_cut_object(false);
        zv_screen_recorder target(screen_data(QString()));
        // The target was never shown with select(true), so this also covers pasting onto a screen
        // that is not in view.
        target.screen->paste_object();
        QCOMPARE(target.screen->object_count(), 230);
        for (const QString& id : target.ids())
            QVERIFY2(zv_screen_clipboard::is_object_id(id) && !id.contains("__"), qPrintable(id));
        QVERIFY(!target.screen->m_working_data.m_text.contains(QStringLiteral("__zv_ob_id_")));
    }

    void paste_past_the_limit_is_refused_whole()
    {
        // Starts one below the limit. Pasting two would end one above it, so neither is made and
        // one message is sent; a single object then fits exactly.
        QString objects;
        for (int i = 0; i < zv_screen::max_objects - 1; ++i)
            objects += zv_object_element(QStringLiteral("zv_object-%1").arg(i), zv_typed(1));
        zv_screen_recorder r(screen_data(objects));
        QSignalSpy messages(r.screen.get(), &zv_screen::msg_display);
        board()->setText(cipher().encrypt_string(zv_typed(2) + "<zv_ob_divider>" + zv_typed(2)));
        r.screen->paste_object();
        QCOMPARE(r.screen->object_count(), zv_screen::max_objects - 1);
        QCOMPARE(messages.size(), 1);
        board()->setText(cipher().encrypt_string(zv_typed(2)));
        r.screen->paste_object();
        QCOMPARE(r.screen->object_count(), zv_screen::max_objects);
    }

    void text_being_edited_takes_the_clipboard()
    {
        zv_screen_recorder r(screen_data(linked_objects()));
        r.screen->select(true);
        zv_object* text = r.screen->find_object(QStringLiteral("zv_object-t"));
        // Opens the editor on the text object. While it is open, pasting and copying go to the
        // editor instead of the screen's objects.
        text->edit_button_pressed();
        QTextEdit* editor = text->edit_text_item()->m_editor;
        QVERIFY(editor);
        // Emptied first, so that the editor's whole content can be compared with the pasted words.
        editor->clear();
        board()->setText(QStringLiteral("plain words"));
        r.screen->paste_object();
        QCOMPARE(editor->toPlainText(), QStringLiteral("plain words"));
        QCOMPARE(r.screen->object_count(), 3);

        // An object copy, plain or enciphered, stays out of the editor and makes no object.
        for (const QString& copy : {zv_typed(2), cipher().encrypt_string(zv_typed(2))}) {
            // The editor still holds the words pasted before, so unchanged text shows that the
            // copy was not inserted.
            board()->setText(copy);
            r.screen->paste_object();
            QCOMPARE(editor->toPlainText(), QStringLiteral("plain words"));
            QCOMPARE(r.screen->object_count(), 3);
        }
        // The clipboard holds an enciphered object at this point, so finding the plain words there
        // proves that the copy took the editor's selection.
        editor->selectAll();
        r.screen->copy_or_cut_object(false);
        QCOMPARE(board()->text(), QStringLiteral("plain words"));
    }

    void delete_queues_both_lists_as_one_step()
    {
        QString objects;
        for (int i = 0; i < 5; ++i)
            objects += zv_object_element(QStringLiteral("zv_object-%1").arg(i), zv_typed(7));
        zv_screen_recorder r(screen_data(objects, "<results_text_list>zv_object-0;zv_object-1;zv_object-2;"
                                                  "zv_object-3;zv_object-4</results_text_list>"));
        r.screen->select(true);
        // Taken once the objects are shown, so it carries their numbers, as the old value in the
        // queued change does.
        const QString before = r.screen->object_list_text();
        r.screen->select_items({QStringLiteral("zv_object-1"), QStringLiteral("zv_object-3")});
        r.screen->delete_object();
        QCOMPARE(r.ids(), QStringList({"zv_object-0", "zv_object-2", "zv_object-4"}));
        QCOMPARE(r.changes.size(), 2);
        // A deletion queues the results list before the object list, the reverse of a paste. The
        // object list is therefore the last entry and carries the edit point.
        QVERIFY(r.changes.at(0).startsWith(
            "results_text_list|zv_object-0;zv_object-2;zv_object-4|results_text_list|"
            "zv_object-0;zv_object-1;zv_object-2;zv_object-3;zv_object-4"));
        QCOMPARE(r.changes.at(1), "object_list|" + r.screen->object_list_text() + "|object_list|" + before);
        QCOMPARE(r.screen->m_undo_list.size(), 2);
        QVERIFY(r.screen->m_undo_list.last().edit_point);
        QCOMPARE(r.screen->m_working_data.get_string("object_list"), r.screen->object_list_text());

        // One undo has to bring back both lists, the two objects as well as their places in the
        // results order.
        r.screen->undo();
        QCOMPARE(r.screen->object_count(), 5);
        QCOMPARE(r.screen->m_results_text_order.size(), 5);
        r.screen->redo();
        QCOMPARE(r.screen->object_count(), 3);
    }

    void undoing_a_creation_after_a_deletion_keeps_the_deleted_out()
    {
        zv_screen_recorder r(screen_data(zv_object_element("zv_object-a", zv_typed(1)) +
                                         zv_object_element("zv_object-b", zv_typed(1))));
        r.screen->select(true);
        r.screen->select_items({QStringLiteral("zv_object-a")});
        r.screen->delete_object();
        r.screen->create_object(zv_typed(2), QStringLiteral("zv_object-c"), true);
        // Takes back the creation alone. The object list it returns to is the one after the
        // deletion, so the deleted object must not come back with it.
        r.screen->undo();
        QCOMPARE(r.ids(), QStringList({"zv_object-b"}));
    }

    // A dash in "queued" means that no change is expected. An empty text is different: a change is
    // queued whose new groups list is empty.
    void groups_data()
    {
        QTest::addColumn<QString>("groups");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<bool>("group");
        QTest::addColumn<QString>("queued");
        QTest::newRow("one selected groups nothing") << "" << QStringList({"zv_object-a"}) << true << "-";
        // The selection is given as d, a, c but the new group is written a, c, d, as in the object
        // list. The old group stays, so a belongs to both.
        QTest::newRow("three in list order")
            << "zv_object-a,zv_object-b" << QStringList({"zv_object-d", "zv_object-a", "zv_object-c"}) << true
            << "zv_object-a,zv_object-b;zv_object-a,zv_object-c,zv_object-d";
        // Taking a out leaves b alone, and a group of one is dropped, so the list becomes empty.
        QTest::newRow("ungroup one of two dissolves")
            << "zv_object-a,zv_object-b" << QStringList({"zv_object-a"}) << false << "";
        QTest::newRow("ungroup one of three leaves two")
            << "zv_object-a,zv_object-b,zv_object-c" << QStringList({"zv_object-b"}) << false
            << "zv_object-a,zv_object-c";
        // Nothing is taken out, yet the list is tidied: the group that held only a goes, and the
        // one with two members stays.
        QTest::newRow("ungroup with nothing selected still queues")
            << "zv_object-a;zv_object-b,zv_object-c" << QStringList() << false << "zv_object-b,zv_object-c";
    }
    void groups()
    {
        QFETCH(QString, groups);
        QFETCH(QStringList, selected);
        QFETCH(bool, group);
        QFETCH(QString, queued);
        QString objects;
        for (const char* name : {"a", "b", "c", "d"})
            objects += zv_object_element(QStringLiteral("zv_object-") + name, zv_typed(1));
        zv_screen_recorder r(screen_data(objects, "<groups_list>" + groups + "</groups_list>"));
        r.screen->select(true);
        r.screen->select_items(selected);
        if (group)
            r.screen->group_selected();
        else
            r.screen->ungroup_selected();
        if (queued == "-") {
            QVERIFY(r.changes.isEmpty());
            return;
        }
        // The undo half of the change is empty and the undo list stays empty, so changing groups
        // is not a step that undo can take back.
        QCOMPARE(r.changes, QStringList({"groups_list|" + queued + "||"}));
        QCOMPARE(r.screen->m_working_data.get_string("groups_list"), queued);
        QVERIFY(r.screen->m_undo_list.isEmpty());
    }

    void group_of_deleted_members_selects_the_rest()
    {
        QString objects;
        for (const char* name : {"a", "b", "c"})
            objects += zv_object_element(QStringLiteral("zv_object-") + name, zv_typed(1));
        zv_screen_recorder r(
            screen_data(objects, "<groups_list>zv_object-a,zv_object-b,zv_object-c</groups_list>"));
        r.screen->select(true);
        r.screen->select_items({QStringLiteral("zv_object-b")});
        r.screen->delete_object();
        // Clicking one member selects its group. The deleted b was a member too and is passed
        // over, leaving a and c selected.
        r.screen->object_focus_call(QStringLiteral("zv_object-a"), true);
        QCOMPARE(selected_ids(*r.screen), QStringList({"zv_object-a", "zv_object-c"}));
    }
};

QTEST_MAIN(test_screen_clipboard)
#include "test_screen_clipboard.moc"
