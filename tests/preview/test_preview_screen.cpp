// The preview as a whole on a shown screen: the selection limit and the taken targets, show-answers
// with its cover, the preview reset, and the object context menu built and carried out without its
// modal loop.
#include "../screen/zv_screen_recorder.h"
#include "zv_background.h"
#include "zv_fake_answer_item.h"
#include "zv_score.h"

#include <QAction>
#include <QMenu>
#include <QtTest>

#include <memory>

namespace {

// Builds the stored text of one object. The id is given without its "zv_object-" prefix, so "a"
// becomes "zv_object-a". Objects made here share the rectangle at 10, 20 of 80 x 20 and so lie on
// top of each other; extra follows the position and carries the fields a test is about.
QString object(const QString& id, int type, const QString& extra = QString())
{
    return zv_object_element(QStringLiteral("zv_object-") + id,
                             zv_typed(type) +
                                 QStringLiteral("<position><left>10</left><top>20</top><width>80</width>"
                                                "<height>20</height></position>") +
                                 extra);
}

// Wraps the objects in a screen record. Screen-level fields such as max_selections belong in
// extra, which stands before the object list and not inside it.
QString screen_of(const QString& objects, const QString& extra = QString())
{
    return QStringLiteral("<zvid>scr-1</zvid><screen_id>S</screen_id>") + extra +
           QStringLiteral("<object_list>") + objects + QStringLiteral("</object_list>");
}

// Owns the recorder, and with it the screen and both scenes, for as long as the test keeps this
// value. The pointers that operator[] hands out belong to the screen and end with it.
struct s_shown
{
    std::unique_ptr<zv_screen_recorder> r;
    zv_object* operator[](const QString& id) const
    {
        return r->screen->find_object(QStringLiteral("zv_object-") + id);
    }
};

// Brings a screen to the state the tests start from: sized scenes, the screen selected, then a
// reset for the layout tab. That reset already calls the preview items, so a test that compares a
// whole call log has to empty it with take() first.
s_shown shown(const QString& data, const QString& settings = QString())
{
    s_shown s;
    s.r = std::make_unique<zv_screen_recorder>(data, settings);
    // The cover and the overall badge are placed by the scene's rectangle. The fixed 800 x 600 is
    // what the expected coordinates in the tests below are worked out from.
    s.r->preview_scene.setSceneRect(0, 0, 800, 600);
    s.r->edit_scene.setSceneRect(0, 0, 800, 600);
    s.r->screen->select(true);
    s.r->screen->reset_call(tab_layout);
    return s;
}

// Shortens ids for comparison: mid(10) drops the ten characters of "zv_object-", leaving "b" of
// "zv_object-b". An object that was deleted while still listed appears as "-", so a stale entry
// makes a comparison fail instead of being followed.
QStringList ids(const QList<QPointer<zv_object>>& list)
{
    QStringList out;
    for (const QPointer<zv_object>& ob : list)
        out.append(ob ? ob->m_id.mid(10) : QStringLiteral("-"));
    return out;
}

// Counts the covers actually in the scene, whatever the screen's own m_cover says, so that a cover
// left behind by a repeated call is noticed.
int covers(QGraphicsScene& scene)
{
    int count = 0;
    for (QGraphicsItem* item : scene.items()) {
        if (dynamic_cast<zv_protective_screen*>(item))
            ++count;
    }
    return count;
}

QList<zv_score*> badges(QGraphicsScene& scene)
{
    QList<zv_score*> out;
    for (QGraphicsItem* item : scene.items()) {
        if (auto* badge = dynamic_cast<zv_score*>(item))
            out.append(badge);
    }
    return out;
}

// One true/false answer worth 0 unanswered, 1.00 true and -0.50 false, on an 800 x 600 preview.
s_shown badge_screen(const QString& extra = QString())
{
    // Marks are stored in hundredths, so 100 and -50 are the 1.00 and -0.50 the badge prints. The
    // overall_score setting supplies the word before the colon in "Overall: 1.00". Rules passed in
    // extra join the screen's fields.
    auto s = shown(screen_of(object("tf", 6,
                                    "<mark_if_true_selected>100</mark_if_true_selected>"
                                    "<mark_if_false_selected>-50</mark_if_false_selected>"),
                             "<results_text_list>zv_object-tf</results_text_list>" + extra),
                   "<ob_results_text><overall_score>Overall</overall_score></ob_results_text>");
    return s;
}

// "data" of each entry, "-" for a separator, "*" for an entry without data.
QString entries_of(QMenu* menu)
{
    QStringList out;
    for (QAction* action : menu->actions())
        out.append(action->isSeparator()                 ? QStringLiteral("-")
                   : action->data().toString().isEmpty() ? QStringLiteral("*")
                                                         : action->data().toString());
    return out.join(QLatin1Char(','));
}

} // namespace

class test_preview_screen : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test. The kinds have to be registered before a
    // screen builds its items, or fake_preview would find no recording item to return.
    void initTestCase() { register_fake_kinds(); }

    // With a limit of 2, pressing a, b and c leaves b and c: the oldest choice gives way to the
    // newest. Types 4 and 5 share this one order, while drags keep an order of their own under the
    // same limit.
    void selection_limit_takes_back_the_oldest()
    {
        auto s = shown(
            screen_of(object("a", 4) + object("b", 4) + object("c", 5) + object("d", 9) + object("e", 9),
                      "<max_selections>2</max_selections>"));
        s["a"]->select_button_pressed();
        s["b"]->select_button_pressed();
        s["c"]->select_button_pressed();
        QCOMPARE(ids(s.r->screen->m_selection_order), QStringList({"b", "c"}));
        QCOMPARE(s["a"]->answer, 0);
        // A second press on a chosen button takes the choice back, which shortens the order
        // without bringing a back.
        s["b"]->select_button_pressed();
        QCOMPARE(ids(s.r->screen->m_selection_order), QStringList({"c"}));
        // Drags count apart from buttons.
        s["d"]->ask_for_drag_selected_update("t1", 100);
        s["e"]->ask_for_drag_selected_update("t2", 100);
        QCOMPARE(ids(s.r->screen->m_placed_drags_order), QStringList({"d", "e"}));
        // Both drags hold the same list of taken targets, not just their own. Each id is followed
        // by a space, the last one too, so the expected text ends in a space.
        QCOMPARE(s["d"]->occupied_targets, QStringLiteral("t1 t2 "));
        QCOMPARE(s["e"]->occupied_targets, QStringLiteral("t1 t2 "));
        // An empty target means that the drag leaves its place. It drops out of the order and t1
        // is freed for both drags, while the button order is checked again below to stay as it
        // was.
        s["d"]->ask_for_drag_selected_update(QString(), 0);
        QCOMPARE(ids(s.r->screen->m_placed_drags_order), QStringList({"e"}));
        QCOMPARE(s["d"]->occupied_targets, QStringLiteral("t2 "));
        QCOMPARE(ids(s.r->screen->m_selection_order), QStringList({"c"}));
    }

    // At a limit of one the second drag displaces the first even though their targets differ. The
    // first loses its answer text, and t1 must go from the taken targets, leaving "t2 " alone.
    void limit_of_one_sends_the_first_drag_home()
    {
        auto s = shown(screen_of(object("d", 9) + object("e", 9), "<max_selections>1</max_selections>"));
        s["d"]->ask_for_drag_selected_update("t1", 100);
        s["e"]->ask_for_drag_selected_update("t2", 100);
        QCOMPARE(ids(s.r->screen->m_placed_drags_order), QStringList({"e"}));
        QVERIFY(s["d"]->answer_text.isEmpty());
        QCOMPARE(s["e"]->occupied_targets, QStringLiteral("t2 "));
    }

    // Showing the answers changes what the preview items display but not the answers held by the
    // objects. The test therefore gives c an answer that is not among the best two and expects it
    // back when the box is unchecked.
    void show_answers_under_one_cover()
    {
        // With a limit of 2 and marks of 3.00, 2.00, 1.00 and none, the best choice is a and b.
        // The two drags compete for the shape s1 at 1.00 and 0.50, so d1 gets it.
        auto s = shown(screen_of(
            object("a", 4, "<mark_if_selected>300</mark_if_selected>") +
                object("b", 4, "<mark_if_selected>200</mark_if_selected>") +
                object("c", 5, "<mark_if_selected>100</mark_if_selected>") + object("zero", 4) +
                object("s1", 2) +
                object("d1", 9, "<marks_array><sid>zv_object-s1</sid><mk>100</mk><tg>2</tg></marks_array>") +
                object("d2", 9, "<marks_array><sid>zv_object-s1</sid><mk>50</mk><tg>2</tg></marks_array>"),
            "<max_selections>2</max_selections>"));
        // Empties the logs of the calls made while the screen was set up, so that the comparisons
        // below can demand exact lists. The shape s1 is left out, since type 2 has no recording
        // item.
        for (const char* id : {"a", "b", "c", "zero", "d1", "d2"})
            fake_preview(s[id])->take();
        // Set directly, without a button press, so that no call enters the log and the next
        // entries come from showing the answers alone.
        s["c"]->answer = 1;
        s.r->screen->cheat_call(Qt::Checked);
        QCOMPARE(fake_preview(s["a"])->take(), QStringList({"hide_marks", "selected 1"}));
        QCOMPARE(fake_preview(s["b"])->take(), QStringList({"hide_marks", "selected 1"}));
        QCOMPARE(fake_preview(s["c"])->take(), QStringList({"hide_marks", "selected 0"}));
        QCOMPARE(fake_preview(s["zero"])->take(), QStringList({"hide_marks", "selected 0"}));
        QCOMPARE(fake_preview(s["d1"])->take(), QStringList({"hide_marks", "text zv_object-s1"}));
        // The best assignment leaves the second drag unplaced: it goes home.
        QCOMPARE(fake_preview(s["d2"])->take(), QStringList({"hide_marks", "text "}));
        QVERIFY(s.r->screen->m_cover);
        // The z value is part of what is checked because a higher item is drawn above lower ones
        // and receives the mouse before them.
        QCOMPARE(s.r->screen->m_cover->zValue(), 260.0);
        // On the 800 x 600 scene the cover runs from -200 to 1000 across and from -200 to 600
        // down.
        QCOMPARE(s.r->screen->m_cover->rect(), QRectF(-200, -200, 1200, 800));
        // A repeated call replaces the cover. The former one must leave the scene at once, which
        // keeps the count at 1, while the item itself waits in m_remove_list.
        s.r->screen->cheat_call(Qt::Checked);
        QCOMPARE(covers(s.r->preview_scene), 1);
        QCOMPARE(s.r->screen->m_remove_list.size(), 1);
        // The list is emptied later from the event loop, which this macro keeps running while it
        // waits. The minute is an upper bound for slow machines; the wait ends as soon as the list
        // is empty.
        QTRY_VERIFY_WITH_TIMEOUT(s.r->screen->m_remove_list.isEmpty(), 60000);
        // Drops what the second call logged, so that only the calls made by unchecking are
        // compared.
        fake_preview(s["c"])->take();
        s.r->screen->cheat_call(Qt::Unchecked);
        QVERIFY(!s.r->screen->m_cover);
        QCOMPARE(covers(s.r->preview_scene), 0);
        QCOMPARE(fake_preview(s["c"])->take(), QStringList({"hide_marks", "selected 1"}));
        QCOMPARE(s["c"]->answer, 1);
    }

    // A reset normally clears an object's marks, but on the preview tab the audio linked from the
    // feedback is spared. The same reset on the layout tab does reach it, so the tab decides and
    // not the link alone.
    void reset_keeps_audio_that_feedback_shows_on_the_preview_tab()
    {
        auto s = shown(screen_of(object("au", 13) + object("b", 4) +
                                 object("fb", 10, "<display_link_1>zv_object-au</display_link_1>")));
        s["b"]->select_button_pressed();
        QCOMPARE(s.r->screen->m_selection_order.size(), 1);
        // Without this the "hide_marks" of the reset made in shown() would still be in the log and
        // the check for its absence would fail.
        fake_preview(s["au"])->take();
        s.r->screen->reset_call(tab_preview);
        QVERIFY(s.r->screen->m_selection_order.isEmpty());
        QCOMPARE(s["b"]->answer, 0);
        // Hidden with the other display-linked objects, but not reset.
        QVERIFY(!fake_preview(s["au"])->take().contains("hide_marks"));
        QCOMPARE(s["au"]->current_tab, tab_preview);
        s.r->screen->reset_call(tab_layout);
        QVERIFY(fake_preview(s["au"])->take().contains("hide_marks"));
        // Resetting is not an edit: neither call may leave an entry among the recorded changes.
        QVERIFY(s.r->changes.isEmpty());
    }

    void context_menu_entries_by_type()
    {
        // The style numbers have a gap at 2. The expected menus offer ps0 and ps1 but not ps3, so
        // a style after a gap does not appear.
        const QString style_settings =
            "<ps0><name>Body</name></ps0><ps1><name>Big</name></ps1><ps3><name>Lost</name></ps3>";
        // The order of the objects matters here, because the copy_to entries carry positions in
        // this list counted from 0: m is 0, f1 to f3 are 1 to 3, d1 is 8 and d2 is 9.
        auto s = shown(screen_of(object("m", 7) + object("f1", 8) + object("f2", 8) + object("f3", 8) +
                                 object("t", 1, "<zvml>0<zvs>0<zvs>x</zvml>") + object("b", 4) +
                                 object("tf", 6) + object("fb", 10) +
                                 object("d1", 9, "<zvml>0<zvs>0<zvs>" + QString(31, 'a') + "</zvml>") +
                                 object("d2", 9, "<zvml>0<zvs>0<zvs>" + QString(30, 'b') + "</zvml>")));
        s.r->screen->update_style(QString(), style_settings);
        // The caller owns the built menu; the unique_ptr deletes it once its entries have been
        // read, and no modal loop is entered.
        auto menu_of = [&](const char* id, e_zvob type) {
            return std::unique_ptr<QMenu>(s.r->screen->build_object_menu(s[id], type));
        };
        // There is no other menu object on the screen, hence no copy entries at all. The field
        // below has two others of its type and so gets both positions and copy_all, but not its
        // own position 2.
        QCOMPARE(entries_of(menu_of("m", zvob_menu).get()),
                 QStringLiteral("sort_answers,-,lock,-,add_to_results_text"));
        QCOMPARE(entries_of(menu_of("f2", zvob_field).get()),
                 QStringLiteral("copy_to 1,copy_to 3,copy_all,sort_answers,-,lock,-,add_to_results_text"));
        QCOMPARE(entries_of(menu_of("t", zvob_text).get()), QStringLiteral("ps0,ps1,-,hide,lock"));
        QCOMPARE(entries_of(menu_of("b", zvob_button).get()),
                 QStringLiteral("*,*,lock,-,add_to_results_text"));
        QCOMPARE(entries_of(menu_of("tf", zvob_true_false).get()),
                 QStringLiteral("*,*,*,lock,-,add_to_results_text"));
        QCOMPARE(entries_of(menu_of("fb", zvob_feedback).get()), QString());
        // Kept in a variable because its first entry is looked at again below, and the actions die
        // with their menu.
        const auto drag_menu = menu_of("d2", zvob_drag);
        QCOMPARE(entries_of(drag_menu.get()),
                 QStringLiteral("copy_to 8,copy_all,-,ps0,ps1,-,lock,-,add_to_results_text"));
        // The caption quotes the other drag's text, shortened beyond 30 characters: 31 letters
        // become 27 and three dots, which is 30 again, while the text of exactly 30 letters in the
        // next check stays whole.
        QVERIFY(drag_menu->actions().first()->text().endsWith(QString(27, 'a') + "..."));
        QVERIFY(menu_of("d1", zvob_drag)->actions().first()->text().endsWith(QString(30, 'b')));
        // Position 3 is "hide", after ps0, ps1 and the separator. The text has no hidden field, so
        // the entry must not be checked.
        QVERIFY(!menu_of("t", zvob_text)->actions().at(3)->isChecked());
    }

    // Carries out choices by the same data strings the menu entries hold, so the effect of a
    // choice can be tested without opening a menu.
    void context_menu_choices_are_recorded_edits()
    {
        auto s = shown(screen_of(object("t", 1, "<hidden>2</hidden><zvml>0<zvs>0<zvs>x</zvml>") +
                                     object("f1", 8) + object("f2", 8) + object("b", 4),
                                 "<results_text_list>zv_object-b</results_text_list>"));
        zv_screen& screen = *s.r->screen;
        screen.object_menu_choice(s["t"], zvob_text, QStringLiteral("hide"));
        QCOMPARE(s["t"]->m_working_data.get_string(QStringLiteral("hidden")), QStringLiteral("0"));
        // The recorded change holds the field with its new value 0, followed by the same field
        // with its former value 2.
        QVERIFY2(s.r->changes.contains(QStringLiteral("zv_object-t.hidden|0|zv_object-t.hidden|2")),
                 qPrintable(s.r->changes.join('\n')));
        s.r->changes.clear();
        // The list named only b before. After the choice the two fields follow it in the order of
        // the objects, while the text t, which takes no answer, stays out.
        screen.object_menu_choice(s["b"], zvob_button, QStringLiteral("add_to_results_text"));
        QCOMPARE(screen.m_results_text_order, QStringList({"zv_object-b", "zv_object-f1", "zv_object-f2"}));
        screen.object_menu_choice(s["b"], zvob_button, QStringLiteral("add_to_results_text"));
        // The log was emptied before the first of the two choices, so this is the total for both.
        QCOMPARE(s.r->changes.size(), 2);
        fake_preview(s["f2"])->take();
        // Position 2 is f2, after t and f1. The object copied to lights up at once and goes dark
        // again later, from the event loop, so the second check has to wait.
        screen.object_menu_choice(s["f1"], zvob_field, QStringLiteral("copy_to 2"));
        QVERIFY(fake_preview(s["f2"])->calls.contains("illuminate 1 1"));
        QTRY_VERIFY_WITH_TIMEOUT(fake_preview(s["f2"])->calls.contains("illuminate 0 1"), 60000);
        // A choice for an object deleted while the menu was open touches nothing.
        screen.object_menu_choice(nullptr, zvob_field, QStringLiteral("copy_all"));
    }

    // The screen's own maximum is 1.00 and the limit is 3, so a true answer is worth 1.00 x 3 /
    // 1.00 = 3.00. The false answer keeps its -0.50 and is not scaled to -1.50.
    void scaling_rule_gives_the_badge_its_maximum()
    {
        auto s = badge_screen(
            QStringLiteral("<score_max_type>2</score_max_type><max_score_limit>3</max_score_limit>"));
        // A gain is scaled to the limit; a loss stays as it is; the badge's top is the limit either way.
        for (const auto& [answer, score] :
             {std::pair<int, QString>{1, "Overall: 3.00"}, {2, "Overall: -0.50"}}) {
            s["tf"]->answer = answer;
            // The third argument asks for the overall badge. The second round marks the same
            // screen again, so it also shows that the texts follow a changed answer.
            s.r->screen->mark_call(false, ps_none, true, false, false);
            zv_score* badge = s.r->screen->m_overall_score;
            QVERIFY(badge);
            QCOMPARE(badge->maximum_text->text(), QStringLiteral("3.00"));
            QCOMPARE(badge->score_text->text(), score);
        }
    }

    void overall_badge_places_and_values_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("rules");
        QTest::addColumn<QPointF>("place");
        QTest::addColumn<QString>("score");
        // The bar is the score's share of the range from minimum to maximum, over the badge width
        // less 1. In hundredths, for a score of 100 between -50 and 100, that is (100 + 50) / 150
        // x 119 = 119.
        QTest::addColumn<double>("bar");
        // Badge 120 x 24 on 800 x 600: 17 from the top or bottom, 37 from a side.
        QTest::newRow("bottom centre")
            << 0 << 1 << QString() << QPointF(340, 559) << "Overall: 1.00" << 119.0;
        // The offsets give the expected places: a right edge at 800 - 120 - 37 = 643, a bottom at
        // 600 - 24 - 17 = 559, and for the centred badge (800 - 120) / 2 = 340.
        QTest::newRow("top left") << 1 << 1 << QString() << QPointF(37, 17) << "Overall: 1.00" << 119.0;
        QTest::newRow("top right") << 2 << 1 << QString() << QPointF(643, 17) << "Overall: 1.00" << 119.0;
        QTest::newRow("bottom left") << 3 << 1 << QString() << QPointF(37, 559) << "Overall: 1.00" << 119.0;
        QTest::newRow("bottom right") << 4 << 1 << QString() << QPointF(643, 559) << "Overall: 1.00" << 119.0;
        QTest::newRow("beyond 4 is bottom left")
            << 7 << 1 << QString() << QPointF(37, 559) << "Overall: 1.00" << 119.0;
        QTest::newRow("below 0 is bottom left")
            << -1 << 1 << QString() << QPointF(37, 559) << "Overall: 1.00" << 119.0;
        QTest::newRow("false at the lowest")
            << 0 << 2 << QString() << QPointF(340, 559) << "Overall: -0.50" << 0.0;
        // Zero lies a third of the way up the range: 50 / 150 x 119 = 39.67, cut down to 39 and
        // not rounded to 40.
        QTest::newRow("unanswered") << 0 << 0 << QString() << QPointF(340, 559) << "Overall: 0.00" << 39.0;
        // The badge shows the final score after the limit, not the total: (50 + 50) / 150 of 119.
        QTest::newRow("limited final score")
            << 0 << 1
            << QStringLiteral("<score_max_type>1</score_max_type><max_score_limit>0.5</max_score_limit>")
            << QPointF(340, 559) << "Overall: 0.50" << 79.0;
    }

    void overall_badge_places_and_values()
    {
        QFETCH(int, position);
        QFETCH(int, answer);
        QFETCH(QString, rules);
        QFETCH(QPointF, place);
        QFETCH(QString, score);
        QFETCH(double, bar);
        auto s = badge_screen(rules);
        // The style has to be in place before marking makes the badge. The plain width and height,
        // 50 x 9, differ from the overall ones on purpose of the check below: the badge must come
        // out at 120 x 24.
        s.r->screen->update_style(QString(), QStringLiteral("<score><overall_width>120</overall_width>"
                                                            "<overall_height>24</overall_height>"
                                                            "<overall_position>%1</overall_position>"
                                                            "<width>50</width><height>9</height></score>")
                                                 .arg(position));
        s["tf"]->answer = answer;
        s.r->screen->mark_call(true, ps_score_right, true, false, false);
        zv_score* badge = s.r->screen->m_overall_score;
        QVERIFY(badge);
        // The object's own score goes to its recording item as a logged call, so the overall badge
        // is the one zv_score in the scene.
        QCOMPARE(badges(s.r->preview_scene), QList<zv_score*>({badge}));
        QVERIFY(badge->isVisible());
        // Having no parent, the badge has its position in scene coordinates, which is what the
        // next checks compare.
        QVERIFY(!badge->parentItem());
        QCOMPARE(badge->scene_height, 600);
        QCOMPARE(badge->pos(), place);
        QCOMPARE(badge->rect(), QRectF(0, 0, 120, 24));
        QCOMPARE(badge->maximum_text->text(), QStringLiteral("1.00"));
        QCOMPARE(badge->minimum_text->text(), QStringLiteral("-0.50"));
        // Left of the frame: at -30, or further left so that it ends 4 pixels before the frame.
        QCOMPARE(badge->minimum_text->pos(),
                 QPointF(qMin(-30.0, -badge->minimum_text->boundingRect().width() - 4), -3));
        QCOMPARE(badge->score_text->text(), score);
        // The bar starts one pixel inside the frame, so its height is 24 - 1 = 23, and at the
        // lowest score its width is 0.
        QCOMPARE(badge->bar_item->rect(), QRectF(1, 1, bar, 23));
    }

    // Follows one badge through its life. Hiding it or taking the screen off display keeps the
    // item for reuse; marking without the option lets go of it for good.
    void overall_badge_is_reused_hidden_and_removed()
    {
        auto s = badge_screen();
        zv_screen& screen = *s.r->screen;
        s["tf"]->answer = 1;
        // Without the option and without a badge nothing is made or queued.
        screen.mark_call(true, ps_none, false, false, false);
        QVERIFY(!screen.m_overall_score);
        QVERIFY(screen.m_remove_list.isEmpty());
        screen.mark_call(true, ps_none, true, false, false);
        zv_score* badge = screen.m_overall_score;
        QVERIFY(badge && badge->isVisible());
        // The pointer must survive hiding, because the next marking is expected to show this same
        // item again with new text, not to add a second one.
        screen.hide_onscreen_score();
        QVERIFY(!badge->isVisible());
        QCOMPARE(screen.m_overall_score, badge);
        s["tf"]->answer = 2;
        screen.mark_call(true, ps_none, true, false, false);
        QCOMPARE(screen.m_overall_score, badge);
        QCOMPARE(badges(s.r->preview_scene), QList<zv_score*>({badge}));
        QVERIFY(badge->isVisible());
        QCOMPARE(badge->score_text->text(), QStringLiteral("Overall: -0.50"));
        // Off display the badge leaves the scene but is kept for the next marking.
        screen.select(false);
        QVERIFY(badges(s.r->preview_scene).isEmpty());
        QCOMPARE(screen.m_overall_score, badge);
        screen.select(true);
        // The badge is looked for in the scene only after this marking, which puts the kept item
        // back.
        screen.mark_call(true, ps_none, true, false, false);
        QCOMPARE(badges(s.r->preview_scene), QList<zv_score*>({badge}));
        screen.mark_call(true, ps_none, false, false, false);
        QVERIFY(!screen.m_overall_score);
        QVERIFY(badges(s.r->preview_scene).isEmpty());
        // Only the address is compared here. The item still exists while it is queued, and once
        // the list has emptied below, badge must no longer be followed.
        QCOMPARE(screen.m_remove_list, QList<QGraphicsItem*>({badge}));
        QTRY_VERIFY_WITH_TIMEOUT(screen.m_remove_list.isEmpty(), 60000);
    }

    void overall_badge_goes_with_the_screen()
    {
        auto s = badge_screen();
        s.r->screen->mark_call(true, ps_none, true, false, false);
        QCOMPARE(badges(s.r->preview_scene).size(), 1);
        // Destroys the screen alone while the recorder keeps the scene. A badge is not a child of
        // an object's item, so the screen has to take it out itself.
        s.r->screen.reset();
        QVERIFY(badges(s.r->preview_scene).isEmpty());
    }

    // The pre-publish check, the reset and the drawings of an unbuilt screen read its record where its
    // objects hold nothing they need beyond their types: the same warnings, stored scores and drawings
    // as from its built objects, and the objects built later stand as reset ones do.
    void checks_an_unbuilt_screen_as_its_built_objects_data()
    {
        QTest::addColumn<QString>("data");
        // True where the check is expected to leave the objects unbuilt. The rows with texts,
        // shapes, pictures and a start button are such; a button, menu, drag, feedback or video
        // makes the check build them.
        QTest::addColumn<bool>("passive");
        const QString text = object("t", 1, QStringLiteral("<zvml>0<zvs>0<zvs>Title</zvml>"));
        const QString picture =
            object("p", 3, QStringLiteral("<display_link_0>zv_object-t</display_link_0>"));
        const auto results = [](const QString& list) {
            return QStringLiteral("<results_text_list>") + list + QStringLiteral("</results_text_list>");
        };
        QTest::newRow("titled texts") << screen_of(text + object("u", 1), results("zv_object-t")) << true;
        QTest::newRow("results open with a shape")
            << screen_of(object("s", 2) + text, results("zv_object-s;zv_object-t")) << true;
        // The first id of the list belongs to no object. Both ways of reading have to treat it
        // alike, as they do the picture that stands before the titled text.
        QTest::newRow("a gone id, then a picture first")
            << screen_of(text + picture, results("zv_object-gone;zv_object-p;zv_object-t")) << true;
        // The record brings a maximum score and published selections that do not fit its objects,
        // so the comparison of the records covers stored values as well as missing ones.
        QTest::newRow("scores stored before, a start button")
            << screen_of(text + object("g", 11),
                         QStringLiteral("<maximum_score>5</maximum_score><published_selections>zv_object-b"
                                        "</published_selections>"))
            << true;
        QTest::newRow("a button left out of the results")
            << screen_of(text + object("b", 4, QStringLiteral("<mark_if_selected>100</mark_if_selected>")),
                         results("zv_object-t"))
            << false;
        QTest::newRow("a menu") << screen_of(text + object("m", 7), results("zv_object-m")) << false;
        QTest::newRow("a drag")
            << screen_of(
                   text + object("d", 9, QStringLiteral("<mark_if_not_selected>-5</mark_if_not_selected>")),
                   results("zv_object-d"))
            << false;
        QTest::newRow("a feedback without its text")
            << screen_of(text + object("f", 10, QStringLiteral("<text_link>zv_object-gone</text_link>")))
            << false;
        QTest::newRow("a video without a link") << screen_of(text + object("v", 12)) << false;
    }

    // Runs the same steps on two equal screens, one with its objects built beforehand and one
    // without, and compares after each. The order matters: anything that calls objects() builds
    // them, so the checks of objects_built() come before the object states are read.
    void checks_an_unbuilt_screen_as_its_built_objects()
    {
        QFETCH(QString, data);
        QFETCH(bool, passive);
        // Gives each warning its own wording, so that the compared texts tell which warnings were
        // raised and not merely how many.
        const QString settings = QStringLiteral(
            "<publish><screen_label>Screen</screen_label><screen_title_missing>No "
            "title</screen_title_missing>"
            "<objects_missing_from_results_text_list>Missing</objects_missing_from_results_text_list>"
            "<missing_feedback_text>No feedback text</missing_feedback_text><video_link>No link</video_link>"
            "<maximum_is_zero>Zero</maximum_is_zero><missing_linked_text>No text</missing_linked_text>"
            "</publish>");
        zv_screen_recorder lazy(data, settings);
        zv_screen_recorder built(data, settings);
        for (zv_screen_recorder* r : {&lazy, &built}) {
            r->preview_scene.setSceneRect(0, 0, 800, 600);
            r->edit_scene.setSceneRect(0, 0, 800, 600);
        }
        // This call is what builds the objects of the second screen; the check that there are some
        // is only its second use.
        QVERIFY(!built.screen->objects().isEmpty());
        const QString warnings = lazy.screen->mark_call(false, ps_none, false, false, true);
        QCOMPARE(warnings, built.screen->mark_call(false, ps_none, false, false, true));
        QCOMPARE(lazy.screen->m_working_data.m_text, built.screen->m_working_data.m_text);
        // A passive screen must come through the check unbuilt. For the other rows the objects
        // have to exist by now.
        QCOMPARE(lazy.screen->objects_built(), !passive);
        // Checked twice, the record stays the same; its ids are read from it as from the objects.
        QCOMPARE(lazy.screen->mark_call(false, ps_none, false, false, true), warnings);
        QCOMPARE(lazy.screen->m_working_data.m_text, built.screen->m_working_data.m_text);
        QCOMPARE(lazy.screen->object_ids(), built.screen->object_ids());
        lazy.screen->reset_call(tab_layout);
        built.screen->reset_call(tab_layout);
        QCOMPARE(lazy.screen->objects_built(), !passive);
        // A reset alone builds only what it changes: menus, fields and drags.
        zv_screen_recorder reset(data, settings);
        reset.screen->reset_call(tab_layout);
        // Found from the raw text, since asking the screen for its objects would build them. The
        // video row shows the difference between the two steps: the check builds its objects, but
        // a reset alone does not.
        const bool answered = data.contains(QLatin1String("<otype>7<")) ||
                              data.contains(QLatin1String("<otype>8<")) ||
                              data.contains(QLatin1String("<otype>9<"));
        QCOMPARE(reset.screen->objects_built(), answered);
        QCOMPARE(lazy.screen->get_drag_images(), built.screen->get_drag_images());
        QCOMPARE(lazy.screen->objects_built(), !passive || data.contains(QLatin1String("<otype>9<")));
        QCOMPARE(lazy.screen->get_resized_images(), built.screen->get_resized_images());
        // Lists what a reset can change in each object, together with its stored text. It goes
        // through objects() and so builds the screens that are still unbuilt, which is why it runs
        // after the last check of objects_built().
        const auto state = [](const zv_screen& screen) {
            QStringList out;
            for (const QPointer<zv_object>& ob : screen.objects())
                out << ob->m_id + ' ' + QString::number(ob->answer) + ' ' + ob->answer_text + ' ' +
                           QString::number(ob->drop_mark) + ' ' + QString::number(ob->m_object_number) + ' ' +
                           ob->m_working_data.m_text;
            return out;
        };
        // The objects built just now from the record must equal those that existed during the
        // marking and the reset, also on the screen that was only reset.
        QCOMPARE(state(*lazy.screen), state(*built.screen));
        QCOMPARE(state(*reset.screen), state(*built.screen));
        QCOMPARE(lazy.changes, built.changes);
    }

    // A screen that is checked before publishing need not be shown anywhere. The warnings and the
    // stored maximum must still come out, and marking for display must get by without a scene.
    void marking_without_a_preview_scene_still_warns()
    {
        auto r = std::make_unique<zv_screen_recorder>(screen_of(object("b", 4)),
                                                      QStringLiteral("<publish><screen_title_missing>T</"
                                                                     "screen_title_missing></publish>"));
        // The recorder made above lends only its settings text; this second screen is the one
        // under test.
        zv_screen screen(nullptr, screen_of(object("b", 4)), r->screen->m_settings.m_text, QString(), nullptr,
                         nullptr, QStringLiteral("ref"), false);
        const QString warnings = screen.mark_call(false, ps_none, false, false, true);
        QVERIFY2(warnings.contains(QStringLiteral("T\n")), qPrintable(warnings));
        // The button carries no marks, so the highest score that can be reached is 0, and it is
        // stored even without a scene.
        QCOMPARE(screen.m_working_data.get_string(QStringLiteral("maximum_score")), QStringLiteral("0"));
        QCOMPARE(screen.mark_call(true, ps_percent, true, true, false), QString());
    }
};

// Supplies main() with an application object, which the combo boxes and line edits of the
// recording items need. The moc file is included below because the test class is declared in this
// source file.
QTEST_MAIN(test_preview_screen)
#include "test_preview_screen.moc"
