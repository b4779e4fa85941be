// The text item's selection look, its edit controls' visibility and layout, and its outline.
#include "zv_graphics_text_item.h"
#include "zv_text_edit.h"

#include "zv_button_holder.h"
#include "zv_item_kit.h"
#include "zv_number_display.h"
#include "zv_object.h"

#include <QComboBox>
#include <QGraphicsRectItem>
#include <QPen>

using namespace zv_item_kit;

namespace {

// Shows, hides and lays out what surrounds a text item in the editing scene. Selection enters
// through set_selected, which builds missing widgets, applies the selection, has
// position_edit_controls place the holders when the item is current, and leaves visibility to
// show_controls. The layout is measured from bounding_rect, so it has to run again after a change
// of text or width. m_show_advanced picks between two arrangements of the holders. In the preview
// the layout ends after the highlight, the background rectangle and the drag image's placeholder
// text.
constexpr int gap = 6;
constexpr int text_gap = 14;
constexpr int lowest_style_menu_top = 100;
constexpr int character_menu_left = 165;
constexpr int column_gap = 15;

// Places a holder at (0, y) and returns y moved past it.
int place_below(zv_button_holder* holder, int y)
{
    // A holder that is not built takes no room and adds no gap. Otherwise, with y 54 and a holder
    // whose bounding rectangle starts at 0 and is 24 high, the next one goes to 54 + 0 + 24 + 6 =
    // 84.
    if (!holder)
        return y;
    holder->setPosition(0, y);
    return static_cast<int>(y + holder->boundingRect().top() + holder->boundingRect().height() + gap);
}

} // namespace

void zv_graphics_text_item::set_selected(bool selected, bool current)
{
    if (!m_owner)
        return;
    // Building comes before apply_selection, since the readouts passed to it belong to the look
    // built on first selection. A text that is selected but not current gets the lighter look
    // alone, unless the advanced controls are shown.
    if (selected && (current || m_show_advanced))
        build_edit_controls();
    else if (selected)
        build_selection_look();
    apply_selection(selected, current, {m_left_display, m_top_display, m_width_display});
    if (current && m_edit_view)
        setToolTip(text("ob_graphic_text.height") + QStringLiteral(": ") +
                   QString::number(qRound(bounding_rect().height())));
    else if (!current)
        setToolTip(QString());
    if (current)
        position_edit_controls();
    show_controls(selected, current);
    if (selected && current && m_owner)
        m_owner->highlight_drag_targets();
}

void zv_graphics_text_item::show_controls(bool selected, bool current)
{
    // An open editor leaves the visibility as it is. While m_controls_hidden is set, showing is
    // refused but hiding still goes through, because the test needs selected to be true.
    if ((m_controls_hidden && selected) || m_editor)
        return;
    // The re-show after a key burst may be the first time the item is current.
    if (selected && (current || m_show_advanced))
        build_edit_controls();
    const bool on = selected && current;
    set_visible(m_edit_holder, on);
    set_visible(m_select_holder, on);
    set_visible(m_drag_area_holder, on);
    set_visible(m_background_holder, on);
    if (m_show_advanced) {
        set_visible(m_layer_holder, on);
        set_visible(m_lock_holder, on);
        // Follows selected, not current, so that several selected texts can show their results
        // menus at once.
        set_visible(m_results_holder, selected);
        if (m_owner && m_owner->m_type == zvob_text)
            set_visible(m_note_holder, on);
        set_visible(m_hide_holder, on && m_hide_box_allowed);
    }
    set_visible(m_selection_frame, selected);
    set_visible(m_control_background, current);
}

void zv_graphics_text_item::position_edit_controls()
{
    const QRectF r = bounding_rect();
    if (m_highlight)
        m_highlight->setRect(r);
    if (m_background_rect)
        m_background_rect->setRect(r.adjusted(-2, -2, 2, 2));
    if (!m_edit_view) {
        // The drag image stands in for the text, so the document is held at one space. The
        // comparison spares it a reset when a layout pass finds it that way already.
        if (m_drag_image && toPlainText() != QStringLiteral(" "))
            setPlainText(QStringLiteral(" "));
        return;
    }
    if (!m_left_display)
        return;
    int y = qRound(r.y()) + qRound(r.height()) + text_gap;
    if (m_show_advanced) {
        y = place_below(m_results_holder, y);
        y = place_below(m_background_holder, y);
        const int after_edit = place_below(m_edit_holder, y);
        if (m_select_holder)
            m_select_holder->setPosition(0, after_edit);
        // The side column starts right of the wider of text and background menu: with a width of
        // 200 and a menu ending at 180 it is at 215. A drag area placed there and ending at 300
        // pushes the boxes on to 315.
        int right = qMax(m_width, right_edge(m_background_holder)) + column_gap;
        if (m_drag_area_holder) {
            m_drag_area_holder->setPosition(right, 0);
            right = qMax(right, right_edge(m_drag_area_holder) + column_gap);
        }
        if (m_layer_holder)
            m_layer_holder->setPosition(right, 20);
        if (m_lock_holder)
            m_lock_holder->setPosition(right, 50);
        if (m_note_holder)
            m_note_holder->setPosition(right, 72);
        if (m_hide_holder)
            m_hide_holder->setPosition(right, 94);
    } else {
        y = place_below(m_background_holder, y);
        const int right = qMax(m_width, right_edge(m_background_holder));
        if (m_drag_area_holder)
            m_drag_area_holder->setPosition(right + column_gap, 0);
        y = place_below(m_edit_holder, y);
        y = place_below(m_select_holder, y);
        if (m_results_holder)
            m_results_holder->setPosition(0, y);
    }
    // The style menus keep clear of the text but do not rise above 100: a text 40 high from 0
    // gives max(100, 54) = 100, one 120 high gives 134.
    const int y2 = qMax(lowest_style_menu_top, qRound(r.y()) + qRound(r.height()) + text_gap);
    if (m_paragraph_holder)
        m_paragraph_holder->setPosition(0, y2);
    if (m_character_holder)
        m_character_holder->setPosition(character_menu_left, y2);
    if (m_selection_frame)
        m_selection_frame->setRect(r);
    // While the editor is open the panel keeps its last extent; the holders have been moved by
    // this point.
    if (m_editor || !m_control_background)
        return;

    // a and b are the right and lower extent of the panel. They start from the text's own size and
    // grow to take in the controls around it.
    int a = m_width;
    int b = static_cast<int>(r.height());
    b = qMax(b, lower_edge(m_edit_holder) + 10);
    for (const QGraphicsItem* holder : {static_cast<const QGraphicsItem*>(m_drag_area_holder.data()),
                                        static_cast<const QGraphicsItem*>(m_select_holder.data())}) {
        if (holder) {
            a = qMax(a, right_edge(holder));
            b = qMax(b, lower_edge(holder));
        }
    }
    a = qMax(a, right_edge(m_width_display));
    a = qMax(a, right_edge(m_background_holder));
    if (m_show_advanced) {
        a = qMax(a, right_edge(m_results_holder));
        // The column of menu and boxes beside the text, the longest box label included.
        for (const QGraphicsItem* holder : {static_cast<const QGraphicsItem*>(m_layer_holder.data()),
                                            static_cast<const QGraphicsItem*>(m_lock_holder.data()),
                                            static_cast<const QGraphicsItem*>(m_note_holder.data()),
                                            static_cast<const QGraphicsItem*>(m_hide_holder.data())}) {
            if (holder) {
                a = qMax(a, right_edge(holder));
                b = qMax(b, lower_edge(holder));
            }
        }
    }
    fit_control_background(m_control_background, r, a, b);
}

QComboBox* zv_graphics_text_item::results_text_menu()
{
    return m_results_menu;
}
