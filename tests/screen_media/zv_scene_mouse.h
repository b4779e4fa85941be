// Mouse input on a graphics view's viewport with the buttons held, as a person drags: QTest's own move
// carries no buttons, which the items' drag handlers need.
#pragma once

#include <QApplication>
#include <QGraphicsView>
#include <QMouseEvent>

inline void zv_send_mouse(QGraphicsView& view, QEvent::Type type, QPointF scene_point,
                          Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPoint point = view.mapFromScene(scene_point);
    QMouseEvent event(type, point, view.viewport()->mapToGlobal(point),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, modifiers);
    QApplication::sendEvent(view.viewport(), &event);
}

// Hovers to from, presses there, moves through to and releases at to.
inline void zv_drag(QGraphicsView& view, QPointF from, QPointF to)
{
    zv_send_mouse(view, QEvent::MouseMove, from, Qt::NoButton);
    zv_send_mouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton);
    zv_send_mouse(view, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    zv_send_mouse(view, QEvent::MouseMove, to, Qt::LeftButton);
    zv_send_mouse(view, QEvent::MouseButtonRelease, to, Qt::NoButton);
}
