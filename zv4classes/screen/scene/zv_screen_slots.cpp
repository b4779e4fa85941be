// The screen's answers to its objects' requests: selection, broadcasts and the slots of the preview.
#include "zv_screen.h"

#include "zv_background.h"
#include "zv_item.h"
#include "zv_score.h"

#include <QAction>
#include <QMenu>
#include <QSet>
#include <QTimer>
#include <QVariantAnimation>

#include <memory>
#include <utility>

namespace {

// Screens left whose views are still being taken out of their scenes.
QList<QPointer<zv_screen>>& leaving_screens()
{
    static QList<QPointer<zv_screen>> screens;
    return screens;
}

// Screens whose sliced show waits for a left screen's views to leave.
QList<QPointer<zv_screen>>& waiting_shows()
{
    static QList<QPointer<zv_screen>> screens;
    return screens;
}

} // namespace

void zv_screen::release_scene_items()
{
    for (zv_background** background : {&m_edit_background, &m_preview_background}) {
        if (!*background)
            continue;
        for (QGraphicsItem* item : (*background)->clean_up())
            add_items_to_remove_list(item);
        *background = nullptr;
    }
    drop_cover();
    // The badge has no parent item: left in the scene it would outlive the screen.
    if (m_overall_score) {
        take_badge_out_of_scene();
        add_items_to_remove_list(m_overall_score);
        m_overall_score = nullptr;
    }
}

void zv_screen::take_badge_out_of_scene()
{
    if (m_overall_score && m_overall_score->scene())
        m_overall_score->scene()->removeItem(m_overall_score);
}

void zv_screen::drop_cover()
{
    if (!m_cover)
        return;
    if (m_cover->scene())
        m_cover->scene()->removeItem(m_cover);
    add_items_to_remove_list(m_cover);
    m_cover = nullptr;
}

zv_background* zv_screen::make_background(QGraphicsScene* scene, QRectF rect, bool edit)
{
    auto* background = new zv_background(this, rect, edit);
    scene->addItem(background);
    background->update_style(m_style_folder, m_style_settings);
    if (background->m_label)
        background->m_label->setText(m_screen_reference);
    return background;
}

void zv_screen::select(bool show)
{
    if (!start_select(show))
        return;
    // Shown at once, as a publisher's grab needs it: no other screen's view may stand in the scenes.
    finish_leaving_in_scenes();
    show_objects(0, objects().size());
    finish_show();
}

void zv_screen::show_in_slices(std::function<void()> then)
{
    if (!start_select(true)) {
        if (then)
            then();
        return;
    }
    m_show_then = std::move(then);
    m_show_next = 0;
    m_show_sliced = false;
    m_show_finished = false;
    show_next_slice(m_show_round);
}

void zv_screen::show_waiting_previews(std::function<void()> then)
{
    m_preview_later = false;
    m_preview_queue = m_objects;
    m_preview_then = std::move(then);
    preview_next_slice(++m_preview_round);
}

void zv_screen::preview_next_slice(quint64 round)
{
    if (round != m_preview_round)
        return;
    int made = 0;
    while (!m_preview_queue.isEmpty() && made < preview_slice) {
        const QPointer<zv_object> ob = m_preview_queue.takeFirst();
        if (ob && ob->show_waiting_preview(e_screen_type(m_screen_type)))
            ++made;
    }
    if (!m_preview_queue.isEmpty()) {
        QTimer::singleShot(0, this, [this, round] { preview_next_slice(round); });
        return;
    }
    if (const std::function<void()> then = std::exchange(m_preview_then, nullptr))
        then();
}

void zv_screen::leave_in_slices()
{
    start_select(false, true);
}

zv_screen* zv_screen::leaving_in_scenes() const
{
    QList<QPointer<zv_screen>>& screens = leaving_screens();
    screens.removeAll(QPointer<zv_screen>());
    for (const QPointer<zv_screen>& screen : qAsConst(screens))
        if (screen != this && screen->leaving() && screen->m_edit_scene == m_edit_scene &&
            screen->m_preview_scene == m_preview_scene)
            return screen;
    return nullptr;
}

void zv_screen::finish_leaving_in_scenes()
{
    while (zv_screen* screen = leaving_in_scenes()) {
        const QList<QPointer<zv_object>> queue = std::exchange(screen->m_hide_queue, {});
        for (const QPointer<zv_object>& ob : queue)
            if (ob)
                ob->hide();
        screen->stop_leaving();
    }
}

void zv_screen::stop_leaving()
{
    ++m_hide_round;
    m_hide_queue.clear();
    leaving_screens().removeAll(QPointer<zv_screen>(this));
    // The shows waiting for it go on in the next turn (they wait again for another screen left).
    for (const QPointer<zv_screen>& screen : std::exchange(waiting_shows(), {}))
        if (screen && screen != this)
            QTimer::singleShot(0, screen,
                               [screen, round = screen->m_show_round] { screen->show_next_slice(round); });
}

void zv_screen::hide_next_slice(quint64 round)
{
    if (round != m_hide_round || m_hide_queue.isEmpty())
        return;
    // Removed in the order they were placed: the scenes' item lists then drop their first entries.
    const int end = qMin(int(m_hide_queue.size()), hide_slice);
    for (int i = 0; i < end; ++i)
        if (zv_object* ob = m_hide_queue.at(i))
            ob->hide();
    m_hide_queue.erase(m_hide_queue.begin(), m_hide_queue.begin() + end);
    if (m_hide_queue.isEmpty()) {
        stop_leaving();
        return;
    }
    QTimer::singleShot(0, this, [this, round] { hide_next_slice(round); });
}

void zv_screen::show_next_slice(quint64 round)
{
    if (round != m_show_round || m_show_next < 0)
        return;
    // The screen left before takes its views out first: no item of it stands among this one's. At the
    // click a left screen of one slice is taken out at once, so that small screens switch in one turn;
    // otherwise the show goes on after its last slice.
    if (zv_screen* left = leaving_in_scenes();
        left && m_show_next == 0 && left->m_hide_queue.size() <= hide_slice)
        finish_leaving_in_scenes();
    if (leaving_in_scenes()) {
        if (!waiting_shows().contains(this))
            waiting_shows().append(this);
        return;
    }
    const auto next_turn = [this, round] {
        QTimer::singleShot(0, this, [this, round] { show_next_slice(round); });
    };
    // Unbuilt objects are made first, a slice a turn; the first objects are shown in the turn the last
    // is made.
    if (!build_some(build_slice)) {
        m_show_sliced = true;
        next_turn();
        return;
    }
    if (!m_show_finished) {
        // Objects made or removed meanwhile change the count: it is read at each slice.
        const int count = objects().size();
        if (m_show_next < count) {
            const int end = qMin(count, m_show_next + show_slice);
            // Over several slices the objects fade in together after the last one: a fade run by each
            // slice would tick through all later slices.
            m_show_sliced = m_show_sliced || m_show_next > 0 || end < count;
            show_objects(m_show_next, end, m_show_sliced);
            m_show_next = end;
            // A sliced show finishes, calls `then` and starts its fade in turns of their own.
            if (end < count || m_show_sliced) {
                next_turn();
                return;
            }
        }
        finish_show();
        m_show_finished = true;
        if (m_show_sliced) {
            next_turn();
            return;
        }
    }
    m_show_next = -1;
    if (const std::function<void()> then = std::exchange(m_show_then, nullptr))
        then();
    if (m_show_sliced)
        QTimer::singleShot(0, this, [this, round] { start_fade(round); });
}

void zv_screen::start_fade(quint64 round)
{
    if (round != m_show_round || !m_selected)
        return;
    // One animation for all: an animation each would cost thousands of objects made and ticked.
    stop_fade();
    for (const QPointer<zv_object>& ob : objects())
        if (ob)
            for (const std::pair<QPointer<QObject>, QGraphicsItem*>& view : ob->fade_views())
                m_fade_views.append({ob, view});
    if (m_fade_views.isEmpty())
        return;
    if (!m_fade) {
        m_fade = new QVariantAnimation(this);
        m_fade->setStartValue(0.0);
        m_fade->setEndValue(1.0);
        m_fade->setDuration(zv_object::fade_duration);
        m_fade->setEasingCurve(QEasingCurve::InOutQuad);
        connect(m_fade, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& value) { set_fade_opacity(value.toReal()); });
        connect(m_fade, &QAbstractAnimation::finished, this, [this] { finish_fade(m_fade_round); });
    }
    m_fade->start();
}

void zv_screen::set_fade_opacity(qreal opacity, bool all)
{
    const int views = m_fade_views.size();
    const int step = all ? views : qMin(views, fade_step);
    for (int i = 0; i < step; ++i) {
        const auto& view = m_fade_views.at((m_fade_next + i) % views);
        // An object running an animation of its own (shown again, removed) is left to it.
        if (view.second.first && view.first && !view.first->animating())
            view.second.second->setOpacity(opacity);
    }
    if (views > 0)
        m_fade_next = (m_fade_next + step) % views;
}

void zv_screen::finish_fade(quint64 round)
{
    if (round != m_fade_round || m_fade_views.isEmpty())
        return;
    if (m_fade_views.size() <= fade_step) {
        set_fade_opacity(1.0, true);
        m_fade_views.clear();
        return;
    }
    // The next views in turn, then the rest a turn later.
    m_fade_next %= m_fade_views.size();
    const int end = qMin(int(m_fade_views.size()), m_fade_next + fade_step);
    for (int i = m_fade_next; i < end; ++i) {
        const auto& view = m_fade_views.at(i);
        if (view.second.first && view.first && !view.first->animating())
            view.second.second->setOpacity(1.0);
    }
    m_fade_views.erase(m_fade_views.begin() + m_fade_next, m_fade_views.begin() + end);
    QTimer::singleShot(0, this, [this, round] { finish_fade(round); });
}

void zv_screen::stop_fade()
{
    ++m_fade_round;
    if (m_fade)
        m_fade->stop();
    m_fade_views.clear();
    m_fade_next = 0;
}

bool zv_screen::start_select(bool show, bool hide_later)
{
    // Any select ends a sliced show that is still going on, and the making of held-back previews.
    ++m_show_round;
    m_show_next = -1;
    m_show_then = nullptr;
    ++m_preview_round;
    m_preview_queue.clear();
    m_preview_then = nullptr;
    // A fade ends where it stands: the views leave, or are shown again and fade again.
    stop_fade();
    if (!m_selected && !show)
        return false;
    // The objects as they stand: a build over turns goes on when the screen is shown next, and objects
    // still unbuilt have no views.
    if (!show) {
        for (const QPointer<zv_object>& ob : qAsConst(m_objects)) {
            if (ob && ob->m_key_timer.is_active())
                ob->register_key_action();
        }
    }
    m_blocked = true;
    for (const QPointer<zv_object>& ob : qAsConst(m_objects)) {
        if (ob)
            ob->set_blocked_state(true);
    }
    if (show)
        stop_leaving();
    if (m_selected && !show) {
        if (hide_later) {
            // The views leave the scenes a slice a turn; a screen shown next waits for the last.
            m_hide_queue = m_objects;
            leaving_screens().append(this);
            const quint64 round = ++m_hide_round;
            QTimer::singleShot(0, this, [this, round] { hide_next_slice(round); });
        } else {
            for (const QPointer<zv_object>& ob : qAsConst(m_objects)) {
                if (ob)
                    ob->hide();
            }
        }
        for (zv_background* background : {m_edit_background, m_preview_background}) {
            if (background)
                background->remove_from_scene();
        }
        drop_cover();
        // Kept for the next marking, which adds it again; it must not stand over the next screen.
        take_badge_out_of_scene();
    }
    m_selected = show;
    // A screen that has been left stays blocked.
    if (!m_edit_scene || !show)
        return false;

    const QRectF scene_rect = m_edit_scene->sceneRect();
    const QRectF rect(scene_rect.x() - 1, scene_rect.y() - 1, scene_rect.width() + 2,
                      scene_rect.height() + 2);
    if (m_edit_background)
        m_edit_background->add_to_scene(m_edit_scene);
    else
        m_edit_background = make_background(m_edit_scene, rect, true);
    if (m_preview_scene) {
        if (m_preview_background && !m_preview_background->scene())
            m_preview_background->add_to_scene(m_preview_scene);
        else if (!m_preview_background)
            m_preview_background = make_background(m_preview_scene, rect, false);
    }

    return true;
}

void zv_screen::show_objects(int from, int to, bool fade_later)
{
    const bool hide_controls = m_settings.get_int(QStringLiteral("hide_object_controls"), 0) == 1;
    const QList<QPointer<zv_object>>& shown = objects();
    for (int i = from; i < to && i < shown.size(); ++i) {
        zv_object* ob = shown.at(i);
        if (!ob)
            continue;
        if (fade_later)
            ob->display_before_fade(e_screen_type(m_screen_type), m_preview_later);
        else
            ob->display(animation_fade_in, e_screen_type(m_screen_type));
        ob->hide_object_controls(hide_controls);
    }
}

void zv_screen::finish_show()
{
    update_object_area_info();
    broadcast_results_text_list();
    hide_all_feedback_areas();
    m_blocked = m_read_only;
    for (const QPointer<zv_object>& ob : objects()) {
        if (ob)
            ob->set_blocked_state(m_read_only);
    }
    broadcast_shape_objects();
    repair_duplicate_ids();
}

void zv_screen::repair_duplicate_ids()
{
    QSet<QString> seen;
    QStringList duplicates;
    for (const QPointer<zv_object>& ob : objects()) {
        if (!ob)
            continue;
        if (seen.contains(ob->m_id)) {
            duplicates.append(ob->m_id);
            m_settings.log_event(sev_warning, QStringLiteral("duplicate id edit object found: ") + ob->m_id,
                                 event_editor);
        }
        seen.insert(ob->m_id);
    }
    for (const QString& id : qAsConst(duplicates)) {
        select_items(QStringList());
        for (int i = 0; i < objects().size(); ++i) {
            zv_object* ob = objects().at(i);
            if (!ob || ob->m_id != id)
                continue;
            if (ob->m_saved_data.is_empty())
                break;
            // The first holder of the id leaves; a copy of its saved data comes back under a fresh id.
            const QString data = ob->m_saved_data.m_text;
            const QString undo_list = object_list_text();
            remove_object_at(i, false);
            emit wired().add_change_to_queue(m_zvid, m_screen_reference, QStringLiteral("object_list"),
                                             object_list_text(), QStringLiteral("object_list"), undo_list);
            // A replacement is no new object: the limit on objects the author adds does not hold here.
            m_replacing = true;
            create_object(data, m_settings.generate_unique_id(QStringLiteral("zv_object")), true);
            m_replacing = false;
            break;
        }
    }
    if (!duplicates.isEmpty()) {
        select_items(QStringList());
        emit wired().msg_display(m_settings.get_string(QStringLiteral("duplicate_content_edit_id_error")));
    }
}

void zv_screen::update_style(QString style_folder, QString style_settings)
{
    m_style_folder = style_folder;
    m_style_settings = style_settings;
    const bool was_blocked = m_blocked;
    m_blocked = true;
    for (zv_background* background : {m_edit_background, m_preview_background}) {
        if (background && background->scene())
            background->update_style(style_folder, style_settings);
    }
    for (const QPointer<zv_object>& ob : m_objects) {
        if (ob)
            ob->update_style(style_folder, style_settings);
    }
    m_blocked = was_blocked;
}

void zv_screen::grid_size_change(int spacing)
{
    m_grid = spacing;
    for (const QPointer<zv_object>& ob : m_objects) {
        if (ob)
            ob->set_grid(spacing);
    }
}

void zv_screen::update_last_import_dir(QString folder)
{
    m_settings.set(QStringLiteral("last_import_dir"), folder);
    for (const QPointer<zv_object>& ob : m_objects) {
        if (ob)
            ob->update_last_import_dir(folder);
    }
}

void zv_screen::set_advanced_controls(int value)
{
    m_settings.set(QStringLiteral("show_advanced_controls"), value);
    for (const QPointer<zv_object>& ob : m_objects) {
        if (ob)
            ob->set_advanced_controls(value);
    }
}

void zv_screen::set_show_text_links(int value)
{
    m_settings.set(QStringLiteral("show_text_links"), value);
    for (const QPointer<zv_object>& ob : m_objects) {
        if (ob)
            ob->set_show_text_links(value);
    }
}

void zv_screen::set_hide_object_controls(int value)
{
    if (m_settings.get_int(QStringLiteral("hide_object_controls"), 0) == value)
        return;
    m_settings.set(QStringLiteral("hide_object_controls"), value);
    for (const QPointer<zv_object>& ob : m_objects) {
        if (ob)
            ob->hide_object_controls(value == 1);
    }
}

void zv_screen::select_items(QStringList object_ids)
{
    const QSet<QString> ids(object_ids.cbegin(), object_ids.cend());
    for (const QPointer<zv_object>& ob : m_objects) {
        if (ob)
            ob->select_items(ids);
    }
}

void zv_screen::broadcast_results_text_list()
{
    for (const QPointer<zv_object>& ob : m_objects) {
        if (ob)
            ob->update_results_text_setting(m_results_text_order);
    }
}

void zv_screen::broadcast_shape_objects()
{
    QList<zv_object*> shapes;
    for (const QPointer<zv_object>& ob : m_objects) {
        if (ob && ob->m_type == zvob_shape)
            shapes.append(ob);
    }
    for (const QPointer<zv_object>& ob : m_objects) {
        if (ob && ob->m_type == zvob_drag)
            ob->here_is_the_shape_object_list(shapes);
    }
}

void zv_screen::update_object_area_info()
{
    for (const QPointer<zv_object>& ob : m_objects) {
        if (ob)
            ob->update_object_list(m_objects);
    }
}

void zv_screen::update_screen_id(QString reference)
{
    m_screen_reference = reference;
    for (zv_background* background : {m_edit_background, m_preview_background}) {
        if (background && background->m_label)
            background->m_label->setText(reference);
    }
}

QMenu* zv_screen::build_zoom_menu() const
{
    auto* menu = new QMenu;
    for (const char* key : {"zoom_in", "zoom_normal", "zoom_out", "zoom_fit"}) {
        QAction* action =
            menu->addAction(m_settings.get_string(QStringLiteral("ob_zoom.") + QLatin1String(key)));
        action->setData(QString::fromLatin1(key));
    }
    return menu;
}

void zv_screen::zoom_choice(const QString& data, bool edit_scene)
{
    e_scale_type scale = scale_normal;
    if (data == QLatin1String("zoom_in"))
        scale = scale_in;
    else if (data == QLatin1String("zoom_out"))
        scale = scale_out;
    else if (data == QLatin1String("zoom_fit"))
        scale = scale_fit;
    else if (data != QLatin1String("zoom_normal"))
        return;
    if (edit_scene)
        emit wired().zoom(scale);
    else
        emit wired().preview_zoom(scale);
}

void zv_screen::show_screen_context_menu(QPoint point, bool edit_scene)
{
    QPointer<zv_screen> self(this);
    std::unique_ptr<QMenu> menu(build_zoom_menu());
    QAction* chosen = menu->exec(point);
    if (self && chosen)
        zoom_choice(chosen->data().toString(), edit_scene);
}

void zv_screen::highlight_object_slot(QString obid, e_highlight_type highlight_type)
{
    if (zv_object* ob = find_object(obid))
        ob->highlight_object(true, highlight_type);
    QTimer::singleShot(2000, this, &zv_screen::remove_all_highlights);
}

void zv_screen::highlight_all_objects(bool display)
{
    for (const QPointer<zv_object>& ob : m_objects) {
        if (ob)
            ob->highlight_object(display, highlight_blue);
    }
}

void zv_screen::remove_all_highlights()
{
    for (const QPointer<zv_object>& ob : m_objects) {
        if (ob)
            ob->highlight_object(false, highlight_red);
    }
}

void zv_screen::update_results_text(QString id, int position)
{
    QStringList order;
    for (const QString& entry : qAsConst(m_results_text_order)) {
        if (!entry.isEmpty() && entry != id && !order.contains(entry))
            order.append(entry);
    }
    if (position >= 0)
        order.insert(qMin(position, order.size()), id);
    m_results_text_order = order;
    clean_results_text_order();
    commit_results_text();
}

void zv_screen::commit_results_text()
{
    broadcast_results_text_list();
    const QString value = m_results_text_order.join(QLatin1Char(';'));
    // The undo value is the order this change replaces, so undoing one move restores the one before.
    const QString undo = m_working_data.get_string(QStringLiteral("results_text_list"));
    emit wired().add_change_to_queue(m_zvid, m_screen_reference, QStringLiteral("results_text_list"), value,
                                     QStringLiteral("results_text_list"), undo);
    m_working_data.set(QStringLiteral("results_text_list"), value);
}
