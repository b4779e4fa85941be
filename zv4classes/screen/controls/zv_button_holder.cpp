/*
 * Puts a widget into a scene through a proxy and holds it in place. The constructor and
 * setPosition write m_home, and moveEvent returns the proxy there after any other move.
 */
#include "zv_button_holder.h"

#include <QGraphicsScene>
#include <QtMath>

zv_button_holder::zv_button_holder(QGraphicsItem* parent, QWidget* widget, QGraphicsScene* scene, int x,
                                   int y, double opacity, int z)
    : QGraphicsProxyWidget(parent), m_home(x, y), m_opacity(opacity)
{
    // An item with a parent is already in the parent's scene; only one without needs adding.
    if (scene && !parent)
        scene->addItem(this);
    setWidget(widget);
    setZValue(z);
    if (opacity < 1.0)
        setOpacity(opacity);
    setPos(m_home);
}

void zv_button_holder::setPosition(int x, int y)
{
    // The home changes before the move: setPos brings on moveEvent, which would otherwise send the
    // proxy back to the old place.
    m_home = QPointF(x, y);
    setPos(m_home);
}

void zv_button_holder::moveEvent(QGraphicsSceneMoveEvent* event)
{
    QGraphicsProxyWidget::moveEvent(event);
    constexpr double tolerance = 1e-12;
    // The test also ends the recursion, since this setPos causes another moveEvent, which finds
    // the proxy at home.
    if (qAbs(pos().x() - m_home.x()) > tolerance || qAbs(pos().y() - m_home.y()) > tolerance)
        setPos(m_home);
}

void zv_button_holder::hoverEnterEvent(QGraphicsSceneHoverEvent*)
{
    if (m_opacity < 1.0)
        setOpacity(1.0);
}

void zv_button_holder::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    if (m_opacity < 1.0)
        setOpacity(m_opacity);
}
