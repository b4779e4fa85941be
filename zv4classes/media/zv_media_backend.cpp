/*
 * Wraps one QMediaPlayer behind the plain zv_media_backend interface and hands it out through an
 * exported function with a C name. Calls go straight down to the player, while its faults come
 * back up through the failed call given at construction. The video item is made on demand and let
 * go in release().
 */
#include "zv_media_backend.h"

#include <QGraphicsVideoItem>
#include <QMediaPlayer>
#include <QPointer>
#include <QUrl>

namespace {

class zv_qt_media_backend : public zv_media_backend
{
public:
    explicit zv_qt_media_backend(failed_call failed) : m_failed(std::move(failed))
    {
        // Both connections call failed unchecked, so it must hold a function; one bad file can set
        // off both.
        QObject::connect(&m_player, QOverload<QMediaPlayer::Error>::of(&QMediaPlayer::error), &m_player,
                         [this](QMediaPlayer::Error) { m_failed(m_player.errorString()); });
        QObject::connect(&m_player, &QMediaPlayer::mediaStatusChanged, &m_player,
                         [this](QMediaPlayer::MediaStatus status) {
                             if (status == QMediaPlayer::InvalidMedia)
                                 m_failed(QStringLiteral("the file is no media that can be played"));
                         });
    }

    void set_file(const QString& path) override { m_player.setMedia(QUrl::fromLocalFile(path)); }
    void play() override { m_player.play(); }
    void pause() override { m_player.pause(); }
    void stop() override { m_player.stop(); }
    e_state state() const override
    {
        switch (m_player.state()) {
        case QMediaPlayer::PlayingState:
            return playing;
        case QMediaPlayer::PausedState:
            return paused;
        default:
            return stopped;
        }
    }
    qint64 position() const override { return m_player.position(); }
    void set_muted(bool muted) override { m_player.setMuted(muted); }
    QGraphicsObject* video_output(QGraphicsItem* parent, const QSizeF& size) override
    {
        // The item goes when its parent is deleted; the QPointer is then null and the next call
        // builds a new one.
        if (!m_output) {
            m_output = new QGraphicsVideoItem(parent);
            m_output->setAspectRatioMode(Qt::IgnoreAspectRatio);
            m_player.setVideoOutput(m_output.data());
        }
        m_output->setSize(size);
        return m_output;
    }
    void release() override
    {
        // The player is detached from the item first; the item itself is not deleted here.
        if (m_output)
            m_player.unbind(m_output);
        m_output = nullptr;
        m_player.setMedia(QMediaContent());
    }

private:
    failed_call m_failed;
    // Declared after m_failed, so it is destroyed first and its handlers cannot reach a dead call.
    QMediaPlayer m_player;
    QPointer<QGraphicsVideoItem> m_output;
};

} // namespace

extern "C" Q_DECL_EXPORT zv_media_backend* zv_media_make_backend(zv_media_backend::failed_call failed)
{
    return new zv_qt_media_backend(std::move(failed));
}
