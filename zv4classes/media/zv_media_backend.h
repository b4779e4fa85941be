// The player of the media module (libzv_media in the installation's lib folder): Qt Multimedia with its
// sound and codec libraries, which the screen library loads on the first play, so that no program starts
// with them. No meta-object crosses between the two: the player tells of a fault through a call.
#ifndef ZV_MEDIA_BACKEND_H
#define ZV_MEDIA_BACKEND_H

#include <QtGlobal>

#include <functional>

class QGraphicsItem;
class QGraphicsObject;
class QSizeF;
class QString;

class zv_media_backend
{
public:
    // What the player is doing; the values of zv_media_player::e_play_state.
    enum e_state
    {
        stopped = 0,
        playing = 1,
        paused = 2
    };
    // The back end cannot play the file; the text says why.
    using failed_call = std::function<void(const QString& reason)>;

    virtual ~zv_media_backend() = default;

    virtual void set_file(const QString& path) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual e_state state() const = 0;
    virtual qint64 position() const = 0;
    virtual void set_muted(bool muted) = 0;
    // The scene item that shows the video, made a child of parent on the first call, sized (its aspect
    // ratio ignored) on each; the parent owns it.
    virtual QGraphicsObject* video_output(QGraphicsItem* parent, const QSizeF& size) = 0;
    // Lets go of the video output and of the media.
    virtual void release() = 0;
};

// The module's entry point, found by this name: a new player that reports faults to failed.
extern "C" {
typedef zv_media_backend* (*zv_media_make_backend_call)(zv_media_backend::failed_call failed);
}
#define ZV_MEDIA_MAKE_BACKEND "zv_media_make_backend"

#endif // ZV_MEDIA_BACKEND_H
