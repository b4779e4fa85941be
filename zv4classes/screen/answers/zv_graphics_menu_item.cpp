/*
 * Runs a drop-down question in one of two forms, picked by m_edit_view: a live drop-down in the
 * preview, or edit controls with rows of answers and marks. Both are filled from the marks_array
 * string by populate_menu, which in the editing scene also stores it in m_data and hands it to
 * fill_marks_area. Edits in the rows go the other way, to the owner, as entry_text_changed and
 * entry_mark_changed. The rows exist only once create_marks_area has run, and m_filling keeps a
 * refill from being reported as an edit.
 */
#include "zv_graphics_menu_item.h"

#include "zv_button_holder.h"
#include "zv_double_spin.h"
#include "zv_item_kit.h"
#include "zv_marks_array.h"
#include "zv_number_display.h"
#include "zv_numbers.h"
#include "zv_object.h"
#include "zv_result_marks.h"
#include "zv_score.h"
#include "zv_text_link.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGraphicsSceneMouseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPen>
#include <QSignalBlocker>

#include <algorithm>

using namespace zv_item_kit;

namespace {
constexpr int results_menu_minimum = 160;
constexpr int answer_box_width = 160;
constexpr int mark_box_width = 80;
} // namespace

// The marks area is not made here; until create_marks_area runs, the fill and the layout skip it.
// The preview's drop-down starts with nothing chosen, because populate_menu puts the index back to
// -1.
zv_graphics_menu_item::zv_graphics_menu_item(zv_object* owner, QString object_id, QString object_data,
                                             s_style style, int grid, QString settings, bool edit_view,
                                             bool read_only)
    : zv_answer_box_item(owner, object_id, object_data, std::move(style), grid, settings, edit_view,
                         read_only, QStringLiteral("ob_graphic_menu"), menu_minimum_width, 200)
{
    if (m_edit_view) {
        build_common_controls(qMax(m_width, results_menu_minimum));
        m_name_label = new QGraphicsSimpleTextItem(
            text("name") + QLatin1Char(' ') + m_data.get_string(QStringLiteral("object_number")), this);
        m_name_label->setPos(4, 4);
        m_text_link_handle = make_text_link(this, m_text_link_target, m_show_text_links);
        position_edit_controls();
    } else {
        m_drop_down = small_menu(20);
        m_drop_down->setFixedWidth(m_width);
        m_drop_down_holder = new zv_button_holder(this, m_drop_down, nullptr, 0, 0, 1.0, 100);
        tick_cross_item = zv_result_marks::make_tick_cross(this, true);
        populate_menu(m_data.get_string(QStringLiteral("marks_array")));
        // Wired after the entries are in, so that filling the drop-down is not taken as an answer.
        if (m_owner)
            m_owner->link_up_answer_change(m_drop_down);
    }
}

zv_graphics_menu_item::~zv_graphics_menu_item() = default;

void zv_graphics_menu_item::resize_answer_widget(int width, int height)
{
    if (m_drop_down)
        m_drop_down->setFixedSize(width, height);
}

void zv_graphics_menu_item::populate_menu(QString marks_array)
{
    m_marks.clear();
    // A refill keeps the candidate's choice by its text (none stays none) and tells the owner only
    // when that choice now stands at another place or is gone.
    const int chosen_index = m_drop_down ? m_drop_down->currentIndex() : -1;
    const QString chosen = chosen_index >= 0 ? m_drop_down->currentText() : QString();
    if (m_drop_down) {
        const QSignalBlocker blocker(m_drop_down);
        m_drop_down->clear();
    }
    for (const zv_marks_array::s_answer_entry& entry : zv_marks_array::read_entries(marks_array, true)) {
        // Filled in both scenes; in the preview, place i here belongs to entry i of the drop-down.
        m_marks.append(entry.mark);
        if (m_drop_down) {
            const QSignalBlocker blocker(m_drop_down);
            m_drop_down->addItem(entry.answer);
        }
    }
    if (m_drop_down) {
        // QComboBox makes the first item added to an empty list current, so the index is set again
        // even when nothing was chosen. The old place is tried before findText because texts may
        // repeat: in cat, dog, cat with index 2 chosen, an unchanged list keeps 2, where findText
        // would give 0. If dog moves from place 1 to 0, the result is 0; if dog is gone, it is -1.
        int index = -1;
        if (chosen_index >= 0)
            index = m_drop_down->itemText(chosen_index) == chosen && chosen_index < m_drop_down->count()
                        ? chosen_index
                        : m_drop_down->findText(chosen, Qt::MatchExactly);
        {
            const QSignalBlocker blocker(m_drop_down);
            m_drop_down->setCurrentIndex(index);
        }
        // The signals were blocked above, so this call is how the owner learns of a changed index.
        if (!m_edit_view && m_owner && m_owner->answer != index)
            m_owner->menu_answer_change(index);
    }
    if (!m_edit_view)
        return;
    // Stored even when there is no marks area yet, since create_marks_area reads its first content
    // from m_data.
    m_data.set(QStringLiteral("marks_array"), marks_array);
    fill_marks_area(marks_array);
}

void zv_graphics_menu_item::create_marks_area()
{
    // A second run would append another set of boxes and connect the owner's slots twice.
    if (!m_edit_view || m_marks_area)
        return;
    m_marks_area = new QFrame;
    auto* grid = new QGridLayout(m_marks_area);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setVerticalSpacing(2);
    grid->addWidget(new QLabel(text("answer")), 0, 0);
    grid->addWidget(new QLabel(text("mark")), 0, 1);
    for (int row = 0; row < marks_rows; ++row) {
        auto* answer = new QLineEdit;
        answer->setFixedWidth(answer_box_width);
        auto* mark = new zv_double_spin(nullptr, row, QString(), QString());
        mark->setFixedWidth(mark_box_width);
        grid->addWidget(answer, row + 1, 0);
        grid->addWidget(mark, row + 1, 1);
        m_answer_boxes.append(answer);
        m_mark_boxes.append(mark);
        connect(answer, &QLineEdit::textEdited, this,
                [this, row](const QString& typed) { answer_edited(row, typed); });
        // Unlike textEdited above, which fires for typing but not for setText, a value change can
        // also come from setValue in fill_marks_area; m_filling drops those.
        connect(mark, QOverload<int, double>::of(&zv_double_spin::mark_value_changed), this,
                [this](int index, double value) {
                    if (!m_filling)
                        emit entry_mark_changed(index, value);
                });
        if (m_read_only) {
            answer->setEnabled(false);
            mark->setEnabled(false);
        }
    }
    grid->addWidget(new QLabel(text("mark_if_not_selected")), marks_rows + 1, 0);
    // The start value goes in through the constructor, before the connection below, so it is not
    // reported as a change. This mark is not part of marks_array, and a refill leaves it alone.
    m_not_selected_box =
        new zv_double_spin(nullptr, -1, QString(), m_data.get_string(QStringLiteral("mark_if_not_selected")));
    grid->addWidget(m_not_selected_box, marks_rows + 1, 1);
    if (m_read_only)
        m_not_selected_box->setEnabled(false);
    else if (m_owner)
        connect(m_not_selected_box.data(), QOverload<double>::of(&QDoubleSpinBox::valueChanged),
                m_owner.data(), &zv_object::mark_if_not_selected_change);
    if (m_owner) {
        connect(this, &zv_graphics_menu_item::entry_text_changed, m_owner.data(),
                QOverload<int, QString>::of(&zv_object::entry_changed));
        connect(this, &zv_graphics_menu_item::entry_mark_changed, m_owner.data(),
                QOverload<int, double>::of(&zv_object::entry_changed));
    }
    m_marks_holder = new zv_button_holder(this, m_marks_area, nullptr, 0, 0, 1.0, 100);
    m_marks_holder->hide();
    fill_marks_area(m_data.get_string(QStringLiteral("marks_array")));
    position_edit_controls();
}

void zv_graphics_menu_item::answer_edited(int row, const QString& typed)
{
    if (m_filling)
        return;
    emit entry_text_changed(row, typed);
}

// Rows past the last entry are emptied and set to 0, and entries past marks_rows are not shown.
// Marks are hundredths in the entries and plain numbers in the boxes, so 250 shows as 2.5.
// Trimming the box's text for the comparison lets a space just typed after cat stay while the
// entry is still cat.
void zv_graphics_menu_item::fill_marks_area(const QString& marks_array)
{
    if (!m_marks_area)
        return;
    const QList<zv_marks_array::s_answer_entry> entries = zv_marks_array::read_entries(marks_array, false);
    m_filling = true;
    for (int row = 0; row < marks_rows; ++row) {
        QLineEdit* answer = m_answer_boxes.value(row);
        zv_double_spin* mark = m_mark_boxes.value(row);
        const bool filled = row < entries.size();
        // A box that holds the typed text keeps its cursor: only differing text is rewritten.
        if (answer && answer->text().trimmed() != (filled ? entries[row].answer : QString()))
            answer->setText(filled ? entries[row].answer : QString());
        if (mark)
            mark->setValue(filled ? entries[row].mark / 100.0 : 0.0);
    }
    m_filling = false;
    enable_marks_rows(m_answer_boxes, m_mark_boxes, entries.size());
}

// Places the controls outwards from the item. bottom and right hold the edge reached so far and
// are moved on as controls are placed, so the order of the steps decides the layout. If the width
// display ends at 200, the marks holder goes to 215; with a holder 300 wide, the layer holder then
// goes to 530.
void zv_graphics_menu_item::position_edit_controls()
{
    const QRectF bounds = boundingRect();
    if (!fit_outlines(bounds, m_highlight, m_selection_outline, m_edit_view))
        return;
    int bottom = qRound(bounds.top()) + qRound(bounds.height()) - 1;
    int right = static_cast<int>(bounds.width());
    if (m_text_link_handle)
        m_text_link_handle->setPosition(right - 8, bottom + 4);
    if (m_results_text_menu)
        m_results_text_menu->resize(qMax(right, results_menu_minimum), m_results_text_menu->height());
    m_height_display->setPos(0, bottom + 6);
    bottom = qMax(bottom, lower_edge(m_height_display));
    if (m_show_advanced && m_results_text_holder) {
        bottom += 15;
        m_results_text_holder->setPosition(0, bottom);
        right = qMax(right, right_edge(m_results_text_holder));
    }
    m_width_display->setPos(right + 6, 0);
    right = qMax(right, right_edge(m_width_display));
    right += 15;
    if (m_marks_holder) {
        m_marks_holder->setPosition(right, 0);
        right = static_cast<int>(right + m_marks_holder->size().width() + 15);
    }
    if (m_layer_holder)
        m_layer_holder->setPosition(right, 0);
    if (m_lock_holder)
        m_lock_holder->setPosition(right, 30);
    // The background is measured separately from the running edges: at least 20 each way, with the
    // layer, lock and results controls counted only when the advanced controls are shown.
    int extent_x = 20;
    int extent_y = 20;
    if (m_marks_holder) {
        extent_x = qMax(20, right_edge(m_marks_holder));
        extent_y = qMax(20, lower_edge(m_marks_holder));
    }
    extent_y = qMax(extent_y, lower_edge(m_height_display));
    if (m_show_advanced) {
        extent_x = qMax(extent_x, right_edge(m_layer_holder));
        extent_y = std::max({extent_y, lower_edge(m_lock_holder), lower_edge(m_results_text_holder)});
    }
    fit_control_background(m_shading, bounds, extent_x, extent_y);
}

// Other keys change nothing here. A new marks_array takes the full populate_menu path, so the
// preview keeps its choice where it can and the editing scene refills its rows.
void zv_graphics_menu_item::refresh_data(const QString& key, const zv_string& data)
{
    if (key == QLatin1String("marks_array"))
        populate_menu(data.get_string(key));
    else if (key == QLatin1String("text_link"))
        follow_text_link(m_text_link_handle, m_text_link_target, data.get_string(key));
}

bool zv_graphics_menu_item::has_answer_control() const
{
    return m_drop_down;
}

// Index -1 means nothing is chosen. Signals are not blocked here as they are in populate_menu, so
// whatever is linked to the drop-down sees the change.
void zv_graphics_menu_item::reset()
{
    if (m_drop_down)
        m_drop_down->setCurrentIndex(-1);
}

void zv_graphics_menu_item::show_answer(int index)
{
    if (!m_edit_view && m_drop_down)
        m_drop_down->setCurrentIndex(index);
}
