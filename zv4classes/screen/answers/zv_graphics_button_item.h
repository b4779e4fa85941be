// The scene item of a select button object: its picture in both scenes, the edit controls beside it in
// the editing scene, and in the preview a toggle between selected and not selected with a hover picture.
// Made and destroyed by its zv_object, which it reports every edit to.
#ifndef ZV_GRAPHICS_BUTTON_ITEM_H
#define ZV_GRAPHICS_BUTTON_ITEM_H

#include "zv_answer_picture_item.h"

class zv_graphics_button_item : public zv_answer_picture_item
{
    Q_OBJECT

public:
    zv_graphics_button_item(zv_object* owner, QString object_id, QString object_data, s_style style, int grid,
                            QString settings, bool edit_view, bool read_only);

    // Preview: the selected picture goes, or shows as `shown` says.
    void reset() override;
    void show_answer(bool shown);
    void show_selected_answer(bool selected) override { show_answer(selected); }

    QGraphicsPixmapItem* hover_overlay() const { return overlay(2); }
    QGraphicsPixmapItem* selected_overlay() const { return overlay(3); }
    QDoubleSpinBox* mark_if_not_selected_box() const { return m_mark_boxes.value(1); }
    QDoubleSpinBox* mark_if_selected_box() const { return m_mark_boxes.value(0); }

protected:
    void layout_controls(const QRectF& bounds, int& right_extent, int& bottom_extent) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
};

#endif // ZV_GRAPHICS_BUTTON_ITEM_H
