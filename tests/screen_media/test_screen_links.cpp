// Links between objects: the link handle dragged on an offscreen view, the object's record of a link,
// a deleted target, display objects of a picture, showing and hiding an object for feedback, and the
// feedback settings.
#include "zv_graphics_picture_item.h"
#include "zv_graphics_shape_item.h"
#include "zv_graphics_text_item.h"
#include "zv_media_fixture.h"
#include "zv_media_player.h"
#include "zv_scene_mouse.h"
#include "zv_text_link.h"

#include <QGraphicsLineItem>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Gives the position element in the order left, top, width, height. For example, at(300, 100, 100,
// 80) describes a box reaching from x 300 to 400 and from y 100 to 180; the drop points in the
// drag test are chosen from such boxes.
QString at(int left, int top, int width, int height)
{
    return QStringLiteral(
               "<position><left>%1</left><top>%2</top><width>%3</width><height>%4</height></position>")
        .arg(left)
        .arg(top)
        .arg(width)
        .arg(height);
}

// The PNG bytes are carried as base64 text inside the image tag. Without an argument the
// display_link_0 tag is still written but stays empty, so the picture starts out unlinked and the
// first link made is recorded with an empty old value.
QString picture(const QString& link = QString())
{
    return QStringLiteral("<otype>3</otype><style>0</style>") + at(20, 20, 60, 40) +
           QStringLiteral("<image>") + QString::fromLatin1(zv_png_bytes(60, 40).toBase64()) +
           QStringLiteral("</image><display_link_0>") + link + QStringLiteral("</display_link_0>");
}

// A player that plays nothing and remembers what it was asked.
class zv_stand_in_player : public zv_media_player
{
public:
    // The log is a static inside the function, so it is shared by all players and can be read
    // without holding one of them. It outlives the single test, which is why init clears it.
    static QStringList& calls()
    {
        static QStringList list;
        return list;
    }
    void set_file(const QString& path) override { calls() << QStringLiteral("file ") + path; }
    // Play, pause and stop set the state before they log, so a caller that asks state() afterwards
    // gets the answer of a real player although nothing sounds.
    void play() override
    {
        m_state = playing;
        calls() << QStringLiteral("play");
    }
    void pause() override
    {
        m_state = paused;
        calls() << QStringLiteral("pause");
    }
    void stop() override
    {
        m_state = stopped;
        calls() << QStringLiteral("stop");
    }
    e_play_state state() const override { return m_state; }
    qint64 position() const override { return 0; }
    // Muting is left out of the log, so a mute call cannot push the expected last entry, such as
    // "stop", out of its place.
    void set_muted(bool) override {}
    QGraphicsObject* video_output(QGraphicsItem*, const QSizeF&) override { return nullptr; }
    // Releasing is logged but leaves m_state as it was; the state changes in play, pause and stop
    // alone.
    void release() override { calls() << QStringLiteral("release"); }

private:
    e_play_state m_state = stopped;
};

} // namespace

// Drives link handles and feedback through a fresh zv_test_screen for every test function and data
// row. Objects are added as data strings, acted on through their edit or preview items, and then
// judged by the change lines the screen collected, by signal spies and by the items' own members.
class test_screen_links : public QObject
{
    Q_OBJECT

    zv_test_screen* screen = nullptr;

    // Each handle's press asks for the object list; the stand-in screen hands it to every object.
    void hand_out_lists()
    {
        // Connects the objects present at the time of the call, so call it after the last add; an
        // object added later would get no list on its own press.
        for (const QPointer<zv_object>& object : qAsConst(screen->objects))
            connect(object.data(), &zv_object::object_info_update_needed, this, [this]() {
                // The list is read when the signal arrives, not when it was connected. The entries
                // are guarded pointers that turn null once their object is deleted, hence the test
                // before the call.
                for (const QPointer<zv_object>& each : qAsConst(screen->objects))
                    if (each)
                        each->update_object_list(screen->objects);
            });
    }
    // The edit item's interface is not itself a QObject, so the dynamic_cast crosses over to the
    // QObject side first and qobject_cast then picks the picture class. Both give null for another
    // kind of object and the result is used at once, so pass a picture that has an edit item.
    static zv_text_link* handle_of(zv_object* object)
    {
        return qobject_cast<zv_graphics_picture_item*>(dynamic_cast<QObject*>(object->edit_item()))->m_link;
    }

private slots:
    void initTestCase()
    {
        // Registering the enum by name lets it travel as a signal argument through signal spies
        // and queued connections.
        qRegisterMetaType<e_zvob_type>("e_zvob_type");
        // When a check fails in initTestCase, QtTest runs none of the test functions.
        QVERIFY(zv_enter_program_folder());
        // The factory is set for the whole class before the first object exists. It keeps no
        // pointer to the players it makes; the tests see them through the shared call list.
        zv_media_player::set_factory([]() { return new zv_stand_in_player; });
    }
    void init()
    {
        screen = new zv_test_screen;
        // The settings are in place before a test adds its first object.
        screen->settings = zv_media_settings();
        screen->style_settings = zv_test_style_settings();
        zv_stand_in_player::calls().clear();
    }
    void cleanup() { delete screen; }

    // A row lists the types its link accepts; a type left out of the row is expected to be
    // refused.
    void each_link_takes_its_kinds_of_object_data()
    {
        QTest::addColumn<int>("link");
        QTest::addColumn<QList<int>>("takes");
        QTest::newRow("text") << int(link_text) << QList<int>{zvob_text};
        QTest::newRow("display") << int(link_display)
                                 << QList<int>{zvob_text, zvob_shape, zvob_picture, zvob_video, zvob_audio};
        QTest::newRow("control") << int(link_control)
                                 << QList<int>{zvob_button, zvob_hotspot, zvob_true_false,
                                               zvob_menu,   zvob_field,   zvob_drag};
    }
    void each_link_takes_its_kinds_of_object()
    {
        QFETCH(int, link);
        QFETCH(QList<int>, takes);
        // Walks through the type numbers from text to audio, so refusals are tested as well as
        // acceptances: the "text" row expects true for zvob_text and false for the others.
        for (int type = zvob_text; type <= zvob_audio; ++type)
            QCOMPARE(zv_text_link::takes_type(static_cast<e_link_type>(link), type), takes.contains(type));
    }

    void dragging_the_handle_links_the_object_released_on()
    {
        zv_object* pic = screen->add("zv_object-p", picture());
        zv_object* shape = screen->add("zv_object-s", "<otype>2</otype>" + at(300, 100, 100, 80));
        zv_object* text = screen->add("zv_object-t", "<otype>1</otype><zvml>0<zvs>0<zvs>Words</zvml>" +
                                                         at(300, 300, 120, 40));
        // Has to follow the three add calls, since it connects just the objects it finds.
        hand_out_lists();
        QGraphicsView view(&screen->edit_scene);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.resize(820, 620);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        pic->edit_item()->set_selected(true, true);
        zv_text_link* handle = handle_of(pic);
        QVERIFY(handle->isVisible());
        // The drag carries the handle along, so its resting place is noted to check that it
        // returns there after the drop.
        const QPointF home = handle->pos();
        // The point 5 by 5 inside the handle is mapped to the scene, so the test does not depend
        // on where the picture puts its handle. It stays valid for the later drags because the
        // handle goes home after each drop.
        const QPointF grip = handle->mapToScene(QPointF(5, 5));
        // Created after the selection, so it counts signals of the drags alone.
        QSignalSpy unhide(pic, &zv_object::forbid_hide);

        // The release point (350, 140) lies inside the shape, which covers x 300 to 400 and y 100
        // to 180.
        zv_drag(view, grip, QPointF(350, 140));
        // A change line reads key, new value, key, old value. The last part is empty here because
        // the picture had no link before.
        QCOMPARE(screen->change_lines(),
                 QStringList{
                     QStringLiteral("zv_object-p.display_link_0|zv_object-s|zv_object-p.display_link_0|")});
        QCOMPARE(unhide.count(), 1);
        QCOMPARE(unhide.first().first().toString(), QStringLiteral("zv_object-s"));
        QCOMPARE(handle->pos(), home);
        QVERIFY(!shape->edit_shape_item()->m_highlight->isVisible());
        // The line ends 15 pixels inside the target's corner.
        QVERIFY(handle->m_line);
        // The line is kept in the handle's own coordinates, so its end is mapped to the scene
        // first: 300 + 15 and 100 + 15 give (315, 115).
        QCOMPARE(handle->mapToScene(handle->m_line->line().p2()), QPointF(315, 115));

        // Dropped again on the object it points at: nothing new.
        zv_drag(view, grip, QPointF(360, 150));
        QCOMPARE(screen->changes.size(), 1);
        QCOMPARE(unhide.count(), 1);

        // Passing over the text and letting go over nothing links nothing.
        zv_send_mouse(view, QEvent::MouseMove, grip, Qt::NoButton);
        // The events are sent singly, since the path has to cross the text before it ends over
        // empty ground.
        zv_send_mouse(view, QEvent::MouseButtonPress, grip, Qt::LeftButton);
        // (320, 310) is inside the text, which covers x 300 to 420 and y 300 to 340. A text is a
        // kind a display link accepts, so this checks that passing over a possible target does not
        // link it.
        zv_send_mouse(view, QEvent::MouseMove, QPointF(320, 310), Qt::LeftButton);
        QVERIFY(text->edit_text_item() != nullptr);
        zv_send_mouse(view, QEvent::MouseMove, QPointF(700, 500), Qt::LeftButton);
        zv_send_mouse(view, QEvent::MouseButtonRelease, QPointF(700, 500), Qt::NoButton);
        // Letting go over nothing removes the link that was there: the new value is empty and the
        // old one is zv_object-s. No forbid_hide goes out for it, as there is no new target to
        // keep visible.
        QCOMPARE(screen->change_lines().last(),
                 QStringLiteral("zv_object-p.display_link_0||zv_object-p.display_link_0|zv_object-s"));
        QCOMPARE(unhide.count(), 1);
        // With no target the line is not removed but shrunk to a single point.
        QCOMPARE(handle->m_line->line().p1(), handle->m_line->line().p2());
    }

    void a_deleted_target_keeps_its_id_under_the_link()
    {
        // The id is stored before an object with that id exists. The handle finds its target when
        // the list is handed over after the shape has been added.
        zv_object* pic = screen->add("zv_object-p", picture("zv_object-s"));
        zv_object* shape = screen->add("zv_object-s", "<otype>2</otype>" + at(300, 100, 100, 80));
        pic->update_object_list(screen->objects);
        zv_text_link* handle = handle_of(pic);
        QCOMPARE(handle->m_target, QStringLiteral("zv_object-s"));
        QVERIFY(handle->m_line);
        // Taken out of the list before it is deleted: afterwards the guarded entry would be null
        // and would no longer match the pointer.
        screen->objects.removeAll(shape);
        delete shape;
        pic->update_object_list(screen->objects);
        QCOMPARE(handle->m_target, QString());
        QCOMPARE(handle->m_line->line().length(), 0.0);
        QVERIFY(screen->changes.isEmpty());
        // The handle has dropped its target, but the stored id stays and no change is recorded, so
        // bringing the object back needs no edit of the picture.
        QCOMPARE(pic->m_working_data.get_string("display_link_0"), QStringLiteral("zv_object-s"));
        // Applied data (an undone deletion) gives the handle its target back.
        zv_object* again = screen->add("zv_object-s", "<otype>2</otype>" + at(300, 100, 100, 80));
        pic->update_object_list(screen->objects);
        pic->update_data("display_link_0", "zv_object-s", false);
        QCOMPARE(handle->m_target, QStringLiteral("zv_object-s"));
        QVERIFY(again);
    }

    // The text row passes number 7 and expects plain text_link, so the number counts for display
    // links alone: there, 3 becomes the ending of display_link_3.
    void links_are_recorded_by_kind_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("unhides");
        QTest::newRow("text") << 0 << "7"
                              << "zv_object-t"
                              << "zv_object-f.text_link|zv_object-t|zv_object-f.text_link|" << false;
        QTest::newRow("control") << 2 << ""
                                 << "zv_object-b"
                                 << "zv_object-f.control_link|zv_object-b|zv_object-f.control_link|" << false;
        QTest::newRow("display 3") << 1 << "3"
                                   << "zv_object-s"
                                   << "zv_object-f.display_link_3|zv_object-s|zv_object-f.display_link_3|"
                                   << true;
        // Clearing a link that is already empty changes no value, so neither a change line nor a
        // signal is expected.
        QTest::newRow("display cleared while empty") << 1 << "0"
                                                     << ""
                                                     << "" << false;
        // 7 is none of the kinds handled, and such a call must leave the data untouched.
        QTest::newRow("unknown kind") << 7 << "0"
                                      << "zv_object-s"
                                      << "" << false;
    }
    void links_are_recorded_by_kind()
    {
        QFETCH(int, type);
        QFETCH(QString, number);
        QFETCH(QString, target);
        QFETCH(QString, expected);
        QFETCH(bool, unhides);
        zv_object* feedback = screen->add("zv_object-f", "<otype>10</otype>");
        QSignalSpy unhide(feedback, &zv_object::forbid_hide);
        feedback->update_link(target, static_cast<e_link_type>(type), number);
        // An empty list joins to an empty string, so one comparison covers both the rows with a
        // single change line and those with none.
        QCOMPARE(screen->change_lines().join(QString()), expected);
        QCOMPARE(unhide.count(), unhides ? 1 : 0);
        // A blocked object records no link.
        screen->changes.clear();
        feedback->set_blocked_state(true);
        feedback->update_link(QStringLiteral("zv_object-other"), link_text, QString());
        QVERIFY(screen->changes.isEmpty());
    }

    void a_selected_picture_shows_its_display_object()
    {
        // This picture has no display link, so selecting it must not send the signal at all.
        zv_object* lone = screen->add("zv_object-l", picture());
        QSignalSpy lone_spy(lone, &zv_object::hide_show_fb_obs);
        lone->edit_item()->set_selected(true, true);
        QCOMPARE(lone_spy.count(), 0);

        zv_object* pic = screen->add("zv_object-p", picture("zv_object-s"));
        QSignalSpy spy(pic, &zv_object::hide_show_fb_obs);
        pic->edit_item()->set_selected(true, true);
        // The second argument tells whether the item is the current one. Staying selected without
        // being current is enough to have the display object hidden again.
        pic->edit_item()->set_selected(true, false);
        QCOMPARE(spy.count(), 2);
        // The first signal argument is the hide flag and the second the list of ids, so false asks
        // for the object to be shown.
        QCOMPARE(spy.at(0).at(0).toBool(), false);
        QCOMPARE(spy.at(0).at(1).toStringList(), QStringList{"zv_object-s"});
        QCOMPARE(spy.at(1).at(0).toBool(), true);
        // A press in the preview shows the display object, then asks to hide the picture if it is shown.
        QSignalSpy linked(pic, &zv_object::hide_ob_if_linked);
        QGraphicsView view(&screen->preview_scene);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.resize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        zv_send_mouse(view, QEvent::MouseButtonPress, QPointF(40, 40), Qt::LeftButton);
        // The last signal before the press carried true, so finding false here proves that the
        // press sent a new one.
        QCOMPARE(spy.last().at(0).toBool(), false);
        QCOMPARE(linked.count(), 1);
    }

    void feedback_shows_and_hides_objects()
    {
        zv_object* text = screen->add("zv_object-t", "<otype>1</otype><zvml>0<zvs>0<zvs>Words</zvml>");
        // The first argument hides or shows, the second limits the effect to the preview. With
        // true, true the edit item must therefore stay visible, while true, false takes it away
        // too.
        text->feedback_hide(true, true);
        QVERIFY(text->edit_item()->graphics_item()->isVisible());
        QVERIFY(!text->preview_item()->graphics_item()->isVisible());
        text->feedback_hide(true, false);
        QVERIFY(!text->edit_item()->graphics_item()->isVisible());
        text->feedback_hide(false, false);
        QVERIFY(text->edit_item()->graphics_item()->isVisible());
        QVERIFY(text->preview_item()->graphics_item()->isVisible());

        // A hidden audio stays invisible when shown, yet sounds in the preview whatever its autostart.
        QTemporaryFile sound;
        QVERIFY(sound.open());
        sound.write("sound");
        // Closing writes the bytes out but leaves the file on disk until sound goes out of scope,
        // so its name stays usable to the end of the test.
        sound.close();
        zv_object* audio =
            screen->add("zv_object-a", "<otype>13</otype><hidden>2</hidden><autostart>0</autostart>"
                                       "<local_audio>" +
                                           sound.fileName() + "</local_audio>");
        audio->reset(tab_preview);
        audio->feedback_hide(false, false);
        QVERIFY(!audio->preview_item()->graphics_item()->isVisible());
        // Playing may begin some time after the call, so the log is polled while the event loop
        // runs; the limit of 20 seconds is reached just when it fails.
        QTRY_VERIFY_WITH_TIMEOUT(zv_stand_in_player::calls().contains(QStringLiteral("play")), 20000);
        audio->feedback_hide(true, false);
        // Stopping is expected at once, without a wait, and as the newest entry in the log.
        QCOMPARE(zv_stand_in_player::calls().last(), QStringLiteral("stop"));
        // Objects outside the feedback's reach are left alone.
        zv_object* menu = screen->add("zv_object-m", "<otype>10</otype>");
        menu->feedback_hide(true, false);
    }

    void feedback_settings_compare_with_their_defaults()
    {
        zv_object* feedback = screen->add("zv_object-f", "<otype>10</otype>");
        feedback->set_blocked_state(true);
        // 0 and 1 equal the defaults of the two settings. The object has no stored value for
        // either, so this is a comparison with the default and not with data.
        feedback->fb_target_changed(0);
        feedback->fb_condition_changed(1);
        QVERIFY(screen->changes.isEmpty());
        // The menus act while blocked: only the comparison keeps a refill from queuing.
        feedback->fb_target_changed(2);
        feedback->fb_condition_changed(4);
        // The old values are empty because the defaults were never written into the data.
        QCOMPARE(screen->change_lines(),
                 (QStringList{"zv_object-f.fb_target|2|zv_object-f.fb_target|",
                              "zv_object-f.fb_condition|4|zv_object-f.fb_condition|"}));
    }
};

QTEST_MAIN(test_screen_links)
#include "test_screen_links.moc"
