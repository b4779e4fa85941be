// The small player that video and audio views drive: a file, play, pause, stop and a video output.
// The views make players through make_player(), which a test may replace with a stand-in; the real
// player plays through Qt Multimedia (GStreamer on Linux) in the media module, loaded on the first
// player made, and logs what the back end cannot play (a missing module included).
#ifndef ZV_MEDIA_PLAYER_H
#define ZV_MEDIA_PLAYER_H

#include <QObject>
#include <QString>

#include <functional>

class QGraphicsItem;
class QGraphicsObject;
class QSizeF;

class zv_media_player : public QObject
{
    Q_OBJECT

public:
    enum e_play_state
    {
        stopped = 0,
        playing = 1,
        paused = 2
    };

    using factory = std::function<zv_media_player*()>;

    // A new player without a parent; the view that asked holds it and releases it with deleteLater.
    static zv_media_player* make_player();
    // nullptr restores the real player.
    static void set_factory(factory make);
    // The media module's file, before the first real player is made; empty restores the installation's
    // (lib/ beside the program's folder).
    static void set_module_file(const QString& path);

    virtual void set_file(const QString& path) = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual e_play_state state() const = 0;
    // How far the media has played, in milliseconds.
    virtual qint64 position() const = 0;
    virtual void set_muted(bool muted) = 0;
    // The scene item that shows the video, made a child of parent on the first call and sized (its
    // aspect ratio ignored) on each; the parent owns it. nullptr where there is none.
    virtual QGraphicsObject* video_output(QGraphicsItem* parent, const QSizeF& size) = 0;
    // Lets go of the video output and of the media.
    virtual void release() = 0;

signals:
    // The back end could not play the file; the text says why.
    void failed(QString path, QString reason);
};

#endif // ZV_MEDIA_PLAYER_H
