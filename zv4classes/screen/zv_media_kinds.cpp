/*
 * Registers the video and audio kinds from one shared description, whose maker builds a shape item
 * from the owner's working data, style and settings at the time it is called.
 */
#include "zv_media_kinds.h"

#include "zv_graphics_shape_item.h"
#include "zv_item_kinds.h"
#include "zv_object.h"

namespace {

s_item_kind media_kind()
{
    s_item_kind kind;
    kind.make = [](zv_object* owner, bool edit) -> QObject* {
        return new zv_graphics_shape_item(owner, owner->m_id, owner->m_working_data.m_text,
                                          owner->m_style.style_settings.m_text, owner->m_grid,
                                          owner->m_settings.m_text, edit, owner->m_read_only);
    };
    kind.edit_change_key = QStringLiteral("style");
    return kind;
}

} // namespace

namespace zv_media_kinds {

void register_kinds()
{
    // A video's "hidden" is data only; a hidden audio keeps its preview view, invisible.
    zv_item_kinds::register_kind(zvob_video, media_kind());
    // Audio gets a fresh description of its own, so the changes below do not reach the video kind.
    s_item_kind audio = media_kind();
    audio.preview = preview_invisible_when_hidden;
    audio.hidden = hidden_sets_visibility;
    audio.ignores_height_value = true;
    zv_item_kinds::register_kind(zvob_audio, audio);
}

} // namespace zv_media_kinds
