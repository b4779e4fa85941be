// Edits made in the tree of versions and screens: renaming a screen, ticking the current published
// version, reordering the screens by dragging, and the category ticks of the current screen.
#include "zv_edit.h"

#include "zv_check_box.h"
#include "zv_modal.h"
#include "zv_screen_tree.h"
#include "zv_sparkle.h"
#include "zv_tree_item.h"

void zv_edit::tree_item_changed(QTreeWidgetItem* item, int)
{
    if (m_updating || m_current_version != -1)
        return;
    queue_screen_name(dynamic_cast<zv_tree_item*>(item), item->text(0), false);
}

void zv_edit::queue_screen_name(zv_tree_item* row, const QString& text, bool draft)
{
    if (!row || (row->m_kind != tree_next_version && row->m_kind != tree_next_version_screen))
        return;
    s_screen_list* entry = version_entry(-1);
    if (!entry)
        return;
    int position = -1;
    for (int i = 0; i < entry->screens.size(); ++i)
        if (entry->screens.at(i) && entry->screens.at(i)->m_zvid == row->m_id) {
            position = i;
            break;
        }
    if (position < 0)
        return;
    zv_screen* screen = entry->screens.at(position);
    // The name is kept in the stored form of typed text, which no tag character survives.
    const QString typed = zv_string::stored_text(text.simplified());
    if (draft && typed.isEmpty())
        return;
    // A tint, a tick or an icon also reports a change: only a new text renames, or one that puts back
    // the stored name over a journalled draft.
    const bool drafted = draft || m_drafted_names.remove(row->m_id);
    if (typed == screen->m_saved_data.get_string(QStringLiteral("screen_id")) && !drafted)
        return;
    const QString name = get_unique_screen_id(typed, position);
    if (draft) {
        m_drafted_names.insert(row->m_id);
    } else {
        m_cell_draft_journal.stop();
        m_updating = true;
        row->setText(0, zv_string::typed_text(name));
        screen->update_screen_id(m_content_record.get_string(QStringLiteral("cuid")) + QLatin1Char(' ') +
                                 name);
        m_updating = false;
    }
    add_change_to_queue(row->m_id, screen->m_screen_reference, QStringLiteral("screen_id"), name, QString(),
                        QString());
}

void zv_edit::cell_draft_typed(const QModelIndex& index, const QString& text)
{
    m_cell_draft_index = index;
    m_cell_draft_text = text;
    // Not pushed back by later keys: steady typing is journalled all the same.
    if (!m_cell_draft_journal.isActive())
        m_cell_draft_journal.start();
}

void zv_edit::cell_draft_closed(const QModelIndex& index)
{
    m_cell_draft_journal.stop();
    const bool journalled = m_cell_draft_queued == index;
    m_cell_draft_queued = QPersistentModelIndex();
    m_cell_draft_index = QPersistentModelIndex();
    if (!journalled || m_updating || m_read_only)
        return;
    // What the cell holds now (the commit, or after Escape its old text) replaces the journalled draft.
    const QString shown = index.data().toString();
    if (m_rules_table && index.model() == m_rules_table->model())
        queue_rule_note(index.row(), shown);
    else if (m_tree)
        queue_screen_name(m_tree->row_at(index), shown, false);
}

void zv_edit::journal_cell_draft()
{
    const QModelIndex index = m_cell_draft_index;
    if (!index.isValid() || m_updating || m_read_only)
        return;
    m_cell_draft_queued = index;
    if (m_rules_table && index.model() == m_rules_table->model())
        queue_rule_note(index.row(), m_cell_draft_text);
    else if (m_tree)
        queue_screen_name(m_tree->row_at(index), m_cell_draft_text, true);
}

void zv_edit::show_first_screen()
{
    QTreeWidgetItem* next = m_tree ? m_tree->topLevelItem(0) : nullptr;
    if (next && next->childCount() > 0)
        m_tree->setCurrentItem(next->child(0));
}

void zv_edit::tree_item_clicked(QTreeWidgetItem* item, int)
{
    if (!m_tree)
        return;
    if (m_sparkle)
        m_sparkle->stop();
    auto* row = dynamic_cast<zv_tree_item*>(item);
    if (!row || m_screens.isEmpty() ||
        (row->m_kind != tree_previous_version_remote && row->m_kind != tree_previous_version_local))
        return;
    const QSignalBlocker quiet(m_tree);
    if (row->checkState(0) == Qt::Checked) {
        if (row->m_number == m_current_version_number)
            return;
        if (zv_modal::question(this, question_title(),
                               m_texts.get_string(QStringLiteral("publish.version_change_warning")),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes) {
            row->setCheckState(0, Qt::Unchecked);
            return;
        }
        emit add_change_to_content_record_queue(m_content_id, QStringLiteral("current_version"),
                                                QString::number(row->m_number));
        emit check_for_content_save(false);
    } else if (row->m_number == m_current_version_number) {
        // The current version's tick cannot be cleared by hand.
        row->setCheckState(0, Qt::Checked);
    }
}

void zv_edit::drop_slot(zv_tree_item* item)
{
    if (!m_tree)
        return;
    if (m_sparkle)
        m_sparkle->stop();
    auto* top = dynamic_cast<zv_tree_item*>(m_tree->topLevelItem(0));
    if (!top)
        return;
    QList<zv_tree_item*> moved;
    for (QTreeWidgetItem* selected : m_tree->selectedItems())
        if (auto* row = dynamic_cast<zv_tree_item*>(selected); row && row->m_kind == tree_next_version_screen)
            moved << row;
    if (moved.isEmpty())
        return;
    for (zv_tree_item* row : qAsConst(moved))
        top->removeChild(row);
    const int after = item && !moved.contains(item) ? top->indexOfChild(item) : -1;
    top->insertChildren(after + 1, {moved.begin(), moved.end()});
    m_tree->setCurrentItem(moved.first());
    moved.first()->setSelected(true);
    // Screens created and not yet back stay in the order.
    emit add_change_to_content_record_queue(m_content_id, QStringLiteral("screen_list"), screen_list_text());
    emit check_for_content_save(false);
}

void zv_edit::tree_selection_changed()
{
    update_category_selections();
}

void zv_edit::update_category_selections()
{
    if (!m_tree)
        return;
    if (m_sparkle)
        m_sparkle->stop();
    auto* row = dynamic_cast<zv_tree_item*>(m_tree->currentItem());
    if (!row || (row->m_kind != tree_next_version_screen && row->m_kind != tree_previous_version_screen))
        return;
    zv_string categories;
    bool locked = true;
    if (row->m_number == -1) {
        // The ticks show the categories as the user has changed them, saved or not.
        categories = zv_string(working_record().get_string(QStringLiteral("zvcats")));
        locked = m_version_read_only;
    } else if (s_screen_list* entry = version_entry(row->m_number)) {
        categories = zv_string(entry->content_record.get_string(QStringLiteral("zvcats")));
    } else {
        return;
    }
    const bool was_updating = m_updating;
    m_updating = true;
    for (const QPointer<zv_check_box>& box : qAsConst(m_category_tick_boxes))
        if (box)
            box->setDisabled(locked);
    for (const QString& id : categories.get_clean_list(QStringLiteral("cat_list"), QStringLiteral(","))) {
        const zv_string category(categories.get_string(id));
        const QStringList screens = category.get_clean_list(QStringLiteral("s_list"), QStringLiteral(","));
        for (const QPointer<zv_check_box>& box : qAsConst(m_category_tick_boxes)) {
            if (box && box->id() == id) {
                box->setChecked(screens.contains(row->m_id));
                break;
            }
        }
    }
    m_updating = was_updating;
}
