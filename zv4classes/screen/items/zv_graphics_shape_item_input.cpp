// The shape item's selection look, control layout, geometry values and input: hover zones, moving and
// sizing with the mouse, group moves, arrow keys, text drops and the context menu.
#include "zv_graphics_shape_item.h"

#include "zv_button_holder.h"
#include "zv_item_geometry.h"
#include "zv_item_kit.h"
#include "zv_line_edit.h"
#include "zv_number_display.h"
#include "zv_object.h"

#include <QCursor>
#include <QGraphicsPixmapItem>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSimpleTextItem>
#include <QKeyEvent>
#include <QMimeData>
#include <QPen>

using namespace zv_item_kit;

namespace {

// Kept free between one row of controls below the shape and the next, and between two holders that
// share a row.
constexpr int gap = 6;
constexpr int column_gap = 15;

} // namespace

// Controls are built on demand, and the build has to come before apply_selection, because that
// call is handed the four readouts which the build creates. The current item gets the full edit
// controls, any other selected item only the selection look.
void zv_graphics_shape_item::set_selected(bool selected, bool current)
{
    if (!m_owner)
        return;
    if (selected && current)
        build_edit_controls();
    else if (selected)
        build_selection_look();
    apply_selection(selected, current, {m_left_display, m_top_display, m_width_display, m_height_display});
    show_controls(selected, current);
}

void zv_graphics_shape_item::show_controls(bool selected, bool current)
{
    // m_controls_hidden holds back showing only: a call with selected false still gets through and
    // hides what is there.
    if (m_controls_hidden && selected)
        return;
    // The re-show after a key burst may be the first time the item is current.
    if (selected && current)
        build_edit_controls();
    // The edit controls belong to the one item that is both selected and current. In a group
    // selection the other items get just the frame, which depends on selected alone.
    const bool on = selected && current;
    set_visible(m_style_holder, on);
    set_visible(m_select_holder, on);
    set_visible(m_link_holder, on);
    set_visible(m_name_holder, on);
    // Title and name box stand in for each other: the title shows only while the controls are off
    // and the item itself is visible.
    if (m_owner_type == zvob_shape && m_title)
        m_title->setVisible(!on && isVisible());
    if (on && m_name_box)
        m_name_box->clearFocus();
    // With the advanced setting off, these holders are left as they are, neither shown nor hidden.
    if (m_show_advanced) {
        set_visible(m_layer_holder, on);
        set_visible(m_lock_holder, on);
        if (m_owner_type != zvob_video)
            set_visible(m_hide_holder, on);
        set_visible(m_autostart_holder, on);
    }
    set_visible(m_selection_frame, selected);
    set_visible(m_control_background, current);
}

void zv_graphics_shape_item::position_edit_controls()
{
    // Scaled from the kept m_audio_pixmap each time, not from the picture on show, so repeated
    // resizing does not add up losses. It comes before the edit view test because the playing
    // scene needs the fitted picture too.
    if (m_audio_picture && !m_audio_pixmap.isNull())
        m_audio_picture->setPixmap(
            m_audio_pixmap.scaled(m_width, m_height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    if (!m_edit_view)
        return;
    const QRectF r = boundingRect();
    if (m_highlight)
        m_highlight->setRect(r);
    if (m_selection_frame)
        m_selection_frame->setRect(r);
    // The readouts are made on first selection; until then there is nothing more to lay out.
    if (!m_left_display)
        return;
    if (m_name_box)
        m_name_box->resize(m_width - 10, m_name_box->height());
    // Running lower edge of the stack below the shape. With a height of 80 the height readout goes
    // to y 85; if it ends at 100, the style menu goes to 106, and if that ends at 128, the next
    // row starts at 134.
    int bottom = m_height;
    if (m_height_display) {
        m_height_display->set_value(m_height);
        m_height_display->setPos(0, m_height + 5);
        bottom = qMax(bottom, lower_edge(m_height_display));
    }
    int right = m_width;
    if (m_style_holder) {
        m_style_holder->setPosition(0, bottom + gap);
        right = qMax(right, right_edge(m_style_holder));
        bottom = qMax(bottom, lower_edge(m_style_holder));
    }
    bottom += gap;
    int x2 = 0;
    if (m_select_holder) {
        m_select_holder->setPosition(0, bottom);
        x2 = right_edge(m_select_holder);
        right = qMax(right, x2);
    }
    // Shares the row of the select holder. Without that holder x2 is still 0, and the link holder
    // starts at x 6.
    if (m_link_holder) {
        m_link_holder->setPosition(x2 + gap, bottom);
        right = qMax(right, right_edge(m_link_holder));
    }
    // Right (a) and lower (b) edge that the control background has to reach, at least 20 each.
    // They grow with each holder that exists.
    int a = 20;
    int b = 20;
    a = qMax(a, right_edge(m_width_display));
    for (const QGraphicsItem* holder : {static_cast<const QGraphicsItem*>(m_style_holder.data()),
                                        static_cast<const QGraphicsItem*>(m_select_holder.data()),
                                        static_cast<const QGraphicsItem*>(m_link_holder.data())}) {
        if (holder) {
            a = qMax(a, right_edge(holder));
            b = qMax(b, lower_edge(holder));
        }
    }
    // The advanced column starts right of the widest control below the shape, so a wide style menu
    // cannot run into it: with right at 160 it begins at x 175. Its y positions are fixed and do
    // not follow the height.
    const int x = right + column_gap;
    if (m_layer_holder)
        m_layer_holder->setPosition(x, 20);
    if (m_lock_holder)
        m_lock_holder->setPosition(x, 50);
    if (m_hide_holder)
        m_hide_holder->setPosition(x, 72);
    if (m_autostart_holder)
        m_autostart_holder->setPosition(x, 94);
    // The column widens the background only while the advanced controls are on. The hide holder of
    // a video object is left out because show_controls does not show it for that type.
    if (m_show_advanced) {
        // The column of menu and boxes beside the shape, placed above, the longest box label included.
        for (const QGraphicsItem* holder :
             {static_cast<const QGraphicsItem*>(m_layer_holder.data()),
              static_cast<const QGraphicsItem*>(m_lock_holder.data()),
              m_owner_type == zvob_video ? nullptr : static_cast<const QGraphicsItem*>(m_hide_holder.data()),
              static_cast<const QGraphicsItem*>(m_autostart_holder.data())}) {
            if (holder) {
                a = qMax(a, right_edge(holder));
                b = qMax(b, lower_edge(holder));
            }
        }
    }
    fit_control_background(m_control_background, r, a, b);
}

void zv_graphics_shape_item::show_width_readout()
{
    if (m_width_display) {
        m_width_display->set_value(m_width);
        m_width_display->setPos(m_width + 5, 0);
    }
}

// With change set, value is a difference, otherwise the new size: at a width of 100, a value of 20
// gives 120 with change and 20 without, before the lower limit is applied. With apply off the
// value is dropped and the present size stands. Sides other than width and height are accepted
// without effect.
bool zv_graphics_shape_item::set_size(e_common_type side, int value, bool change, bool apply)
{
    if (side != common_width && side != common_height)
        return true;
    // A reference to the member, so the assignments below change the item's own width or height.
    int& size = side == common_width ? m_width : m_height;
    if (change)
        value += size;
    if (apply)
        size = value;
    else
        value = size;
    if (value < zv_geometry::minimum_size)
        size = value = zv_geometry::minimum_size;
    if (apply)
        setRect(0, 0, m_width, m_height);
    if (side == common_width)
        show_width_readout();
    return true;
}

// Too small a height is raised to the minimum. position_edit_controls has to follow the new
// rectangle, since the height readout and the rows below hang from m_height.
void zv_graphics_shape_item::set_height(int height)
{
    restore_opacity();
    m_height = qMax(height, zv_geometry::minimum_size);
    setRect(0, 0, m_width, m_height);
    position_edit_controls();
}

void zv_graphics_shape_item::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    if (m_edit_view && !m_read_only)
        track_hover_zone(event->pos(), true, true);
    QGraphicsRectItem::hoverMoveEvent(event);
}

void zv_graphics_shape_item::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_owner)
        return;
    // In the playing scene a press goes to the owner's media and starts no drag.
    if (!m_edit_view) {
        m_owner->pause_or_play_video();
        QGraphicsRectItem::mousePressEvent(event);
        return;
    }
    // Action 0 makes mouseMoveEvent leave position and size alone. The method still goes on to
    // press_selection, so a press on a locked shape is handled there like any other.
    if (owner_locked()) {
        setFlag(QGraphicsItem::ItemIsMovable, false);
        m_drag_action = 0;
    } else if (m_hover_zone >= 1 && m_hover_zone <= 3) {
        // The base class must not move the item while an edge is being pulled. Zones 1 to 3 become
        // actions 2 (width), 3 (height) and 4 (both).
        setFlag(QGraphicsItem::ItemIsMovable, false);
        m_drag_action = m_hover_zone + 1;
    } else if (!m_read_only) {
        begin_move();
    }
    press_selection(this, m_owner, event->modifiers() & Qt::ShiftModifier);
    QGraphicsRectItem::mousePressEvent(event);
}

void zv_graphics_shape_item::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_owner)
        return;
    if (!m_edit_view || m_read_only) {
        QGraphicsRectItem::mouseMoveEvent(event);
        return;
    }
    const QRectF r = boundingRect();
    // The size is measured from the left and upper edge of the bounding rectangle: with a left
    // edge of -2, a pointer at x 150 gives a width of 152.
    const int bx = qRound(r.x());
    const int by = qRound(r.y());
    const bool width_action = m_drag_action == 2 || m_drag_action == 4;
    const bool height_action = m_drag_action == 3 || m_drag_action == 4;
    if (m_drag_action == 1) {
        // The base handler runs at the end of this method, so pos() does not yet include this
        // event. The release passes the final position to end_move.
        report_move(pos());
        show_controls(false, false);
    } else if (width_action || height_action) {
        if (width_action)
            m_width = qMax(zv_geometry::minimum_size, qRound(event->pos().x()) - bx);
        if (height_action)
            m_height = qMax(zv_geometry::minimum_size, qRound(event->pos().y()) - by);
        setRect(0, 0, m_width, m_height);
        if (width_action)
            show_width_readout();
        position_edit_controls();
    }
    QGraphicsRectItem::mouseMoveEvent(event);
}

void zv_graphics_shape_item::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (!begin_release())
        return;
    if (!m_edit_view) {
        QGraphicsRectItem::mouseReleaseEvent(event);
        return;
    }
    if (!m_owner->m_selected)
        return;
    if (m_read_only) {
        QGraphicsRectItem::mouseReleaseEvent(event);
        return;
    }
    const bool width_action = m_drag_action == 2 || m_drag_action == 4;
    const bool height_action = m_drag_action == 3 || m_drag_action == 4;
    if (m_drag_action == 1) {
        end_move(pos(), true);
        show_controls(true, true);
    } else if (width_action || height_action) {
        // Sizes follow the pointer freely during the drag and snap to the grid only here, before
        // the readout and the rectangle take them over.
        if (zv_geometry::grid_counts(m_grid)) {
            if (width_action)
                m_width = zv_geometry::snap_size(m_width, m_grid);
            if (height_action)
                m_height = zv_geometry::snap_size(m_height, m_grid);
        }
        if (width_action)
            show_width_readout();
        setRect(0, 0, m_width, m_height);
        if (m_owner)
            m_owner->check_size();
    }
    if (m_owner)
        m_owner->ask_for_shape_positions();
    position_edit_controls();
    // Cleared so that no later mouse move goes on with a finished drag.
    m_drag_action = 0;
    QGraphicsRectItem::mouseReleaseEvent(event);
}
