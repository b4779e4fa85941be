#include "zv_answer_items.h"

#include "zv_content_kinds.h"
#include "zv_graphics_button_item.h"
#include "zv_graphics_drag_item.h"
#include "zv_graphics_feedback_item.h"
#include "zv_graphics_field_item.h"
#include "zv_graphics_hotspot_item.h"
#include "zv_graphics_menu_item.h"
#include "zv_graphics_start_button_item.h"
#include "zv_graphics_true_false_item.h"
#include "zv_item_kinds.h"
#include "zv_object.h"

namespace {

// The views of an answer item class take the owner's id, working data, style, grid, settings and flags.
template <class item_class>
QObject* make_view(zv_object* owner, bool edit)
{
    return new item_class(owner, owner->m_id, owner->m_working_data.m_text, owner->m_style, owner->m_grid,
                          owner->m_settings.m_text, edit, owner->m_read_only);
}

// The kind of an answer object whose style menu reports through the owner's edit path.
template <class item_class>
s_item_kind styled_kind(bool sized)
{
    s_item_kind kind;
    kind.make = make_view<item_class>;
    // No preview on a preparation screen; "hidden" is a text, shape and media setting only.
    kind.preview = preview_unless_preparation;
    kind.edit_change_key = QStringLiteral("style");
    kind.edit_point_at_once = false;
    // The picture items take their size from the picture; only the hotspot is sized.
    kind.animate_width = sized;
    kind.animate_height = sized;
    kind.preview_follows_width = sized;
    kind.preview_follows_height = sized;
    return kind;
}
} // namespace

namespace zv_answer_items {

QList<QPair<int, s_item_kind>> kinds()
{
    QList<QPair<int, s_item_kind>> kinds;
    s_item_kind menu;
    menu.make = [](zv_object* owner, bool edit) -> QObject* {
        return new zv_graphics_menu_item(owner, owner->m_id, owner->m_working_data.m_text, owner->m_style,
                                         owner->m_grid, owner->m_settings.m_text, edit, owner->m_read_only);
    };
    menu.numbered = true;
    kinds.append({zvob_menu, menu});
    kinds.append({zvob_button, styled_kind<zv_graphics_button_item>(false)});
    // The hotspot and the drag animate their edit view alone.
    s_item_kind hotspot = styled_kind<zv_graphics_hotspot_item>(true);
    hotspot.animate_edit_only = true;
    kinds.append({zvob_hotspot, hotspot});
    kinds.append({zvob_true_false, styled_kind<zv_graphics_true_false_item>(false)});

    s_item_kind field;
    field.make = make_view<zv_graphics_field_item>;
    field.numbered = true;
    kinds.append({zvob_field, field});

    s_item_kind drag;
    drag.make = make_view<zv_graphics_drag_item>;
    drag.preview = preview_unless_preparation;
    drag.animate_edit_only = true;
    // The answer that was dropped somewhere goes home when the screen is shown again.
    drag.preview_returns_home = true;
    drag.deferred_delete = true;
    drag.animate_height = false;
    drag.preview_follows_height = false;
    drag.edit_change_key = QStringLiteral("zvml");
    kinds.append({zvob_drag, drag});

    s_item_kind feedback;
    feedback.make = [](zv_object* owner, bool edit) -> QObject* {
        if (!edit)
            return nullptr;
        return new zv_graphics_feedback_item(owner, owner->m_id, owner->m_working_data.m_text,
                                             owner->m_settings.m_text, owner->m_read_only);
    };
    feedback.preview = preview_never;
    feedback.animate_edit_only = true;
    feedback.animate_width = false;
    feedback.animate_height = false;
    feedback.compares_size = false;
    kinds.append({zvob_feedback, feedback});

    s_item_kind start_button;
    start_button.make = make_view<zv_graphics_start_button_item>;
    start_button.animate_width = false;
    start_button.animate_height = false;
    start_button.compares_size = false;
    kinds.append({zvob_start_button, start_button});
    return kinds;
}

void register_kinds()
{
    for (const auto& kind : kinds())
        zv_item_kinds::register_kind(kind.first, kind.second);
}

} // namespace zv_answer_items

namespace zv_item_kinds {

void register_built_in()
{
    zv_content_kinds::register_kinds();
    zv_answer_items::register_kinds();
}

} // namespace zv_item_kinds
