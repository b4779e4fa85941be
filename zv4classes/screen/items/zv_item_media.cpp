// The shape item's media side for video and audio objects: choosing or clearing the local file and
// entering the remote link, through the dialog seam.
#include "zv_graphics_shape_item.h"
#include "zv_modal.h"
#include "zv_object.h"

#include <QApplication>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QPushButton>

namespace {

// An empty rectangle stands for the whole scene, and naming all layers redraws the cached
// background and foreground too.
void repaint(QGraphicsScene* scene)
{
    if (scene)
        scene->invalidate(QRectF(), QGraphicsScene::AllLayers);
}

} // namespace

void zv_graphics_shape_item::select_video()
{
    select_media(true);
}

void zv_graphics_shape_item::select_audio()
{
    select_media(false);
}

void zv_graphics_shape_item::select_remote_video()
{
    select_remote(true);
}

void zv_graphics_shape_item::select_remote_audio()
{
    select_remote(false);
}

void zv_graphics_shape_item::select_file()
{
    // The owner's type picks the dialog; for an object that is neither video nor audio nothing
    // opens.
    if (m_owner_type == zvob_video)
        select_video();
    else if (m_owner_type == zvob_audio)
        select_audio();
}

void zv_graphics_shape_item::select_remote_link()
{
    if (m_owner_type == zvob_video)
        select_remote_video();
    else if (m_owner_type == zvob_audio)
        select_remote_audio();
}

void zv_graphics_shape_item::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    // Only the edit view chooses files: a double click in the preview is a play or pause, not an edit.
    event->accept();
    if (m_edit_view && !m_read_only)
        select_file();
}

// Works as a switch on the stored local file: with none stored it asks for one, otherwise it asks
// whether to clear it. m_updating stays set while a dialog is open, because a modal dialog runs
// its own event loop and a second request could arrive meanwhile. Every return after the flag is
// set must therefore release it, or later calls would do nothing.
void zv_graphics_shape_item::select_media(bool video)
{
    if (!m_owner || m_updating)
        return;
    m_updating = true;
    QGraphicsScene* here = scene();
    const QString local = m_owner->m_working_data.get_string(video ? QStringLiteral("local_video")
                                                                   : QStringLiteral("local_audio"));
    if (local.isEmpty()) {
        const QString last_folder = m_settings.get_string(QStringLiteral("last_import_dir"));
        const QString path = zv_modal::open_file_name(
            nullptr, text(video ? "ob_graphic_shape.open_video" : "ob_graphic_shape.open_audio"), last_folder,
            text(video ? "ob_graphic_shape.video_filters" : "ob_graphic_shape.audio_filters"));
        // An empty path is a cancelled dialog. The owner is tested again because it can vanish
        // while the dialog is open.
        if (path.isEmpty() || !m_owner) {
            m_updating = false;
            repaint(here);
            return;
        }
        const QFileInfo file(path);
        const QString folder = file.absolutePath();
        // The folder is passed on before the file is checked, so choosing a name that does not
        // exist still updates it.
        if (folder != last_folder)
            m_owner->import_directory_set(folder);
        if (!file.exists()) {
            m_updating = false;
            repaint(here);
            return;
        }
        if (m_select_button) {
            m_select_button->setText(text(video ? "ob_graphic_shape.clear" : "ob_graphic_shape.clear_audio"));
            // The tool tip shows the last part of the path only: "/clips/a.mp4" gives "a.mp4".
            m_select_button->setToolTip(path.section(QLatin1Char('/'), -1));
        }
        if (video)
            m_owner->set_local_video_file(path);
        else
            m_owner->set_local_audio_file(path);
    } else {
        // No is the default button, so pressing Enter by habit keeps the file.
        const QMessageBox::StandardButton answer =
            zv_modal::question(QApplication::activeWindow(), text("application_title"),
                               text(video ? "clear_local_check" : "clear_local_audio_check"),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        // Any answer but Yes, including closing the dialog, keeps the stored file.
        if (answer != QMessageBox::Yes || !m_owner) {
            m_updating = false;
            repaint(here);
            return;
        }
        if (m_select_button) {
            m_select_button->setText(
                text(video ? "ob_graphic_shape.select" : "ob_graphic_shape.select_audio"));
            m_select_button->setToolTip(QString());
        }
        // Clearing uses the same setter as choosing, with an empty path.
        if (video)
            m_owner->set_local_video_file(QString());
        else
            m_owner->set_local_audio_file(QString());
    }
    repaint(here);
    // Released last, so that a setter above that led back here would find the flag set and return.
    m_updating = false;
}

// Offers the stored link for editing under the same m_updating guard as select_media. A cancelled
// dialog changes nothing, while an accepted text is passed on as it is, even when empty.
void zv_graphics_shape_item::select_remote(bool video)
{
    if (!m_owner || m_updating)
        return;
    m_updating = true;
    bool accepted = false;
    const QString link =
        zv_modal::text(QApplication::activeWindow(), text("application_title"),
                       text(video ? "enter_video_link" : "enter_audio_link"),
                       zv_string::typed_text(m_owner->m_working_data.get_string(
                           video ? QStringLiteral("remote_video") : QStringLiteral("remote_audio"))),
                       &accepted);
    if (accepted && m_owner) {
        if (video)
            m_owner->set_remote_video_file(link);
        else
            m_owner->set_remote_audio_file(link);
    }
    m_updating = false;
}
