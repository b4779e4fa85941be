// Saving the queue of screen changes as one request. What is sent waits in the in-flight list until the
// change feed confirms each value; a refusal or a time-out puts it back under the newer values. A refused
// request of several screens goes again screen by screen, and the one refused alone is held apart until
// the author corrects or drops it.
#include "zv_edit.h"

#include "zv_modal.h"
#include "zv_plain_text.h"
#include "zv_save_queue.h"
#include "zv_table.h"

#include <QAction>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

const int max_tags_per_entry = 500;
const QString object_list_tag = QStringLiteral("object_list");
const QString results_list_tag = QStringLiteral("results_text_list");

// Texts that would end the block or its change data early and so address another record. Typed text
// is kept in its stored form, which holds no tag character, so only a value written raw can hold one;
// the record's own elements ("<zvid>", "<change_list>" inside an object list) stay inside the block.
bool breaks_the_request(const s_change& change)
{
    for (const char* closing : {"</change_data", "</c_edit"})
        if (change.change_data.m_text.contains(QLatin1String(closing)))
            return true;
    for (const char* closing : {"</s_name", "</c_edit"})
        if (change.s_name.contains(QLatin1String(closing)))
            return true;
    return false;
}

QString element(const QString& tag, const QString& value)
{
    return QLatin1Char('<') + tag + QLatin1Char('>') + value + QStringLiteral("</") + tag + QLatin1Char('>');
}

// The change's values as the station reads them: each first name of a tag once, at the top, a dotted
// tag inside it, written as the queue writes them. The queue finds a name anywhere in its data, so an
// object's tag queued after an entry of the object list (the object brought back) would otherwise sit
// inside that entry only.
QString request_data(const s_change& change)
{
    QStringList names;
    QHash<QString, zv_string> values;
    for (const QString& tag : change_tags(change)) {
        const QString value = change.change_data.get_string(tag);
        const int dot = tag.indexOf(QLatin1Char('.'));
        const QString name = dot < 0 ? tag : tag.left(dot);
        if (!values.contains(name))
            names << name;
        zv_string& part = values[name];
        if (dot < 0)
            part = zv_string(value);
        else
            part.set(tag.mid(dot + 1), value);
    }
    QString data;
    for (const QString& name : qAsConst(names))
        data += element(name, values.value(name).m_text) + QLatin1Char('\n');
    return data;
}

} // namespace

void zv_edit::requeue_in_flight()
{
    // The newer queued value of a tag wins over the one that was sent.
    QList<s_change> merged = m_in_flight;
    for (const s_change& change : qAsConst(m_changes))
        for (const QString& tag : change_tags(change))
            queue_change(merged, change.zvid, tag, change.change_data.get_string(tag), change.s_name);
    m_changes = merged;
    m_in_flight.clear();
    m_save_timer.stop();
}

void zv_edit::forget_unsent(const QString& zvid, const QString& tag)
{
    for (const QList<s_change>* list : {&m_changes, &m_in_flight}) {
        const int index = find_change(*list, zvid);
        if (index < 0 || !change_tags(list->at(index)).contains(tag))
            continue;
        const QString value = list->at(index).change_data.get_string(tag);
        const int held = find_change(m_unsent->queued(), zvid);
        if (held < 0 || !change_tags(m_unsent->queued().at(held)).contains(tag) ||
            m_unsent->queued().at(held).change_data.get_string(tag) != value)
            m_unsent->queue(zvid, tag, value);
        return;
    }
    m_unsent->unqueue(zvid, tag);
}

void zv_edit::rebase_whole_lists(s_change& change, const zv_screen& screen)
{
    // A whole list queued by an action on the objects (create, paste, duplicate, delete) was taken as it
    // stood then; since then the feed may have brought other authors' saved values into the objects.
    // The list goes as the screen holds it now, with this author's own queued values over it, so that
    // a save carries only what this author changed.
    const QStringList tags = change_tags(change);
    const QString object_item = QStringLiteral("<tag>") + object_list_tag + QStringLiteral("</tag>");
    if (change.change_list.contains(object_item)) {
        QList<QPair<QString, QString>> own;
        for (const QString& tag : tags)
            if (tag.contains(QLatin1Char('.')) &&
                screen.object_ids().contains(tag.section(QLatin1Char('.'), 0, 0)))
                own << qMakePair(tag, change.change_data.get_string(tag));
        change.change_data.set(object_list_tag, screen.object_list_text());
        for (const auto& value : qAsConst(own))
            change.change_data.set(value.first, value.second);
    }
    if (tags.contains(results_list_tag))
        change.change_data.set(results_list_tag, screen.m_working_data.get_string(results_list_tag));
}

void zv_edit::save_timed_out()
{
    if (m_in_flight.isEmpty())
        return;
    requeue_in_flight();
    m_alone.clear();
    emit msg_display(changes_not_saved_text());
}

void zv_edit::confirm_in_flight(const QString& zvid, const QString& tag, const QString& value,
                                bool own_status)
{
    const int index = find_change(m_in_flight, zvid);
    if (index < 0)
        return;
    s_change& change = m_in_flight[index];
    const QString item = QStringLiteral("<tag>") + tag + QStringLiteral("</tag>");
    if (!change.change_list.contains(item) || change.change_data.get_string(tag) != value)
        return;
    // Stored in a screen that another author deleted first: no save of this author's, whose change it
    // stays, queued and journalled, until the author has chosen what becomes of the screen.
    if (tag != QLatin1String("status") && !own_status && deleted_by_another(zvid)) {
        const int queued = find_change(m_changes, zvid);
        if (queued < 0 || !change_tags(m_changes.at(queued)).contains(tag))
            queue_change(m_changes, zvid, tag, value, change.s_name);
        change.change_list.remove(item);
        change.change_data.remove(tag);
        if (change.change_list.isEmpty())
            m_in_flight.removeAt(index);
        note_deleted_screen(zvid);
        if (m_in_flight.isEmpty()) {
            m_save_timer.stop();
            send_next_alone();
        }
        return;
    }
    change.change_list.remove(item);
    // Saved by this author: another author's later value of it is announced (note_replaced_save). A
    // whole list is merged with the others' lists, not replaced, and is not held.
    // An object brought back meets another author's copy of it apart (apply_listed_object).
    if (tag != object_list_tag && tag != results_list_tag && tag != QLatin1String("groups_list") &&
        !tag.startsWith(object_list_tag + QLatin1Char('.')))
        m_own_saved[zvid].insert(tag, value);
    // Edits of a part made before its whole was sent (an object's mark before the object list) went
    // out inside the whole's value and are confirmed with it; their data goes with the whole's, so
    // their entries would otherwise wait in flight for ever.
    QStringList inside;
    const zv_string listed_tags(change.change_list);
    long long position = 0;
    for (QString listed = listed_tags.get_from_list(position, QStringLiteral("tag")); !listed.isEmpty();
         listed = listed_tags.get_from_list(position, QStringLiteral("tag")))
        if (!change.change_data.get_string(listed).isEmpty())
            inside.append(listed);
    change.change_data.remove(tag);
    for (const QString& listed : qAsConst(inside))
        if (change.change_data.get_string(listed).isEmpty()) {
            change.change_list.remove(QStringLiteral("<tag>") + listed + QStringLiteral("</tag>"));
            forget_unsent(zvid, listed);
        }
    if (change.change_list.isEmpty())
        m_in_flight.removeAt(index);
    forget_unsent(zvid, tag);
    if (m_in_flight.isEmpty()) {
        m_save_timer.stop();
        if (send_next_alone())
            return;
        // A list merged with another author's while this one was on its way goes at once: the author
        // saved already.
        if (std::exchange(m_merged_while_sent, false))
            QTimer::singleShot(0, this, [this] { emit check_for_content_save(false); });
    }
}

void zv_edit::end_text_editing()
{
    if (zv_screen* screen = shown_screen())
        screen->object_focus_call(QString(), false);
}

bool zv_edit::check_for_save(bool ask)
{
    if (m_updating || m_read_only)
        return false;
    if (m_auto_save_action && m_auto_save_action->isChecked())
        ask = false;
    // Text being typed joins the queue before anything is compared or sent.
    end_text_editing();
    remove_all_cell_widgets();
    if (m_rules_table)
        m_rules_table->setCurrentCell(0, 0);
    drop_tags_of_missing_objects();

    s_screen_list* next = version_entry(-1);
    QList<int> empty;
    QStringList dropped;
    // Changes of a screen another author deleted wait, whole, until this author has chosen to restore
    // the screen or to keep them in a new one: sent, they would be stored in the deleted record only.
    QSet<QString> deleted;
    for (int i = 0; i < m_changes.size(); ++i) {
        s_change& change = m_changes[i];
        if (deleted_by_another(change.zvid)) {
            deleted.insert(change.zvid);
            if (zv_string(m_content_edit_table->get_record(change.zvid))
                    .get_string(QStringLiteral("content_id")) == m_content_id)
                note_deleted_screen(change.zvid);
            continue;
        }
        zv_screen* screen = nullptr;
        if (next)
            for (const QPointer<zv_screen>& candidate : qAsConst(next->screens))
                if (candidate && candidate->m_zvid == change.zvid) {
                    screen = candidate;
                    break;
                }
        // A change kept over a log-off may be of a screen that is not shown: its stored record says what
        // the database holds, and a screen deleted meanwhile takes its changes with it (a station would
        // refuse the whole request for it).
        zv_string stored;
        if (screen) {
            stored = screen->m_saved_data;
            if (change.s_name.isEmpty())
                change.s_name = screen->m_screen_reference;
            rebase_whole_lists(change, *screen);
        } else if (m_content_edit_table) {
            stored = zv_string(m_content_edit_table->get_record(change.zvid));
            if (stored.is_empty()) {
                dropped << change.zvid;
                const QStringList tags = change_tags(change);
                change.change_list.clear();
                for (const QString& tag : tags)
                    forget_unsent(change.zvid, tag);
                empty.prepend(i);
                continue;
            }
        }
        if (screen || !stored.is_empty()) {
            const QStringList tags = change_tags(change);
            for (int t = 0; t < qMin(int(tags.size()), max_tags_per_entry); ++t) {
                const QString& tag = tags.at(t);
                if (stored.get_string(tag) == change.change_data.get_string(tag)) {
                    change.change_list.remove(QStringLiteral("<tag>") + tag + QStringLiteral("</tag>"));
                    change.change_data.remove(tag);
                    forget_unsent(change.zvid, tag);
                }
            }
        }
        if (change.change_list.isEmpty())
            empty.prepend(i);
    }
    for (int i : qAsConst(empty))
        m_changes.removeAt(i);
    if (!dropped.isEmpty())
        zv_string().log_event(sev_warning,
                              QStringLiteral("Changes of deleted screens were dropped: ") +
                                  dropped.join(QStringLiteral(", ")),
                              event_editor);
    // Changes held apart after a refusal are not asked about again, nor those of deleted screens.
    const bool sendable =
        std::any_of(m_changes.cbegin(), m_changes.cend(), [this, &deleted](const s_change& change) {
            return !m_refused.contains(change.zvid) && !deleted.contains(change.zvid);
        });
    if (!sendable)
        return !m_in_flight.isEmpty();

    if (ask) {
        emit msg_display(QString());
        const auto answer = zv_modal::question(
            this, question_title(), m_texts.get_string(QStringLiteral("details_have_changed_warning")),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer != QMessageBox::Yes) {
            // Every screen whose changes go is shown as saved again, not the shown one alone.
            QList<s_change> gone;
            QList<s_change> waiting;
            for (const s_change& change : qAsConst(m_changes))
                (deleted.contains(change.zvid) ? waiting : gone) << change;
            for (const s_change& change : qAsConst(gone))
                if (next)
                    for (const QPointer<zv_screen>& screen : qAsConst(next->screens))
                        if (screen && screen->m_zvid == change.zvid)
                            screen->wipe_changes();
            m_changes = waiting;
            for (const s_change& change : gone)
                for (const QString& tag : change_tags(change))
                    forget_unsent(change.zvid, tag);
            return !m_in_flight.isEmpty();
        }
    }

    // A refused save of several screens is being sent again screen by screen: the rest waits for that.
    if (!m_alone.isEmpty() && !m_in_flight.isEmpty())
        return true;
    // A value that would close the request's parts early is kept back, never sent; a screen whose
    // change the station refused waits apart until the author corrects or drops it.
    QList<s_change> sent;
    QList<s_change> kept;
    bool unsendable = false;
    for (const s_change& change : qAsConst(m_changes)) {
        const bool breaks = breaks_the_request(change);
        unsendable = unsendable || breaks;
        (breaks || m_refused.contains(change.zvid) || deleted.contains(change.zvid) ? kept : sent) << change;
    }
    if (unsendable) {
        zv_string().log_event(sev_warning,
                              QStringLiteral("A screen change held text that the request cannot carry."),
                              event_editor);
        emit msg_display(m_texts.get_string(QStringLiteral("screen_change_not_sendable_warning")));
    }
    m_changes = kept;
    if (sent.isEmpty())
        return !m_in_flight.isEmpty();
    send_screen_changes(sent);
    return true;
}

void zv_edit::send_screen_changes(const QList<s_change>& sent)
{
    // Joined to what an earlier save still waits for; each value leaves when the feed confirms it.
    for (const s_change& change : qAsConst(sent))
        for (const QString& tag : change_tags(change))
            queue_change(m_in_flight, change.zvid, tag, change.change_data.get_string(tag), change.s_name);
    QString request = QStringLiteral("<cmd>editor_c_edit_change</cmd>");
    const QString content_name = m_content_record.get_string(QStringLiteral("name"));
    for (int n = 0; n < sent.size(); ++n) {
        const s_change& change = sent.at(n);
        const QString block = QStringLiteral("c_edit") + QString::number(n);
        request += QLatin1Char('<') + block + QLatin1Char('>') +
                   element(QStringLiteral("zvid"), change.zvid) +
                   element(QStringLiteral("c_nme"), content_name) +
                   element(QStringLiteral("s_name"), change.s_name) +
                   element(QStringLiteral("change_list"), change.change_list) +
                   element(QStringLiteral("change_data"), request_data(change)) + QStringLiteral("</") +
                   block + QLatin1Char('>');
    }
    // In flight before the request goes: the personal database answers inside the call.
    m_save_timer.start();
    emit call_to_connection_signal(request, save_time_out_ms);
}

bool zv_edit::send_next_alone()
{
    while (!m_alone.isEmpty()) {
        const QString zvid = m_alone.takeFirst();
        const int index = find_change(m_changes, zvid);
        if (index < 0 || m_refused.contains(zvid) || breaks_the_request(m_changes.at(index)))
            continue;
        send_screen_changes({m_changes.takeAt(index)});
        return true;
    }
    return false;
}

void zv_edit::save_refused(const QString& reason)
{
    if (m_in_flight.isEmpty())
        return;
    const QList<s_change> refused = m_in_flight;
    // A screen edited again since it was sent has been corrected already.
    const bool edited_since = refused.size() == 1 && find_change(m_changes, refused.first().zvid) >= 0;
    requeue_in_flight();
    if (refused.size() > 1) {
        // Sent again screen by screen: the refused one is found and the others are saved.
        m_alone.clear();
        for (const s_change& change : refused)
            m_alone << change.zvid;
        zv_string().log_event(sev_warning,
                              QStringLiteral("A save of several screens was refused; they go one by one."),
                              event_editor);
        send_next_alone();
        return;
    }
    if (edited_since) {
        emit msg_display(changes_not_saved_text());
        send_next_alone();
        return;
    }
    const QString zvid = refused.first().zvid;
    m_refused.insert(zvid, reason);
    zv_string().log_event(sev_warning, QStringLiteral("A screen change was refused: ") + zvid, event_editor);
    // Asked once the feed batch that refused it is done.
    QTimer::singleShot(0, this, [this, zvid] { ask_about_refused(zvid); });
    send_next_alone();
}

QString zv_edit::screen_name(const QString& zvid) const
{
    if (const s_screen_list* next = const_cast<zv_edit*>(this)->version_entry(-1))
        for (const QPointer<zv_screen>& screen : next->screens)
            if (screen && screen->m_zvid == zvid)
                return zv_string::typed_text(screen->m_saved_data.get_string(QStringLiteral("screen_id")));
    if (m_content_edit_table) {
        const zv_string stored(m_content_edit_table->get_record(zvid));
        const QString name = stored.get_string(QStringLiteral("template_name"));
        return zv_string::typed_text(name.isEmpty() ? stored.get_string(QStringLiteral("screen_id")) : name);
    }
    return QString();
}

void zv_edit::ask_about_refused(const QString& zvid)
{
    if (!m_refused.contains(zvid))
        return;
    const QString name = screen_name(zvid);
    QString text = m_texts.get_string(QStringLiteral("screen_change_refused_question"));
    text.replace(QStringLiteral("%name"), name.isEmpty() ? zvid : name);
    text.replace(QStringLiteral("%reason"), m_refused.value(zvid));
    emit msg_display(text);
    const auto answer = zv_modal::question(this, question_title(), zv_plain_text(text),
                                           QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer == QMessageBox::Yes || !m_refused.contains(zvid))
        return;
    drop_refused(zvid);
}

void zv_edit::drop_refused(const QString& zvid)
{
    m_refused.remove(zvid);
    const int index = find_change(m_changes, zvid);
    if (index < 0)
        return;
    const QStringList tags = change_tags(m_changes.at(index));
    m_changes.removeAt(index);
    for (const QString& tag : tags)
        forget_unsent(zvid, tag);
    // The screen shows what the database holds again.
    if (s_screen_list* next = version_entry(-1))
        for (const QPointer<zv_screen>& screen : qAsConst(next->screens))
            if (screen && screen->m_zvid == zvid)
                screen->wipe_changes();
}
