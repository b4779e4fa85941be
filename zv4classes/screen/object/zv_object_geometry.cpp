// The object's geometry: the checks that queue a moved or sized edit view, group moves, arrow-key
// bursts, geometry values set as numbers and the change animation towards the working data.
#include "zv_button_holder.h"
#include "zv_object.h"
#include "zv_text_edit.h"

#include "zv_item.h"
#include "zv_item_kinds.h"
#include "zv_numbers.h"

#include <QGraphicsItem>
#include <QPropertyAnimation>

namespace {
constexpr int edit_point_delay = 400;
constexpr int set_all_edit_point_delay = 1000;
constexpr int change_duration = 800;
// An absent size reads as the size the views are built with.
constexpr int built_size = 100;

const QString position_key = QStringLiteral("position");
const QString left_key = QStringLiteral("position.left");
const QString top_key = QStringLiteral("position.top");
const QString width_key = QStringLiteral("position.width");
const QString height_key = QStringLiteral("position.height");

bool is_locked(const zv_string& data)
{
    // The lock is stored as a check box state: 2 (Qt::Checked) locks, while 1 (partly checked)
    // does not.
    return data.get_int(QStringLiteral("locked")) == Qt::Checked;
}

} // namespace

// Compares the place held by the edit item with the working data and queues the difference. It
// relies on the view having moved while the data still holds the old place.
void zv_object::check_position()
{
    zv_item* edit = edit_item();
    if (m_blocked || !edit)
        return;
    // Both coordinates are changed in a copy, so a diagonal move becomes one entry for the whole
    // position, and the working data can still supply the old value.
    zv_string copy(m_working_data.m_text);
    bool changed = false;
    if (m_working_data.get_int(left_key) != edit->stored_left()) {
        copy.set(left_key, edit->stored_left());
        changed = true;
    }
    if (m_working_data.get_int(top_key) != edit->stored_top()) {
        copy.set(top_key, edit->stored_top());
        changed = true;
    }
    if (!changed)
        return;
    const QString tag = m_id + QStringLiteral(".position");
    emit add_to_change_queue(tag, copy.get_string(position_key), tag,
                             m_working_data.get_string(position_key));
    // Must come after the emit, which reads the old position from the same data.
    m_working_data.set(position_key, copy.get_string(position_key));
    start_edit_point(edit_point_delay);
    if (zv_item* preview = preview_item()) {
        preview->set_common_value(common_left, edit->stored_left(), true);
        preview->set_common_value(common_top, edit->stored_top(), true);
    }
}

// Queues the measured width and height of the edit item where they differ from the working data.
// Unlike a move, each side gets its own entry, so a change of both makes two.
void zv_object::check_size()
{
    zv_item* edit = edit_item();
    const s_item_kind* item_kind = kind();
    if (m_blocked || !edit || !item_kind || !item_kind->compares_size)
        return;
    struct s_side
    {
        // A reference is enough because the keys are constants that outlive the table.
        const QString& key;
        int value;
        e_common_type type;
        bool follows;
        bool compared;
    };
    const s_side sides[] = {
        {width_key, edit->measured_width(), common_width, item_kind->preview_follows_width, true},
        {height_key, edit->measured_height(), common_height, item_kind->preview_follows_height,
         item_kind->fixed_height == 0},
    };
    for (const s_side& side : sides) {
        if (!side.compared)
            continue;
        if (m_working_data.get_int(side.key) == side.value)
            continue;
        const QString old_text = m_working_data.get_string(side.key);
        const QString tag = m_id + QLatin1Char('.') + side.key;
        emit add_to_change_queue(tag, QString::number(side.value), tag, old_text);
        start_edit_point(edit_point_delay);
        m_working_data.set(side.key, side.value);
        if (side.follows) {
            if (zv_item* preview = preview_item())
                preview->set_common_value(side.type, side.value, true);
        }
    }
    // A fixed height is restored rather than recorded: with a fixed height of 40 and a measured
    // 55, the data is set to 40 without a queue entry, and the animation brings the views back
    // where the kind animates its height.
    if (item_kind->fixed_height > 0 && edit->measured_height() != item_kind->fixed_height) {
        m_working_data.set(height_key, item_kind->fixed_height);
        animate_change();
    }
}

void zv_object::register_move(int x, int y, bool finished)
{
    // Only announces the move; the item itself is moved in move_object.
    emit object_move(this, x, y, finished);
}

void zv_object::move_object(int x, int y, bool finished)
{
    if (is_locked(m_working_data))
        return;
    if (zv_item* edit = edit_item())
        edit->move_object(x, y, finished);
}

void zv_object::key_action(e_common_type type, int step)
{
    emit key_move(type, step);
    // Started again on each key press, so in a burst the wait counts from the last press.
    m_key_timer.start();
    if (zv_item* edit = edit_item())
        edit->show_controls(false, false);
    m_redisplay_timer.start();
}

// Moves the views but leaves the working data alone. That gap is what key_move_register_action
// later finds and queues.
void zv_object::move_to_key(e_common_type type, int value)
{
    if (is_locked(m_working_data))
        return;
    for (zv_item* item : {edit_item(), preview_item()}) {
        if (item)
            item->set_common_value(type, value, true);
    }
}

void zv_object::register_key_action()
{
    m_key_timer.stop();
    emit key_move_complete();
}

// Ten steps of 1 from left 100 leave the view at 110 and the data at 100, so one call after the
// burst queues a single position change.
void zv_object::key_move_register_action()
{
    check_position();
    check_size();
}

void zv_object::animate_change()
{
    // The same group serves each run, so the steps of the last run must be gone before new ones
    // are added.
    clear_animation();
    const s_item_kind* item_kind = kind();
    if (item_kind) {
        const QPointF place(m_working_data.get_int(left_key), m_working_data.get_int(top_key));
        const int width = zv_numbers::clamp_to_int(m_working_data.get_int(width_key, built_size));
        const int height = zv_numbers::clamp_to_int(m_working_data.get_int(height_key, built_size));
        // A view that does not exist is skipped, so the animation also works with just one of the
        // two.
        for (const QPointer<QObject>& view : {m_edit_view, m_preview_view}) {
            zv_item* item = item_of(view);
            if (!item)
                continue;
            auto add = [&](const char* property, const QVariant& start, const QVariant& end) {
                auto* step = new QPropertyAnimation(view.data(), property);
                step->setStartValue(start);
                step->setEndValue(end);
                step->setDuration(change_duration);
                step->setEasingCurve(QEasingCurve::InOutQuad);
                m_animation->addAnimation(step);
            };
            // Steps start from what the view shows now and end at the working data, so callers
            // must set the data first. The scene position equals "pos" only for an item without a
            // parent.
            add("pos", item->graphics_item()->scenePos(), place);
            if (item_kind->animate_width)
                add("width", view->property("width"), width);
            if (item_kind->animate_height)
                add("height", view->property("height"), height);
        }
    }
    // KeepWhenStopped keeps the group alive after it ends; deleting it would leave m_animation
    // dangling for the next call.
    m_animation->start(QAbstractAnimation::KeepWhenStopped);
}

// Records a value given as a number, then passes it to both views and animates them to the data.
// It starts no edit point itself.
void zv_object::set_common_value(e_common_type type, int value)
{
    if (is_locked(m_working_data))
        return;
    const s_item_kind* item_kind = kind();
    // The index below needs left, top, width and height to follow one another in the enum: height
    // minus left is 3, the fourth key. Other types skip the data and go straight to the views.
    if (type >= common_left && type <= common_height) {
        static const QString keys[] = {left_key, top_key, width_key, height_key};
        const QString& key = keys[type - common_left];
        // Leaves before the views are touched too, so an ignored height changes nothing at all.
        if (type == common_height && item_kind && item_kind->ignores_height_value)
            return;
        if (m_working_data.get_int(key) != value) {
            const bool side = type == common_width || type == common_height;
            const zv_item* picture = edit_item();
            // Without an edit item the mode is -1, and the side is stored as given with no regard
            // to proportions. Mode 0 refuses a new size, and mode 1 derives the other side.
            const int mode = picture ? picture->picture_size_mode() : -1;
            if (side && m_type == zvob_picture && mode >= 0) {
                if (mode == 0)
                    return;
                // A resized picture keeps its proportions: the other side follows, queued first.
                const QSize image = picture->natural_size();
                const int along = type == common_width ? image.width() : image.height();
                // The test for at least 1 also keeps the division below from dividing by zero when
                // the picture has no size.
                if (mode == 1 && along >= 1) {
                    const int across = type == common_width ? image.height() : image.width();
                    // For a 400 by 200 image, a width of 300 gives 200 * (300 / 400) = 150 as
                    // height. Fractions are cut off, not rounded.
                    const int derived = zv_numbers::clamp_to_int(
                        static_cast<long long>(across * (static_cast<double>(value) / along)));
                    const QString& other = type == common_width ? height_key : width_key;
                    const QString other_tag = m_id + QLatin1Char('.') + other;
                    emit add_to_change_queue(other_tag, QString::number(derived), other_tag,
                                             m_working_data.get_string(other));
                    m_working_data.set(other, derived);
                }
            }
            const QString tag = m_id + QLatin1Char('.') + key;
            emit add_to_change_queue(tag, QString::number(value), tag, m_working_data.get_string(key));
            m_working_data.set(key, value);
        }
    }
    // Outside the comparison, so the views get the value even when the data already held it.
    for (zv_item* item : {edit_item(), preview_item()}) {
        if (item)
            item->set_common_value(type, value, false);
    }
    animate_change();
}

void zv_object::broadcast_common_value(e_common_type type, int value)
{
    emit broadcast_value(type, value);
    // One edit point is started here for the whole broadcast, since set_common_value starts none.
    start_edit_point(set_all_edit_point_delay);
}

QRect zv_object::get_rect() const
{
    // Text and drag objects take their rectangle from the edit item when there is one; the others,
    // and these two without a view, use the stored numbers.
    if ((m_type == zvob_text || m_type == zvob_drag) && edit_item())
        return edit_item()->get_rect();
    // Stands in for an absent width or height here, while animate_change falls back to 100.
    constexpr int rect_default = 50;
    return QRect(zv_numbers::clamp_to_int(m_working_data.get_int(left_key)),
                 zv_numbers::clamp_to_int(m_working_data.get_int(top_key)),
                 zv_numbers::clamp_to_int(m_working_data.get_int(width_key, rect_default)),
                 zv_numbers::clamp_to_int(m_working_data.get_int(height_key, rect_default)));
}

void zv_object::set_grid(int spacing)
{
    // Kept even when there is no edit item to pass it to.
    m_grid = spacing;
    if (zv_item* edit = edit_item())
        edit->set_grid(spacing);
}
