// The layout tab's commands on the shown screen (Edit menu, alignment, groups), the view options, the
// preview's reset, answers and mark, the paste box's requests and unique screen names.
#include "zv_edit.h"

#include "zv_paste_box.h"
#include "zv_screen_tree.h"
#include "zv_splitter.h"

#include <QAction>
#include <QCheckBox>
#include <QGraphicsView>
#include <QPushButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QtMath>

#include <algorithm>

// Runs the author's commands on the screen that shown_screen() returns; without one they leave the
// layout alone. Cutting, pasting, duplicating, deleting, grouping and aligning also stop while
// m_updating is set; copying and selecting do not. The Edit menu arrives as one-letter commands,
// each passed to its own method. View options are stored in m_texts first and then handed to the
// screens of every entry in m_screens, shown or not. New items all go through create_screen_item,
// which asks free_place where to put them, and marking fills the results box before its pane is
// sized to the text.
void zv_edit::edit_call(QString command)
{
    // Only the layout tab takes the Edit menu's commands, whatever number its page has; none while
    // the screens are still being made.
    if (m_fill.active || !m_tabs || !m_tabs->currentWidget() ||
        m_tabs->currentWidget()->objectName() != QLatin1String("tab_2"))
        return;
    if (command == QLatin1String("c"))
        copy_object();
    else if (command == QLatin1String("x"))
        cut_object();
    else if (command == QLatin1String("v"))
        paste_object();
    else if (command == QLatin1String("d"))
        duplicate_object();
    else if (command == QLatin1String("a"))
        select_all();
    else if (command == QLatin1String("r"))
        delete_object();
}

void zv_edit::cut_object()
{
    // One method of the screen serves both commands: true cuts, and copy_object passes false.
    if (zv_screen* screen = shown_screen(); screen && !m_updating)
        screen->copy_or_cut_object(true);
}

void zv_edit::copy_object()
{
    if (zv_screen* screen = shown_screen())
        screen->copy_or_cut_object(false);
}

void zv_edit::paste_object()
{
    if (zv_screen* screen = shown_screen(); screen && !m_updating)
        screen->paste_object();
}

void zv_edit::duplicate_object()
{
    if (zv_screen* screen = shown_screen(); screen && !m_updating)
        screen->duplicate_object();
}

void zv_edit::select_all()
{
    if (zv_screen* screen = shown_screen())
        screen->select_all();
}

void zv_edit::group_objects()
{
    if (zv_screen* screen = shown_screen(); screen && !m_updating)
        screen->group_selected();
}

void zv_edit::ungroup_objects()
{
    if (zv_screen* screen = shown_screen(); screen && !m_updating)
        screen->ungroup_selected();
}

void zv_edit::delete_object()
{
    if (zv_screen* screen = shown_screen(); screen && !m_updating)
        screen->delete_object();
}

// This and the alignment and distribution commands after it share one form: the screen's method of
// the same name does the work, and nothing happens while m_updating is set.
void zv_edit::align_left()
{
    if (zv_screen* screen = shown_screen(); screen && !m_updating)
        screen->align_left();
}

void zv_edit::align_top()
{
    if (zv_screen* screen = shown_screen(); screen && !m_updating)
        screen->align_top();
}

void zv_edit::align_right()
{
    if (zv_screen* screen = shown_screen(); screen && !m_updating)
        screen->align_right();
}

void zv_edit::align_bottom()
{
    if (zv_screen* screen = shown_screen(); screen && !m_updating)
        screen->align_bottom();
}

void zv_edit::align_h_center()
{
    if (zv_screen* screen = shown_screen(); screen && !m_updating)
        screen->align_h_center();
}

void zv_edit::align_v_center()
{
    if (zv_screen* screen = shown_screen(); screen && !m_updating)
        screen->align_v_center();
}

void zv_edit::distribute_h()
{
    if (zv_screen* screen = shown_screen(); screen && !m_updating)
        screen->distribute_h();
}

void zv_edit::distribute_v()
{
    if (zv_screen* screen = shown_screen(); screen && !m_updating)
        screen->distribute_v();
}

// Flips a stored option and returns the new value for the caller to hand to the screens. A missing
// option counts as 0 and becomes 1; any value other than 0 becomes 0.
int zv_edit::toggle_view_setting(const QString& key, QAction* action)
{
    const int value = m_texts.get_int(key, 0) == 0 ? 1 : 0;
    m_texts.set(key, value);
    // The tick is set from the value just stored, so the menu agrees with the setting even when
    // the call did not come from a click on the action.
    if (action)
        action->setChecked(value == 1);
    return value;
}

void zv_edit::set_advanced_controls()
{
    const int value = toggle_view_setting(QStringLiteral("show_advanced_controls"), m_show_advanced_action);
    // qAsConst keeps the loop from detaching the shared list. The pointers are guarded ones, which
    // turn null when a screen is destroyed, hence the check before each call.
    for (const s_screen_list& entry : qAsConst(m_screens))
        for (const QPointer<zv_screen>& screen : entry.screens)
            if (screen)
                screen->set_advanced_controls(value);
}

void zv_edit::set_text_links()
{
    const int value = toggle_view_setting(QStringLiteral("show_text_links"), m_show_links_action);
    for (const s_screen_list& entry : qAsConst(m_screens))
        for (const QPointer<zv_screen>& screen : entry.screens)
            if (screen)
                screen->set_show_text_links(value);
}

void zv_edit::set_feedback_display()
{
    const int value = toggle_view_setting(QStringLiteral("show_feedbacks"), m_show_feedbacks_action);
    for (const s_screen_list& entry : qAsConst(m_screens))
        for (const QPointer<zv_screen>& screen : entry.screens)
            if (screen)
                screen->set_show_feedbacks(value);
}

void zv_edit::set_object_controls_display()
{
    // This key stores hiding, not showing: 1 means the controls are hidden, so the first turn of a
    // missing setting hides them.
    const int value = toggle_view_setting(QStringLiteral("hide_object_controls"), m_hide_controls_action);
    for (const s_screen_list& entry : qAsConst(m_screens))
        for (const QPointer<zv_screen>& screen : entry.screens)
            if (screen)
                screen->set_hide_object_controls(value);
}

void zv_edit::set_auto_save()
{
    // A missing setting means saving without asking, so the first turn switches it off.
    const int value = m_texts.get_int(QStringLiteral("auto_save"), 1) == 1 ? 0 : 1;
    // toggle_view_setting would not do here: it reads a missing setting as 0 and would store 1.
    m_texts.set(QStringLiteral("auto_save"), value);
    if (m_auto_save_action)
        m_auto_save_action->setChecked(value == 1);
}

void zv_edit::set_last_import_directory(QString dir)
{
    m_texts.set(QStringLiteral("last_import_dir"), dir);
    for (const s_screen_list& entry : qAsConst(m_screens))
        for (const QPointer<zv_screen>& screen : entry.screens)
            if (screen)
                screen->update_last_import_dir(dir);
}

void zv_edit::reset_call()
{
    if (zv_screen* screen = shown_screen())
        screen->reset_call(e_screen_tab_type(m_last_screen_editing_tab));
    // The earlier value is put back at the end instead of plain false, so a reset made during an
    // update does not end that update's guard early.
    const bool was_updating = m_updating;
    // While this is set, cheat_call returns at once, so clearing the box below cannot act on the
    // screen that was just reset.
    m_updating = true;
    if (m_cheat_box)
        m_cheat_box->setChecked(false);
    // cheat_call, held back here, is what otherwise enables the button again when the box is
    // cleared.
    if (m_mark_button)
        m_mark_button->setEnabled(true);
    m_updating = was_updating;
    if (m_results_text)
        m_results_text->clear();
}

void zv_edit::cheat_call(int state)
{
    if (m_updating)
        return;
    if (zv_screen* screen = shown_screen())
        screen->cheat_call(state);
    // Marking is unavailable while the box is checked. Any other state enables the button, even
    // when no screen is shown.
    if (m_mark_button)
        m_mark_button->setDisabled(state == Qt::Checked);
}

void zv_edit::mark_call()
{
    zv_screen* screen = shown_screen();
    if (!screen)
        return;
    const QString results = screen->mark_call(m_show_ticks, e_show_ps(m_show_percent_or_score),
                                              m_show_overall_score, m_show_feedback_rules, false);
    // The text goes in before the sizing below, because fit_results_box measures the document it
    // makes.
    if (m_results_text)
        m_results_text->setHtml(results);
    // A results pane of 49 pixels or less counts as closed and is opened at the remembered sizes;
    // a taller one is left as it is.
    if (m_left_splitter && m_left_splitter->count() == 3 && m_left_splitter->sizes().value(2) <= 49) {
        QList<int> sizes = m_left_splitter_sizes;
        // Missing sizes are filled with a third of the first pane's present height, at least 1.
        // With a first pane of 600 and nothing remembered, all three panes ask for 200.
        while (sizes.size() < 3)
            sizes << qMax(1, m_left_splitter->sizes().value(0) / 3);
        m_left_splitter->setSizes(sizes);
    }
    // Called after the pane is opened, so the growth starts from the pane's real height.
    fit_results_box();
    if (m_results_text)
        m_results_text->scrollToAnchor(QStringLiteral("top"));
}

void zv_edit::fit_results_box()
{
    // The results are read whole where the panel has room: their box grows to its text, taking from the
    // tree down to its few rows; it never shrinks, so a size the author chose stays.
    if (!m_results_text || !m_left_splitter || !m_tree || m_left_splitter->count() != 3)
        return;
    QList<int> sizes = m_left_splitter->sizes();
    QTextDocument* document = m_results_text->document();
    // What the box needs beyond its text, such as its borders: the document's height covers the
    // text alone.
    const int frame = m_results_text->height() - m_results_text->viewport()->height();
    const int needed = qCeil(document->size().height()) + frame;
    // The height the tree can give up before it reaches its minimum.
    const int spare = sizes.at(0) - m_tree->minimumHeight();
    if (needed <= sizes.at(2) || spare <= 0)
        return;
    // For example, a text needing 400 in a box of 150 lacks 250. A tree of 500 with a minimum of
    // 300 can spare 200, so the box grows to 350 and the rest is reached by scrolling.
    const int grown = qMin(needed - sizes.at(2), spare);
    sizes[0] -= grown;
    sizes[2] += grown;
    m_left_splitter->setSizes(sizes);
    // Remembered so that mark_call opens a closed pane at the grown size.
    m_left_splitter_sizes = sizes;
}

QStringList zv_edit::get_pasteboard_menu_items()
{
    zv_screen* screen = shown_screen();
    return screen ? screen->get_pasteboard_menu_items() : QStringList();
}

void zv_edit::paste_text(QString target, QString text)
{
    if (zv_screen* screen = shown_screen())
        screen->paste_text(target, text);
}

void zv_edit::ask_for_pasteboard(QString object_id)
{
    if (!m_paste_box)
        return;
    // An empty id names no object to paste into: the box only gives up the keyboard focus.
    if (object_id.isEmpty()) {
        m_paste_box->clearFocus();
        return;
    }
    paste_text(object_id, m_paste_box->paste_text());
}

// Position is the index of a screen whose own name does not count as taken, so a screen can keep
// its name; a negative one leaves none out.
QString zv_edit::get_unique_screen_id(QString name, int position)
{
    QStringList taken;
    if (const s_screen_list* next = version_entry(-1))
        for (int i = 0; i < next->screens.size(); ++i)
            if (i != position && next->screens.at(i))
                taken << next->screens.at(i)->m_saved_data.get_string(QStringLiteral("screen_id"));
    // Screens sent and not yet back hold their names too.
    for (const QString& pending : qAsConst(m_pending_names))
        taken << pending;
    if (!name.isEmpty()) {
        const QString copy = m_texts.get_string(QStringLiteral("ob_edit.copy"));
        // The word is added until the name is free: if it is "copy" and both "A" and "A copy" are
        // taken, the result is "A copy copy".
        while (taken.contains(name))
            name += QLatin1Char(' ') + copy;
        return name;
    }
    const s_screen_list* next = version_entry(-1);
    // Numbering starts at the count of screens and pending names: seven screens and one pending
    // name try 008 first, then 009 if that is taken. Lower numbers that have become free are not
    // looked for.
    int number = (next ? int(next->screens.size()) : 0) + int(m_pending_names.size());
    QString made;
    do
        made = QStringLiteral("%1").arg(number++, 3, 10, QLatin1Char('0'));
    while (taken.contains(made));
    return made;
}

void zv_edit::create_screen_item(const QString& template_key)
{
    // Items are added only while version -1 is the current one, the same entry that
    // get_unique_screen_id reads.
    if (m_current_version != -1)
        return;
    zv_screen* screen = shown_screen();
    if (!screen)
        return;
    const QString id = m_texts.generate_unique_id(QStringLiteral("zv_object"));
    zv_string made(m_texts.get_string(template_key));
    const zv_string position(made.get_string(QStringLiteral("position")));
    // A template without a position is created as it stands. Otherwise only left and top are
    // replaced, and the template's width and height stay.
    if (!position.is_empty()) {
        const QPoint place = free_place(screen, QSize(int(position.get_int(QStringLiteral("width"))),
                                                      int(position.get_int(QStringLiteral("height")))));
        made.set(QStringLiteral("position.left"), QString::number(place.x()));
        made.set(QStringLiteral("position.top"), QString::number(place.y()));
    }
    // Counted as new since the last save: discarding the unsaved changes removes it.
    if (QPointer<zv_object> ob = screen->create_object(made.m_text, id, true))
        ob->m_saved_data = zv_string();
}

QPoint zv_edit::free_place(const zv_screen* screen, const QSize& size) const
{
    constexpr int grid = 20;
    constexpr int gap = 10;
    QList<QRect> taken;
    for (const zv_object* ob : screen->objects()) {
        if (!ob)
            continue;
        // Read from the working data, so objects moved but not yet saved count where they are now.
        const zv_string at(ob->m_working_data.get_string(QStringLiteral("position")));
        taken << QRect(int(at.get_int(QStringLiteral("left"))), int(at.get_int(QStringLiteral("top"))),
                       int(at.get_int(QStringLiteral("width"))), int(at.get_int(QStringLiteral("height"))));
    }
    // Tries places row by row from the top left in steps of 20, taking the first one where the
    // whole item fits the layout. On an empty screen that is 20, 20.
    for (int top = grid; top + size.height() <= m_screen_height; top += grid)
        for (int left = grid; left + size.width() <= m_screen_width; left += grid) {
            // Widened by 10 on each side to keep a gap: an item of 100 by 50 at 20, 20 is tested
            // as 120 by 70 at 10, 10. An object whose left edge is at 130 does not block it; one
            // at 129 in the same rows does.
            const QRect wanted = QRect(QPoint(left, top), size).adjusted(-gap, -gap, gap, gap);
            if (std::none_of(taken.cbegin(), taken.cend(),
                             [&wanted](const QRect& other) { return other.intersects(wanted); }))
                return QPoint(left, top);
        }
    // No free place is left, so the item may overlap others: it is centred in the visible part of
    // the layout, or in the layout itself when there is no view.
    QPoint middle(m_screen_width / 2, m_screen_height / 2);
    if (m_layout_view && m_layout_view->viewport())
        middle = m_layout_view->mapToScene(m_layout_view->viewport()->rect().center()).toPoint();
    const QPoint place = middle - QPoint(size.width() / 2, size.height() / 2);
    // Keeps the item inside the layout. For an item larger than the layout, qMax holds the upper
    // limit at 0, so it starts at the left or top edge.
    return QPoint(qBound(0, place.x(), qMax(0, m_screen_width - size.width())),
                  qBound(0, place.y(), qMax(0, m_screen_height - size.height())));
}

// This and the creating commands below differ only in the template's key; checks, placing and the
// new id are create_screen_item's work.
void zv_edit::create_text_area()
{
    create_screen_item(QStringLiteral("new_text_area_template"));
}

void zv_edit::create_shape()
{
    create_screen_item(QStringLiteral("new_shape_template"));
}

void zv_edit::create_picture()
{
    create_screen_item(QStringLiteral("new_picture_template"));
}

void zv_edit::create_select_button()
{
    create_screen_item(QStringLiteral("new_select_template"));
}

void zv_edit::create_hotspot_button()
{
    create_screen_item(QStringLiteral("new_hotspot_template"));
}

void zv_edit::create_true_false_button()
{
    create_screen_item(QStringLiteral("new_true_false_template"));
}

void zv_edit::create_menu()
{
    create_screen_item(QStringLiteral("new_menu_template"));
}

void zv_edit::create_field()
{
    create_screen_item(QStringLiteral("new_field_template"));
}

void zv_edit::create_drag()
{
    create_screen_item(QStringLiteral("new_drag_template"));
}

void zv_edit::create_feedback()
{
    create_screen_item(QStringLiteral("new_feedback_template"));
}

void zv_edit::create_start_button()
{
    create_screen_item(QStringLiteral("new_start_button_template"));
}

void zv_edit::create_video()
{
    create_screen_item(QStringLiteral("new_video_template"));
}

void zv_edit::create_audio()
{
    create_screen_item(QStringLiteral("new_audio_template"));
}
