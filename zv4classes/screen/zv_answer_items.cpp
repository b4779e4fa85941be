/*
 * Describes how the views of menu objects are made, previewed and hidden, and registers that
 * description under zvob_menu.
 */
#include "zv_answer_items.h"

#include "zv_graphics_menu_item.h"
#include "zv_item_kinds.h"
#include "zv_object.h"

namespace zv_answer_items {

void register_kinds()
{
    s_item_kind menu;
    // The owner's fields are read when a view is made, not at registration.
    menu.make = [](zv_object* owner, bool edit) -> QObject* {
        return new zv_graphics_menu_item(owner, owner->m_id, owner->m_working_data.m_text, owner->m_style,
                                         owner->m_grid, owner->m_settings.m_text, edit, owner->m_read_only);
    };
    menu.preview = preview_unless_hidden;
    menu.hidden = hidden_removes_preview;
    menu.numbered = true;
    zv_item_kinds::register_kind(zvob_menu, menu);
}

} // namespace zv_answer_items
