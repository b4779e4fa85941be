// The editor's options, rules and categories inside a real content page of a real view on the personal
// database: edits saved through the page's queue come back through the local feed into the editor's
// record and tables, and changes of the shown record from the feed reach the editor's panels only as
// far as the tree shows the next version, with nothing queued again.
#include "../common/zv_station_view.h"
#include "../common/zv_test_home.h"
#include "zv_check_box.h"
#include "zv_connect.h"
#include "zv_dock.h"
#include "zv_edit.h"
#include "zv_modal.h"
#include "zv_page_content.h"
#include "zv_password_store.h"
#include "zv_screen_tree.h"
#include "zv_table.h"
#include "zv_tree_item.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

#include <memory>

namespace {

// Puts the value between an opening and a closing tag, with no escaping, so callers hand in text
// that is already in its stored form. Nested calls build groups, as a category inside a category
// list.
QString item(const QString& tag, const QString& value)
{
    return "<" + tag + ">" + value + "</" + tag + ">";
}

// One feed entry of the content_records table: the tags in order with their new values.
QString entry(const QString& zvid, const QList<QPair<QString, QString>>& values)
{
    // Every changed name goes into two places: the list of tags, which keeps the caller's order,
    // and the data, where the value stands under that same name. For "cuid" with "zz9" the list
    // holds one tag and the data holds zz9 under cuid.
    QString tags;
    zv_string data;
    for (const auto& value : values) {
        tags += item("tag", value.first);
        data.set(value.first, value.second);
    }
    return item("zvid", zvid) + item("tags_changed", tags) + item("data_changed", data.m_text);
}

} // namespace

// All slots work on one page, one editor and one personal database, so what one slot saves is
// there for the next. QObject has to stay the first base class, because moc requires it.
class test_edit_feed : public QObject, zv_page_test
{
    Q_OBJECT

private slots:
    // Runs once before the slots; if a check in here fails, Qt Test runs none of them. The id of
    // the sample record is read from the first cell of the found table, which needs a row by then.
    void initTestCase()
    {
        QVERIFY(set_up());
        zv_answer_every_question_yes();
        m_local = open_personal<zv_page_content>("page_content");
        m_page = m_local.page;
        QVERIFY(m_page && m_page->m_edit);
        m_sample = m_page->m_found_table->item(0, 0)->text();
    }
    // The client is replaced by an empty one while the modal handler is still set, so a question
    // asked on the way out still gets its answer. m_page must not be used after this.
    void cleanupTestCase()
    {
        m_local = {};
        zv_modal::set_handler(nullptr);
    }
    // Runs before each slot and again before each data row. It shows the sample record anew but
    // does not put its stored values back.
    void init()
    {
        m_page->view_button_slot(m_sample);
        m_page->m_tabs->setCurrentIndex(3);
    }

    // Has to stay ahead of the slot below, which expects the ticked cheat button and the renamed
    // category saved here. Qt Test runs slots in the order of their declaration.
    void saves_options_rules_and_categories_through_the_page();
    void shows_the_stored_values_again_after_a_no();
    void feeds_the_shown_records_options_data();
    void feeds_the_shown_records_options();
    void feeds_tables_versions_and_unique_id();
    void copies_a_lenders_pass_rules_into_the_tables();

private:
    zv_edit* editor() { return m_page->m_edit; }
    // The row of the next version, whose children are its screens. It is looked up on every call
    // because a feed can build the tree again, which would leave a kept pointer dangling.
    QTreeWidgetItem* next() { return editor()->m_tree->topLevelItem(0); }
    // Hands one change of one record straight to the page, without queueing or saving anything in
    // the test. The table names and the entries are parallel lists, here of one element each.
    void feed(const QString& zvid, const QList<QPair<QString, QString>>& values)
    {
        m_page->update_data({"content_records"}, {entry(zvid, values)});
    }

    // m_page points into what this client holds, so the two are set together and the client has to
    // live as long as the page is used.
    zv_page_client<zv_page_content> m_local;
    zv_page_content* m_page = nullptr;
    QString m_sample;
};

void test_edit_feed::saves_options_rules_and_categories_through_the_page()
{
    zv_edit* e = editor();
    QVERIFY(!e->m_version_read_only);
    e->m_control_cheat_button.m_check_box->setChecked(true);
    e->m_rules_table->item(0, 1)->setCheckState(Qt::Checked);
    // Setting a check state in code changes the cell but sends no cellClicked, which the table
    // view emits for mouse clicks only. The test therefore sends it by hand, after the new state
    // is in place.
    emit e->m_rules_table->cellClicked(0, 1);
    // Read only after the click, since a row without a ticked rule has an empty id cell.
    const QString rule = e->m_rules_table->item(0, 0)->text();
    e->m_categories_table->item(0, 1)->setCheckState(Qt::Checked);
    emit e->m_categories_table->cellClicked(0, 1);
    const QString category = e->m_categories_table->item(0, 0)->text();
    e->m_categories_table->item(0, 1)->setText("Grammar & spelling");
    // A second rule removed again before the save: the first, unsaved, stays whole.
    e->m_rules_table->item(1, 1)->setCheckState(Qt::Checked);
    // The signal is sent for both the tick and its removal, so the second rule really enters the
    // editor's data and has to be taken out again.
    emit e->m_rules_table->cellClicked(1, 1);
    e->m_rules_table->item(1, 1)->setCheckState(Qt::Unchecked);
    emit e->m_rules_table->cellClicked(1, 1);
    QVERIFY(!m_page->changes().isEmpty());

    m_page->save_button_slot();
    QVERIFY(m_page->changes().isEmpty());
    // Reads the record from the connection's store and not from the page, so the checks below see
    // what was saved and not what the editor still holds.
    const zv_string stored(m_local.connection->m_content_records->get_record(m_sample));
    QCOMPARE(stored.get_string("options_and_buttons.cheat_button"), QString("1"));
    // The list equals the one id exactly: the second rule, ticked and unticked, left neither its
    // id nor a separator behind.
    QCOMPARE(stored.get_string("pass_rules.rule_list"), rule);
    QVERIFY(!stored.get_string("pass_rules." + rule).isEmpty());
    QCOMPARE(stored.get_string("zvcats.cat_list"), category);
    // The typed ampersand is stored as its entity, escaped once. The table check further down
    // shows the plain character again.
    QCOMPARE(stored.get_string("zvcats." + category + ".cat_name"), QString("Grammar &amp; spelling"));
    // The feed brought it all back into the editor's record and tables.
    QCOMPARE(e->m_content_record.get_string("zvcats." + category + ".cat_name"),
             QString("Grammar &amp; spelling"));
    QCOMPARE(e->m_rules_table->item(0, 0)->text(), rule);
    QCOMPARE(e->m_rules_table->item(1, 1)->checkState(), Qt::Unchecked);
    QCOMPARE(e->m_categories_table->item(0, 1)->text(), QString("Grammar & spelling"));
    QCOMPARE(e->m_category_tick_boxes.size(), 1);
    QVERIFY(e->m_control_cheat_button.m_check_box->isChecked());
}

void test_edit_feed::shows_the_stored_values_again_after_a_no()
{
    zv_edit* e = editor();
    // Holds only because the slot before saved the tick; unticking it below is then a real change
    // that a No has to take back.
    QVERIFY(e->m_control_cheat_button.m_check_box->isChecked());
    e->m_control_cheat_button.m_check_box->setChecked(false);
    e->m_categories_table->item(0, 1)->setText("Renamed");
    e->m_rules_table->item(1, 1)->setCheckState(Qt::Checked);
    emit e->m_rules_table->cellClicked(1, 1);
    QVERIFY(!m_page->changes().isEmpty());
    // For this one question the handler answers No, which discards the queued changes.
    zv_modal::set_handler([](const s_modal_request&) {
        s_modal_answer answer;
        answer.button = QMessageBox::No;
        return answer;
    });
    m_page->check_for_save(true);
    // Yes is put back before the first check, because a failing QVERIFY leaves the function at
    // once and the No would then answer the questions of later slots.
    zv_modal::set_handler([](const s_modal_request&) {
        s_modal_answer answer;
        answer.button = QMessageBox::Yes;
        return answer;
    });
    QVERIFY(m_page->changes().isEmpty());
    QVERIFY(e->m_control_cheat_button.m_check_box->isChecked());
    QCOMPARE(e->m_categories_table->item(0, 1)->text(), QString("Grammar & spelling"));
    QCOMPARE(e->m_rules_table->item(1, 1)->checkState(), Qt::Unchecked);
    // The id cell is checked besides the tick, since a discarded rule must not leave its id in the
    // row.
    QVERIFY(e->m_rules_table->item(1, 0)->text().isEmpty());
}

// Qt Test calls this for the slot of the same name without "_data". In "expected", the unchanged
// state reads "-+++-0"; "forward only" turns it into "-00+-0", as the unfinished menu and raise
// issue lose their ticks and are disabled.
void test_edit_feed::feeds_the_shown_records_options_data()
{
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("value");
    // Mark, unfinished menu, raise issue, custom template shown, all screens, random number; "+" on,
    // "-" off, "0" off and disabled.
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("show_ticks");
    QTest::newRow("mark, version row") << "version"
                                       << "options_and_buttons.mark_button"
                                       << "1"
                                       << "++++-0" << true;
    QTest::newRow("mark, screen row") << "screen"
                                      << "options_and_buttons.mark_button"
                                      << "1"
                                      << "++++-0" << true;
    // The same feed as in the two rows above, but with no tree row selected the mark button's box
    // stays unticked.
    QTest::newRow("mark, nothing selected") << "none"
                                            << "options_and_buttons.mark_button"
                                            << "1"
                                            << "-+++-0" << true;
    QTest::newRow("forward only") << "version"
                                  << "options_and_buttons.forward_only"
                                  << "1"
                                  << "-00+-0" << true;
    QTest::newRow("forward only off") << "version"
                                      << "options_and_buttons.forward_only"
                                      << "0"
                                      << "-+++-0" << true;
    // Raise issue depends on the unfinished menu: with the menu off it becomes unticked and
    // disabled, though its own option is still 1 in the record.
    QTest::newRow("unfinished menu off") << "version"
                                         << "options_and_buttons.show_unfinished_menu"
                                         << "0"
                                         << "--0+-0" << true;
    // An emptied option counts as on; only the "0" of the next row turns the ticks off.
    QTest::newRow("ticks emptied") << "version"
                                   << "options_and_buttons.show_ticks"
                                   << ""
                                   << "-+++-0" << true;
    QTest::newRow("ticks off") << "version"
                               << "options_and_buttons.show_ticks"
                               << "0"
                               << "-+++-0" << false;
    QTest::newRow("template 1") << "version"
                                << "options_and_buttons.results_template"
                                << "1"
                                << "-++--0" << true;
    // On the personal database the selection box stays disabled, and with it the number.
    QTest::newRow("random selection") << "version"
                                      << "screen_selection_type"
                                      << "1"
                                      << "-++++0" << true;
    // Unlike the mark button, the selection type reaches its radio button only while the version
    // row is selected, so with a screen row the fifth sign stays "-".
    QTest::newRow("random selection, screen row") << "screen"
                                                  << "screen_selection_type"
                                                  << "1"
                                                  << "-+++-0" << true;
    QTest::newRow("adaptive selection") << "version"
                                        << "screen_selection_type"
                                        << "2"
                                        << "-+++-0" << true;
}

void test_edit_feed::feeds_the_shown_records_options()
{
    QFETCH(QString, select);
    QFETCH(QString, tag);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QFETCH(bool, show_ticks);
    zv_edit* e = editor();
    // The record this change lands on holds the unfinished menu and the raise-issue option ticked.
    feed(m_sample, {{"options_and_buttons", item("visual_style", "0")}, {"screen_selection_type", "0"}});
    // These single options come in a feed of their own after the whole group, because the group's
    // value would otherwise take their place.
    feed(m_sample, {{"options_and_buttons.show_unfinished_menu", "1"},
                    {"options_and_buttons.raise_issue_option", "1"},
                    {"options_and_buttons.forward_only", "0"},
                    {"random_select_number", "6"}});
    // ... shown from the start, with the random selection off.
    m_page->view_button_slot(m_sample);
    // Created after the feeds that prepare the record, so it counts only what the row's own change
    // causes.
    QSignalSpy changes(e, &zv_edit::add_change_to_content_record_queue);
    // "version" needs no branch: it keeps the selection that showing the record has left.
    if (select == "screen")
        e->m_tree->setCurrentItem(next()->child(0));
    else if (select == "none")
        e->m_tree->clearSelection();
    feed(m_sample, {{tag, value}});
    // Both the page's and the editor's record must take the value in every row, even where the
    // panels do not follow. With "none" the record says 1 while the box stays unticked.
    QCOMPARE(m_page->m_content_records.at(m_page->m_shown_record).record.get_string(tag), value);
    QCOMPARE(e->m_content_record.get_string(tag), value);
    QString shown;
    for (const zv_widget* field :
         {&e->m_control_mark_button, &e->m_control_unfinished_menu, &e->m_control_raise_issue_option}) {
        const bool on = field->m_check_box->isChecked();
        // A disabled box that is still ticked gives "!", which no row expects, so a field that is
        // disabled without losing its tick fails the comparison.
        shown += !field->m_check_box->isEnabled() ? (on ? "!" : "0") : on ? "+" : "-";
    }
    // isHidden looks at the widget's own state; isVisible would also be false when only a parent,
    // such as a tab page, is not showing.
    shown += e->m_custom_results_template->isHidden() ? "-" : "+";
    shown += e->m_randomly_select_screens.m_radio_button->isChecked() ? "+" : "-";
    shown += !e->m_random_select_number.m_spin_box->isEnabled()   ? "0"
             : e->m_random_select_number.m_spin_box->value() == 6 ? "+"
                                                                  : "-";
    QCOMPARE(shown, expected);
    QCOMPARE(e->m_show_ticks, show_ticks);
    QCOMPARE(changes.size(), 0);
    QVERIFY(m_page->changes().isEmpty());
}

void test_edit_feed::feeds_tables_versions_and_unique_id()
{
    zv_edit* e = editor();
    QSignalSpy changes(e, &zv_edit::add_change_to_content_record_queue);
    const QString cats =
        item("cat_list", "cat-1") +
        item("cat-1", item("cat_name", "Verbs") + item("cat_type", "0") + item("s_list", ""));
    // The whole group arrives at once, with its list and its one category, so the table and the
    // tick boxes are filled from this single feed.
    feed(m_sample, {{"zvcats", cats}});
    QCOMPARE(e->m_categories_table->item(0, 1)->text(), QString("Verbs"));
    QCOMPARE(e->m_category_tick_boxes.size(), 1);
    // A screen list alone leaves the table as it is and ticks the boxes of the current screen.
    e->m_categories_table->item(0, 1)->setToolTip("marked");
    // The screen has to be current before the feed, since the tick boxes speak of the current
    // screen and the list below names exactly this one.
    e->m_tree->setCurrentItem(next()->child(0));
    feed(m_sample, {{"zvcats.cat-1.s_list", static_cast<zv_tree_item*>(next()->child(0))->m_id}});
    // No fed value carries a tooltip, so a cell made anew would have lost it.
    QCOMPARE(e->m_categories_table->item(0, 1)->toolTip(), QString("marked"));
    QVERIFY(e->m_category_tick_boxes.first()->isChecked());
    // Rules follow their group.
    feed(m_sample,
         {{"pass_rules", item("rule_list", "r-x") + item("r-x", item("cat", "cat-1") + item("comp", "2"))}});
    QCOMPARE(e->m_rules_table->item(0, 0)->text(), QString("r-x"));
    // The rule holds only the id cat-1; its row shows the name of that category, so the categories
    // have to be there before the rules.
    QCOMPARE(e->m_rules_table->item(0, 4)->text(), QString("Verbs"));

    // The unique id reaches the line edit and every screen's reference text.
    feed(m_sample, {{"cuid", "zz9"}});
    QCOMPARE(e->m_cuid.m_line_edit->text(), QString("zz9"));
    QVERIFY(e->version_entry(-1)->screens.first()->m_screen_reference.startsWith("zz9 "));

    // The random screen order follows the feed, and a refill from the working record keeps it.
    for (const char* value : {"1", "0", "1"}) {
        // Going through 1, 0 and 1 turns the box both ways whatever it showed before, and ends on
        // 1 for the check after the refill.
        feed(m_sample, {{"options_and_buttons.random_order", value}});
        QCOMPARE(e->m_random_screen_order.m_check_box->isChecked(), QByteArray(value) == "1");
    }
    e->refill_version_settings();
    QVERIFY(e->m_random_screen_order.m_check_box->isChecked());

    // A record that is not shown changes nothing in the editor.
    feed("c-other", {{"options_and_buttons.mark_button", "1"}});
    QVERIFY(!e->m_control_mark_button.m_check_box->isChecked());

    // A version entry without its instigator changes nothing; one with it builds the tree again.
    e->m_tree->setCurrentItem(next());
    feed(m_sample, {{"version0", item("version_name", "First")}});
    QCOMPARE(e->m_tree->topLevelItemCount(), 1);
    feed(m_sample, {{"current_version", "0"},
                    {"version0", item("version_name", "First") + item("version_file", "f1") +
                                     item("version_instigator", item("in_id", "u"))}});
    // The next version keeps row 0, so the only other version is in row 1, ticked because
    // current_version is 0.
    QCOMPARE(e->m_tree->topLevelItemCount(), 2);
    QCOMPARE(e->m_tree->topLevelItem(1)->checkState(0), Qt::Checked);
    // No version has the number 3, so the tick goes and no other row takes it.
    feed(m_sample, {{"current_version", "3"}});
    QCOMPARE(e->m_tree->topLevelItem(1)->checkState(0), Qt::Unchecked);
    QCOMPARE(changes.size(), 0);
    QVERIFY(m_page->changes().isEmpty());
}

// The tree's "copy_pass_rules" takes the lender's rules and categories: the editor's real tables show
// them from the working record at once, typed text as typed and a pass level's description as typed,
// while the stored record waits for the station; the save stores each once in its stored form.
void test_edit_feed::copies_a_lenders_pass_rules_into_the_tables()
{
    zv_edit* e = editor();
    // A copy, not a reference, so it still holds the old groups when the editor's record is
    // compared with it after the command.
    const zv_string before = e->m_content_record;
    QVERIFY(m_page->changes().isEmpty());
    e->m_pass_rules_source_name = "Lender &amp; Co";
    // Written in the stored form, with entities for the special characters. The rule names its
    // category by the id lc1, which the lender's categories below define, so the two groups belong
    // together.
    const QString rules =
        item("rule_list", "lr1") +
        item("lr1", item("rule_type", "1") + item("cat", "lc1") + item("comp", "1") + item("num", "5") +
                        item("level", "1") + item("text", "Lent &lt;rule&gt; &amp; kept"));
    const QString categories = item("cat_list", "lc1") +
                               item("lc1", item("cat_name", "Nouns &lt;b&gt;") + item("force", "0") +
                                               item("cat_type", "0") + item("s_list", "") + item("text", ""));
    e->m_pass_rules_source = item("name", "Lender") + item("pass_rules", rules) + item("zvcats", categories);
    // The lent rule has level 1, so its row shows this description in column 7. It is only queued
    // here, which shows that the tables are filled with unsaved changes included.
    m_page->add_change_to_queue(m_sample, "pass_category.level_1.result_description", "Pass &amp; more");
    std::unique_ptr<QMenu> menu(e->build_tree_menu(static_cast<zv_tree_item*>(next())));
    QVERIFY(menu && menu->actions().last()->text().endsWith(" Lender & Co"));
    e->dispatch_tree_menu("copy_pass_rules");
    QCOMPARE(e->m_rules_table->item(0, 0)->text(), QString("lr1"));
    QCOMPARE(e->m_rules_table->item(0, 4)->text(), QString("Nouns <b>"));
    QCOMPARE(e->m_rules_table->item(0, 9)->text(), QString("Lent <rule> & kept"));
    QCOMPARE(e->m_rules_table->item(0, 7)->text(), QString("Pass & more"));
    QCOMPARE(e->m_categories_table->item(0, 0)->text(), QString("lc1"));
    QCOMPARE(e->m_categories_table->item(0, 1)->text(), QString("Nouns <b>"));
    QCOMPARE(e->m_content_record.get_string("zvcats"), before.get_string("zvcats"));
    QCOMPARE(e->m_content_record.get_string("pass_rules"), before.get_string("pass_rules"));

    m_page->save_button_slot();
    QVERIFY(m_page->changes().isEmpty());
    const zv_string stored(m_local.connection->m_content_records->get_record(m_sample));
    // The whole group must match character by character: a second escaping, a changed order or a
    // doubled rule would all show here.
    QCOMPARE(stored.get_string("pass_rules"), rules);
    QCOMPARE(stored.get_string("zvcats.lc1.cat_name"), QString("Nouns &lt;b&gt;"));
    QCOMPARE(e->m_categories_table->item(0, 1)->text(), QString("Nouns <b>"));
    QCOMPARE(e->m_rules_table->item(0, 9)->text(), QString("Lent <rule> & kept"));
    // The editor is shared by the slots, so the lender's name is taken away again when this one
    // ends.
    e->m_pass_rules_source_name.clear();
}

// Supplies main with a QApplication, which the widgets need. The moc output is included below the
// class because it defines members of a class declared in this source file.
QTEST_MAIN(test_edit_feed)
#include "test_edit_feed.moc"
