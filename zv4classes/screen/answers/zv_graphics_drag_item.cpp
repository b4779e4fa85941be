/*
 * Adds to the text item what a drag answer needs: a list of target shapes, each with a tick and a
 * mark, and the mark for not being placed. The list m_drag_marks is the central state:
 * populate_drag_targets merges stored marks into it, update_shape_object_list matches it to the
 * shapes that exist, and update_marks_in_boxes copies it to the widgets. Rows and records are tied
 * by shape id, so a row shows nothing until update_shape_object_list has given it one. While the
 * widgets are filled from the records, the owner is flagged as blocked.
 */
#include "zv_graphics_drag_item.h"

#include "zv_button_holder.h"
#include "zv_check_box.h"
#include "zv_double_spin.h"
#include "zv_drag_image.h"
#include "zv_marks_array.h"
#include "zv_numbers.h"
#include "zv_object.h"
#include "zv_rows_panel.h"

#include <QCursor>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGraphicsSceneContextMenuEvent>
#include <QGridLayout>
#include <QLabel>
#include <QSet>

namespace {
constexpr int holder_z = 102;
constexpr int first_holder_width = 100;
constexpr int first_holder_height = 50;
constexpr int holder_width = 180;
constexpr int holder_height = 210;
constexpr int cut_label = 12;
// Marks are held as whole hundredths and shown as decimals: 250 appears as 2.50.
constexpr double hundredths = 100.0;

// Restores the owner's blocked flag when a refresh ends, whichever way it leaves.
class s_owner_guard
{
public:
    explicit s_owner_guard(zv_object* owner) : m_owner(owner)
    {
        if (m_owner) {
            // The earlier value is remembered rather than assumed false, so a guard made inside
            // another one leaves the owner blocked until the outer one ends.
            m_was_blocked = m_owner->m_blocked;
            m_owner->m_blocked = true;
        }
    }
    ~s_owner_guard()
    {
        if (m_owner)
            m_owner->m_blocked = m_was_blocked;
    }
    // Not copyable, since a copy would restore the flag a second time, possibly too early.
    s_owner_guard(const s_owner_guard&) = delete;
    s_owner_guard& operator=(const s_owner_guard&) = delete;

private:
    // Becomes null if the owner is destroyed during the refresh, and the destructor then leaves it
    // alone.
    QPointer<zv_object> m_owner;
    bool m_was_blocked = false;
};

// Uses the name of the shape if it has one, otherwise the general word for a shape with its object
// number, such as "Shape 3" where the settings text is "Shape".
QString shape_label(zv_object* shape, const zv_string& settings)
{
    const QString name = zv_string::typed_text(shape->m_working_data.get_string(QStringLiteral("name")));
    if (!name.isEmpty())
        return name;
    return settings.get_string(QStringLiteral("ob_graphic_shape.name")) + QLatin1Char(' ') +
           shape->m_working_data.get_string(QStringLiteral("object_number"));
}

} // namespace

// object_data goes to the base class as a copy because the body reads it again, while object_id
// and settings are moved away; from here on the settings must be read from m_settings. Without an
// owner the item gets no panel, targets or picture.
zv_graphics_drag_item::zv_graphics_drag_item(zv_object* owner, QString object_id, QString object_data,
                                             s_style style, int grid, QString settings, bool edit_view,
                                             bool read_only)
    : zv_graphics_text_item(owner, std::move(object_id), object_data, std::move(style), grid,
                            std::move(settings), edit_view, read_only)
{
    // A drag answer is never hidden from candidates.
    m_hide_box_allowed = false;
    if (!m_owner)
        return;
    setCursor(Qt::OpenHandCursor);
    const zv_string data(object_data);
    // The panel has to exist before the targets are filled in. In the preview there is none, and
    // populate_drag_targets then only fills the records.
    if (m_edit_view)
        build_targets_panel(data);
    populate_drag_targets(data.get_string(QStringLiteral("marks_array")));
    change_image(data.get_string(QStringLiteral("image")));
}

zv_graphics_drag_item::~zv_graphics_drag_item() = default;

void zv_graphics_drag_item::build_targets_panel(const zv_string& data)
{
    zv_object* owner = m_owner.data();
    m_drag_area = new QFrame;
    if (!m_drag_area_holder) {
        m_drag_area_holder = new zv_button_holder(this, m_drag_area, nullptr, 0, 0, 1.0, holder_z);
        m_drag_area_holder->resize(first_holder_width, first_holder_height);
        m_drag_area_holder->hide();
    }
    QGridLayout* frame_grid = nullptr;
    QGridLayout* grid = zv_rows_panel::make(
        m_drag_area, m_settings.get_string(QStringLiteral("ob_graphic_drag.target_label")),
        m_settings.get_string(QStringLiteral("ob_graphic_drag.mark_label")), frame_grid);
    // Both lists are filled in step, so one row number finds the tick and the mark of the same
    // target.
    m_mark_boxes.clear();
    m_target_boxes.clear();
    for (int row = 0; row < target_rows; ++row) {
        // A row stays blank and disabled until a shape list binds it to a record.
        auto* tick = new zv_check_box(QString(), nullptr, QString(), Qt::Unchecked);
        tick->setEnabled(false);
        if (!m_read_only)
            owner->link_up_drag_check_box(tick);
        grid->addWidget(tick, row + 1, 0);
        m_target_boxes.append(tick);

        auto* mark = new zv_double_spin(nullptr, row, QString(), QStringLiteral("0"));
        mark->setDecimals(2);
        mark->setSingleStep(1);
        mark->setEnabled(false);
        if (!m_read_only)
            owner->link_up_mark_list_box(mark);
        // Linked even when read only, unlike the links for changes.
        owner->link_up_mark_list_box_select(mark);
        grid->addWidget(mark, row + 1, 1);
        m_mark_boxes.append(mark);
    }
    m_drag_area_holder->resize(holder_width, holder_height);
    frame_grid->addWidget(
        zv_rows_panel::small_label(
            m_settings.get_string(QStringLiteral("ob_graphic_drag.mark_if_not_selected")), false),
        3, 0, Qt::AlignRight);
    if (!m_not_selected_box)
        m_not_selected_box = zv_rows_panel::mark_box(data.get_double(QStringLiteral("mark_if_not_selected")));
    frame_grid->addWidget(m_not_selected_box, 3, 1);
    if (m_read_only)
        m_not_selected_box->setEnabled(false);
    else
        owner->link_up_mark_box_not_selected(m_not_selected_box);
}

// Merges by shape id instead of replacing the list: a known record gets the new mark and tick but
// keeps its label and place, an unknown one is appended, and one absent from marks_array stays. If
// an id occurs twice, the later entry wins.
void zv_graphics_drag_item::populate_drag_targets(QString marks_array)
{
    if (!m_owner)
        return;
    const s_owner_guard guard(m_owner);
    for (const zv_marks_array::s_drag_record& record : zv_marks_array::read_drag_records(marks_array)) {
        auto known = std::find_if(m_drag_marks.begin(), m_drag_marks.end(),
                                  [&](const s_drag_mark& mark) { return mark.sid == record.sid; });
        if (known != m_drag_marks.end()) {
            known->mk = record.mk;
            known->tg = record.tg;
            continue;
        }
        s_drag_mark mark;
        mark.sid = record.sid;
        mark.mk = record.mk;
        mark.tg = record.tg;
        m_drag_marks.append(mark);
    }
    update_marks_in_boxes();
}

// Makes the records match the given shapes, then binds them to the rows in order. With records S1
// and S2 and shapes S2 and S3, S3 is appended ticked and S1 removed, so the first two rows show S2
// and S3. An empty list removes every record and blanks the rows.
void zv_graphics_drag_item::update_shape_object_list(QList<zv_object*> shapes)
{
    if (!m_owner)
        return;
    bool changed = false;
    {
        const s_owner_guard guard(m_owner);
        QSet<QString> seen;
        for (zv_object* shape : qAsConst(shapes)) {
            if (!shape)
                continue;
            auto known = std::find_if(m_drag_marks.begin(), m_drag_marks.end(),
                                      [&](const s_drag_mark& mark) { return mark.sid == shape->m_id; });
            if (known == m_drag_marks.end()) {
                s_drag_mark mark;
                mark.sid = shape->m_id;
                mark.tg = Qt::Checked;
                m_drag_marks.append(mark);
                // Looked up afresh because the append may move the list's storage and leave the
                // earlier iterator invalid.
                known = m_drag_marks.end() - 1;
                changed = true;
            }
            const zv_string& data = shape->m_working_data;
            known->label = shape_label(shape, m_settings);
            known->left = zv_numbers::clamp_to_int(data.get_int(QStringLiteral("position.left")));
            known->top = zv_numbers::clamp_to_int(data.get_int(QStringLiteral("position.top")));
            known->width = zv_numbers::clamp_to_int(data.get_int(QStringLiteral("position.width")));
            known->height = zv_numbers::clamp_to_int(data.get_int(QStringLiteral("position.height")));
            seen.insert(shape->m_id);
        }
        // Runs backwards so that a removal does not shift the entries still to be checked.
        for (int k = m_drag_marks.size() - 1; k >= 0; --k) {
            if (!seen.contains(m_drag_marks.at(k).sid)) {
                m_drag_marks.removeAt(k);
                changed = true;
            }
        }
        // Records beyond target_rows get no row but stay in the list with their marks.
        for (int row = 0; row < target_rows && row < m_target_boxes.size(); ++row) {
            zv_check_box* tick = m_target_boxes.at(row);
            zv_double_spin* mark = m_mark_boxes.value(row);
            if (!tick || !mark)
                continue;
            if (row < m_drag_marks.size()) {
                if (!m_read_only) {
                    tick->setEnabled(true);
                    mark->setEnabled(true);
                }
                show_label(row, m_drag_marks.at(row).label);
                // The ids must be set before update_marks_in_boxes below, which finds the row of a
                // record by them.
                tick->set_id(m_drag_marks.at(row).sid);
                mark->set_id(m_drag_marks.at(row).sid);
            } else {
                tick->setText(QString());
                tick->setToolTip(QString());
                tick->setEnabled(false);
                tick->set_id(QString());
                mark->set_id(QString());
                mark->setValue(0);
                mark->setEnabled(false);
            }
        }
        update_marks_in_boxes();
    }
    fit_targets_panel();
    // Reached after the guard's block has ended, so the owner has its earlier flag back when it
    // gathers the marks. Changed names or positions alone do not count as a change; only added or
    // removed records do.
    if (changed && m_owner && m_edit_view)
        m_owner->gather_drag_marks_array();
}

void zv_graphics_drag_item::show_label(int row, const QString& label)
{
    zv_check_box* tick = m_target_boxes.value(row);
    if (!tick)
        return;
    // A label over the limit keeps its first 12 characters and has its full text in the tooltip:
    // "Northern hemisphere" would become "Northern hem...".
    if (label.size() <= longest_label) {
        tick->setText(label);
        tick->setToolTip(QString());
    } else {
        tick->setText(label.left(cut_label) + QStringLiteral("..."));
        tick->setToolTip(label);
    }
}

// The panel widens to its longest target name; the controls to its right move along.
void zv_graphics_drag_item::fit_targets_panel()
{
    if (!m_drag_area || !m_drag_area_holder)
        return;
    const int width = zv_rows_panel::fitted_width(m_drag_area, holder_width);
    // An unchanged width ends here, which spares placing all the controls again.
    if (width == qRound(m_drag_area_holder->size().width()))
        return;
    m_drag_area_holder->resize(width, holder_height);
    position_edit_controls();
}

// Copies label, tick and mark of each record to the row with its id. A record without a row is
// skipped: row stays -1, for which value() returns null. In the preview the box lists are empty
// and nothing happens.
void zv_graphics_drag_item::update_marks_in_boxes()
{
    if (m_target_boxes.isEmpty() || m_mark_boxes.isEmpty() || m_drag_marks.isEmpty())
        return;
    for (const s_drag_mark& record : qAsConst(m_drag_marks)) {
        int row = -1;
        for (int k = 0; k < m_target_boxes.size(); ++k) {
            if (m_target_boxes.at(k) && m_target_boxes.at(k)->id() == record.sid) {
                row = k;
                break;
            }
        }
        zv_check_box* tick = m_target_boxes.value(row);
        zv_double_spin* mark = m_mark_boxes.value(row);
        if (!tick || !mark)
            continue;
        if (!m_read_only) {
            tick->setEnabled(true);
            mark->setEnabled(true);
        }
        show_label(row, record.label);
        tick->setCheckState(static_cast<Qt::CheckState>(record.tg));
        mark->setValue(record.mk / hundredths);
        // Comes last to override the enabling above: a mark can be edited only while its target is
        // ticked.
        mark->setEnabled(record.tg == Qt::Checked && !m_read_only);
    }
}

void zv_graphics_drag_item::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    if (!m_owner || !m_edit_view || m_read_only) {
        // An ignored event goes on to whatever lies beneath this item.
        event->ignore();
        return;
    }
    event->accept();
    m_owner->show_context_menu(event->screenPos());
}

// Takes the keys that belong to a drag answer and passes the rest to the text item. The mark for
// not being placed also goes there when its box does not exist, as in the preview.
void zv_graphics_drag_item::refresh_data(const QString& key, const zv_string& data)
{
    if (key == QLatin1String("marks_array"))
        populate_drag_targets(data.get_string(key));
    else if (key == QLatin1String("image"))
        change_image(data.get_string(key));
    else if (key == QLatin1String("mark_if_not_selected") && m_not_selected_box)
        m_not_selected_box->setValue(data.get_double(key) / hundredths);
    else
        zv_graphics_text_item::refresh_data(key, data);
}

zv_drag_image* zv_graphics_drag_item::picture_child() const
{
    // The cast is unchecked, so m_drag_image may hold nothing but a zv_drag_image or null.
    return static_cast<zv_drag_image*>(m_drag_image);
}

// Null when there is no editing item or when it is of another kind, so callers can use it to ask
// whether the object is a drag answer. The cast needs the full definition of
// zv_graphics_drag_item.
zv_graphics_drag_item* zv_object::edit_drag_item() const
{
    return dynamic_cast<zv_graphics_drag_item*>(m_edit_view.data());
}

zv_graphics_drag_item* zv_object::preview_drag_item() const
{
    return dynamic_cast<zv_graphics_drag_item*>(m_preview_view.data());
}

// Switches the mark box bound to the given shape and stops at the first match. The records are not
// changed, so the next update_marks_in_boxes sets the state from the record's tick again; an id
// without a row has no effect.
void zv_graphics_drag_item::enable_target_mark(const QString& shape_id, bool enabled)
{
    for (const QPointer<zv_double_spin>& box : qAsConst(m_mark_boxes)) {
        if (box && box->id() == shape_id) {
            box->setEnabled(enabled);
            break;
        }
    }
}
