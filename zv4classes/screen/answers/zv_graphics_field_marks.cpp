// The field item's accepted answers: the answers and marks lists, and the marks area of the edit view
// (100 rows of answer and mark, the marks if nothing is typed and if nothing matches).
#include "zv_button_holder.h"
#include "zv_double_spin.h"
#include "zv_graphics_field_item.h"
#include "zv_line_edit.h"
#include "zv_marks_array.h"
#include "zv_object.h"
#include "zv_rows_panel.h"

#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {
constexpr int first_holder_width = 100;
constexpr int first_holder_height = 50;
constexpr int holder_width = 180;
constexpr int holder_height = 210;
constexpr int holder_z = 102;
// Marks are stored as whole hundredths and shown as decimals: 150 becomes 1.5.
constexpr double hundredths = 100.0;

} // namespace

// Rebuilds both lists in step, so position k in m_answers and m_marks belongs to the same entry.
// Missing entries are padded with an empty answer and a mark of 0, and entries beyond marks_rows
// are dropped.
void zv_graphics_field_item::populate_field(QString marks_array)
{
    m_data.set(QStringLiteral("marks_array"), marks_array);
    if (m_entry_box)
        m_entry_box->clear();
    const QList<zv_marks_array::s_answer_entry> entries = zv_marks_array::read_entries(marks_array, false);
    m_answers.clear();
    m_marks.clear();
    for (int k = 0; k < marks_rows; ++k) {
        m_answers.append(k < entries.size() ? entries[k].answer : QString());
        m_marks.append(k < entries.size() ? entries[k].mark : 0);
    }
    // Without a marks frame, as in the preview, this call only stores the string and returns.
    fill_marks_area(marks_array);
}

// Builds the rows on demand; it does nothing without an owner, in the preview or when the frame
// already exists.
void zv_graphics_field_item::create_marks_area()
{
    if (!m_owner || m_marks_frame || !m_edit_view)
        return;
    zv_object* owner = m_owner.data();
    m_marks_frame = new QFrame;
    if (!m_marks_holder) {
        m_marks_holder = new zv_button_holder(this, m_marks_frame, nullptr, 0, 0, 1.0, holder_z);
        m_marks_holder->resize(first_holder_width, first_holder_height);
        m_marks_holder->hide();
    }
    QGridLayout* frame_grid = nullptr;
    QGridLayout* grid =
        zv_rows_panel::make(m_marks_frame, text("item_label"), text("mark_label"), frame_grid);
    QWidget* content = grid->parentWidget();

    // fill_marks_area finds the boxes by row number, so leftovers from an earlier frame would
    // shift every new row.
    m_answer_boxes.clear();
    m_mark_boxes.clear();
    for (int row = 0; row < marks_rows; ++row) {
        auto* answer = new zv_line_edit(content, row, 0, QString());
        auto* mark = new zv_double_spin(content, row, QString(), QStringLiteral("0"));
        mark->setDecimals(2);
        mark->setSingleStep(1);
        // In a read-only view the boxes are disabled and not linked, so filling them below reports
        // nothing to the owner.
        if (m_read_only) {
            answer->setEnabled(false);
            mark->setEnabled(false);
        } else {
            owner->link_up_entry_box(answer);
            owner->link_up_mark_list_box(mark);
        }
        grid->addWidget(answer, row + 1, 0);
        grid->addWidget(mark, row + 1, 1);
        m_answer_boxes.append(answer);
        m_mark_boxes.append(mark);
    }
    m_marks_holder->resize(holder_width, holder_height);
    frame_grid->addWidget(zv_rows_panel::small_label(text("mark_if_not_selected"), false), 3, 0,
                          Qt::AlignRight);
    m_not_selected_box = zv_rows_panel::mark_box(m_data.get_double(QStringLiteral("mark_if_not_selected")));
    frame_grid->addWidget(m_not_selected_box, 3, 1);
    frame_grid->addWidget(zv_rows_panel::small_label(text("mark_if_unmatched"), false), 4, 0, Qt::AlignRight);
    m_unmatched_box = zv_rows_panel::mark_box(m_data.get_double(QStringLiteral("mark_if_unmatched")));
    frame_grid->addWidget(m_unmatched_box, 4, 1);
    if (m_read_only) {
        m_not_selected_box->setEnabled(false);
        m_unmatched_box->setEnabled(false);
    } else {
        owner->link_up_mark_boxes_for_fields(m_not_selected_box, m_unmatched_box);
    }
    // The rows are filled while the owner is blocked: a mark box reports every value it is given.
    const bool was_blocked = owner->m_blocked;
    owner->m_blocked = true;
    fill_marks_area(m_data.get_string(QStringLiteral("marks_array")));
    // The earlier value goes back rather than a plain false, so a block that a caller had already
    // set stays in force.
    owner->m_blocked = was_blocked;
    // The marks holder has just changed its size, which moves the layer and lock holders to its
    // right.
    position_edit_controls();
}

// Stores the string before testing for the frame, so that create_marks_area finds the current
// answers in m_data when it runs later.
void zv_graphics_field_item::fill_marks_area(const QString& marks_array)
{
    m_data.set(QStringLiteral("marks_array"), marks_array);
    if (!m_marks_frame)
        return;
    const QList<zv_marks_array::s_answer_entry> entries = zv_marks_array::read_entries(marks_array, false);
    for (int row = 0; row < marks_rows; ++row) {
        const bool filled = row < entries.size();
        // Rows past the last entry get an empty answer, which wipes what a longer list left there.
        const QString answer = filled ? entries[row].answer : QString();
        // A box that holds the typed text keeps its cursor: only differing text is rewritten.
        if (zv_line_edit* box = m_answer_boxes.value(row); box && box->text().trimmed() != answer)
            box->show_text(answer);
        // QList::value gives a null pointer for a row that has no box, so a short list is passed
        // over without an error.
        if (zv_double_spin* mark = m_mark_boxes.value(row))
            mark->setValue(filled ? entries[row].mark / hundredths : 0.0);
    }
    // Passes on the number of entries read, not marks_rows, so the rows are enabled according to
    // how many answers exist.
    enable_marks_rows(m_answer_boxes, m_mark_boxes, entries.size());
}
