// The object's pictures: a new picture chosen in an item, and the fragments of published images that a
// publish run sends the build program.
#include "zv_item.h"
#include "zv_item_kinds.h"
#include "zv_numbers.h"
#include "zv_object.h"

namespace {
constexpr int edit_point_delay = 400;
// An "image" of a drag object shorter than this holds no picture of the author's.
constexpr int least_picture_text = 11;
const QString key_placeholder = QStringLiteral("__obid__");
} // namespace

void zv_object::check_new_image(QString image)
{
    const QString key = QStringLiteral("image");
    // Compared with the stored picture itself, as the media files are: the same tag and text nested
    // elsewhere in the data must not hide a new picture.
    if (m_blocked || m_working_data.get_string(key) == image)
        return;
    const QString tag = m_id + QLatin1Char('.') + key;
    emit add_to_change_queue(tag, image, tag, m_working_data.get_string(key));
    m_working_data.set(key, image);
    start_edit_point(edit_point_delay);
    // The edit item chose the picture and shows it already.
    if (zv_item* preview = preview_item())
        preview->change_image(image);
}

QString zv_object::published_key(const QString& id)
{
    QString key = id;
    key.replace(QStringLiteral("zv_object"), QStringLiteral("zv"));
    key.remove(QLatin1Char('-'));
    return key;
}

QString zv_object::get_picture_image() const
{
    zv_item* picture = preview_item();
    if (m_type != zvob_picture || !picture || picture->picture_size_mode() <= 0)
        return QString();
    QString fragment = picture->save_image();
    return fragment.replace(key_placeholder, published_key(m_id));
}

QString zv_object::get_drag_image() const
{
    zv_item* preview = preview_item();
    if (m_type != zvob_drag || !preview)
        return QString();
    if (m_working_data.get_string(QStringLiteral("image")).size() >= least_picture_text)
        return drag_picture_fragment();
    QString fragment = preview->save_image();
    return fragment.replace(key_placeholder, published_key(m_id));
}

QString zv_object::drag_picture_fragment() const
{
    QString fragment = QStringLiteral("<__obid___drag_image>") +
                       m_working_data.get_string(QStringLiteral("image")) +
                       QStringLiteral("</__obid___drag_image>") + QStringLiteral("<__obid___height>") +
                       QString::number(m_working_data.get_int(QStringLiteral("position.height"))) +
                       QStringLiteral("</__obid___height><__obid___width>") +
                       QString::number(m_working_data.get_int(QStringLiteral("position.width"))) +
                       QStringLiteral("</__obid___width>");
    return fragment.replace(key_placeholder, published_key(m_id));
}

QString zv_object::published_image(e_screen_type screen_type)
{
    if (m_type == zvob_picture) {
        // Original size: the build program publishes the stored picture.
        if (zv_numbers::clamp_to_int(m_working_data.get_int(QStringLiteral("style"))) == 0)
            return QString();
    } else if (m_type == zvob_drag) {
        const s_item_kind* item_kind = kind();
        const bool has_preview =
            preview_item() || (wants_preview_view(screen_type) && item_kind && item_kind->make);
        if (!has_preview)
            return QString();
        if (m_working_data.get_string(QStringLiteral("image")).size() >= least_picture_text)
            return drag_picture_fragment();
    } else {
        return QString();
    }
    const bool was_blocked = m_blocked;
    m_blocked = true;
    show_preview_view(screen_type);
    const QString fragment = m_type == zvob_drag ? get_drag_image() : get_picture_image();
    m_blocked = was_blocked;
    return fragment;
}
