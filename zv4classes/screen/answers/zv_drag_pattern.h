// The marking record of one select button, hotspot or drag answer, and the search for the assignment
// of a screen's drags to distinct targets with the highest total mark (greedy: at most four orders of
// the drags, a lowest and a highest pass each). Pure functions over the records; the screen builds the
// records from its objects.
#ifndef ZV_DRAG_PATTERN_H
#define ZV_DRAG_PATTERN_H

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "zv_object.h"

struct s_ob_mark
{
    QPointer<zv_object> object;
    int mark_not_selected = 0;
    // A drag's highest candidate mark, or no_candidate; a button's "mark_if_selected".
    int mark_selected = 0;
    int gain = 0;
    bool chosen = false;
    QStringList target_ids;
    QList<int> target_marks;
    QString pass_target;
    QString target_index;
};

namespace zv_drag_pattern {

// The mark_selected of a drag without ticked targets.
constexpr int no_candidate = -100000;
// A limit of 0 or less stands for this many drags.
constexpr int unlimited = 10000;

// One drag's record from its "mark_if_not_selected" and "marks_array" (ticked records only).
s_ob_mark drag_record(zv_object* drag, int mark_not_selected, const QString& marks_array);

// Sorted by gain, highest first; equal gains keep their order.
QList<s_ob_mark> by_gain(const QList<s_ob_mark>& records);

// The search over the drag records (in screen order). highest_total is raised to the best total found
// when that beats it, lowest_total lowered to the lowest; the result is the winning trial's records in
// its order, or empty when no trial beat highest_total on entry.
QList<s_ob_mark> find(const QList<s_ob_mark>& drags, int& highest_total, int& lowest_total, int limit);

} // namespace zv_drag_pattern

#endif // ZV_DRAG_PATTERN_H
