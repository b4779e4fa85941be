// The renderings of a screen's drag and picture objects that publishing sends with the screen's data.
#include "zv_background.h"
#include "zv_screen.h"

QString zv_screen::get_drag_images(e_image_source source)
{
    return published_images(zvob_drag, source);
}

QString zv_screen::get_resized_images(e_image_source source)
{
    return published_images(zvob_picture, source);
}

QString zv_screen::published_images(int type, e_image_source source)
{
    if (!m_edit_scene || !m_preview_scene)
        return QString();
    // Rendered alone in the scenes: a screen just left takes its views out first.
    finish_leaving_in_scenes();
    for (const QPointer<zv_object>& ob : objects()) {
        if (ob)
            ob->set_blocked_state(true);
    }
    const bool background_made = !m_preview_background || !m_preview_background->scene();
    if (!m_preview_background) {
        const QRectF scene_rect = m_edit_scene->sceneRect();
        m_preview_background = make_background(
            m_preview_scene,
            QRectF(scene_rect.x() - 1, scene_rect.y() - 1, scene_rect.width() + 2, scene_rect.height() + 2),
            false);
    } else if (!m_preview_background->scene()) {
        m_preview_background->add_to_scene(m_preview_scene);
    }
    QString images;
    for (const QPointer<zv_object>& ob : objects()) {
        if (!ob || ob->m_type != type)
            continue;
        if (source == images_from_record) {
            images += ob->published_image(e_screen_type(m_screen_type));
        } else {
            ob->display(animation_none, e_screen_type(m_screen_type));
            images += type == zvob_drag ? ob->get_drag_image() : ob->get_picture_image();
        }
        // A screen that is not shown keeps no items: each object is drawn on its own and taken away, so
        // that no items pile up in the scenes of the screen on view.
        if (!m_selected)
            ob->hide();
    }
    if (!m_selected && background_made)
        m_preview_background->remove_from_scene();
    // Objects take back the screen's own blocking, so edits after publishing are not dropped.
    for (const QPointer<zv_object>& ob : objects()) {
        if (ob)
            ob->set_blocked_state(m_selected ? m_blocked : true);
    }
    return images;
}
