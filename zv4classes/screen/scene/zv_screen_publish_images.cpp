// The renderings of a screen's drag and picture objects that publishing sends with the screen's data.
#include "zv_background.h"
#include "zv_screen.h"

#include <algorithm>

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
    // Only objects of the kind are drawn: a screen with none needs no background, and making a
    // screen-sized scaled picture for each of thousands of screens took gigabytes. An unbuilt screen's
    // record tells, so that its objects are not built for nothing.
    if (!m_built) {
        const QList<std::pair<QString, int>> types = record_types();
        if (std::none_of(types.cbegin(), types.cend(),
                         [type](const std::pair<QString, int>& ob) { return ob.second == type; }))
            return QString();
    }
    const QList<QPointer<zv_object>>& all = objects();
    if (std::none_of(all.begin(), all.end(),
                     [type](const QPointer<zv_object>& ob) { return ob && ob->m_type == type; }))
        return QString();
    // Rendered alone in the scenes: a screen just left takes its views out first.
    finish_leaving_in_scenes();
    for (const QPointer<zv_object>& ob : all) {
        if (ob)
            ob->set_blocked_state(true);
    }
    const bool background_made = !m_preview_background;
    const bool background_added = background_made || !m_preview_background->scene();
    if (background_made) {
        const QRectF scene_rect = m_edit_scene->sceneRect();
        m_preview_background = make_background(
            m_preview_scene,
            QRectF(scene_rect.x() - 1, scene_rect.y() - 1, scene_rect.width() + 2, scene_rect.height() + 2),
            false);
    } else if (background_added) {
        m_preview_background->add_to_scene(m_preview_scene);
    }
    QString images;
    for (const QPointer<zv_object>& ob : all) {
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
    if (!m_selected && background_made) {
        // Made for these drawings only: it goes with them, and the screen makes its own when shown.
        const QList<QGraphicsItem*> made = m_preview_background->clean_up();
        qDeleteAll(made);
        m_preview_background = nullptr;
    } else if (!m_selected && background_added) {
        m_preview_background->remove_from_scene();
    }
    // Objects take back the screen's own blocking, so edits after publishing are not dropped.
    for (const QPointer<zv_object>& ob : all) {
        if (ob)
            ob->set_blocked_state(m_selected ? m_blocked : true);
    }
    return images;
}
