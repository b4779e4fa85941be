// The scene item of a true/false object: its picture in both scenes, whose left half answers true and
// right half false, the edit controls beside it in the editing scene, and in the preview the answer
// markers and the hover pictures of the half under the pointer. Made and destroyed by its zv_object.
#ifndef ZV_GRAPHICS_TRUE_FALSE_ITEM_H
#define ZV_GRAPHICS_TRUE_FALSE_ITEM_H

#include "zv_answer_picture_item.h"

class zv_graphics_true_false_item : public zv_answer_picture_item
{
    Q_OBJECT

public:
    zv_graphics_true_false_item(zv_object* owner, QString object_id, QString object_data, s_style style,
                                int grid, QString settings, bool edit_view, bool read_only);

    // Preview: the markers go; show an answer (0 none, 1 true, 2 false); show the best answer for the
    // marks of no answer, true and false, in hundredths.
    void reset() override;
    void show_answer(int answer);
    void show_answer(int mark_not_selected, int mark_true_selected, int mark_false_selected);
    void show_answer_index(int answer) override { show_answer(answer); }
    void show_best_answer(int mark_not_selected, int mark_true_selected, int mark_false_selected) override
    {
        show_answer(mark_not_selected, mark_true_selected, mark_false_selected);
    }

    // The overlay of picture k, 2 to 7.
    using zv_answer_picture_item::overlay;

protected:
    void layout_controls(const QRectF& bounds, int& right_extent, int& bottom_extent) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;

private:
    // Whether x (item coordinates) lies on the true half of the main picture.
    bool on_true_half(qreal x) const;
    void show_markers(int answer);
};

#endif // ZV_GRAPHICS_TRUE_FALSE_ITEM_H
