/*
 * Builds an object from its stored data, makes its timers on demand, finds the item interface
 * behind each view and announces edit points at once or after a delay. The object lends its timers
 * their parent and timeout slot, so they live no longer than it does. Views are held as guarded
 * QObject pointers and turned into items on each request, which gives null once a view is gone.
 */
#include "zv_object.h"
#include "zv_button_holder.h"
#include "zv_text_edit.h"

#include "zv_item.h"
#include "zv_item_kinds.h"

namespace {
constexpr int key_interval = 1500;
constexpr int redisplay_interval = 3000;
constexpr int movement_interval = 100;
} // namespace

zv_object::zv_object(QObject* parent, QString id, QString data, QString settings, QGraphicsScene* edit_scene,
                     QGraphicsScene* preview_scene, bool read_only)
    : QObject(parent), m_id(std::move(id)), m_saved_data(data), m_working_data(data), m_read_only(read_only),
      m_key_timer(this, key_interval, &zv_object::register_key_action),
      m_movement_timer(this, movement_interval, &zv_object::track_movement), m_edit_scene(edit_scene),
      m_preview_scene(preview_scene), m_redisplay_timer(this, redisplay_interval, &zv_object::display_again),
      m_settings(settings)
{
    m_type = static_cast<int>(m_working_data.get_int(QStringLiteral("otype")));
}

QTimer* zv_object_timer::get()
{
    if (!m_timer && !m_retired) {
        m_timer = new QTimer(m_owner);
        m_timer->setInterval(m_interval);
        QObject::connect(m_timer, &QTimer::timeout, m_owner, m_timeout);
    }
    return m_timer;
}

void zv_object_timer::start()
{
    // Starting a running QTimer begins its interval anew: repeated starts of the key timer put its
    // timeout 1500 ms after the last one.
    if (QTimer* timer = get())
        timer->start();
}

void zv_object_timer::stop()
{
    if (m_timer)
        m_timer->stop();
}

bool zv_object_timer::is_active() const
{
    return m_timer && m_timer->isActive();
}

void zv_object_timer::retire()
{
    m_retired = true;
    if (!m_timer)
        return;
    // A timeout may be what led here: the timer goes once it has returned.
    m_timer->stop();
    m_timer->deleteLater();
    m_timer = nullptr;
}

// The views leave through cleanup or hide; the animation group has no parent and goes with the object.
zv_object::~zv_object()
{
    if (m_animation)
        delete m_animation.data();
    if (drag_animation)
        delete drag_animation.data();
}

const s_item_kind* zv_object::kind() const
{
    return zv_item_kinds::kind(m_type);
}

zv_item* zv_object::item_of(const QPointer<QObject>& view) const
{
    // A cross-cast: zv_item is no QObject, so only the view's dynamic type links the two.
    return view ? dynamic_cast<zv_item*>(view.data()) : nullptr;
}

zv_item* zv_object::edit_item() const
{
    return item_of(m_edit_view);
}

zv_item* zv_object::preview_item() const
{
    return item_of(m_preview_view);
}

void zv_object::set_blocked_state(bool blocked)
{
    m_blocked = blocked;
}

void zv_object::timed_set_edit_point()
{
    // Counted down before the signal, so directly connected slots see only the edit points still
    // to come.
    --m_edit_points_due;
    emit set_edit_point();
}

void zv_object::start_edit_point(int delay)
{
    if (delay <= 0) {
        emit set_edit_point();
        return;
    }
    // Calls are not merged: two with a delay of 400 raise the count to 2 and emit twice.
    ++m_edit_points_due;
    QTimer::singleShot(delay, this, &zv_object::timed_set_edit_point);
}
