// The kinds of the picture, video and audio objects: the picture item, and shape items that play media.
// Part of the factory's built-in table (see zv_content_kinds); register_kinds puts them back after a test
// replaced one.
#ifndef ZV_MEDIA_KINDS_H
#define ZV_MEDIA_KINDS_H

struct s_item_kind;

namespace zv_media_kinds {

s_item_kind picture_kind();
s_item_kind video_kind();
s_item_kind audio_kind();
void register_kinds();

} // namespace zv_media_kinds

#endif // ZV_MEDIA_KINDS_H
