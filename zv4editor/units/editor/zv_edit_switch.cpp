// Following the tree's current row: saving what the version left has queued, showing a version's
// settings or a screen in the scenes, offering the download of a version not held, and the enabled
// state of the edit controls.
#include "zv_edit.h"

#include "zv_action.h"
#include "zv_modal.h"
#include "zv_tree_item.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>

namespace {

// Removes the wait cursor on every way out of a switch.
struct wait_cursor
{
    // Qt keeps override cursors on a stack, so the one pushed here must be matched by exactly one
    // restore. Nested switches then unwind in order.
    wait_cursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~wait_cursor() { QApplication::restoreOverrideCursor(); }
    // A copy would run the destructor a second time and pop a cursor that some other code had set.
    wait_cursor(const wait_cursor&) = delete;
    wait_cursor& operator=(const wait_cursor&) = delete;
};

// With tag "version" and value "3" this gives <version>3</version>.
QString element(const QString& tag, const QString& value)
{
    return QLatin1Char('<') + tag + QLatin1Char('>') + value + QStringLiteral("</") + tag + QLatin1Char('>');
}

} // namespace

// Puts the tabs in the state for a version row: the first and the advanced page can be used, while
// the layout and preview pages, which need a screen, cannot.
void zv_edit::open_version_tabs()
{
    if (!m_tabs)
        return;
    // Done before the pages below are disabled, because Qt moves to a tab of its own choice when
    // the current one is disabled.
    if (m_tabs->currentIndex() != 0)
        m_tabs->setCurrentIndex(0);
    set_tab_enabled(0, true);
    for (QWidget* page : {m_advanced_tab.data()})
        set_tab_enabled(tab_index_of(page), true);
    for (QWidget* page : {m_layout_tab.data(), m_preview_tab.data()})
        set_tab_enabled(tab_index_of(page), false);
}

// An index outside the tab range, such as -1, is ignored, so callers can pass the result of a
// lookup unchecked. A tab already in the wanted state is not touched.
void zv_edit::set_tab_enabled(int index, bool enabled)
{
    if (m_tabs && index >= 0 && index < m_tabs->count() && m_tabs->isTabEnabled(index) != enabled)
        m_tabs->setTabEnabled(index, enabled);
}

// Goes through the screens of every loaded version, not just the current one, so callers need not
// know which screen was on display.
void zv_edit::deselect_all_screens()
{
    for (const s_screen_list& entry : qAsConst(m_screens))
        for (const QPointer<zv_screen>& screen : entry.screens)
            if (screen)
                screen->leave_in_slices();
}

// Starts showing the first live screen with this id. If none matches, the scenes and the settings
// stay as they are.
void zv_edit::show_screen_of(s_screen_list* entry, const QString& zvid)
{
    if (!entry)
        return;
    for (const QPointer<zv_screen>& screen : qAsConst(entry->screens)) {
        if (!screen || screen->m_zvid != zvid)
            continue;
        // A large screen is shown over several turns of the loop; its reset and answers follow its
        // last object.
        const QPointer<zv_screen> shown = screen;
        // The preview's views wait for the preview tab (it makes them); a switch on the layout tab
        // then makes half the views.
        screen->show_preview_later(m_last_screen_editing_tab != 3);
        // The screen can be deleted before its last slice is done, so the callback holds a guarded
        // pointer and tests it. The editing tab and the answers box are read when the callback
        // runs, so a change made meanwhile counts.
        screen->show_in_slices([this, shown] {
            if (!shown)
                return;
            shown->reset_call(e_screen_tab_type(m_last_screen_editing_tab));
            if (m_cheat_box && m_cheat_box->checkState() == Qt::Checked) {
                shown->cheat_call(2);
                if (m_mark_button)
                    m_mark_button->setDisabled(true);
            }
        });
        // Filled from the working data, so changes not yet saved are shown too.
        display_screen_settings(screen->m_working_data);
        return;
    }
}

// Runs in a fixed order: save what the row left may have queued, set the lock, show the new row by
// its kind, then record the current version and refresh the controls. The cases compare with
// m_current_version while it still names the version left.
void zv_edit::tree_item_activated(QTreeWidgetItem* item, QTreeWidgetItem* previous)
{
    if (!m_tabs)
        return;
    auto* left = dynamic_cast<zv_tree_item*>(previous);
    // Asked before the new row is examined, so leaving the next version saves even when no usable
    // row follows.
    if (left && (left->m_kind == tree_next_version || left->m_kind == tree_next_version_screen))
        emit check_for_content_save(true);
    auto* row = dynamic_cast<zv_tree_item*>(item);
    if (!row)
        return;
    const wait_cursor cursor;
    if (m_screens.isEmpty())
        return;

    // The lock starts from the user's own rights; the cases for previous versions can only tighten
    // it.
    const bool user_read_only = m_read_only || m_content_read_only;
    m_version_read_only = user_read_only;
    QWidget* screen_tab = m_last_screen_editing_tab == 3 ? m_preview_tab.data() : m_layout_tab.data();
    switch (row->m_kind) {
    case tree_next_version:
        // Editable only as far as the user may edit this content.
        m_version_read_only = user_read_only;
        // At -1 the next version's settings are already on display, as when moving from one of its
        // screens to its own row.
        if (m_current_version != -1)
            display_version_settings();
        open_version_tabs();
        break;
    case tree_previous_version_local:
        m_version_read_only = true;
        if (row->m_number != m_current_version) {
            // An empty record leaves the settings on display unchanged.
            const QString record = display_in_tree(row->m_number, row);
            if (!record.isEmpty())
                display_version_settings(record);
        }
        open_version_tabs();
        break;
    case tree_previous_version_remote: {
        m_version_read_only = true;
        if (m_tabs->currentIndex() != 0)
            m_tabs->setCurrentIndex(0);
        for (int i = 0; i < m_tabs->count(); ++i)
            set_tab_enabled(i, false);
        emit msg_display(QString());
        // The content record holds one nested record per version: row number 3 is read from
        // "version3".
        const zv_string version(
            m_content_record.get_string(QStringLiteral("version") + QString::number(row->m_number)));
        const QString file = version.get_string(QStringLiteral("version_file"));
        // Without a station nobody answers a download: the file is simply missing.
        if (!m_station_connection) {
            // Leaves only the switch, so the row still becomes the current version below, with its
            // tabs disabled.
            emit msg_display(m_texts.get_string(QStringLiteral("publish.version_file_missing")));
            break;
        }
        // Checked before the question, so the user is never asked about a file that will not be
        // requested.
        if (!safe_file_name(file)) {
            zv_string().log_event(sev_warning, QStringLiteral("A version file name was refused: ") + file,
                                  event_editor);
            break;
        }
        if (zv_modal::question(this, question_title(),
                               m_texts.get_string(QStringLiteral("previous_version.download_question")),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
            break;
        const QString message = QStringLiteral("<cmd>editor_content_download</cmd>") +
                                element(QStringLiteral("version"), QString::number(row->m_number)) +
                                element(QStringLiteral("client_db_path"), m_database_folder) +
                                element(QStringLiteral("ctnt_file"), file) +
                                element(QStringLiteral("cid"), m_content_id);
        emit call_to_connection_signal(message, download_time_out_ms);
        // The download has only been asked for at this point; the row stays a remote one here.
        emit msg_display(m_texts.get_string(QStringLiteral("publish.download_requested")));
        break;
    }
    case tree_next_version_screen:
        if (m_current_version != -1)
            display_version_settings();
        if (m_results_text)
            m_results_text->clear();
        if (tab_index_of(screen_tab) >= 0 && m_tabs->currentWidget() != screen_tab)
            m_tabs->setCurrentWidget(screen_tab);
        deselect_all_screens();
        // Set before the screen is shown, so that code run by showing it sees this version and not
        // the one left. tree_item_changed, for one, ignores edits unless this is -1.
        m_current_version = -1;
        show_screen_of(version_entry(-1), row->m_id);
        break;
    case tree_previous_version_screen: {
        s_screen_list* entry = version_entry(row->m_number);
        if (!entry)
            return;
        m_version_read_only = true;
        // The settings come from the record kept with that version's screens, not from the live
        // content record.
        if (row->m_number != m_current_version)
            display_version_settings(entry->content_record.m_text);
        if (m_results_text)
            m_results_text->clear();
        deselect_all_screens();
        m_current_version = row->m_number;
        show_screen_of(entry, row->m_id);
        if (tab_index_of(screen_tab) >= 0 && m_tabs->currentWidget() != screen_tab)
            m_tabs->setCurrentWidget(screen_tab);
        break;
    }
    default:
        break;
    }

    m_current_version = row->m_number;
    const bool version_row = row->m_kind == tree_next_version ||
                             row->m_kind == tree_previous_version_remote ||
                             row->m_kind == tree_previous_version_local;
    // A version row has no single screen to preview; a screen row turns the preview back on.
    m_preview_screen_off = version_row;
    apply_preview_screen_state();
    // Comes last because it reads the lock that the switch has just settled.
    enable_or_disable_edit_controls();
}

// Most controls follow the version lock alone; the score controls also need the station
// connection.
void zv_edit::enable_or_disable_edit_controls()
{
    const bool locked = m_version_read_only;
    const bool live = m_station_connection;
    for (QPushButton* button : {m_screen_button.data(), m_create_button.data(), m_align_button.data()})
        if (button)
            button->setDisabled(locked);
    for (const QPointer<QAction>& action : qAsConst(m_edit_change_actions))
        if (action)
            action->setDisabled(locked);
    if (m_flagged_box)
        m_flagged_box->setDisabled(locked);
    if (m_screen_type_combo)
        m_screen_type_combo->setDisabled(locked);
    if (m_max_selections_spin)
        m_max_selections_spin->setDisabled(locked);
    if (m_score_max_type_combo)
        m_score_max_type_combo->setDisabled(locked || !live);
    // The maximum score also needs a score type beyond the first entry: index 0, or -1 for no
    // selection, disables it, while index 1 enables it if unlocked and connected.
    if (m_max_score_spin && m_score_max_type_combo)
        m_max_score_spin->setDisabled(m_score_max_type_combo->currentIndex() <= 0 || locked || !live);
    if (m_min_score_spin)
        m_min_score_spin->setDisabled(locked || !live);
    if (m_save_button)
        m_save_button->setDisabled(locked);
    if (m_publish_button)
        m_publish_button->setDisabled(locked);
}
