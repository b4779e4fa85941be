// Display-linked objects: hidden when the screen is shown, shown and hidden again by the linking
// objects, kept in the editing scene by "show_feedbacks", and un-hidden when a display link is set.
#include "../common/zv_test_home.h"
#include "zv_item.h"
#include "zv_screen_recorder.h"

#include <QGraphicsItem>
#include <QtTest>

namespace {

QString text_object(const QString& extra = QString())
{
    return zv_typed(1) +
           QStringLiteral("<position><left>10</left><top>10</top><width>100</width></position>"
                          "<zvml>0<zvs>0<zvs>Shown</zvml>") +
           extra;
}

// A feedback object showing t1 through its third link, a picture showing t2 (its second link, to t3,
// does not count), and the three texts.
QString screen_data()
{
    return QStringLiteral("<zvid>scr</zvid><object_list>") +
           zv_object_element("zv_object-f", zv_typed(10) + "<display_link_2>zv_object-t1</display_link_2>") +
           zv_object_element("zv_object-p", zv_typed(3) + "<display_link_0>zv_object-t2</display_link_0>"
                                                          "<display_link_1>zv_object-t3</display_link_1>") +
           zv_object_element("zv_object-t1", text_object()) +
           zv_object_element("zv_object-t2", text_object()) +
           zv_object_element("zv_object-t3", text_object()) + QStringLiteral("</object_list>");
}

// "edit/preview" visibility of an object's two items as 1 or 0.
QString seen(const zv_screen& screen, const QString& id)
{
    zv_object* ob = screen.find_object(id);
    auto visible = [](zv_item* item) { return item && item->graphics_item()->isVisible() ? '1' : '0'; };
    return QString(visible(ob->edit_item())) + '/' + visible(ob->preview_item());
}

} // namespace

class test_screen_feedback : public QObject
{
    Q_OBJECT

    zv_test_home m_home;

private slots:
    void showing_hides_the_display_linked_objects_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("linked");
        QTest::newRow("hidden in both scenes") << ""
                                               << "0/0";
        QTest::newRow("kept in the editing scene") << "<show_feedbacks>1</show_feedbacks>"
                                                   << "1/0";
    }
    void showing_hides_the_display_linked_objects()
    {
        QFETCH(QString, settings);
        QFETCH(QString, linked);
        zv_screen_recorder r(screen_data(), settings);
        r.screen->select(true);
        QCOMPARE(seen(*r.screen, "zv_object-t1"), linked);
        QCOMPARE(seen(*r.screen, "zv_object-t2"), linked);
        QCOMPARE(seen(*r.screen, "zv_object-t3"), QStringLiteral("1/1"));
    }

    void linking_objects_show_and_hide_their_targets()
    {
        zv_screen_recorder r(screen_data());
        r.screen->select(true);
        zv_object* picture = r.screen->find_object("zv_object-p");
        emit picture->hide_show_fb_obs(false, {"zv_object-t2", "zv_object-gone", ""});
        QCOMPARE(seen(*r.screen, "zv_object-t2"), QStringLiteral("1/1"));
        // The picture links to t2, so a press on t2 hides it again; nothing links to t3.
        r.screen->hide_object_if_linked("zv_object-t3");
        QCOMPARE(seen(*r.screen, "zv_object-t3"), QStringLiteral("1/1"));
        emit r.screen->find_object("zv_object-t2")->hide_ob_if_linked("zv_object-t2");
        QCOMPARE(seen(*r.screen, "zv_object-t2"), QStringLiteral("0/0"));
        QVERIFY(r.changes.isEmpty());
    }

    void only_pictures_and_feedback_objects_link()
    {
        const QString data =
            QStringLiteral("<zvid>scr</zvid><object_list>") +
            zv_object_element("zv_object-t", text_object("<display_link_0>zv_object-t</display_link_0>")) +
            QStringLiteral("</object_list>");
        zv_screen_recorder r(data);
        r.screen->select(true);
        // Only pictures and feedback objects link: a text's display link counts for nothing.
        QCOMPARE(seen(*r.screen, "zv_object-t"), QStringLiteral("1/1"));
        r.screen->hide_object_if_linked("zv_object-t");
        QCOMPARE(seen(*r.screen, "zv_object-t"), QStringLiteral("1/1"));
    }

    void switching_show_feedbacks_leaves_the_selected_links()
    {
        zv_screen_recorder r(screen_data());
        r.screen->select(true);
        r.screen->find_object("zv_object-f")->m_selected = true;
        r.screen->set_show_feedbacks(1);
        QCOMPARE(seen(*r.screen, "zv_object-t2"), QStringLiteral("1/1"));
        QCOMPARE(seen(*r.screen, "zv_object-t1"), QStringLiteral("0/0"));
        // The stored value again does nothing, even where visibility no longer matches it.
        r.screen->hide_all_feedback_areas();
        r.screen->set_show_feedbacks(1);
        QCOMPARE(seen(*r.screen, "zv_object-t2"), QStringLiteral("1/0"));
        r.screen->set_show_feedbacks(0);
        QCOMPARE(seen(*r.screen, "zv_object-t2"), QStringLiteral("0/0"));
    }

    void a_new_display_link_unhides_its_target()
    {
        const QString data = QStringLiteral("<zvid>scr</zvid><object_list>") +
                             zv_object_element("zv_object-t", text_object("<hidden>2</hidden>")) +
                             QStringLiteral("</object_list>");
        zv_screen_recorder r(data);
        r.screen->select(true);
        emit r.screen->find_object("zv_object-t")->forbid_hide("zv_object-t");
        QCOMPARE(r.changes, QStringList({"zv_object-t.hidden|0|zv_object-t.hidden|2"}));
        QCOMPARE(r.screen->find_object("zv_object-t")->m_working_data.get_string("hidden"),
                 QStringLiteral("0"));
        r.changes.clear();
        r.screen->forbid_hide_slot("zv_object-none");
        QVERIFY(r.changes.isEmpty());
    }
};

QTEST_MAIN(test_screen_feedback)
#include "test_screen_feedback.moc"
