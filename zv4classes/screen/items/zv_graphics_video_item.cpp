#include "zv_graphics_video_item.h"

#include "zv_object.h"

#include <QFileInfo>
#include <QGraphicsPixmapItem>

namespace {

QString local_file(const QPointer<zv_object>& owner, const char* key)
{
    if (!owner)
        return QString();
    const QString path = owner->m_working_data.get_string(QString::fromLatin1(key));
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

void release(QPointer<zv_media_player>& player)
{
    if (!player)
        return;
    if (player->state() != zv_media_player::stopped)
        player->stop();
    player->set_muted(true);
    player->release();
    player->deleteLater();
    player = nullptr;
}

void stop_player(zv_media_player* player)
{
    if (player)
        player->stop();
}

// Pauses a playing player and plays a paused one; false when there is no player yet.
bool toggle_player(zv_media_player* player)
{
    if (!player)
        return false;
    if (player->state() == zv_media_player::playing)
        player->pause();
    else
        player->play();
    return true;
}

} // namespace

zv_graphics_video_item::zv_graphics_video_item(zv_object* owner, QString object_id, QString object_data,
                                               QString style_settings, int grid, QString settings,
                                               bool edit_view, bool read_only)
    : zv_graphics_shape_item(owner, std::move(object_id), std::move(object_data), std::move(style_settings),
                             grid, std::move(settings), edit_view, read_only)
{}

// The owner has released the player through clean_up; only the guards go here.
zv_graphics_video_item::~zv_graphics_video_item() = default;

void zv_graphics_video_item::play()
{
    if (!isVisible())
        return;
    const QString path = local_file(m_owner, "local_video");
    if (path.isEmpty())
        return;
    if (!m_player)
        m_player = zv_media_player::make_player();
    m_video_output = m_player->video_output(this, QSizeF(m_width, m_height));
    m_player->set_file(path);
    m_player->play();
}

void zv_graphics_video_item::stop()
{
    stop_player(m_player);
}

void zv_graphics_video_item::pause_or_play()
{
    // A video never played starts on a click.
    if (!toggle_player(m_player))
        play();
}

void zv_graphics_video_item::clean_up()
{
    release(m_player);
    delete m_video_output.data();
    m_video_output = nullptr;
}

zv_graphics_audio_item::zv_graphics_audio_item(zv_object* owner, QString object_id, QString object_data,
                                               QString style_settings, int grid, QString settings,
                                               bool edit_view, bool read_only)
    : zv_graphics_shape_item(owner, std::move(object_id), std::move(object_data), std::move(style_settings),
                             grid, std::move(settings), edit_view, read_only)
{
    if (!edit_view) {
        m_audio_pixmap = QPixmap(QStringLiteral("../Resources/resources/audio.png"));
        m_audio_picture = new QGraphicsPixmapItem(this);
        position_edit_controls();
    }
}

zv_graphics_audio_item::~zv_graphics_audio_item() = default;

void zv_graphics_audio_item::play()
{
    // Audio plays also from a hidden view.
    const QString path = local_file(m_owner, "local_audio");
    if (path.isEmpty())
        return;
    if (!m_player)
        m_player = zv_media_player::make_player();
    m_player->set_file(path);
    m_player->play();
}

void zv_graphics_audio_item::stop()
{
    stop_player(m_player);
}

void zv_graphics_audio_item::pause_or_play()
{
    if (!toggle_player(m_player))
        play();
}

void zv_graphics_audio_item::clean_up()
{
    release(m_player);
}
