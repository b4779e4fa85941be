// The object's views: making and placing them, their appear and disappear animations, removing them and
// the object, and the timer-driven refresh of the edit controls.
#include "zv_button_holder.h"
#include "zv_object.h"
#include "zv_text_edit.h"

#include "zv_item.h"
#include "zv_item_kinds.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QPropertyAnimation>
#include <QTimer>
#include <QtDebug>

#include <utility>

namespace {
constexpr int animation_duration = 800;
constexpr int removal_delay = 1000;
constexpr int destroy_delay = 10;
constexpr double start_rotation = 180;
constexpr double start_scale = 5;
} // namespace

// Returns null when the type has no kind record or the record has no make function. For a numbered
// kind the object number goes into the working data before make is called, so the new edit item
// can read it there.
QObject* zv_object::make_view(bool edit)
{
    const s_item_kind* item_kind = kind();
    if (!item_kind || !item_kind->make)
        return nullptr;
    if (edit && item_kind->numbered)
        m_working_data.set(QStringLiteral("object_number"), m_object_number);
    return item_kind->make(this, edit);
}

// Makes the view only when there is none, so showing an object twice uses the same view again. The
// result says whether the view has an item, not whether it was placed: without a scene it is still
// true.
bool zv_object::place_view(QPointer<QObject>& view, bool edit)
{
    if (!view)
        view = make_view(edit);
    zv_item* item = item_of(view);
    QGraphicsScene* scene = edit ? m_edit_scene : m_preview_scene;
    if (!item || !scene)
        return item != nullptr;
    QGraphicsItem* graphics = item->graphics_item();
    // Placing a view that is in its scene already leaves it there.
    if (graphics->scene() == scene)
        return true;
    scene->addItem(graphics);
    return true;
}

bool zv_object::wants_preview_view(e_screen_type screen_type) const
{
    const s_item_kind* item_kind = kind();
    if (!item_kind)
        return false;
    switch (item_kind->preview) {
    case preview_unless_hidden:
        // Only the stored value of Qt::Checked, which is 2, counts as hidden; a stored 1 still
        // gets a preview view.
        return m_working_data.get_int(QStringLiteral("hidden")) != Qt::Checked;
    case preview_unless_preparation:
        return screen_type != screen_preparation;
    case preview_never:
        return false;
    default:
        return true;
    }
}

void zv_object::show_preview_view(e_screen_type screen_type)
{
    if (!wants_preview_view(screen_type))
        return;
    const s_item_kind* item_kind = kind();
    // Only a preview view left from an earlier showing is moved back to its stored position. The
    // kind record cannot be null here, because wants_preview_view has already refused an object
    // without one.
    if (item_kind->preview_returns_home && m_preview_view)
        m_preview_view->setProperty("pos", QPointF(m_working_data.get_int(QStringLiteral("position.left")),
                                                   m_working_data.get_int(QStringLiteral("position.top"))));
    place_view(m_preview_view, false);
    // This kind gets its preview view even when hidden and only has it made invisible, so
    // preview_item() still has an item to give to other callers.
    if (item_kind->preview == preview_invisible_when_hidden &&
        m_working_data.get_int(QStringLiteral("hidden")) == Qt::Checked && preview_item())
        preview_item()->graphics_item()->setVisible(false);
}

void zv_object::display(e_edit_animation_type animation, e_screen_type screen_type, bool current)
{
    display_views(animation, screen_type, current, false);
}

void zv_object::display_views(e_edit_animation_type animation, e_screen_type screen_type, bool current,
                              bool preview_later)
{
    // The flag is lowered at the end whatever it was before, so a caller that needs it raised must
    // raise it again, as cleanup_with_screen does after hide.
    m_blocked = true;
    // The preview is put off only if the caller asks for it, no preview view exists yet and this
    // screen would show one. show_waiting_preview makes it later.
    m_preview_waits = preview_later && !m_preview_view && kind() && wants_preview_view(screen_type);
    if (kind()) {
        if (!m_preview_waits)
            show_preview_view(screen_type);
        place_view(m_edit_view, true);
        animate(animation);
        if (animation == animation_appear && current && edit_item())
            edit_item()->set_selected(true, true);
    }
    if (zv_item* edit = edit_item())
        edit->position_edit_controls();
    m_blocked = false;
}

void zv_object::clear_animation()
{
    if (!m_animation) {
        m_animation = new QParallelAnimationGroup;
        return;
    }
    // Jumping to the end writes the final values to the views of a running animation; stopping
    // alone would leave them half faded, turned or enlarged. clear then deletes the old steps,
    // while the group is kept for the next run.
    m_animation->setCurrentTime(m_animation->totalDuration());
    m_animation->stop();
    m_animation->clear();
}

// Leaves the views in their scenes but fully transparent, ready for a fade to raise their opacity.
// A waiting preview still counts in animated_views, so the edit view is made transparent although
// its partner does not exist yet.
void zv_object::display_before_fade(e_screen_type screen_type, bool preview_later)
{
    display_views(animation_none, screen_type, true, preview_later);
    for (QObject* view : animated_views())
        view->setProperty("opacity", 0.0);
}

bool zv_object::show_waiting_preview(e_screen_type screen_type)
{
    // The exchange lowers the flag as it is read, so one put-off preview is made once and a second
    // call returns false.
    if (!std::exchange(m_preview_waits, false))
        return false;
    const bool blocked = std::exchange(m_blocked, true);
    show_preview_view(screen_type);
    m_blocked = blocked;
    return true;
}

QList<QObject*> zv_object::animated_views() const
{
    const s_item_kind* item_kind = kind();
    const bool edit_only = item_kind && item_kind->animate_edit_only;
    QList<QObject*> targets;
    // A pair without its preview view (a hidden text or shape, a button on a preparation screen) is
    // shown at once.
    if (!edit_only && !m_preview_view && !m_preview_waits)
        return targets;
    if (m_edit_view)
        targets.append(m_edit_view.data());
    if (m_preview_view && !edit_only)
        targets.append(m_preview_view.data());
    return targets;
}

// Pairs each view with its graphics item. The item pointer is a plain one that does not notice
// deletion, so the guarded pointer beside it must be checked before the item is used.
QList<std::pair<QPointer<QObject>, QGraphicsItem*>> zv_object::fade_views() const
{
    QList<std::pair<QPointer<QObject>, QGraphicsItem*>> views;
    for (QObject* view : animated_views())
        if (zv_item* item = item_of(view))
            views.append({view, item->graphics_item()});
    return views;
}

bool zv_object::animating() const
{
    return m_animation && m_animation->state() == QAbstractAnimation::Running;
}

void zv_object::animate(e_edit_animation_type animation)
{
    if (animation == animation_none)
        return;
    const QList<QObject*> targets = animated_views();
    // Runs before the check for empty targets, so an earlier animation is finished even when
    // nothing new starts. It also makes the group on first use, which the steps below need.
    clear_animation();
    if (targets.isEmpty())
        return;
    const bool appear = animation == animation_appear || animation == animation_fade_in;
    const int duration = animation == animation_fade_in ? fade_duration : animation_duration;
    // Adds one step for each target, and the group runs them all together. For two views, appear
    // makes six steps (opacity 0 to 1, rotation 180 to 0, scale 5 to 1), disappear the same six
    // reversed, and fade-in only the two for opacity.
    auto add = [&](const char* property, double from, double to) {
        for (QObject* target : qAsConst(targets)) {
            auto* step = new QPropertyAnimation(target, property);
            step->setStartValue(from);
            step->setEndValue(to);
            step->setDuration(duration);
            step->setEasingCurve(QEasingCurve::InOutQuad);
            m_animation->addAnimation(step);
        }
    };
    add("opacity", appear ? 0.0 : 1.0, appear ? 1.0 : 0.0);
    if (animation != animation_fade_in) {
        add("rotation", appear ? start_rotation : 0.0, appear ? 0.0 : start_rotation);
        add("scale", appear ? start_scale : 1.0, appear ? 1.0 : start_scale);
    }
    // The group must outlive its run, since clear_animation, animating and hide go on using it.
    m_animation->start(QAbstractAnimation::KeepWhenStopped);
}

// Does more than take the items out of their scenes: the views are destroyed too, so the next
// display builds new ones from the working data. The object itself stays.
void zv_object::hide()
{
    m_blocked = true;
    if (m_animation) {
        m_animation->setCurrentTime(m_animation->totalDuration());
        m_animation->stop();
    }
    for (zv_item* item : {edit_item(), preview_item()}) {
        if (item && item->graphics_item()->scene())
            item->graphics_item()->scene()->removeItem(item->graphics_item());
    }
    destroy_all_objects(false);
    // Without this, a later show_waiting_preview would bring up the preview of an object that has
    // been hidden.
    m_preview_waits = false;
    m_blocked = false;
}

void zv_object::destroy_all_objects()
{
    destroy_all_objects(true);
}

void zv_object::destroy_all_objects(bool delete_object)
{
    if (m_animation) {
        m_animation->clear();
        m_animation->deleteLater();
        m_animation = nullptr;
    }
    const s_item_kind* item_kind = kind();
    for (QPointer<QObject>* view : {&m_edit_view, &m_preview_view}) {
        if (!*view)
            continue;
        // clean_up needs a living item, so it comes before either way of deleting the view.
        zv_item* item = item_of(*view);
        if (item)
            item->clean_up();
        // Kinds with this flag have their views deleted when control is back in the event loop,
        // the others at once.
        if (item_kind && item_kind->deferred_delete)
            (*view)->deleteLater();
        else
            delete view->data();
        *view = nullptr;
    }
    if (delete_object)
        deleteLater();
}

void zv_object::cleanup()
{
    cleanup(false);
}

// With a fade, the animation of 800 ms starts and the overload without arguments runs after 1000
// ms, which comes back here with false. That second pass removes the views and, 10 ms later,
// deletes the object. Both timers have the object as context, so neither fires once it is gone.
void zv_object::cleanup(bool fade)
{
    m_blocked = true;
    if (fade) {
        animate(animation_disappear);
        QTimer::singleShot(removal_delay, this, qOverload<>(&zv_object::cleanup));
        return;
    }
    cleanup_with_screen();
    QTimer::singleShot(destroy_delay, this, qOverload<>(&zv_object::destroy_all_objects));
}

void zv_object::cleanup_with_screen()
{
    hide();
    // hide has just lowered the flag, so it is raised again and a dying object goes on ignoring
    // menu changes and pastes.
    m_blocked = true;
    m_key_timer.retire();
    m_redisplay_timer.retire();
}

void zv_object::display_again()
{
    // A call that arrives after cleanup_with_screen has retired the timer does nothing.
    if (m_redisplay_timer.retired())
        return;
    m_redisplay_timer.stop();
    if (m_selected) {
        if (zv_item* edit = edit_item())
            edit->show_controls(true, true);
    }
}

void zv_object::track_movement()
{
    if (m_selected) {
        if (zv_item* edit = edit_item())
            edit->check_movement();
    } else {
        // The timer ends itself at the first tick that finds the object no longer selected.
        m_movement_timer.stop();
    }
}

void zv_object::editing_tab()
{
    if (zv_item* edit = edit_item()) {
        // In-place editing is ended before the signal goes out, so the text is closed before
        // another control takes over.
        if (m_type == zvob_text || m_type == zvob_drag)
            edit->end_editing(true);
    }
    emit tab_to_next_control(m_id);
}
