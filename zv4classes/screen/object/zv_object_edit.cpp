// The object's edit path: markup and style changes from its views, selection, applied data from the
// station, undo and redo, style sets, and the slots behind the views' edit controls.
#include "zv_button_holder.h"
#include "zv_object.h"
#include "zv_text_edit.h"

#include "zv_item.h"
#include "zv_item_kinds.h"
#include "zv_line_edit.h"
#include "zv_numbers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsItem>
#include <QPropertyAnimation>
#include <QtMath>

namespace {
// Passed to start_edit_point after a queued change. edit_change passes 0 instead for kinds that
// set edit_point_at_once.
constexpr int edit_point_delay = 400;
} // namespace

// Takes a change reported by a view and stores it under the one key its kind names in
// edit_change_key; a kind without such a key has nothing to store. A call with step_ends false
// records the value but leaves the undo step open, to be closed by a later call with step_ends
// true, whether or not the value has moved on by then.
void zv_object::edit_change(QString value, bool step_ends)
{
    const s_item_kind* item_kind = kind();
    if (m_blocked || !item_kind || item_kind->edit_change_key.isEmpty())
        return;
    const QString& key = item_kind->edit_change_key;
    const QString old_text = m_working_data.get_string(key);
    // An unchanged value makes no undo step; it ends one left open.
    if (old_text == value) {
        // Example: "A" arrives with step_ends false, then "A" again with step_ends true. The
        // second call finds equal text and queues nothing, yet it must still do the postponed size
        // check and close the step, here without the delay.
        if (step_ends && m_step_open) {
            m_step_open = false;
            if (key == QLatin1String("zvml"))
                check_size();
            emit set_edit_point();
        }
        return;
    }
    const QString tag = m_id + QLatin1Char('.') + key;
    emit add_to_change_queue(tag, value, tag, old_text);
    // The old text was read before this overwrites it, and the preview below reads its new value
    // back from the working data, so the store has to come between the two.
    m_working_data.set(key, value);
    if (zv_item* preview = preview_item()) {
        if (key == QLatin1String("zvml"))
            preview->set_zvml(m_working_data.get_string(key));
        else
            preview->change_to_style(zv_numbers::clamp_to_int(m_working_data.get_int(key)));
    }
    // New markup may change the size: that change belongs to the same undo step, and is made when the
    // step ends.
    if (key == QLatin1String("zvml") && step_ends)
        check_size();
    m_step_open = !step_ends;
    if (step_ends)
        start_edit_point(item_kind->edit_point_at_once ? 0 : edit_point_delay);
}

void zv_object::select_items(const QSet<QString>& object_ids)
{
    // The object looks for its own id in the whole set, so one that is not listed is told to
    // deselect.
    if (zv_item* edit = edit_item())
        edit->set_selected(object_ids.contains(m_id), false);
}

void zv_object::item_mouse_press(bool deselect)
{
    emit is_focussed(m_id, deselect);
}

void zv_object::end_editing(bool deselect)
{
    if (zv_item* edit = edit_item())
        edit->end_editing(deselect);
    if (zv_item* preview = preview_item())
        preview->stop();
}

// Brings the views in line with the stored "hidden" number. It reads the working data and changes
// none of it, so the value must be stored first. update_data and hide_changed both do that, and
// hold m_blocked while calling.
void zv_object::apply_hidden()
{
    const s_item_kind* item_kind = kind();
    if (!item_kind)
        return;
    const int state = zv_numbers::clamp_to_int(m_working_data.get_int(QStringLiteral("hidden")));
    if (zv_item* edit = edit_item())
        edit->set_hidden(state);
    const bool hidden = state == Qt::Checked;
    // The kind decides what hiding means for the preview: delete it and place it anew when shown,
    // keep it and switch its visibility, or only place a missing one when shown. In the last case
    // hiding leaves an existing preview alone here.
    switch (item_kind->hidden) {
    case hidden_removes_preview:
        if (hidden) {
            if (zv_item* preview = preview_item()) {
                // Taken out of the scene first, so that it disappears at once even when its
                // deletion is deferred.
                if (preview->graphics_item()->scene())
                    preview->graphics_item()->scene()->removeItem(preview->graphics_item());
                // deleteLater waits for the event loop, so a view whose own code is still running
                // further up the call stack outlives this call.
                if (item_kind->deferred_delete)
                    m_preview_view->deleteLater();
                else
                    delete m_preview_view.data();
                // Cleared by hand because a deferred delete leaves the object alive for a while.
                // Showing the object again before then must find the pointer empty, or no new
                // preview would be placed.
                m_preview_view = nullptr;
            }
        } else if (!m_preview_view) {
            place_view(m_preview_view, false);
        }
        break;
    case hidden_sets_visibility:
        if (zv_item* preview = preview_item())
            preview->graphics_item()->setVisible(!hidden);
        break;
    case hidden_rebuilds_preview:
        if (!hidden && !m_preview_view)
            place_view(m_preview_view, false);
        break;
    default:
        break;
    }
}

// Applies a value from outside the views without queueing a change. The value is stored under the
// full key, but the part before the first dot picks the refresh: a key such as "position.x" would
// lead to animate_change.
void zv_object::update_data(QString key, QString value, bool saved_too)
{
    // The earlier state is kept and put back rather than set to false, so an object that was
    // already blocked stays blocked afterwards. While the flag is set, control signals set off by
    // the refresh return from their slots without being recorded as edits.
    const bool was_blocked = m_blocked;
    m_blocked = true;
    const QString first = key.split(QLatin1Char('.')).first();
    m_working_data.set(key, value);
    // Without saved_too only the working copy moves, so the two copies may differ afterwards.
    if (saved_too)
        m_saved_data.set(key, value);
    const QList<zv_item*> items{edit_item(), preview_item()};
    if (first == QLatin1String("position")) {
        animate_change();
    } else if (first == QLatin1String("hidden")) {
        apply_hidden();
    } else {
        for (zv_item* item : items) {
            if (!item)
                continue;
            // The views get the value read back from the working data, not the argument, since a
            // dotted key may have changed just a part of it. Keys without a branch of their own
            // end in refresh_data.
            if (first == QLatin1String("zvml"))
                item->set_zvml(m_working_data.get_string(first));
            else if (first == QLatin1String("background_style"))
                item->change_to_background_style(zv_numbers::clamp_to_int(m_working_data.get_int(first)));
            else if (first == QLatin1String("style"))
                item->change_to_style(zv_numbers::clamp_to_int(m_working_data.get_int(first)));
            else if (first == QLatin1String("layer"))
                item->set_layer(zv_numbers::clamp_to_int(m_working_data.get_int(first, 1)));
            else if (first == QLatin1String("locked"))
                item->set_locked(zv_numbers::clamp_to_int(m_working_data.get_int(first)));
            else if (first == QLatin1String("image"))
                item->change_image(m_working_data.get_string(first));
            else
                item->refresh_data(first, m_working_data);
        }
    }
    m_blocked = was_blocked;
}

void zv_object::update_style(QString style_folder, QString style_settings)
{
    const bool was_blocked = m_blocked;
    // Restyling may touch the views' controls, so it runs blocked like update_data.
    m_blocked = true;
    m_style.style_folder = style_folder;
    m_style.style_settings = zv_string(style_settings);
    for (zv_item* item : {edit_item(), preview_item()}) {
        if (item)
            item->update_style(m_style);
    }
    m_blocked = was_blocked;
}

void zv_object::set_advanced_controls(int value)
{
    // Kept in the settings even when there is no edit view to show it.
    m_settings.set(QStringLiteral("show_advanced_controls"), value);
    if (zv_item* edit = edit_item())
        edit->set_show_advanced(value);
}

void zv_object::hide_object_controls(bool hide)
{
    if (zv_item* edit = edit_item())
        edit->hide_controls(hide);
}

void zv_object::show_context_menu(QPoint point)
{
    emit context_menu_call(this, static_cast<e_zvob>(m_type), point);
}

void zv_object::ask_for_paste_text()
{
    emit ask_for_text_paste(m_id);
}

void zv_object::ask_for_shape_positions()
{
    if (m_type == zvob_drag)
        emit ask_for_shape_objects();
}

// Connections of the views' edit controls.

void zv_object::link_up_menus(QComboBox* paragraph_menu, QComboBox* character_menu)
{
    // QOverload picks the int form, as Qt 5 also has a QString one. The signal fires for changes
    // made by code as well as by the user, which is why the slots behind these menus have to tell
    // refills from choices.
    if (paragraph_menu)
        connect(paragraph_menu, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &zv_object::paragraph_menu_changed);
    if (character_menu)
        connect(character_menu, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &zv_object::character_menu_changed);
}

void zv_object::link_up_layer_menu(QComboBox* menu)
{
    if (menu)
        connect(menu, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &zv_object::layer_menu_changed);
}

void zv_object::link_up_background_shape_style_menu(QComboBox* menu)
{
    if (menu)
        connect(menu, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &zv_object::background_style_menu_changed);
}

void zv_object::link_up_menu(QComboBox* menu)
{
    if (menu)
        connect(menu, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &zv_object::style_menu_changed);
}

void zv_object::link_up_lock_box(QCheckBox* box)
{
    if (box)
        connect(box, &QCheckBox::stateChanged, this, &zv_object::lock_changed);
}

void zv_object::link_up_note_box(QCheckBox* box)
{
    if (box)
        connect(box, &QCheckBox::stateChanged, this, &zv_object::note_changed);
}

void zv_object::link_up_hide_box(QCheckBox* box)
{
    if (box)
        connect(box, &QCheckBox::stateChanged, this, &zv_object::hide_changed);
}

void zv_object::link_up_autostart_box(QCheckBox* box)
{
    if (box)
        connect(box, &QCheckBox::stateChanged, this, &zv_object::autostart_changed);
}

void zv_object::link_up_name_box(zv_line_edit* box)
{
    // The lambda drops the row number that the box sends along. Having this as context ends the
    // connection when the object is destroyed.
    if (box)
        connect(box, &zv_line_edit::text_edited, this, [this](int, QString text) { name_change(text); });
}

// The slots behind the controls.

bool zv_object::queue_property(const QString& key, const QString& value)
{
    if (m_blocked)
        return false;
    const QString old_text = m_working_data.get_string(key);
    // Compared as text, unlike queue_number. The result tells the caller whether a change was
    // recorded.
    if (old_text == value)
        return false;
    const QString tag = m_id + QLatin1Char('.') + key;
    emit add_to_change_queue(tag, value, tag, old_text);
    m_working_data.set(key, value);
    start_edit_point(edit_point_delay);
    return true;
}

void zv_object::queue_mark(const QString& key, double value)
{
    // Marks compare as numbers: a missing mark is 0, so setting 0 records nothing.
    const long long mark = qRound64(value * 100.0);
    if (m_blocked || mark == m_working_data.get_int(key))
        return;
    queue_property(key, QString::number(mark));
}

void zv_object::paragraph_menu_changed(int index)
{
    if (zv_item* edit = edit_item())
        edit->paragraph_menu_changed(index);
}

void zv_object::character_menu_changed(int index)
{
    if (zv_item* edit = edit_item())
        edit->character_menu_changed(index);
}

void zv_object::style_menu_changed(int index)
{
    // Nothing is queued here; types outside this list ignore the menu.
    switch (m_type) {
    case zvob_shape:
    case zvob_video:
    case zvob_audio:
    case zvob_picture:
    case zvob_button:
    case zvob_hotspot:
    case zvob_true_false:
        // The item's handler reports the choice through edit_change, which honours the blocked flag.
        if (zv_item* edit = edit_item())
            edit->style_menu_changed(index);
        break;
    default:
        break;
    }
}

// The argument missing is the number an absent key counts as, so choosing that default records
// nothing. With no "layer" stored and missing 1, value 1 returns false, while value 3 is queued as
// "3".
bool zv_object::queue_number(const QString& key, long long missing, int value)
{
    if (m_blocked || m_working_data.get_int(key, missing) == value)
        return false;
    const QString tag = m_id + QLatin1Char('.') + key;
    // The old text is read while building the signal, so this must stay ahead of the set below.
    emit add_to_change_queue(tag, QString::number(value), tag, m_working_data.get_string(key));
    start_edit_point(edit_point_delay);
    m_working_data.set(key, value);
    return true;
}

void zv_object::background_style_menu_changed(int index)
{
    // The item refills its menu through -1, 0 and the stored entry: none of that is the author's.
    if (m_blocked || index < 0)
        return;
    // The test above stops -1, but the 0 and the stored entry of a refill look like real choices
    // and are caught only here.
    const zv_item* edit = edit_item();
    if (edit && edit->refilling())
        return;
    // Both views show the choice at once, also when the data already holds it.
    for (zv_item* item : {edit_item(), preview_item()}) {
        if (item)
            item->change_to_background_style(index);
    }
    // The size is checked only if the number was recorded; a repeated choice just refreshes the
    // views.
    if (queue_number(QStringLiteral("background_style"), 0, index))
        check_size();
}

void zv_object::layer_menu_changed(int index)
{
    // A cleared menu reports -1.
    if (m_blocked || index < 0 || index > 9)
        return;
    // Entries 0 to 9 stand for layers 1 to 10.
    const int layer = index + 1;
    for (zv_item* item : {edit_item(), preview_item()}) {
        if (item)
            item->set_layer(layer);
    }
    queue_number(QStringLiteral("layer"), 1, layer);
}

// A missing check state reads as 1 (partly checked), which no box of the panel reports.
void zv_object::lock_changed(int state)
{
    // Qt reports 0 for unchecked and 2 for checked, so on an object without this key the first
    // report of either differs from 1 and is recorded.
    queue_number(QStringLiteral("locked"), 1, state);
}

void zv_object::note_changed(int state)
{
    queue_number(QStringLiteral("note"), 1, state);
}

void zv_object::hide_changed(int state)
{
    // queue_number tests the flag too, but without this return a blocked object would still run
    // apply_hidden, and the reset at the end would lift a block that someone else had set.
    if (m_blocked)
        return;
    queue_number(QStringLiteral("hidden"), 1, state);
    // The preview follows the box whatever the comparison found.
    m_blocked = true;
    // Runs after the new state is stored, because it reads that state, and blocked, so that
    // signals from the edit view's hide control are not taken for another edit.
    apply_hidden();
    m_blocked = false;
}

void zv_object::autostart_changed(int state)
{
    queue_number(QStringLiteral("autostart"), 1, state);
}

void zv_object::name_change(QString text)
{
    // Trimmed and converted before the comparison, so typing " A " over a stored "A" records
    // nothing. The edit view is refreshed from the data only after a recorded change.
    if (queue_property(QStringLiteral("name"), zv_string::stored_text(text.trimmed()))) {
        if (zv_item* edit = edit_item())
            edit->refresh_data(QStringLiteral("name"), m_working_data);
    }
}

void zv_object::mark_if_not_selected_change(double value)
{
    queue_mark(QStringLiteral("mark_if_not_selected"), value);
}

void zv_object::mark_if_unmatched_change(double value)
{
    queue_mark(QStringLiteral("mark_if_unmatched"), value);
}

void zv_object::mark_if_selected_change(double value)
{
    queue_mark(QStringLiteral("mark_if_selected"), value);
}

void zv_object::mark_if_true_selected_change(double value)
{
    queue_mark(QStringLiteral("mark_if_true_selected"), value);
}

void zv_object::mark_if_false_selected_change(double value)
{
    queue_mark(QStringLiteral("mark_if_false_selected"), value);
}
