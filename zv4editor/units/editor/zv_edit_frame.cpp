// Keeping the frame in order: clearing, the controls that need a station, the tabs, the splitters,
// the in-cell editors and the tree's highlight.
#include "zv_edit.h"

#include "zv_disabled_reason.h"
#include "zv_modal.h"

#include "zv_save_queue.h"

#include "zv_screen_tree.h"
#include "zv_server.h"
#include "zv_sparkle.h"
#include "zv_splitter.h"
#include "zv_table.h"
#include "zv_tree_item.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>

void zv_edit::clear(bool full)
{
    // A paste still sending: the rest goes now, to the content it was made for.
    send_added_screens(-1);
    end_fill();
    if (m_sparkle)
        m_sparkle->stop();
    m_current_tab = 0;
    // Their changes stay queued; the content's next showing asks about them again.
    m_deleted_screens.clear();
    m_restored_screens.clear();
    m_restored_objects.clear();
    if (full) {
        if (m_cid_hash_save.isActive())
            save_cid_hash();
        // What is not confirmed yet survives the log-off, in memory and in its file, and is offered
        // again at the next log-on of the same user to the same database.
        m_save_timer.stop();
        // Where the disk still refuses the files, the user hears whose edits only memory holds.
        const QStringList lost = m_unsent->hold_on_disk() + m_unsent_screens->hold_on_disk();
        if (!lost.isEmpty())
            zv_modal::warning(this, m_texts.get_string(QStringLiteral("application_title")),
                              m_texts.get_string(QStringLiteral("unsent_lost_names_warning"))
                                  .replace(QStringLiteral("%names"), zv_saving::lost_names(lost)));
        m_unsent->keep();
        m_unsent_screens->keep();
        m_offered_screens.clear();
        m_in_flight.clear();
        m_changes.clear();
        m_rights = zv_string();
        m_settings = zv_string();
        m_user_type = user_none;
        create_publish_menu();
        m_content_id.clear();
        m_templates.clear();
        if (m_align_button && m_align_button->menu()) {
            const QList<QAction*> actions = m_align_button->findChildren<QAction*>();
            for (QAction* action : actions) {
                if (action->objectName() == QLatin1String("align_no_grid")) {
                    action->setChecked(true);
                    break;
                }
            }
        }
        m_grid_size = 0;
        m_read_only = true;
        m_content_read_only = false;
        m_updating = true;
        if (m_cid_hash_stale && m_content_edit_table)
            QFile::remove(cid_hash_path());
    }
    if (m_report_text) {
        m_report_text->clear();
        m_report_text->hide();
    }
    remove_all_cell_widgets();
    // New screens on their way belong to the content that goes; its order is no longer sent from here.
    forget_pending_screens();
    m_content_record = zv_string();
    m_current_version_number = 0;
    m_current_version = -2;
    m_show_feedback_rules = true;
    m_show_overall_score = true;
    m_show_ticks = true;
    m_show_percent_or_score = 2;
    m_publish->end_all();
}

void zv_edit::update_live_controls(bool live)
{
    m_station_connection = live;
    if (!m_categories_table)
        return;
    // What is off on the personal database says so in its tool tip.
    const QString reason = m_texts.get_string(QStringLiteral("personal_database_field_tooltip"));
    zv_set_disabled_with_reason(m_categories_table, !live, reason);
    if (m_categories_box)
        m_categories_box->setVisible(live && (m_current_tab == 2 || m_current_tab == 3));
    for (QWidget* control :
         {static_cast<QWidget*>(m_score_max_type_label.data()),
          static_cast<QWidget*>(m_score_max_type_combo.data()),
          static_cast<QWidget*>(m_max_score_label.data()), static_cast<QWidget*>(m_max_score_spin.data()),
          static_cast<QWidget*>(m_min_score_label.data()), static_cast<QWidget*>(m_min_score_spin.data())})
        if (control)
            control->setEnabled(live);
    for (zv_widget* field : {&m_screen_selection_group_box, &m_screen_options_group_box, &m_results_template,
                             &m_try_again_group_box, &m_time_limit_group_box, &m_control_confidence_menu,
                             &m_control_pause_button})
        field->disable(!live, reason);
    // The score limits also follow whether the shown version may be edited.
    enable_or_disable_edit_controls();
}

void zv_edit::screens_tab_changed(int)
{
    if (!m_tabs || !m_left_stack)
        return;
    emit check_for_content_save(true);
    QWidget* page = m_tabs->currentWidget();
    if (!page)
        return;
    if (m_screen_menu_stale && page == m_layout_tab)
        create_screen_menu();
    const QString name = page->objectName();
    int tab = -1;
    for (int i = 0; i < 4; ++i)
        if (name == QStringLiteral("tab_") + QString::number(i))
            tab = i;
    if (tab < 0)
        return;
    m_current_tab = tab;
    if (m_results_text)
        m_results_text->clear();
    const bool screen_tab = tab == 2 || tab == 3;
    m_left_stack->setVisible(screen_tab);
    if (screen_tab)
        m_left_stack->setCurrentIndex(tab == 2 ? 0 : 1);
    if (m_categories_box)
        m_categories_box->setVisible(screen_tab && m_station_connection);
    if (!screen_tab)
        return;
    m_last_screen_editing_tab = tab;
    if (zv_screen* screen = shown_screen()) {
        const QPointer<zv_screen> shown = screen;
        const auto reset = [this, shown, tab] {
            if (!shown)
                return;
            shown->reset_call(e_screen_tab_type(tab));
            if (tab == 3 && m_cheat_box && m_cheat_box->isChecked()) {
                shown->cheat_call(2);
                if (m_mark_button)
                    m_mark_button->setDisabled(true);
            }
        };
        // The preview's views a switch on the layout tab held back come first.
        if (tab == 3)
            screen->show_waiting_previews(reset);
        else
            reset();
    }
    display_selected_category_screens(QStringLiteral("0"));
    if (m_sparkle)
        m_sparkle->stop();
}

void zv_edit::left_splitter_move(int, int)
{
    if (!m_left_splitter || !m_results_text)
        return;
    m_left_splitter_sizes = m_left_splitter->sizes();
    m_results_text->scrollToAnchor(QStringLiteral("top"));
}

void zv_edit::make_room_for_tree(int missing)
{
    if (!m_screen_splitter || !m_tabs || missing <= 0)
        return;
    QList<int> sizes = m_screen_splitter->sizes();
    if (sizes.size() < 2)
        return;
    const int total = sizes.at(0) + sizes.at(1);
    const int widest = qMin(total - m_tabs->minimumWidth(), total * 2 / 5);
    const int wanted = qMin(sizes.at(0) + missing, widest);
    if (wanted <= sizes.at(0))
        return;
    sizes[1] -= wanted - sizes.at(0);
    sizes[0] = wanted;
    m_screen_splitter->setSizes(sizes);
}

void zv_edit::setting_splitter_move(int, int)
{
    if (!m_rules_table)
        return;
    m_rules_table->hide();
    m_rules_table->show();
}

void zv_edit::remove_all_cell_widgets()
{
    // Every column, the last one too; the editors go later, as they may be in one of their own signals.
    for (zv_table_widget* table : {m_rules_table.data(), m_categories_table.data()}) {
        if (!table || !table->may_hold_cell_widgets())
            continue;
        for (int column = 0; column < table->columnCount(); ++column) {
            for (int row = 0; row < table->rowCount(); ++row) {
                QWidget* widget = table->cellWidget(row, column);
                if (!widget)
                    continue;
                table->removeCellWidget(row, column);
                widget->deleteLater();
            }
        }
    }
    for (zv_table_edit_combo* editor :
         {&m_rule_type_combo, &m_rule_category_combo, &m_rule_comparison_combo, &m_rule_level_combo,
          &m_rule_number_combo, &m_rule_try_again_combo, &m_cat_type_combo, &m_cat_force_select_combo}) {
        editor->row = -1;
        editor->column = -1;
        editor->combo = nullptr;
        editor->spin = nullptr;
    }
}

void zv_edit::sparkle()
{
    if (!m_tree)
        return;
    auto* next = dynamic_cast<zv_tree_item*>(m_tree->topLevelItem(0));
    if (!next)
        return;
    QList<zv_tree_item*> rows;
    for (int i = 0; i < next->childCount(); ++i)
        if (auto* row = dynamic_cast<zv_tree_item*>(next->child(i)))
            rows << row;
    if (!m_sparkle)
        m_sparkle = new zv_sparkle(this);
    m_sparkle->start(rows);
}

s_screen_list* zv_edit::version_entry(int version)
{
    for (s_screen_list& entry : m_screens)
        if (entry.version == version)
            return &entry;
    return nullptr;
}

zv_screen* zv_edit::next_version_screen(const QString& zvid)
{
    if (const s_screen_list* next = version_entry(-1))
        for (const QPointer<zv_screen>& screen : next->screens)
            if (screen && screen->m_zvid == zvid)
                return screen;
    return nullptr;
}

zv_screen* zv_edit::shown_screen()
{
    s_screen_list* entry = version_entry(m_current_version);
    if (!entry)
        return nullptr;
    for (const QPointer<zv_screen>& screen : qAsConst(entry->screens))
        if (screen && screen->m_selected)
            return screen;
    return nullptr;
}

int zv_edit::tab_index_of(QWidget* page) const
{
    if (!m_tabs || !page)
        return -1;
    // A page inside a tab's scrolled area counts as that tab.
    for (int index = 0; index < m_tabs->count(); ++index)
        if (m_tabs->widget(index) == page || m_tabs->widget(index)->isAncestorOf(page))
            return index;
    return -1;
}

QString zv_edit::question_title() const
{
    // The program's name and the content's; a content without a name leaves no bare colon behind.
    const QString program = m_texts.get_string(QStringLiteral("application_title"));
    const QString name = zv_string::typed_text(m_content_record.get_string(QStringLiteral("name")));
    return name.isEmpty() ? program : program + QStringLiteral(": ") + name;
}
