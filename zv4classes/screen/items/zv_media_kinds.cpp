/*
 * Describes how picture, video and audio objects become graphics items, one s_item_kind record for
 * each, and enters the records in the table of kinds. A record's make function receives the owning
 * object and the edit flag and builds a new item from the owner's data, so the owner must be valid
 * at that call. The functions keep no state and fill a fresh record each time; fields they do not
 * set keep the defaults of s_item_kind.
 */
#include "zv_media_kinds.h"

#include "zv_graphics_picture_item.h"
#include "zv_graphics_video_item.h"
#include "zv_item_kinds.h"
#include "zv_object.h"

namespace zv_media_kinds {

s_item_kind picture_kind()
{
    s_item_kind kind;
    // The function captures nothing and reads the owner when called, so an item starts from the
    // object's data of that moment.
    kind.make = [](zv_object* owner, bool edit) -> QObject* {
        return new zv_graphics_picture_item(owner, owner->m_id, owner->m_working_data.m_text, owner->m_grid,
                                            owner->m_settings.m_text, edit, owner->m_read_only);
    };
    kind.edit_change_key = QStringLiteral("style");
    kind.edit_point_at_once = false;
    return kind;
}

s_item_kind video_kind()
{
    s_item_kind kind;
    // Unlike the picture item, the media items are also handed the object's style settings.
    kind.make = [](zv_object* owner, bool edit) -> QObject* {
        return new zv_graphics_video_item(owner, owner->m_id, owner->m_working_data.m_text,
                                          owner->m_style.style_settings.m_text, owner->m_grid,
                                          owner->m_settings.m_text, edit, owner->m_read_only);
    };
    kind.edit_change_key = QStringLiteral("style");
    return kind;
}

s_item_kind audio_kind()
{
    s_item_kind kind;
    kind.make = [](zv_object* owner, bool edit) -> QObject* {
        return new zv_graphics_audio_item(owner, owner->m_id, owner->m_working_data.m_text,
                                          owner->m_style.style_settings.m_text, owner->m_grid,
                                          owner->m_settings.m_text, edit, owner->m_read_only);
    };
    kind.edit_change_key = QStringLiteral("style");
    // A hidden audio keeps its preview view, invisible; its height is never set as a number, nor
    // compared: it is always 30.
    kind.preview = preview_invisible_when_hidden;
    kind.hidden = hidden_sets_visibility;
    kind.ignores_height_value = true;
    kind.fixed_height = 30;
    return kind;
}

void register_kinds()
{
    // A video's "hidden" is data only.
    zv_item_kinds::register_kind(zvob_picture, picture_kind());
    zv_item_kinds::register_kind(zvob_video, video_kind());
    zv_item_kinds::register_kind(zvob_audio, audio_kind());
}

} // namespace zv_media_kinds
