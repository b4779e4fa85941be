/*
 * Describes text and shape objects to the item factory. Each kind function returns a filled
 * s_item_kind by value, whose make function builds the scene item for an owner object;
 * register_kinds enters both under their object types and then has the media kinds entered too.
 */
#include "zv_content_kinds.h"

#include "zv_graphics_shape_item.h"
#include "zv_graphics_text_item.h"
#include "zv_item_kinds.h"
#include "zv_media_kinds.h"
#include "zv_object.h"

namespace zv_content_kinds {

s_item_kind text_kind()
{
    s_item_kind kind;
    // Captures nothing and reads the owner's data only when an item is made, so the kind can be
    // registered before any object exists. The owner must not be null.
    kind.make = [](zv_object* owner, bool edit) -> QObject* {
        return new zv_graphics_text_item(owner, owner->m_id, owner->m_working_data.m_text, owner->m_style,
                                         owner->m_grid, owner->m_settings.m_text, edit, owner->m_read_only);
    };
    kind.preview = preview_unless_hidden;
    kind.hidden = hidden_removes_preview;
    // This and the next two fields are set for text only; shapes keep the defaults of s_item_kind,
    // so a changed default there reaches shapes but not text.
    kind.deferred_delete = true;
    kind.animate_height = false;
    kind.preview_follows_height = false;
    kind.edit_change_key = QStringLiteral("zvml");
    return kind;
}

s_item_kind shape_kind()
{
    s_item_kind kind;
    kind.make = [](zv_object* owner, bool edit) -> QObject* {
        // A shape gets only the settings text of the style, where a text item gets the whole
        // style.
        return new zv_graphics_shape_item(owner, owner->m_id, owner->m_working_data.m_text,
                                          owner->m_style.style_settings.m_text, owner->m_grid,
                                          owner->m_settings.m_text, edit, owner->m_read_only);
    };
    kind.preview = preview_unless_hidden;
    kind.hidden = hidden_removes_preview;
    kind.numbered = true;
    kind.edit_change_key = QStringLiteral("style");
    return kind;
}

void register_kinds()
{
    zv_item_kinds::register_kind(zvob_text, text_kind());
    zv_item_kinds::register_kind(zvob_shape, shape_kind());
    zv_media_kinds::register_kinds();
}

} // namespace zv_content_kinds
