// Alignment, distribution, group selection and the Tab order on a shown screen.
#include "../common/zv_test_home.h"
#include "zv_graphics_text_item.h"
#include "zv_screen_recorder.h"

#include <QtTest>

namespace {

// "left,width" or "left,width,locked" per object, joined by ";"; every object a shape at top 100.
QString shapes(const QString& spec, bool vertical = false)
{
    // An object's place in the spec becomes the number in its id, so "10,50;100,20" gives
    // zv_object-0 and zv_object-1.
    QString text;
    const QStringList parts = spec.split(';');
    for (int i = 0; i < parts.size(); ++i) {
        const QStringList v = parts.at(i).split(',');
        // With vertical set, the same two numbers fill top and height instead of left and width,
        // and left and width are fixed at 100 and 40.
        const QString position =
            vertical ? QStringLiteral("<left>100</left><top>%1</top><width>40</width><height>%2</height>")
                     : QStringLiteral("<left>%1</left><top>100</top><width>%2</width><height>40</height>");
        // Only the presence of a third field is tested, so the "L" used in the rows is a mere
        // marker. The two-string form of arg() fills both places in one pass.
        text += zv_object_element(QStringLiteral("zv_object-%1").arg(i),
                                  "<otype>2</otype><position>" + position.arg(v.at(0), v.at(1)) +
                                      "</position>" + (v.size() > 2 ? "<locked>2</locked>" : ""));
    }
    return QStringLiteral("<zvid>scr</zvid><object_list>") + text + QStringLiteral("</object_list>");
}

QString edges(const zv_screen& screen, bool vertical = false)
{
    QStringList out;
    // Reads the current rectangles in the order of the screen's object list, so the results line
    // up with the spec whatever order an operation worked in.
    for (const QPointer<zv_object>& ob : screen.objects())
        out.append(QString::number(vertical ? ob->get_rect().top() : ob->get_rect().left()));
    return out.join(',');
}

// Width and height are the same for each text, which leaves left and top as the only things that
// decide the Tab order.
QString text_at(const QString& id, int left, int top)
{
    return zv_object_element(
        id, QStringLiteral("<otype>1</otype><zvml>0<zvs>0<zvs>T</zvml><position><left>%1</left>"
                           "<top>%2</top><width>50</width><height>20</height></position>")
                .arg(left)
                .arg(top));
}

} // namespace

// QtTest runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data". Each test builds its own recorder, so no selection or position carries over from
// one to the next.
class test_screen_layout : public QObject
{
    Q_OBJECT

    zv_test_home m_home;

private slots:
    void align_and_distribute_data()
    {
        QTest::addColumn<QString>("objects");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("lefts");
        // The right edges are 60 and 120. The larger one wins, so the first object moves to 120 -
        // 50 = 70 and the second stays.
        QTest::newRow("right") << "10,50;100,20"
                               << "right"
                               << "70,100";
        QTest::newRow("left") << "10,50;100,20"
                              << "left"
                              << "10,10";
        // The middle comes from the joined extent, not from the mean of the centres: 0 to 351 has
        // its middle at 175.5. Width 100 then starts at 125.5, stored as 125, and width 51 at 150.
        QTest::newRow("h centre") << "0,100;300,51"
                                  << "h_center"
                                  << "125,150";
        // A lone object is its own extent, 33 to 43, so centring it gives 33 back.
        QTest::newRow("single stays") << "33,10"
                                      << "h_center"
                                      << "33";
        // The locked object supplies the leftmost edge, 10, and the other one moves to it.
        QTest::newRow("locked counts but stays") << "10,50,L;100,20"
                                                 << "left"
                                                 << "10,10";
        // The same with the locked object last, so the result does not hang on the order in the
        // list.
        QTest::newRow("locked extreme") << "100,20;10,50,L"
                                        << "left"
                                        << "10,10";
        QTest::newRow("distribute three") << "0,10;7,10;10,10"
                                          << "distribute"
                                          << "0,5,10";
        // The step is a whole number: a span of 10 over three gaps gives 3, and the last object
        // ends at 9 instead of keeping its 10.
        QTest::newRow("distribute four") << "0,10;2,10;3,10;10,10"
                                         << "distribute"
                                         << "0,3,6,9";
        // Objects are placed by position, not by list order. Sorted, they are -25, -15 and 40; the
        // span of 65 over two gaps gives a step of 32, hence -25, 7 and 39.
        QTest::newRow("distribute negatives in order") << "40,10;-25,10;-15,10"
                                                       << "distribute"
                                                       << "39,-25,7";
        QTest::newRow("distribute two moves neither") << "5,10;50,10"
                                                      << "distribute"
                                                      << "5,50";
        // The step is 12 / 2 = 6, but the locked object keeps 3 instead of taking 6, and the last
        // one still lands on 12.
        QTest::newRow("distribute locked middle") << "0,10;3,10,L;12,10"
                                                  << "distribute"
                                                  << "0,3,12";
    }

    void align_and_distribute()
    {
        QFETCH(QString, objects);
        QFETCH(QString, operation);
        QFETCH(QString, lefts);
        zv_screen_recorder r(shapes(objects));
        // The middle of this scene is at 400, far from the expected results, so the centring rows
        // would fail if the scene were used instead of the selection.
        r.edit_scene.setSceneRect(0, -15, 800, 600);
        r.screen->select(true);
        // The operations take no object list; they work on what is selected at the time of the
        // call.
        r.screen->select_all();
        // Any name not matched here ends in distribute_h(), so a row with a new operation needs a
        // branch of its own.
        if (operation == "right")
            r.screen->align_right();
        else if (operation == "left")
            r.screen->align_left();
        else if (operation == "h_center")
            r.screen->align_h_center();
        else
            r.screen->distribute_h();
        QCOMPARE(edges(*r.screen), lefts);
    }

    void vertical_operations()
    {
        zv_screen_recorder r(shapes("0,100;300,51", true));
        r.screen->select(true);
        r.screen->select_all();
        r.screen->align_v_center();
        QCOMPARE(edges(*r.screen, true), QStringLiteral("125,150"));
        // Each step starts from the result of the one before. The bottoms are now 225 and 201, so
        // height 51 moves to 225 - 51 = 174.
        r.screen->align_bottom();
        QCOMPARE(edges(*r.screen, true), QStringLiteral("125,174"));
        r.screen->align_top();
        QCOMPARE(edges(*r.screen, true), QStringLiteral("125,125"));
    }

    void nothing_selected_changes_nothing()
    {
        zv_screen_recorder r(shapes("10,50;100,20"));
        r.screen->select(true);
        r.screen->align_right();
        r.screen->distribute_h();
        QCOMPARE(edges(*r.screen), QStringLiteral("10,100"));
        // Showing the screen must not record a change either, as the list is not cleared after
        // select().
        QVERIFY(r.changes.isEmpty());
    }

    void click_selects_the_group()
    {
        zv_screen_recorder r(shapes("0,10;20,10;40,10;60,10"));
        r.screen->select(true);
        // ";" parts the groups and "," the members of a group, so a click on zv_object-2 has to
        // bring in zv_object-0 and leave 1 and 3 alone.
        r.screen->update_data("groups_list", "zv_object-0,zv_object-2;zv_object-1,zv_object-3", false);
        r.screen->object_focus_call("zv_object-2", true);
        QStringList selected;
        for (zv_object* ob : r.screen->selected_objects())
            selected.append(ob->m_id);
        QCOMPARE(selected, QStringList({"zv_object-0", "zv_object-2"}));
        // Ending editing while keeping the selection.
        r.screen->object_focus_call(QString(), false);
        QCOMPARE(r.screen->selected_objects().size(), 2);
        // With an empty id the second argument decides: false kept both objects selected, true
        // clears them.
        r.screen->object_focus_call(QString(), true);
        QCOMPARE(r.screen->selected_objects().size(), 0);
    }

    void tab_order_data()
    {
        // "from" and "to" are positions in the object list, and -1 means that there is no next
        // object.
        QTest::addColumn<QString>("objects");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        // Three texts share the row at top 50 with lefts 100, 200 and 20; the fourth lies below at
        // top 60. By position the order is 2, 0, 1, 3 and then 2 again.
        const QString four = text_at("zv_object-0", 100, 50) + text_at("zv_object-1", 200, 50) +
                             text_at("zv_object-2", 20, 50) + text_at("zv_object-3", 0, 60);
        QTest::newRow("right on the row") << four << 0 << 1;
        QTest::newRow("next row down") << four << 1 << 3;
        QTest::newRow("wraps to row 0 and down") << four << 3 << 2;
        QTest::newRow("left to right") << four << 2 << 0;
        QTest::newRow("beyond 1000 finds nothing below")
            << text_at("zv_object-0", 0, 1200) + text_at("zv_object-1", 0, 1500) << 0 << -1;
        QTest::newRow("beyond 1000 wraps to a low row")
            << text_at("zv_object-0", 0, 1200) + text_at("zv_object-1", 0, 1500) +
                   text_at("zv_object-2", 0, 40)
            << 0 << 2;
        // Both candidates have left 30 and top 20, so only their place in the list tells them
        // apart.
        QTest::newRow("equal left: later wins")
            << text_at("zv_object-0", 0, 10) + text_at("zv_object-1", 30, 20) + text_at("zv_object-2", 30, 20)
            << 0 << 2;
        QTest::newRow("shapes are no candidates")
            << text_at("zv_object-0", 0, 10) +
                   shapes("50,10").section("<object_list>", 1).section("</object_list>", 0, 0)
            << 0 << -1;
    }

    void tab_order()
    {
        QFETCH(QString, objects);
        QFETCH(int, from);
        QFETCH(int, to);
        zv_screen_recorder r(QStringLiteral("<object_list>") + objects + QStringLiteral("</object_list>"));
        // The screen is not shown here: next_tab_object() only has to name a position, and selects
        // nothing that the test looks at.
        QCOMPARE(r.screen->next_tab_object(r.screen->objects().at(from)->m_id), to);
    }

    void tab_starts_editing_the_next_text()
    {
        const QString text =
            QStringLiteral("<otype>1</otype><zvml>0<zvs>0<zvs>Words</zvml><position><left>%1</left>"
                           "<top>50</top><width>100</width></position>");
        zv_screen_recorder r(QStringLiteral("<object_list>") + zv_object_element("zv_object-a", text.arg(0)) +
                             zv_object_element("zv_object-b", text.arg(200)) +
                             QStringLiteral("</object_list>"));
        r.screen->select(true);
        // Both texts have top 50, so the one at left 200 follows the one at left 0. Unlike
        // next_tab_object(), the slot acts on the result: it selects the next text and opens its
        // editor.
        r.screen->tab_to_next_control_slot(QStringLiteral("zv_object-a"));
        zv_object* next = r.screen->find_object(QStringLiteral("zv_object-b"));
        QVERIFY(next->m_selected);
        QVERIFY(next->edit_text_item()->m_editor);
        QVERIFY(!r.screen->find_object(QStringLiteral("zv_object-a"))->edit_text_item()->m_editor);
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its moc output has to be included below it, or
// the meta-object code would be missing at link time.
QTEST_MAIN(test_screen_layout)
#include "test_screen_layout.moc"
