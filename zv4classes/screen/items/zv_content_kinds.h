// The kinds of the text and shape objects, and with them the media kinds: the content items' part of the
// factory's built-in table. register_kinds puts them back after a test replaced one.
#ifndef ZV_CONTENT_KINDS_H
#define ZV_CONTENT_KINDS_H

struct s_item_kind;

namespace zv_content_kinds {

s_item_kind text_kind();
s_item_kind shape_kind();
// Text, shape, picture, video and audio.
void register_kinds();

} // namespace zv_content_kinds

#endif // ZV_CONTENT_KINDS_H
