// What another author deletes while this author holds changes of it: an object of a screen, or a whole
// screen. Nothing this author changed or typed goes unasked: once the feed batch is done the author is
// asked, one question at a time, to bring it back with the changes or (a screen) to keep the changes in
// a new screen.
#include "zv_edit.h"

#include "zv_graphics_text_item.h"
#include "zv_item.h"
#include "zv_local_message.h"
#include "zv_modal.h"
#include "zv_plain_text.h"
#include "zv_save_queue.h"
#include "zv_screen_transfer.h"
#include "zv_table.h"
#include "zv_tree_item.h"

#include <QTimer>

#include <algorithm>

namespace {

const QString status_tag = QStringLiteral("status");
const QString object_list_tag = QStringLiteral("object_list");
const QString listed_prefix = QStringLiteral("object_list.");

// An object's values by path ("position.left"): a value made of elements alone is read element by
// element; typed text and every other value is one value.
void add_values(const QString& data, const QString& prefix, int depth, QHash<QString, QString>& values)
{
    const QHash<QString, QString> fields = zv_local_message::top_level_fields(zv_string(data));
    QString rest = data;
    for (auto field = fields.cbegin(); field != fields.cend(); ++field)
        rest.remove(QLatin1Char('<') + field.key() + QLatin1Char('>') + field.value() + QStringLiteral("</") +
                    field.key() + QLatin1Char('>'));
    if (fields.isEmpty() || !rest.trimmed().isEmpty() || depth > 8) {
        values.insert(prefix, data);
        return;
    }
    for (auto field = fields.cbegin(); field != fields.cend(); ++field)
        add_values(field.value(), prefix.isEmpty() ? field.key() : prefix + QLatin1Char('.') + field.key(),
                   depth + 1, values);
}

QHash<QString, QString> object_values(const QString& data)
{
    QHash<QString, QString> values;
    add_values(data, QString(), 0, values);
    // An object of no elements has no values to compare.
    values.remove(QString());
    return values;
}

} // namespace

void zv_edit::note_deleted_objects(zv_screen* screen, const QString& zvid, const QString& list)
{
    // A screen is built before its objects can be changed: an unbuilt one holds no such change.
    if (!screen->objects_built())
        return;
    const int queued = find_change(m_changes, zvid);
    const QStringList tags = queued >= 0 ? change_tags(m_changes.at(queued)) : QStringList();
    const zv_string incoming(list);
    const auto restoring = [this, &zvid](const QString& id) {
        const QString item = QStringLiteral("<tag>") + listed_prefix + id + QStringLiteral("</tag>");
        for (const QList<s_change>* changes : {&m_changes, &m_in_flight}) {
            const int index = find_change(*changes, zvid);
            if (index >= 0 && changes->at(index).change_list.contains(item))
                return true;
        }
        return false;
    };
    for (const QPointer<zv_object>& ob : screen->objects()) {
        if (!ob || incoming.m_text.contains(QLatin1Char('<') + ob->m_id + QLatin1Char('>')))
            continue;
        // Brought back by this author and not stored yet: the list was stored before it.
        if (restoring(ob->m_id))
            continue;
        zv_string data = ob->m_working_data;
        QStringList changed;
        for (const QString& tag : tags)
            if (tag.startsWith(ob->m_id + QLatin1Char('.')))
                changed << tag.mid(ob->m_id.size() + 1);
        // The text being typed, which the feed would close unstored.
        auto* text = dynamic_cast<zv_graphics_text_item*>(ob->edit_item());
        if (text && text->m_editor) {
            const QString typed = text->get_zvml_from_editor();
            if (typed != data.get_string(QStringLiteral("zvml")) && !changed.contains(QStringLiteral("zvml")))
                changed << QStringLiteral("zvml");
            data.set(QStringLiteral("zvml"), typed);
        }
        if (!changed.isEmpty())
            m_deleted_objects.append({zvid, ob->m_id, zv_screen::object_block(ob->m_id, data.m_text), changed,
                                      ob->m_saved_data.m_text});
    }
    if (!m_deleted_objects.isEmpty())
        ask_about_deleted_work_soon();
}

void zv_edit::ask_about_deleted_objects()
{
    while (!m_deleted_objects.isEmpty()) {
        const s_deleted_object lost = m_deleted_objects.first();
        zv_screen* screen = next_version_screen(lost.zvid);
        const zv_string data(zv_string(lost.block).get_string(lost.id));
        // Its text is shown as the author's only where the author changed it.
        QString text = m_texts.get_string(lost.changed.contains(QStringLiteral("zvml"))
                                              ? QStringLiteral("object_deleted_by_another_question")
                                              : QStringLiteral("object_deleted_by_another_untyped_question"));
        text.replace(QStringLiteral("%name"), screen_name(lost.zvid));
        zv_string settings;
        text.replace(QStringLiteral("%text"), zv_graphics_text_item::load_for_editing(
                                                  data.get_string(QStringLiteral("zvml")), {}, settings)
                                                  .plain_text);
        const bool restore =
            screen && !screen->find_object(lost.id) &&
            zv_modal::question(
                this, question_title(), zv_plain_text(text), QMessageBox::Yes | QMessageBox::No,
                QMessageBox::Yes,
                {{QMessageBox::Yes, m_texts.get_string(QStringLiteral("object_deleted_restore_button"))},
                 {QMessageBox::No, m_texts.get_string(QStringLiteral("object_deleted_drop_button"))}}) ==
                QMessageBox::Yes;
        m_deleted_objects.removeFirst();
        if (restore && screen && !screen->find_object(lost.id)) {
            const QString before = screen->m_working_data.get_string(object_list_tag);
            const QString after = before + lost.block;
            // Another author may bring it back too: their copy and this one then merge tag by tag.
            screen->m_restored_tags.insert(lost.id, lost.changed);
            screen->update_data(object_list_tag, after, false);
            // The object carries them: sent apart, they could reach the station before the object.
            const int queued = find_change(m_changes, lost.zvid);
            const QStringList tags = queued >= 0 ? change_tags(m_changes.at(queued)) : QStringList();
            for (const QString& tag : tags)
                if (tag.startsWith(lost.id + QLatin1Char('.'))) {
                    unqueue_change(m_changes, lost.zvid, tag);
                    forget_unsent(lost.zvid, tag);
                }
            // The object alone goes, as an edit of it would: the station keeps the list's other objects
            // as they are, whoever changed them meanwhile. Undone, the list is as it was.
            add_undo_step(lost.zvid, object_list_tag, after, object_list_tag, before);
            add_change_to_queue(lost.zvid, screen->m_screen_reference, listed_prefix + lost.id, data.m_text,
                                QString(), QString());
            m_restored_objects.erase(std::remove_if(m_restored_objects.begin(), m_restored_objects.end(),
                                                    [&](const s_restored_object& held) {
                                                        return held.zvid == lost.zvid && held.id == lost.id;
                                                    }),
                                     m_restored_objects.end());
            m_restored_objects.append({lost.zvid, lost.id, lost.changed, zv_string(lost.base), data});
        }
    }
    drop_tags_of_missing_objects();
}

bool zv_edit::restores_objects_of(const QString& zvid) const
{
    const QString item = QStringLiteral("<tag>") + listed_prefix;
    for (const QList<s_change>* changes : {&m_changes, &m_in_flight}) {
        const int index = find_change(*changes, zvid);
        if (index >= 0 && changes->at(index).change_list.contains(item))
            return true;
    }
    return false;
}

void zv_edit::apply_listed_object(zv_screen* screen, const QString& zvid, const QString& id,
                                  const QString& value)
{
    const QString tag = listed_prefix + id;
    const QString item = QStringLiteral("<tag>") + tag + QStringLiteral("</tag>");
    const int queued = find_change(m_changes, zvid);
    const int sent = find_change(m_in_flight, zvid);
    const bool restore_queued = queued >= 0 && m_changes.at(queued).change_list.contains(item);
    const bool restore_sent = sent >= 0 && m_in_flight.at(sent).change_list.contains(item);
    const zv_string sent_object(restore_sent ? m_in_flight.at(sent).change_data.get_string(tag) : QString());
    const bool own_echo = restore_sent && sent_object.m_text == value;
    const bool list_sent =
        sent >= 0 && m_in_flight.at(sent).change_list.contains(QStringLiteral("<tag>") + object_list_tag +
                                                               QStringLiteral("</tag>"));
    // The station's list holds the object as it comes: shown so, under this author's own changes.
    zv_string stored(screen->m_saved_data.get_string(object_list_tag));
    stored.set(id, value);
    const bool was_blocked = screen->m_blocked;
    screen->m_blocked = true;
    screen->merge_object_list(stored.m_text);
    screen->m_blocked = was_blocked;
    if (own_echo)
        return;
    // Queued inside the feed, which queues nothing of its own; shown at once.
    const auto queue = [this, screen, &zvid](const QString& queued_tag, const QString& queued_value) {
        const bool was_updating = m_updating;
        m_updating = false;
        add_change_to_queue(zvid, screen->m_screen_reference, queued_tag, queued_value, QString(), QString());
        m_updating = was_updating;
    };
    if (list_sent) {
        // This author's whole list, stored after it, would drop it: the merged list goes again.
        queue(object_list_tag, screen->object_list_text());
        m_merged_while_sent = true;
        return;
    }
    const auto restored =
        std::find_if(m_restored_objects.begin(), m_restored_objects.end(),
                     [&](const s_restored_object& held) { return held.zvid == zvid && held.id == id; });
    if (restored == m_restored_objects.end() || !screen->find_object(id))
        return;
    // Compared value by value ("position.left"): two authors' changes of one object meet as two edits
    // of it do, and only a value both changed is one author's or the other's: the later stored one's.
    const QHash<QString, QString> base = object_values(restored->base.m_text);
    const QHash<QString, QString> theirs = object_values(value);
    // Queued, this author's restore has not left: it becomes this author's changes of the object, as any
    // edit of it. On its way, it is stored after theirs and drops what they changed, which goes again
    // once this author's save is confirmed. Stored before theirs, it is what they dropped of it that
    // goes again.
    const bool mine_later = restore_queued || restore_sent;
    const QHash<QString, QString> mine = object_values(
        restore_queued ? m_changes.at(queued).change_data.get_string(tag) : restored->mine.m_text);
    QSet<QString> paths;
    for (const QHash<QString, QString>* values : {&base, &theirs, &mine})
        for (auto at = values->cbegin(); at != values->cend(); ++at)
            paths.insert(at.key());
    if (restore_queued) {
        unqueue_change(m_changes, zvid, tag);
        forget_unsent(zvid, tag);
    }
    bool again = false;
    bool replaced = false;
    const zv_object* ob = screen->find_object(id);
    for (const QString& path : qAsConst(paths)) {
        const QString& own = mine.value(path);
        const QString& their = theirs.value(path);
        const bool own_changed = own != base.value(path);
        const bool their_changed = their != base.value(path);
        const QString& kept = (mine_later ? own_changed : !their_changed) ? own : their;
        QString sent;
        if (restore_queued && own_changed && own != their)
            sent = own;
        else if (restore_sent && their_changed && !own_changed)
            sent = their;
        else if (!mine_later && own_changed && !their_changed)
            sent = own;
        replaced = replaced || (!mine_later && own_changed && their_changed && own != their);
        const QString full = id + QLatin1Char('.') + path;
        if (ob && ob->m_working_data.get_string(path) != kept)
            screen->update_data(full, kept, false);
        if (!sent.isNull()) {
            queue(full, sent);
            again = true;
        }
    }
    if (restore_sent) {
        m_merged_while_sent = m_merged_while_sent || again;
        return;
    }
    m_restored_objects.erase(restored);
    if (restore_queued)
        return;
    if (again)
        QTimer::singleShot(0, this, [this] { emit check_for_content_save(false); });
    if (replaced)
        emit msg_display(m_texts.get_string(QStringLiteral("screen_changed_elsewhere_warning"))
                             .replace(QStringLiteral("%name"), screen_name(zvid)));
}

void zv_edit::drop_tags_of_missing_objects()
{
    const QList<s_change> changes = m_changes;
    for (const s_change& change : changes) {
        zv_screen* screen = next_version_screen(change.zvid);
        if (!screen)
            continue;
        const QStringList ids = screen->object_ids();
        for (const QString& tag : change_tags(change)) {
            const QString id = tag.section(QLatin1Char('.'), 0, 0);
            if (!tag.contains(QLatin1Char('.')) || !id.startsWith(QLatin1String("zv_object")) ||
                ids.contains(id))
                continue;
            const bool asked = std::any_of(
                m_deleted_objects.cbegin(), m_deleted_objects.cend(),
                [&](const s_deleted_object& lost) { return lost.zvid == change.zvid && lost.id == id; });
            if (asked)
                continue;
            unqueue_change(m_changes, change.zvid, tag);
            forget_unsent(change.zvid, tag);
        }
    }
}

bool zv_edit::own_status_change(const QString& zvid) const
{
    for (const QList<s_change>* list : {&m_changes, &m_in_flight}) {
        const int index = find_change(*list, zvid);
        if (index >= 0 && change_tags(list->at(index)).contains(status_tag))
            return true;
    }
    return false;
}

bool zv_edit::holds_changes(const QString& zvid)
{
    if (zv_screen* screen = next_version_screen(zvid)) {
        // Inside the feed the queue takes nothing: the typing is this author's all the same.
        const bool was_updating = m_updating;
        m_updating = false;
        screen->store_typing();
        m_updating = was_updating;
    }
    for (const QList<s_change>* list : {&m_changes, &m_in_flight}) {
        const int index = find_change(*list, zvid);
        if (index < 0)
            continue;
        const QStringList tags = change_tags(list->at(index));
        if (std::any_of(tags.cbegin(), tags.cend(), [](const QString& tag) { return tag != status_tag; }))
            return true;
    }
    return false;
}

bool zv_edit::deleted_by_another(const QString& zvid)
{
    if (!m_content_edit_table || own_status_change(zvid))
        return false;
    return zv_string(m_content_edit_table->get_record(zvid)).get_string(status_tag).trimmed() ==
           QLatin1String("-1");
}

void zv_edit::note_deleted_screen(const QString& zvid)
{
    const bool noted = std::any_of(m_deleted_screens.cbegin(), m_deleted_screens.cend(),
                                   [&](const s_deleted_screen& held) { return held.zvid == zvid; });
    if (noted || own_status_change(zvid) || !holds_changes(zvid))
        return;
    s_deleted_screen lost;
    lost.zvid = zvid;
    zv_string settings;
    for (const auto& value : authors_values(zvid))
        if (value.first.endsWith(QLatin1String(".zvml")))
            lost.typed << zv_graphics_text_item::load_for_editing(value.second, {}, settings).plain_text;
    m_deleted_screens << lost;
    ask_about_deleted_work_soon();
}

void zv_edit::note_changes_of_deleted_screens()
{
    if (!m_content_edit_table || m_read_only || m_content_read_only)
        return;
    const QList<s_change> changes = m_changes;
    for (const s_change& change : changes)
        if (zv_string(m_content_edit_table->get_record(change.zvid))
                    .get_string(QStringLiteral("content_id")) == m_content_id &&
            deleted_by_another(change.zvid))
            note_deleted_screen(change.zvid);
}

void zv_edit::ask_about_deleted_work_soon()
{
    if (m_deleted_question_due || m_asking_about_deleted)
        return;
    m_deleted_question_due = true;
    QTimer::singleShot(0, this, &zv_edit::ask_about_deleted_work);
}

QList<QPair<QString, QString>> zv_edit::authors_values(const QString& zvid) const
{
    QList<QPair<QString, QString>> values;
    QStringList seen;
    for (const QList<s_change>* list : {&m_changes, &m_in_flight}) {
        const int index = find_change(*list, zvid);
        if (index < 0)
            continue;
        for (const QString& tag : change_tags(list->at(index)))
            if (!seen.contains(tag)) {
                seen << tag;
                values << qMakePair(tag, list->at(index).change_data.get_string(tag));
            }
    }
    return values;
}

void zv_edit::ask_about_deleted_work()
{
    m_deleted_question_due = false;
    if (m_asking_about_deleted)
        return;
    m_asking_about_deleted = true;
    while (!m_deleted_screens.isEmpty()) {
        const s_deleted_screen lost = m_deleted_screens.first();
        const QString& zvid = lost.zvid;
        // Brought back meanwhile (by whoever), or a screen of a content no longer shown: its changes
        // stay queued, and the content's next showing asks again.
        const bool shown_content =
            m_content_edit_table &&
            zv_string(m_content_edit_table->get_record(zvid)).get_string(QStringLiteral("content_id")) ==
                m_content_id;
        if (shown_content && deleted_by_another(zvid)) {
            const QStringList& typed = lost.typed;
            QString text = m_texts.get_string(
                typed.isEmpty() ? QStringLiteral("screen_deleted_by_another_untyped_question")
                                : QStringLiteral("screen_deleted_by_another_question"));
            text.replace(QStringLiteral("%name"), screen_name(zvid));
            text.replace(QStringLiteral("%text"), typed.join(QStringLiteral("\n\n")));
            const bool restore =
                zv_modal::question(
                    this, question_title(), zv_plain_text(text), QMessageBox::Yes | QMessageBox::No,
                    QMessageBox::Yes,
                    {{QMessageBox::Yes, m_texts.get_string(QStringLiteral("screen_deleted_restore_button"))},
                     {QMessageBox::No,
                      m_texts.get_string(QStringLiteral("screen_deleted_new_screen_button"))}}) ==
                QMessageBox::Yes;
            // Answered for the screen as it stands now: the question may have waited.
            if (deleted_by_another(zvid)) {
                if (restore)
                    restore_screen_of_author(zvid);
                else
                    keep_changes_in_new_screen(zvid);
            }
        }
        m_deleted_screens.erase(
            std::remove_if(m_deleted_screens.begin(), m_deleted_screens.end(),
                           [&](const s_deleted_screen& held) { return held.zvid == zvid; }),
            m_deleted_screens.end());
    }
    ask_about_deleted_objects();
    ask_about_replaced_texts();
    m_asking_about_deleted = false;
}

void zv_edit::ask_about_replaced_texts()
{
    const auto holds_tag = [this](const QString& zvid, const QString& tag) {
        for (const QList<s_change>* list : {&m_changes, &m_in_flight}) {
            const int index = find_change(*list, zvid);
            if (index >= 0 && change_tags(list->at(index)).contains(tag))
                return true;
        }
        return false;
    };
    // Still to ask: the screen and object shown, the author's own text not stored again meanwhile, and
    // no newer text of the author's on its way over theirs.
    const auto open = [this, &holds_tag](const s_replaced_text& lost) -> zv_screen* {
        zv_screen* screen = next_version_screen(lost.zvid);
        const QString id = lost.tag.section(QLatin1Char('.'), 0, 0);
        if (!screen || !screen->find_object(id) || holds_tag(lost.zvid, lost.tag) ||
            screen->m_saved_data.get_string(lost.tag) == lost.mine)
            return nullptr;
        return screen;
    };
    while (!m_replaced_texts.isEmpty()) {
        const s_replaced_text lost = m_replaced_texts.takeFirst();
        if (!open(lost))
            continue;
        zv_string settings;
        const QString text =
            m_texts.get_string(QStringLiteral("text_replaced_by_another_question"))
                .replace(QStringLiteral("%name"), screen_name(lost.zvid))
                .replace(QStringLiteral("%text"),
                         zv_graphics_text_item::load_for_editing(lost.mine, {}, settings).plain_text);
        const bool restore =
            zv_modal::question(
                this, question_title(), zv_plain_text(text), QMessageBox::Yes | QMessageBox::No,
                QMessageBox::Yes,
                {{QMessageBox::Yes, m_texts.get_string(QStringLiteral("text_replaced_restore_button"))},
                 {QMessageBox::No, m_texts.get_string(QStringLiteral("text_replaced_keep_button"))}}) ==
            QMessageBox::Yes;
        // Answered for the screen as it stands now: the question may have waited.
        zv_screen* screen = open(lost);
        if (!restore || !screen)
            continue;
        const QString shown = screen->m_working_data.get_string(lost.tag);
        screen->update_data(lost.tag, lost.mine, false);
        add_undo_step(lost.zvid, lost.tag, lost.mine, lost.tag, shown);
        const bool was_updating = m_updating;
        m_updating = false;
        add_change_to_queue(lost.zvid, screen->m_screen_reference, lost.tag, lost.mine, QString(), QString());
        m_updating = was_updating;
        // The text was saved once: it is saved again, not left for the author's next Save.
        QTimer::singleShot(0, this, [this] { emit check_for_content_save(false); });
    }
}

void zv_edit::restore_screen_of_author(const QString& zvid)
{
    s_screen_list* next = version_entry(-1);
    if (!next || !m_content_edit_table)
        return;
    zv_screen* screen = next_version_screen(zvid);
    if (!screen) {
        // Deleted before this showing of the content: made again from its stored record, with this
        // author's values over it, unsaved.
        zv_string record(m_content_edit_table->get_record(zvid));
        if (record.is_empty())
            return;
        record.set(status_tag, QStringLiteral("1"));
        add_next_version_screen(*next, record, -1);
        screen = next_version_screen(zvid);
        if (!screen)
            return;
        for (const auto& value : authors_values(zvid))
            screen->update_data(value.first, value.second, false);
    }
    // Saved as deleted: the queued status is sent, not dropped as unchanged.
    screen->m_saved_data.set(status_tag, QStringLiteral("-1"));
    m_restored_screens.insert(zvid);
    const bool was_updating = m_updating;
    m_updating = false;
    add_change_to_queue(zvid, screen->m_screen_reference, status_tag, QStringLiteral("1"), QString(),
                        QString());
    m_updating = was_updating;
    // The deletion's order may not have reached this copy yet (its push lost, a gap read table by
    // table): the stored order can still name the screen, and the restore's order must go all the same.
    queue_screen_order(true);
}

void zv_edit::keep_changes_in_new_screen(const QString& zvid)
{
    if (m_content_id.isEmpty() || !m_content_edit_table)
        return;
    zv_string record;
    if (zv_screen* screen = next_version_screen(zvid)) {
        const bool was_updating = m_updating;
        m_updating = false;
        screen->store_typing();
        record = screen->current_text();
        // Its name is free again for the new screen.
        remove_screen(zvid);
        m_updating = was_updating;
    } else {
        record = zv_string(m_content_edit_table->get_record(zvid));
        for (const auto& value : authors_values(zvid))
            record.set(value.first, value.second);
    }
    if (record.is_empty())
        return;
    record.set(QStringLiteral("zvid"), record.generate_unique_id(QStringLiteral("screen")));
    record.set(QStringLiteral("content_id"), m_content_id);
    record.set(status_tag, QStringLiteral("1"));
    const QStringList names = next_version_names();
    QSet<QString> taken(names.cbegin(), names.cend());
    take_free_name(record, 1, taken);
    // The deleted screen may come back some day: the copy's objects are its own.
    record.m_text = zv_screen_transfer::renew_object_ids(record.m_text, zv_screen::max_objects);
    // In the file of new screens before the deleted one's changes leave theirs: a kill loses neither.
    send_new_screen(record, save_time_out_ms);
    QStringList tags;
    for (QList<s_change>* list : {&m_changes, &m_in_flight}) {
        const int index = find_change(*list, zvid);
        if (index >= 0)
            tags << change_tags(list->takeAt(index));
    }
    for (const QString& tag : qAsConst(tags))
        forget_unsent(zvid, tag);
    m_refused.remove(zvid);
    if (m_in_flight.isEmpty())
        m_save_timer.stop();
}

QString zv_edit::changes_not_saved_text()
{
    QStringList gone;
    for (const s_change& change : qAsConst(m_changes))
        if (deleted_by_another(change.zvid)) {
            const QString name = screen_name(change.zvid);
            gone << (name.isEmpty() ? change.zvid : name);
        }
    if (gone.isEmpty())
        return m_texts.get_string(QStringLiteral("screen_changes_not_saved_warning"));
    return m_texts.get_string(QStringLiteral("deleted_screen_changes_not_saved_warning"))
        .replace(QStringLiteral("%name"), gone.join(QStringLiteral(", ")));
}
