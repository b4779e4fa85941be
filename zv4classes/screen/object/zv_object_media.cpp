// The object's record of the media files and links its edit item chose, and the shared import folder.
#include "zv_item.h"
#include "zv_object.h"

void zv_object::queue_file_value(const QString& key, const QString& value)
{
    // Compares the stored value under the key itself, not a search of the whole data: a text elsewhere
    // in the data that happens to read "<key>value</key>" must not hide a real change.
    queue_property(key, value);
}

// Links are typed: they are kept in the typed-text stored form.

void zv_object::set_local_video_file(QString path)
{
    queue_file_value(QStringLiteral("local_video"), path);
}

void zv_object::set_local_audio_file(QString path)
{
    queue_file_value(QStringLiteral("local_audio"), path);
}

void zv_object::set_remote_video_file(QString link)
{
    queue_file_value(QStringLiteral("remote_video"), zv_string::stored_text(link));
}

void zv_object::set_remote_audio_file(QString link)
{
    queue_file_value(QStringLiteral("remote_audio"), zv_string::stored_text(link));
}

void zv_object::import_directory_set(QString folder)
{
    emit set_last_import_directory(folder);
}

void zv_object::update_last_import_dir(QString folder)
{
    const QString key = QStringLiteral("last_import_dir");
    m_settings.set(key, folder);
    switch (m_type) {
    case zvob_picture:
    case zvob_button:
    case zvob_drag:
    case zvob_true_false:
    case zvob_start_button:
    case zvob_video:
    case zvob_audio:
        if (zv_item* edit = edit_item())
            edit->update_last_import_dir(folder);
        break;
    default:
        break;
    }
}
