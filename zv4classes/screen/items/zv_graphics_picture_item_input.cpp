// The picture item's selection look, control layout, geometry values and input: resize zones, moving
// and sizing with the mouse, group moves, arrow keys, the context menu and the double click.
#include "zv_graphics_picture_item.h"

#include "zv_button_holder.h"
#include "zv_item_geometry.h"
#include "zv_item_kit.h"
#include "zv_number_display.h"
#include "zv_object.h"
#include "zv_text_link.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGraphicsRectItem>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QPushButton>

using namespace zv_item_kit;

// Updates the selection look through apply_selection, then the controls, and last the display
// objects, which are touched from the editing scene only.
void zv_graphics_picture_item::set_selected(bool selected, bool current)
{
    if (!m_owner)
        return;
    apply_selection(selected, current, {m_left_display, m_top_display, m_width_display, m_height_display});
    show_controls(selected, current);
    // Display objects show while the picture is selected and current, and hide again otherwise.
    if (m_edit_view && m_owner)
        m_owner->show_hide_display_objects(selected && current);
}

// The controls follow different conditions: the select button and size menu need both flags, the
// frame needs only selected, and the background and link need only current. While
// m_controls_hidden is set, a call for a selected item is ignored, but a call with selected false
// still hides them.
void zv_graphics_picture_item::show_controls(bool selected, bool current)
{
    if (m_controls_hidden && selected)
        return;
    const bool both = selected && current;
    set_visible(m_select_holder, both);
    set_visible(m_size_holder, both);
    // With the advanced controls off, these two holders are left alone here; set_show_advanced has
    // already hidden them.
    if (m_show_advanced) {
        set_visible(m_layer_holder, both);
        set_visible(m_lock_holder, both);
    }
    set_visible(m_selection_frame, selected);
    set_visible(m_control_background, current);
    if (m_link) {
        m_link->show_link(current);
        m_link->setVisible(current);
    }
}

// Lays everything out around the present pixmap and copies m_width and m_height into their
// displays. It has to follow each set_pix, and it does nothing outside the editing scene or before
// the controls exist.
void zv_graphics_picture_item::position_edit_controls()
{
    if (!m_edit_view || !m_selection_frame || !m_select_holder || !m_select_button)
        return;
    const QRectF r = boundingRect();
    const int ry = qRound(r.y());
    const int rh = qRound(r.height());
    if (m_highlight)
        m_highlight->setRect(r);
    m_selection_frame->setRect(r);
    const int pw = pixmap().width();
    if (m_link)
        m_link->setPosition(pw - 8, ry + rh + 1);
    if (m_width_display) {
        m_width_display->set_value(m_width);
        m_width_display->setPos(m_width + 5, 0);
    }
    if (m_layer_holder)
        m_layer_holder->setPosition(m_width + 5, 20);
    // The button row goes below the lowest of three things: the picture, the lock box and the
    // height display. With ry 0 and rh 100 it starts at 114; if the height display reaches down to
    // 125, the row ends up at 131. Beside a very low picture the lock box at 50 pushes it down
    // instead.
    int row = ry + rh + 14;
    if (m_lock_holder) {
        m_lock_holder->setPosition(m_width + 5, 50);
        row = qMax(row, lower_edge(m_lock_holder));
    }
    if (m_height_display) {
        m_height_display->set_value(m_height);
        m_height_display->setPos(0, m_height + 5);
        row = qMax(row, lower_edge(m_height_display));
    }
    row += 6;
    m_select_holder->setPosition(0, row);
    if (m_size_holder)
        m_size_holder->setPosition(qRound(m_select_holder->boundingRect().width()) + 6, row);
    // The background has to enclose the outermost controls; the layer menu and lock box count only
    // while the advanced controls are on.
    int right = qMax(20, qMax(right_edge(m_width_display), right_edge(m_size_holder)));
    int bottom = qMax(20, lower_edge(m_select_holder));
    if (m_show_advanced) {
        right = qMax(right, right_edge(m_layer_holder));
        bottom = qMax(bottom, lower_edge(m_lock_holder));
    }
    fit_control_background(m_control_background, r, right, bottom);
}

// Only the value 1 turns the advanced controls on. An item without edit controls just remembers
// the setting.
void zv_graphics_picture_item::set_show_advanced(int show)
{
    m_show_advanced = show == 1;
    if (!m_layer_holder)
        return;
    for (QGraphicsItem* holder : {static_cast<QGraphicsItem*>(m_layer_holder.data()),
                                  static_cast<QGraphicsItem*>(m_lock_holder.data())}) {
        if (!holder)
            continue;
        // A visible frame stands for a selected picture, so turning the setting on does not bring
        // up controls on the others.
        if (!m_show_advanced)
            holder->hide();
        else if (m_selection_frame && m_selection_frame->isVisible())
            holder->show();
    }
    position_edit_controls();
}

// Returns false when the picture can't be sized because it is shown at original size. With change
// set, value is a difference: width 100 and value -5 give 95; otherwise value is the new size.
// Sides other than width and height are accepted and left alone, and the control layout is up to
// the caller.
bool zv_graphics_picture_item::set_size(e_common_type side, int value, bool change, bool apply)
{
    if (side != common_width && side != common_height)
        return true;
    if (m_size_mode == 0)
        return false;
    // One side set alone may stretch the picture.
    m_aspect_mode = Qt::IgnoreAspectRatio;
    if (apply) {
        int& size = side == common_width ? m_width : m_height;
        size = qMax(zv_geometry::minimum_size, change ? size + value : value);
        set_pix();
    }
    return true;
}

// Sets the width without telling the owner. The opacity is restored even in original size mode,
// where the width itself is not changed.
void zv_graphics_picture_item::set_width(int width)
{
    restore_opacity();
    if (m_size_mode == 0)
        return;
    m_aspect_mode = Qt::IgnoreAspectRatio;
    m_width = qMax(zv_geometry::minimum_size, width);
    set_pix();
    position_edit_controls();
}

void zv_graphics_picture_item::set_height(int height)
{
    restore_opacity();
    if (m_size_mode == 0)
        return;
    m_aspect_mode = Qt::IgnoreAspectRatio;
    m_height = qMax(zv_geometry::minimum_size, height);
    set_pix();
    position_edit_controls();
}

void zv_graphics_picture_item::hoverMoveEvent(QGraphicsSceneHoverEvent* event)
{
    // Resized pictures size by the corner, stretched ones by the sides too.
    if (m_edit_view && !m_read_only)
        track_hover_zone(event->pos(), m_size_mode == 2, m_size_mode != 0);
    QGraphicsPixmapItem::hoverMoveEvent(event);
}

void zv_graphics_picture_item::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_owner)
        return;
    if (!m_edit_view) {
        // A local guarded pointer, so that the second call is made only if the object outlived the
        // first.
        QPointer<zv_object> owner = m_owner;
        owner->show_hide_display_objects(true);
        if (owner)
            owner->hide_if_linked();
        QGraphicsPixmapItem::mousePressEvent(event);
        return;
    }
    if (!m_lock_box)
        return;
    const bool locked = m_lock_box->checkState() == Qt::Checked;
    // A corner drag keeps the proportions.
    if (!locked && m_hover_zone == 3)
        m_aspect_mode = Qt::KeepAspectRatio;
    // Zones 1, 2 and 3 are passed on as 2, 3 and 4, which leaves 1 for a move. The move and
    // release handlers read 2 as width, 3 as height and 4 as both sides.
    if (press_edit(event, locked, m_hover_zone > 0 ? m_hover_zone + 1 : 0))
        QGraphicsPixmapItem::mousePressEvent(event);
}

void zv_graphics_picture_item::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_owner)
        return;
    if (!m_edit_view || m_read_only) {
        QGraphicsPixmapItem::mouseMoveEvent(event);
        return;
    }
    const QRectF bounds = boundingRect();
    const int bx = qRound(bounds.x());
    const int by = qRound(bounds.y());
    if (m_drag_action == 1) {
        report_move(pos());
        show_controls(false, false);
    } else if (m_drag_action >= 2 && m_drag_action <= 4) {
        // The size comes from the mouse position in item coordinates, not from the previous size,
        // so the changes set_pix writes back do not build up during a drag. If a resized picture
        // of 300 x 200 is dragged by its corner to 150 x 180, it shows as 150 x 100.
        if (m_drag_action != 3)
            m_width = qMax(zv_geometry::minimum_size, qRound(event->pos().x()) - bx);
        if (m_drag_action != 2)
            m_height = qMax(zv_geometry::minimum_size, qRound(event->pos().y()) - by);
        set_pix();
        position_edit_controls();
    }
    QGraphicsPixmapItem::mouseMoveEvent(event);
}

// Ends a drag. Sizes follow the mouse freely while it moves; they are snapped to the grid and
// checked with the owner only here.
void zv_graphics_picture_item::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    const e_release release = selected_release();
    if (release != e_release::edit) {
        if (release == e_release::plain)
            QGraphicsPixmapItem::mouseReleaseEvent(event);
        return;
    }
    QPointer<zv_object> owner = m_owner;
    if (m_drag_action == 1) {
        end_move(pos(), true);
        if (m_link)
            m_link->show_link(true);
        show_controls(true, true);
    } else if (m_drag_action >= 2 && m_drag_action <= 4) {
        // Only the side that was dragged is snapped, so a side drag does not shift the other one
        // onto the grid.
        if (m_drag_action != 3)
            m_width = zv_geometry::snap_size(m_width, m_grid);
        if (m_drag_action != 2)
            m_height = zv_geometry::snap_size(m_height, m_grid);
        // The size recorded is the one shown: a corner drag of a resized picture keeps its proportions.
        set_pix();
        if (owner)
            owner->check_size();
    }
    set_pix();
    position_edit_controls();
    m_drag_action = 0;
    if (owner)
        QGraphicsPixmapItem::mouseReleaseEvent(event);
}

void zv_graphics_picture_item::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
    if (m_edit_view && !m_read_only)
        select_image();
}

void zv_graphics_picture_item::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    open_context_menu(event);
}

// A key that passes_tab claims is left to it. All others are accepted, and while the lock box is
// held they are used up without moving the picture.
void zv_graphics_picture_item::keyPressEvent(QKeyEvent* event)
{
    if (zv_item_kit::passes_tab(event))
        return;
    event->accept();
    if (!lock_box_held())
        key_move(event, true);
}
