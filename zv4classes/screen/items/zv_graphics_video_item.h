// The scene items of video and audio objects: shape items that play the object's local file in the
// preview scene, through a player of ours. Made by their zv_object, which cleans them up (releasing the
// player) before it destroys them.
#ifndef ZV_GRAPHICS_VIDEO_ITEM_H
#define ZV_GRAPHICS_VIDEO_ITEM_H

#include "zv_graphics_shape_item.h"
#include "zv_media_player.h"

#include <QGraphicsItem>
#include <QPointer>

class zv_graphics_video_item : public zv_graphics_shape_item
{
    Q_OBJECT

public:
    zv_graphics_video_item(zv_object* owner, QString object_id, QString object_data, QString style_settings,
                           int grid, QString settings, bool edit_view, bool read_only);
    ~zv_graphics_video_item() override;

    void play() override;
    void stop() override;
    void pause_or_play() override;
    void clean_up() override;

    QPointer<zv_media_player> m_player;
    // Made by the player, a child of this view.
    QPointer<QGraphicsObject> m_video_output;
};

class zv_graphics_audio_item : public zv_graphics_shape_item
{
    Q_OBJECT

public:
    zv_graphics_audio_item(zv_object* owner, QString object_id, QString object_data, QString style_settings,
                           int grid, QString settings, bool edit_view, bool read_only);
    ~zv_graphics_audio_item() override;

    void play() override;
    void stop() override;
    void pause_or_play() override;
    void clean_up() override;

    QPointer<zv_media_player> m_player;
};

#endif // ZV_GRAPHICS_VIDEO_ITEM_H
