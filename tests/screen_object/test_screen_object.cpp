// The object record: construction, views, the position and size checks, group moves and arrow keys,
// geometry values, the change animation, the edit path and applied data.
#include "zv_answer_items.h"
#include "zv_graphics_shape_item.h"
#include "zv_graphics_text_item.h"
#include "zv_item.h"
#include "zv_item_kinds.h"
#include "zv_media_kinds.h"
#include "zv_test_screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QtTest>

namespace {

// Drives object records through a zv_test_screen, which holds the edit and preview scenes and
// records the changes and edit points that the objects send. A typical test builds the data text
// with the helpers below, adds an object, calls one of its handlers, and then compares the
// recorded changes with the working data and both views. The init and cleanup slots give each test
// function and data row a fresh screen. Animations are moved on by hand, while timers and deferred
// deletion are awaited with the QTRY macros, whose long limits allow for a slow machine.
QString text_data(const QString& extra = QString())
{
    return QStringLiteral("<otype>1</otype><zvml>0<zvs>0<zvs>Some text</zvml>") + extra;
}

QString shape_data(const QString& extra = QString())
{
    return QStringLiteral("<otype>2</otype>") + extra;
}

// All four tags are written, even for 0. A test that needs an absent value has to write its
// position tag by hand.
QString position(int left, int top, int width, int height)
{
    return QStringLiteral(
               "<position><left>%1</left><top>%2</top><width>%3</width><height>%4</height></position>")
        .arg(left)
        .arg(top)
        .arg(width)
        .arg(height);
}

// Runs the object's animation to its end at once.
void finish_animation(zv_object* object)
{
    // Jumping to the total duration applies the end values and stops the animation within this
    // call, so no event loop has to run. An object without an animation is left alone.
    if (object->m_animation)
        object->m_animation->setCurrentTime(object->m_animation->totalDuration());
}

// The warnings and debugging lines printed while it lives: a normal run prints none.
struct printed_lines
{
    // Qt takes a plain function as message handler, with no object to pass along, so the lines
    // have to live in static storage. All instances share this one list.
    static QStringList& lines()
    {
        static QStringList list;
        return list;
    }
    QtMessageHandler previous;
    // The new handler goes in first and the list is emptied afterwards, so each instance starts
    // without the lines of an earlier one.
    printed_lines() : previous(qInstallMessageHandler(&printed_lines::take)) { lines().clear(); }
    // Puts back the handler found at construction, so nested instances must end in reverse order,
    // as scoped variables do.
    ~printed_lines() { qInstallMessageHandler(previous); }
    // The text is kept and not passed on to the previous handler, so these lines do not show in
    // the test log.
    static void take(QtMsgType, const QMessageLogContext&, const QString& text) { lines().append(text); }
};

} // namespace

// The slots run in the order they are declared. This matters because the table of kinds is shared
// by the whole process, while the screen is valid only between init and cleanup.
class test_screen_object : public QObject
{
    Q_OBJECT

    zv_test_screen* screen = nullptr;

private slots:
    void init()
    {
        screen = new zv_test_screen;
        screen->style_settings = zv_test_style_settings();
    }
    void cleanup()
    {
        // QtTest calls this even when a comparison failed and left the test early, so the tests
        // need no clean-up of their own for the screen.
        delete screen;
        screen = nullptr;
    }

    // The table fills itself on its first use: every type with views has a kind, none was registered here.
    void the_table_holds_every_built_in_kind_at_first_use()
    {
        // Walks the type numbers from text to audio as one unbroken range. It must run before the
        // tests that register kinds, as their changes to the table outlast them.
        for (int type = zvob_text; type <= zvob_audio; ++type) {
            const s_item_kind* kind = zv_item_kinds::kind(type);
            QVERIFY2(kind && kind->make, qPrintable(QString::number(type)));
        }
        QVERIFY(!zv_item_kinds::kind(zvob_none));
    }

    void starts_blocked_without_views()
    {
        // Built without a screen and not yet displayed: the object has to be usable in this state,
        // blocked and without views.
        zv_object object(nullptr, "zv_object-1", shape_data(), QString(), &screen->edit_scene,
                         &screen->preview_scene, false);
        QCOMPARE(object.m_type, 2);
        QVERIFY(object.m_blocked);
        QVERIFY(!object.edit_item() && !object.preview_item());
        // Reaching a timer through the arrow makes it if need be, which is harmless here;
        // is_active() asks without making one.
        QVERIFY(!object.m_key_timer->isActive() && !object.m_redisplay_timer->isActive());
        QCOMPARE(object.m_key_timer->interval(), 1500);
        QCOMPARE(object.m_redisplay_timer->interval(), 3000);
        QCOMPARE(object.m_movement_timer->interval(), 100);
        QCOMPARE(object.current_tab, 2);
        QCOMPARE(object.m_object_number, -1);
        QSignalSpy queued(&object, &zv_object::add_to_change_queue);
        // While the object is blocked, even a change of the lock is not passed to the queue.
        object.lock_changed(2);
        QCOMPARE(queued.count(), 0);
        QCOMPARE(object.m_saved_data.m_text, object.m_working_data.m_text);
    }

    // A content opens thousands of objects, most never touched: their timers come when first started or
    // read, and a cleanup retires them for good.
    void timers_are_made_on_first_use_and_retired_by_cleanup()
    {
        QPointer<zv_object> object = screen->add("zv_object-s", shape_data(position(0, 0, 50, 50)));
        QVERIFY(object->findChildren<QTimer*>().isEmpty());
        // Stopping or asking about a timer that was never started must not create it, or opening a
        // large content would make them all.
        object->m_movement_timer.stop();
        QVERIFY(!object->m_movement_timer.is_active());
        QVERIFY(object->findChildren<QTimer*>().isEmpty());
        object->key_action(common_left_change, 1);
        // A key press starts the key timer and the redisplay timer. The movement timer has no part
        // in it and stays unmade, hence two children and not three.
        QCOMPARE(object->findChildren<QTimer*>().size(), 2);
        QVERIFY(object->m_key_timer.is_active() && object->m_redisplay_timer.is_active());
        QVERIFY(!object->m_movement_timer.is_active());

        object->cleanup_with_screen();
        QVERIFY(!object->edit_item() && screen->edit_scene.items().isEmpty());
        QVERIFY(!object->m_key_timer.is_active() && !object->m_redisplay_timer.is_active());
        // A key that arrives after the cleanup must not bring the timers back, as they would fire
        // for an object whose views are gone.
        object->key_action(common_left_change, 1);
        QVERIFY(!object->m_key_timer.is_active() && !object->m_redisplay_timer.is_active());
        QVERIFY(!object->m_key_timer.get());
        // The timers may be deleted only when control returns to the event loop, so this check
        // waits instead of asking once.
        QTRY_VERIFY_WITH_TIMEOUT(object->findChildren<QTimer*>().isEmpty(), 20000);
        // The key press made before the cleanup was still waiting for its timer; it is dropped,
        // not queued late.
        QVERIFY(screen->changes.isEmpty());
    }

    void object_without_type_has_no_views()
    {
        // The data has no otype tag, so the type reads as 0, for which there is no kind and thus
        // no view. The calls below must all cope with null views.
        zv_object* object = screen->add("zv_object-0", position(5, 5, 10, 10));
        QCOMPARE(object->m_type, 0);
        QVERIFY(!object->edit_item());
        QVERIFY(!object->m_blocked);
        object->check_position();
        object->check_size();
        object->edit_change(QStringLiteral("1"));
        object->update_data(QStringLiteral("layer"), QStringLiteral("3"), false);
        QVERIFY(screen->changes.isEmpty());
    }

    void display_builds_the_views_of_the_type()
    {
        zv_object* text = screen->add("zv_object-t", text_data());
        QVERIFY(text->edit_text_item() && text->preview_text_item());
        QCOMPARE(text->edit_text_item()->scene(), &screen->edit_scene);
        QCOMPARE(text->preview_text_item()->scene(), &screen->preview_scene);
        // The scene item carries the identifier of its object under key 0, which leads from an
        // item found in a scene back to its record.
        QCOMPARE(text->edit_text_item()->data(0).toString(), QStringLiteral("zv_object-t"));

        // The value 2 is Qt::Checked. Hiding takes away the preview view alone, so the author can
        // still reach the object in the edit scene.
        zv_object* hidden = screen->add("zv_object-h", text_data("<hidden>2</hidden>"));
        QVERIFY(hidden->edit_text_item());
        QVERIFY(!hidden->preview_item());

        zv_object* shape = screen->add("zv_object-s", shape_data());
        // This is the third object added to the screen, so it gets number 3, and its title ends
        // with it.
        QCOMPARE(shape->m_working_data.get_string("object_number"), QStringLiteral("3"));
        QVERIFY(shape->edit_shape_item()->m_title->text().endsWith(QStringLiteral(" 3")));
        // Nothing of showing is an edit.
        QVERIFY(screen->changes.isEmpty());

        // Shown again, its views stay in their scenes, silently.
        const printed_lines printed;
        // Qt prints a warning when an item is added to a scene it is already in, so an empty list
        // shows that the views were not added again.
        shape->display(animation_none, screen_ordinary);
        QVERIFY(!shape->m_blocked);
        QCOMPARE(printed.lines(), QStringList());
    }

    void appearing_objects_are_selected_and_fade_in()
    {
        // Built by hand so that the first display can be the appearing one.
        auto* object = new zv_object(screen, "zv_object-n", shape_data(), QString(), &screen->edit_scene,
                                     &screen->preview_scene, false);
        screen->objects.append(object);
        object->display(animation_appear, screen_ordinary);
        QVERIFY(object->m_selected);
        // A selected item is raised to 250, above its normal layer.
        QCOMPARE(object->edit_shape_item()->zValue(), 250.0);
        QCOMPARE(object->m_animation->animationCount(), 6);
        // The start values must be in place before any event loop runs, or the object would flash
        // at full size for a moment.
        QCOMPARE(object->edit_shape_item()->opacity(), 0.0);
        QCOMPARE(object->edit_shape_item()->scale(), 5.0);
        // A change that arrives while it appears shows it fully at once, then glides.
        object->set_common_value(common_left, 80);
        QCOMPARE(object->edit_shape_item()->opacity(), 1.0);
        QCOMPARE(object->edit_shape_item()->rotation(), 0.0);
        // Asking for no animation must leave a running glide alone.
        object->animate(animation_none);
        QCOMPARE(object->m_animation->state(), QAbstractAnimation::Running);
        object->animate(animation_fade_in);
        // One fade for each of the two views.
        QCOMPARE(object->m_animation->animationCount(), 2);
        QCOMPARE(object->m_animation->totalDuration(), 300);
    }

    void registered_kinds_extend_the_factory()
    {
        // A type of its own, made of text items, whose preview answer returns home at every display.
        s_item_kind answer = *zv_item_kinds::kind(zvob_text);
        answer.preview = preview_unless_preparation;
        answer.preview_returns_home = true;
        answer.animate_edit_only = true;
        zv_item_kinds::register_kind(zvob_drag, answer);
        zv_object* object =
            screen->add("zv_object-d", "<otype>9</otype><position><left>30</left><top>40</top></position>");
        QVERIFY(object->preview_text_item());
        QVERIFY(object->preview_text_item()->m_tick_cross);
        // Stands for an answer that was dragged away. The next display has to bring it back to the
        // stored 30, 40.
        object->preview_text_item()->setPos(300, 300);
        const printed_lines printed;
        object->display(animation_fade_in, screen_ordinary);
        QCOMPARE(object->preview_text_item()->pos(), QPointF(30, 40));
        QCOMPARE(printed.lines(), QStringList());
        // With animate_edit_only the preview gets no animation, so there is one where a plain text
        // has two.
        QCOMPARE(object->m_animation->animationCount(), 1);

        zv_object* prepared = new zv_object(screen, "zv_object-p", "<otype>9</otype>", QString(),
                                            &screen->edit_scene, &screen->preview_scene, false);
        screen->objects.append(prepared);
        // On the preparation screen the preview rule withholds the preview view, while the edit
        // view is built as usual.
        prepared->display(animation_none, screen_preparation);
        QVERIFY(prepared->edit_item() && !prepared->preview_item());
        // The table outlives this test, so a default entry replaces the text-like kind. Later
        // tests that need the built-in one must register it again.
        zv_item_kinds::register_kind(zvob_drag, s_item_kind());
    }

    void checks_queue_the_whole_position_once()
    {
        zv_object* shape = screen->add("zv_object-s", shape_data());
        // A missing tag reads as 0, which equals where the view stands, so there is no difference
        // to queue.
        shape->check_position();
        QVERIFY2(screen->changes.isEmpty(), "left and top 0 without a position tag");

        zv_graphics_shape_item* item = shape->edit_shape_item();
        item->set_common_value(common_top, 40, true);
        shape->check_position();
        // A line reads new tag, new data, old tag, old data. The position goes as one block, and
        // its old data is empty because the object had no position tag; undoing it therefore takes
        // the tag away again.
        QCOMPARE(screen->change_lines(),
                 QStringList{"zv_object-s.position|<top>40</top>\n|zv_object-s.position|"});
        QCOMPARE(shape->preview_shape_item()->m_top, 40);
        // The first check wrote the 40 to the working data, so the second finds view and data
        // equal.
        shape->check_position();
        QCOMPARE(screen->changes.size(), 1);
        // The edit point arrives later, through the event loop. The recorded entry matches the
        // number of changes queued by then.
        QTRY_COMPARE_WITH_TIMEOUT(screen->edit_points, QList<int>{1}, 20000);

        shape->set_blocked_state(true);
        // The view itself can still be moved while the object is blocked; it is the check that
        // refuses to carry the move into the data.
        item->set_common_value(common_left, 70, true);
        shape->check_position();
        QCOMPARE(screen->changes.size(), 1);
        QCOMPARE(shape->m_working_data.get_int("position.left"), 0);
    }

    void size_check_queues_width_then_height_in_one_step()
    {
        zv_object* shape = screen->add("zv_object-s", shape_data(position(10, 10, 100, 50)));
        zv_graphics_shape_item* item = shape->edit_shape_item();
        item->set_common_value(common_width, 120, true);
        // A height of 10 is below the smallest size and becomes 15, and 15 is also what gets
        // queued.
        item->set_common_value(common_height, 10, true);
        shape->check_size();
        QCOMPARE(screen->change_lines(),
                 (QStringList{"zv_object-s.position.width|120|zv_object-s.position.width|100",
                              "zv_object-s.position.height|15|zv_object-s.position.height|50"}));
        QCOMPARE(shape->preview_shape_item()->height(), 15);
        QTRY_COMPARE_WITH_TIMEOUT(screen->edit_points.size(), 2, 20000);
        // Width and height each set an edit point, but both come after the second change. No point
        // falls between them, so one undo step covers both.
        QCOMPARE(screen->edit_points, (QList<int>{2, 2}));
    }

    void text_measures_its_laid_out_width_and_height()
    {
        zv_object* text = screen->add("zv_object-t", text_data(position(0, 0, 100, 0)));
        // Clears whatever showing the text may have queued, so that the counts below belong to the
        // size check alone.
        screen->changes.clear();
        // Just the width is set. The height follows from how the text wraps at 260, so it is
        // compared with the laid-out rectangle and not with a fixed number.
        text->edit_text_item()->set_common_value(common_width, 260, true);
        text->check_size();
        QCOMPARE(screen->changes.size(), 2);
        QCOMPARE(screen->changes.at(0).data, QStringLiteral("260"));
        QCOMPARE(screen->changes.at(1).tag, QStringLiteral("zv_object-t.position.height"));
        QCOMPARE(screen->changes.at(1).data.toInt(),
                 qRound(text->edit_text_item()->bounding_rect().height()));
        // The preview text follows the width, never the height.
        QCOMPARE(text->preview_text_item()->width(), 260);
    }

    void every_kind_takes_left_and_top_alike_data()
    {
        QTest::addColumn<int>("type");
        // The number goes into the row name, as QtTest tells rows apart by name.
        for (int type = zvob_text; type <= zvob_audio; ++type)
            QTest::addRow("type %d", type) << type;
    }

    // A value adds to the stored one for the *_change types; apply places the view, else only the stored
    // value and its readout move.
    void every_kind_takes_left_and_top_alike()
    {
        QFETCH(int, type);
        // The built-in kinds, whatever an earlier test registered in their place.
        zv_answer_items::register_kinds();
        zv_media_kinds::register_kinds();
        zv_object* object = screen->add("zv_object-k", QStringLiteral("<otype>%1</otype>").arg(type) +
                                                           position(10, 20, 100, 50));
        zv_item* item = object->edit_item();
        QVERIFY(item);
        // What the animations drive.
        const QObject* animated = dynamic_cast<QObject*>(item);
        // An item derives from both zv_item and QObject, so the cast goes across the two bases. A
        // property animation needs a QObject, and would find nothing to drive if one of the four
        // names were missing.
        QVERIFY(animated);
        for (const char* name : {"pos", "opacity", "rotation", "scale"})
            QVERIFY2(animated->metaObject()->indexOfProperty(name) >= 0, name);
        const QGraphicsItem* view = item->graphics_item();
        // The change adds to the stored value: 10 + 7 = 17, and the view follows because apply is
        // true.
        item->set_common_value(common_left_change, 7, true);
        QCOMPARE(item->stored_left(), 17);
        QCOMPARE(view->pos(), QPointF(17, 20));
        // With apply false the stored top becomes 33 while the view stays at 20, so the two may
        // differ for a while.
        item->set_common_value(common_top, 33, false);
        QCOMPARE(item->stored_top(), 33);
        QCOMPARE(view->pos(), QPointF(17, 20));
        // The step counts from the stored 33, not from the 20 on screen: 33 - 3 = 30. The view
        // then catches up.
        item->set_common_value(common_top_change, -3, true);
        item->set_common_value(common_left, 5, true);
        QCOMPARE(QPoint(item->stored_left(), item->stored_top()), QPoint(5, 30));
        QCOMPARE(view->pos(), QPointF(5, 30));
    }

    void geometry_values_queue_only_changes_and_glide()
    {
        zv_object* shape = screen->add("zv_object-s", shape_data(position(0, 0, 100, 100)));
        shape->set_common_value(common_width, 200);
        QCOMPARE(screen->change_lines(),
                 QStringList{"zv_object-s.position.width|200|zv_object-s.position.width|100"});
        // The data holds 200 at once, but the view starts its glide from 100.
        QCOMPARE(shape->edit_shape_item()->width(), 100);
        // At 400 ms the glide is halfway between 100 and 200, and both views move in step.
        shape->m_animation->setCurrentTime(400);
        QCOMPARE(shape->edit_shape_item()->width(), 150);
        QCOMPARE(shape->preview_shape_item()->width(), 150);
        finish_animation(shape);
        QCOMPARE(shape->preview_shape_item()->width(), 200);

        // The same value again is no change, and the object does not take the *_change types
        // through this call, so the count stays at one.
        shape->set_common_value(common_width, 200);
        shape->set_common_value(common_left_change, 10);
        QCOMPARE(screen->changes.size(), 1);
        QVERIFY(screen->edit_points.isEmpty());

        // A second change while gliding: the first target is reached at once.
        shape->set_common_value(common_left, 100);
        shape->m_animation->setCurrentTime(300);
        // The first glide is on its way to 100 when the new target arrives. It jumps to 100, so
        // the second one starts from a value that the data once held.
        shape->set_common_value(common_left, 300);
        QCOMPARE(shape->edit_shape_item()->pos().x(), 100.0);
        finish_animation(shape);
        QCOMPARE(shape->edit_shape_item()->pos().x(), 300.0);

        shape->lock_changed(2);
        // Locking is itself a queued change, so it is cleared before checking that the locked
        // object refuses the move.
        screen->changes.clear();
        shape->set_common_value(common_left, 0);
        QVERIFY(screen->changes.isEmpty());
        finish_animation(shape);
        QCOMPARE(shape->edit_shape_item()->pos().x(), 300.0);
    }

    void absent_size_glides_to_the_built_size()
    {
        zv_object* shape = screen->add("zv_object-s", shape_data("<position><left>5</left></position>"));
        // The data has a left but no size. The glide must aim at the size the view was built with,
        // 100 by 100, as reading the missing tags as 0 would shrink the shape.
        shape->set_common_value(common_left, 40);
        finish_animation(shape);
        QCOMPARE(shape->edit_shape_item()->width(), 100);
        QCOMPARE(shape->edit_shape_item()->height(), 100);
        // Without a stored size the rectangle falls back to 50 by 50, so it can differ from the
        // size of the view.
        QCOMPARE(shape->get_rect(), QRect(40, 0, 50, 50));
    }

    void edit_changes_queue_differences_only()
    {
        zv_object* text = screen->add("zv_object-t", text_data());
        // This equals the stored markup, so leaving the editor without a change queues nothing.
        text->edit_change(QStringLiteral("0<zvs>0<zvs>Some text"));
        QVERIFY(screen->changes.isEmpty());
        text->edit_change(QStringLiteral("0<zvs>1<zvs>Bold"));
        // The size the new markup gives is queued with it, before the one edit point.
        const QStringList lines = screen->change_lines();
        QCOMPARE(lines.first(), "zv_object-t.zvml|0<zvs>1<zvs>Bold|zv_object-t.zvml|0<zvs>0<zvs>Some text");
        QCOMPARE(lines.filter(".zvml").size(), 1);
        // Apart from the markup, the queue may hold position lines alone. Their number depends on
        // the font, so it is not fixed here.
        QCOMPARE(lines.size() - 1, lines.filter(".position.").size());
        // There is a single edit point, set after the last change, so that one undo takes back the
        // text together with its size.
        QCOMPARE(screen->edit_points, QList<int>{int(lines.size())});
        QCOMPARE(text->preview_text_item()->m_zvml, QStringLiteral("0<zvs>1<zvs>Bold"));

        zv_object* shape = screen->add("zv_object-s", shape_data());
        // For a shape the same call writes the style tag, as the type decides which tag an edit
        // belongs to.
        shape->edit_change(QStringLiteral("1"));
        QCOMPARE(screen->changes.last().line(), QStringLiteral("zv_object-s.style|1|zv_object-s.style|"));
        QCOMPARE(shape->preview_shape_item()->m_style, 1);
        QCOMPARE(shape->preview_shape_item()->brush().color(), QColor(Qt::green));

        shape->set_blocked_state(true);
        const int queued = screen->changes.size();
        shape->edit_change(QStringLiteral("0"));
        QCOMPARE(screen->changes.size(), queued);
    }

    void applied_data_refreshes_without_queuing()
    {
        zv_object* text = screen->add("zv_object-t", text_data());
        // Selecting builds the controls, so the menus and boxes read below exist only from here
        // on.
        text->edit_text_item()->set_selected(true, true);
        // The last argument decides whether the saved data is updated too. With false, as for the
        // layer below, the working data alone changes.
        text->update_data(QStringLiteral("position.left"), QStringLiteral("120"), true);
        QCOMPARE(text->m_saved_data.get_int("position.left"), 120);
        QCOMPARE(text->m_working_data.get_int("position.left"), 120);
        finish_animation(text);
        QCOMPARE(text->preview_text_item()->pos().x(), 120.0);
        // The views stand where the data says: an arrow key steps from there.
        QCOMPARE(text->edit_text_item()->stored_left(), 120);

        text->update_data(QStringLiteral("layer"), QStringLiteral("3"), false);
        QVERIFY(text->m_saved_data.get_string("layer").isEmpty());
        // Layers count from 1 and menu rows from 0, so layer 3 is row 2. Unreadable text falls
        // back to the first row.
        QCOMPARE(text->edit_text_item()->m_layer_menu->currentIndex(), 2);
        text->update_data(QStringLiteral("layer"), QStringLiteral("abc"), false);
        QCOMPARE(text->edit_text_item()->m_layer_menu->currentIndex(), 0);

        text->update_data(QStringLiteral("hidden"), QStringLiteral("2"), false);
        QCOMPARE(text->edit_text_item()->m_hide_box->checkState(), Qt::Checked);
        // Hiding removes the preview view altogether, and showing builds a new one. That must
        // start from the current left of 120 and not from the original data.
        QVERIFY(!text->preview_item());
        text->update_data(QStringLiteral("hidden"), QStringLiteral("0"), false);
        QVERIFY(text->preview_text_item());
        QCOMPARE(text->preview_text_item()->scene(), &screen->preview_scene);
        QCOMPARE(text->preview_text_item()->pos().x(), 120.0);

        text->update_data(QStringLiteral("note"), QStringLiteral("2"), true);
        QCOMPARE(text->m_saved_data.get_int("note"), 2);
        QCOMPARE(text->edit_text_item()->m_note_box->checkState(), Qt::Checked);
        // The data came from outside and is already applied. Queuing it from the controls that
        // were just refreshed would send the same change round again.
        QVERIFY(screen->changes.isEmpty());
        QVERIFY(screen->edit_points.isEmpty());

        text->set_blocked_state(true);
        text->update_data(QStringLiteral("locked"), QStringLiteral("2"), false);
        QVERIFY(text->m_blocked);
        text->set_blocked_state(false);
        text->update_data(QStringLiteral("locked"), QStringLiteral("0"), false);
        QVERIFY(!text->m_blocked);
        QVERIFY(screen->changes.isEmpty());
    }

    void control_handlers_queue_with_undo_data()
    {
        zv_object* text = screen->add("zv_object-t", text_data());
        zv_graphics_text_item* item = text->edit_text_item();
        // The menus and boxes belong to a selected item, so this has to come before they are used.
        item->set_selected(true, true);
        // Setting the widget itself fires its signal, so the whole path from control to queue is
        // tested. Row 4 stands for layer 5.
        item->m_layer_menu->setCurrentIndex(4);
        item->m_lock_box->setCheckState(Qt::Checked);
        // The lock ticked just before holds the position and size, not the look: the background
        // can still be changed.
        item->m_background_menu->setCurrentIndex(2);
        QCOMPARE(
            screen->change_lines(),
            (QStringList{"zv_object-t.layer|5|zv_object-t.layer|", "zv_object-t.locked|2|zv_object-t.locked|",
                         "zv_object-t.background_style|2|zv_object-t.background_style|"}));
        // The new layer waits in the data; while the item is selected it stays raised at 250.
        QCOMPARE(item->zValue(), 250.0);
        QCOMPARE(text->preview_text_item()->m_background_style, 2);
        QVERIFY(text->preview_text_item()->m_background_rect);
        screen->changes.clear();

        // Restyling refills the linked menus: nothing of that is the author's.
        text->update_style(QString(), zv_test_style_settings());
        QVERIFY(screen->changes.isEmpty());
        QCOMPARE(item->m_background_menu->currentIndex(), 2);
    }

    void background_menu_reapplies_the_stored_style()
    {
        zv_object* text = screen->add("zv_object-t", text_data("<background_style>1</background_style>"));
        // Puts the preview out of step with the stored style 1, so that a reapplied style can be
        // told from one that was simply left alone.
        text->preview_text_item()->change_to_background_style(0);
        text->background_style_menu_changed(1);
        text->background_style_menu_changed(-1);
        text->set_blocked_state(true);
        text->background_style_menu_changed(0);
        text->set_blocked_state(false);
        // The stored choice goes back to both views and queues nothing; a refill's -1 and a blocked
        // object change nothing.
        QCOMPARE(text->preview_text_item()->m_background_style, 1);
        QVERIFY(screen->changes.isEmpty());
        // Unlike the calls above, 0 differs from the stored 1, so this one is queued, with the old
        // value for undo.
        text->background_style_menu_changed(0);
        QCOMPARE(screen->change_lines().first(),
                 QStringLiteral("zv_object-t.background_style|0|zv_object-t.background_style|1"));
        // A text has no style menu of its own.
        screen->changes.clear();
        text->style_menu_changed(1);
        QVERIFY(screen->changes.isEmpty());
    }

    void group_moves_skip_locked_objects()
    {
        zv_object* dragged = screen->add("zv_object-a", shape_data(position(0, 0, 50, 50)), false, 20);
        zv_object* other = screen->add("zv_object-b", shape_data(position(100, 100, 50, 50)), false, 20);
        zv_object* locked = screen->add(
            "zv_object-c", shape_data(position(200, 200, 50, 50) + "<locked>2</locked>"), false, 20);
        // A move by one object is passed on to the others that are selected. The locked one is
        // selected too, so the lock alone must keep it in place.
        for (zv_object* object : {dragged, other, locked})
            object->edit_item()->set_selected(true, false);
        // The offset counts from the start of the drag: 100 + 29 = 129 and 100 + 3 = 103. Nothing
        // is queued while the last argument is false.
        dragged->register_move(29, 3, false);
        QCOMPARE(other->edit_shape_item()->pos(), QPointF(129, 103));
        dragged->edit_shape_item()->set_common_value(common_left, 20, false);
        // The final offset replaces the earlier one, giving 100 + 20 = 120 and not 149. This call
        // queues the move of the other object, but none for the dragged one.
        dragged->register_move(20, 0, true);
        QCOMPARE(other->edit_shape_item()->pos(), QPointF(120, 100));
        QCOMPARE(locked->edit_shape_item()->pos(), QPointF(200, 200));
        QCOMPARE(
            screen->change_lines(),
            QStringList{
                "zv_object-b.position|<left>120</left><top>100</top><width>50</width><height>50</height>|"
                "zv_object-b.position|<left>100</left><top>100</top><width>50</width><height>50</height>"});
    }

    void key_bursts_queue_once_after_the_last_key()
    {
        zv_object* shape = screen->add("zv_object-s", shape_data(position(0, 0, 50, 50)));
        zv_object* locked =
            screen->add("zv_object-l", shape_data(position(100, 0, 50, 50) + "<locked>2</locked>"));
        for (zv_object* object : {shape, locked})
            object->edit_item()->set_selected(true, false);
        // Shortened from 1500 and 3000 to keep the test quick. The key timer stays the shorter
        // one, so the changes are queued before the selection frame comes back.
        shape->m_key_timer->setInterval(60);
        shape->m_redisplay_timer->setInterval(120);
        // Each key moves the views at once and starts the wait anew: two steps to the right give a
        // left of 2, and 50 + 5 gives a height of 55.
        shape->key_action(common_left_change, 1);
        shape->key_action(common_left_change, 1);
        shape->key_action(common_height_change, 5);
        QCOMPARE(shape->edit_shape_item()->pos().x(), 2.0);
        QCOMPARE(shape->preview_shape_item()->height(), 55);
        QCOMPARE(locked->edit_shape_item()->pos().x(), 100.0);
        QVERIFY(screen->changes.isEmpty());
        // The frame is hidden during a burst of keys and returns when the redisplay timer fires.
        QVERIFY(!shape->edit_shape_item()->m_selection_frame->isVisible());
        // Three key presses end as two changes, one for the position and one for the height, each
        // from the value before the burst to the last one.
        QTRY_COMPARE_WITH_TIMEOUT(screen->changes.size(), 2, 20000);
        QCOMPARE(screen->changes.at(0).tag, QStringLiteral("zv_object-s.position"));
        QCOMPARE(screen->changes.at(1).line(),
                 QStringLiteral("zv_object-s.position.height|55|zv_object-s.position.height|50"));
        QVERIFY(!shape->m_key_timer->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(shape->edit_shape_item()->m_selection_frame->isVisible(), 20000);
    }

    void set_all_sets_selected_objects_with_a_late_edit_point()
    {
        zv_object* first = screen->add("zv_object-a", shape_data());
        zv_object* second = screen->add("zv_object-b", shape_data());
        screen->add("zv_object-c", shape_data());
        // Each object gets the whole list and selects itself if it is named there, so both have to
        // be told.
        first->select_items({"zv_object-a", "zv_object-b"});
        second->select_items({"zv_object-a", "zv_object-b"});
        QElapsedTimer clock;
        clock.start();
        // Sent through one object, the value reaches all selected ones. The third is not selected,
        // hence two changes.
        first->broadcast_common_value(common_top, 33);
        QCOMPARE(screen->changes.size(), 2);
        QVERIFY(screen->edit_points.isEmpty());
        // The edit point comes late, a second after the change (a coarse timer may fire 5 % early): only
        // a lower bound, as a loaded machine only makes it later.
        QTRY_COMPARE_WITH_TIMEOUT(screen->edit_points, QList<int>{2}, 20000);
        QVERIFY2(clock.elapsed() >= 900, qPrintable(QString::number(clock.elapsed())));
        // An empty list names nobody, so the object drops its selection.
        first->select_items({});
        QVERIFY(!first->m_selected);
    }

    void cleanup_removes_the_views_and_the_object()
    {
        // A QPointer turns null when its object is deleted, which is how the deferred deletion is
        // seen below.
        QPointer<zv_object> object = screen->add("zv_object-t", text_data());
        QPointer<QObject> view = object->edit_text_item();
        object->cleanup(false);
        QVERIFY(object->m_blocked);
        QVERIFY(!object->edit_item());
        // The views leave the scene within the call, even though the objects themselves are
        // deleted later.
        QVERIFY(screen->edit_scene.items().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(!object, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!view, 20000);

        QPointer<zv_object> faded = screen->add("zv_object-s", shape_data());
        // With a fade the view has to live on until the animation ends, so the object exists for a
        // while longer but must accept no more changes.
        faded->cleanup(true);
        faded->lock_changed(2);
        QVERIFY(screen->changes.isEmpty());
        QVERIFY(faded->edit_item());
        QTRY_VERIFY_WITH_TIMEOUT(!faded, 60000);
    }

    void restyles_the_editor_selection_in_one_step()
    {
        zv_object* text = screen->add("zv_object-t", text_data());
        zv_graphics_text_item* item = text->edit_text_item();
        // Without an open editor the menu does nothing, and the markup read from the editor is
        // empty.
        item->paragraph_menu_changed(0);
        QCOMPARE(item->get_zvml_from_editor(), QString());

        auto* editor = new zv_text_edit;
        // The editor is put in by hand, without a parent, so the test deletes it at the end.
        item->m_editor = editor;
        const QList<s_style_setting>& styles = item->m_paragraph_styles;
        QTextCursor cursor(editor->document());
        cursor.setBlockFormat(styles.at(1).block_format);
        cursor.insertText(QStringLiteral("first part"), styles.at(1).char_formats.at(0));
        cursor.insertBlock(styles.at(2).block_format);
        cursor.insertText(QStringLiteral("second part"), styles.at(2).char_formats.at(0));
        cursor.insertBlock(styles.at(0).block_format);
        cursor.insertText(QStringLiteral("third"), styles.at(0).char_formats.at(0));
        // Drops the steps that built the text, so that the undo below can take back nothing but
        // the restyling.
        editor->document()->clearUndoRedoStacks();
        const QString before = item->get_zvml_from_editor();

        auto select = [&](int from, int to) {
            QTextCursor selection(editor->document());
            selection.setPosition(from);
            // Moving with the anchor kept is what makes a selection; without it the cursor would
            // just jump.
            selection.setPosition(to, QTextCursor::KeepAnchor);
            editor->setTextCursor(selection);
        };
        // The first paragraph fills positions 0 to 9, its end is at 10, and the second starts at
        // 11. So 3 to 15 touches both, each in part.
        select(3, 15);
        item->paragraph_menu_changed(0);
        // A paragraph style applies to whole paragraphs, even where the selection covers a part of
        // them.
        QCOMPARE(item->get_zvml_from_editor(),
                 QStringLiteral("0<zvs>0<zvs>first part<zvb>0<zvs>0<zvs>second part<zvb>0<zvs>0<zvs>third"));
        // A single undo must restore both paragraphs, so the restyling has to be one edit block in
        // the document.
        editor->document()->undo();
        QCOMPARE(item->get_zvml_from_editor(), before);

        select(6, 15);
        // A character style keeps to the exact selection: from 6 it takes "part" and, after the
        // paragraph end, the four letters "seco" up to 15. Both runs are split there, and the
        // paragraph styles stay.
        item->character_menu_changed(1);
        QCOMPARE(
            item->get_zvml_from_editor(),
            QStringLiteral(
                "1<zvs>0,1<zvs>first <zvf>part<zvb>2<zvs>1,0<zvs>seco<zvf>nd part<zvb>0<zvs>0<zvs>third"));

        // The character count includes the final paragraph end, so the last position a cursor can
        // take is one less.
        select(0, editor->document()->characterCount() - 1);
        item->paragraph_menu_changed(1);
        QTextList* list = editor->document()->begin().textList();
        QVERIFY(list);
        // All three paragraphs must join one list. Three lists of one entry would look alike with
        // bullets, but numbers would start again at 1 each time.
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->format().style(), QTextListFormat::ListDisc);
        delete editor;
    }

    void damaged_data_gives_defaults()
    {
        // Each tag breaks a rule of its own: a repeated type, a layer and a left out of range,
        // words for numbers, a negative width, an empty height and a padded name.
        const QString damaged = QStringLiteral(
            "<otype>2</otype><otype>1</otype><layer>99</layer><style>abc</style><locked>x</locked>"
            "<position><left>99999999999999</left><width>-40</width><height></height></position><name>  A  "
            "</name>");
        zv_object* shape = screen->add("zv_object-d", damaged);
        zv_graphics_shape_item* item = shape->edit_shape_item();
        // The first otype counts, so this is a shape and not a text.
        QVERIFY(item);
        QCOMPARE(item->zValue(), 10.0);
        // A negative width is raised to the smallest size, whereas an empty height counts as
        // absent and keeps the built 100.
        QCOMPARE(item->width(), 15);
        QCOMPARE(item->height(), 100);
        QCOMPARE(item->m_style, 0);
        QCOMPARE(item->m_title->text(), QStringLiteral("A"));
        // The defaults stay in the view. Writing them to the queue would change a content just
        // because it was opened.
        QVERIFY(screen->changes.isEmpty());
        const QString before = shape->m_working_data.m_text;
        // Builds the name box, which must then show the trimmed name, as the title does.
        item->set_selected(true, true);
        shape->update_data(QStringLiteral("name"), QStringLiteral(" Door "), false);
        QCOMPARE(item->m_title->text(), QStringLiteral("Door"));
        QCOMPARE(item->m_name_box->text(), QStringLiteral("Door"));
        QVERIFY(screen->changes.isEmpty());
        // There is no style 77, so the view falls back to 0, while the working data still takes
        // the new text.
        shape->update_data(QStringLiteral("style"), QStringLiteral("77"), false);
        QCOMPARE(item->m_style, 0);
        QVERIFY(shape->m_working_data.m_text != before);
    }
};

QTEST_MAIN(test_screen_object)
#include "test_screen_object.moc"
