#include "zv_item_base.h"

#include "zv_item_kit.h"
#include "zv_number_display.h"
#include "zv_object.h"
#include "zv_text_link.h"

#include <QGraphicsItem>
#include <QGraphicsScene>

namespace {
constexpr int current_z = 250;
constexpr int text_link_z = 110;
} // namespace

zv_item_base::zv_item_base(zv_object* owner, int grid, bool edit_view, bool read_only)
    : m_owner(owner), m_grid(grid), m_edit_view(edit_view), m_read_only(read_only)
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
