// Whole screens of the next version made and removed: a blank screen or one from a template, the
// duplicate of the selected screens, the deletion of the selected screens, and the screens sent to be
// created that the change feed has not brought back yet.
#include "zv_edit.h"

#include "zv_modal.h"
#include "zv_plain_text.h"
#include "zv_save_queue.h"
#include "zv_screen_transfer.h"
#include "zv_screen_tree.h"
#include "zv_sparkle.h"
#include "zv_table.h"
#include "zv_tree_item.h"

#include <QSet>
#include <QTimer>

namespace {

const int max_template_objects = 500;

} // namespace

QString zv_edit::screen_size_text() const
{
    QString size_text = m_content_record.get_string(QStringLiteral("options_and_buttons.screen_size"));
    if (size_text.isEmpty() || size_text == QLatin1String("0")) {
        const long long index = m_settings.get_int(QStringLiteral("default_screen_size"), 0);
        const QStringList sizes =
            m_texts.get_gap_list(QStringLiteral("screen_size.default_value_list"), QStringLiteral(","));
        if (index >= 0 && index < sizes.size())
            size_text = sizes.at(int(index));
    }
    return size_text;
}

QStringList zv_edit::selected_next_version_screens() const
{
    QStringList ids;
    if (auto* next = m_tree ? dynamic_cast<zv_tree_item*>(m_tree->topLevelItem(0)) : nullptr)
        for (int i = 0; i < next->childCount(); ++i)
            if (auto* row = dynamic_cast<zv_tree_item*>(next->child(i)); row && row->isSelected())
                ids << row->m_id;
    return ids;
}

QStringList zv_edit::pending_screens() const
{
    QStringList zvids;
    for (const QString& zvid : m_pending_screens)
        if (!m_pending_until.value(zvid).hasExpired())
            zvids << zvid;
    return zvids;
}

QString zv_edit::screen_list_text() const
{
    QStringList order;
    if (auto* next = m_tree ? dynamic_cast<zv_tree_item*>(m_tree->topLevelItem(0)) : nullptr)
        for (int i = 0; i < next->childCount(); ++i)
            if (auto* row = dynamic_cast<zv_tree_item*>(next->child(i)))
                order << row->m_id;
    return order.join(QLatin1Char(','));
}

void zv_edit::queue_screen_order(bool over_stale)
{
    m_order_due = false;
    if (over_stale)
        emit add_change_over_stale_to_content_record_queue(m_content_id, QStringLiteral("screen_list"),
                                                           screen_list_text());
    else
        emit add_change_to_content_record_queue(m_content_id, QStringLiteral("screen_list"),
                                                screen_list_text());
    // The queued order holds them now: the file of new screens need not.
    const QList<s_change> unsent = m_unsent_screens->queued();
    for (const s_change& change : unsent)
        if (next_version_row(change.zvid))
            m_unsent_screens->drop_record(change.zvid);
    emit check_for_content_save(false);
}

bool zv_edit::order_names_every_screen() const
{
    // A set: each row is looked up once, not searched for along the list (20,000 screens).
    const QStringList list =
        m_content_record.get_gap_list(QStringLiteral("screen_list"), QStringLiteral(","));
    const QSet<QString> order(list.begin(), list.end());
    auto* next = m_tree ? dynamic_cast<zv_tree_item*>(m_tree->topLevelItem(0)) : nullptr;
    for (int i = 0; next && i < next->childCount(); ++i)
        if (auto* row = dynamic_cast<zv_tree_item*>(next->child(i)); row && !order.contains(row->m_id))
            return false;
    return true;
}

void zv_edit::queue_screen_order_soon()
{
    if (m_order_due)
        return;
    m_order_due = true;
    // From the event loop: an arrival comes inside the feed, whose page takes no changes meanwhile.
    QTimer::singleShot(0, this, [this] {
        // Queued meanwhile by a direct call, or still waiting for another screen.
        if (m_order_due && !m_adding_screens && pending_screens().isEmpty())
            queue_screen_order();
        m_order_due = false;
    });
}

void zv_edit::end_adding_screens()
{
    m_adding_screens = false;
    if (pending_screens().isEmpty())
        queue_screen_order();
}

void zv_edit::send_offered_screens()
{
    const QList<s_change> offered = m_offered_screens;
    m_offered_screens.clear();
    QList<zv_string> records;
    bool held = false;
    for (const s_change& change : offered) {
        const zv_string record(change.change_data.get_string(QStringLiteral("new_screen_data")));
        if (record.get_string(QStringLiteral("content_id")) != m_content_id) {
            m_offered_screens << change;
            continue;
        }
        if (next_version_row(change.zvid))
            held = true;
        else
            records << record;
    }
    if (records.isEmpty()) {
        // From the event loop: this runs inside the content page's showing of the record, which takes
        // no changes meanwhile, and the file of new screens lets its entries go once the order is queued.
        if (held || (!m_read_only && !m_content_read_only && !order_names_every_screen()))
            queue_screen_order_soon();
        return;
    }
    emit msg_display(m_texts.get_counted(QStringLiteral("new_screens_sent_again_notice"), records.size()));
    m_adding_screens = true;
    start_waiting(int(records.size()), true, QStringLiteral("import_screens.progress_title"));
    for (const zv_string& record : qAsConst(records))
        send_new_screen(record, added_screen_time_out_ms, true);
    end_adding_screens();
}

void zv_edit::forget_pending_screens()
{
    m_pending_screens.clear();
    m_pending_until.clear();
    m_pending_names.clear();
    m_current_on_arrival.clear();
    m_counted_on_arrival.clear();
    // Not all of them will come: the wait and its window end.
    end_waiting(false);
}

void zv_edit::send_new_screen(const zv_string& record, int time_out_ms, bool in_run)
{
    const QString zvid = record.get_string(QStringLiteral("zvid"));
    if (zvid.isEmpty() || m_content_id.isEmpty())
        return;
    // A request whose time-out has passed brings nothing back to wait for.
    for (int i = int(m_pending_screens.size()) - 1; i >= 0; --i) {
        const QString held = m_pending_screens.at(i);
        if (m_pending_until.value(held).hasExpired()) {
            m_pending_screens.removeAt(i);
            m_pending_until.remove(held);
            m_pending_names.remove(held);
            m_current_on_arrival.remove(held);
            m_counted_on_arrival.remove(held);
        }
    }
    // Pending before the request goes: the personal database brings the record back inside the call.
    m_pending_screens << zvid;
    m_pending_until.insert(zvid, QDeadlineTimer(time_out_ms));
    m_pending_names.insert(zvid, record.get_string(QStringLiteral("screen_id")));
    m_unsent_screens->queue(zvid, QStringLiteral("new_screen_data"), record.m_text);
    if (in_run)
        m_counted_on_arrival.insert(zvid);
    else
        m_current_on_arrival.insert(zvid);
    request_new_screen(zvid, record.m_text, time_out_ms);
    // A personal database brings it back inside the call: the order goes at once.
    if (!in_run && !m_adding_screens && !m_pending_screens.contains(zvid) && pending_screens().isEmpty())
        queue_screen_order();
}

void zv_edit::request_new_screen(const QString& zvid, const QString& record, int time_out_ms)
{
    emit call_to_connection_signal(QStringLiteral("<cmd>editor_c_edit_create_screen</cmd><zvid>") + zvid +
                                       QStringLiteral("</zvid><new_screen_data>") + record +
                                       QStringLiteral("</new_screen_data>"),
                                   time_out_ms);
}

bool zv_edit::may_change_screens()
{
    if (m_updating || !m_tree)
        return false;
    if (m_sparkle)
        m_sparkle->stop();
    return m_current_version == -1 && !m_read_only && !m_content_read_only;
}

void zv_edit::create_screen(QString which, int)
{
    if (!may_change_screens())
        return;
    QString text = m_texts.get_string(QStringLiteral("blank_screen_template"));
    const QString wanted = QStringLiteral("<zvid>") + which + QStringLiteral("</zvid>");
    if (!which.isEmpty())
        for (const QString& stored : qAsConst(m_templates))
            if (stored.contains(wanted)) {
                text = stored;
                break;
            }
    zv_string record(zv_screen_transfer::renew_record_objects(text, max_template_objects));
    record.set(QStringLiteral("content_id"), m_content_id);
    const QString zvid = record.generate_unique_id(QStringLiteral("screen"));
    record.set(QStringLiteral("zvid"), zvid);
    record.remove(QStringLiteral("template_screen_size"));
    record.remove(QStringLiteral("template_name"));
    record.set(QStringLiteral("screen_id"), get_unique_screen_id(QString(), -1));
    send_new_screen(record, save_time_out_ms);
}

void zv_edit::duplicate_screen(QString, int)
{
    if (m_updating || !m_tree)
        return;
    if (m_sparkle)
        m_sparkle->stop();
    if (m_current_version != -1)
        return;
    if (!dynamic_cast<zv_tree_item*>(m_tree->topLevelItem(0)))
        return;
    copy_screens(selected_next_version_screens());
    paste_screens(false);
}

void zv_edit::delete_screen()
{
    if (!may_change_screens())
        return;
    auto* next_row = dynamic_cast<zv_tree_item*>(m_tree->topLevelItem(0));
    if (!next_row)
        return;
    QStringList zvids;
    QStringList names;
    for (QTreeWidgetItem* selected : m_tree->selectedItems())
        if (auto* row = dynamic_cast<zv_tree_item*>(selected);
            row && row->m_kind == tree_next_version_screen) {
            zvids << row->m_id;
            names << row->text(0);
        }
    if (zvids.isEmpty())
        return;
    const s_screen_list* entry = version_entry(m_current_version);
    if (!entry || entry->screens.size() <= zvids.size()) {
        emit msg_display(m_texts.get_string(QStringLiteral("cannot_delete_screen")));
        return;
    }
    emit msg_display(QString());
    const auto answer =
        zv_modal::question(this, question_title(),
                           zv_plain_text(m_texts.get_string(QStringLiteral("delete_screen_warning")) +
                                         QStringLiteral("\n\n") + names.join(QStringLiteral(", "))),
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    // A screen that stays takes the current row first: its tab stays open and the deletion is its undo
    // step, so that Undo is on at once (the version's row shows no screen and closes the tab).
    int first = next_row->childCount();
    for (int i = 0; i < next_row->childCount(); ++i)
        if (auto* row = dynamic_cast<zv_tree_item*>(next_row->child(i)); row && zvids.contains(row->m_id))
            first = qMin(first, i);
    zv_tree_item* stays = nullptr;
    for (int i = first; !stays && i < next_row->childCount(); ++i)
        if (auto* row = dynamic_cast<zv_tree_item*>(next_row->child(i)); row && !zvids.contains(row->m_id))
            stays = row;
    for (int i = first - 1; !stays && i >= 0; --i)
        if (auto* row = dynamic_cast<zv_tree_item*>(next_row->child(i)); row && !zvids.contains(row->m_id))
            stays = row;
    if (stays) {
        m_tree->setCurrentItem(stays);
        m_tree->clearSelection();
        stays->setSelected(true);
    }
    for (const QString& zvid : qAsConst(zvids)) {
        // Where an undo puts it back.
        for (int i = 0; i < next_row->childCount(); ++i)
            if (auto* row = dynamic_cast<zv_tree_item*>(next_row->child(i)); row && row->m_id == zvid)
                m_deleted_places.insert(zvid, i);
        remove_screen(zvid);
        // Making the next version current may leave the filling guard set; the deletion is the user's.
        m_updating = false;
        add_change_to_queue(zvid, QString(), QStringLiteral("status"), QStringLiteral("-1"),
                            QStringLiteral("status"), QStringLiteral("1"));
    }
    // The deletion is one undo step of the screen that took it (the one now shown).
    if (s_screen_list* next = version_entry(-1))
        for (const QPointer<zv_screen>& screen : qAsConst(next->screens))
            if (screen && screen->m_selected) {
                screen->set_edit_point();
                break;
            }
    set_undo_and_redo();
    queue_screen_order();
}

void zv_edit::restore_deleted_screen(const QString& zvid)
{
    s_screen_list* next = version_entry(-1);
    auto* top = m_tree ? dynamic_cast<zv_tree_item*>(m_tree->topLevelItem(0)) : nullptr;
    if (!next || !top || !m_content_edit_table || next_version_row(zvid))
        return;
    zv_string record(m_content_edit_table->get_record(zvid));
    if (record.is_empty())
        return;
    record.set(QStringLiteral("status"), QStringLiteral("1"));
    add_next_version_screen(*next, record, qMax(0, m_deleted_places.take(zvid)));
    // The deletion may have gone out already: saved as deleted, the queued status is sent, not dropped
    // as unchanged (to a station that never had the deletion it changes nothing).
    for (const QPointer<zv_screen>& screen : qAsConst(next->screens))
        if (screen && screen->m_zvid == zvid)
            screen->m_saved_data.set(QStringLiteral("status"), QStringLiteral("-1"));
    queue_screen_order();
}

void zv_edit::remove_screen(QString zvid)
{
    if (m_updating || !m_tree)
        return;
    if (m_sparkle)
        m_sparkle->stop();
    auto* next = dynamic_cast<zv_tree_item*>(m_tree->topLevelItem(0));
    if (!next)
        return;
    // The version's row takes the current row only from the screen that goes: another row being edited
    // stays current.
    bool was_current = false;
    for (int i = 0; i < next->childCount(); ++i)
        if (auto* row = dynamic_cast<zv_tree_item*>(next->child(i)); row && row->m_id == zvid) {
            was_current = row == m_tree->currentItem();
            delete next->takeChild(i);
            break;
        }
    m_screen_order.removeAll(zvid);
    // The next version's screens, whatever version the caller shows.
    if (s_screen_list* entry = version_entry(-1))
        for (int i = 0; i < entry->screens.size(); ++i) {
            zv_screen* screen = entry->screens.at(i);
            if (screen && screen->m_zvid == zvid) {
                screen->select(false);
                screen->cleanup();
                entry->screens.removeAt(i);
                break;
            }
        }
    if (was_current) {
        m_tree->setCurrentItem(next);
        next->setSelected(true);
    }
}

QStringList zv_edit::next_version_names() const
{
    QStringList names;
    if (const s_screen_list* next = const_cast<zv_edit*>(this)->version_entry(-1))
        for (const QPointer<zv_screen>& screen : next->screens)
            if (screen)
                names << screen->m_saved_data.get_string(QStringLiteral("screen_id"));
    for (const QString& name : m_pending_names)
        names << name;
    return names;
}

void zv_edit::take_free_name(zv_string& record, int position, QSet<QString>& taken)
{
    QString name = record.get_string(QStringLiteral("screen_id"));
    if (taken.contains(name)) {
        // "import NNN" after the screen's place in the text, or the next number that no screen has.
        for (int number = position;; ++number) {
            name = QStringLiteral("import %1").arg(number, 3, 10, QLatin1Char('0'));
            if (!taken.contains(name))
                break;
        }
        record.set(QStringLiteral("screen_id"), name);
    }
    taken << name;
}
