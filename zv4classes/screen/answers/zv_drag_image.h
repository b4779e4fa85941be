// The picture of a picture drag answer: a child of the drag item that hands the mouse to it, so that the
// picture is picked up and dropped as the text would be. Owned by the drag item as its child item.
#ifndef ZV_DRAG_IMAGE_H
#define ZV_DRAG_IMAGE_H

#include <QGraphicsPixmapItem>
#include <QPointer>

class zv_graphics_drag_item;

class zv_drag_image : public QGraphicsPixmapItem
{
public:
    // A picture 11 pixels wide or more gives the answer its width.
    static constexpr int smallest_sizing_width = 11;

    zv_drag_image(zv_graphics_drag_item* drag_item, const QPixmap& picture, bool disabled);
    ~zv_drag_image() override;

    QPointer<zv_graphics_drag_item> m_drag_item;
    bool m_disabled = false;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    bool forwards() const;
};

#endif // ZV_DRAG_IMAGE_H
