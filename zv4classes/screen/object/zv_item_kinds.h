// The factory of views by object type: how each type's edit and preview items are made, placed, animated
// and measured. The item classes register their kinds (text, shape, media and answer types are built
// in); a test may register a kind of its own in place of one.
#ifndef ZV_ITEM_KINDS_H
#define ZV_ITEM_KINDS_H

#include "zv_screen_types.h"

#include <functional>

class QObject;
class zv_item;
class zv_object;

// When an object of the kind gets a preview view.
enum e_preview_rule
{
    preview_always = 0,
    preview_unless_hidden = 1,      // none while "hidden" is 2
    preview_unless_preparation = 2, // none on a preparation screen
    preview_never = 3,
    preview_invisible_when_hidden = 4 // made, but invisible while "hidden" is 2
};

// What applying "hidden" does to the preview view.
enum e_hidden_rule
{
    hidden_ignored = 0,
    hidden_removes_preview = 1, // 2 removes it, anything else builds it again
    hidden_sets_visibility = 2, // 2 hides it, anything else shows it
    hidden_rebuilds_preview = 3 // anything but 2 builds it when it is missing
};

struct s_item_kind
{
    // Makes the edit view (edit true) or the preview view of the owner, from its working data.
    std::function<QObject*(zv_object* owner, bool edit)> make;
    e_preview_rule preview = preview_always;
    e_hidden_rule hidden = hidden_ignored;
    // "object_number" is written into the working data before the edit view is made.
    bool numbered = false;
    // A preview view that exists already is put back at the working data's place by display (an answer
    // dropped somewhere in the preview).
    bool preview_returns_home = false;
    // Views released by deferred deletion (text items) rather than at once.
    bool deferred_delete = false;
    // The appear, disappear and fade-in animations move the edit view alone.
    bool animate_edit_only = false;
    // Geometry properties of the change animation besides "pos".
    bool animate_width = true;
    bool animate_height = true;
    // Whether a size check compares the size, and which values the preview view takes from it.
    bool compares_size = true;
    bool preview_follows_width = true;
    bool preview_follows_height = true;
    // A height that is always this value (0: none); set without queuing.
    int fixed_height = 0;
    // A height given as a number is ignored entirely.
    bool ignores_height_value = false;
    // The key that the items' markup or style changes write, and whether the edit point is set at once.
    QString edit_change_key;
    bool edit_point_at_once = true;
};

namespace zv_item_kinds {

// The kind of an object type, or nullptr for a type without views.
const s_item_kind* kind(int type);
// Registers (or replaces, in place) the kind of an object type.
void register_kind(int type, const s_item_kind& kind);
// Registers the built-in kinds; called once, on the table's first use. Defined with the answer kinds,
// where every item class is known.
void register_built_in();

} // namespace zv_item_kinds

#endif // ZV_ITEM_KINDS_H
