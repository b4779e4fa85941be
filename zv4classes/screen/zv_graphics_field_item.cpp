/*
 * Builds and runs the scene item for a field answer in one of two forms, fixed in the constructor
 * by the edit flag: a rectangle with readouts, menus and a lock box, or a line edit. Widgets of
 * the other form stay null, so shared methods test pointers or the flag before acting. Size,
 * place, layer and lock start from the stored data and later change through the setters and
 * refresh_data. Layout and visibility are separate: position_edit_controls places controls from
 * the current rectangle, which must be set first, while show_controls decides which are seen.
 */
#include "zv_graphics_field_item.h"

#include "zv_button_holder.h"
#include "zv_field_types.h"
#include "zv_item_kit.h"
#include "zv_number_display.h"
#include "zv_numbers.h"
#include "zv_object.h"
#include "zv_result_marks.h"

#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFont>
#include <QGraphicsPixmapItem>
#include <QLineEdit>
#include <QPen>

using namespace zv_item_kit;

namespace {
constexpr int layers = 10;
constexpr int advanced_menu_minimum = 160;
constexpr int visible_entries = 10;
constexpr int name_pixel_size = 14;
// Floor for the opacity from the settings, so a stored 0.2 is used as 0.5.
constexpr double lowest_shading = 0.5;
constexpr int highlight_width = 3;
const QString family = QStringLiteral("ob_graphic_field");
} // namespace

// The order matters: geometry and flags are read first because the build steps size widgets from
// them, then come the highlight outline, the style and, when editing, the link-up and a first
// layout.
zv_graphics_field_item::zv_graphics_field_item(zv_object* owner, QString object_id, QString object_data,
                                               s_style style, int grid, QString settings, bool edit_view,
                                               bool read_only)
    : QObject(nullptr), QGraphicsRectItem(nullptr), zv_item_base(owner, grid, edit_view, read_only),
      m_settings(settings), m_data(object_data), m_style(std::move(style))
{
    if (m_edit_view && !m_read_only)
        setAcceptDrops(true);
    m_shading_opacity = qMax(lowest_shading, m_settings.get_double(QStringLiteral("shading_opacity")));
    setData(0, object_id);
    m_height = zv_numbers::clamp_to_int(m_data.get_int(QStringLiteral("position.height"), 100));
    // Only values under the minimum change: a stored width of 40 becomes 60.
    m_width =
        qMax(minimum_width, zv_numbers::clamp_to_int(m_data.get_int(QStringLiteral("position.width"), 100)));
    m_left = zv_numbers::clamp_to_int(m_data.get_int(QStringLiteral("position.left")));
    m_top = zv_numbers::clamp_to_int(m_data.get_int(QStringLiteral("position.top")));
    m_show_advanced = m_settings.get_int(QStringLiteral("show_advanced_controls")) == 1;
    // The place is held by the item's position and the rectangle starts at 0, 0, so child controls
    // use offsets from the item's own corner.
    setPos(m_left, m_top);
    setRect(0, 0, m_width, m_height);
    // The stored layer as it stands: one outside 1 to 10 leaves the layer menu without an entry.
    m_layer = zv_numbers::clamp_to_int(m_data.get_int(QStringLiteral("layer"), 1));
    m_show_text_links = m_settings.get_int(QStringLiteral("show_text_links")) == 1;
    m_text_link_target = m_data.get_string(QStringLiteral("text_link"));
    m_locked_state = zv_numbers::clamp_to_int(m_data.get_int(QStringLiteral("locked")));
    setZValue(m_layer);

    if (m_edit_view)
        build_edit_controls();
    else
        build_preview();

    m_highlight_outline = new QGraphicsRectItem(boundingRect(), this);
    m_highlight_outline->setPen(QPen(Qt::red, highlight_width, Qt::SolidLine));
    if (m_shading_opacity < 1.0)
        m_highlight_outline->setOpacity(m_shading_opacity);
    // The highlight keeps its own opacity instead of being multiplied by the item's, so it stays
    // visible on a faded item.
    m_highlight_outline->setFlag(QGraphicsItem::ItemIgnoresParentOpacity);
    m_highlight_outline->hide();
    // Must follow the build step, since update_style tells the two forms apart by whether the
    // entry box exists.
    update_style(m_style);

    if (!m_edit_view)
        return;
    // A read-only editing view still shows its menus and lock box, but disabled and not linked to
    // the owner.
    if (m_read_only) {
        for (QWidget* widget :
             {static_cast<QWidget*>(m_layer_menu.data()), static_cast<QWidget*>(m_lock_box.data()),
              static_cast<QWidget*>(m_results_text_menu.data()),
              static_cast<QWidget*>(m_field_type_menu.data())})
            widget->setEnabled(false);
    } else if (m_owner) {
        m_owner->link_up_layer_menu(m_layer_menu);
        m_owner->link_up_lock_box(m_lock_box);
        // Filled before it is linked up, so the filling is over when the owner starts to follow
        // the menu.
        m_owner->fill_results_text_menu(m_results_text_menu);
        m_owner->link_up_results_text_menu(m_results_text_menu);
        m_owner->link_up_field_type_menu(m_field_type_menu);
    }
    position_edit_controls();
}

zv_graphics_field_item::~zv_graphics_field_item() = default;

// Prefixes the key with the family name: "lock" is looked up as "ob_graphic_field.lock".
QString zv_graphics_field_item::text(const char* key) const
{
    return m_settings.get_string(family + QLatin1Char('.') + QString::fromLatin1(key));
}

// With advanced controls on, a 100 wide item gets 160 wide menus and a 200 wide one keeps 200;
// with them off the item's width is used as it is.
int zv_graphics_field_item::menu_width() const
{
    return m_show_advanced ? qMax(m_width, advanced_menu_minimum) : m_width;
}

// Controls get provisional places here; the two menus at 0, 0 rely on the later
// position_edit_controls call to move them below the item.
void zv_graphics_field_item::build_edit_controls()
{
    setCursor(Qt::OpenHandCursor);
    setFlag(QGraphicsItem::ItemIsSelectable);
    setFlag(QGraphicsItem::ItemIsFocusable);
    setAcceptHoverEvents(true);
    zv_object* owner = m_owner.data();
    const QString settings = m_settings.m_text;
    m_left_display =
        new zv_number_display(this, owner, text("left"), common_left, -25, 0, m_left, settings, m_read_only);
    m_top_display =
        new zv_number_display(this, owner, text("top"), common_top, 1, -15, m_top, settings, m_read_only);
    m_width_display = new zv_number_display(this, owner, text("width"), common_width, m_width + 5, 0, m_width,
                                            settings, m_read_only);
    m_height_display = new zv_number_display(this, owner, text("height"), common_height, 1, m_height + 5,
                                             m_height, settings, m_read_only);
    m_name_label = new QGraphicsSimpleTextItem(
        text("name") + QLatin1Char(' ') + m_data.get_string(QStringLiteral("object_number")), this);
    QFont font = m_name_label->font();
    font.setPixelSize(name_pixel_size);
    m_name_label->setFont(font);
    m_name_label->setPos(4, 2);

    m_layer_menu = layer_menu(m_settings, family, m_layer);
    m_layer_holder = new zv_button_holder(this, m_layer_menu, nullptr, m_width + 5, 20, 1.0, 101);
    m_results_text_menu = small_menu(visible_entries);
    m_results_text_holder = new zv_button_holder(this, m_results_text_menu, nullptr, 0, 0, 1.0, 101);
    m_results_text_menu->resize(menu_width(), m_results_text_menu->sizeHint().height());
    m_field_type_menu = small_menu(visible_entries);
    // An entry's index is the stored "field_type" number, so reordering menu_keys would change the
    // meaning of saved data.
    for (const QString& key : zv_field_types::menu_keys())
        m_field_type_menu->addItem(m_settings.get_string(key));
    m_field_type_menu->setCurrentIndex(
        zv_numbers::clamp_to_int(m_data.get_int(QStringLiteral("field_type"))));
    m_field_type_holder = new zv_button_holder(this, m_field_type_menu, nullptr, 0, 0, 1.0, 102);
    m_field_type_menu->resize(menu_width(), m_field_type_menu->sizeHint().height());
    m_lock_box = small_box(text("lock"), m_locked_state);
    m_lock_holder = new zv_button_holder(this, m_lock_box, nullptr, m_width + 5, 50, 1.0, 100);
    // The holders start hidden and appear when show_controls finds the item selected.
    for (zv_button_holder* holder : {m_layer_holder.data(), m_results_text_holder.data(),
                                     m_field_type_holder.data(), m_lock_holder.data()})
        holder->hide();
    const QRectF bounds = boundingRect();
    m_selection_outline = selection_frame(this, bounds);
    // The wider margin on the left takes in the left readout, which sits at -25.
    m_shading = control_background(this, bounds.adjusted(-32, -20, 20, 20), m_shading_opacity);
}

// The entry box must exist before populate_field and apply_validator, which work on it. With no
// brush or pen, the rectangle itself draws nothing and its bounds match the width and height
// exactly.
void zv_graphics_field_item::build_preview()
{
    setAcceptHoverEvents(true);
    setBrush(Qt::NoBrush);
    setPen(Qt::NoPen);
    tick_cross_item = zv_result_marks::make_tick_cross(this, true);
    m_entry_box = new QLineEdit;
    m_entry_box->setAttribute(Qt::WA_MacSmallSize);
    // The limit also cuts text set from code, so an answer put in by show_answer is shortened to
    // it.
    m_entry_box->setMaxLength(zv_field_types::entry_length);
    m_entry_holder = new zv_button_holder(this, m_entry_box, nullptr, 0, 0, 1.0, 1);
    m_entry_box->resize(m_width, m_height);
    populate_field(m_data.get_string(QStringLiteral("marks_array")));
    zv_field_types::apply_validator(m_entry_box,
                                    zv_numbers::clamp_to_int(m_data.get_int(QStringLiteral("field_type"))));
}

// In the preview the look comes from a style sheet on the entry box and the rectangle stays
// undrawn. When editing, the colours are stored without the leading hash, so "ff0000" becomes
// "#ff0000" before QColor reads it.
void zv_graphics_field_item::update_style(const s_style& style)
{
    m_style = style;
    if (m_entry_box) {
        m_entry_box->setStyleSheet(m_style.style_settings.get_string(QStringLiteral("editor_css")));
        return;
    }
    const zv_string& settings = m_style.style_settings;
    setPen(QPen(
        QColor(QLatin1Char('#') + settings.get_string(QStringLiteral("menu_edit_style.border_colour")))));
    setBrush(QBrush(
        QColor(QLatin1Char('#') + settings.get_string(QStringLiteral("menu_edit_style.background_colour"))),
        Qt::SolidPattern));
}

// Brings one changed value from the data into the widgets; a key not listed here is ignored.
void zv_graphics_field_item::refresh_data(const QString& key, const zv_string& data)
{
    // Marks are stored in hundredths, so 150 shows as 1.5. A box that has not been made is
    // skipped.
    const auto box_value = [&](QDoubleSpinBox* box) {
        if (box)
            box->setValue(data.get_double(key) / 100.0);
    };
    if (key == QLatin1String("marks_array")) {
        populate_field(data.get_string(key));
    } else if (key == QLatin1String("field_type")) {
        const int type = zv_numbers::clamp_to_int(data.get_int(key));
        if (m_field_type_menu)
            m_field_type_menu->setCurrentIndex(type);
        // Undo and the station's changes bring the validator along with the type.
        zv_field_types::apply_validator(m_entry_box, type);
    } else if (key == QLatin1String("mark_if_not_selected")) {
        box_value(m_not_selected_box);
    } else if (key == QLatin1String("mark_if_unmatched")) {
        box_value(m_unmatched_box);
    }
}

void zv_graphics_field_item::set_selected(bool selected, bool current)
{
    if (!m_owner)
        return;
    illuminate(false, highlight_default);
    // The marks area has to exist before show_controls runs, or there would be no holder to reveal
    // on first selection.
    if (current)
        create_marks_area();
    apply_selection(selected, current, {m_left_display, m_top_display, m_width_display, m_height_display});
    show_controls(selected, current);
}

// An item that is selected but not current keeps its outline and, with advanced controls on, its
// results text menu; the marks area, type, layer and lock controls are for the current item only.
void zv_graphics_field_item::show_controls(bool selected, bool current)
{
    // The hidden flag blocks showing only; a call with selected false still goes through, which
    // hide_controls depends on.
    if (m_controls_hidden && selected)
        return;
    set_visible(m_marks_holder, selected && current);
    set_visible(m_field_type_holder, selected && current);
    if (m_show_advanced) {
        set_visible(m_results_text_holder, selected);
        set_visible(m_layer_holder, selected && current);
        set_visible(m_lock_holder, selected && current);
    }
    set_visible(m_selection_outline, selected);
    set_visible(m_shading, current);
}

void zv_graphics_field_item::hide_controls(bool hide)
{
    // Set before show_controls is called below, because that method returns early for a selected
    // item while the flag is still on.
    m_controls_hidden = hide;
    if (!m_owner)
        return;
    const QList<QGraphicsItem*> readouts{m_left_display, m_top_display, m_width_display, m_height_display};
    if (hide) {
        show_controls(false, false);
        for (QGraphicsItem* readout : readouts)
            set_visible(readout, false);
    } else if (m_owner->m_selected) {
        // The item comes back as selected but not current, so the marks area and type menu wait
        // for a call that passes current as true.
        show_controls(true, false);
        for (QGraphicsItem* readout : readouts)
            set_visible(readout, true);
    }
}

// Only the value 1 turns the advanced controls on. The preview has none of these holders, so there
// the flag is stored and nothing else happens.
void zv_graphics_field_item::set_show_advanced(int show)
{
    m_show_advanced = show == 1;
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
    // Needed because the flag decides which controls count towards the column positions and the
    // background's extent.
    position_edit_controls();
}

void zv_graphics_field_item::illuminate(bool on, e_highlight_type type)
{
    if (!m_highlight_outline)
        return;
    m_highlight_outline->setPen(highlight_pen(type));
    m_highlight_outline->setVisible(on);
}

// Lays out two runs of controls: the marks area, layer menu and lock box to the right, the type
// and results text menus below. Each is placed from the edge of the one before, so the order of
// steps matters. The preview only has its highlight outline refitted.
void zv_graphics_field_item::position_edit_controls()
{
    const QRectF bounds = boundingRect();
    if (m_highlight_outline)
        m_highlight_outline->setRect(bounds);
    if (!m_edit_view || !m_selection_outline)
        return;
    m_selection_outline->setRect(bounds);
    for (QComboBox* menu : {m_results_text_menu.data(), m_field_type_menu.data()}) {
        if (menu)
            menu->resize(qMax(m_width, advanced_menu_minimum), menu->height());
    }
    int right = qRound(bounds.width());
    m_width_display->setPos(right + 6, 0);
    // Starts past whatever reaches furthest right. If that edge is at 160, the marks area goes to
    // 175, and one 200 wide puts the layer menu at 390.
    right = std::max({right, right_edge(m_width_display), right_edge(m_field_type_holder)});
    if (m_show_advanced)
        right = qMax(right, right_edge(m_results_text_holder));
    right += 15;
    if (m_marks_holder) {
        m_marks_holder->setPosition(right, 0);
        right = static_cast<int>(right + m_marks_holder->size().width() + 15);
    }
    if (m_show_advanced) {
        m_layer_holder->setPosition(right, 0);
        m_lock_holder->setPosition(right, 30);
    }
    // Starts from the item's lower edge or the height readout's, whichever is lower, then leaves
    // 15 before the type menu and 6 more before the results text menu.
    int bottom = qRound(bounds.top()) + qRound(bounds.height()) - 1;
    bottom = qMax(bottom, lower_edge(m_height_display));
    bottom += 15;
    if (m_field_type_holder) {
        m_field_type_holder->setPosition(0, bottom);
        const QRectF holder = m_field_type_holder->boundingRect();
        bottom = static_cast<int>(bottom + holder.top() + holder.height() + 6);
    }
    if (m_show_advanced && m_results_text_holder)
        m_results_text_holder->setPosition(0, bottom);

    // The background must enclose the placed controls, so its extent is measured last; advanced
    // controls count only while they are on.
    int extent_y = qMax(20, m_field_type_holder ? lower_edge(m_field_type_holder) : 20);
    int extent_x = qMax(20, m_marks_holder ? right_edge(m_marks_holder) : 20);
    extent_y = qMax(extent_y, lower_edge(m_marks_holder));
    if (m_show_advanced) {
        extent_x = qMax(extent_x, right_edge(m_layer_holder));
        extent_y = std::max({extent_y, lower_edge(m_lock_holder), lower_edge(m_results_text_holder)});
    }
    fit_control_background(m_shading, bounds, extent_x, extent_y);
}

QComboBox* zv_graphics_field_item::results_text_menu()
{
    return m_results_text_menu;
}

// In scene coordinates and including the pen's margin, so when editing it can be slightly larger
// than the stored width and height.
QRect zv_graphics_field_item::get_rect() const
{
    return rounded(sceneBoundingRect());
}

void zv_graphics_field_item::set_layer(int layer)
{
    if (!m_edit_view || !m_layer_menu)
        return;
    m_layer = layer;
    setZValue(layer);
    // Menu entries count from 0 and layers from 1, so layer 3 selects index 2.
    m_layer_menu->setCurrentIndex(layer - 1);
}

void zv_graphics_field_item::set_locked(int state)
{
    if (!m_edit_view)
        return;
    set_box_state(m_locked_state, m_lock_box, state);
}

// Applies the stored size to the rectangle and its readouts. The readout places are provisional:
// set_common_value calls position_edit_controls afterwards.
void zv_graphics_field_item::resize_rectangle()
{
    setRect(0, 0, m_width, m_height);
    if (m_width_display) {
        m_width_display->set_value(m_width);
        m_width_display->setPos(m_width + 5, 0);
    }
    if (m_height_display) {
        m_height_display->set_value(m_height);
        m_height_display->setPos(0, m_height + 5);
    }
}

// Takes absolute values and relative changes. A relative type is first turned into its absolute
// one: common_width_change with 20 on a width of 100 becomes common_width with 120.
void zv_graphics_field_item::set_common_value(e_common_type type, int value, bool apply)
{
    restore_opacity();
    int kind = type;
    if (type >= common_left_change && type <= common_height_change) {
        // The order must match the enum, since the type's distance from common_left_change is the
        // index; subtracting 4 relies on the same order.
        const int current[] = {m_left, m_top, m_width, m_height};
        value += current[type - common_left_change];
        kind = type - 4;
    }
    switch (kind) {
    case common_left:
    case common_top:
        (kind == common_left ? m_left : m_top) = value;
        // The readouts follow the new position even without apply; only moving the item itself
        // waits for it.
        show_position(m_left_display, m_top_display, QPointF(m_left, m_top));
        if (apply)
            setPos(m_left, m_top);
        break;
    case common_width:
    case common_height:
        // Without apply a size value is dropped. With it, a width of 40 is raised to 60 and a
        // height of 10 to 15.
        if (apply) {
            if (kind == common_width)
                m_width = qMax(value, minimum_width);
            else
                m_height = qMax(value, minimum_height);
            resize_rectangle();
        }
        // Resizing the editing item also resizes the entry box of the owner's preview. The cast
        // gives null when the preview item is of another class, and a missing owner is handled the
        // same way.
        if (auto* preview =
                m_owner ? dynamic_cast<zv_graphics_field_item*>(m_owner->preview_item()) : nullptr;
            preview && preview->m_entry_box)
            preview->m_entry_box->resize(m_width, m_height);
        if (m_entry_box)
            m_entry_box->resize(m_width, m_height);
        break;
    default:
        break;
    }
    position_edit_controls();
}

void zv_graphics_field_item::show_tick_cross(QString name)
{
    if (m_edit_view)
        return;
    zv_result_marks::show_tick_cross(this, tick_cross_item, name, m_style, m_settings, family);
}

void zv_graphics_field_item::display_percentage(QString text)
{
    if (m_edit_view)
        return;
    // Placed 5 right of the box and 10 above its top: a width of 100 gives 105, -10.
    zv_result_marks::display_percentage(this, percentage_text, percentage_shade,
                                        QPointF(boundingRect().width() + 5, -10), text, m_style);
}

// Empties the candidate's entry only; result marks are left as they are, and an editing item has
// nothing to clear.
void zv_graphics_field_item::reset()
{
    if (m_entry_box)
        m_entry_box->clear();
}

void zv_graphics_field_item::show_answer(QString text)
{
    // setText does not consult the validator, so an answer that could not be typed can still be
    // shown.
    if (!m_edit_view && m_entry_box)
        m_entry_box->setText(text);
}

// A negative index clears the box, while one past the end leaves the shown text alone. Index 0
// shows the first accepted answer.
void zv_graphics_field_item::show_answer(int index)
{
    if (m_edit_view || !m_entry_box || index >= m_answers.size())
        return;
    if (index < 0)
        m_entry_box->clear();
    else
        m_entry_box->setText(m_answers.at(index));
}
