// The row edits of a menu or field object's accepted answers: one writer, through the shared stored form.
#include "zv_graphics_menu_item.h"
#include "zv_marks_array.h"
#include "zv_object.h"

namespace {
constexpr int answer_edit_point_delay = 400;
const QString marks_key = QStringLiteral("marks_array");
} // namespace

// Text and double overloads each change one part of a row and leave the saving to
// write_marks_array, so queueing and view refresh happen in one place.
void zv_object::entry_changed(int array_position, QString text)
{
    // Positions count from zero, so max_entries itself is already out of range.
    if (array_position < 0 || array_position >= zv_marks_array::max_entries || m_blocked)
        return;
    if (!zv_marks_array::is_storable_answer(text))
        return;
    write_marks_array(
        zv_marks_array::write_row_answer(m_working_data.get_string(marks_key), array_position, text));
}

void zv_object::entry_changed(int array_position, double mark)
{
    if (array_position < 0 || array_position >= zv_marks_array::max_entries || m_blocked)
        return;
    // Marks are taken for menu and field objects only; other types leave the record untouched.
    if (m_type != zvob_menu && m_type != zvob_field)
        return;
    write_marks_array(
        zv_marks_array::write_row_mark(m_working_data.get_string(marks_key), array_position, mark));
}

void zv_object::write_marks_array(const QString& marks_array)
{
    // While this is set both entry_changed overloads return at once, so a row change raised by
    // refilling the views below cannot start a nested write.
    m_blocked = true;
    const QString old_text = m_working_data.get_string(marks_key);
    // An unchanged list queues nothing and sets no edit point, yet the views are still refilled.
    if (marks_array != old_text) {
        const QString tag = m_id + QLatin1Char('.') + marks_key;
        emit add_to_change_queue(tag, marks_array, tag, old_text);
        start_edit_point(answer_edit_point_delay);
        m_working_data.set(marks_key, marks_array);
    }
    if (auto* preview = qobject_cast<zv_graphics_menu_item*>(m_preview_view.data()))
        preview->populate_menu(marks_array);
    // The rows open up to the first blank one after each write.
    if (auto* edit = qobject_cast<zv_graphics_menu_item*>(m_edit_view.data()))
        edit->fill_marks_area(marks_array);
    // Cleared outright rather than restored, so callers must test m_blocked before coming here, as
    // entry_changed and paste_text do.
    m_blocked = false;
}
