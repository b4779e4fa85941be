#include "zv_drag_image.h"

#include "zv_graphics_drag_item.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>

zv_drag_image::zv_drag_image(zv_graphics_drag_item* drag_item, const QPixmap& picture, bool disabled)
    : QGraphicsPixmapItem(drag_item), m_drag_item(drag_item), m_disabled(disabled)
{
    if (drag_item && picture.width() >= smallest_sizing_width)
        drag_item->set_common_value(common_width, picture.width(), true);
    setPixmap(picture);
    setFlag(QGraphicsItem::ItemStacksBehindParent);
    setZValue(1.0);
    setCursor(Qt::OpenHandCursor);
}

zv_drag_image::~zv_drag_image() = default;

bool zv_drag_image::forwards() const
{
    return !m_disabled && m_drag_item;
}

// The drag item's handlers are protected members of the text item; the event goes to them through the
// scene's own dispatch on the parent, with the position mapped into its coordinates.
void zv_drag_image::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
    if (forwards())
        m_drag_item->forward_mouse(event);
}

void zv_drag_image::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
    if (forwards())
        m_drag_item->forward_mouse(event);
}

void zv_drag_image::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
    if (forwards())
        m_drag_item->forward_mouse(event);
}
