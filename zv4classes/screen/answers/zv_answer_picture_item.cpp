/*
 * Builds an answer item from a main pixmap and overlay children, with controls in the edit view
 * and result marks in the preview. The constructor reads position, style and layer, builds the
 * controls, then runs update_style, which fills the style menu and loads stock pictures; a custom
 * set comes in through change_image. Loading a complete set ends in position_edit_controls, which
 * refits highlight, outline and control background to the new size. The style menu guard is shared
 * with the loading methods and keeps menu changes made by code from counting as the author's
 * choice.
 */
#include "zv_answer_picture_item.h"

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

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPen>

using namespace zv_item_kit;

namespace {
constexpr double least_shading = 0.5;
constexpr int tick_cross_z = 3;
constexpr int mark_range = 9999;
} // namespace

zv_answer_picture_item::zv_answer_picture_item(zv_object* owner, const QString& object_id,
                                               const QString& object_data, s_style style, int grid,
                                               const QString& settings, bool edit_view, bool read_only,
                                               s_picture_item_kind kind)
    : QObject(nullptr), QGraphicsPixmapItem(nullptr),
      zv_item_base(this, owner, grid, edit_view, read_only, settings), m_kind(std::move(kind)),
      m_style(std::move(style))
{
    // The item's own pixmap is picture 1, so a kind with 3 pictures gets two overlays, at indexes
    // 0 and 1. A z value absent from the kind's list falls back to 1.0. The overlays start hidden,
    // and show_pictures later sets their pixmaps without changing their visibility.
    for (int picture = 2; picture <= m_kind.pictures; ++picture) {
        auto* layer = new QGraphicsPixmapItem(this);
        layer->setZValue(m_kind.overlay_z.value(picture - 2, 1.0));
        // Presses and hovers belong to the item beneath, which tells the halves and states apart.
        layer->setAcceptedMouseButtons(Qt::NoButton);
        layer->setAcceptHoverEvents(false);
        layer->hide();
        m_overlays.append(layer);
    }
    // The edit view has no tick or cross, so tick_cross_item stays null there and the code that
    // uses it must allow for that.
    if (!m_edit_view) {
        tick_cross_item = zv_result_marks::make_tick_cross(this, false);
        tick_cross_item->setZValue(tick_cross_z);
    }
    const zv_string data(object_data);
    // The setting can raise the opacity but not take it below the floor: 0.2 becomes 0.5, while
    // 0.8 stays 0.8.
    m_shading_opacity = qMax(least_shading, m_settings.get_double(QStringLiteral("shading_opacity")));
    setData(0, object_id);
    m_left = zv_numbers::clamp_to_int(data.get_int(QStringLiteral("position.left")));
    m_top = zv_numbers::clamp_to_int(data.get_int(QStringLiteral("position.top")));
    m_show_advanced = m_settings.get_int(QStringLiteral("show_advanced_controls")) == 1;
    m_show_text_links = m_settings.get_int(QStringLiteral("show_text_links")) == 1;
    m_current_style = zv_numbers::clamp_to_int(data.get_int(QStringLiteral("style")));
    m_text_link_target = data.get_string(QStringLiteral("text_link"));
    setPos(m_left, m_top);
    // The layer defaults to 1 and has to be read before build_edit_controls, which hands it to the
    // layer menu.
    m_layer = zv_numbers::clamp_to_int(data.get_int(QStringLiteral("layer"), 1));
    setZValue(m_layer);
    // The controls must exist before update_style runs below, because that call fills the style
    // menu; in the other order the menu would stay empty until the next style update.
    if (m_edit_view)
        build_edit_controls(data);
    else
        setAcceptHoverEvents(true);
    // Made before the first pictures load, so its rectangle may be empty here;
    // position_edit_controls resizes it once a picture is in place.
    m_highlight = new QGraphicsRectItem(boundingRect(), this);
    m_highlight->setPen(QPen(Qt::red, 3, Qt::SolidLine));
    if (m_shading_opacity < 1.0)
        m_highlight->setOpacity(m_shading_opacity);
    // With this flag the highlight keeps its own opacity even when the item itself is faded.
    if (m_kind.highlight_ignores_opacity)
        m_highlight->setFlag(QGraphicsItem::ItemIgnoresParentOpacity);
    m_highlight->hide();
    update_style(m_style);
    // For the custom style, update_style leaves the pictures alone, so they are read from the
    // object data here. Object data with too short an image value leaves the item without a
    // picture.
    if (m_current_style == custom_style)
        change_image(data.get_string(QStringLiteral("image")));
    m_style_menu_guard = false;
}

QString zv_answer_picture_item::text(const QString& name) const
{
    return m_settings.get_string(m_kind.family + QLatin1Char('.') + name);
}

// Builds the edit view's child controls, hides the holders, and connects the inputs to the owner
// last. The initial values are therefore set before the owner is linked to the inputs. The style
// menu is still empty at the end; update_style fills it.
void zv_answer_picture_item::build_edit_controls(const zv_string& data)
{
    zv_object* owner = m_owner.data();
    setCursor(Qt::OpenHandCursor);
    setFlag(QGraphicsItem::ItemIsSelectable);
    setFlag(QGraphicsItem::ItemIsFocusable);
    setAcceptHoverEvents(true);
    // Makes the whole rectangle respond to the mouse; the default shape would let presses fall
    // through the transparent parts of the picture.
    setShapeMode(QGraphicsPixmapItem::BoundingRectShape);
    const QString settings = m_settings.m_text;
    m_left_display = new zv_number_display(this, owner, text(QStringLiteral("left")), common_left, -25, 0,
                                           m_left, settings, m_read_only);
    m_top_display = new zv_number_display(this, owner, text(QStringLiteral("top")), common_top, 1, -15, m_top,
                                          settings, m_read_only);
    m_left_display->hide();
    m_top_display->hide();

    m_style_menu = small_menu(3);
    m_style_holder = new zv_button_holder(this, m_style_menu, nullptr, 0, 0, 1.0, 99);
    m_marks_frame = new QFrame;
    zv_rows_panel::see_through(m_marks_frame);
    auto* grid = new QGridLayout(m_marks_frame);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    // Row n of the frame, entry n of the kind's marks and entry n of m_mark_boxes belong together.
    // mark_box and refresh_data rely on this shared order.
    for (int row = 0; row < m_kind.marks.size(); ++row) {
        auto* label = new QLabel(text(m_kind.marks[row].second));
        label->setAttribute(Qt::WA_MacSmallSize);
        grid->addWidget(label, row, 0, Qt::AlignRight);
        auto* box = new QDoubleSpinBox;
        box->setAttribute(Qt::WA_MacSmallSize);
        box->setRange(-mark_range, mark_range);
        zv_input_kit::locale_numbers(box);
        // Marks are stored as whole hundredths: 150 shows as 1.5 and -25 as -0.25. The spin box
        // limits what lies outside its range, so a stored 1000000 shows as 9999.
        box->setValue(static_cast<double>(data.get_int(m_kind.marks[row].first)) / 100.0);
        grid->addWidget(box, row, 1);
        m_mark_boxes.append(box);
    }
    m_marks_holder = new zv_button_holder(this, m_marks_frame, nullptr, 55, 20, 1.0, 99);
    m_marks_holder->resize(100, 50);
    m_layer_menu = layer_menu(m_settings, m_kind.family, m_layer);
    m_layer_holder = new zv_button_holder(this, m_layer_menu, nullptr, 55, 20, 1.0, 101);
    m_results_text_menu = small_menu(10);
    m_results_text_menu->resize(160, m_results_text_menu->height());
    m_results_text_holder = new zv_button_holder(this, m_results_text_menu, nullptr, 0, 0, 1.0, 101);
    m_lock_box = small_box(text(QStringLiteral("lock")),
                           zv_numbers::clamp_to_int(data.get_int(QStringLiteral("locked"))));
    m_lock_holder = new zv_button_holder(this, m_lock_box, nullptr, 55, 50, 1.0, 100);
    // Everything starts hidden because the item is not selected yet; show_controls brings the
    // holders up.
    for (zv_button_holder* holder : {m_style_holder.data(), m_marks_holder.data(), m_layer_holder.data(),
                                     m_results_text_holder.data(), m_lock_holder.data()})
        holder->hide();
    m_text_link_handle = make_text_link(this, m_text_link_target, m_show_text_links);

    const QRectF bounds = boundingRect();
    m_outline = selection_frame(this, bounds);
    m_shading = control_background(this, bounds.adjusted(-32, -20, 20, 20), m_shading_opacity);

    QList<QWidget*> inputs{m_style_menu, m_layer_menu, m_results_text_menu, m_lock_box};
    for (const QPointer<QDoubleSpinBox>& box : qAsConst(m_mark_boxes))
        inputs << box;
    // A read-only view shows the values but disables the inputs, and it returns before any of them
    // is linked to the owner.
    if (m_read_only) {
        for (QWidget* input : inputs)
            input->setDisabled(true);
        return;
    }
    if (!owner)
        return;
    owner->link_up_menu(m_style_menu);
    owner->link_up_layer_menu(m_layer_menu);
    owner->link_up_results_text_menu(m_results_text_menu);
    owner->link_up_lock_box(m_lock_box);
    QDoubleSpinBox* not_selected = mark_box(QStringLiteral("mark_if_not_selected"));
    // The number of mark boxes decides which form of the link is used: two for selected and not
    // selected, three when true and false are marked apart. With another number no mark box is
    // linked.
    if (m_mark_boxes.size() == 2)
        owner->link_up_marks_boxes(not_selected, mark_box(QStringLiteral("mark_if_selected")));
    else if (m_mark_boxes.size() == 3)
        owner->link_up_marks_boxes(not_selected, mark_box(QStringLiteral("mark_if_true_selected")),
                                   mark_box(QStringLiteral("mark_if_false_selected")));
}

// Finds the box through the row of its key in the kind's marks. The result is null for a key the
// kind does not have, and also in the preview, where no boxes were built.
QDoubleSpinBox* zv_answer_picture_item::mark_box(const QString& key) const
{
    for (int row = 0; row < m_kind.marks.size(); ++row) {
        if (m_kind.marks[row].first == key)
            return m_mark_boxes.value(row);
    }
    return nullptr;
}

QComboBox* zv_answer_picture_item::results_text_menu()
{
    return m_results_text_menu;
}

// Passes the list on to the text link handle, which exists in the edit view alone; in the preview
// the call does nothing.
void zv_answer_picture_item::update_object_list(const QList<QPointer<zv_object>>& objects)
{
    if (m_text_link_handle)
        m_text_link_handle->update_object_list(objects);
}

// Picture 2 is at index 0, so picture 1 gives index -1 and, like a number past the last overlay,
// returns null.
QGraphicsPixmapItem* zv_answer_picture_item::overlay(int picture) const
{
    return m_overlays.value(picture - 2, nullptr);
}

// Takes over a style set, rebuilds the style menu from it and reloads the stock pictures. The
// guard is up throughout, since clearing and filling the combo box changes its current index,
// which style_menu_changed would otherwise treat as a choice by the author. The constructor also
// passes m_style itself, which makes the assignment a self-assignment.
void zv_answer_picture_item::update_style(const s_style& style)
{
    m_style = style;
    m_style_menu_guard = true;
    if (m_style_menu)
        m_style_menu->clear();
    int last_style = -1;
    for (int number = 0; number < stock_styles; ++number) {
        const zv_string entry(
            m_style.style_settings.get_string(QStringLiteral("button_styles.bs") + QString::number(number)));
        // Stock styles must be numbered without gaps: the first empty entry ends the list, so with
        // bs0, bs1 and bs3 defined only the first two are offered.
        if (entry.m_text.isEmpty())
            break;
        last_style = number;
        if (m_style_menu)
            m_style_menu->addItem(entry.get_string(QStringLiteral("name")));
    }
    if (m_style_menu) {
        // The custom option goes in last, after the stock styles, so a stock style's menu index
        // equals its number. The other methods find the custom entry as count() - 1.
        m_style_menu->addItem(text(QStringLiteral("custom_option")));
        fit_to_entries(m_style_menu);
    }
    // A style number that the new set lacks falls back to style 0: with styles 0 to 3 present, 7
    // becomes 0. The custom style, 100, is exempt because its pictures do not come from the set.
    if (m_current_style != custom_style && m_current_style > last_style)
        m_current_style = 0;
    if (m_style_menu) {
        const int custom_entry = m_style_menu->count() - 1;
        if (m_current_style == custom_style)
            m_style_menu->setCurrentIndex(custom_entry);
        else if (m_current_style < custom_entry)
            m_style_menu->setCurrentIndex(m_current_style);
    }
    display_button_image();
    m_style_menu_guard = false;
}

// Brings the item into line with a changed data value. Keys other than the image, the text link
// and the kind's marks are ignored. An image value replaces the pictures but leaves
// m_current_style as it is.
void zv_answer_picture_item::refresh_data(const QString& key, const zv_string& data)
{
    if (key == QLatin1String("image")) {
        change_image(data.get_string(key));
        return;
    }
    if (key == QLatin1String("text_link")) {
        follow_text_link(m_text_link_handle, m_text_link_target, data.get_string(key));
        return;
    }
    for (int row = 0; row < m_kind.marks.size(); ++row) {
        QDoubleSpinBox* box = m_mark_boxes.value(row);
        // The same conversion from hundredths as in build_edit_controls; the two must stay alike.
        if (box && key == m_kind.marks[row].first)
            box->setValue(static_cast<double>(data.get_int(key)) / 100.0);
    }
}

void zv_answer_picture_item::set_selected(bool selected, bool current)
{
    if (!m_owner)
        return;
    apply_selection(selected, current, {m_left_display, m_top_display});
    show_controls(selected, current);
}

// Style, marks, layer and lock controls need the item to be both selected and current, while the
// results text menu and the outline need selection alone. The text link handle works the other way
// round and shows while the item is not selected.
void zv_answer_picture_item::show_controls(bool selected, bool current)
{
    // While the controls are held hidden, a request to show them is dropped, but a call with
    // selected false still goes through and hides them.
    if (m_controls_hidden && selected)
        return;
    const bool both = selected && current;
    set_visible(m_style_holder, both);
    set_visible(m_marks_holder, both);
    if (m_show_advanced) {
        set_visible(m_layer_holder, both);
        set_visible(m_lock_holder, both);
        set_visible(m_results_text_holder, selected);
    }
    set_visible(m_outline, selected);
    set_visible(m_shading, current);
    set_visible(m_text_link_handle, m_show_text_links && !selected);
}

void zv_answer_picture_item::set_show_advanced(int show)
{
    m_show_advanced = show == 1;
    if (!m_layer_holder || !m_lock_holder || !m_results_text_holder)
        return;
    // The outline is shown exactly when show_controls was last told the item is selected, so its
    // visibility stands in for the selection here.
    for (zv_button_holder* holder :
         {m_layer_holder.data(), m_lock_holder.data(), m_results_text_holder.data()})
        holder->setVisible(m_show_advanced && m_outline && m_outline->isVisible());
    position_edit_controls();
}

void zv_answer_picture_item::set_show_text_links(int show)
{
    if (!m_owner)
        return;
    m_show_text_links = show == 1;
    set_visible(m_text_link_handle, m_show_text_links && !m_owner->m_selected);
}

// Refits everything that depends on the picture's size, so it has to run after each change of the
// main picture. The highlight comes before the early return because the preview needs it too.
void zv_answer_picture_item::position_edit_controls()
{
    const QRectF bounds = boundingRect();
    if (m_highlight)
        m_highlight->setRect(bounds);
    if (!m_edit_view || !m_outline || !m_style_holder)
        return;
    m_outline->setRect(bounds);
    const int picture_width = m_main_picture.width();
    const int bottom = qRound(bounds.y()) + qRound(bounds.height());
    if (m_text_link_handle)
        m_text_link_handle->setPosition(picture_width - 8, bottom + 1);
    // The margins around the item for the shading start at 20; layout_controls takes them by
    // reference and may change them to make room for the controls it places.
    int right_extent = 20;
    int bottom_extent = 20;
    layout_controls(bounds, right_extent, bottom_extent);
    fit_control_background(m_shading, bounds, right_extent, bottom_extent);
}

void zv_answer_picture_item::show_tick_cross(QString name)
{
    if (m_edit_view)
        return;
    zv_result_marks::show_tick_cross(this, tick_cross_item, name, m_style, m_settings, m_kind.family);
}

void zv_answer_picture_item::display_percentage(QString text)
{
    if (m_edit_view)
        return;
    // The text starts 5 to the right of the picture and 5 above its top edge: a picture 120 wide
    // gives (125, -5).
    zv_result_marks::display_percentage(this, percentage_text, percentage_shade,
                                        QPointF(m_main_picture.width() + 5, -5), text, m_style);
}

void zv_answer_picture_item::display_score(int maximum, int minimum, int score, int position, e_show_ps mode)
{
    if (m_edit_view)
        return;
    // The badge is made when the first score is shown, so an item that never shows one has none.
    if (!score_badge)
        score_badge = new zv_score(this, false);
    score_badge->display(maximum, minimum, score, position, m_style.style_settings.m_text,
                         text(QStringLiteral("score")), m_main_picture.width(), m_main_picture.height(),
                         mode);
}

void zv_answer_picture_item::hide_result_marks()
{
    zv_result_marks::hide_all(tick_cross_item, percentage_text, percentage_shade, score_badge);
}

void zv_answer_picture_item::hide_tick_cross()
{
    if (tick_cross_item)
        tick_cross_item->hide();
}

// The order is fixed by the keys and does not follow the rows of the frame. When there are no
// boxes, as in the preview, the list holds two null pointers, so callers must test the entries.
QList<QDoubleSpinBox*> zv_answer_picture_item::shortcut_mark_boxes() const
{
    if (m_mark_boxes.size() == 3)
        return {mark_box(QStringLiteral("mark_if_not_selected")),
                mark_box(QStringLiteral("mark_if_true_selected")),
                mark_box(QStringLiteral("mark_if_false_selected"))};
    return {mark_box(QStringLiteral("mark_if_not_selected")), mark_box(QStringLiteral("mark_if_selected"))};
}
