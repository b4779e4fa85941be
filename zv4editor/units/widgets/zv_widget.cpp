/*
 * Builds one form control from a text record and then drives it by its kind, through the same
 * calls for every kind. initialize() parses the record, stores the kind, makes the caption and
 * hands over to the simple, choice or table builder; clear() and set() split the same way. The
 * record stays in use afterwards, as clearing and setting read it again for the initial time, the
 * suffix and block_clear. Disabling and hiding reach the widget through control(), which maps the
 * kind to its pointer.
 */
#include "zv_widget.h"

#include "zv_disabled_reason.h"
#include "zv_input_kit.h"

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
#include <QTextEdit>
#include <QTimeEdit>

#include "zv_table_widget.h"
#include "zv_widget_read.h"

using namespace zv_widget_read;

namespace {

// Hours and minutes from the first four characters ("hhmm..."); false when they are not two numbers.
bool read_hours_minutes(const QString& text, QTime* time)
{
    if (text.length() < 4)
        return false;
    bool hours_ok = false;
    bool minutes_ok = false;
    // "0930" gives 9 and 30, and anything after the fourth character is ignored; "09:30" fails, as
    // its minutes would be read from ":3".
    const int hours = text.mid(0, 2).toInt(&hours_ok, 10);
    const int minutes = text.mid(2, 2).toInt(&minutes_ok, 10);
    if (!hours_ok || !minutes_ok)
        return false;
    *time = QTime(hours, minutes, 0);
    // Two numbers can still be no time: "2460" is turned down here. The caller's time has been
    // overwritten by then, so it may be used only after true.
    return time->isValid();
}

void set_flags_in_column(QTableWidget* table, int column, Qt::ItemFlags flags)
{
    const int rows = table->rowCount();
    for (int row = 0; row < rows; ++row) {
        // Each change of flags repaints the table: unchanged ones are left alone.
        if (QTableWidgetItem* item = table->item(row, column); item && item->flags() != flags)
            item->setFlags(flags);
    }
}

} // namespace

// The record and kind must be stored before anything is built, since the kind tests and builders
// read them from the members. An empty label makes no caption, so later methods test m_label
// before using it.
void zv_widget::initialize(QWidget* parent, e_zvw kind, QString record, QString object_name)
{
    m_specification = zv_string(record);
    m_type = kind;

    const bool visible = number(m_specification, "initial_visible", 1) == 1;
    const bool disabled = number(m_specification, "initial_disabled") == 1;
    m_display_level = number(m_specification, "display_level");
    m_tagged = number(m_specification, "tagged");

    const QString caption = m_specification.get_string("label");
    if (!caption.isEmpty()) {
        m_label = new QLabel(caption, parent);
        m_label->setAttribute(Qt::WA_MacNormalSize);
        m_label->setVisible(visible);
    }

    if (is_simple_kind())
        build_simple(parent, object_name, visible, disabled);
    else if (is_choice_kind())
        build_choice(parent, object_name, visible, disabled);
    else if (is_table_kind())
        build_table(parent, object_name, visible, disabled);
}

// The three kind tests share the kinds out among the build, clear and set methods. A kind that
// none of them accepts gets no control, and clear() and set() do nothing for it, so a new kind
// must be entered in one of them and in control().
bool zv_widget::is_simple_kind() const
{
    switch (m_type) {
    case zvw_label:
    case zvw_group_box:
    case zvw_line_edit:
    case zvw_text_edit:
    case zvw_spin_box:
    case zvw_time_edit:
    case zvw_check_box:
    case zvw_radio_button:
    case zvw_push_button:
    case zvw_tab_widget:
        return true;
    default:
        return false;
    }
}

bool zv_widget::is_choice_kind() const
{
    return m_type == zvw_combo_box || m_type == zvw_date_edit || m_type == zvw_check_list;
}

bool zv_widget::is_table_kind() const
{
    return m_type == zvw_category_table || m_type == zvw_text_list || m_type == zvw_history_table;
}

QWidget* zv_widget::control() const
{
    switch (m_type) {
    case zvw_label:
        return m_text_label;
    case zvw_group_box:
        return m_group_box;
    case zvw_line_edit:
        return m_line_edit;
    case zvw_text_edit:
        return m_text_edit;
    case zvw_combo_box:
        return m_combo_box;
    case zvw_spin_box:
        return m_spin_box;
    case zvw_date_edit:
        return m_date_edit;
    case zvw_time_edit:
        return m_time_edit;
    case zvw_check_box:
        return m_check_box;
    case zvw_radio_button:
        return m_radio_button;
    case zvw_check_list:
        return m_check_list;
    case zvw_category_table:
        return m_category_table;
    case zvw_text_list:
        return m_text_list;
    case zvw_push_button:
        return m_push_button;
    case zvw_history_table:
        return m_history_table;
    case zvw_tab_widget:
        return m_tab_widget;
    }
    return nullptr;
}

// Cases that end in break leave their control in `built` for the shared tail, which applies the
// disabled state and the tool tip; cases that return skip that tail and must do for themselves
// whatever they need of it.
void zv_widget::build_simple(QWidget* parent, const QString& object_name, bool visible, bool disabled)
{
    const QString tool_tip = m_specification.get_string("tool_tip");
    QWidget* built = nullptr;
    switch (m_type) {
    case zvw_label: {
        m_text_label = make_control<QLabel>(parent, object_name, visible);
        m_text_label->setText(m_specification.get_string("text_label"));
        if (number(m_specification, "bold") == 1) {
            QFont font = m_text_label->font();
            font.setWeight(QFont::Bold);
            m_text_label->setFont(font);
        }
        return; // a plain label takes neither a disabled state nor a tool tip
    }
    case zvw_group_box:
        m_group_box = make_control<QGroupBox>(parent, object_name, visible);
        m_group_box->setTitle(m_specification.get_string("group_box_label"));
        if (number(m_specification, "checkable", 1) == 1)
            m_group_box->setCheckable(true);
        if (number(m_specification, "flat", 1) == 1)
            m_group_box->setFlat(true);
        built = m_group_box;
        break;
    case zvw_line_edit: {
        m_line_edit = make_control<QLineEdit>(parent, object_name, visible);
        const int max_length = number(m_specification, "line_edit_max");
        // Zero or a negative limit becomes 100 characters; a limit of 20 is kept.
        m_line_edit->setMaxLength(max_length > 0 ? max_length : 100);
        switch (number(m_specification, "mask")) {
        case 1:
            m_line_edit->setEchoMode(QLineEdit::NoEcho);
            break;
        case 2:
            m_line_edit->setEchoMode(QLineEdit::Password);
            break;
        case 3:
            m_line_edit->setEchoMode(QLineEdit::PasswordEchoOnEdit);
            break;
        default:
            break;
        }
        built = m_line_edit;
        break;
    }
    case zvw_text_edit:
        m_text_edit = make_control<QTextEdit>(parent, object_name, visible);
        m_text_edit->setAcceptRichText(false);
        m_text_edit->setMinimumHeight(60);
        built = m_text_edit;
        break;
    case zvw_spin_box:
        m_spin_box = make_control<QSpinBox>(parent, object_name, visible);
        // The minimum goes last, so it wins over a smaller maximum.
        m_spin_box->setMaximum(number(m_specification, "max"));
        // With max 3 and min 5 the range ends as 5 to 5, as QSpinBox raises the maximum to the new
        // minimum.
        m_spin_box->setMinimum(number(m_specification, "min"));
        m_spin_box->setSuffix(m_specification.get_string("suffix"));
        zv_input_kit::locale_numbers(m_spin_box);
        built = m_spin_box;
        break;
    case zvw_time_edit:
        m_time_edit = make_control<QTimeEdit>(parent, object_name, visible);
        m_time_edit->setDisplayFormat(m_specification.get_string("format"));
        // Shows the record's "initial" time. It has to follow the assignment of m_time_edit, which
        // clear_simple() tests, and like any other clear it is skipped when block_clear is 1.
        clear();
        built = m_time_edit;
        break;
    case zvw_check_box:
        m_check_box = make_control<QCheckBox>(parent, object_name, visible);
        m_check_box->setText(m_specification.get_string("check_box_label"));
        built = m_check_box;
        break;
    case zvw_radio_button:
        m_radio_button = make_control<QRadioButton>(parent, object_name, visible);
        m_radio_button->setText(m_specification.get_string("radio_label"));
        built = m_radio_button;
        break;
    case zvw_push_button:
        m_push_button = make_control<QPushButton>(parent, object_name, visible);
        m_push_button->setText(m_specification.get_string("button_label"));
        zv_input_kit::keyboard_button(m_push_button);
        built = m_push_button;
        break;
    case zvw_tab_widget:
        m_tab_widget = make_control<QTabWidget>(parent, object_name, visible);
        if (disabled)
            m_tab_widget->setDisabled(true);
        return; // tabs carry their own tool tips
    default:
        return;
    }
    if (disabled)
        built->setDisabled(true);
    if (!tool_tip.isEmpty())
        built->setToolTip(tool_tip);
}

// A block_clear of 1 in the record also stops the clear that set() runs first for some kinds, but
// not the writing of the new value that follows.
void zv_widget::clear()
{
    if (number(m_specification, "block_clear") == 1)
        return;
    if (is_simple_kind())
        clear_simple();
    else if (is_choice_kind())
        clear_choice();
    else if (is_table_kind())
        clear_table();
}

void zv_widget::clear_simple()
{
    switch (m_type) {
    case zvw_label:
        if (m_text_label)
            m_text_label->setText(QString());
        break;
    case zvw_line_edit:
        if (m_line_edit)
            m_line_edit->setText(QString());
        break;
    case zvw_text_edit:
        if (m_text_edit)
            m_text_edit->setPlainText(QString());
        break;
    case zvw_spin_box:
        // QSpinBox holds the value within its range: with a minimum of 5 this shows 5.
        if (m_spin_box)
            m_spin_box->setValue(0);
        break;
    case zvw_time_edit: {
        QTime time;
        if (m_time_edit && read_hours_minutes(m_specification.get_string("initial"), &time))
            m_time_edit->setTime(time);
        break;
    }
    case zvw_check_box:
        if (m_check_box)
            m_check_box->setCheckState(Qt::Unchecked);
        break;
    case zvw_radio_button:
        if (m_radio_button)
            m_radio_button->setChecked(true);
        break;
    default: // group box, push button and tab widget keep their state
        break;
    }
}

// For kinds outside sets_whole_value() the clear supplies the fallback for a bad value: a time
// edit with initial "0800" that is given an empty value shows 08:00, not the time set before,
// unless block_clear is 1.
void zv_widget::set(QString key, QString value, QString element, int count)
{
    // A value shown again leaves its control alone, and one that differs changes it once: clearing
    // first would change it twice, each time with a repaint and a change signal.
    if (!sets_whole_value())
        clear();
    if (is_simple_kind())
        set_simple(value);
    else if (is_choice_kind())
        set_choice(value, element);
    else if (is_table_kind())
        set_table(key, value, element, count);
}

// A kind belongs here only if its setter replaces the old value for every input, as set() then
// runs no clear. The spin box falls back to 0 for unreadable text; the time edit ignores such text
// and so is not listed.
bool zv_widget::sets_whole_value() const
{
    switch (m_type) {
    case zvw_label:
    case zvw_line_edit:
    case zvw_text_edit:
    case zvw_spin_box:
    case zvw_check_box:
    case zvw_combo_box:
        return true;
    default:
        return false;
    }
}

void zv_widget::set_simple(const QString& value)
{
    // Exactly "1" is on; an empty text, "0" or "true" is off.
    const bool on = value == QLatin1String("1");
    switch (m_type) {
    case zvw_label:
        if (m_text_label)
            m_text_label->setText(value + m_specification.get_string("suffix"));
        break;
    case zvw_group_box:
        // QGroupBox heeds this only when it is checkable; unchecking it disables the controls
        // inside.
        if (m_group_box)
            m_group_box->setChecked(on);
        break;
    case zvw_line_edit:
        if (m_line_edit && m_line_edit->text() != value)
            m_line_edit->setText(value);
        break;
    case zvw_text_edit:
        if (m_text_edit && m_text_edit->toPlainText() != value)
            m_text_edit->setPlainText(value);
        break;
    case zvw_spin_box:
        if (m_spin_box) {
            bool ok = false;
            const int number_value = value_number(value, &ok);
            m_spin_box->setValue(ok ? number_value : 0);
        }
        break;
    case zvw_time_edit: {
        QTime time;
        if (m_time_edit && read_hours_minutes(value, &time))
            m_time_edit->setTime(time);
        break;
    }
    case zvw_check_box:
        if (m_check_box && m_check_box->checkState() != (on ? Qt::Checked : Qt::Unchecked))
            m_check_box->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        break;
    case zvw_radio_button:
        if (m_radio_button)
            m_radio_button->setChecked(on);
        break;
    default: // push button and tab widget show no value
        break;
    }
}

// What is locked depends on the kind: the check list and text list change the item flags of one
// column and stay enabled as widgets, the history table is left as it is, and other kinds are
// disabled whole.
void zv_widget::disable(bool disabled)
{
    if (m_label)
        m_label->setDisabled(disabled);
    switch (m_type) {
    case zvw_check_list:
        // The tables stay scrollable; only their entries are locked.
        if (m_check_list)
            set_flags_in_column(m_check_list, 1,
                                disabled ? Qt::NoItemFlags : (Qt::ItemIsUserCheckable | Qt::ItemIsEnabled));
        break;
    // Unlocking writes a fixed set of flags, not those the items had before: text entries come
    // back editable and check list entries tickable, neither of them selectable.
    case zvw_text_list:
        if (m_text_list)
            set_flags_in_column(m_text_list, 0,
                                disabled ? Qt::NoItemFlags : (Qt::ItemIsEditable | Qt::ItemIsEnabled));
        break;
    case zvw_history_table:
        break;
    default:
        if (QWidget* widget = control())
            widget->setDisabled(disabled);
        break;
    }
}

// The reason goes to the control itself even for a check list, where the lock is only on the
// entries.
void zv_widget::disable(bool disabled, const QString& reason)
{
    disable(disabled);
    zv_show_disabled_reason(m_label, disabled, reason);
    zv_show_disabled_reason(control(), disabled, reason);
}

// False for a text list and a history table whatever their state; for other kinds it is Qt's
// answer, which is also false while a parent widget is disabled.
bool zv_widget::is_enabled() const
{
    if (m_type == zvw_text_list || m_type == zvw_history_table)
        return false;
    const QWidget* widget = control();
    return widget && widget->isEnabled();
}

void zv_widget::hide(bool hidden)
{
    if (m_label)
        m_label->setVisible(!hidden);
    if (m_type == zvw_history_table)
        return; // the page shows its history table itself
    if (QWidget* widget = control())
        widget->setVisible(!hidden);
}

// A control shows from its own display level upwards: with m_display_level 2, hide(1) hides it and
// hide(2) shows it. The argument's type picks the overload, so hide(1) and hide(true) are
// different requests.
void zv_widget::hide(int level)
{
    hide(m_display_level > level);
}

void zv_widget::hide_and_disable()
{
    hide(true);
    disable(true);
}

// The display level is not looked at, so this also shows a control that hide(int) has hidden.
void zv_widget::show_and_enable()
{
    hide(false);
    disable(false);
}
