/*
 * Sets up a select button for the shared picture item and adds its own layout and mouse behaviour.
 * In the editing scene presses go to edit_press and the overlays are left alone here; in the
 * preview a press asks the owner for the new state and shows it through the selected overlay,
 * while hovering switches the hover overlay. The selected state itself comes from the owner; this
 * item only displays it.
 */
#include "zv_graphics_button_item.h"

#include "zv_button_holder.h"
#include "zv_item_kit.h"
#include "zv_object.h"

#include <QGraphicsSceneMouseEvent>

using namespace zv_item_kit;

namespace {
s_picture_item_kind button_kind()
{
    s_picture_item_kind kind;
    kind.family = QStringLiteral("ob_graphic_button");
    kind.file_key = QStringLiteral("select");
    kind.pictures = 3;
    kind.first_tag = 0;
    kind.overlay_z = {1.0, 2.0};
    // The order counts: the header's accessors read the box for mark_if_selected at position 0 and
    // the one for mark_if_not_selected at position 1.
    kind.marks = {{QStringLiteral("mark_if_selected"), QStringLiteral("mark_if_selected")},
                  {QStringLiteral("mark_if_not_selected"), QStringLiteral("mark_if_not_selected")}};
    kind.missing_texts = QStringList{QStringLiteral("Could not find main button image. Filename: "),
                                     QStringLiteral("Could not find over button image: "),
                                     QStringLiteral("Could not find over button image: ")};
    kind.highlight_ignores_opacity = true;
    return kind;
}
} // namespace

zv_graphics_button_item::zv_graphics_button_item(zv_object* owner, QString object_id, QString object_data,
                                                 s_style style, int grid, QString settings, bool edit_view,
                                                 bool read_only)
    : zv_answer_picture_item(owner, object_id, object_data, std::move(style), grid, settings, edit_view,
                             read_only, button_kind())
{
    // Called from this constructor because a virtual call made while the base class is being built
    // would not reach the layout_controls of this class.
    position_edit_controls();
}

// Places the marks panel right of the picture and the other panels below, 15 under the marks panel
// or, without one, under the picture. Bounds at y 0 and 40 high without marks give row 39, then
// 54; in advanced mode a results text 50 high puts the style panel at 54 + 50 + 6 = 110. Simple
// mode puts the style panel first and the results text beneath it.
void zv_graphics_button_item::layout_controls(const QRectF& bounds, int& right_extent, int& bottom_extent)
{
    const int picture_width = m_main_picture.width();
    int x = picture_width;
    int row = qRound(bounds.y()) + qRound(bounds.height()) - 1;
    if (m_marks_holder) {
        m_marks_holder->setPosition(picture_width + 15, 0);
        x = right_edge(m_marks_holder);
        row = lower_edge(m_marks_holder);
    }
    row += 15;
    if (m_show_advanced) {
        if (m_results_text_holder) {
            m_results_text_holder->setPosition(0, row);
            row += static_cast<int>(m_results_text_holder->size().height()) + 6;
        }
        m_style_holder->setPosition(0, row);
        x += 15;
        if (m_layer_holder)
            m_layer_holder->setPosition(x, 0);
        if (m_lock_holder)
            m_lock_holder->setPosition(x, 30);
    } else {
        m_style_holder->setPosition(0, row);
        if (m_results_text_holder)
            m_results_text_holder->setPosition(0,
                                               row + static_cast<int>(m_style_holder->size().height()) + 6);
    }
    // At least 20 in both directions, however small the panels are.
    right_extent = qMax(20, right_edge(m_marks_holder));
    if (m_show_advanced)
        right_extent = qMax(right_extent, right_edge(m_layer_holder));
    bottom_extent = qMax(20, lower_edge(m_style_holder));
}

void zv_graphics_button_item::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_owner)
        return;
    if (m_edit_view) {
        edit_press(event);
        return;
    }
    if (QGraphicsPixmapItem* selected = selected_overlay())
        selected->setVisible(m_owner->select_button_pressed());
    // Checked again because the call above runs the owner's code, after which the pointer may have
    // become null.
    if (!m_owner)
        return;
    m_owner->hide_tick_and_crosses();
    QGraphicsPixmapItem::mousePressEvent(event);
}

void zv_graphics_button_item::hoverEnterEvent(QGraphicsSceneHoverEvent*)
{
    if (!m_edit_view)
        set_visible(hover_overlay(), true);
}

void zv_graphics_button_item::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    if (!m_edit_view)
        set_visible(hover_overlay(), false);
}

void zv_graphics_button_item::reset()
{
    if (!m_edit_view)
        set_visible(selected_overlay(), false);
}

// Changes the picture only and does not tell the owner, so the caller has to keep the owner's own
// state in step.
void zv_graphics_button_item::show_answer(bool shown)
{
    if (!m_edit_view)
        set_visible(selected_overlay(), shown);
}
