// From the editor's clicks to a marked attempt: categories, category ticks and pass rules made by
// clicks in a real view on the stand-in station, one rule removed again before the save; the record
// the station saved is published by the real build program, and the marking engine marks attempts
// from the built screen data: no rule lost, every category counted.
#include "../common/zv_station_page_test.h"
#include "../common/zv_test_home.h"
#include "build_harness.h"
#include "zv_check_box.h"
#include "zv_connect.h"
#include "zv_dock.h"
#include "zv_edit.h"
#include "zv_exam_calc.h"
#include "zv_modal.h"
#include "zv_page_content.h"
#include "zv_password_store.h"
#include "zv_screen_tree.h"
#include "zv_tree_item.h"

#include <QComboBox>
#include <QFile>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

#include <memory>

namespace {

// In milliseconds. This is the upper limit for the waits on the station; the waits poll and go on
// as soon as the condition holds, so a high value costs time only when a check fails.
const int k_wait = 60000;

// The value goes in unescaped, which is what lets calls nest: item("position", item("left", "10"))
// gives <position><left>10</left></position>, read back by the path position.left.
QString item(const QString& tag, const QString& value)
{
    return "<" + tag + ">" + value + "</" + tag + ">";
}

QString select_button(const QString& id)
{
    return item(id, item("otype", "4") + item("mark_if_selected", "100") +
                        item("position", item("left", "10") + item("top", "10") + item("width", "40") +
                                             item("height", "40")));
}

// One finished attempt of both screens, each a select button of 100, chosen or not.
QString attempt(bool first, bool second)
{
    // The inner QString is needed: without it two plain character pointers would be added, which
    // does not compile. A chosen button gives [100,0,100], one left alone [100,0,0].
    const auto score = [](bool chosen) { return "[100,0," + QString(chosen ? "100" : "0") + "]"; };
    const auto answer = [](bool chosen) { return "[" + QString(chosen ? "1" : "0") + "]"; };
    // The scores and answers stand in the order of screen_number_list, so the first flag belongs
    // to screen 0 and the second to screen 1. For (true, false) the scores read
    // [100,0,100],[100,0,0] and the answers [1],[0].
    return item("record", item("internal_exam_status", "1") + item("ruid", "r-p") +
                              item("screen_number_list", "0,1") + item("start_time", "20261217100000") +
                              item("end_time", "20261217101000") + item("user_display_name", "Ann") +
                              item("finish_type", "1")) +
           item("result", item("screen_scores", score(first) + "," + score(second)) +
                              item("screen_times", "1000,1000") + item("screen_confidence", "") +
                              item("qalist", answer(first) + "," + answer(second)) + item("palist", "") +
                              item("t_record", "t"));
}

} // namespace

// QObject has to stay the first base, since moc requires it of a class with several bases.
class test_edit_rules_publish : public QObject, zv_station_page_test
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(set_up_and_start());
        // Set before any page opens, so that a question raised by a click or a save cannot hold
        // the test up waiting for a user.
        zv_answer_every_question_yes();
    }
    // The handler is set through a static call and not held by this object, so it is taken out
    // again here.
    void cleanupTestCase() { zv_modal::set_handler(nullptr); }

    void marks_what_the_editors_clicks_saved();

private:
};

void test_edit_rules_publish::marks_what_the_editors_clicks_saved()
{
    // The record's level_1 to level_3 fix what the test expects later: the editor offers the
    // levels by description, while the marked result names them by number, so "Pass" is "2".
    const QString content = zv_fixture_zvid("c", 81);
    const QStringList screens = {zv_fixture_zvid("screen", 81), zv_fixture_zvid("screen", 82)};
    QVERIFY(m_station.put_record(
                "content_records",
                item("zvid", content) + item("name", "Reading and writing") + item("c_type", "1") +
                    item("status", "0") + item("account_id", "<a>" + zv_fixture_zvid("ac", 1) + "</a>") +
                    item("cuid", "rw") + item("screen_list", screens.join(",")) +
                    item("options_and_buttons", item("visual_style", "0")) +
                    item("pass_category", item("level_1", item("result_description", "Not yet")) +
                                              item("level_2", item("result_description", "Pass")) +
                                              item("level_3", item("result_description", "Distinction")))) >=
            0);
    // Screen i holds the button zv_object-b plus i. The order matches the content's screen_list,
    // on which the category ticks and the attempt's answers rely.
    for (int i = 0; i < 2; ++i)
        QVERIFY(m_station.put_record(
                    "content_edit",
                    item("zvid", screens.at(i)) + item("content_id", content) + item("status", "1") +
                        item("screen_id", "S" + QString::number(i + 1)) +
                        item("object_list", select_button("zv_object-b" + QString::number(i)))) >= 0);

    const zv_page_client<zv_page_content> client = log_on_page<zv_page_content>("super", 1, "page_content");
    QVERIFY(client.view);
    zv_page_content* page = client.page;
    QVERIFY(page && page->m_edit);
    page->view_button_slot(content);
    zv_edit* editor = page->m_edit;
    QCOMPARE(editor->m_content_id, content);
    QTableWidget* cats = editor->m_categories_table;
    QTableWidget* rules = editor->m_rules_table;
    const auto click = [](QTableWidget* table, int row, int column) { emit table->cellClicked(row, column); };
    // Setting the check state from code does not emit cellClicked, which a user's click would, so
    // the signal is sent by hand after the state has changed.
    const auto tick = [&click](QTableWidget* table, int row, Qt::CheckState state) {
        table->item(row, 1)->setCheckState(state);
        click(table, row, 1);
    };
    // Reads the station's record afresh at each call, so the retrying comparison below sees the
    // save when it arrives instead of testing one old copy.
    const auto saved = [this, &content] { return zv_string(m_station.record("content_records", content)); };

    // Two categories, named as typed; saved, they come back as tick boxes.
    tick(cats, 0, Qt::Checked);
    cats->item(0, 1)->setText("Reading");
    tick(cats, 1, Qt::Checked);
    cats->item(1, 1)->setText("Writing");
    // Column 0 holds the row's id. The saved record is keyed by these ids and not by the typed
    // names, as in zvcats.<id>.s_list.
    const QString reading = cats->item(0, 0)->text();
    const QString writing = cats->item(1, 0)->text();
    page->save_button_slot();
    // The tick boxes come only after the save; the loop below indexes two of them, so it must not
    // start earlier.
    QTRY_COMPARE_WITH_TIMEOUT(editor->m_category_tick_boxes.size(), 2, k_wait);

    // Each screen ticked into its category.
    QTreeWidgetItem* next = editor->m_tree->topLevelItem(0);
    // The screen is made current before its box is ticked, because the boxes are shared by all
    // screens and a tick goes to the current one.
    for (int i = 0; i < 2; ++i) {
        editor->m_tree->setCurrentItem(next->child(i));
        editor->m_category_tick_boxes.at(i)->setChecked(true);
    }

    // Rule one: the whole attempt at 50 % or more passes. Rule two, made and removed again before the
    // save. Rule three: full marks in writing give a distinction, with a note.
    const auto choose = [&](int row, int column, zv_table_edit_combo& editor_of, const QString& text) {
        // The combo pointer is read only after the click on the cell, which is why the whole
        // holder is passed by reference and not the pointer.
        click(rules, row, column);
        QVERIFY(editor_of.combo);
        const int index = editor_of.combo->findText(text);
        QVERIFY2(index >= 0, qPrintable(text));
        editor_of.combo->setCurrentIndex(index);
    };
    // The check stands before setValue because a failed QVERIFY returns from the lambda, so a
    // missing spin box is never dereferenced.
    const auto threshold = [&](int row, int value) {
        click(rules, row, 6);
        QVERIFY(editor->m_rule_number_combo.spin);
        editor->m_rule_number_combo.spin->setValue(value);
    };
    tick(rules, 0, Qt::Checked);
    choose(0, 5, editor->m_rule_comparison_combo, "is at least");
    threshold(0, 50);
    choose(0, 7, editor->m_rule_level_combo, "Pass");
    tick(rules, 1, Qt::Checked);
    choose(1, 7, editor->m_rule_level_combo, "Not yet");
    tick(rules, 2, Qt::Checked);
    choose(2, 4, editor->m_rule_category_combo, "Writing");
    choose(2, 5, editor->m_rule_comparison_combo, "is at least");
    // Only the second screen is in Writing, so 100 is reached just when its button was chosen.
    threshold(2, 100);
    choose(2, 7, editor->m_rule_level_combo, "Distinction");
    rules->item(2, 9)->setText("Full marks in writing");
    tick(rules, 1, Qt::Unchecked);
    // Unticking the middle row does not move the rows below it: the third rule is still read from
    // row 2.
    const QString first_rule = rules->item(0, 0)->text();
    const QString third_rule = rules->item(2, 0)->text();
    page->save_button_slot();
    QTRY_COMPARE_WITH_TIMEOUT(saved().get_string("pass_rules.rule_list"), first_rule + "," + third_rule,
                              k_wait);
    // The station can hold the new record before the page has heard back, so the page's own list
    // of sent changes must empty too.
    QTRY_VERIFY_WITH_TIMEOUT(page->in_flight().isEmpty(), k_wait);
    const zv_string record = saved();
    QCOMPARE(record.get_string("zvcats.cat_list"), reading + "," + writing);
    QCOMPARE(record.get_string("zvcats." + reading + ".s_list"), screens.at(0));
    QCOMPARE(record.get_string("zvcats." + writing + ".s_list"), screens.at(1));
    QCOMPARE(record.get_string("pass_rules." + third_rule + ".cat"), writing);

    // Published by the real build program from what the station saved.
    QFile case_start(QStringLiteral(ZV_SOURCE_DIR "/tests/build/cases/export_rules/start.txt"));
    // The case file supplies the rest of the start message; the two screen records, the content
    // record and the publish type are replaced in it.
    QVERIFY(case_start.open(QIODevice::ReadOnly));
    zv_string start(QString::fromUtf8(case_start.readAll()).trimmed());
    start.set("zv_all_files", m_station.record("content_edit", screens.at(0)) + "zvv66qk" +
                                  m_station.record("content_edit", screens.at(1)));
    start.set("zv_content_record", record.m_text);
    // A preview of the whole content: its built files hold the screen data.
    start.set("publish_type", QString::number(pub_preview_content));
    build_harness build(QStringLiteral(ZV_SOURCE_DIR "/tests/build/templates"));
    build.start();
    // The start command is sent only once the program has reported itself ready.
    QVERIFY(build.wait_for("build_ready", 20000));
    build.send("<cmd>start</cmd>" + start.m_text);
    QVERIFY(build.wait_for("build_finished", 60000));
    zv_string screens_info;
    for (const auto& file : build_harness::files_of(*build.last("build_finished")))
        if (file.first == "screens_info")
            screens_info = zv_string(QString::fromUtf8(file.second));
    QVERIFY(!screens_info.is_empty());
    // An exit code of 0 within the time limit shows that the program closed down in order after
    // its work.
    build.send("<cmd>close_down</cmd>");
    QCOMPARE(build.wait_exit(20000), 0);

    // Marked from the built screen data: both rules apply, both categories are counted.
    struct s_case
    {
        bool first;
        bool second;
        QString level;
        QString note;
    };
    // One chosen screen of two is 50 %, which just meets "is at least 50", so (true, false) gives
    // level 2. (false, true) meets that rule as well, but full marks in Writing raise it to 3 with
    // the note. With neither chosen no rule applies, and level 1 remains.
    for (const s_case& c :
         {s_case{true, true, "3", "Full marks in writing"}, s_case{true, false, "2", ""},
          s_case{false, true, "3", "Full marks in writing"}, s_case{false, false, "1", ""}}) {
        const zv_string data(attempt(c.first, c.second));
        zv_exam_calc engine(nullptr);
        s_individual_result marked;
        // The record part fills the result first; the screen data and the answers are then put in
        // before calc_result, which works from them.
        engine.populate_result(marked, data.get_string("record"));
        marked.screens_info = screens_info;
        marked.result = zv_string(data.get_string("result"));
        engine.calc_result(false, marked, s_user_details());
        // Names the attempt in a failure message, for example "10" for the first screen alone.
        const QString label = QString::number(c.first) + QString::number(c.second);
        QVERIFY2(marked.final_result.get_string("pass_level") == c.level,
                 qPrintable(label + " " + marked.final_result.get_string("pass_level")));
        QCOMPARE(marked.final_result.get_string("custom_result_note"), c.note);
        const QString categories = marked.final_result.get_string("categories");
        // Both ids are expected even for the attempt that scored nothing: a category with 0 marks
        // is still listed.
        QVERIFY2(categories.contains(reading) && categories.contains(writing), qPrintable(categories));
    }
}

QTEST_MAIN(test_edit_rules_publish)
#include "test_edit_rules_publish.moc"
