#include "zv_item_base.h"

#include "zv_item_geometry.h"
#include "zv_item_kit.h"
#include "zv_number_display.h"
#include "zv_object.h"
#include "zv_text_link.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGraphicsItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>

namespace {
constexpr int current_z = 250;
constexpr int text_link_z = 110;
constexpr double faded_opacity = 0.5;
} // namespace

zv_item_base::zv_item_base(QGraphicsItem* view, zv_object* owner, int grid, bool edit_view, bool read_only,
                           const QString& settings)
    : m_view(view), m_owner(owner), m_grid(grid), m_edit_view(edit_view), m_read_only(read_only),
      m_settings(settings)
{
    if (m_owner)
        m_owner->m_selected = false;
}

void zv_item_base::set_position(const QPointF& position)
{
    graphics_item()->setPos(position);
    m_left = qRound(position.x());
    m_top = qRound(position.y());
    zv_item_kit::show_position(m_left_display, m_top_display, position);
}

void zv_item_base::set_common_value(e_common_type type, int value, bool apply)
{
    restore_opacity();
    const bool change = type >= common_left_change && type <= common_height_change;
    const auto side = change ? static_cast<e_common_type>(type - (common_left_change - common_left)) : type;
    if (side != common_left && side != common_top) {
        if (set_size(side, value, change, apply))
            position_edit_controls();
        return;
    }
    int& stored = side == common_left ? m_left : m_top;
    stored = change ? stored + value : value;
    zv_item_kit::show_position(m_left_display, m_top_display, QPointF(m_left, m_top));
    if (apply)
        graphics_item()->setPos(m_left, m_top);
    position_edit_controls();
}

bool zv_item_base::set_size(e_common_type, int, bool, bool)
{
    return true;
}

QRect zv_item_base::get_rect() const
{
    return zv_item_kit::rounded(m_view->sceneBoundingRect());
}

void zv_item_base::illuminate(bool on, e_highlight_type type)
{
    if (!m_highlight)
        return;
    // The pen shows only with the outline: one hidden stays as it is (a reset turns thousands off).
    if (on)
        m_highlight->setPen(zv_item_kit::highlight_pen(type));
    m_highlight->setVisible(on);
}

void zv_item_base::set_layer(int layer)
{
    if (!m_edit_view)
        return;
    m_layer = layer;
    m_view->setZValue(layer);
    if (m_layer_menu)
        m_layer_menu->setCurrentIndex(layer - 1);
}

void zv_item_base::set_locked(int state)
{
    if (m_edit_view)
        zv_item_kit::set_box_state(m_locked_state, m_lock_box, state);
}

void zv_item_base::set_hidden(int state)
{
    if (m_edit_view)
        zv_item_kit::set_box_state(m_hidden_state, m_hide_box, state);
}

void zv_item_base::track_hover_zone(const QPointF& pos, bool sides, bool corner)
{
    const double x = pos.x() + hover_zone_width;
    const double y = pos.y() + hover_zone_width;
    int zone = 0;
    if (x > m_width && y > m_height && corner)
        zone = 3;
    else if (x > m_width && sides)
        zone = 1;
    else if (y > m_height && sides)
        zone = 2;
    if (zone == m_hover_zone)
        return;
    m_hover_zone = zone;
    static const Qt::CursorShape cursors[] = {Qt::OpenHandCursor, Qt::SizeHorCursor, Qt::SizeVerCursor,
                                              Qt::SizeFDiagCursor};
    m_view->setCursor(cursors[zone]);
}

void zv_item_base::move_object(int x, int y, bool finished)
{
    if (!m_owner)
        return;
    QGraphicsItem* item = graphics_item();
    if (!finished) {
        item->setPos(m_left + x, m_top + y);
        zv_item_kit::show_position(m_left_display, m_top_display, item->pos());
        return;
    }
    zv_item_kit::finish_move(item, m_left, m_top, x, y, m_grid, m_left_display, m_top_display);
    m_owner->check_position();
}

void zv_item_base::check_movement()
{
    zv_item_kit::poll_movement(graphics_item(), m_drag_action == 1, m_left_display, m_top_display, m_owner);
}

void zv_item_base::end_editing(bool deselect)
{
    if (deselect)
        set_selected(false, false);
    else if (m_owner && m_owner->m_selected)
        set_selected(true, false);
}

bool zv_item_base::owner_locked() const
{
    return m_owner && m_owner->m_working_data.get_int(QStringLiteral("locked")) == Qt::Checked;
}

void zv_item_base::hold_locked_peers()
{
    const QGraphicsItem* self = graphics_item();
    if (!self->scene())
        return;
    for (QGraphicsItem* peer : self->scene()->selectedItems()) {
        const auto* item = dynamic_cast<const zv_item_base*>(peer);
        if (peer != self && item && item->owner_locked())
            peer->setFlag(QGraphicsItem::ItemIsMovable, false);
    }
}

void zv_item_base::restore_opacity()
{
    if (m_faded) {
        graphics_item()->setOpacity(1.0);
        m_faded = false;
    }
}

void zv_item_base::begin_move()
{
    QGraphicsItem* item = graphics_item();
    item->setFlag(QGraphicsItem::ItemIsMovable, true);
    hold_locked_peers();
    m_drag_action = 1;
    item->setOpacity(faded_opacity);
    m_faded = true;
    m_owner->m_movement_timer.start();
}

void zv_item_base::report_move(const QPointF& place)
{
    zv_item_kit::show_position(m_left_display, m_top_display, place);
    m_owner->register_move(qRound(place.x()) - m_left, qRound(place.y()) - m_top, false);
}

bool zv_item_base::select_on_press(const QGraphicsSceneMouseEvent* event)
{
    zv_item_kit::press_selection(this, m_owner, event->modifiers() & Qt::ShiftModifier);
    return !m_owner.isNull();
}

bool zv_item_base::press_edit(const QGraphicsSceneMouseEvent* event, bool locked, int sizing_action)
{
    if (locked) {
        graphics_item()->setFlag(QGraphicsItem::ItemIsMovable, false);
    } else if (sizing_action > 1) {
        m_drag_action = sizing_action;
        graphics_item()->setFlag(QGraphicsItem::ItemIsMovable, false);
    } else if (!m_read_only) {
        begin_move();
    }
    return select_on_press(event);
}

bool zv_item_base::end_move(const QPointF& place, bool snap)
{
    int x = qRound(place.x());
    int y = qRound(place.y());
    if (snap) {
        x = zv_geometry::snap(x, m_grid);
        y = zv_geometry::snap(y, m_grid);
        graphics_item()->setPos(x, y);
    }
    zv_item_kit::show_position(m_left_display, m_top_display, QPointF(x, y));
    const int dx = x - m_left;
    const int dy = y - m_top;
    m_left = x;
    m_top = y;
    m_owner->register_move(dx, dy, true);
    if (!m_owner)
        return false;
    m_owner->check_position();
    return true;
}

bool zv_item_base::begin_release()
{
    if (!m_owner)
        return false;
    m_owner->m_movement_timer.stop();
    restore_opacity();
    return true;
}

zv_item_base::e_release zv_item_base::selected_release()
{
    if (!begin_release() || (m_edit_view && !m_owner->m_selected))
        return e_release::none;
    return !m_edit_view || m_read_only ? e_release::plain : e_release::edit;
}

void zv_item_base::open_context_menu(QGraphicsSceneContextMenuEvent* event)
{
    if (!m_owner || !m_edit_view || m_read_only) {
        event->ignore();
        return;
    }
    restore_opacity();
    event->accept();
    m_owner->show_context_menu(event->screenPos());
}

void zv_item_base::hold_context_menu(QGraphicsSceneContextMenuEvent* event)
{
    event->accept();
    if (!m_owner || !m_edit_view || m_read_only)
        return;
    restore_opacity();
    m_owner->show_context_menu(event->screenPos());
}

void zv_item_base::take_text_drop(QGraphicsSceneDragDropEvent* event)
{
    event->accept();
    if (m_owner)
        m_owner->ask_for_paste_text();
}

bool zv_item_base::lock_box_held() const
{
    return !m_lock_box || m_lock_box->checkState() == Qt::Checked;
}

void zv_item_base::key_move(const QKeyEvent* event, bool shift_height)
{
    if (!m_owner || !m_edit_view || m_read_only)
        return;
    e_common_type type = common_none;
    int amount = 0;
    if (zv_item_kit::key_change(event->key(), event->modifiers() & Qt::ShiftModifier, shift_height,
                                zv_geometry::key_step(m_grid), type, amount))
        m_owner->key_action(type, amount);
}

void zv_item_base::hide_controls(bool hide)
{
    m_controls_hidden = hide;
    if (!m_owner)
        return;
    const QList<QGraphicsItem*> readouts{m_left_display, m_top_display, m_width_display, m_height_display};
    if (hide) {
        show_controls(false, false);
        for (QGraphicsItem* readout : readouts)
            zv_item_kit::set_visible(readout, false);
    } else if (m_owner->m_selected) {
        show_controls(true, false);
        for (QGraphicsItem* readout : readouts)
            zv_item_kit::set_visible(readout, true);
    }
}

void zv_item_base::apply_selection(bool selected, bool current, const QList<QGraphicsItem*>& readouts)
{
    QGraphicsItem* item = graphics_item();
    item->setZValue(current ? current_z : m_layer);
    m_owner->m_selected = selected;
    if (selected && current)
        item->setVisible(true);
    if (m_edit_view) {
        item->setFlag(QGraphicsItem::ItemIsFocusable, selected);
        item->setSelected(selected);
        if (selected)
            item->setFocus(Qt::OtherFocusReason);
    }
    if (!m_controls_hidden) {
        for (QGraphicsItem* readout : readouts)
            zv_item_kit::set_visible(readout, selected);
    }
}

void zv_item_base::follow_text_link(zv_text_link* handle, QString& target, const QString& value)
{
    target = value;
    if (!handle)
        return;
    handle->m_target = value;
    handle->show_link(handle->isVisible());
}

zv_text_link* zv_item_base::make_text_link(QGraphicsItem* parent, const QString& target, bool shown) const
{
    auto* handle =
        new zv_text_link(parent, m_owner, 0, 0, text_link_z, link_text, target, QString(), m_read_only);
    handle->setVisible(shown);
    if (m_owner)
        handle->setToolTip(m_owner->m_settings.get_string(QStringLiteral("answer_text_link_tip")));
    return handle;
}
