#include "zv_media_player.h"

#include "zv_string.h"

#include <QGraphicsVideoItem>
#include <QMediaPlayer>
#include <QPointer>
#include <QUrl>

namespace {

class zv_qt_media_player : public zv_media_player
{
public:
    zv_qt_media_player()
    {
        connect(&m_player, QOverload<QMediaPlayer::Error>::of(&QMediaPlayer::error), this,
                [this](QMediaPlayer::Error) { report(m_player.errorString()); });
        connect(&m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            if (status == QMediaPlayer::InvalidMedia)
                report(QStringLiteral("the file is no media that can be played"));
        });
    }

    void set_file(const QString& path) override
    {
        m_path = path;
        m_player.setMedia(QUrl::fromLocalFile(path));
    }
    void play() override { m_player.play(); }
    void pause() override { m_player.pause(); }
    void stop() override { m_player.stop(); }
    e_play_state state() const override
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
    void set_video_output(QGraphicsVideoItem* output) override
    {
        m_output = output;
        m_player.setVideoOutput(output);
    }
    void release() override
    {
        if (m_output)
            m_player.unbind(m_output);
        m_output = nullptr;
        m_player.setMedia(QMediaContent());
    }

private:
    void report(const QString& reason)
    {
        if (m_path.isEmpty())
            return;
        // One line per failed file: the back end may report the same fault more than once.
        if (m_reported == m_path)
            return;
        m_reported = m_path;
        zv_string().log_event(sev_warning,
                              QStringLiteral("media could not be played: ") + m_path + QStringLiteral(": ") +
                                  reason,
                              event_editor);
        emit failed(m_path, reason);
    }

    QMediaPlayer m_player;
    QPointer<QGraphicsVideoItem> m_output;
    QString m_path;
    QString m_reported;
};

zv_media_player::factory& current_factory()
{
    static zv_media_player::factory make;
    return make;
}

} // namespace

zv_media_player* zv_media_player::make_player()
{
    if (current_factory())
        return current_factory()();
    return new zv_qt_media_player;
}

void zv_media_player::set_factory(factory make)
{
    current_factory() = std::move(make);
}
