// The queue of screen changes, one entry per changed record, and the routing of undo and redo to the
// screen being edited.
#include "zv_edit.h"

#include "zv_save_queue.h"
#include "zv_tree_item.h"

#include <QDateTime>
#include <QPushButton>

void zv_edit::add_change_to_queue(QString zvid, QString s_name, QString tag, QString data, QString undo_tag,
                                  QString undo_data)
{
    if (m_updating || m_read_only || m_content_read_only || m_version_read_only || zvid.isEmpty())
        return;
    // On disk before the change is taken: a kill right after loses nothing.
    m_unsent->queue(zvid, tag, data);
    queue_change(m_changes, zvid, tag, data, s_name);
    // A refused change that the author edits is corrected: the next save sends it.
    m_refused.remove(zvid);
    if (!undo_tag.isEmpty())
        add_undo_step(zvid, tag, data, undo_tag, undo_data);
    // An undo (or redo) of a deletion brings the screen back (or takes it away again), order and all.
    if (undo_tag.isEmpty() && tag == QLatin1String("status")) {
        if (data == QLatin1String("1") && m_deleted_places.contains(zvid)) {
            restore_deleted_screen(zvid);
        } else if (data == QLatin1String("-1") && next_version_row(zvid)) {
            zv_tree_item* row = next_version_row(zvid);
            m_deleted_places.insert(zvid, row->parent() ? row->parent()->indexOfChild(row) : 0);
            remove_screen(zvid);
            m_updating = false;
            queue_screen_order();
        }
    }
    if (tag == QLatin1String("flagged")) {
        const QString who = m_rights.get_string(QStringLiteral("first_name")) + QLatin1Char(' ') +
                            m_rights.get_string(QStringLiteral("last_name")) + QStringLiteral(" (") +
                            m_rights.get_string(QStringLiteral("username")) + QStringLiteral("), ") +
                            QDateTime::currentDateTime().toString(
                                m_settings.get_string(QStringLiteral("date_format_long_day")));
        add_change_to_queue(zvid, s_name, QStringLiteral("flagged_by"), who, QStringLiteral("flagged_by"),
                            QString());
    }
}

void zv_edit::add_undo_step(const QString& zvid, const QString& tag, const QString& data,
                            const QString& undo_tag, const QString& undo_data)
{
    s_screen_list* next = version_entry(-1);
    if (!next)
        return;
    // The step belongs to the screen it changed; a change of a record that is no screen of the next
    // version (a deleted screen) goes to the screen being edited.
    zv_screen* edited = nullptr;
    for (const QPointer<zv_screen>& screen : qAsConst(next->screens))
        if (screen && screen->m_zvid == zvid) {
            edited = screen;
            break;
        }
    for (int i = 0; !edited && i < next->screens.size(); ++i)
        if (next->screens.at(i) && next->screens.at(i)->m_selected)
            edited = next->screens.at(i);
    if (!edited)
        return;
    if (edited->m_undo_position < edited->m_undo_list.size()) {
        while (edited->m_undo_list.size() > edited->m_undo_position)
            edited->m_undo_list.removeLast();
        set_undo_and_redo();
    }
    s_undo_change step;
    step.zvid = zvid;
    step.tag = tag;
    step.data = data;
    step.undo_tag = undo_tag;
    step.undo_data = undo_data;
    edited->m_undo_list << step;
    edited->m_undo_position = edited->m_undo_list.size();
}

void zv_edit::set_undo_and_redo()
{
    zv_screen* screen = shown_screen();
    if (!screen)
        return;
    if (m_undo_button)
        m_undo_button->setDisabled(screen->m_undo_position <= 0);
    if (m_redo_button)
        m_redo_button->setDisabled(screen->m_undo_position == screen->m_undo_list.size());
}

void zv_edit::undo()
{
    if (zv_screen* screen = shown_screen())
        screen->undo();
    set_undo_and_redo();
}

void zv_edit::redo()
{
    if (zv_screen* screen = shown_screen())
        screen->redo();
    set_undo_and_redo();
}
