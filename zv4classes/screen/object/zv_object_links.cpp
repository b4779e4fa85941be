// The object's links to other objects of its screen, the display objects of pictures and feedback, the
// feedback settings, and the showing and hiding of an object that feedback asks for.
#include "zv_item.h"
#include "zv_numbers.h"
#include "zv_object.h"

#include <QComboBox>
#include <QGraphicsItem>
#include <QGraphicsSimpleTextItem>
#include <QTimer>

namespace {
constexpr int edit_point_delay = 400;
constexpr int media_start_delay = 100;
constexpr int display_links = 5;
} // namespace

void zv_object::update_link(QString target_id, e_link_type type, QString number)
{
    if (m_blocked)
        return;
    QString key;
    switch (type) {
    case link_text:
        key = QStringLiteral("text_link");
        break;
    case link_control:
        key = QStringLiteral("control_link");
        break;
    case link_display:
        key = QStringLiteral("display_link_") + number;
        break;
    default:
        return;
    }
    const QString old_text = m_working_data.get_string(key);
    if (old_text == target_id)
        return;
    const QString tag = m_id + QLatin1Char('.') + key;
    emit add_to_change_queue(tag, target_id, tag, old_text);
    // A display link makes its target visible: the screen un-hides it through its own change entry.
    if (type == link_display && !target_id.isEmpty())
        emit forbid_hide(target_id);
    m_working_data.set(key, target_id);
    start_edit_point(edit_point_delay);
}

void zv_object::update_object_list(QList<QPointer<zv_object>> objects)
{
    // A handle that finds its target gone reports an empty target; the flag keeps the stored id, so
    // that undoing the target's deletion brings the link back.
    const bool was_blocked = m_blocked;
    // A feedback rule's link to an object that is gone is cleared and recorded unless the screen is
    // blocked, so that its data says what its handles show.
    if (m_type != zvob_feedback)
        m_blocked = true;
    if (zv_item* edit = edit_item())
        edit->update_object_list(objects);
    m_blocked = was_blocked;
}

void zv_object::highlight_object(bool on, e_highlight_type type)
{
    if (zv_item* edit = edit_item())
        edit->illuminate(on, type);
    switch (m_type) {
    case zvob_shape:
    case zvob_picture:
    case zvob_video:
    case zvob_audio:
        // Their preview views carry no outline.
        return;
    default:
        break;
    }
    if (zv_item* preview = preview_item())
        preview->illuminate(on, type);
}

void zv_object::highlight_layout_object(e_highlight_type type)
{
    if (zv_item* edit = edit_item())
        edit->illuminate(true, type);
}

void zv_object::show_hide_display_objects(bool show)
{
    QStringList ids;
    int links = 0;
    if (m_type == zvob_picture)
        links = 1;
    else if (m_type == zvob_feedback)
        links = display_links;
    for (int number = 0; number < links; ++number) {
        const QString id =
            m_working_data.get_string(QStringLiteral("display_link_") + QString::number(number));
        if (!id.isEmpty())
            ids << id;
    }
    if (!ids.isEmpty())
        emit hide_show_fb_obs(!show, ids);
}

void zv_object::hide_if_linked()
{
    emit hide_ob_if_linked(m_id);
}

void zv_object::feedback_hide(bool hide, bool keep_edit_items)
{
    switch (m_type) {
    case zvob_text:
    case zvob_shape:
    case zvob_picture:
    case zvob_video:
    case zvob_audio:
        break;
    default:
        return;
    }
    if (zv_item* edit = edit_item()) {
        edit->graphics_item()->setVisible(!hide || keep_edit_items);
        if (!hide)
            edit->set_title_visible(!m_selected);
    }
    zv_item* preview = preview_item();
    if (!preview)
        return;
    if (m_type == zvob_audio)
        preview->graphics_item()->setVisible(!hide && m_working_data.get_int(QStringLiteral("hidden")) != 2);
    else
        preview->graphics_item()->setVisible(!hide);
    if (m_type != zvob_video && m_type != zvob_audio)
        return;
    if (hide) {
        preview->stop();
    } else if (current_tab == tab_preview) {
        // Shown feedback audio plays whatever its autostart box says.
        if (m_type == zvob_video)
            QTimer::singleShot(media_start_delay, this, &zv_object::play_video_or_audio);
        else
            QTimer::singleShot(media_start_delay, this, &zv_object::play_feedback_audio);
    }
}

void zv_object::play_video_or_audio()
{
    zv_item* preview = preview_item();
    if (!preview)
        return;
    if (m_type == zvob_video ||
        (m_type == zvob_audio && m_working_data.get_int(QStringLiteral("autostart")) == 2))
        preview->play();
}

void zv_object::play_feedback_audio()
{
    if (m_type != zvob_audio)
        return;
    if (zv_item* preview = preview_item())
        preview->play();
}

void zv_object::pause_or_play_video()
{
    if (m_type != zvob_video && m_type != zvob_audio)
        return;
    if (zv_item* preview = preview_item())
        preview->pause_or_play();
}

void zv_object::link_up_feedback_menus(const QComboBox* target_menu, const QComboBox* condition_menu)
{
    if (target_menu)
        connect(target_menu, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &zv_object::fb_target_changed);
    if (condition_menu)
        connect(condition_menu, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &zv_object::fb_condition_changed);
}

// The feedback menus act whether or not the object is blocked: only the comparison keeps a refill of
// the menu from queuing what the data already holds.
void zv_object::record_feedback_setting(const QString& key, long long missing, int index)
{
    if (m_working_data.get_int(key, missing) != index) {
        const QString tag = m_id + QLatin1Char('.') + key;
        emit add_to_change_queue(tag, QString::number(index), tag, m_working_data.get_string(key));
        start_edit_point(edit_point_delay);
        m_working_data.set(key, index);
    }
    // The controls follow the choice also when the data already held it.
    if (m_type == zvob_feedback) {
        if (zv_item* edit = edit_item())
            edit->update_controls();
    }
}

void zv_object::fb_target_changed(int index)
{
    record_feedback_setting(QStringLiteral("fb_target"), 0, index);
}

void zv_object::fb_condition_changed(int index)
{
    record_feedback_setting(QStringLiteral("fb_condition"), 1, index);
}
