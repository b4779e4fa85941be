// The form field's frame (common keys, hiding, disabling, copies) with its simple and table kinds.
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimeEdit>

#include <limits>
#include <memory>

#include "../common/zv_test_home.h"
#include "zv_table_widget.h"
#include "zv_widget.h"

namespace {

// What a simple kind's control shows, as one comparable text.
QString shown_value(const zv_widget& field)
{
    // A kind without a case here yields a null QString, and that compares equal to an empty
    // expected text. Add a case for a new kind before giving it a data row, or a row that expects
    // "" passes without looking at the control.
    switch (field.m_type) {
    case zvw_label:
        return field.m_text_label->text();
    case zvw_group_box:
        return field.m_group_box->isChecked() ? "checked" : "unchecked";
    case zvw_line_edit:
        return field.m_line_edit->text();
    case zvw_text_edit:
        return field.m_text_edit->toPlainText();
    case zvw_spin_box:
        return QString::number(field.m_spin_box->value());
    case zvw_time_edit:
        // The format drops the seconds, so a value set as 174512 is compared as 17:45.
        return field.m_time_edit->time().toString("hh:mm");
    case zvw_check_box:
        // checkState() has a third, partly checked state; it counts as unchecked here.
        return field.m_check_box->checkState() == Qt::Checked ? "checked" : "unchecked";
    case zvw_radio_button:
        return field.m_radio_button->isChecked() ? "checked" : "unchecked";
    default:
        return QString();
    }
}

// Returns a marker for a cell that holds no item, so that a missing item and an item with empty
// text give different results. Rows padded with blank items must read as "", not as the marker.
QString cell_text(QTableWidget* table, int row, int column)
{
    QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QStringLiteral("<none>");
}

// Three header labels and three options feed a grid of nine columns and five rows, so the record
// also covers columns without a heading and rows without items. The retake texts are the words the
// cells show in place of the stored codes, for example "later" for a retake_access of 2.
const char category_record[] =
    "<header_labels>Level<zv>Colour<zv>Text</header_labels>"
    "<opt><row_label>One</row_label></opt><opt><row_label>Two</row_label></opt>"
    "<opt><row_label>Three</row_label></opt>"
    "<row_label_tooltip>use it</row_label_tooltip>"
    "<retake_yes>yes</retake_yes><retake_no>no</retake_no><retake_time>later</retake_time>"
    "<retake_time_dash>-</retake_time_dash><retake_days>days</retake_days><retake_weeks>weeks</retake_weeks>"
    "<retake_period_unknown>unknown unit</retake_period_unknown>";

// Names one column more than the table takes. Each tag pairs a code, as it stands in a change,
// with the name shown for it; the code pass_category also has to match longer codes that begin
// with it and a dot.
const char history_record[] = "<label>History</label><columns>Who,When,What,Extra</columns>"
                              "<no_change_data_message>No changes</no_change_data_message>"
                              "<version_str>v</version_str><preview>preview</preview>"
                              "<tag><code>name</code><name>Name</name></tag>"
                              "<tag><code>pass_category</code><name>Pass levels</name></tag>";

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data fills the table for
// the test of the same name. Each test builds its own page and fields, so the tests share no
// widget and can run alone or in another order.
class test_form_field : public QObject
{
    Q_OBJECT

private slots:
    void builds_control_of_each_kind_data();
    void builds_control_of_each_kind();
    void initial_visible_and_display_level_data();
    void initial_visible_and_display_level();
    void field_without_caption_acts_on_control_alone();
    void history_table_stays_with_its_page();
    void unknown_kind_builds_caption_only();
    void simple_kinds_show_and_clear_values_data();
    void simple_kinds_show_and_clear_values();
    void spin_box_range_from_record_data();
    void spin_box_range_from_record();
    void line_edit_length_and_echo_data();
    void line_edit_length_and_echo();
    void group_box_defaults_to_checkable_and_flat();
    void block_clear_keeps_the_value();
    void radio_buttons_of_one_parent_are_exclusive();
    void copies_share_controls_and_survive_the_page();
    void category_grid_builds_its_level_rows();
    void category_grid_shows_levels();
    void category_grid_unknown_period_and_missing_colour();
    void text_list_shows_sorted_items_data();
    void text_list_shows_sorted_items();
    void history_orders_and_names_changes();
    void history_placeholder_without_changes_data();
    void history_placeholder_without_changes();
    void history_version_suffix_data();
    void history_version_suffix();
    void damaged_records_build_working_controls_data();
    void damaged_records_build_working_controls();

private:
    // As a member it is constructed with the test object, before Qt Test calls the first slot, and
    // it lives until the last one has returned.
    zv_test_home m_home{QStringLiteral(".local/share")};
};

// The rows go through the kinds 1 to 16 by number, and the test casts that number to e_zvw. A
// change in the numbering therefore shows up as a wrong class name.
void test_form_field::builds_control_of_each_kind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("class_name");
    QTest::addColumn<bool>("takes_disabled");
    QTest::addColumn<bool>("takes_tool_tip");
    QTest::addColumn<int>("focus"); // -1: left as the control has it

    // A label ignores both initial_disabled and tool_tip, although the record gives them.
    QTest::newRow("label") << 1 << "QLabel" << false << false << -1;
    QTest::newRow("group box") << 2 << "QGroupBox" << true << true << -1;
    QTest::newRow("line edit") << 3 << "QLineEdit" << true << true << -1;
    QTest::newRow("text edit") << 4 << "QTextEdit" << true << true << -1;
    QTest::newRow("combo box") << 5 << "QComboBox" << true << true << int(Qt::ClickFocus);
    QTest::newRow("spin box") << 6 << "QSpinBox" << true << true << -1;
    QTest::newRow("date edit") << 7 << "QDateEdit" << true << true << -1;
    QTest::newRow("time edit") << 8 << "QTimeEdit" << true << true << -1;
    QTest::newRow("check box") << 9 << "QCheckBox" << true << true << -1;
    QTest::newRow("radio button") << 10 << "QRadioButton" << true << true << -1;
    QTest::newRow("check list") << 11 << "QTableWidget" << true << true << -1;
    QTest::newRow("category table") << 12 << "zv_table_widget" << true << true << -1;
    QTest::newRow("text list") << 13 << "QTableWidget" << true << true << -1;
    // Reached by Tab, pressed by Space or Return; a click leaves the focus where it was.
    QTest::newRow("push button") << 14 << "QPushButton" << true << true << int(Qt::TabFocus);
    // The history table takes the tool tip but stays enabled under initial_disabled.
    QTest::newRow("history table") << 15 << "QTableWidget" << false << true << int(Qt::NoFocus);
    QTest::newRow("tab widget") << 16 << "QTabWidget" << true << false << -1;
}

// Builds each kind from one record that sets all the common keys, then checks which of them
// reached the control and which the caption. A kind that leaves a key out shows Qt's own default
// instead, such as an empty tool tip.
void test_form_field::builds_control_of_each_kind()
{
    QFETCH(int, kind);
    QFETCH(QString, class_name);
    QFETCH(bool, takes_disabled);
    QFETCH(bool, takes_tool_tip);
    QFETCH(int, focus);

    QWidget page;
    zv_widget field;
    field.initialize(&page, e_zvw(kind),
                     "<label>Caption</label><tool_tip>Tip</tool_tip><initial_disabled>1</initial_disabled>"
                     "<display_level>3</display_level><tagged>7</tagged>",
                     "field_name");

    QWidget* control = field.control();
    QVERIFY(control);
    QCOMPARE(control->parentWidget(), &page);
    // The class name in the meta object is that of the most derived class with Q_OBJECT, so a
    // plain QTableWidget in place of the project's own table would fail here, which a cast to the
    // base class would not notice.
    QCOMPARE(QString(control->metaObject()->className()), class_name);
    QCOMPARE(control->objectName(), QString("field_name"));
    QVERIFY(control->testAttribute(Qt::WA_MacNormalSize));
    QCOMPARE(control->isEnabled(), !takes_disabled);
    QCOMPARE(control->toolTip(), takes_tool_tip ? QString("Tip") : QString());
    if (focus >= 0)
        QCOMPARE(int(control->focusPolicy()), focus);
    QCOMPARE(field.m_display_level, 3);
    QCOMPARE(field.m_tagged, 7);
    QCOMPARE(int(field.m_type), kind);

    // The caption takes neither the disabled state, the tool tip nor the object name.
    QVERIFY(field.m_label);
    QCOMPARE(field.m_label->text(), QString("Caption"));
    QVERIFY(field.m_label->isEnabled());
    QVERIFY(field.m_label->toolTip().isEmpty());
    QVERIFY(field.m_label->objectName().isEmpty());
    QVERIFY(field.m_label->testAttribute(Qt::WA_MacNormalSize));

    // The list tables keep their own enabled state; disable() locks their entries instead.
    field.disable(false);
    // The category table is not in this set: disable(false) enables it again as a whole, like a
    // simple control.
    const bool table_kind = kind == zvw_check_list || kind == zvw_text_list || kind == zvw_history_table;
    if (!table_kind)
        QVERIFY(control->isEnabled());
    // For these three tables is_enabled() answers false whatever the widget itself says. The
    // history table shows it: its widget was found enabled above, yet the field reports false.
    QCOMPARE(field.is_enabled(), !table_kind);
}

// Absent and unreadable values both count as visible. Of the numbers tried, 1 shows the field
// while 0 and 2 hide it, so the key is not a plain zero or non-zero switch.
void test_form_field::initial_visible_and_display_level_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<bool>("visible_at_build");

    QTest::newRow("absent") << "<display_level>2</display_level>" << true;
    QTest::newRow("one") << "<initial_visible>1</initial_visible><display_level>2</display_level>" << true;
    QTest::newRow("zero") << "<initial_visible>0</initial_visible><display_level>2</display_level>" << false;
    QTest::newRow("two") << "<initial_visible>2</initial_visible><display_level>2</display_level>" << false;
    QTest::newRow("not a number") << "<initial_visible>yes</initial_visible><display_level>2</display_level>"
                                  << true;
}

void test_form_field::initial_visible_and_display_level()
{
    QFETCH(QString, record);
    QFETCH(bool, visible_at_build);

    QWidget page;
    zv_widget field;
    field.initialize(&page, zvw_line_edit, "<label>Name</label>" + record);
    // isHidden() is used because the page is never shown. isVisible() would be false for a child
    // of an unshown page, whatever the field had done.
    QCOMPARE(!field.m_label->isHidden(), visible_at_build);
    QCOMPARE(!field.m_line_edit->isHidden(), visible_at_build);

    // The argument is a level that is held against display_level, here 2. Level 1 lies below it
    // and hides the field.
    field.hide(1);
    QVERIFY(field.m_label->isHidden());
    QVERIFY(field.m_line_edit->isHidden());
    // Covers the level equal to display_level and one above it. Both must show the field again
    // after the hide before them.
    for (int level : {2, 3}) {
        field.hide(level);
        QVERIFY(!field.m_label->isHidden());
        QVERIFY(!field.m_line_edit->isHidden());
    }
    // Caption and control change together in both states, so the caption is greyed along with its
    // control.
    field.hide_and_disable();
    QVERIFY(field.m_line_edit->isHidden());
    QVERIFY(!field.m_line_edit->isEnabled());
    QVERIFY(!field.m_label->isEnabled());
    field.show_and_enable();
    QVERIFY(!field.m_line_edit->isHidden());
    QVERIFY(field.is_enabled());
}

// The record has no label key, so no caption is made and m_label stays null. The text beside the
// box comes from check_box_label and belongs to the control itself. disable() and hide() must cope
// with the null caption and still reach the control.
void test_form_field::field_without_caption_acts_on_control_alone()
{
    QWidget page;
    zv_widget field;
    field.initialize(&page, zvw_check_box, "<check_box_label>Agree</check_box_label>");
    QVERIFY(!field.m_label);
    QCOMPARE(page.findChildren<QLabel*>().size(), 0);
    QCOMPARE(field.m_check_box->text(), QString("Agree"));
    field.disable(true);
    field.hide(true);
    QVERIFY(!field.m_check_box->isEnabled());
    QVERIFY(field.m_check_box->isHidden());
}

// For this kind hide() and disable() act on the caption alone. The table is built hidden, and its
// visibility is changed by calling show() on the table directly.
void test_form_field::history_table_stays_with_its_page()
{
    QWidget page;
    zv_widget field;
    field.initialize(&page, zvw_history_table,
                     QString(history_record) + "<initial_visible>1</initial_visible>");
    QVERIFY(!field.m_label->isHidden());
    QVERIFY(field.m_history_table->isHidden());

    // Both calls would show an ordinary field; the table must stay hidden.
    field.hide(false);
    field.hide(10);
    QVERIFY(field.m_history_table->isHidden());
    // With the table now visible, the calls below prove the other direction: hiding and disabling
    // the field leaves the table as it is.
    field.m_history_table->show();
    field.hide(true);
    field.disable(true);
    QVERIFY(field.m_label->isHidden());
    QVERIFY(!field.m_label->isEnabled());
    QVERIFY(!field.m_history_table->isHidden());
    QVERIFY(field.m_history_table->isEnabled());
    QVERIFY(!field.is_enabled());

    // The record names four columns, and the fourth, Extra, is dropped. Index 2 still carries the
    // third name, so the cut is made at the end of the list.
    QCOMPARE(field.m_history_table->columnCount(), 3);
    QCOMPARE(field.m_history_table->horizontalHeaderItem(2)->text(), QString("What"));
    QCOMPARE(field.m_history_table->columnWidth(0), 220);
    QCOMPARE(field.m_history_table->columnWidth(1), 200);
}

// Takes the numbers just outside the range of kinds, 0 and 17, and a negative one. The field then
// has a caption and no control, and each later call has to work on the caption and skip the
// missing control.
void test_form_field::unknown_kind_builds_caption_only()
{
    for (int kind : {0, 17, -1}) {
        QWidget page;
        zv_widget field;
        field.initialize(&page, e_zvw(kind), "<label>Only</label><text_label>x</text_label>");
        // The single child is the caption, which shows that no stray widget was left on the page.
        QCOMPARE(page.children().size(), 1);
        QVERIFY(!field.control());
        field.set("k", "value");
        field.clear();
        field.disable(true);
        field.hide(true);
        QVERIFY(!field.m_label->isEnabled());
        QVERIFY(field.m_label->isHidden());
        QVERIFY(!field.is_enabled());
    }
    // A field that was never initialized has neither caption nor control, and the same calls must
    // do nothing.
    zv_widget empty;
    QVERIFY(!empty.is_enabled());
    empty.set("k", "v");
    empty.hide(0);
}

// The column "cleared" holds what clear() brings back, which differs by kind: empty text, the
// minimum of a spin box, the initial time, an unticked check box, but a ticked group box and radio
// button.
void test_form_field::simple_kinds_show_and_clear_values_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("cleared");

    QTest::newRow("label suffix") << 1 << "<suffix> %</suffix>"
                                  << "75"
                                  << "75 %"
                                  << "";
    QTest::newRow("line edit") << 3 << ""
                               << "Ann"
                               << "Ann"
                               << "";
    // toPlainText() would return just "bold" if the value were read as HTML, so the row proves
    // that the tags stay as typed.
    QTest::newRow("text edit keeps markup as text") << 4 << ""
                                                    << "<b>bold</b>"
                                                    << "<b>bold</b>"
                                                    << "";
    QTest::newRow("spin number") << 6 << "<max>10</max>"
                                 << "7"
                                 << "7"
                                 << "0";
    // QSpinBox holds a value inside its range, so 99 against a maximum of 10 shows 10.
    QTest::newRow("spin held in range") << 6 << "<max>10</max>"
                                        << "99"
                                        << "10"
                                        << "0";
    QTest::newRow("spin text shows 0") << 6 << "<max>10</max>"
                                       << "abc"
                                       << "0"
                                       << "0";
    // Together with the row before, this shows that text which is no number ends at the lowest
    // value the range allows from 0 upwards: 0 when the range starts there, 5 when the minimum is
    // 5.
    QTest::newRow("spin text shows minimum") << 6 << "<min>5</min><max>10</max>"
                                             << "abc"
                                             << "5"
                                             << "5";
    QTest::newRow("time hhmm") << 8 << "<initial>0930</initial>"
                               << "1745"
                               << "17:45"
                               << "09:30";
    QTest::newRow("time with seconds") << 8 << "<initial>0930</initial>"
                                       << "174512"
                                       << "17:45"
                                       << "09:30";
    // An empty value leaves the initial time on show, not midnight.
    QTest::newRow("time empty") << 8 << "<initial>0930</initial>"
                                << ""
                                << "09:30"
                                << "09:30";
    QTest::newRow("time colon") << 8 << "<initial>0930</initial>"
                                << "9:30"
                                << "09:30"
                                << "09:30";
    // Hour 25 and minute 60 make no valid time, so the initial time stays.
    QTest::newRow("time out of range") << 8 << "<initial>0930</initial>"
                                       << "2560"
                                       << "09:30"
                                       << "09:30";
    QTest::newRow("check on") << 9 << ""
                              << "1"
                              << "checked"
                              << "unchecked";
    QTest::newRow("check zero") << 9 << ""
                                << "0"
                                << "unchecked"
                                << "unchecked";
    QTest::newRow("check yes") << 9 << ""
                               << "yes"
                               << "unchecked"
                               << "unchecked";
    // The value must be exactly "1" to tick the box. A trailing blank, like "yes" or "0", leaves
    // it unticked.
    QTest::newRow("check one blank") << 9 << ""
                                     << "1 "
                                     << "unchecked"
                                     << "unchecked";
    QTest::newRow("group box on") << 2 << ""
                                  << "1"
                                  << "checked"
                                  << "checked";
    QTest::newRow("group box true") << 2 << ""
                                    << "true"
                                    << "unchecked"
                                    << "unchecked";
    // A lone button can be unticked because Qt enforces exclusion only between two or more buttons
    // of one parent. With a sibling on the page the same value gives another result.
    QTest::newRow("lone radio") << 10 << ""
                                << "0"
                                << "unchecked"
                                << "checked";
}

// Uses one field for both steps, so clear() has a value set just before to undo.
void test_form_field::simple_kinds_show_and_clear_values()
{
    QFETCH(int, kind);
    QFETCH(QString, record);
    QFETCH(QString, value);
    QFETCH(QString, shown);
    QFETCH(QString, cleared);

    QWidget page;
    zv_widget field;
    field.initialize(&page, e_zvw(kind), record);
    field.set("key", value);
    QCOMPARE(shown_value(field), shown);
    field.clear();
    QCOMPARE(shown_value(field), cleared);
}

// Missing and unreadable limits count as 0. A record with neither limit therefore gives the range
// 0 to 0, in which the box can show nothing but 0; that is why rows that set a number also give a
// max.
void test_form_field::spin_box_range_from_record_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");

    const int biggest = std::numeric_limits<int>::max();
    QTest::newRow("neither") << "" << 0 << 0;
    QTest::newRow("max only") << "<max>10</max>" << 0 << 10;
    // The maximum would be 0, below the minimum. QSpinBox never keeps such a range: it lifts the
    // maximum to 5 along with the minimum.
    QTest::newRow("min only raises max") << "<min>5</min>" << 5 << 5;
    QTest::newRow("suffix") << "<min>-3</min><max>3</max><suffix> min</suffix>" << -3 << 3;
    // A number too large for int is held at the largest int. It does not wrap around and does not
    // fall back to 0 as unreadable text does.
    QTest::newRow("out of range") << "<max>99999999999</max>" << 0 << biggest;
    QTest::newRow("text") << "<max>ten</max><min>x</min>" << 0 << 0;
}

void test_form_field::spin_box_range_from_record()
{
    QFETCH(QString, record);
    QFETCH(int, minimum);
    QFETCH(int, maximum);

    QWidget page;
    zv_widget field;
    field.initialize(&page, zvw_spin_box, record);
    QCOMPARE(field.m_spin_box->minimum(), minimum);
    QCOMPARE(field.m_spin_box->maximum(), maximum);
    // Picks out the one row whose record has a suffix. The leading blank in " min" must survive
    // the reading of the record, or the unit would stick to the number.
    if (record.contains("suffix"))
        QCOMPARE(field.m_spin_box->suffix(), QString(" min"));
}

// Without a usable line_edit_max the limit is 100, not the much larger default of QLineEdit, and a
// negative number counts as unusable. A mask outside the known ones falls back to normal echo, so
// the text is then readable on screen.
void test_form_field::line_edit_length_and_echo_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<int>("max_length");
    QTest::addColumn<int>("echo");

    QTest::newRow("defaults") << "" << 100 << int(QLineEdit::Normal);
    QTest::newRow("eight") << "<line_edit_max>8</line_edit_max>" << 8 << int(QLineEdit::Normal);
    QTest::newRow("negative") << "<line_edit_max>-3</line_edit_max>" << 100 << int(QLineEdit::Normal);
    QTest::newRow("no echo") << "<mask>1</mask>" << 100 << int(QLineEdit::NoEcho);
    QTest::newRow("password") << "<mask>2</mask>" << 100 << int(QLineEdit::Password);
    QTest::newRow("echo on edit") << "<mask>3</mask>" << 100 << int(QLineEdit::PasswordEchoOnEdit);
    QTest::newRow("unknown mask") << "<mask>5</mask>" << 100 << int(QLineEdit::Normal);
}

void test_form_field::line_edit_length_and_echo()
{
    QFETCH(QString, record);
    QFETCH(int, max_length);
    QFETCH(int, echo);

    QWidget page;
    zv_widget field;
    field.initialize(&page, zvw_line_edit, record);
    QCOMPARE(field.m_line_edit->maxLength(), max_length);
    QCOMPARE(int(field.m_line_edit->echoMode()), echo);
    // 150 characters are more than each limit in the table, so the length left over equals the
    // limit. text() returns the stored text whatever the echo mode, so the check also holds for
    // the masked rows.
    field.set("k", QString(150, 'x'));
    QCOMPARE(field.m_line_edit->text().size(), max_length);
}

// A group box is checkable and flat unless the record says 0, the reverse of a plain QGroupBox,
// which starts neither checkable nor flat.
void test_form_field::group_box_defaults_to_checkable_and_flat()
{
    QWidget page;
    zv_widget plain;
    plain.initialize(&page, zvw_group_box, "<group_box_label>Dates</group_box_label>");
    QCOMPARE(plain.m_group_box->title(), QString("Dates"));
    QVERIFY(plain.m_group_box->isCheckable());
    QVERIFY(plain.m_group_box->isFlat());

    zv_widget framed;
    framed.initialize(&page, zvw_group_box, "<checkable>0</checkable><flat>0</flat>");
    QVERIFY(!framed.m_group_box->isCheckable());
    QVERIFY(!framed.m_group_box->isFlat());
    // QGroupBox reports checked only while it is checkable, so a value of "1" has no visible
    // effect on this box.
    framed.set("k", "1");
    QVERIFY(!framed.m_group_box->isChecked());
}

// block_clear stops clear() from emptying the field but does not stop set(): the second value
// replaces the first and is not appended to it.
void test_form_field::block_clear_keeps_the_value()
{
    QWidget page;
    zv_widget line;
    line.initialize(&page, zvw_line_edit, "<block_clear>1</block_clear>");
    line.set("k", "first");
    line.set("k", "second");
    QCOMPARE(line.m_line_edit->text(), QString("second"));
    line.clear();
    QCOMPARE(line.m_line_edit->text(), QString("second"));

    zv_widget time;
    time.initialize(&page, zvw_time_edit, "<block_clear>1</block_clear><initial>0930</initial>");
    // The initial time is held back as well: with block_clear the field does not show 09:30 after
    // it is built.
    QVERIFY(time.m_time_edit->time() != QTime(9, 30));
}

// Qt makes radio buttons with the same parent exclude each other, so the two fields affect one
// another through the page and not through any link between the field objects.
void test_form_field::radio_buttons_of_one_parent_are_exclusive()
{
    QWidget page;
    zv_widget first;
    zv_widget second;
    first.initialize(&page, zvw_radio_button, "<radio_label>Everyone</radio_label>");
    second.initialize(&page, zvw_radio_button, "<radio_label>Some</radio_label>");
    first.clear();
    QVERIFY(first.m_radio_button->isChecked());
    // Ticking the second button unticks the first, although nothing is called on the first field.
    second.set("k", "1");
    QVERIFY(second.m_radio_button->isChecked());
    QVERIFY(!first.m_radio_button->isChecked());
    QCOMPARE(first.m_radio_button->text(), QString("Everyone"));
    // clear() checks the button first, and a checked button of a group cannot be unchecked.
    second.set("k", "0");
    QVERIFY(second.m_radio_button->isChecked());
}

// A field is a handle that can be copied: copies point to the same caption and control, and the
// page owns the widgets as their Qt parent. Destroying a copy must not delete them, and destroying
// the page must leave each copy harmless to call.
void test_form_field::copies_share_controls_and_survive_the_page()
{
    auto page = std::make_unique<QWidget>();
    zv_widget member;
    member.initialize(page.get(), zvw_line_edit, "<label>Name</label>");
    QList<zv_widget> fields;
    // append() stores a copy, so the calls on fields[0] go through another object than the member,
    // and their effect is read back through the member.
    fields.append(member);
    fields[0].set("name", "Ann");
    QCOMPARE(member.m_line_edit->text(), QString("Ann"));
    fields[0].hide(true);
    QVERIFY(member.m_label->isHidden());

    {
        // This copy dies at the closing brace; the control must still exist after that.
        zv_widget copy = member;
        QCOMPARE(copy.m_line_edit.data(), member.m_line_edit.data());
    }
    fields.clear();
    QVERIFY(member.m_line_edit);
    // Still one line edit: neither copying a field nor destroying the copies made or removed a
    // control.
    QCOMPARE(page->findChildren<QLineEdit*>().size(), 1);

    // The page deletes its children. The field's pointers must turn null by themselves, since
    // nothing here resets them, and the calls that follow depend on that.
    page.reset();
    QVERIFY(!member.m_line_edit);
    QVERIFY(!member.m_label);
    member.set("name", "Bo");
    member.disable(true);
    member.hide(true);
    QVERIFY(!member.is_enabled());
    // Copying a field whose widgets are gone must work as well, since a list may still copy such a
    // field when it grows.
    zv_widget orphan_copy = member;
    Q_UNUSED(orphan_copy)
}

// The grid has a fixed size of five rows and nine columns, whatever number of options and header
// labels the record holds. Items are made just for rows with a label: three here, which leaves
// rows 3 and 4 without any.
void test_form_field::category_grid_builds_its_level_rows()
{
    QWidget page;
    zv_widget field;
    field.initialize(&page, zvw_category_table, category_record);
    zv_table_widget* grid = field.m_category_table;
    QCOMPARE(grid->rowCount(), 5);
    QCOMPARE(grid->columnCount(), 9);
    QCOMPARE(grid->m_table_type, tt_pass_categories);
    QVERIFY(!grid->isColumnHidden(0));
    // Level n is written to row n - 1, so the rows must keep their order. Sorting would move a
    // level away from its row.
    QVERIFY(!grid->isSortingEnabled());
    QCOMPARE(grid->minimumHeight(), 120);
    QCOMPARE(grid->horizontalHeaderItem(1)->text(), QString("Colour"));
    // The header labels end after the third, so column 3 has no header item; reading its text
    // without a check would go through a null pointer.
    QVERIFY(!grid->horizontalHeaderItem(3));
    QCOMPARE(cell_text(grid, 2, 0), QString("Three"));
    QCOMPARE(grid->item(0, 0)->toolTip(), QString("use it"));
    QCOMPARE(grid->item(0, 0)->flags(), Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    QCOMPARE(grid->item(0, 1)->flags(), Qt::ItemIsEnabled);
    QVERIFY(grid->item(0, 2)->flags() & Qt::ItemIsEditable);
    QCOMPARE(grid->item(0, 7)->checkState(), Qt::Unchecked);
    QVERIFY(!grid->item(3, 0));
    QVERIFY(!grid->item(4, 8));

    // Levels 4 and 5 have no items to write.
    field.set("pass_category", "<level_4><pass>1</pass></level_4><level_5><pass>1</pass></level_5>");
    // set() does not create the missing item: values for a level without a row label are dropped.
    QVERIFY(!grid->item(3, 0));
}

// Fills level 1 in full, level 2 in part and level 3 not at all, then sets an empty value. Flags
// are compared along with texts, because the retake answer decides which of the later cells are
// open.
void test_form_field::category_grid_shows_levels()
{
    QWidget page;
    zv_widget field;
    field.initialize(&page, zvw_category_table, category_record);
    // The settings have to be in place before set(), which looks the colour up there: "red" leads
    // to the key colour_red, and its value ff0000, stored without the hash sign, becomes #ff0000.
    field.m_settings = zv_string("<colour_red><value>ff0000</value></colour_red>");
    zv_table_widget* grid = field.m_category_table;

    // For level 1, access 2 gives "later" and opens the time cells, number 3 is shown as it is,
    // and period 2 becomes "weeks". The record says nothing about the tick in column 7, so that
    // one is open but unticked.
    field.set("pass_category", "<level_1><pass>1</pass><colour>red</colour><result_description>Merit"
                               "</result_description><retake_access>2</retake_access>"
                               "<retake_time_number>3</retake_time_number><retake_time_period>2"
                               "</retake_time_period><retake_problem_override_verification>1"
                               "</retake_problem_override_verification>"
                               "<retake_problem_demand_explanation>1</retake_problem_demand_explanation>"
                               "</level_1>"
                               "<level_2><retake_access>1</retake_access></level_2>");
    QCOMPARE(grid->item(0, 0)->checkState(), Qt::Checked);
    QCOMPARE(grid->item(0, 1)->background().color(), QColor("#ff0000"));
    QCOMPARE(cell_text(grid, 0, 2), QString("Merit"));
    QCOMPARE(cell_text(grid, 0, 3), QString("later"));
    QCOMPARE(cell_text(grid, 0, 4), QString("3"));
    QCOMPARE(grid->item(0, 4)->flags(), Qt::ItemIsEnabled);
    QCOMPARE(cell_text(grid, 0, 5), QString("weeks"));
    QCOMPARE(grid->item(0, 6)->checkState(), Qt::Checked);
    QCOMPARE(grid->item(0, 7)->flags(), Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    QCOMPARE(grid->item(0, 7)->checkState(), Qt::Unchecked);
    QCOMPARE(grid->item(0, 8)->checkState(), Qt::Checked);

    // No retake after a wait: the time cells are greyed; the override is open, its two ticks are not.
    QCOMPARE(cell_text(grid, 1, 3), QString("no"));
    QCOMPARE(cell_text(grid, 1, 4), QString("-"));
    QCOMPARE(grid->item(1, 5)->flags(), Qt::NoItemFlags);
    QCOMPARE(grid->item(1, 6)->flags(), Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    QCOMPARE(grid->item(1, 7)->flags(), Qt::NoItemFlags);
    QCOMPARE(grid->item(1, 8)->flags(), Qt::NoItemFlags);

    // A level without retake_access is a free retake with every retake control greyed.
    QCOMPARE(cell_text(grid, 2, 3), QString("yes"));
    QCOMPARE(cell_text(grid, 2, 5), QString("-"));
    QCOMPARE(grid->item(2, 6)->flags(), Qt::NoItemFlags);

    // An empty value must wipe what the earlier call left: the red cell turns white, "later" goes
    // back to "yes", and cells that were open and ticked become unticked and greyed.
    field.set("pass_category", "");
    QCOMPARE(grid->item(0, 0)->checkState(), Qt::Unchecked);
    QCOMPARE(grid->item(0, 1)->background().color(), QColor("#ffffff"));
    QCOMPARE(cell_text(grid, 0, 2), QString());
    QCOMPARE(cell_text(grid, 0, 3), QString("yes"));
    QCOMPARE(grid->item(0, 4)->flags(), Qt::NoItemFlags);
    QCOMPARE(grid->item(0, 6)->checkState(), Qt::Unchecked);
    QCOMPARE(grid->item(0, 6)->flags(), Qt::NoItemFlags);
}

// Level 1 names a colour whose setting is empty, level 2 one whose setting is no colour, and level
// 3 one that has no setting. All three end up white.
void test_form_field::category_grid_unknown_period_and_missing_colour()
{
    QWidget page;
    zv_widget field;
    field.initialize(&page, zvw_category_table, category_record);
    field.m_settings =
        zv_string("<colour_blue><value></value></colour_blue><colour_bad><value>zz</value></colour_bad>");
    field.set("pass_category", "<level_1><colour>blue</colour><retake_access>2</retake_access>"
                               "<retake_time_number>4</retake_time_number><retake_time_period>5"
                               "</retake_time_period></level_1><level_2><colour>bad</colour></level_2>"
                               "<level_3><colour>green</colour></level_3>");
    zv_table_widget* grid = field.m_category_table;
    QCOMPARE(cell_text(grid, 0, 4), QString("4"));
    // Period 5 has no word of its own, so the cell shows the text of retake_period_unknown, while
    // the number 4 next to it is kept.
    QCOMPARE(cell_text(grid, 0, 5), QString("unknown unit"));
    for (int row = 0; row < 3; ++row)
        QCOMPARE(grid->item(row, 1)->background().color(), QColor("#ffffff"));
}

void test_form_field::text_list_shows_sorted_items_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("rows");

    QString twelve;
    // Counts down so that the items arrive in reverse order. The two-digit padding makes the order
    // of the texts match that of the numbers; without it, m10 would sort before m2.
    for (int index = 12; index >= 1; --index)
        twelve += QString("<e>m%1@x</e>").arg(index, 2, 10, QChar('0'));
    // The list is cut before it is sorted. The first ten as they arrive are m12 down to m03, and
    // sorting turns them round; m02 and m01 are lost. Sorting first would give m01 to m10 instead.
    QTest::newRow("first ten of twelve, sorted")
        << twelve << 10 << QStringList{"m03@x", "m04@x", "m05@x", "m06@x", "m07@x",
                                       "m08@x", "m09@x", "m10@x", "m11@x", "m12@x"};
    // The count sets the number of rows, and rows beyond the items hold items with empty text, not
    // missing ones.
    QTest::newRow("three and seven empty")
        << "<e>c</e><e>a</e><e>b</e>" << 10 << QStringList{"a", "b", "c", "", "", "", "", "", "", ""};
    // The order is that of the character codes, in which "B" comes before "a"; an order by locale
    // would put it next to "b".
    QTest::newRow("upper case first") << "<e>b</e><e>B</e><e>a</e>" << 3 << QStringList{"B", "a", "b"};
    // Reading stops at the first empty item, so "a" is never reached. The blank row stays below
    // "b", although empty text sorts first, so the padding takes no part in the sorting.
    QTest::newRow("empty item ends the list") << "<e>b</e><e></e><e>a</e>" << 2 << QStringList{"b", ""};
    // A negative count gives a table without rows.
    QTest::newRow("negative count") << "<e>b</e>" << -5 << QStringList{};
}

void test_form_field::text_list_shows_sorted_items()
{
    QFETCH(QString, value);
    QFETCH(int, count);
    QFETCH(QStringList, rows);

    QWidget page;
    zv_widget field;
    field.initialize(&page, zvw_text_list,
                     "<list_label>Addresses</list_label><number_of_rows>4</number_of_rows>");
    // number_of_rows holds only until a value is set; from then on the count passed to set()
    // decides.
    QCOMPARE(field.m_text_list->rowCount(), 4);
    QCOMPARE(field.m_text_list->horizontalHeaderItem(0)->text(), QString("Addresses"));
    QVERIFY(field.m_text_list->item(3, 0)->flags() & Qt::ItemIsEditable);

    // The third argument names the tag around each item and the fourth gives the number of rows.
    field.set("email_results_to", value, "e", count);
    QCOMPARE(field.m_text_list->rowCount(), rows.size());
    for (int row = 0; row < rows.size(); ++row)
        QCOMPARE(cell_text(field.m_text_list, row, 0), rows.at(row));

    field.disable(true);
    // The row with the negative count has no first item, and item(0, 0) would be null.
    if (!rows.isEmpty())
        QCOMPARE(field.m_text_list->item(0, 0)->flags(), Qt::NoItemFlags);
    // The table widget stays enabled while its entries are locked, so the lock is seen in the
    // flags of the items and not in isEnabled().
    QVERIFY(field.m_text_list->isEnabled());
    field.disable(false);
    if (!rows.isEmpty())
        QCOMPARE(field.m_text_list->item(0, 0)->flags(), Qt::ItemIsEditable | Qt::ItemIsEnabled);
}

void test_form_field::history_orders_and_names_changes()
{
    QWidget page;
    zv_widget field;
    field.initialize(&page, zvw_history_table, history_record);
    // Must be set before set(), because the dates are turned into text while the rows are filled.
    field.m_date_format = "dd/MM/yyyy hh:mm";
    const QString first = "<change><in_first_name>Ann</in_first_name><in_last_name>Lee</in_last_name>"
                          "<in_username>alee</in_username><in_id>u-1</in_id><change_date>20240102030405"
                          "</change_date><tag>name</tag><tag>pass_category.level_3.colour</tag>"
                          "<tag>mystery.code</tag></change>";
    const QString second =
        "<change><in_first_name>Bo</in_first_name><in_last_name>Ek</in_last_name>"
        "<in_username>boek</in_username><in_id>u-2</in_id><change_date>garbage</change_date>"
        "<tag>name</tag></change>";

    // The key is the text at which the value is split into changes. What follows the last
    // separator, here "trailing", is no complete change and gets no row.
    field.set("</change>", first + second + "trailing", "", -20);
    QTableWidget* table = field.m_history_table;
    QCOMPARE(table->rowCount(), 2);
    // The change that comes last in the value is shown first. Its date is unreadable, so the order
    // follows the position in the value and not the date.
    QCOMPARE(cell_text(table, 0, 0), QString("Bo Ek (boek)"));
    QCOMPARE(table->item(0, 0)->toolTip(), QString("u-2"));
    // An unreadable date leaves its cell empty but does not cost the change its row.
    QCOMPARE(cell_text(table, 0, 1), QString());
    QCOMPARE(cell_text(table, 1, 0), QString("Ann Lee (alee)"));
    // The stored digits read as year, month, day, hour, minute and second: 2024 01 02 03 04 05
    // gives 02/01/2024 03:04, with no shift of the hour.
    QCOMPARE(cell_text(table, 1, 1), QString("02/01/2024 03:04"));
    // Shows the three ways a code gets its text: "name" matches a tag exactly, the long code
    // matches by its part before the first dot, and mystery.code matches nothing and is shown as
    // it stands.
    QCOMPARE(cell_text(table, 1, 2), QString("Name, Pass levels, mystery.code"));
    QCOMPARE(table->item(1, 2)->flags(), Qt::ItemIsEnabled);
    QCOMPARE(int(table->item(1, 0)->textAlignment()), int(Qt::AlignCenter));

    field.set("</change>", first + second);
    QCOMPARE(table->rowCount(), 2);
    // Without the last two arguments the same value gives the same number of rows, but the user's
    // id no longer appears as a tool tip.
    QVERIFY(table->item(0, 0)->toolTip().isEmpty());
}

// Each row leaves the field without a complete change: no text at all, a change that is never
// closed, and a whole change with no separator to split it by.
void test_form_field::history_placeholder_without_changes_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QTest::newRow("empty value") << "</change>"
                                 << "";
    QTest::newRow("no separator") << "</change>"
                                  << "<change><tag>name</tag>";
    QTest::newRow("empty separator") << ""
                                     << "<change><tag>name</tag></change>";
}

void test_form_field::history_placeholder_without_changes()
{
    QFETCH(QString, key);
    QFETCH(QString, value);

    QWidget page;
    zv_widget field;
    field.initialize(&page, zvw_history_table, history_record);
    field.set(key, value);
    QCOMPARE(field.m_history_table->rowCount(), 1);
    // The user cell keeps its usual pattern of first name, blank, last name and user name in
    // brackets. With both names empty and "..." as the user name, two blanks are left in front of
    // the bracket.
    QCOMPARE(cell_text(field.m_history_table, 0, 0), QString("  (...)"));
    QCOMPARE(cell_text(field.m_history_table, 0, 2), QString("No changes"));
}

// The number shown is the stored version plus one, so 2 reads v3, and a missing version counts as
// 0 and reads v1. Every negative version tried shows the preview word after the same "v". Without
// a cname there is no suffix, even if a version is given.
void test_form_field::history_version_suffix_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("shown");

    QTest::newRow("two") << "<cname>Quiz</cname><version>2</version>"
                         << "Name (Quiz: v3)";
    QTest::newRow("zero") << "<cname>Quiz</cname><version>0</version>"
                          << "Name (Quiz: v1)";
    QTest::newRow("missing version") << "<cname>Quiz</cname>"
                                     << "Name (Quiz: v1)";
    QTest::newRow("preview") << "<cname>Quiz</cname><version>-1</version>"
                             << "Name (Quiz: vpreview)";
    QTest::newRow("far below") << "<cname>Quiz</cname><version>-7</version>"
                               << "Name (Quiz: vpreview)";
    // Adding one to the largest signed 64-bit number gives 9223372036854775808, which that type
    // cannot hold, so the sum must not be made in it.
    QTest::newRow("largest") << "<cname>Q</cname><version>9223372036854775807</version>"
                             << "Name (Q: v9223372036854775808)";
    QTest::newRow("no cname") << "<version>2</version>"
                              << "Name";
}

void test_form_field::history_version_suffix()
{
    QFETCH(QString, version);
    QFETCH(QString, shown);

    QWidget page;
    zv_widget field;
    field.initialize(&page, zvw_history_table, history_record);
    // The value has no opening change tag. Splitting depends on the closing one alone, so this
    // still counts as one change.
    field.set("</change>", "<tag>name</tag>" + version + "</change>");
    QCOMPARE(cell_text(field.m_history_table, 0, 2), shown);
}

void test_form_field::damaged_records_build_working_controls_data()
{
    QTest::addColumn<QString>("record");

    QString many_options;
    // 200 options are four times the 50 entries that a combo box or a check list may take.
    for (int index = 0; index < 200; ++index)
        many_options +=
            QString("<opt><name>n%1</name><value>v%1</value><row_label>r%1</row_label></opt>").arg(index);
    QTest::newRow("empty") << QString();
    QTest::newRow("unterminated tags") << "<label>Cap<tool_tip>tip<opt><name>x";
    QTest::newRow("closing before opening") << "</label>x<label></opt><opt>";
    // The limits do not fit into 64 bits, and the row count and line length are negative. A size
    // taken straight from such a number must not reach a widget unchecked.
    QTest::newRow("numbers out of range")
        << "<min>-99999999999999999999</min><max>99999999999999999999</max><line_edit_max>-1</line_edit_max>"
           "<number_of_rows>-40</number_of_rows><display_level>99999999999</display_level>"
           "<initial>99999999</initial><mask>-2</mask><bold>9</bold>";
    QTest::newRow("text where numbers belong")
        << "<initial_visible>x</initial_visible><initial_disabled>x</initial_disabled><min>abc</min><max>x</"
           "max>"
           "<initial>zz</initial><number_of_rows>many</number_of_rows><show_pop_up>no</show_pop_up>";
    QTest::newRow("too many options") << many_options;
    // Read as days, as the row's name has it, 9999999 is more than 27000 years, beyond the year
    // 9999 at which the default range of QDateEdit ends.
    QTest::newRow("days beyond the calendar")
        << "<min>-9999999</min><max>9999999</max><initial>9999999</initial>";
}

// Sends each damaged record through every kind and calls the public methods in turn, also those
// that do not suit the kind. Most results are not compared: the point is that each call returns
// and that a control exists.
void test_form_field::damaged_records_build_working_controls()
{
    QFETCH(QString, record);

    for (int kind = 1; kind <= 16; ++kind) {
        QWidget page;
        zv_widget field;
        field.initialize(&page, e_zvw(kind), record);
        // The message carries the kind because QVERIFY2 leaves the test at the first failure, and
        // the row name gives just the record.
        QVERIFY2(field.control(), qPrintable(QString("kind %1").arg(kind)));
        // One value holds a level, a list item and a closing change tag, so the category table,
        // the text list and the history table each find something to read in it.
        field.set("</change>", "<level_1><pass>1</pass></level_1><e>a</e></change>", "e", 3);
        field.set("key", "20240101", "opt", 2);
        field.clear();
        field.disable(true);
        field.show_and_enable();
        field.populate({"<zvid>a</zvid><name>A</name>"}, "zvid");
        field.add_item("id", "<name>N</name>");
        field.item_name_change("a", "renamed");
        field.show_just_these_options("<a>1</a>", "<a>1</a>", 4);
    }
    QWidget page;
    zv_widget combo;
    combo.initialize(&page, zvw_combo_box, record);
    // The limit of 50 matters for the row with 200 options; the other records have far fewer.
    QVERIFY(combo.m_combo_box->count() <= 50);
    zv_widget list;
    list.initialize(&page, zvw_check_list, record);
    QVERIFY(list.m_check_list->rowCount() <= 50);
    zv_widget grid;
    grid.initialize(&page, zvw_category_table, record);
    // The row count of the grid does not follow the options: it stays 5 with none and with 200.
    QCOMPARE(grid.m_category_table->rowCount(), 5);
}

// QTEST_MAIN creates the QApplication before the test object, as widgets need it. The moc output
// is included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(test_form_field)
#include "test_form_field.moc"
