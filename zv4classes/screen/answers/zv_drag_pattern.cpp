/*
 * Builds drag records from marks arrays and searches for the placement of drags on targets with
 * the highest total mark. find sorts the records with by_gain, then runs pass over up to four
 * rotations of that order, once for the lowest and once for the highest total. A pass writes its
 * choices into the records themselves, so each pass overwrites those of the one before.
 */
#include "zv_drag_pattern.h"

#include "zv_marks_array.h"

#include <QSet>

// With no part whose tg is 2, both target lists stay empty and mark_selected stays at
// no_candidate; a mark_not_selected of 0 then gives a gain of -100000, which sorts behind drags
// that have ordinary marks.
s_ob_mark zv_drag_pattern::drag_record(zv_object* drag, int mark_not_selected, const QString& marks_array)
{
    s_ob_mark record;
    record.object = drag;
    record.mark_not_selected = mark_not_selected;
    record.mark_selected = no_candidate;
    for (const zv_marks_array::s_drag_record& part : zv_marks_array::read_drag_records(marks_array)) {
        if (part.tg != 2)
            continue;
        record.target_ids.append(part.sid);
        record.target_marks.append(part.mk);
        record.mark_selected = std::max(record.mark_selected, part.mk);
    }
    record.gain = record.mark_selected - record.mark_not_selected;
    return record;
}

QList<s_ob_mark> zv_drag_pattern::by_gain(const QList<s_ob_mark>& records)
{
    QList<s_ob_mark> sorted;
    for (const s_ob_mark& record : records) {
        int place = 0;
        while (place < sorted.size() && sorted.at(place).gain >= record.gain)
            ++place;
        sorted.insert(place, record);
    }
    return sorted;
}

namespace {

// One greedy pass in list order. lowest: each drag takes its lowest candidate below its unplaced mark,
// else its highest above. Returns the pass total.
long long pass(QList<s_ob_mark>& list, int limit, bool lowest)
{
    QSet<QString> taken;
    int placed = 0;
    long long total = 0;
    for (s_ob_mark& record : list) {
        int value = record.mark_not_selected;
        record.pass_target.clear();
        record.target_index.clear();
        record.chosen = false;
        if (placed < limit) {
            for (int k = 0; k < record.target_ids.size(); ++k) {
                const int mark = record.target_marks.at(k);
                const bool better = lowest ? mark < value : mark > value;
                if (better && !taken.contains(record.target_ids.at(k))) {
                    value = mark;
                    record.pass_target = record.target_ids.at(k);
                    // Counts ticked targets only: if the marks array holds an unticked record and
                    // then a ticked one, the ticked one has index 0.
                    record.target_index = QString::number(k);
                }
            }
        }
        if (!record.pass_target.isEmpty()) {
            taken.insert(record.pass_target);
            record.chosen = !lowest;
            ++placed;
        }
        total += value;
    }
    return total;
}

int bounded(long long total)
{
    return static_cast<int>(std::clamp<long long>(total, INT_MIN, INT_MAX));
}

} // namespace

QList<s_ob_mark> zv_drag_pattern::find(const QList<s_ob_mark>& drags, int& highest_total, int& lowest_total,
                                       int limit)
{
    QList<s_ob_mark> working = by_gain(drags);
    const int trials = std::min<int>(working.size(), 4);
    if (limit <= 0)
        limit = unlimited;
    QList<s_ob_mark> result;
    for (int trial = 0; trial < trials; ++trial) {
        // Moves the first drag behind the other leading ones before each trial: A B C D E is tried
        // as B C D A E, C D A B E, D A B C E and last as A B C D E. The order matters because an
        // early drag can take a target that a later one needs.
        working.insert(trials - 1, working.takeFirst());
        const long long low = pass(working, limit, true);
        if (low < lowest_total)
            lowest_total = bounded(low);
        // Must follow the lowest pass, since the copy kept in result has to carry the targets and
        // chosen flags of the highest pass.
        const long long high = pass(working, limit, false);
        if (high > highest_total) {
            highest_total = bounded(high);
            result = working;
        }
    }
    return result;
}
