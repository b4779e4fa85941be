// A drag object's targets: the connections of the target rows, ticks and marks written back into
// "marks_array", the outlines of targets and the screen's shape list handed to the drag views.
#include "zv_check_box.h"
#include "zv_double_spin.h"
#include "zv_item.h"
#include "zv_marks_array.h"
#include "zv_object.h"

#include <QDoubleSpinBox>

namespace {
constexpr int drag_edit_point_delay = 400;
const QString marks_key = QStringLiteral("marks_array");

e_highlight_type target_outline(double mark)
{
    return mark > 0 ? highlight_dark_green : highlight_magenta;
}
// The record of the target shape_id, or nullptr.
s_drag_mark* record_of(QList<s_drag_mark>& marks, const QString& shape_id)
{
    for (s_drag_mark& record : marks) {
        if (record.sid == shape_id)
            return &record;
    }
    return nullptr;
}

// A change of the edit view's record of target shape_id (nullptr where none matches), made while the
// object's own refills are blocked and written back into the marks array; nothing while blocked or
// without records.
template <class Change>
void change_drag_record(zv_object& object, const QString& shape_id, Change change)
{
    zv_item* edit = object.edit_item();
    QList<s_drag_mark>* marks = edit ? edit->drag_marks() : nullptr;
    if (object.m_blocked || !marks)
        return;
    object.m_blocked = true;
    change(*edit, record_of(*marks, shape_id));
    object.m_blocked = false;
    object.gather_drag_marks_array();
}

} // namespace

const QList<s_drag_mark>* zv_object::edit_drag_marks() const
{
    zv_item* edit = edit_item();
    return edit ? edit->drag_marks() : nullptr;
}

void zv_object::link_up_drag_check_box(const zv_check_box* box)
{
    if (!box)
        return;
    connect(box, &zv_check_box::state_value_changed, this, &zv_object::drag_check_box_entry_changed);
    connect(box, &zv_check_box::mouse_press, this, &zv_object::drag_target_pressed);
}

void zv_object::link_up_mark_list_box(QPointer<zv_double_spin> box)
{
    if (!box)
        return;
    if (m_type == zvob_drag)
        connect(box.data(), QOverload<QString, double>::of(&zv_double_spin::mark_value_changed), this,
                QOverload<QString, double>::of(&zv_object::entry_changed));
    else if (m_type == zvob_menu || m_type == zvob_field)
        connect(box.data(), QOverload<int, double>::of(&zv_double_spin::mark_value_changed), this,
                QOverload<int, double>::of(&zv_object::entry_changed));
}

void zv_object::link_up_mark_list_box_select(QPointer<zv_double_spin> box)
{
    if (box && m_type == zvob_drag)
        connect(box.data(), &zv_double_spin::mouse_press, this, &zv_object::drag_target_pressed);
}

void zv_object::entry_changed(QString shape_id, double mark)
{
    change_drag_record(*this, shape_id, [mark](zv_item&, s_drag_mark* record) {
        if (record)
            record->mk = mark * 100.0;
    });
}

void zv_object::drag_check_box_entry_changed(QString shape_id, int state)
{
    change_drag_record(*this, shape_id, [&shape_id, state](zv_item& edit, s_drag_mark* record) {
        if (record)
            record->tg = state;
        edit.enable_target_mark(shape_id, state == Qt::Checked);
    });
}

void zv_object::drag_target_pressed(QString id)
{
    const QList<s_drag_mark>* marks = edit_drag_marks();
    if (!marks)
        return;
    e_highlight_type outline = highlight_magenta;
    for (const s_drag_mark& record : *marks) {
        if (record.sid == id) {
            outline = target_outline(record.mk);
            break;
        }
    }
    emit mouse_press(id, outline);
}

void zv_object::highlight_drag_targets()
{
    const QList<s_drag_mark>* marks = edit_drag_marks();
    if (!marks)
        return;
    for (const s_drag_mark& record : *marks) {
        if (record.tg != Qt::Unchecked)
            emit mouse_press(record.sid, target_outline(record.mk));
    }
}

// Writes the edit view's records back. A blocked object (a screen shown read-only, a refresh in progress)
// records and stores nothing, so the data stays what the station has.
void zv_object::gather_drag_marks_array()
{
    const QList<s_drag_mark>* marks = edit_drag_marks();
    if (!marks || m_blocked)
        return;
    QList<zv_marks_array::s_drag_record> records;
    for (const s_drag_mark& mark : *marks) {
        zv_marks_array::s_drag_record record;
        record.sid = mark.sid;
        record.mk = qRound(mark.mk);
        record.tg = mark.tg;
        records.append(record);
    }
    const QString marks_array = zv_marks_array::write_drag_records(records);
    const QString old_text = m_working_data.get_string(marks_key);
    if (marks_array != old_text) {
        const QString tag = m_id + QLatin1Char('.') + marks_key;
        emit add_to_change_queue(tag, marks_array, tag, old_text);
        start_edit_point(drag_edit_point_delay);
        m_working_data.set(marks_key, marks_array);
    }
    if (zv_item* preview = preview_item())
        preview->populate_answers(marks_array);
}

void zv_object::here_is_the_shape_object_list(QList<zv_object*> shapes)
{
    if (m_type != zvob_drag)
        return;
    for (zv_item* item : {edit_item(), preview_item()}) {
        if (item)
            item->update_shape_object_list(shapes);
    }
    const int stored = m_working_data.get_string(marks_key).split(zv_marks_array::entry_separator).size();
    if (stored != shapes.size())
        gather_drag_marks_array();
}
