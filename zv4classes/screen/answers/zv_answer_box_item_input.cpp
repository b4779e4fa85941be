// Moving and sizing of the rectangle answer items: hover zones, the mouse, arrow keys, text drops, the
// context menu and set values.
#include "zv_answer_box_item.h"

#include "zv_item_geometry.h"
#include "zv_item_kit.h"
#include "zv_number_display.h"
#include "zv_object.h"

#include <QCheckBox>
#include <QCursor>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QTimer>

using namespace zv_item_kit;

namespace {

// The numbers matter: mousePressEvent makes the three sizing values by adding 1 to the hover zone,
// so they must stay 2, 3 and 4.
enum e_mouse_state
{
    mouse_none = 0,
    mouse_move = 1,
    mouse_width = 2,
    mouse_height = 3,
    mouse_both = 4
};
} // namespace

// Callers set and limit m_width and m_height first. The readouts are tested because a view may
// have none. The answer widget is not touched here; mouseReleaseEvent and set_size resize it
// themselves.
void zv_answer_box_item::resize_rectangle()
{
    setRect(0, 0, m_width, m_height);
    if (m_width_display) {
        m_width_display->set_value(m_width);
        m_width_display->setPos(m_width + 5, 0);
    }
    if (m_height_display) {
        m_height_display->set_value(m_height);
        m_height_display->setPos(0, m_height + 5);
    }
    position_edit_controls();
}

void zv_answer_box_item::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    // Skipped in a read-only view, so no sizing zone is offered there.
    if (m_edit_view && !m_read_only)
        track_hover_zone(event->pos(), true, true);
    QGraphicsRectItem::hoverMoveEvent(event);
}

void zv_answer_box_item::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_owner)
        return;
    if (!m_edit_view) {
        QGraphicsRectItem::mousePressEvent(event);
        return;
    }
    // The lock state is read from the box itself, so an edit view whose controls are not built
    // ignores the press.
    if (!m_lock_box)
        return;
    // Zone 1 becomes 2 (mouse_width), 2 becomes 3 (mouse_height), 3 becomes 4 (mouse_both), and no
    // zone stays 0. The base handler runs only when press_edit returns true.
    if (press_edit(event, m_lock_box->checkState() == Qt::Checked, m_hover_zone > 0 ? m_hover_zone + 1 : 0))
        QGraphicsRectItem::mousePressEvent(event);
}

void zv_answer_box_item::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_owner)
        return;
    if (!m_edit_view || m_read_only) {
        QGraphicsRectItem::mouseMoveEvent(event);
        return;
    }
    const QRectF bounds = boundingRect();
    const int left = qRound(bounds.left());
    const int top = qRound(bounds.top());
    const QPointF pointer = event->pos();
    switch (m_drag_action) {
    case mouse_move: {
        report_move(scenePos());
        // The controls are out of the way during a move; mouseReleaseEvent brings them back.
        show_controls(false, false);
        break;
    }
    case mouse_width:
        // The pointer is in the item's own coordinates, so its distance from the left edge is the
        // new width. With left 0 and a minimum of 40, x = 137.6 gives 138 and x = 12 gives 40.
        m_width = qMax(qRound(pointer.x()) - left, m_minimum_width);
        resize_rectangle();
        break;
    case mouse_height:
        m_height = qMax(qRound(pointer.y()) - top, minimum_height);
        resize_rectangle();
        break;
    case mouse_both:
        m_width = qMax(qRound(pointer.x()) - left, m_minimum_width);
        m_height = qMax(qRound(pointer.y()) - top, minimum_height);
        resize_rectangle();
        break;
    default:
        break;
    }
    QGraphicsRectItem::mouseMoveEvent(event);
}

void zv_answer_box_item::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    // m_owner is used below without a test, so this call has to return false when the owner is
    // gone.
    if (!begin_release())
        return;
    if (!m_edit_view || m_read_only) {
        QGraphicsRectItem::mouseReleaseEvent(event);
        return;
    }
    if (!m_owner->m_selected)
        return;
    const bool snapping = zv_geometry::grid_counts(m_grid);
    switch (m_drag_action) {
    case mouse_move: {
        if (!end_move(scenePos(), true))
            return;
        show_controls(true, true);
        break;
    }
    case mouse_width:
    case mouse_height:
    case mouse_both:
        // Only a usable grid gets here, which also keeps the division below from a grid of 0. With
        // a minimum of 40 and a grid of 15, (40 + 14) / 15 is 3, so the width is at least 45.
        if (snapping) {
            // A snapped size below the minimum becomes the smallest multiple of the grid at or above it.
            if (m_drag_action != mouse_height)
                m_width = qMax(zv_geometry::snap_size(m_width, m_grid),
                               ((m_minimum_width + m_grid - 1) / m_grid) * m_grid);
            if (m_drag_action != mouse_width)
                m_height = zv_geometry::snap_size(m_height, m_grid);
        }
        resize_rectangle();
        // During the drag only the rectangle and readouts follow; the answer widget and the owner
        // learn the final size here, once.
        resize_answer_widget(m_width, m_height);
        m_owner->check_size();
        break;
    default:
        break;
    }
    // Tested again because the calls above ran the owner's code.
    if (!m_owner)
        return;
    position_edit_controls();
    // Cleared so that later move events do not go on with a finished drag.
    m_drag_action = mouse_none;
    QGraphicsRectItem::mouseReleaseEvent(event);
}

void zv_answer_box_item::keyPressEvent(QKeyEvent* event)
{
    // Tab is looked at first, so it still works on an item whose lock stops the arrow keys.
    if (!zv_item_kit::passes_tab(event) && !lock_box_held())
        key_move(event, true);
}

void zv_answer_box_item::dragEnterEvent(QGraphicsSceneDragDropEvent* event)
{
    judge_text_drag(event, false);
}

void zv_answer_box_item::dragMoveEvent(QGraphicsSceneDragDropEvent* event)
{
    judge_text_drag(event, true);
}

// The event's own data is not read; the owner is asked to fetch the text. Drops are accepted only
// in an edit view that is not read only.
void zv_answer_box_item::dropEvent(QGraphicsSceneDragDropEvent*)
{
    if (m_owner)
        m_owner->ask_for_paste_text();
}

void zv_answer_box_item::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    open_context_menu(event);
}

// Returns true, with nothing changed, for a side that is not a size, and false once a size has
// been dealt with.
bool zv_answer_box_item::set_size(e_common_type side, int value, bool change, bool apply)
{
    if (side != common_width && side != common_height)
        return true;
    int& size = side == common_width ? m_width : m_height;
    // From a width of 100, a value of 10 gives 110 as a change, or 10 as a set value, which the
    // next step raises to the minimum. Without apply, the present size is just limited and
    // redrawn.
    if (apply)
        size = change ? size + value : value;
    size = qMax(size, side == common_width ? m_minimum_width : minimum_height);
    resize_rectangle();
    resize_answer_widget(m_width, m_height);
    auto* preview = m_owner ? dynamic_cast<zv_answer_box_item*>(m_owner->preview_item()) : nullptr;
    // The preview's answer widget follows the edit view. When this item is itself the preview, its
    // widget has already been resized above.
    if (preview && preview != this)
        preview->resize_answer_widget(m_width, m_height);
    return false;
}
