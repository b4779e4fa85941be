// The kinds of the video and audio objects: shape items with the media controls. Registered once at
// start-up, before any object of these types is displayed.
#ifndef ZV_MEDIA_KINDS_H
#define ZV_MEDIA_KINDS_H

namespace zv_media_kinds {

void register_kinds();

} // namespace zv_media_kinds

#endif // ZV_MEDIA_KINDS_H
