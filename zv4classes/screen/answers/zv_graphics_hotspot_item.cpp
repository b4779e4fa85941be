/*
 * Draws a filled rectangle whose look comes from the style entry picked by m_style_number, and
 * lets a click in the preview change the owner's answer. update_style rebuilds the list of
 * entries, and set_visual_state reads the picked one for its colour and, outside the edit view,
 * its opacity. The answer itself is held by the owner, which the hover handlers ask before they
 * repaint. In the edit view a menu picks the style, and m_style_menu_guard is up while code alters
 * that menu, so such changes aren't taken for a choice by the user.
 */
#include "zv_graphics_hotspot_item.h"

#include "zv_button_holder.h"
#include "zv_input_kit.h"
#include "zv_item_kit.h"
#include "zv_number_display.h"
#include "zv_numbers.h"
#include "zv_object.h"
#include "zv_result_marks.h"
#include "zv_rows_panel.h"
#include "zv_score.h"
#include "zv_text_link.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFont>
#include <QFrame>
#include <QGraphicsPixmapItem>
#include <QGraphicsSceneMouseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPen>

using namespace zv_item_kit;

namespace {
constexpr int least_size = 15;
constexpr double least_opacity = 0.05;
constexpr double least_shading = 0.5;
constexpr int mark_range = 9999;
constexpr int label_pixel_size = 14;
} // namespace

zv_graphics_hotspot_item::zv_graphics_hotspot_item(zv_object* owner, QString object_id, QString object_data,
                                                   s_style style, int grid, QString settings, bool edit_view,
                                                   bool read_only)
    : zv_answer_box_item(owner, object_id, object_data, std::move(style), grid, settings, edit_view,
                         read_only, QStringLiteral("ob_graphic_hotspot"), least_size, 100, 100)
{
    m_shading_opacity = qMax(least_shading, m_settings.get_double(QStringLiteral("shading_opacity")));
    // Must be read before update_style runs, which uses it to pick the menu entry and the colour.
    m_style_number = zv_numbers::clamp_to_int(m_data.get_int(QStringLiteral("style")));
    if (m_edit_view) {
        build_edit_controls();
    } else {
        // Qt sends no hover events to a graphics item by default, so the "over" state depends on
        // this call.
        setAcceptHoverEvents(true);
        tick_cross_item = zv_result_marks::make_tick_cross(this, true);
    }
    m_highlight->setPen(QPen(Qt::red, 3, Qt::SolidLine));
    if (m_shading_opacity < 1.0)
        m_highlight->setOpacity(m_shading_opacity);
    m_highlight->setFlag(QGraphicsItem::ItemIgnoresParentOpacity);
    update_style(m_style);
    // The controls are linked after update_style has filled the menu, and only where edits may be
    // made.
    if (m_edit_view && !m_read_only && m_owner) {
        m_owner->link_up_menu(m_style_menu);
        m_owner->link_up_marks_boxes(m_not_selected_box, m_selected_box);
    }
}

// Makes the style menu and the two mark boxes, filled from m_data. The menu gets its entries
// later, in update_style.
void zv_graphics_hotspot_item::build_edit_controls()
{
    build_common_controls(160);
    auto* label = new QGraphicsSimpleTextItem(text("name"), this);
    QFont font = label->font();
    font.setPixelSize(label_pixel_size);
    label->setFont(font);
    label->setPos(4, 2);

    m_style_menu = small_menu(20);
    m_style_holder = new zv_button_holder(this, m_style_menu, nullptr, 0, 0, 1.0, 100);
    m_style_menu->resize(160, m_style_menu->height());
    m_marks_frame = new QFrame;
    zv_rows_panel::see_through(m_marks_frame);
    m_marks_holder = new zv_button_holder(this, m_marks_frame, nullptr, 55, 20, 1.0, 99);
    m_marks_holder->resize(100, 50);
    auto* grid = new QGridLayout(m_marks_frame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    // Each key serves twice, for the label text and for the stored value, and is paired with the
    // member that receives the box.
    const QList<QPair<const char*, QPointer<QDoubleSpinBox>*>> rows{
        {"mark_if_selected", &m_selected_box}, {"mark_if_not_selected", &m_not_selected_box}};
    for (int row = 0; row < rows.size(); ++row) {
        auto* name = new QLabel(text(rows[row].first));
        name->setAttribute(Qt::WA_MacSmallSize);
        grid->addWidget(name, row, 0, Qt::AlignRight);
        auto* box = new QDoubleSpinBox;
        box->setAttribute(Qt::WA_MacSmallSize);
        // A new QDoubleSpinBox spans 0 to 99.99, so the range must be widened before setValue, or
        // a negative mark would be cut to 0.
        box->setRange(-mark_range, mark_range);
        zv_input_kit::locale_numbers(box);
        // Marks are stored in hundredths: 250 is shown as 2.50 and -50 as -0.50.
        box->setValue(static_cast<double>(m_data.get_int(QString::fromLatin1(rows[row].first))) / 100.0);
        grid->addWidget(box, row, 1);
        *rows[row].second = box;
    }
    m_style_holder->hide();
    m_marks_holder->hide();
    m_text_link_handle = make_text_link(this, m_text_link_target, m_show_text_links);
    if (m_read_only) {
        m_style_menu->setDisabled(true);
        m_selected_box->setDisabled(true);
        m_not_selected_box->setDisabled(true);
    }
}

void zv_graphics_hotspot_item::set_selected(bool selected, bool current)
{
    if (!m_owner)
        return;
    apply_selection(selected, current, {m_left_display, m_top_display, m_width_display, m_height_display});
    show_controls(selected, current);
}

void zv_graphics_hotspot_item::show_class_controls(bool selected, bool current)
{
    set_visible(m_style_holder, selected && current);
}

// Walks two running edges, row downwards and col to the right, and moves each past the control
// just placed. For a hotspot 100 wide, the width display stands at 106; if it is 30 wide, the
// marks holder goes to 142, and with a holder width of 100 the layer holder goes to 257.
void zv_graphics_hotspot_item::position_edit_controls()
{
    const QRectF bounds = boundingRect();
    if (m_highlight)
        m_highlight->setRect(bounds);
    // The highlight is fitted before this test because the preview uses it too, while the rest
    // concerns edit controls only.
    if (!m_edit_view || !m_selection_outline || !m_style_holder)
        return;
    m_selection_outline->setRect(bounds);
    int row = qMax(qRound(bounds.y()) + qRound(bounds.height()) - 1, least_size);
    int col = qMax(m_width, least_size);
    if (m_text_link_handle)
        m_text_link_handle->setPosition(m_width - 8, row + 2);
    row += 6;
    if (m_height_display) {
        m_height_display->setPos(0, row);
        row += qRound(m_height_display->boundingRect().height()) + 6;
    }
    col += 6;
    if (m_width_display) {
        m_width_display->setPos(col, 0);
        col += qRound(m_width_display->boundingRect().width()) + 6;
    }
    if (m_marks_holder) {
        m_marks_holder->setPosition(col, 0);
        col = static_cast<int>(col + m_marks_holder->size().width() + 15);
        // The marks holder can reach lower than the hotspot, so the menus placed next start below
        // whichever ends last.
        row = qMax(row, lower_edge(m_marks_holder) + 6);
    }
    if (m_layer_holder)
        m_layer_holder->setPosition(col, 0);
    if (m_lock_holder)
        m_lock_holder->setPosition(col, 30);
    // In the advanced view the results menu stands above the style menu; otherwise the style menu
    // takes the first place and the results menu goes beneath it.
    if (m_show_advanced && m_results_text_holder) {
        m_results_text_holder->setPosition(0, row);
        row = lower_edge(m_results_text_holder) + 6;
        m_style_holder->setPosition(0, row);
    } else {
        m_style_holder->setPosition(0, row);
        row = lower_edge(m_style_holder) + 6;
        if (m_results_text_holder)
            m_results_text_holder->setPosition(0, row);
    }
    int right_extent = qMax(20, right_edge(m_marks_holder));
    if (m_show_advanced)
        right_extent = qMax(right_extent, right_edge(m_layer_holder));
    // The style menu is the lowest control in the advanced view, and in the plain view the results
    // menu below it is left out of the background.
    const int bottom_extent = qMax(20, lower_edge(m_style_holder));
    fit_control_background(m_shading, bounds, right_extent, bottom_extent);
}

void zv_graphics_hotspot_item::update_style(const s_style& style)
{
    // Clearing and refilling a QComboBox changes its index and emits signals; with the guard up,
    // style_menu_changed ignores them.
    m_style_menu_guard = true;
    m_style = style;
    if (m_style_menu)
        m_style_menu->clear();
    m_styles.clear();
    for (int number = 0; number < hotspot_styles; ++number) {
        // Found by its tag alone, wherever it stands in the style set.
        const zv_string entry(
            m_style.style_settings.get_string(QStringLiteral("hs") + QString::number(number)));
        // The list ends at the first missing number, which keeps menu index, list index and style
        // number equal. With hs0, hs1 and hs3 present, only the first two are listed.
        if (entry.m_text.isEmpty())
            break;
        m_styles.append(entry);
        if (m_style_menu)
            m_style_menu->addItem(entry.get_string(QStringLiteral("name")));
    }
    fit_to_entries(m_style_menu);
    // A number outside the list is kept without being applied, so a later style set that contains
    // it can still use it.
    if (m_style_number >= 0 && m_style_number < m_styles.size()) {
        if (m_style_menu)
            m_style_menu->setCurrentIndex(m_style_number);
        set_visual_state(QStringLiteral("normal"));
    }
    m_style_menu_guard = false;
}

void zv_graphics_hotspot_item::set_visual_state(QString state)
{
    // The outline goes even when no style applies; in that case the brush and the opacity stay as
    // they were.
    setPen(Qt::NoPen);
    if (m_style_number < 0 || m_style_number >= m_styles.size())
        return;
    const zv_string& entry = m_styles[m_style_number];
    setBrush(
        QBrush(QColor(QLatin1Char('#') + entry.get_string(QStringLiteral("fill_colour"))), Qt::SolidPattern));
    // The state name is also the key of the opacity: "over" with 0.4 gives 0.4, while 0 is raised
    // to 0.05, so the hotspot doesn't vanish in the preview.
    if (!m_edit_view)
        setOpacity(qMax(least_opacity, entry.get_double(state, 1.0)));
}

// Takes a choice from the menu. An index of -1, which QComboBox gives for an empty menu, is
// refused. m_style_number still holds the former style while edit_change runs.
void zv_graphics_hotspot_item::style_menu_changed(int index)
{
    if (!m_owner || index < 0 || m_style_menu_guard || index >= m_styles.size())
        return;
    m_owner->edit_change(QString::number(index));
    change_to_style(index);
}

void zv_graphics_hotspot_item::change_to_style(int style)
{
    if (style < 0 || m_style_menu_guard || style >= m_styles.size())
        return;
    // Any listed style applies, also after a stored number that named none.
    m_style_menu_guard = true;
    // The guard is up by now, so the setCurrentIndex call below can't come back through
    // style_menu_changed and report the change as a new edit.
    m_style_number = style;
    set_visual_state(QStringLiteral("normal"));
    if (m_style_menu)
        m_style_menu->setCurrentIndex(style);
    m_style_menu_guard = false;
}

// Puts a changed value into its control, with marks again in hundredths. The style isn't among
// these keys; change_to_style applies it.
void zv_graphics_hotspot_item::refresh_data(const QString& key, const zv_string& data)
{
    if (key == QLatin1String("text_link"))
        follow_text_link(m_text_link_handle, m_text_link_target, data.get_string(key));
    else if (key == QLatin1String("mark_if_selected") && m_selected_box)
        m_selected_box->setValue(static_cast<double>(data.get_int(key)) / 100.0);
    else if (key == QLatin1String("mark_if_not_selected") && m_not_selected_box)
        m_not_selected_box->setValue(static_cast<double>(data.get_int(key)) / 100.0);
}

// An answer of 1 means the hotspot is chosen, and it then keeps its "down" look while the pointer
// passes over it.
void zv_graphics_hotspot_item::hoverEnterEvent(QGraphicsSceneHoverEvent*)
{
    if (!m_edit_view && m_owner && m_owner->answer != 1)
        set_visual_state(QStringLiteral("over"));
}

void zv_graphics_hotspot_item::hoverLeaveEvent(QGraphicsSceneHoverEvent*)
{
    if (!m_edit_view && m_owner && m_owner->answer != 1)
        set_visual_state(QStringLiteral("normal"));
}

void zv_graphics_hotspot_item::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_owner)
        return;
    if (m_edit_view) {
        // The edit controls are placed for the current bounds before the base class handles the
        // press.
        position_edit_controls();
        zv_answer_box_item::mousePressEvent(event);
        return;
    }
    const bool selected = m_owner->select_button_pressed();
    // After a click that deselects, the pointer is still on the hotspot, so the look is "over"
    // rather than "normal".
    set_visual_state(selected ? QStringLiteral("down") : QStringLiteral("over"));
    // The call into the owner may leave m_owner empty, so it is tested again before its next use.
    if (!m_owner)
        return;
    m_owner->hide_tick_and_crosses();
    // Goes straight to the Qt class, so the press handling of zv_answer_box_item runs only in the
    // edit view.
    QGraphicsRectItem::mousePressEvent(event);
}

void zv_graphics_hotspot_item::display_percentage(QString text)
{
    if (m_edit_view)
        return;
    // Places the text 5 to the right of the item and 5 above its top: a width of 100 gives the
    // point (105, -5).
    zv_result_marks::display_percentage(this, percentage_text, percentage_shade,
                                        QPointF(qRound(boundingRect().width()) + 5, -5), text, m_style);
}

void zv_graphics_hotspot_item::display_score(int maximum, int minimum, int score, int position,
                                             e_show_ps mode)
{
    if (m_edit_view)
        return;
    // The badge is made at the first score and kept, so later calls only update it.
    if (!score_badge)
        score_badge = new zv_score(this, false);
    score_badge->display(maximum, minimum, score, position, m_style.style_settings.m_text, text("score"),
                         m_width, m_height, mode);
}

// Changes the look only; the owner's answer isn't touched here.
void zv_graphics_hotspot_item::reset()
{
    set_visual_state(QStringLiteral("normal"));
}

void zv_graphics_hotspot_item::show_selected_answer(bool selected)
{
    set_visual_state(selected ? QStringLiteral("down") : QStringLiteral("normal"));
}

// Both pointers are null in the preview, where the boxes are never made, so a caller must test
// them. The box for "not selected" comes first, as in link_up_marks_boxes.
QList<QDoubleSpinBox*> zv_graphics_hotspot_item::shortcut_mark_boxes() const
{
    return {m_not_selected_box, m_selected_box};
}
