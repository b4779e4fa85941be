// The content editor looked at as a person would, in a real window: the tree with a screen of each
// kind (one flagged) and a published version, each of the four tabs, and a shown screen before and
// after another style is loaded, grabbed to tests/editor_grabs/.
#include "../common/zv_test_grab.h"
#include "editor_fixture.h"
#include "zv_screen_tree.h"

#include <QFile>
#include <QGraphicsView>
#include <QTabWidget>

using namespace editor_test;

// Each slot builds its own editor_fixture, so neither relies on what the other left behind. The
// saved pictures are for the eye; the checks ask just that something was drawn and, in the second
// slot, that the background has the colour of the loaded style.
class test_edit_grab : public QObject
{
    Q_OBJECT

private slots:
    void grabs_the_tree_and_the_tabs();
    void grabs_a_screen_restyled_by_a_loaded_style();
};

void test_edit_grab::grabs_the_tree_and_the_tabs()
{
    editor_fixture f;
    const char* names[] = {"Normal", "Preparation", "First", "Last flagged"};
    QStringList zvids;
    for (int type = 0; type < 4; ++type) {
        const QString zvid = "s-" + QString::number(type);
        zvids << zvid;
        // The loop number is both the screen's type and its place: type 3 puts its text 60 lower
        // than type 0, at 40 + 3 * 20 = 100, and carries the flag "2" where the other three carry
        // "0".
        f.m_table->amend_record(screen_record(
            zvid, "c-1", names[type], text_object("zv_object-" + zvid, 40, 40 + type * 20),
            item("screen_type", QString::number(type)) + item("flagged", type == 3 ? "2" : "0")));
    }
    f.log_on(QString(), item("colour_2", item("value", "2ca02c")));
    zv_edit& editor = f.editor();
    // The installed default style, as the options would load it.
    editor.m_style.style_folder =
        QStringLiteral(ZV_BINARY_DIR "/Resources/resources/pdb/styles/zovira_default/");
    // The folder has to be set first, because the path of the settings file is built from it.
    editor.m_style.style_settings.load_file(editor.m_style.style_folder + "style.txt");
    // The parts refer to one another by id: the rule r-1 tests the category cat-1, whose s_list
    // names two of the screens in the table, and its level 2 is the one that pass_category
    // describes as "Pass". Rename one of these ids and the other places must follow.
    editor.display_versions_and_questions(f.content(
        "c-1", zvids,
        item("options_and_buttons", item("screen_size", "640x400")) +
            item("version0", item("version_name", "Spring exam") + item("version_file", "v-a")) +
            // A rule and a category, to see the tables filled.
            item("pass_category", item("level_2", item("result_description", "Pass") + item("colour", "2"))) +
            item("pass_rules",
                 item("rule_list", "r-1") +
                     item("r-1", item("rule_type", "0") + item("cat", "cat-1") + item("comp", "3") +
                                     item("num", "50") + item("level", "2") + item("text", "Well done"))) +
            item("zvcats", item("cat_list", "cat-1") +
                               item("cat-1", item("cat_name", "Reading") + item("cat_type", "0") +
                                                 item("force", "2") + item("s_list", "s-0,s-1")))));
    editor.resize(1100, 700);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    const QString folder = zv_test_grab_folder(QStringLiteral(ZV_BINARY_DIR), "editor_grabs");

    const QImage tree = editor.m_tree->grab().toImage();
    // QVERIFY leaves the slot when it fails, so an empty picture is reported and not saved.
    QVERIFY(zv_test_shows_something(tree));
    QVERIFY(tree.save(folder + "/tree.png"));
    const char* tabs[] = {"settings", "advanced", "layout", "preview"};
    editor.m_tree->setCurrentItem(editor.m_tree->topLevelItem(0)->child(3));
    for (int tab = 0; tab < 4; ++tab) {
        editor.m_tabs->setTabEnabled(tab, true);
        editor.m_tabs->setCurrentIndex(tab);
        zv_test_lay_out();
        const QImage image = editor.grab().toImage();
        QVERIFY(zv_test_shows_something(image));
        // The index leads the name, giving tab_0_settings.png up to tab_3_preview.png, so the
        // files sort in the order of the tabs.
        QVERIFY(image.save(folder + "/tab_" + QString::number(tab) + "_" + tabs[tab] + ".png"));
    }
}

void test_edit_grab::grabs_a_screen_restyled_by_a_loaded_style()
{
    editor_fixture f;
    f.m_table->amend_record(screen_record("s-1", "c-1", "One", text_object("zv_object-t", 40, 40)));
    // The installed default, and a dark style of a temporary folder made from it.
    const QString installed = QStringLiteral(ZV_BINARY_DIR "/Resources/resources/pdb/styles/zovira_default/");
    // Both folders get the same installed text, and "dark" differs in its background item alone. A
    // difference between the two pictures therefore comes from that item.
    for (const char* name : {"zovira_default", "dark"}) {
        // QFile makes no folders, so the path has to exist before the file is opened.
        QDir().mkpath(f.m_folder + "styles/" + name);
        zv_string style;
        QVERIFY(style.load_file(installed + "style.txt"));
        // The QLatin1String makes this a comparison of characters; two plain char pointers would
        // compare by address.
        if (name == QLatin1String("dark"))
            style.set("background", item("colour", "203040") + item("position", "0"));
        // The file object lives for one pass of the loop. Its destructor flushes and closes it, so
        // both styles are complete on disk before the log-on below.
        QFile file(f.m_folder + "styles/" + name + "/style.txt");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(style.m_text.toUtf8());
    }
    f.log_on(QString(), item("default_visual_style", "zovira_default"));
    zv_edit& editor = f.editor();
    editor.display_versions_and_questions(
        f.content("c-1", {"s-1"},
                  item("options_and_buttons", item("screen_size", "640x400") + item("visual_style", "0"))));
    editor.resize(1100, 700);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.m_tree->setCurrentItem(editor.m_tree->topLevelItem(0)->child(0));
    zv_test_lay_out();
    const QString folder = zv_test_grab_folder(QStringLiteral(ZV_BINARY_DIR), "editor_grabs");
    // A point of the screen's background, away from the text.
    const auto background = [&editor] {
        // A new grab at each call lets the same helper read the colour before and after the style
        // changes.
        const QImage image = editor.m_layout_view->viewport()->grab().toImage();
        return QColor(image.pixel(editor.m_layout_view->mapFromScene(QPointF(500, 300))));
    };
    QVERIFY(editor.m_layout_view->viewport()->grab().save(folder + "/style_default.png"));
    // Lightness runs from 0 to 255. The dark colour #203040 has (32 + 64) / 2 = 48, so a value
    // above 200 here proves that the later match comes from load_style.
    QVERIFY(background().lightness() > 200);

    // The screen is not chosen again after this call: the one already on display has to take the
    // new style.
    editor.load_style("dark");
    zv_test_lay_out();
    const QImage dark = editor.m_layout_view->viewport()->grab().toImage();
    QVERIFY(zv_test_shows_something(dark));
    QVERIFY(dark.save(folder + "/style_dark.png"));
    QCOMPARE(background(), QColor("#203040"));
}

// The class with Q_OBJECT is defined in a .cpp, so its moc output must be included after it, or
// the meta-object code would not link.
QTEST_MAIN(test_edit_grab)
#include "test_edit_grab.moc"
