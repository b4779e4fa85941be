/*
 * Holds the common behaviour of rectangle answer items: reading their stored geometry, building
 * the edit controls, showing them by selection, and passing result marks on. The constructor only
 * sets up the rectangle; build_common_controls adds the controls, all hidden, and set_selected
 * then leads through show_controls to decide which are seen. The visibility of the selection
 * outline also serves as the record of whether the item is selected when the advanced controls are
 * switched. Result marks are for the preview, so the methods that show them return at once in the
 * edit view.
 */
#include "zv_answer_box_item.h"

#include "zv_button_holder.h"
#include "zv_item_kit.h"
#include "zv_number_display.h"
#include "zv_numbers.h"
#include "zv_object.h"
#include "zv_result_marks.h"
#include "zv_score.h"
#include "zv_text_link.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsPixmapItem>

using namespace zv_item_kit;

namespace {
// The highest layer an item can have; the constructor brings stored values into 1 to 10.
constexpr int layers = 10;
// A floor for the shading setting, so the panel behind the controls stays visible: 0.2 becomes
// 0.5, while 0.8 is used as it is.
constexpr double least_shading = 0.5;
} // namespace

// Both Qt bases get a null parent, so nothing in Qt owns the item until it is put into a scene or
// under another item. The edit controls are not made here.
zv_answer_box_item::zv_answer_box_item(zv_object* owner, const QString& object_id, const QString& object_data,
                                       s_style style, int grid, const QString& settings, bool edit_view,
                                       bool read_only, const QString& family, int minimum_width,
                                       int default_width, int default_height)
    : QObject(nullptr), QGraphicsRectItem(nullptr),
      zv_item_base(this, owner, grid, edit_view, read_only, settings), m_minimum_width(minimum_width),
      m_family(family), m_style(std::move(style)), m_data(object_data)
{
    setData(0, object_id);
    m_left = zv_numbers::clamp_to_int(m_data.get_int(QStringLiteral("position.left")));
    m_top = zv_numbers::clamp_to_int(m_data.get_int(QStringLiteral("position.top")));
    // The minimum also applies to the default: with a minimum of 40, a stored or default width of
    // 25 becomes 40. Height is only kept at 1 or more here; minimum_height comes in when the item
    // is resized.
    m_width = qMax(minimum_width,
                   zv_numbers::clamp_to_int(m_data.get_int(QStringLiteral("position.width"), default_width)));
    m_height =
        qMax(1, zv_numbers::clamp_to_int(m_data.get_int(QStringLiteral("position.height"), default_height)));
    // Bounded while still a long long, so a huge stored number ends at 10 instead of wrapping in
    // the cast to int. A stored 0 becomes 1.
    m_layer = static_cast<int>(
        qBound(1LL, m_data.get_int(QStringLiteral("layer"), 1), static_cast<long long>(layers)));
    m_locked_state = zv_numbers::clamp_to_int(m_data.get_int(QStringLiteral("locked")));
    m_show_advanced = m_settings.get_int(QStringLiteral("show_advanced_controls")) == 1;
    m_show_text_links = m_settings.get_int(QStringLiteral("show_text_links")) == 1;
    m_text_link_target = m_data.get_string(QStringLiteral("text_link"));
    // The position is held by setPos and the rectangle starts at 0,0, so the item's own
    // coordinates measure directly from its top left corner. The sizing by mouse depends on this.
    setPos(m_left, m_top);
    setRect(0, 0, m_width, m_height);
    setZValue(m_layer);
    // Made after setRect because it copies the bounds. As a child it moves with the item and is
    // deleted with it.
    m_highlight = new QGraphicsRectItem(boundingRect(), this);
    m_highlight->hide();
    // A read-only edit view can still be selected, focused and hovered over, but takes no drops.
    // The preview gets none of this.
    if (m_edit_view) {
        setCursor(Qt::OpenHandCursor);
        setFlag(QGraphicsItem::ItemIsSelectable);
        setFlag(QGraphicsItem::ItemIsFocusable);
        setAcceptHoverEvents(true);
        if (!m_read_only)
            setAcceptDrops(true);
    }
}

// Looks up the class's own wording: family "ob_graphic_menu" and key "left" read the setting
// "ob_graphic_menu.left".
QString zv_answer_box_item::text(const char* key) const
{
    return m_settings.get_string(m_family + QLatin1Char('.') + QString::fromLatin1(key));
}

// Needs the geometry, layer and lock state the constructor has read, as the controls start from
// them. Until it has run, the control pointers are null, which is why other methods test them.
void zv_answer_box_item::build_common_controls(int results_menu_width)
{
    zv_object* owner = m_owner.data();
    const QString settings = m_settings.m_text;
    m_left_display =
        new zv_number_display(this, owner, text("left"), common_left, -25, 0, m_left, settings, m_read_only);
    m_top_display =
        new zv_number_display(this, owner, text("top"), common_top, 1, -15, m_top, settings, m_read_only);
    // The offset of 5 past the right edge, and past the bottom edge for the height, is repeated in
    // resize_rectangle; change both together, or the readouts jump at the first resize.
    m_width_display = new zv_number_display(this, owner, text("width"), common_width, m_width + 5, 0, m_width,
                                            settings, m_read_only);
    m_height_display = new zv_number_display(this, owner, text("height"), common_height, 0, m_height + 5,
                                             m_height, settings, m_read_only);
    for (QGraphicsItem* readout :
         {static_cast<QGraphicsItem*>(m_left_display), static_cast<QGraphicsItem*>(m_top_display),
          static_cast<QGraphicsItem*>(m_width_display), static_cast<QGraphicsItem*>(m_height_display)})
        readout->hide();

    m_layer_menu = layer_menu(m_settings, m_family, m_layer);
    m_layer_holder = new zv_button_holder(this, m_layer_menu, nullptr, 0, 0, 1.0, 101);
    m_lock_box = small_box(text("lock"), m_locked_state);
    m_lock_holder = new zv_button_holder(this, m_lock_box, nullptr, 0, 30, 1.0, 100);
    m_results_text_menu = small_menu(20);
    m_results_text_menu->resize(results_menu_width, m_results_text_menu->sizeHint().height());
    m_results_text_holder = new zv_button_holder(this, m_results_text_menu, nullptr, 0, 0, 1.0, 100);
    for (zv_button_holder* holder :
         {m_layer_holder.data(), m_lock_holder.data(), m_results_text_holder.data()})
        holder->hide();
    const QRectF bounds = boundingRect();
    m_selection_outline = selection_frame(this, bounds);
    const double shading = m_settings.get_double(QStringLiteral("shading_opacity"));
    m_shading = control_background(this, bounds, qMax(least_shading, shading));
    // Read-only controls are still made, so they can show their values, but they are disabled and
    // never linked to the owner.
    if (m_read_only) {
        for (QWidget* widget :
             {static_cast<QWidget*>(m_layer_menu.data()), static_cast<QWidget*>(m_lock_box.data()),
              static_cast<QWidget*>(m_results_text_menu.data())})
            widget->setEnabled(false);
    } else if (owner) {
        // Linked after the controls have been made with their stored values, so setting those up
        // is not reported as an edit.
        owner->link_up_layer_menu(m_layer_menu);
        owner->link_up_lock_box(m_lock_box);
        owner->link_up_results_text_menu(m_results_text_menu);
    }
}

void zv_answer_box_item::set_selected(bool selected, bool current)
{
    if (!m_owner)
        return;
    illuminate(false, highlight_default);
    // Called each time the item becomes current, so an override has to return early once its area
    // exists. It comes before show_controls, which shows the marks holder.
    if (current)
        create_marks_area();
    apply_selection(selected, current, {m_left_display, m_top_display, m_width_display, m_height_display});
    show_controls(selected, current);
}

// Selected alone, as with several items at once, shows the outline and the results-text menu;
// being current adds the marks, layer and lock controls and the shading. While controls are
// hidden, a call to show them is dropped, but a call to hide them still goes through.
void zv_answer_box_item::show_controls(bool selected, bool current)
{
    if (m_controls_hidden && selected)
        return;
    set_visible(m_marks_holder, selected && current);
    show_class_controls(selected, current);
    if (m_show_advanced) {
        set_visible(m_results_text_holder, selected);
        set_visible(m_layer_holder, selected && current);
        set_visible(m_lock_holder, selected && current);
    }
    set_visible(m_selection_outline, selected);
    set_visible(m_shading, current);
    // The link handle works the other way round: it is shown while the item is not selected.
    show_text_link(m_show_text_links && !selected);
}

void zv_answer_box_item::update_object_list(const QList<QPointer<zv_object>>& objects)
{
    if (m_text_link_handle)
        m_text_link_handle->update_object_list(objects);
}

void zv_answer_box_item::show_text_link(bool show)
{
    set_visible(m_text_link_handle, show);
}

void zv_answer_box_item::set_show_advanced(int show)
{
    m_show_advanced = show == 1;
    // The flag is already stored by now, so an item whose controls are not built yet follows it
    // when they are first shown.
    if (!m_layer_holder || !m_lock_holder || !m_selection_outline || !m_results_text_holder)
        return;
    if (!m_show_advanced) {
        m_layer_holder->hide();
        m_lock_holder->hide();
        m_results_text_holder->hide();
    } else if (m_selection_outline->isVisible()) {
        m_layer_holder->show();
        m_lock_holder->show();
        m_results_text_holder->show();
    }
    position_edit_controls();
}

// Takes the selection from the owner, so turning links on does not show the handle of a selected
// item.
void zv_answer_box_item::set_show_text_links(int show)
{
    if (!m_owner)
        return;
    m_show_text_links = show == 1;
    show_text_link(m_show_text_links && !m_owner->m_selected);
}

// Null before build_common_controls has run and after the widget is deleted, so callers must test
// it.
QComboBox* zv_answer_box_item::results_text_menu()
{
    return m_results_text_menu;
}

void zv_answer_box_item::show_tick_cross(QString name)
{
    if (m_edit_view)
        return;
    zv_result_marks::show_tick_cross(this, tick_cross_item, name, m_style, m_settings, m_family);
}

void zv_answer_box_item::display_percentage(QString text)
{
    if (m_edit_view)
        return;
    // Placed 5 beyond the right edge and 10 above the top, using the bounds at the time of the
    // call.
    zv_result_marks::display_percentage(this, percentage_text, percentage_shade,
                                        QPointF(boundingRect().width() + 5, -10), text, m_style);
}

void zv_answer_box_item::display_score(int maximum, int minimum, int mark, int percent, e_show_ps mode)
{
    if (m_edit_view)
        return;
    zv_result_marks::display_score(this, score_badge, maximum, minimum, mark, percent, m_style, m_settings,
                                   m_family, m_width, m_height, mode);
}

// Needs no edit-view test: the show methods return early there and leave the four pointers null.
void zv_answer_box_item::hide_result_marks()
{
    zv_result_marks::hide_all(tick_cross_item, percentage_text, percentage_shade, score_badge);
}

// Hides the tick or cross alone; a percentage or score on show stays.
void zv_answer_box_item::hide_tick_cross()
{
    if (tick_cross_item)
        tick_cross_item->hide();
}
