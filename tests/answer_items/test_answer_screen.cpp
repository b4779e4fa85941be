// The answer items as a candidate meets them: a real screen with the program's own kinds, shown in a
// graphics view and answered with mouse events on its viewport. Drag answers placed and taken away
// again, a menu's list applied while it is answered, the two halves of a true/false picture, a second
// marking in another place, and which answer types get a preview view.
#include "../common/zv_test_home.h"
#include "../screen/zv_screen_recorder.h"
#include "../screen_media/zv_scene_mouse.h"
#include "zv_answer_item_texts.h"
#include "zv_graphics_drag_item.h"
#include "zv_graphics_menu_item.h"
#include "zv_graphics_true_false_item.h"
#include "zv_score.h"
#include "zv_style_fixture.h"

#include <QComboBox>
#include <QGraphicsView>
#include <QParallelAnimationGroup>
#include <QtTest>

#include <memory>

namespace {

QString screen_data(const QString& objects, int screen_type = 0)
{
    return QStringLiteral("<zvid>scr-a</zvid><screen_type>%1</screen_type><object_list>").arg(screen_type) +
           objects + QStringLiteral("</object_list>");
}

// Runs a glide to its end at once.
void finish_glide(zv_object* ob)
{
    if (ob->drag_animation)
        ob->drag_animation->setCurrentTime(ob->drag_animation->totalDuration());
}

} // namespace

class test_answer_screen : public QObject
{
    Q_OBJECT

    zv_test_home m_home;
    zv_style_fixture m_style;
    std::unique_ptr<zv_screen_recorder> m_r;
    std::unique_ptr<QGraphicsView> m_view;

    // Shows the screen's preview in a view, scaled so that a viewport pixel is a quarter scene pixel.
    zv_screen& show(const QString& data)
    {
        m_r = std::make_unique<zv_screen_recorder>(data, zv_answer_item_texts());
        m_r->edit_scene.setSceneRect(0, -15, 800, 600);
        m_r->preview_scene.setSceneRect(0, -15, 800, 600);
        m_r->screen->update_style(m_style.folder(), m_style.settings());
        m_r->screen->select(true);
        m_r->screen->reset_call(tab_preview);
        // The fade-in ends at once: a fully transparent item takes no mouse.
        for (const QPointer<zv_object>& ob : m_r->screen->objects()) {
            if (ob && ob->m_animation)
                ob->m_animation->setCurrentTime(ob->m_animation->totalDuration());
        }
        m_view = std::make_unique<QGraphicsView>(&m_r->preview_scene);
        m_view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_view->resize(820, 640);
        m_view->show();
        [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(m_view.get());
        return *m_r->screen;
    }
    // Drags the preview item of ob by its point (8, 8) so that this point lands on `to`.
    void drag_to(zv_object* ob, QPointF to)
    {
        const QPointF from = ob->preview_item()->graphics_item()->pos() + QPointF(8, 8);
        zv_drag(*m_view, from, to);
        finish_glide(ob);
    }

private slots:
    void initTestCase()
    {
        // Nothing is registered: the answer objects' views are the factory's own, as in the program.
        qRegisterMetaType<e_zvob_type>("e_zvob_type");
    }
    void cleanup()
    {
        m_view.reset();
        m_r.reset();
    }

    void a_placed_drag_answer_goes_home_again()
    {
        const QString drag = zv_object_element(
            "zv_object-d", "<otype>9</otype><zvml>0<zvs>0<zvs>Answer</zvml><mark_if_not_selected>-50"
                           "</mark_if_not_selected><marks_array><sid>zv_object-s1</sid><mk>300</mk><tg>2</tg>"
                           "<z6v><sid>zv_object-s2</sid><mk>100</mk><tg>2</tg></marks_array>" +
                               zv_place(10, 20, 80, 0));
        const QString shapes =
            zv_object_element("zv_object-s1", "<otype>2</otype>" + zv_place(300, 50, 200, 100)) +
            zv_object_element("zv_object-s2", "<otype>2</otype>" + zv_place(300, 300, 200, 100));
        zv_screen& screen = show(screen_data(drag + shapes));
        zv_object* answer = screen.find_object("zv_object-d");
        QVERIFY(answer && answer->preview_drag_item());
        QGraphicsItem* item = answer->preview_item()->graphics_item();
        QCOMPARE(item->pos(), QPointF(10, 20));
        const QRectF rect = answer->preview_drag_item()->bounding_rect();
        const QPointF centred_on_s1(300 + (200 - qRound(rect.width())) / 2,
                                    50 + (100 - qRound(rect.height())) / 2);

        drag_to(answer, QPointF(330, 80));
        QCOMPARE(answer->answer_text, QStringLiteral("zv_object-s1"));
        QCOMPARE(answer->drop_mark, 300);
        QCOMPARE(item->pos(), centred_on_s1);

        // Dropped where no target is: home to the stored place, unanswered.
        drag_to(answer, QPointF(700, 560));
        QCOMPARE(answer->answer_text, QString());
        QCOMPARE(answer->drop_mark, -50);
        QCOMPARE(item->pos(), QPointF(10, 20));

        // On a target, then dropped on that same target again: it finds it taken and goes home.
        drag_to(answer, QPointF(330, 330));
        QCOMPARE(answer->answer_text, QStringLiteral("zv_object-s2"));
        drag_to(answer, item->pos() + QPointF(12, 8));
        QCOMPARE(answer->answer_text, QString());
        QCOMPARE(item->pos(), QPointF(10, 20));
        QCOMPARE(answer->m_working_data.get_int("position.left"), 10);
    }

    void applied_menu_list_keeps_the_choice_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("shown");
        const QString red_blue = QStringLiteral("Red<q3m>100<z6v>Blue<q3m>300");
        QTest::newRow("same list") << 1 << red_blue << 1 << "Blue";
        QTest::newRow("entry put before")
            << 1 << "Red<q3m>100<z6v>Green<q3m>0<z6v>Blue<q3m>300" << 2 << "Blue";
        QTest::newRow("mark edited") << 0 << "Red<q3m>150<z6v>Blue<q3m>300" << 0 << "Red";
        QTest::newRow("chosen entry gone") << 1 << "Red<q3m>100<z6v>Green<q3m>0" << -1 << "";
        QTest::newRow("nothing chosen") << -1 << red_blue << -1 << "";
    }
    void applied_menu_list_keeps_the_choice()
    {
        QFETCH(int, choice);
        QFETCH(QString, list);
        zv_screen& screen = show(screen_data(zv_object_element(
            "zv_object-m", "<otype>7</otype><marks_array>Red<q3m>100<z6v>Blue<q3m>300</marks_array>" +
                               zv_place(10, 10, 100, 30))));
        zv_object* menu = screen.find_object("zv_object-m");
        auto* preview = dynamic_cast<zv_graphics_menu_item*>(menu->preview_item());
        QVERIFY(preview && preview->m_drop_down);
        preview->m_drop_down->setCurrentIndex(choice);
        QCOMPARE(menu->answer, choice);
        // The change feed (or an undo of the list edit) applies the list to the shown preview.
        screen.update_data("zv_object-m.marks_array", list, true);
        QTEST(menu->answer, "answer");
        QTEST(preview->m_drop_down->currentText(), "shown");
        QCOMPARE(preview->m_drop_down->currentIndex(), menu->answer);
    }

    void true_false_halves_agree_for_hover_and_press()
    {
        zv_screen& screen = show(screen_data(
            zv_object_element("zv_object-t", "<otype>6</otype><style>0</style>" + zv_place(100, 100, 0, 0))));
        zv_object* tf = screen.find_object("zv_object-t");
        auto* preview = dynamic_cast<zv_graphics_true_false_item*>(tf->preview_item());
        QVERIFY(preview);
        QCOMPARE(preview->pixmap().width(), 200);
        m_view->resetTransform();
        m_view->scale(4, 4);
        // Just left of the middle (a quarter pixel): the true half, for the hover and for the press.
        for (const qreal x : {99.75, 99.5}) {
            tf->answer = 0;
            const QPointF point = preview->mapToScene(QPointF(x, 20));
            zv_send_mouse(*m_view, QEvent::MouseMove, point, Qt::NoButton);
            QVERIFY(preview->overlay(2)->isVisible());
            QVERIFY(!preview->overlay(3)->isVisible());
            zv_send_mouse(*m_view, QEvent::MouseButtonPress, point, Qt::LeftButton);
            zv_send_mouse(*m_view, QEvent::MouseButtonRelease, point, Qt::NoButton);
            QCOMPARE(tf->answer, 1);
        }
        const QPointF middle = preview->mapToScene(QPointF(100, 20));
        zv_send_mouse(*m_view, QEvent::MouseMove, middle, Qt::NoButton);
        QVERIFY(preview->overlay(3)->isVisible());
        zv_send_mouse(*m_view, QEvent::MouseButtonPress, middle, Qt::LeftButton);
        QCOMPARE(tf->answer, 2);
    }

    void marking_again_elsewhere_leaves_no_old_marks()
    {
        zv_screen& screen = show(screen_data(zv_object_element(
            "zv_object-m", "<otype>7</otype><marks_array>Red<q3m>100<z6v>Blue<q3m>300</marks_array>" +
                               zv_place(10, 10, 100, 30))));
        zv_object* menu = screen.find_object("zv_object-m");
        auto* preview = dynamic_cast<zv_graphics_menu_item*>(menu->preview_item());
        preview->m_drop_down->setCurrentIndex(1);
        screen.mark_call(true, ps_score_right, false, false, false);
        QVERIFY(preview->score_badge && preview->score_badge->isVisible());
        screen.mark_call(false, ps_percent, false, false, false);
        QVERIFY(!preview->score_badge->isVisible());
        QVERIFY(preview->percentage_text && preview->percentage_text->isVisible());
        screen.mark_call(false, ps_none, false, false, false);
        QVERIFY(!preview->percentage_text->isVisible());
    }

    // Which answer objects get a preview view, on an ordinary and on a preparation screen, and what a
    // "hidden" of 2 does to it (nothing: it is a setting of texts, shapes and media).
    void answer_views_follow_the_table_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("ordinary");
        QTest::addColumn<bool>("preparation");
        QTest::newRow("button") << int(zvob_button) << true << false;
        QTest::newRow("hotspot") << int(zvob_hotspot) << true << false;
        QTest::newRow("true/false") << int(zvob_true_false) << true << false;
        QTest::newRow("menu") << int(zvob_menu) << true << true;
        QTest::newRow("field") << int(zvob_field) << true << true;
        QTest::newRow("drag") << int(zvob_drag) << true << false;
        QTest::newRow("feedback") << int(zvob_feedback) << false << false;
        QTest::newRow("start button") << int(zvob_start_button) << true << true;
    }
    void answer_views_follow_the_table()
    {
        QFETCH(int, type);
        QFETCH(bool, ordinary);
        QFETCH(bool, preparation);
        for (const int screen_type : {int(screen_ordinary), int(screen_preparation)}) {
            const bool expected = screen_type == screen_ordinary ? ordinary : preparation;
            const QString object = zv_object_element(
                "zv_object-x", QStringLiteral("<otype>%1</otype><hidden>2</hidden><zvml>0<zvs>0<zvs>A</zvml>"
                                              "<image></image>")
                                       .arg(type) +
                                   zv_place(10, 10, 100, 30));
            zv_screen& screen = show(screen_data(object, screen_type));
            zv_object* ob = screen.find_object("zv_object-x");
            QVERIFY(ob->edit_item());
            QCOMPARE(ob->preview_item() != nullptr, expected);
            screen.update_data("zv_object-x.hidden", "0", true);
            screen.update_data("zv_object-x.hidden", "2", true);
            QCOMPARE(ob->preview_item() != nullptr, expected);
            if (type == zvob_drag)
                QCOMPARE(screen.get_drag_images().isEmpty(), screen_type == screen_preparation);
        }
    }
};

QTEST_MAIN(test_answer_screen)
#include "test_answer_screen.moc"
