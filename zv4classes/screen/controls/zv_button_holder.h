// Carries one edit widget (menu, box, button, line edit, frame) into the scene as a child of an item;
// it owns the widget, stays at its home position and is opaque while the pointer is over it.
#ifndef ZV_BUTTON_HOLDER_H
#define ZV_BUTTON_HOLDER_H

#include <QGraphicsProxyWidget>

class zv_button_holder : public QGraphicsProxyWidget
{
    Q_OBJECT

public:
    zv_button_holder(QGraphicsItem* parent, QWidget* widget, QGraphicsScene* scene, int x, int y,
                     double opacity, int z);

    // The new home position, moved to at once.
    void setPosition(int x, int y);
    QPointF home_position() const { return m_home; }

protected:
    void moveEvent(QGraphicsSceneMoveEvent* event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;

private:
    QPointF m_home;
    double m_opacity;
};

#endif // ZV_BUTTON_HOLDER_H
