// The single marks of the answer objects: the link-ups of their spin boxes, the set-correct shortcuts of
// the context menu, the custom pictures and the select press of the preview.
#include "zv_item.h"
#include "zv_object.h"

#include <QDoubleSpinBox>

namespace {
void link(const QDoubleSpinBox* box, zv_object* object, void (zv_object::*slot)(double))
{
    if (box)
        QObject::connect(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), object, slot);
}

void set_box(QDoubleSpinBox* box, double value)
{
    if (box)
        box->setValue(value);
}
} // namespace

void zv_object::link_up_marks_boxes(const QDoubleSpinBox* not_selected, const QDoubleSpinBox* selected)
{
    link(not_selected, this, &zv_object::mark_if_not_selected_change);
    link(selected, this, &zv_object::mark_if_selected_change);
}

void zv_object::link_up_marks_boxes(const QDoubleSpinBox* not_selected, const QDoubleSpinBox* true_selected,
                                    const QDoubleSpinBox* false_selected)
{
    link(not_selected, this, &zv_object::mark_if_not_selected_change);
    link(true_selected, this, &zv_object::mark_if_true_selected_change);
    link(false_selected, this, &zv_object::mark_if_false_selected_change);
}

void zv_object::link_up_mark_box_not_selected(const QDoubleSpinBox* not_selected)
{
    link(not_selected, this, &zv_object::mark_if_not_selected_change);
}

void zv_object::link_up_mark_boxes_for_fields(const QDoubleSpinBox* not_selected,
                                              const QDoubleSpinBox* unmatched)
{
    link(not_selected, this, &zv_object::mark_if_not_selected_change);
    link(unmatched, this, &zv_object::mark_if_unmatched_change);
}

void zv_object::link_up_feedback_mark_boxes(const QDoubleSpinBox* first, const QDoubleSpinBox* second)
{
    link(first, this, &zv_object::feedback_mark_1_change);
    link(second, this, &zv_object::feedback_mark_2_change);
}

void zv_object::feedback_mark_1_change(double value)
{
    queue_mark(QStringLiteral("fb_mark_1"), value);
}

void zv_object::feedback_mark_2_change(double value)
{
    queue_mark(QStringLiteral("fb_mark_2"), value);
}

namespace {
// The spin boxes of the shortcuts, in the order they are set: not selected, then selected (button and
// hotspot) or true and false selected.
QList<QDoubleSpinBox*> shortcut_boxes(const zv_item* view)
{
    return view ? view->shortcut_mark_boxes() : QList<QDoubleSpinBox*>();
}

void set_boxes(const QList<QDoubleSpinBox*>& boxes, const QList<double>& values)
{
    for (int k = 0; k < boxes.size() && k < values.size(); ++k)
        set_box(boxes[k], values[k]);
}
} // namespace

void zv_object::set_to_correct_call()
{
    const QList<QDoubleSpinBox*> boxes = shortcut_boxes(edit_item());
    set_boxes(boxes, boxes.size() == 3 ? QList<double>{0, 1, 0} : QList<double>{0, 1});
}

void zv_object::set_false_to_correct_call()
{
    const QList<QDoubleSpinBox*> boxes = shortcut_boxes(edit_item());
    if (boxes.size() == 3)
        set_boxes(boxes, {0, 0, 1});
}

void zv_object::set_to_incorrect_call()
{
    set_boxes(shortcut_boxes(edit_item()), {0, 0, 0});
}
