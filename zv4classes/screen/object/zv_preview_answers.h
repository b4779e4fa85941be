// What a preview view offers its zv_object while the author answers a screen as a candidate would: the
// result marks that marking shows and the answer control that reset and show-answers set. Every view class
// has these through zv_item; each answer item class overrides the ones that concern it, and the others do
// nothing.
#ifndef ZV_PREVIEW_ANSWERS_H
#define ZV_PREVIEW_ANSWERS_H

#include "zv_screen_types.h"

#include <QString>

class zv_preview_answers
{
public:
    virtual ~zv_preview_answers() = default;

    // Whether the item has the control an answer is given with (a menu's drop-down, a field's entry
    // box); marking and show-answers leave an item without it alone.
    virtual bool has_answer_control() const { return true; }

    // Result marks: the "tick" or "cross" picture, the percentage text on its shade, the score badge.
    virtual void show_tick_cross(QString) {}
    virtual void display_percentage(QString) {}
    virtual void display_score(int, int, int, int, e_show_ps) {}
    // Hides each of the four mark items that exists (tick or cross, percentage text, its shade, badge).
    virtual void hide_result_marks() {}
    // Hides the tick or cross picture alone.
    virtual void hide_tick_cross() {}

    // The answer control put back to no answer: button overlay and true/false markers hidden, hotspot
    // state "normal", menu drop-down at -1, field entry box emptied. A drag answer is sent home by its
    // owner instead.
    virtual void reset() {}
    // Button: the selected overlay shown or hidden; hotspot: state "down" or "normal".
    virtual void show_selected_answer(bool) {}
    // Menu: drop-down entry `index` (-1 none); field: accepted answer `index` as stored (negative
    // empties the box, past the end changes nothing); true/false: the marker of answer 1 or 2, none else.
    virtual void show_answer_index(int) {}
    // Field: the entry box shows the text; drag: the answer moves onto the target with that id, home
    // for an empty id (through zv_object::drag_move), and stays for an id that is none of its targets.
    virtual void show_answer_text(QString) {}
    // True/false: the marker of the best side from the three marks (true when above not-selected and at
    // least false; false when above both; neither otherwise).
    virtual void show_best_answer(int, int, int) {}
};

#endif // ZV_PREVIEW_ANSWERS_H
