// The text item's geometry values and input: hover zones, moving and widening with the mouse, group
// moves, arrow keys, text drops, the context menu and a drag answer's drop in the preview.
#include "zv_button_holder.h"
#include "zv_graphics_text_item.h"
#include "zv_text_edit.h"

#include "zv_item_geometry.h"
#include "zv_item_kit.h"
#include "zv_number_display.h"
#include "zv_object.h"

#include <QComboBox>
#include <QCursor>
#include <QGraphicsPixmapItem>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QMimeData>

using namespace zv_item_kit;

// Turns mouse input into moves and widths of the text, and reports its size. In the editing scene
// hoverMoveEvent finds whether the pointer is in the resize zone, mousePressEvent turns that into
// m_drag_action, mouseMoveEvent follows it live and mouseReleaseEvent settles the result. The
// width is kept in m_width and has to be passed on to setTextWidth, the readout and the menus,
// while the height follows from the text. In the preview a drag answer is made movable for the
// length of a press, and drop_drag_answer decides on release where it ends up.
int zv_graphics_text_item::measured_width() const
{
    if (m_drag_image)
        return m_drag_image->pixmap().width();
    return static_cast<int>(textWidth());
}

int zv_graphics_text_item::measured_height() const
{
    if (m_drag_image)
        return m_drag_image->pixmap().height();
    return qRound(mapRectToScene(bounding_rect()).height());
}

QRect zv_graphics_text_item::get_rect() const
{
    return rounded(mapRectToScene(bounding_rect()));
}

bool zv_graphics_text_item::set_size(e_common_type side, int value, bool change, bool apply)
{
    // The height follows the text; a drag answer's picture keeps its width.
    if (side != common_width || m_drag_image)
        return false;
    // With change set, value is a difference: 5 on a width of 200 asks for 205. Otherwise it is
    // the new width itself.
    if (change)
        value += m_width;
    if (apply) {
        m_width = qMax(zv_geometry::minimum_size, value);
        setTextWidth(m_width);
        if (m_width_display) {
            m_width_display->set_value(m_width);
            m_width_display->setPos(m_width + 5, 0);
        }
        resize_menus();
    } else if (m_width < zv_geometry::minimum_size) {
        m_width = zv_geometry::minimum_size;
    }
    return true;
}

void zv_graphics_text_item::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    if (m_edit_view && !m_read_only) {
        if (owner_locked())
            return;
        if (!m_drag_image) {
            // True when the pointer is less than hover_zone_width from the right edge, or past it.
            // mousePressEvent relies on the flag kept from here instead of testing the position
            // again.
            const bool in_zone = qRound(event->pos().x()) + hover_zone_width > m_width;
            if (in_zone != m_in_resize_zone) {
                m_in_resize_zone = in_zone;
                setCursor(in_zone ? Qt::SizeHorCursor : Qt::OpenHandCursor);
            }
        }
    }
    QGraphicsTextItem::hoverMoveEvent(event);
}

void zv_graphics_text_item::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_owner)
        return;
    if (!m_edit_view) {
        if (m_owner->m_type == zvob_drag) {
            m_owner->ask_for_shape_positions();
            setFlag(QGraphicsItem::ItemIsMovable, true);
            m_owner->hide_tick_and_crosses();
        }
        QGraphicsItem::mousePressEvent(event);
        return;
    }
    if (owner_locked()) {
        setFlag(QGraphicsItem::ItemIsMovable, false);
        m_drag_action = 0;
    } else if (m_in_resize_zone && !m_read_only) {
        // The item must not be movable while it is widened, or the base handler would drag it
        // along with the pointer.
        setFlag(QGraphicsItem::ItemIsMovable, false);
        m_drag_action = 2;
    } else if (!m_read_only) {
        begin_move();
    }
    press_selection(this, m_owner, event->modifiers() & Qt::ShiftModifier);
    if (m_owner && m_drag_area_holder && m_owner->m_selected)
        m_owner->ask_for_shape_positions();
    // QGraphicsItem's handler is called, not QGraphicsTextItem's, so that a press does not reach
    // the text's own cursor and selection handling.
    QGraphicsItem::mousePressEvent(event);
}

void zv_graphics_text_item::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_owner)
        return;
    if (!m_edit_view || m_read_only) {
        QGraphicsItem::mouseMoveEvent(event);
        return;
    }
    if (m_drag_action == 1) {
        report_move(pos());
        // Hides the controls for the length of the move; mouseReleaseEvent shows them again.
        show_controls(false, false);
    } else if (m_drag_action == 2) {
        // The pointer's x in item coordinates is the new width, held at the minimum but not yet on
        // the grid. Snapping waits for the release, so the edge follows the pointer smoothly.
        m_width = qMax(zv_geometry::minimum_size, qRound(event->pos().x()));
        setTextWidth(m_width);
        resize_menus();
        if (m_width_display) {
            m_width_display->set_value(m_width);
            m_width_display->setPos(m_width + 5, 0);
        }
        position_edit_controls();
    }
    QGraphicsItem::mouseMoveEvent(event);
}

void zv_graphics_text_item::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (!begin_release())
        return;
    if (!m_edit_view) {
        setFlag(QGraphicsItem::ItemIsMovable, false);
        if (m_owner->m_type == zvob_drag)
            drop_drag_answer();
        QGraphicsItem::mouseReleaseEvent(event);
        return;
    }
    if (!m_owner->m_selected)
        return;
    if (m_read_only) {
        QGraphicsItem::mouseReleaseEvent(event);
        return;
    }
    if (m_drag_action == 1) {
        end_move(pos(), true);
        show_controls(true, true);
    } else if (m_drag_action == 2) {
        if (zv_geometry::grid_counts(m_grid)) {
            m_width = zv_geometry::snap_size(m_width, m_grid);
            if (m_width_display) {
                m_width_display->set_value(m_width);
                m_width_display->setPos(m_width + 5, 0);
            }
        }
        setTextWidth(m_width);
        resize_menus();
        if (m_owner)
            m_owner->check_size();
    }
    position_edit_controls();
    m_drag_action = 0;
    QGraphicsItem::mouseReleaseEvent(event);
}

void zv_graphics_text_item::drop_drag_answer()
{
    // Cleared first because the test after the loop reads it: an answer_text that is still empty
    // sends the item home.
    m_owner->answer_text.clear();
    const QRectF rect = bounding_rect();
    const int w = qRound(rect.width());
    const int h = qRound(rect.height());
    const int x = qRound(pos().x());
    const int y = qRound(pos().y());
    for (const s_drag_mark& mark : qAsConst(m_drag_marks)) {
        // Marks with a left of -2000, or with tg not checked, take no part in the drop.
        if (mark.left == -2000 || mark.tg != Qt::Checked)
            continue;
        // Touching edges count as overlap: an item at x 100 with width 50 meets a mark whose left
        // is 150. The first free mark in list order wins, not the one covered furthest.
        const bool overlaps = x <= mark.left + mark.width && mark.left <= x + w &&
                              y <= mark.top + mark.height && mark.top <= y + h;
        if (overlaps && !m_owner->occupied_targets.contains(mark.sid)) {
            m_owner->ask_for_drag_selected_update(mark.sid, mark.mk);
            // Centres the item on the mark. With a left of 300, a mark width of 100 and an item
            // width of 60, x becomes 320; an item 140 wide goes to 280 and overhangs by 20 on both
            // sides.
            m_owner->drag_move(mark.left + (mark.width - w) / 2, mark.top + (mark.height - h) / 2);
            break;
        }
    }
    if (m_owner && m_owner->answer_text.isEmpty()) {
        m_owner->ask_for_drag_selected_update(QString(), 0);
        m_owner->drag_move_home();
    }
}
