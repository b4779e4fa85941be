// The station's change feed of the content_edit table in the editor: new screens, the saved values of
// the screens' tags (confirming what this editor sent), and the screen order of the content record.
#include "zv_edit.h"

#include "zv_screen_tree.h"
#include "zv_sparkle.h"
#include "zv_table.h"
#include "zv_tree_item.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSpinBox>

namespace {

const int max_tags_per_entry = 500;
const QString template_content = QStringLiteral("zv_special_template");
const QString listed_prefix = QStringLiteral("object_list.");

} // namespace

zv_tree_item* zv_edit::next_version_row(const QString& zvid) const
{
    auto* next = m_tree ? dynamic_cast<zv_tree_item*>(m_tree->topLevelItem(0)) : nullptr;
    if (!next)
        return nullptr;
    for (int i = 0; i < next->childCount(); ++i) {
        auto* row = dynamic_cast<zv_tree_item*>(next->child(i));
        if (row && row->m_id == zvid)
            return row;
    }
    return nullptr;
}

void zv_edit::connect_screen(zv_screen* screen)
{
    // Wired when the screen first has something to tell; the editor outlives its screens (their parent).
    screen->wire_when_needed([editor = QPointer<zv_edit>(this)](zv_screen* wired) {
        if (editor)
            editor->wire_screen(wired);
    });
}

void zv_edit::wire_screen(zv_screen* screen)
{
    // Typed connections: a content opens hundreds of screens, and each string connection is looked up.
    connect(screen, &zv_screen::add_change_to_queue, this, &zv_edit::add_change_to_queue);
    connect(screen, &zv_screen::set_undo_and_redo, this, &zv_edit::set_undo_and_redo);
    connect(screen, &zv_screen::set_last_import_directory, this, &zv_edit::set_last_import_directory);
    connect(screen, &zv_screen::ask_for_pasteboard_action, this, &zv_edit::ask_for_pasteboard);
    connect(screen, &zv_screen::msg_display, this, &zv_edit::msg_display);
    connect(screen, &zv_screen::zoom, this, &zv_edit::zoom_layout);
    connect(screen, &zv_screen::preview_zoom, this, &zv_edit::zoom_preview);
}

void zv_edit::update_data(QString entry_text)
{
    if (!m_content_edit_table || !m_tree || !m_layout_scene || !m_preview_scene)
        return;
    // Screens made already would miss it: it waits for the whole editor.
    if (m_fill.active) {
        m_fill.held << [this, entry_text] { update_data(entry_text); };
        return;
    }
    const zv_string entry(entry_text);
    const QString zvid = entry.get_string(QStringLiteral("zvid"));
    // An empty entry ends a refused or dropped save: what was sent waits in the queue again.
    if (zvid.isEmpty()) {
        save_refused(zv_string::typed_text(entry.get_string(QStringLiteral("explanation"))));
        forget_pending_screens();
        return;
    }
    const bool was_updating = m_updating;
    m_updating = true;
    const zv_string tags(entry.get_string(QStringLiteral("tags_changed")));
    const zv_string data(entry.get_string(QStringLiteral("data_changed")));
    QPointer<zv_screen> screen;
    if (s_screen_list* next = version_entry(-1))
        for (const QPointer<zv_screen>& candidate : qAsConst(next->screens))
            if (candidate && candidate->m_zvid == zvid) {
                screen = candidate;
                break;
            }
    const bool had_screen = screen;
    // Confirmed tag by tag: the entry's own status leaves the save before the other tags do.
    const bool own_status = own_status_change(zvid);
    long long position = 0;
    for (int read = 0; read < max_tags_per_entry; ++read) {
        const QString tag = tags.get_from_list(position, QStringLiteral("tag"));
        if (tag.isEmpty())
            break;
        if (tag == QLatin1String("create")) {
            apply_created_screen(data);
        } else if (tag == QLatin1String("screen_list")) {
            update_screen_order();
        } else if (tag == QLatin1String("status")) {
            // Deleted by another author (this author's own deletion is in flight, not asked about).
            if (screen && data.get_string(tag).trimmed() == QLatin1String("-1"))
                note_deleted_screen(zvid);
            for (const QString& text : qAsConst(m_templates))
                if (text.contains(zvid)) {
                    create_screen_menu();
                    break;
                }
        } else if (had_screen) {
            if (!screen)
                break;
            note_replaced_save(screen, zvid, tag, data);
            apply_screen_tag(screen, zvid, tag, data.get_string(tag));
        }
        confirm_in_flight(zvid, tag, data.get_string(tag), own_status);
    }
    m_updating = was_updating;
}

void zv_edit::note_replaced_save(const zv_screen* screen, const QString& zvid, const QString& tag,
                                 const zv_string& data)
{
    auto own = m_own_saved.find(zvid);
    if (own == m_own_saved.end())
        return;
    // This editor's own save coming back is no other author's.
    const int sent = find_change(m_in_flight, zvid);
    if (sent >= 0 && change_tags(m_in_flight.at(sent)).contains(tag) &&
        m_in_flight.at(sent).change_data.get_string(tag) == data.get_string(tag))
        return;
    bool replaced = false;
    for (auto saved = own->begin(); saved != own->end();) {
        const QString& held = saved.key();
        // An object's path lies inside the object list.
        const QString listed = tag.startsWith(listed_prefix) ? tag.mid(listed_prefix.size()) : QString();
        const bool touched =
            held == tag || held.startsWith(tag + QLatin1Char('.')) ||
            tag.startsWith(held + QLatin1Char('.')) ||
            (tag == QLatin1String("object_list") && held.contains(QLatin1Char('.'))) ||
            (!listed.isEmpty() && (held == listed || held.startsWith(listed + QLatin1Char('.'))));
        if (!touched) {
            ++saved;
            continue;
        }
        // A saved value inside the fed one is read there; a fed part of a saved value is compared with
        // that part of it.
        const bool part = tag.startsWith(held + QLatin1Char('.'));
        const QString before =
            part ? zv_string(saved.value()).get_string(tag.mid(held.size() + 1)) : saved.value();
        const QString now = part ? data.get_string(tag) : data.get_string(held);
        if (now == before) {
            ++saved;
            continue;
        }
        // A text is never only reported: the author is offered it back.
        if (!part && held.endsWith(QLatin1String(".zvml")))
            m_replaced_texts.append({zvid, held, before});
        else
            replaced = true;
        saved = own->erase(saved);
    }
    if (own->isEmpty())
        m_own_saved.erase(own);
    if (!m_replaced_texts.isEmpty())
        ask_about_deleted_work_soon();
    if (replaced && screen)
        emit msg_display(m_texts.get_string(QStringLiteral("screen_changed_elsewhere_warning"))
                             .replace(QStringLiteral("%name"),
                                      zv_string::typed_text(
                                          screen->m_saved_data.get_string(QStringLiteral("screen_id")))));
}

void zv_edit::apply_created_screen(const zv_string& record)
{
    const QString content_id = record.get_string(QStringLiteral("content_id"));
    const QString zvid = record.get_string(QStringLiteral("zvid"));
    if (zvid.isEmpty())
        return;
    if (!m_cid_hash.contains(content_id, zvid)) {
        m_cid_hash.insert(content_id, zvid);
        save_cid_hash_soon();
    }
    if (content_id == template_content) {
        create_screen_menu();
        return;
    }
    s_screen_list* next = version_entry(-1);
    // Sent by this editor and back: no longer pending, whatever content it went to.
    const bool was_pending = m_pending_screens.removeAll(zvid) > 0;
    m_pending_names.remove(zvid);
    m_pending_until.remove(zvid);
    const bool make_current = m_current_on_arrival.remove(zvid);
    if (m_counted_on_arrival.remove(zvid) && m_import_running) {
        ++m_import_arrived;
        // The run ends when every screen sent has arrived, not one early.
        if (m_import_arrived >= m_import_expected) {
            end_waiting(false);
        } else {
            emit move_progress(m_import_arrived);
        }
    }
    if (content_id != m_content_id || !next)
        return;
    for (const QPointer<zv_screen>& held : qAsConst(next->screens))
        if (held && held->m_zvid == zvid)
            return;
    zv_tree_item* row = add_next_version_screen(*next, record, -1);
    if (!row)
        return;
    // Only a screen this user has just created takes the current row; others' screens and those of
    // a paste or import leave the user where they are.
    if (make_current) {
        m_updating = false;
        m_tree->setCurrentItem(row);
        row->setSelected(true);
        m_updating = true;
    }
    // The order goes once the station holds every screen it names.
    if (was_pending)
        queue_screen_order_soon();
}

zv_tree_item* zv_edit::add_next_version_screen(s_screen_list& next, const zv_string& record, int place)
{
    const QString zvid = record.get_string(QStringLiteral("zvid"));
    zv_screen* screen = make_screen(record.m_text,
                                    m_content_record.get_string(QStringLiteral("cuid")) + QLatin1Char(' ') +
                                        record.get_string(QStringLiteral("screen_id")),
                                    m_read_only || m_content_read_only);
    screen->update_style(m_style.style_folder, m_style.style_settings.m_text);
    connect_screen(screen);
    auto* top = m_tree ? dynamic_cast<zv_tree_item*>(m_tree->topLevelItem(0)) : nullptr;
    const int at = place < 0 || !top ? -1 : qMin(place, top->childCount());
    if (at < 0) {
        next.screens << screen;
        if (!m_screen_order.contains(zvid))
            m_screen_order << zvid;
    } else {
        // The version's screens follow the tree.
        next.screens.insert(qMin(at, int(next.screens.size())), screen);
        m_screen_order.removeAll(zvid);
        m_screen_order.insert(qMin(at, int(m_screen_order.size())), zvid);
    }
    if (!top)
        return nullptr;
    auto* row = new zv_tree_item(
        m_icon_screen_edit, zv_string::typed_text(record.get_string(QStringLiteral("screen_id"))),
        m_texts.get_string(QStringLiteral("screen_tooltip")), zvid, -1, tree_next_version_screen);
    if (at < 0)
        top->addChild(row);
    else
        top->insertChild(at, row);
    get_screen_icon(record, row);
    return row;
}

void zv_edit::apply_screen_tag(zv_screen* screen, const QString& zvid, const QString& tag,
                               const QString& value)
{
    // One object of the list (a restore): that object alone; a tag inside it is the object's own tag.
    if (tag.startsWith(listed_prefix)) {
        const QString path = tag.mid(listed_prefix.size());
        if (path.contains(QLatin1Char('.')))
            apply_screen_tag(screen, zvid, path, value);
        else if (!path.isEmpty())
            apply_listed_object(screen, zvid, path, value);
        return;
    }
    if (tag == QLatin1String("object_list"))
        note_deleted_objects(screen, zvid, value);
    const bool was_blocked = screen->m_blocked;
    screen->m_blocked = true;
    // A tag the user has changed again since keeps the user's value on screen: only the saved copy
    // follows the feed, and the queued value goes at the next save.
    const QString item = QStringLiteral("<tag>") + tag + QStringLiteral("</tag>");
    const int queued = find_change(m_changes, zvid);
    // An object this author brings back is not in a list stored before it: the list merges as if held.
    const bool held = (queued >= 0 && m_changes.at(queued).change_list.contains(item)) ||
                      (tag == QLatin1String("object_list") && restores_objects_of(zvid));
    // Another author's object list stored while this author's list is on its way (two restores of one
    // object, two new objects, at the same moment): this author's list, made without theirs, is stored
    // after it and would undo it. The lists merge object by object and the merged list goes again.
    const int sent = tag == QLatin1String("object_list") ? find_change(m_in_flight, zvid) : -1;
    const bool overtaken = !held && sent >= 0 && m_in_flight.at(sent).change_list.contains(item) &&
                           m_in_flight.at(sent).change_data.get_string(tag) != value;
    if (held || overtaken) {
        // Whole object lists meet object by object: the save sends the list as the screen then holds it.
        if (tag == QLatin1String("object_list"))
            screen->merge_object_list(value);
        screen->m_saved_data.set(tag, value);
        screen->m_blocked = was_blocked;
        if (overtaken) {
            const bool was_updating = m_updating;
            m_updating = false;
            add_change_to_queue(zvid, screen->m_screen_reference, tag, screen->object_list_text(), QString(),
                                QString());
            m_updating = was_updating;
            m_merged_while_sent = true;
        }
        return;
    }
    screen->update_data(tag, value, true);
    const bool shown = screen->m_selected;
    zv_tree_item* row = next_version_row(zvid);
    if (tag == QLatin1String("flagged")) {
        bool number = false;
        const int state = value.toInt(&number, 10);
        if (m_flagged_box && shown && number)
            m_flagged_box->setCheckState(Qt::CheckState(qBound(0, state, 2)));
        get_screen_icon(screen->m_working_data, row);
    } else if (tag == QLatin1String("flagged_by")) {
        if (m_flagged_box && shown)
            m_flagged_box->setToolTip(flagged_tooltip(value));
    } else if (tag == QLatin1String("screen_type")) {
        get_screen_icon(screen->m_working_data, row);
        if (m_screen_type_combo && shown) {
            m_screen_type_combo->setCurrentIndex(option_index(m_screen_type_combo, value));
            screen->m_screen_type = value.toInt();
            screen->select(false);
            screen->select(true);
        }
    } else if (tag == QLatin1String("score_max_type")) {
        if (m_score_max_type_combo && shown) {
            m_score_max_type_combo->setCurrentIndex(option_index(m_score_max_type_combo, value));
            if (m_max_score_spin)
                m_max_score_spin->setDisabled(value == QLatin1String("0"));
        }
    } else if (tag == QLatin1String("max_selections")) {
        bool number = false;
        const int count = value.toInt(&number, 10);
        if (m_max_selections_spin && shown && number)
            m_max_selections_spin->setValue(count);
    } else if (tag == QLatin1String("max_score_limit") || tag == QLatin1String("min_score_limit")) {
        QDoubleSpinBox* spin = tag == QLatin1String("max_score_limit") ? m_max_score_spin : m_min_score_spin;
        bool number = false;
        const double limit = value.toDouble(&number);
        if (spin && shown && number)
            spin->setValue(limit);
    } else if (tag == QLatin1String("screen_id")) {
        if (row)
            row->setText(0, zv_string::typed_text(value));
        screen->update_screen_id(m_content_record.get_string(QStringLiteral("cuid")) + QLatin1Char(' ') +
                                 value);
    }
    screen->m_blocked = was_blocked;
}

void zv_edit::update_screen_order()
{
    auto* top = m_tree ? dynamic_cast<zv_tree_item*>(m_tree->topLevelItem(0)) : nullptr;
    if (!top)
        return;
    const bool was_updating = m_updating;
    m_updating = true;
    if (m_sparkle)
        m_sparkle->stop();
    QList<zv_tree_item*> rows;
    QString selected;
    auto* current = dynamic_cast<zv_tree_item*>(m_tree->currentItem());
    const QString current_id = current && current->parent() == top ? current->m_id : QString();
    for (int i = 0; i < top->childCount(); ++i)
        if (auto* row = dynamic_cast<zv_tree_item*>(top->child(i)); row && row->isSelected())
            selected = row->m_id;
    // Rows taken out and put back are no switch of screens: the tree keeps quiet meanwhile.
    const QSignalBlocker quiet(m_tree);
    QHash<const zv_tree_item*, int> places;
    while (top->childCount() > 0) {
        const int place = int(rows.size());
        QTreeWidgetItem* child = top->takeChild(0);
        if (auto* row = dynamic_cast<zv_tree_item*>(child)) {
            places.insert(row, place);
            rows << row;
        } else {
            delete child;
        }
    }
    m_screen_order = m_content_record.get_gap_list(QStringLiteral("screen_list"), QStringLiteral(","));
    QList<zv_tree_item*> placed;
    for (const QString& zvid : qAsConst(m_screen_order))
        for (zv_tree_item* row : qAsConst(rows))
            if (row->m_id == zvid && !placed.contains(row)) {
                top->addChild(row);
                placed << row;
                m_restored_screens.remove(zvid);
                break;
            }
    // Rows the order no longer names go with their screens of the next version (not the shown version),
    // unless this author holds changes of the screen: it stays where it stood until the author has
    // chosen, when another author deleted it, or until this author's own order names it again.
    s_screen_list* next = version_entry(-1);
    bool order_stale = false;
    for (zv_tree_item* row : qAsConst(rows)) {
        if (placed.contains(row))
            continue;
        const bool restored = m_restored_screens.contains(row->m_id) && !deleted_by_another(row->m_id);
        if (restored || holds_changes(row->m_id)) {
            const int place = qMin(places.value(row), top->childCount());
            top->insertChild(place, row);
            m_screen_order.insert(qMin(place, int(m_screen_order.size())), row->m_id);
            order_stale = order_stale || restored;
            if (deleted_by_another(row->m_id))
                note_deleted_screen(row->m_id);
            continue;
        }
        if (next) {
            for (int i = 0; i < next->screens.size(); ++i) {
                zv_screen* screen = next->screens.at(i);
                if (screen && screen->m_zvid == row->m_id) {
                    screen->select(false);
                    screen->cleanup();
                    next->screens.removeAt(i);
                    break;
                }
            }
        }
        delete row;
    }
    m_updating = was_updating;
    if (order_stale && !m_read_only && !m_content_read_only)
        queue_screen_order_soon();
    if (!current_id.isEmpty() && m_screen_order.contains(current_id))
        if (zv_tree_item* row = next_version_row(current_id))
            m_tree->setCurrentItem(row);
    if (!selected.isEmpty() && m_screen_order.contains(selected))
        if (zv_tree_item* row = next_version_row(selected))
            row->setSelected(true);
}
