// The backgrounds and the cover under the mouse on an offscreen view, the zoom menu's choices, the
// reference label and the outlines.
#include "../common/zv_test_home.h"
#include "zv_background.h"
#include "zv_modal.h"
#include "zv_screen_recorder.h"

#include <QApplication>
#include <QGraphicsView>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Every shape is 60 by 40 scene units, so one at (100, 100) covers 100 to 160 across and 100 to
// 140 down; the band tests pick their points from these edges.
QString shape(const QString& id, int left, int top)
{
    return zv_object_element(id,
                             QStringLiteral("<otype>2</otype><position><left>%1</left><top>%2</top><width>60"
                                            "</width><height>40</height></position><layer>1</layer>")
                                 .arg(left)
                                 .arg(top));
}

} // namespace

// Each test, and each row of a data test, gets its own recorder and view from init, so selections,
// covers and scene changes do not carry over to the next.
class test_screen_scene : public QObject
{
    Q_OBJECT

    zv_test_home m_home;
    std::unique_ptr<zv_screen_recorder> r;
    // Declared after r, so it is destroyed first, while the scene it shows, which belongs to the
    // recorder, still exists.
    std::unique_ptr<QGraphicsView> view;

    // Takes scene coordinates, so that tests can name the places where the shapes lie, and sends
    // the event to the viewport, from where the view passes it on to the items of its current
    // scene.
    void mouse(QEvent::Type type, QPointF scene_point, Qt::MouseButton button = Qt::LeftButton)
    {
        const QPoint point = view->mapFromScene(scene_point);
        // In a Qt mouse event, button() is the one that caused the event, so none for a move,
        // while buttons() is the state after it, so none after a release.
        QMouseEvent event(type, point, view->viewport()->mapToGlobal(point),
                          type == QEvent::MouseMove ? Qt::NoButton : button, // moves keep the button held
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button),
                          Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &event);
    }

    // Drags in two steps, by way of the midpoint, so the band is stretched more than once. With
    // from equal to to, it is a click whose moves go nowhere.
    void band(QPointF from, QPointF to)
    {
        mouse(QEvent::MouseButtonPress, from);
        mouse(QEvent::MouseMove, (from + to) / 2);
        mouse(QEvent::MouseMove, to);
        mouse(QEvent::MouseButtonRelease, to);
    }

    // Lists the selected objects in the order the screen holds them, so expected lists must follow
    // creation order. The prefix "zv_object-" has 10 characters, so mid(10) turns "zv_object-a"
    // into "a".
    QStringList selected() const
    {
        QStringList out;
        for (const QPointer<zv_object>& ob : r->screen->objects()) {
            if (ob && ob->m_selected)
                out.append(ob->m_id.mid(10));
        }
        return out;
    }

    // An object without an animation counts as finished, a missing object does not; were it
    // skipped, the wait in init could pass on a screen that failed to build.
    bool faded_in() const
    {
        for (const char* id : {"zv_object-a", "zv_object-b", "zv_object-c"}) {
            const zv_object* object = r->screen->find_object(QString::fromLatin1(id));
            if (!object ||
                (object->m_animation && object->m_animation->state() != QAbstractAnimation::Stopped))
                return false;
        }
        return true;
    }

private slots:
    void init()
    {
        r = std::make_unique<zv_screen_recorder>(
            QStringLiteral("<zvid>scr</zvid><object_list>") + shape("zv_object-a", 100, 100) +
            shape("zv_object-b", 300, 100) + shape("zv_object-c", 100, 400) +
            QStringLiteral("</object_list>"));
        r->edit_scene.setSceneRect(0, -15, 800, 600);
        r->preview_scene.setSceneRect(0, -15, 800, 600);
        r->screen->select(true);
        view = std::make_unique<QGraphicsView>(&r->edit_scene);
        // Larger than the 800 by 600 scene, so every point the tests use lies inside the viewport
        // without scrolling.
        view->resize(900, 700);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        // The fade-in of the shown objects has ended.
        QTRY_VERIFY_WITH_TIMEOUT(faded_in(), 60000);
    }

    // Runs after failed tests too. The modal handler has to go here because the cover test's
    // handler refers to a local list that no longer exists once that test returns.
    void cleanup()
    {
        zv_modal::set_handler(nullptr);
        view.reset();
        r.reset();
    }

    void rubber_band_selects_what_it_touches_data()
    {
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QStringList>("expected");
        // The band spans 50 to 310 across and 50 to 110 down, so it reaches 10 units into b, which
        // starts at 300, and stays well above c, which starts at 400.
        QTest::newRow("two touched") << QPointF(50, 50) << QPointF(310, 110) << QStringList({"a", "b"});
        QTest::newRow("up and left is the same band")
            << QPointF(370, 150) << QPointF(50, 50) << QStringList({"a", "b"});
        // Ends at (101, 401), one unit inside the corner of c at (100, 400).
        QTest::newRow("edge touch is enough") << QPointF(20, 380) << QPointF(101, 401) << QStringList({"c"});
        QTest::newRow("bare click selects nothing")
            << QPointF(600, 300) << QPointF(600, 300) << QStringList();
    }

    void rubber_band_selects_what_it_touches()
    {
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        QFETCH(QStringList, expected);
        // Something selected before is dropped by the press.
        r->screen->select_items({"zv_object-c"});
        band(from, to);
        QCOMPARE(selected(), expected);
        zv_background* background = r->screen->m_edit_background;
        QVERIFY(!background->m_band);
        // Removed items may wait in this list until the event loop runs, so the check polls
        // instead of looking once.
        QTRY_VERIFY_WITH_TIMEOUT(r->screen->m_remove_list.isEmpty(), 20000);
    }

    void band_is_dashed_red_while_drawn()
    {
        mouse(QEvent::MouseButtonPress, QPointF(500, 300));
        mouse(QEvent::MouseMove, QPointF(450, 250));
        QGraphicsRectItem* band = r->screen->m_edit_background->m_band;
        QVERIFY(band);
        // Above the reference label at 199 and below the cover at 260.
        QCOMPARE(band->zValue(), 201.0);
        QCOMPARE(band->pen().style(), Qt::DashLine);
        QCOMPARE(band->pen().color(), QColor(Qt::red));
        // Dragged up and left from (500, 300) to (450, 250), yet the rectangle is normalized: it
        // starts at the smaller corner and its size is positive.
        QCOMPARE(band->rect(), QRectF(450, 250, 50, 50));
        mouse(QEvent::MouseButtonRelease, QPointF(450, 250));
    }

    void preview_background_starts_no_band()
    {
        // The mouse helper maps and sends through the view, so changing the view's scene is enough
        // to aim it at the preview.
        view->setScene(&r->preview_scene);
        mouse(QEvent::MouseButtonPress, QPointF(500, 300));
        mouse(QEvent::MouseButtonRelease, QPointF(520, 320));
        QVERIFY(!r->screen->m_preview_background->m_band);
    }

    void cover_warns_on_every_click()
    {
        QStringList warnings;
        // Records the request and answers at once, so no dialog waits for a user.
        zv_modal::set_handler([&](const s_modal_request& request) {
            warnings.append(request.title + '|' + request.text);
            return s_modal_answer();
        });
        auto* cover = new zv_protective_screen(
            QRectF(0, 0, 800, 600), "<application_title>Editor</application_title><ob_results_text>"
                                    "<cannot_touch_with_cheat>Answers are shown.</cannot_touch_with_cheat>"
                                    "</ob_results_text>");
        // Left and top move out by 200, the right edge goes from 800 to 1000, and the bottom stays
        // at 600 (-200 + 800).
        QCOMPARE(cover->rect(), QRectF(-200, -200, 1200, 800));
        QCOMPARE(cover->zValue(), 260.0);
        r->edit_scene.addItem(cover);
        r->screen->m_cover = cover;
        // This point lies on shape a, which would be selected if the press got through the cover.
        mouse(QEvent::MouseButtonPress, QPointF(110, 110));
        mouse(QEvent::MouseButtonRelease, QPointF(110, 110));
        // Pressed but not released: the warning comes with the press, so two presses give two
        // warnings and the release between them adds none.
        mouse(QEvent::MouseButtonPress, QPointF(600, 300));
        QCOMPARE(warnings, QStringList({"Editor|Answers are shown.", "Editor|Answers are shown."}));
        QCOMPARE(selected(), QStringList());
        // Leaving the screen hands the cover over for deletion.
        r->screen->select(false);
        QVERIFY(!r->screen->m_cover);
        QTRY_VERIFY_WITH_TIMEOUT(r->screen->m_remove_list.isEmpty(), 20000);
    }

    void zoom_menu_data()
    {
        // The entry is the action's position in the menu, so these rows also fix the order of the
        // four choices.
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("scale");
        QTest::newRow("in") << 0 << int(scale_in);
        QTest::newRow("normal") << 1 << int(scale_normal);
        QTest::newRow("out") << 2 << int(scale_out);
        QTest::newRow("fit") << 3 << int(scale_fit);
    }

    void zoom_menu()
    {
        QFETCH(int, entry);
        QFETCH(int, scale);
        r->screen->m_settings = zv_string("<ob_zoom><zoom_in>In</zoom_in><zoom_normal>Normal</zoom_normal>"
                                          "<zoom_out>Out</zoom_out><zoom_fit>Fit</zoom_fit></ob_zoom>");
        std::unique_ptr<QMenu> menu(r->screen->build_zoom_menu());
        QCOMPARE(menu->actions().size(), 4);
        QCOMPARE(menu->actions().at(1)->text(), QStringLiteral("Normal"));
        QList<int> zooms;
        connect(r->screen.get(), &zv_screen::zoom, this,
                [&](e_scale_type value) { zooms.append(int(value)); });
        // The choice travels as the string stored in the action's data. The empty string in the
        // next call must emit nothing, which is why one value is expected after two calls.
        r->screen->zoom_choice(menu->actions().at(entry)->data().toString());
        r->screen->zoom_choice(QString());
        QCOMPARE(zooms, QList<int>({scale}));
    }

    void renaming_updates_both_labels_and_later_changes()
    {
        r->screen->update_screen_id("cuid Renamed");
        QCOMPARE(r->screen->m_edit_background->m_label->text(), QStringLiteral("cuid Renamed"));
        QCOMPARE(r->screen->m_preview_background->m_label->text(), QStringLiteral("cuid Renamed"));
        QString reference;
        connect(r->screen.get(), &zv_screen::add_change_to_queue, this,
                [&](QString, QString ref) { reference = ref; });
        // Emitted straight from the object, as an edit would do. The screen adds its own reference
        // when it passes the change on, and that must be the new name, not the one it was created
        // with.
        emit r->screen->objects().first()->add_to_change_queue("zv_object-a.name", "x", "zv_object-a.name",
                                                               "");
        QCOMPARE(reference, QStringLiteral("cuid Renamed"));
    }
};

QTEST_MAIN(test_screen_scene)
#include "test_screen_scene.moc"
