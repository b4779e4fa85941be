// The pass-rules table, the categories table and the category tick boxes of the settings tab,
// offscreen without a page: what a record shows, what each tick, cell editor, typed text and dragged
// row sends, and the working record under removals and repeated ticks before a save.
#include "editor_fixture.h"
#include "zv_check_box.h"
#include "zv_screen_tree.h"
#include "zv_tree_item.h"

#include <QComboBox>
#include <QDataStream>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>

using namespace editor_test;

namespace {

QStringList sent(const QSignalSpy& spy)
{
    QStringList changes;
    for (const QList<QVariant>& change : spy)
        changes << change.at(1).toString() + "=" + change.at(2).toString();
    return changes;
}

QString rule(const QString& fields)
{
    return fields;
}

QString rules(const QStringList& ids, const QString& records)
{
    return item("pass_rules", item("rule_list", ids.join(",")) + records);
}

QString new_rule()
{
    return "<rule_type>0</rule_type><level>0</level><cat>0</cat><comp>0</comp><num>0</num><text></text>";
}

QString levels()
{
    return item("pass_category",
                item("level_1", item("result_description", "Pass") + item("colour", "3")) +
                    item("level_3", item("result_description", "Merit") + item("colour", "2")));
}

QString categories(const QStringList& ids, const QString& records)
{
    return item("zvcats", item("cat_list", ids.join(",")) + records);
}

QString category(const QString& name, int type, const QString& screens, int force = 0,
                 const QString& text = QString())
{
    return item("cat_name", name) + item("force", QString::number(force)) +
           item("cat_type", QString::number(type)) + item("s_list", screens) + item("text", text);
}

QString cell(const QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* it = table->item(row, column);
    return it ? it->text() : QString("(none)");
}

class shown_content
{
public:
    explicit shown_content(const QString& extra, bool live = true, const QString& borrow = QString())
    {
        for (const QString screen : {"s-1", "s-2", "s-3"})
            f.m_table->amend_record(screen_record(screen, "c-1", screen.toUpper()));
        f.log_on(QString(),
                 item("colour_2", item("value", "d62728")) + item("colour_3", item("value", "2ca02c")), live);
        editor().display_versions_and_questions(
            editor_fixture::content("c-1", {"s-1", "s-2", "s-3"}, extra + item("pass_rules_borrow", borrow)));
    }
    zv_edit& editor() { return f.editor(); }
    QTableWidget* rules() { return f.editor().m_rules_table; }
    QTableWidget* cats() { return f.editor().m_categories_table; }
    void click_rules(int row, int column) { emit rules()->cellClicked(row, column); }
    void click_cats(int row, int column) { emit cats()->cellClicked(row, column); }
    void tick_rule(int row, Qt::CheckState state)
    {
        rules()->item(row, 1)->setCheckState(state);
        click_rules(row, 1);
    }
    void tick_cat(int row, Qt::CheckState state)
    {
        cats()->item(row, 1)->setCheckState(state);
        click_cats(row, 1);
    }
    editor_fixture f;
};

// Every cell of a table: its flags and every role it holds, as its stream form writes them.
QStringList table_cells(const QTableWidget* table)
{
    QStringList cells;
    for (int row = 0; row < table->rowCount(); ++row)
        for (int column = 0; column < table->columnCount(); ++column) {
            const QTableWidgetItem* it = table->item(row, column);
            QByteArray bytes;
            if (it) {
                QDataStream out(&bytes, QIODevice::WriteOnly);
                out << int(it->flags()) << *it;
            }
            cells << QString::number(row) + "," + QString::number(column) + ":" + bytes.toHex();
        }
    return cells;
}

const QString three_rules =
    rules({"", "r-a", "", "r-b", "r-c", ""},
          item("r-a", rule(item("rule_type", "1") + item("cat", "cat-x") + item("comp", "3") +
                           item("num", "50") + item("level", "3") + item("text", "Well &amp; done"))) +
              item("r-b", rule(item("rule_type", "0") + item("cat", "cat-gone") + item("num", "abc") +
                               item("level", "0") + item("text", ""))) +
              item("r-c", rule(item("rule_type", "0") + item("cat", "0") + item("comp", "7") +
                               item("num", "25000") + item("level", "6") + item("try_again", "1"))));

QString rules_text_one()
{
    return rules({"r-b"}, item("r-b", rule(item("rule_type", "0") + item("cat", "0") + item("num", "5"))));
}

} // namespace

class test_edit_rules : public QObject
{
    Q_OBJECT

private slots:
    void shows_the_rules_of_a_record();
    void adds_and_removes_rules_by_the_tick();
    void edits_a_rule_in_its_cells();
    void orders_rules_and_keeps_typed_notes();
    void queues_a_note_being_typed_and_takes_it_back_on_escape();
    void keeps_rules_beyond_the_last_row();
    void freezes_borrowed_rules();
    void shows_the_categories_of_a_record();
    void adds_removes_and_edits_categories();
    void puts_selected_screens_into_a_category();
    void refills_both_tables_as_made_anew_data();
    void refills_both_tables_as_made_anew();
};

void test_edit_rules::shows_the_rules_of_a_record()
{
    shown_content c(three_rules + levels() + categories({"cat-x"}, item("cat-x", category("Hard", 2, ""))));
    QTableWidget* table = c.rules();
    QCOMPARE(table->rowCount(), 100);
    QCOMPARE(table->columnCount(), 10);
    // The list's empty parts are passed over: three rule rows, in list order.
    QCOMPARE(cell(table, 0, 0), QString("r-a"));
    QCOMPARE(cell(table, 1, 0), QString("r-b"));
    QCOMPARE(cell(table, 2, 0), QString("r-c"));
    QCOMPARE(table->item(0, 1)->checkState(), Qt::Checked);
    QCOMPARE(cell(table, 0, 2), QString("the score"));
    QCOMPARE(cell(table, 0, 4), QString("Hard"));
    QCOMPARE(table->item(0, 4)->background().color(), QColor("#ffaaaa"));
    QCOMPARE(cell(table, 0, 5), QString("is at least"));
    QCOMPARE(cell(table, 0, 7), QString("Merit"));
    QCOMPARE(table->item(0, 7)->background().color(), QColor("#d62728"));
    QCOMPARE(cell(table, 0, 8), QString("try again unchanged"));
    // A note is shown as typed, never as markup.
    QCOMPARE(cell(table, 0, 9), QString("Well & done"));
    QVERIFY(table->item(0, 9)->flags() & Qt::ItemIsEditable);
    QCOMPARE(cell(table, 1, 4), QString());
    QCOMPARE(cell(table, 1, 5), QString());
    QVERIFY(table->item(1, 5)->toolTip().isEmpty());
    QCOMPARE(cell(table, 1, 6), QString("abc"));
    QCOMPARE(cell(table, 1, 7), QString("no pass level"));
    QCOMPARE(table->item(1, 7)->background().color(), QColor("#ffffff"));
    QCOMPARE(cell(table, 2, 5), QString());
    QCOMPARE(cell(table, 2, 7), QString());
    QCOMPARE(cell(table, 2, 8), QString("offer a try again"));
    // The empty rows: only the tick reacts, the type cell keeps its tooltip.
    QCOMPARE(table->item(3, 1)->checkState(), Qt::Unchecked);
    QCOMPARE(table->item(3, 1)->flags(), Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    QCOMPARE(table->item(99, 2)->flags(), Qt::NoItemFlags);
    QVERIFY(!table->item(99, 2)->toolTip().isEmpty());
    QCOMPARE(table->item(3, 0)->flags(), Qt::NoItemFlags);
    QVERIFY(table->verticalHeader()->sectionsMovable());
}

void test_edit_rules::adds_and_removes_rules_by_the_tick()
{
    shown_content c(rules({"r-a", "r-b"}, item("r-a", new_rule()) + item("r-b", new_rule())));
    QSignalSpy changes(&c.editor(), &zv_edit::add_change_to_content_record_queue);

    // An empty row ticked becomes a new rule with a fresh id, third in the list.
    c.tick_rule(2, Qt::Checked);
    const QString added = cell(c.rules(), 2, 0);
    QVERIFY(QRegularExpression("^rule-[0-9a-f]{8}-[0-9a-f-]{27}$").match(added).hasMatch());
    QCOMPARE(sent(changes), QStringList({"pass_rules." + added + "=" + new_rule(),
                                         "pass_rules.rule_list=r-a,r-b," + added}));
    QCOMPARE(cell(c.rules(), 2, 1), QString("If"));
    QCOMPARE(cell(c.rules(), 2, 2), QString("the percentage"));
    QCOMPARE(cell(c.rules(), 2, 4), QString("all categories"));
    QCOMPARE(cell(c.rules(), 2, 6), QString("0"));
    QCOMPARE(cell(c.rules(), 2, 7), QString("no pass level"));
    QVERIFY(c.rules()->item(2, 9)->flags() & Qt::ItemIsEditable);

    // A row far below the rules joins the list after them.
    changes.clear();
    c.tick_rule(50, Qt::Checked);
    const QString far = cell(c.rules(), 50, 0);
    QCOMPARE(sent(changes).last(), "pass_rules.rule_list=r-a,r-b," + added + "," + far);

    // A click beside the tick sends the order again and nothing else.
    changes.clear();
    c.click_rules(0, 1);
    QCOMPARE(sent(changes), QStringList({"pass_rules.rule_list=r-a,r-b," + added + "," + far}));

    // Removing two rules before any save keeps every other rule, the unsaved ones included, whole.
    changes.clear();
    c.tick_rule(0, Qt::Unchecked);
    c.tick_rule(2, Qt::Unchecked);
    QCOMPARE(cell(c.rules(), 2, 2), QString());
    QCOMPARE(c.rules()->item(2, 1)->flags(), Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    QCOMPARE(changes.size(), 4);
    const zv_string group(changes.at(2).at(2).toString());
    QVERIFY(group.get_string("r-a").isEmpty());
    QVERIFY(group.get_string(added).isEmpty());
    QCOMPARE(group.get_string(far), new_rule());
    QCOMPARE(group.get_string("r-b"), new_rule());
    QCOMPARE(sent(changes).last(), "pass_rules.rule_list=r-b," + far);
    // Every id the list names keeps its record in the group.
    for (const QString& id : QString("r-b," + far).split(","))
        QVERIFY(!group.get_string(id).isEmpty());

    // Ticked again, the row comes back under the same id.
    changes.clear();
    c.tick_rule(2, Qt::Checked);
    QCOMPARE(sent(changes).first(), "pass_rules." + added + "=" + new_rule());
}

void test_edit_rules::edits_a_rule_in_its_cells()
{
    shown_content c(three_rules + levels() +
                    categories({"cat-x", "cat-y"}, item("cat-x", category("Hard", 2, "")) +
                                                       item("cat-y", category("Easy", 0, ""))));
    zv_edit& editor = c.editor();
    QSignalSpy changes(&editor, &zv_edit::add_change_to_content_record_queue);

    // The type of a score rule: both types offered, the score chosen, the list open.
    c.click_rules(0, 2);
    QComboBox* type = editor.m_rule_type_combo.combo;
    QVERIFY(type);
    QCOMPARE(type->count(), 2);
    QCOMPARE(type->currentIndex(), 1);
    QCOMPARE(c.rules()->cellWidget(0, 2), type);
    type->setCurrentIndex(1);
    QCOMPARE(changes.size(), 0);
    type->setCurrentIndex(0);
    QCOMPARE(sent(changes), QStringList({"pass_rules.r-a.rule_type=0"}));
    QCOMPARE(cell(c.rules(), 0, 2), QString("the percentage"));
    QTRY_VERIFY_WITH_TIMEOUT(!c.rules()->cellWidget(0, 2), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!editor.m_rule_type_combo.combo, 20000);

    // Categories of type 2 are not offered; a deleted category starts on all categories.
    c.click_rules(1, 4);
    QComboBox* scope = editor.m_rule_category_combo.combo;
    QCOMPARE(scope->count(), 2);
    QCOMPARE(scope->itemText(1), QString("Easy"));
    QCOMPARE(scope->currentIndex(), 0);

    // The level: only named levels; an unknown text selects nothing; none turns the cell white.
    changes.clear();
    c.click_rules(2, 7);
    QComboBox* level = editor.m_rule_level_combo.combo;
    QVERIFY(!scope || !c.rules()->cellWidget(1, 4));
    QCOMPARE(level->count(), 3);
    QCOMPARE(level->currentIndex(), -1);
    level->setCurrentIndex(2);
    QCOMPARE(sent(changes), QStringList({"pass_rules.r-c.level=3"}));
    QCOMPARE(cell(c.rules(), 2, 7), QString("Merit"));
    QCOMPARE(c.rules()->item(2, 7)->background().color(), QColor("#d62728"));

    // The comparison's tooltip follows the symbol chosen.
    c.click_rules(2, 5);
    editor.m_rule_comparison_combo.combo->setCurrentIndex(4);
    QCOMPARE(sent(changes).last(), QString("pass_rules.r-c.comp=4"));
    QVERIFY(c.rules()->item(2, 5)->toolTip().contains("exactly"));

    // The threshold: a text that is no number opens at 0, one beyond the range at the limit, quietly. A
    // percentage is bounded to what a share can be; a score to the wider range.
    c.click_rules(0, 2);
    editor.m_rule_type_combo.combo->setCurrentIndex(1);
    c.click_rules(0, 6);
    changes.clear();
    QCOMPARE(editor.m_rule_number_combo.spin->minimum(), -2000);
    QCOMPARE(editor.m_rule_number_combo.spin->maximum(), 10000);
    c.click_rules(1, 6);
    QCOMPARE(editor.m_rule_number_combo.spin->value(), 0);
    c.click_rules(2, 6);
    QSpinBox* number = editor.m_rule_number_combo.spin;
    QCOMPARE(number->minimum(), 0);
    QCOMPARE(number->value(), 100);
    QCOMPARE(changes.size(), 0);
    number->stepDown();
    number->stepDown();
    QCOMPARE(sent(changes), QStringList({"pass_rules.r-c.num=99", "pass_rules.r-c.num=98"}));
    QCOMPARE(cell(c.rules(), 2, 6), QString("98"));
    // It stays until the next click, which removes it and places nothing in a cell without flags.
    QTest::qWait(300);
    QVERIFY(c.rules()->cellWidget(2, 6));
    c.click_rules(2, 0);
    QVERIFY(!editor.m_rule_number_combo.spin || !c.rules()->cellWidget(2, 6));
    QCOMPARE(editor.m_rule_number_combo.row, -1);

    // On the personal database the try-again cell opens nothing, and its tool tip and the Advanced
    // tab's Try again box say why; on a station they do not.
    const QString why = editor.m_texts.get_string("rule_try_again_personal_tooltip");
    QVERIFY(!why.isEmpty());
    QVERIFY(!c.rules()->item(0, 8)->toolTip().contains(why));
    shown_content local(three_rules, false);
    emit local.rules()->cellClicked(0, 8);
    QVERIFY(!local.editor().m_rule_try_again_combo.combo);
    QVERIFY2(local.rules()->item(0, 8)->toolTip().contains(why),
             qPrintable(local.rules()->item(0, 8)->toolTip()));
    local.tick_rule(5, Qt::Checked);
    QCOMPARE(cell(local.rules(), 5, 8), QString("try again unchanged"));
    QVERIFY(local.rules()->item(5, 8)->toolTip().startsWith(
        "The rule leaves the offer of a try again as it is."));
    QVERIFY(local.rules()->item(5, 8)->toolTip().contains(why));
    QWidget* box = local.editor().m_try_again_group_box.control();
    QVERIFY(box && !box->isEnabled());
    QVERIFY2(box->toolTip().contains("personal database"), qPrintable(box->toolTip()));
}

// A note typed in its open editor is queued a typing pause after the first key, before any Enter; Escape
// queues the note the cell shows again.
void test_edit_rules::queues_a_note_being_typed_and_takes_it_back_on_escape()
{
    shown_content c(three_rules);
    QSignalSpy changes(&c.editor(), &zv_edit::add_change_to_content_record_queue);
    QTableWidget* rules = c.rules();
    rules->setCurrentCell(1, 9);
    rules->editItem(rules->item(1, 9));
    auto* line = qobject_cast<QLineEdit*>(rules->indexWidget(rules->model()->index(1, 9)));
    QVERIFY(line);
    QTest::keyClicks(line, "Late <b>");
    QTRY_COMPARE_WITH_TIMEOUT(sent(changes), QStringList({"pass_rules.r-b.text=Late &lt;b&gt;"}), 20000);
    QCOMPARE(rules->indexWidget(rules->model()->index(1, 9)), line);
    QTest::keyClick(line, Qt::Key_Escape);
    QCOMPARE(sent(changes).last(), QString("pass_rules.r-b.text="));
    QCOMPARE(cell(rules, 1, 9), QString());
}

void test_edit_rules::orders_rules_and_keeps_typed_notes()
{
    shown_content c(three_rules);
    QSignalSpy changes(&c.editor(), &zv_edit::add_change_to_content_record_queue);
    // The third rule dragged above the first.
    c.rules()->verticalHeader()->moveSection(2, 0);
    QCOMPARE(sent(changes), QStringList({"pass_rules.rule_list=r-c,r-a,r-b"}));
    QCOMPARE(c.rules()->verticalHeader()->visualIndex(2), 0);

    // A note is sent simplified and in its stored form; the cell keeps what was typed.
    changes.clear();
    c.rules()->item(1, 9)->setText("  Try  <b>again</b> ");
    QCOMPARE(sent(changes), QStringList({"pass_rules.r-b.text=Try &lt;b&gt;again&lt;/b&gt;"}));
    QCOMPARE(cell(c.rules(), 1, 9), QString("  Try  <b>again</b> "));

    // Filling the table again sends nothing and puts every row back in its place.
    changes.clear();
    c.editor().display_pass_rules(c.editor().m_content_record.m_text, false);
    QCOMPARE(changes.size(), 0);
    QCOMPARE(c.rules()->verticalHeader()->visualIndex(2), 2);
}

void test_edit_rules::keeps_rules_beyond_the_last_row()
{
    QStringList ids;
    QString records;
    for (int i = 0; i < 102; ++i) {
        ids << "r-" + QString::number(i);
        records += item(ids.last(), new_rule());
    }
    shown_content c(rules(ids, records));
    QCOMPARE(cell(c.rules(), 99, 0), QString("r-99"));
    QSignalSpy changes(&c.editor(), &zv_edit::add_change_to_content_record_queue);
    c.tick_rule(0, Qt::Unchecked);
    QStringList expected = ids.mid(1);
    QCOMPARE(sent(changes).last(), "pass_rules.rule_list=" + expected.join(","));
}

void test_edit_rules::freezes_borrowed_rules()
{
    shown_content c(three_rules + categories({"cat-x"}, item("cat-x", category("Hard", 0, "s-1"))), true,
                    "c-lender");
    QSignalSpy changes(&c.editor(), &zv_edit::add_change_to_content_record_queue);
    QVERIFY(!c.rules()->verticalHeader()->sectionsMovable());
    QVERIFY(!c.cats()->verticalHeader()->sectionsMovable());
    for (int column = 0; column < 10; ++column) {
        QCOMPARE(c.rules()->item(0, column)->flags(), Qt::NoItemFlags);
        QCOMPARE(c.rules()->item(5, column)->flags(), Qt::NoItemFlags);
    }
    c.tick_rule(5, Qt::Checked);
    c.click_rules(0, 2);
    c.tick_cat(5, Qt::Checked);
    c.click_cats(0, 4);
    QVERIFY(!c.editor().m_rule_type_combo.combo);
    QVERIFY(!c.editor().m_cat_force_select_combo.spin);
    QCOMPARE(changes.size(), 0);
    // A category's screens are still highlighted.
    c.click_cats(0, 1);
    QCOMPARE(c.editor().m_tree->topLevelItem(0)->child(0)->background(0).color(), QColor("#ddddff"));
}

void test_edit_rules::shows_the_categories_of_a_record()
{
    shown_content c(categories({"c-a", "", "c-b", "c-none"},
                               item("c-a", category("A &amp; B", 1, "s-1,gone,s-3", 3, "Text")) +
                                   item("c-b", category("Second", 2, "", 7)) +
                                   item("c-hidden", category("Not listed", 0, ""))));
    QTableWidget* table = c.cats();
    QCOMPARE(cell(table, 0, 0), QString("c-a"));
    QCOMPARE(cell(table, 0, 1), QString("A & B"));
    QCOMPARE(table->item(0, 1)->checkState(), Qt::Checked);
    QCOMPARE(cell(table, 0, 2), QString("Not for selection"));
    QVERIFY(!table->item(0, 2)->toolTip().isEmpty());
    QCOMPARE(cell(table, 0, 3), QString("2"));
    QCOMPARE(cell(table, 0, 4), QString("3"));
    // Type 1 fixes the force, type 2 the text; both still show their values.
    QCOMPARE(table->item(0, 4)->flags(), Qt::NoItemFlags);
    QVERIFY(table->item(0, 5)->flags() & Qt::ItemIsEditable);
    QCOMPARE(table->item(1, 4)->flags(), Qt::ItemIsEnabled);
    QCOMPARE(table->item(1, 5)->flags(), Qt::NoItemFlags);
    // An id without a record is a category with nothing in it.
    QCOMPARE(cell(table, 2, 0), QString("c-none"));
    QCOMPARE(cell(table, 2, 1), QString());
    QCOMPARE(cell(table, 2, 4), QString("0"));
    QCOMPARE(table->item(3, 1)->checkState(), Qt::Unchecked);
    QCOMPARE(table->item(3, 1)->flags(), Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    // One box a category with a record, after the tick boxes' stretch is rebuilt.
    QCOMPARE(c.editor().m_category_tick_boxes.size(), 2);
    QCOMPARE(c.editor().m_category_tick_boxes.at(0)->text(), QString("A & B"));
    QCOMPARE(c.editor().m_category_tick_boxes.at(1)->id(), QString("c-b"));
}

void test_edit_rules::adds_removes_and_edits_categories()
{
    shown_content c(categories({"c-a", "c-b"}, item("c-a", category("First", 0, "s-1", 3)) +
                                                   item("c-b", category("Second", 0, ""))) +
                    rules({"r-a"}, item("r-a", item("cat", "c-a"))));
    zv_edit& editor = c.editor();
    QSignalSpy changes(&editor, &zv_edit::add_change_to_content_record_queue);
    const QString fresh = "<cat_name>New category</cat_name><force>0</force><cat_type>0</cat_type>"
                          "<s_list></s_list><text></text>";

    c.tick_cat(2, Qt::Checked);
    const QString added = cell(c.cats(), 2, 0);
    QVERIFY(added.startsWith("cat-"));
    QCOMPARE(sent(changes),
             QStringList({"zvcats." + added + "=" + fresh, "zvcats.cat_list=c-a,c-b," + added}));
    QCOMPARE(cell(c.cats(), 2, 1), QString("New category"));
    QCOMPARE(cell(c.cats(), 2, 2), QString("Standard"));

    // The name typed with blanks, in its stored form; set back to the stored name, it is sent again.
    changes.clear();
    c.cats()->item(0, 1)->setText("  A  <b> ");
    c.cats()->item(0, 1)->setText("First");
    c.cats()->item(0, 1)->setText("First ");
    QCOMPARE(sent(changes), QStringList({"zvcats.c-a.cat_name=A &lt;b&gt;", "zvcats.c-a.cat_name=First"}));

    // Type 1 fixes the force cell; the force's spin box sends every step.
    changes.clear();
    c.click_cats(0, 2);
    editor.m_cat_type_combo.combo->setCurrentIndex(1);
    QCOMPARE(sent(changes), QStringList({"zvcats.c-a.cat_type=1"}));
    QCOMPARE(c.cats()->item(0, 4)->flags(), Qt::NoItemFlags);
    QCOMPARE(cell(c.cats(), 0, 4), QString("3"));
    QTRY_VERIFY_WITH_TIMEOUT(!editor.m_cat_type_combo.combo, 20000);
    changes.clear();
    c.click_cats(1, 4);
    editor.m_cat_force_select_combo.spin->stepUp();
    editor.m_cat_force_select_combo.spin->stepUp();
    QCOMPARE(sent(changes), QStringList({"zvcats.c-b.force=1", "zvcats.c-b.force=2"}));

    // Removing the first category: the group without it, the new one kept; the rule keeps its id.
    changes.clear();
    c.tick_cat(0, Qt::Unchecked);
    QCOMPARE(changes.size(), 2);
    const zv_string group(changes.at(0).at(2).toString());
    QCOMPARE(changes.at(0).at(1).toString(), QString("zvcats"));
    QVERIFY(group.get_string("c-a").isEmpty());
    QCOMPARE(group.get_string(added), fresh);
    QCOMPARE(zv_string(group.get_string("c-b")).get_string("force"), QString("2"));
    QCOMPARE(sent(changes).last(), "zvcats.cat_list=c-b," + added);
    QCOMPARE(editor.working_record().get_string("pass_rules.r-a.cat"), QString("c-a"));

    // A click on a category's name sends nothing while the order is unchanged; a dragged row does.
    changes.clear();
    c.click_cats(1, 1);
    QCOMPARE(changes.size(), 0);
    c.cats()->verticalHeader()->moveSection(2, 1);
    QCOMPARE(sent(changes), QStringList({"zvcats.cat_list=" + added + ",c-b"}));
}

void test_edit_rules::puts_selected_screens_into_a_category()
{
    shown_content c(categories({"c-a", "c-b"}, item("c-a", category("First", 0, "gone,s-2")) +
                                                   item("c-b", category("Second", 0, "s-1,s-3"))));
    zv_edit& editor = c.editor();
    QSignalSpy changes(&editor, &zv_edit::add_change_to_content_record_queue);
    QTreeWidgetItem* next = editor.m_tree->topLevelItem(0);
    zv_check_box* first = editor.m_category_tick_boxes.at(0);

    // Ticked with two screens selected: appended in selection order, the deleted screen dropped.
    next->child(2)->setSelected(true);
    next->child(0)->setSelected(true);
    first->setChecked(true);
    QCOMPARE(sent(changes), QStringList({"zvcats.c-a.s_list=s-2,s-3,s-1"}));

    // A second change before any save starts from the first: unticked with one screen selected.
    changes.clear();
    editor.m_tree->clearSelection();
    next->child(1)->setSelected(true);
    first->setChecked(false);
    QCOMPARE(sent(changes), QStringList({"zvcats.c-a.s_list=s-3,s-1"}));

    // The editor's own ticks for the current screen send nothing.
    changes.clear();
    editor.m_tree->setCurrentItem(next->child(0));
    QCOMPARE(changes.size(), 0);

    // A click on a category paints its screens; one without screens leaves the highlight.
    editor.m_tree->setCurrentItem(next);
    emit c.cats()->cellClicked(1, 1);
    QCOMPARE(next->child(0)->background(0).color(), QColor("#ddddff"));
    QCOMPARE(next->child(1)->background(0).style(), Qt::NoBrush);
    QCOMPARE(next->child(2)->background(0).color(), QColor("#ddddff"));
}

void test_edit_rules::refills_both_tables_as_made_anew_data()
{
    QTest::addColumn<bool>("rules");
    QTest::newRow("results rules") << true;
    QTest::newRow("categories") << false;
}

// A refill leaves the blank rows nothing has changed: every row, blank, touched or filled before, reads as
// a table made anew, and no cell widget, selection or current cell outlives it.
void test_edit_rules::refills_both_tables_as_made_anew()
{
    QFETCH(bool, rules);
    const QString two = three_rules + categories({"c-a", "c-b"}, item("c-a", category("First", 0, "s-1", 3)) +
                                                                     item("c-b", category("Second", 2, "")));
    const QString one =
        rules ? rules_text_one() : categories({"c-b"}, item("c-b", category("Second", 2, "")));
    shown_content c(two);
    shown_content fresh(one);
    QTableWidget* table = rules ? c.rules() : c.cats();
    const QStringList anew = table_cells(rules ? fresh.rules() : fresh.cats());
    const auto refill = [&](const QString& extra) {
        const QString record = editor_fixture::content("c-1", {"s-1", "s-2", "s-3"}, extra);
        if (rules)
            c.editor().display_pass_rules(record, true);
        else
            c.editor().display_categories(zv_string(record), true);
    };
    // A blank row ticked, another given a colour, a third a cell widget; the current cell set.
    if (rules)
        c.tick_rule(40, Qt::Checked);
    else
        c.tick_cat(40, Qt::Checked);
    QVERIFY(table_cells(table) != anew);
    table->item(60, 2)->setBackground(QColor("#ff0000"));
    table->setCellWidget(70, 3, new QSpinBox);
    table->setCurrentCell(80, 1);
    refill(one);
    QCOMPARE(table_cells(table), anew);
    QVERIFY(!table->cellWidget(70, 3));
    QVERIFY(!table->currentIndex().isValid());
    QVERIFY(table->selectedItems().isEmpty());
    // Filled rows become blank ones again, and blank ones filled.
    refill(two);
    refill(one);
    QCOMPARE(table_cells(table), anew);
}

QTEST_MAIN(test_edit_rules)
#include "test_edit_rules.moc"
