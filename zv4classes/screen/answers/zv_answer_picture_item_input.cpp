// Moving the select button and true/false items: the editing press, the mouse, arrow keys, the context
// menu and set values. These items have no size handles.
#include "zv_answer_picture_item.h"

#include "zv_item_geometry.h"
#include "zv_item_kit.h"
#include "zv_number_display.h"
#include "zv_object.h"

#include <QCheckBox>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QTimer>

using namespace zv_item_kit;

namespace {
constexpr double faded_opacity = 0.5;
} // namespace

void zv_answer_picture_item::edit_press(QGraphicsSceneMouseEvent* event)
{
    if (!m_owner)
        return;
    position_edit_controls();
    if (!m_lock_box)
        return;
    if (m_lock_box->checkState() == Qt::Checked) {
        setFlag(QGraphicsItem::ItemIsMovable, false);
    } else if (!m_read_only) {
        setFlag(QGraphicsItem::ItemIsMovable, true);
        hold_locked_peers();
        m_drag_action = 1;
        setOpacity(faded_opacity);
        m_faded = true;
        m_owner->m_movement_timer.start();
    }
    press_selection(this, m_owner, event->modifiers() & Qt::ShiftModifier);
    if (m_owner)
        QGraphicsPixmapItem::mousePressEvent(event);
}

void zv_answer_picture_item::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_owner)
        return;
    if (m_edit_view && !m_read_only && m_drag_action == 1) {
        const int x = qRound(pos().x());
        const int y = qRound(pos().y());
        show_position(m_left_display, m_top_display, QPointF(x, y));
        m_owner->register_move(x - m_left, y - m_top, false);
        show_controls(false, false);
    }
    QGraphicsPixmapItem::mouseMoveEvent(event);
}

void zv_answer_picture_item::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_owner)
        return;
    m_owner->m_movement_timer.stop();
    restore_opacity();
    if (m_edit_view && !m_owner->m_selected)
        return;
    if (!m_edit_view || m_read_only) {
        QGraphicsPixmapItem::mouseReleaseEvent(event);
        return;
    }
    if (m_drag_action == 1) {
        const int x = zv_geometry::snap(qRound(pos().x()), m_grid);
        const int y = zv_geometry::snap(qRound(pos().y()), m_grid);
        setPos(x, y);
        show_position(m_left_display, m_top_display, QPointF(x, y));
        const int dx = x - m_left;
        const int dy = y - m_top;
        m_owner->register_move(dx, dy, true);
        if (!m_owner)
            return;
        m_left = x;
        m_top = y;
        m_owner->check_position();
        if (!m_owner)
            return;
        setPixmap(m_main_picture);
        position_edit_controls();
    }
    show_controls(true, true);
    m_drag_action = 0;
    QGraphicsPixmapItem::mouseReleaseEvent(event);
}

void zv_answer_picture_item::keyPressEvent(QKeyEvent* event)
{
    if (!m_owner || !m_edit_view || m_read_only || !m_lock_box || m_lock_box->checkState() == Qt::Checked)
        return;
    e_common_type type = common_none;
    int amount = 0;
    if (key_change(event->key(), event->modifiers() & Qt::ShiftModifier, true, zv_geometry::key_step(m_grid),
                   type, amount))
        m_owner->key_action(type, amount);
}

void zv_answer_picture_item::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    if (!m_owner || !m_edit_view || m_read_only) {
        event->ignore();
        return;
    }
    restore_opacity();
    event->accept();
    m_owner->show_context_menu(event->screenPos());
}

void zv_answer_picture_item::set_common_value(e_common_type type, int value, bool apply)
{
    restore_opacity();
    switch (type) {
    case common_left:
    case common_left_change:
        m_left = type == common_left ? value : m_left + value;
        if (m_left_display)
            m_left_display->set_value(m_left);
        break;
    case common_top:
    case common_top_change:
        m_top = type == common_top ? value : m_top + value;
        if (m_top_display)
            m_top_display->set_value(m_top);
        break;
    default:
        position_edit_controls();
        return;
    }
    if (apply)
        setPos(m_left, m_top);
    position_edit_controls();
}
