// A shade over an editor scene outside the screen area; a press on a shade of the layout scene
// deselects the shown screen's objects. Owned by the editor's list of shades.
#pragma once

#include <QGraphicsRectItem>
#include <QPointer>

class zv_edit;

class zv_shaded_rect : public QGraphicsRectItem
{
public:
    zv_shaded_rect(zv_edit* editor, QRectF rect, double opacity);
    ~zv_shaded_rect() override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;

private:
    QPointer<zv_edit> m_editor;
};
