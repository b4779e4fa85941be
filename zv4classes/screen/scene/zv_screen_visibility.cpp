// Which of the objects that feedback and picture objects show through their display links are seen, in
// the editing scene and in the preview.
#include "zv_graphics_text_item.h"
#include "zv_screen.h"
#include "zv_settings_text.h"

namespace {

const QString show_feedbacks_key = QStringLiteral("show_feedbacks");

} // namespace

// Ids come back in object order and unchecked: two objects linking to the same target give its id
// twice, and an id that matches no object is dropped only when the caller looks it up.
QStringList zv_screen::display_links(bool unselected_only) const
{
    QStringList ids;
    for (const QPointer<zv_object>& ob : m_objects) {
        if (!ob || (unselected_only && ob->m_selected))
            continue;
        // A feedback object is read from display_link_0 to display_link_4, a picture for
        // display_link_0 alone; for other types the count is 0 and the loop doesn't run.
        const int links = ob->m_type == zvob_feedback ? 5 : ob->m_type == zvob_picture ? 1 : 0;
        for (int n = 0; n < links; ++n) {
            const QString id =
                ob->m_working_data.get_string(QStringLiteral("display_link_") + QString::number(n));
            if (!id.isEmpty())
                ids.append(id);
        }
    }
    return ids;
}

void zv_screen::hide_show_feedback_objects(bool hide, QStringList object_ids)
{
    if (object_ids.isEmpty())
        return;
    const bool keep = zv_settings_text::get_int(m_settings.m_text, show_feedbacks_key, 0) == 1;
    for (const QString& id : qAsConst(object_ids)) {
        if (zv_object* ob = find_object(id))
            ob->feedback_hide(hide, keep);
    }
}

void zv_screen::hide_all_feedback_areas()
{
    hide_show_feedback_objects(true, display_links(false));
}

// Only the first link of pictures counts here, and a picture that links to itself doesn't hide
// itself.
void zv_screen::hide_object_if_linked(QString obid)
{
    bool linked = false;
    for (const QPointer<zv_object>& ob : m_objects) {
        if (ob && ob->m_type == zvob_picture && ob->m_id != obid &&
            ob->m_working_data.get_string(QStringLiteral("display_link_0")) == obid) {
            linked = true;
            break;
        }
    }
    if (!linked)
        return;
    if (zv_object* ob = find_object(obid))
        ob->feedback_hide(true, m_settings.get_int(show_feedbacks_key, 0) == 1);
}

void zv_screen::set_show_feedbacks(int value)
{
    if (m_settings.get_int(show_feedbacks_key, 0) == value)
        return;
    // Stored before the call below, which reads the setting back as its keep flag: value 1 gives
    // hide false with keep true, value 0 gives hide true with keep false. Targets linked only from
    // selected objects stay as they are.
    m_settings.set(show_feedbacks_key, value);
    hide_show_feedback_objects(value == 0, display_links(true));
}

void zv_screen::forbid_hide_slot(QString obid)
{
    zv_object* ob = find_object(obid);
    if (!ob)
        return;
    ob->hide_changed(0);
    if (zv_graphics_text_item* item = ob->edit_text_item())
        item->set_hidden(0);
}
