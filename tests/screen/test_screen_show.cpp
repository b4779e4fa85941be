/*
 * Checks what a screen puts into its edit and preview scenes when it is shown, restyled,
 * published, left and destroyed. Most tests build a recorder from a small object list, set both
 * scene rectangles, call select(true) and then read the screen's backgrounds, objects and recorded
 * changes. The scene rectangles come before the first select or publish call, and expected
 * positions are worked out from the same width and height. Work the screen puts off is awaited by
 * polling, since it finishes only when the event loop runs. The last two tests cover both orders
 * of destruction: the screen before its scenes, and the scenes before the screen.
 */
#include "../common/zv_test_home.h"
#include "zv_answer_items.h"
#include "zv_background.h"
#include "zv_item_kinds.h"
#include "zv_screen_recorder.h"

#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const int W = 800;
const int H = 600;

QString screen_data(const QString& objects)
{
    return QStringLiteral("<zvid>scr-1</zvid><object_list>") + objects + QStringLiteral("</object_list>");
}

QString text_object(const QString& id)
{
    return zv_object_element(id,
                             "<otype>1</otype><zvml>0<zvs>0<zvs>Hello</zvml><position><left>10</left><top>10"
                             "</top><width>100</width><height>40</height></position><layer>1</layer>");
}

// The top is at -15, yet the backgrounds are expected at -1 and their pictures and labels are
// placed from 0, so expected values use W and H without the 15.
void set_scenes(zv_screen_recorder& r)
{
    r.edit_scene.setSceneRect(0, -15, W, H);
    r.preview_scene.setSceneRect(0, -15, W, H);
}

// A failed save marks the test as failed, but QVERIFY returns only from this helper, so the caller
// still runs on.
void write_picture(const QString& path, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(path));
}

} // namespace

class test_screen_show : public QObject
{
    Q_OBJECT

    zv_test_home m_home;

private slots:
    void showing_and_leaving()
    {
        zv_screen_recorder r(screen_data(text_object("zv_object-a")));
        set_scenes(r);
        // Leaving a screen that was never shown must be accepted and must not create items.
        r.screen->select(false);
        QVERIFY(r.edit_scene.items().isEmpty());

        r.screen->select(true);
        QVERIFY(r.screen->m_selected);
        QVERIFY(!r.screen->m_blocked);
        // One unit beyond the 800 by 600 area on each side, hence 802 by 602. The picture and
        // label tests below measure from this larger size.
        QCOMPARE(r.screen->m_edit_background->rect(), QRectF(-1, -1, W + 2, H + 2));
        QCOMPARE(r.screen->m_preview_background->scene(), &r.preview_scene);
        QVERIFY(r.screen->objects().first()->edit_item());
        // Showing a screen is not an edit, so nothing may reach the change queue.
        QVERIFY(r.changes.isEmpty());

        // Kept to check that leaving only takes the background out of its scene: it must stay
        // alive, since it is read after select(false) and compared with the one shown later.
        zv_background* background = r.screen->m_edit_background;
        r.screen->select(false);
        QVERIFY(r.screen->m_blocked);
        QVERIFY(!r.screen->objects().first()->edit_item());
        QVERIFY(!background->scene());
        // Checked apart from the background, because the label must leave the scene as well.
        QVERIFY(!background->m_label->scene());

        // Shown again: the same backgrounds come back.
        r.screen->select(true);
        QCOMPARE(r.screen->m_edit_background, background);
        QCOMPARE(background->scene(), &r.edit_scene);
        QCOMPARE(background->m_label->scene(), &r.edit_scene);
        QCOMPARE(background->m_label->text(), QStringLiteral("cuid screen"));
    }

    void read_only_screen_stays_blocked()
    {
        // The last argument makes the screen read-only; showing it then does not lift the block as
        // it does in the test above.
        zv_screen_recorder r(screen_data(text_object("zv_object-a")), QString(), true);
        set_scenes(r);
        r.screen->select(true);
        QVERIFY(r.screen->m_blocked);
        // The object still emits its change, but a blocked screen must not pass it on, so the
        // recorder sees nothing.
        emit r.screen->objects().first()->add_to_change_queue("zv_object-a.name", "x", "zv_object-a.name",
                                                              "");
        QVERIFY(r.changes.isEmpty());
    }

    void background_picture_data()
    {
        QTest::addColumn<QString>("position");
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<QSize>("size");
        // Without a position the picture fills the area, 801 by 601 from the origin; the numbered
        // positions keep its own size of 100 by 50.
        QTest::newRow("stretched") << "" << QPointF(0, 0) << QSize(W + 1, H + 1);
        QTest::newRow("top left") << "1" << QPointF(4, 4) << QSize(100, 50);
        // The right and bottom places leave a margin of 4: 802 - 104 = 698 across and 602 - 54 =
        // 548 down. The bottom right row writes the same two numbers as W - 102 and H - 52.
        QTest::newRow("top right") << "2" << QPointF(W + 2 - 104, 4) << QSize(100, 50);
        QTest::newRow("bottom left") << "3" << QPointF(4, H + 2 - 54) << QSize(100, 50);
        QTest::newRow("bottom right") << "4" << QPointF(W - 102, H - 52) << QSize(100, 50);
        // Half of what remains after picture and margin: (802 - 104) / 2 = 349 and (602 - 54) / 2
        // = 274.
        QTest::newRow("centre") << "5" << QPointF((W + 2 - 104) / 2, (H + 2 - 54) / 2) << QSize(100, 50);
    }

    void background_picture()
    {
        QFETCH(QString, position);
        QFETCH(QPointF, at);
        QFETCH(QSize, size);
        QTemporaryDir folder;
        const QString prefix = folder.path() + '/';
        // A damaged picture is passed over for the next name.
        QFile damaged(prefix + "background.jpg");
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("not a picture");
        damaged.close();
        write_picture(prefix + "background.png", 100, 50);

        zv_screen_recorder r(screen_data(QString()));
        set_scenes(r);
        r.screen->update_style(prefix, "<background><colour>ffffff</colour><position>" + position +
                                           "</position></background>");
        r.screen->select(true);
        zv_background* background = r.screen->m_edit_background;
        QVERIFY(background->m_image);
        QCOMPARE(background->m_image->pos(), at);
        QCOMPARE(background->m_image->pixmap().size(), size);
        // The style gives the colour as six digits without a leading #.
        QCOMPARE(background->brush().color(), QColor(Qt::white));

        // Restyled without a picture and with a short colour: no picture, no fill.
        r.screen->update_style(QString(), "<background><colour>fff</colour></background>");
        QVERIFY(!background->m_image);
        QCOMPARE(background->brush().style(), Qt::NoBrush);
    }

    void reference_label_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<bool>("visible");
        const QString offsets =
            "<position_x_offset>3</position_x_offset><position_y_offset>-2</position_y_offset>";
        // Without a position the label sits 10 from the left and 25 above the bottom edge: 602 -
        // 25 = 577.
        QTest::newRow("default bottom left") << "" << QPointF(10, H + 2 - 25) << true;
        // The offsets are added to the corner's own place: 10 + 3 = 13 across and 10 - 2 = 8 down.
        QTest::newRow("top left") << "<position>1</position>" + offsets << QPointF(13, 8) << true;
        QTest::newRow("top right") << "<position>2</position>" << QPointF(W + 2 - 80, 10) << true;
        // The right-hand place is 802 - 80 = 722, and the offset of 3 makes it 725, written as W +
        // 2 - 77. Downwards, 577 - 2 = 575.
        QTest::newRow("bottom right")
            << "<position>4</position>" + offsets << QPointF(W + 2 - 77, H + 2 - 27) << true;
        QTest::newRow("3 is bottom left") << "<position>3</position>" << QPointF(10, H + 2 - 25) << true;
        // A hidden label is still created and placed; only its visibility differs.
        QTest::newRow("hidden") << "<display>0</display>" << QPointF(10, H + 2 - 25) << false;
    }

    void reference_label()
    {
        QFETCH(QString, style);
        QFETCH(QPointF, at);
        QFETCH(bool, visible);
        zv_screen_recorder r(screen_data(QString()));
        set_scenes(r);
        r.screen->update_style(QString(),
                               "<screen_reference><font_size>12</font_size><font_bold>1</font_bold>"
                               "<font_colour>#00ff00</font_colour>" +
                                   style + "</screen_reference>");
        r.screen->select(true);
        QGraphicsSimpleTextItem* label = r.screen->m_preview_background->m_label;
        QCOMPARE(label->pos(), at);
        QCOMPARE(label->isVisible(), visible);
        QCOMPARE(label->zValue(), 199.0);
        QCOMPARE(label->font().pointSize(), 12);
        QCOMPARE(label->font().weight(), 75);
        QCOMPARE(label->brush().color(), QColor(0, 255, 0));
    }

    void duplicate_ids_are_repaired()
    {
        zv_screen_recorder r(
            screen_data(text_object("zv_object-d") + text_object("zv_object-d") + text_object("zv_object-d")),
            "<duplicate_content_edit_id_error>Repeated ids were replaced."
            "</duplicate_content_edit_id_error>");
        set_scenes(r);
        // Attached before the screen is shown, because the repair and its message happen inside
        // select(true).
        QSignalSpy messages(r.screen.get(), &zv_screen::msg_display);
        r.screen->select(true);
        const QStringList ids = r.ids();
        QCOMPARE(ids.size(), 3);
        // The first holder keeps the id; the two later ones get new ids that must also differ from
        // each other.
        QCOMPARE(ids.first(), QStringLiteral("zv_object-d"));
        QCOMPARE(ids.count("zv_object-d"), 1);
        QVERIFY(ids.at(1).startsWith("zv_object-") && ids.at(2).startsWith("zv_object-") &&
                ids.at(1) != ids.at(2));
        // One message for the whole repair, although two objects were changed.
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().toString(), QStringLiteral("Repeated ids were replaced."));
        // Each repair is a deletion and a creation, both with undo data.
        QCOMPARE(r.screen->m_undo_list.size(), 6);
        // The stored record must follow the repair, or the old repeated ids would come back from
        // it.
        QCOMPARE(r.screen->m_working_data.get_string("object_list"), r.screen->object_list_text());
    }

    // The screen starts with two objects more than max_objects. A repair deletes an object and
    // creates it again, so if the limit applied to that creation, the object would be lost.
    void repair_past_the_object_limit_loses_nothing()
    {
        QString objects =
            zv_object_element("zv_object-d", zv_typed(99)) + zv_object_element("zv_object-d", zv_typed(99));
        // The numbered ids are all different and none equals the repeated one, so there is one
        // repair to make.
        for (int i = 0; i < zv_screen::max_objects; ++i)
            objects += zv_object_element(QStringLiteral("zv_object-%1").arg(i), zv_typed(99));
        zv_screen_recorder r(screen_data(objects));
        set_scenes(r);
        r.screen->select(true);
        QCOMPARE(r.screen->object_count(), zv_screen::max_objects + 2);
        QCOMPARE(r.ids().count("zv_object-d"), 1);
    }

    void publishing_images_leaves_no_items_behind()
    {
        // Drags draw as text items here; the answer items bring their own kind.
        zv_item_kinds::register_kind(zvob_drag, *zv_item_kinds::kind(zvob_text));
        const QString drag = zv_typed(9) +
                             "<image>iVBORw0KGgoAAAANSUhEUg</image>"
                             "<position><left>5</left><top>5</top><width>60</width><height>30</height>"
                             "</position><zvml>0<zvs>0<zvs>Drag</zvml>";
        zv_screen_recorder r(
            screen_data(zv_object_element("zv_object-12-ab", drag) + text_object("zv_object-t")));
        set_scenes(r);
        // The id gives the tag prefix: "zv_object-12-ab" becomes "zv12ab", without its dashes. The
        // image text is passed on unchanged, and height and width come from the position. The text
        // object adds nothing.
        QCOMPARE(
            r.screen->get_drag_images(),
            QStringLiteral("<zv12ab_drag_image>iVBORw0KGgoAAAANSUhEUg</zv12ab_drag_image><zv12ab_height>30"
                           "</zv12ab_height><zv12ab_width>60</zv12ab_width>"));
        QCOMPARE(r.screen->get_resized_images(), QString());
        // The screen is not shown: nothing of it stays in the preview scene, the background made for the
        // drawing went with it, and the screen stays blocked.
        QVERIFY(!r.screen->m_preview_background);
        QVERIFY(r.preview_scene.items().isEmpty());
        QVERIFY(r.screen->objects().first()->m_blocked);

        // A shown screen keeps its items and takes edits again afterwards.
        r.screen->select(true);
        // Counted before publishing, so that both a leftover item and a lost one would show.
        const int items = r.preview_scene.items().size();
        QVERIFY(!r.screen->get_drag_images().isEmpty());
        QCOMPARE(r.preview_scene.items().size(), items);
        QVERIFY(!r.screen->objects().first()->m_blocked);
        // The kinds are registered for the whole program, so the drag kind replaced above is put
        // back for the tests that follow.
        zv_answer_items::register_kinds();
    }

    void hide_object_controls_only_on_change()
    {
        zv_screen_recorder r(screen_data(QString()), "<hide_object_controls>1</hide_object_controls>");
        // Sets the value the settings already hold, which must leave it at 1; the call with 0 is
        // the one that changes it.
        r.screen->set_hide_object_controls(1);
        QCOMPARE(r.screen->m_settings.get_int("hide_object_controls"), 1LL);
        r.screen->set_hide_object_controls(0);
        QCOMPARE(r.screen->m_settings.get_int("hide_object_controls"), 0LL);
        // Set before the object is created, to check that a new object takes over the screen's
        // current grid.
        r.screen->grid_size_change(20);
        QVERIFY(r.screen->create_object("<otype>2</otype>", "zv_object-s", false));
        QCOMPARE(r.screen->objects().last()->m_grid, 20);
    }

    void cleanup_hands_the_backgrounds_over()
    {
        auto* r = new zv_screen_recorder(screen_data(text_object("zv_object-a")));
        set_scenes(*r);
        // The screen deletes itself after cleanup, so the recorder must give up ownership first or
        // it would be deleted twice. The QPointer turns null when that deletion has happened.
        QPointer<zv_screen> screen = r->screen.release();
        screen->select(true);
        screen->cleanup();
        QVERIFY(!screen->m_edit_background && !screen->m_preview_background);
        QTRY_VERIFY_WITH_TIMEOUT(!screen, 20000);
        // The recorder is kept until here because it owns the scenes being checked; it goes last.
        QTRY_VERIFY_WITH_TIMEOUT(r->edit_scene.items().isEmpty(), 20000);
        QVERIFY(r->preview_scene.items().isEmpty());
        delete r;
    }

    void screen_outlives_its_scenes()
    {
        // The editor may delete the scenes first: each takes the backgrounds, the cover and the badge
        // with it, and the screen forgets them.
        auto* edit = new QGraphicsScene(0, -15, W, H);
        auto* preview = new QGraphicsScene(0, -15, W, H);
        // Built without a recorder, which owns its scenes; here the test itself must decide when
        // each one is deleted.
        auto* screen = new zv_screen(nullptr, screen_data(text_object("zv_object-a")), QString(), QString(),
                                     edit, preview, QStringLiteral("cuid screen"), false);
        screen->select(true);
        screen->reset_call(tab_preview);
        screen->show_overall_badge(true, 100, 0, 50);
        screen->cheat_call(Qt::Checked);
        // Makes sure the badge, the cover and the preview background exist first; otherwise the
        // null checks below would pass without proving anything.
        QVERIFY(screen->m_overall_score && screen->m_cover && screen->m_preview_background);
        // A QGraphicsScene deletes its items, so a pointer the screen kept would dangle. Only the
        // edit background is expected to go here, as the preview one belongs to the other scene.
        delete edit;
        QVERIFY(!screen->m_edit_background);
        QVERIFY(screen->m_preview_background);
        delete preview;
        QVERIFY(!screen->m_preview_background && !screen->m_cover && !screen->m_overall_score);
        // Deleted last, when both scenes are gone, so its destructor has to manage without them
        // and their items.
        delete screen;
    }
};

QTEST_MAIN(test_screen_show)
#include "test_screen_show.moc"
