// The accepted answers of a menu or field object: the row edits through the shared stored form, the field
// type, sorting and a whole list copied from another object.
#include "zv_item.h"
#include "zv_line_edit.h"
#include "zv_marks_array.h"
#include "zv_object.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>

#include <algorithm>

namespace {
constexpr int answer_edit_point_delay = 400;
const QString marks_key = QStringLiteral("marks_array");
const QString field_type_key = QStringLiteral("field_type");
} // namespace

void zv_object::entry_changed(int array_position, QString text)
{
    if (array_position < 0 || array_position >= zv_marks_array::max_entries || m_blocked)
        return;
    write_marks_array(
        zv_marks_array::write_row_answer(m_working_data.get_string(marks_key), array_position, text));
}

void zv_object::entry_changed(int array_position, double mark)
{
    if (array_position < 0 || array_position >= zv_marks_array::max_entries || m_blocked)
        return;
    if (m_type != zvob_menu && m_type != zvob_field)
        return;
    write_marks_array(
        zv_marks_array::write_row_mark(m_working_data.get_string(marks_key), array_position, mark));
}

bool zv_object::queue_marks_array(const QString& marks_array)
{
    const QString old_text = m_working_data.get_string(marks_key);
    if (marks_array == old_text)
        return false;
    const QString tag = m_id + QLatin1Char('.') + marks_key;
    emit add_to_change_queue(tag, marks_array, tag, old_text);
    start_edit_point(answer_edit_point_delay);
    m_working_data.set(marks_key, marks_array);
    return true;
}

void zv_object::refill_answer_views(const QString& marks_array, bool edit_too)
{
    const bool was_blocked = m_blocked;
    m_blocked = true;
    QList<zv_item*> views{preview_item()};
    if (edit_too)
        views.append(edit_item());
    for (zv_item* view : qAsConst(views)) {
        if (view)
            view->populate_answers(marks_array);
    }
    m_blocked = was_blocked;
}

void zv_object::write_marks_array(const QString& marks_array)
{
    queue_marks_array(marks_array);
    refill_answer_views(marks_array, false);
    // The rows open up to the first blank one after each write.
    const bool was_blocked = m_blocked;
    m_blocked = true;
    if (zv_item* edit = edit_item())
        edit->fill_marks_area(marks_array);
    m_blocked = was_blocked;
}

void zv_object::link_up_entry_box(QPointer<zv_line_edit> box)
{
    if (box)
        connect(box.data(), &zv_line_edit::text_edited, this,
                QOverload<int, QString>::of(&zv_object::entry_changed));
}

void zv_object::link_up_field_type_menu(const QComboBox* menu)
{
    if (menu)
        connect(menu, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &zv_object::field_type_changed);
}

void zv_object::field_type_changed(int index)
{
    if (m_blocked)
        return;
    if (index != m_working_data.get_int(field_type_key))
        queue_property(field_type_key, QString::number(index));
    if (zv_item* preview = preview_item())
        preview->apply_field_type(index);
}

// The sort and the copy come from the screen's context menu, which a read-only screen does not offer; a
// blocked object changes nothing all the same.
void zv_object::sort_object_answers()
{
    if (m_blocked)
        return;
    QStringList list = zv_marks_array::pieces(m_working_data.get_string(marks_key));
    // In the order of the answers as typed, not of their stored form.
    std::sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
        return QString::compare(zv_string::typed_text(a), zv_string::typed_text(b), Qt::CaseSensitive) < 0;
    });
    const QString sorted = list.join(zv_marks_array::entry_separator);
    queue_marks_array(sorted);
    refill_answer_views(sorted, true);
}

void zv_object::insert_answer_list(QString marks_array)
{
    if (m_blocked)
        return;
    queue_marks_array(marks_array);
    refill_answer_views(marks_array, true);
}
