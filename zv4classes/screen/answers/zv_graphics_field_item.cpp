/*
 * Builds and runs a box for one typed answer, in one of two shapes fixed at construction: a
 * painted rectangle with menus and size displays around it when m_edit_view is set, otherwise an
 * unpainted rectangle that carries a line edit. Pointers that belong to the other shape stay null,
 * so several methods tell the two apart by testing m_entry_box or a menu holder. Stored values are
 * read from m_data while building and reach the item later through refresh_data, one key at a
 * time. position_edit_controls lays the edit controls out again in one pass, working outwards from
 * the current bounds.
 */
#include "zv_graphics_field_item.h"

#include "zv_button_holder.h"
#include "zv_field_types.h"
#include "zv_item_kit.h"
#include "zv_number_display.h"
#include "zv_numbers.h"
#include "zv_object.h"
#include "zv_result_marks.h"
#include "zv_score.h"
#include "zv_text_link.h"

#include <QBrush>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFont>
#include <QGraphicsPixmapItem>
#include <QLineEdit>
#include <QPen>

#include <algorithm>

using namespace zv_item_kit;

namespace {
constexpr int advanced_menu_minimum = 160;
constexpr int visible_entries = 10;
constexpr int name_pixel_size = 14;
// Floor for the outline's opacity: a setting of 0.2 is raised to 0.5, so the highlight stays
// visible.
constexpr double lowest_shading = 0.5;
constexpr int highlight_width = 3;
const QString family = QStringLiteral("ob_graphic_field");
} // namespace

zv_graphics_field_item::zv_graphics_field_item(zv_object* owner, QString object_id, QString object_data,
                                               s_style style, int grid, QString settings, bool edit_view,
                                               bool read_only)
    : zv_answer_box_item(owner, object_id, object_data, std::move(style), grid, settings, edit_view,
                         read_only, family, field_minimum_width, 100, 100)
{
    // A low field keeps its stored height; only sizing by hand keeps the minimum.
    m_height = zv_numbers::clamp_to_int(m_data.get_int(QStringLiteral("position.height"), 100));
    // The rectangle has to follow the height just assigned, because position_edit_controls at the
    // end measures boundingRect().
    setRect(0, 0, m_width, m_height);
    const double shading = qMax(lowest_shading, m_settings.get_double(QStringLiteral("shading_opacity")));
    if (m_edit_view) {
        build_common_controls(menu_width());
        m_height_display->setPos(1, m_height + 5);
        m_name_label = new QGraphicsSimpleTextItem(
            text("name") + QLatin1Char(' ') + m_data.get_string(QStringLiteral("object_number")), this);
        QFont font = m_name_label->font();
        font.setPixelSize(name_pixel_size);
        m_name_label->setFont(font);
        m_name_label->setPos(4, 2);
        m_field_type_menu = small_menu(visible_entries);
        for (const QString& key : zv_field_types::menu_keys())
            m_field_type_menu->addItem(m_settings.get_string(key));
        // The stored field type is used directly as the menu index, so the order of menu_keys()
        // must match the stored numbers.
        m_field_type_menu->setCurrentIndex(
            zv_numbers::clamp_to_int(m_data.get_int(QStringLiteral("field_type"))));
        m_field_type_menu->resize(menu_width(), m_field_type_menu->sizeHint().height());
        m_field_type_holder = new zv_button_holder(this, m_field_type_menu, nullptr, 0, 0, 1.0, 102);
        m_field_type_holder->hide();
        m_text_link_handle = make_text_link(this, m_text_link_target, m_show_text_links);
        if (m_read_only) {
            m_field_type_menu->setEnabled(false);
        } else if (m_owner) {
            // Linking comes after the entries and the index are set, so that those steps can't
            // reach the owner through this link as an edit.
            m_owner->fill_results_text_menu(m_results_text_menu);
            m_owner->link_up_field_type_menu(m_field_type_menu);
        }
    } else {
        build_preview();
    }
    m_highlight->setPen(QPen(Qt::red, highlight_width, Qt::SolidLine));
    if (shading < 1.0)
        m_highlight->setOpacity(shading);
    // Without this flag the outline would also fade with the opacity of the item itself.
    m_highlight->setFlag(QGraphicsItem::ItemIgnoresParentOpacity);
    // Both calls need the finished controls: update_style chooses between style sheet and brush by
    // m_entry_box, and the layout measures the holders.
    update_style(m_style);
    position_edit_controls();
}

zv_graphics_field_item::~zv_graphics_field_item() = default;

// Widens the menus of narrow fields in the advanced view only: a width of 60 gives 160 there and
// 60 otherwise, while 200 stays 200 in both.
int zv_graphics_field_item::menu_width() const
{
    return m_show_advanced ? qMax(m_width, advanced_menu_minimum) : m_width;
}

// Needs both flags, so a field that is selected without being the current one keeps its type menu
// hidden.
void zv_graphics_field_item::show_class_controls(bool selected, bool current)
{
    set_visible(m_field_type_holder, selected && current);
}

void zv_graphics_field_item::resize_answer_widget(int width, int height)
{
    if (m_entry_box)
        m_entry_box->resize(width, height);
}

// The entry box must exist before populate_field, which empties it, and before the validator is
// set. The link to the owner comes last, so this preparation isn't reported as an answer.
void zv_graphics_field_item::build_preview()
{
    setAcceptHoverEvents(true);
    setBrush(Qt::NoBrush);
    setPen(Qt::NoPen);
    tick_cross_item = zv_result_marks::make_tick_cross(this, true);
    m_entry_box = new QLineEdit;
    m_entry_box->setAttribute(Qt::WA_MacSmallSize);
    // QLineEdit applies this limit to text set by show_answer as well as to typing.
    m_entry_box->setMaxLength(zv_field_types::entry_length);
    m_entry_holder = new zv_button_holder(this, m_entry_box, nullptr, 0, 0, 1.0, 1);
    m_entry_box->resize(m_width, m_height);
    populate_field(m_data.get_string(QStringLiteral("marks_array")));
    zv_field_types::apply_validator(m_entry_box,
                                    zv_numbers::clamp_to_int(m_data.get_int(QStringLiteral("field_type"))));
    if (m_owner)
        m_owner->link_up_answer_change(m_entry_box);
}

// In the preview the look comes wholly from the style sheet of the line edit, and the early return
// keeps the rectangle without pen and brush. In the edit view the colours are stored without the
// leading sign: "ff0000" becomes "#ff0000", which is red.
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

// Brings one changed value into whichever controls exist; a key that isn't listed is ignored. Mark
// values arrive in hundredths, so 250 is shown as 2.5.
void zv_graphics_field_item::refresh_data(const QString& key, const zv_string& data)
{
    const auto box_value = [&](QDoubleSpinBox* box) {
        if (box)
            box->setValue(data.get_double(key) / 100.0);
    };
    if (key == QLatin1String("marks_array")) {
        // This also rewrites the rows of the marks area, since populate_field ends in
        // fill_marks_area.
        populate_field(data.get_string(key));
    } else if (key == QLatin1String("field_type")) {
        const int type = zv_numbers::clamp_to_int(data.get_int(key));
        if (m_field_type_menu)
            m_field_type_menu->setCurrentIndex(type);
        // Undo and the station's changes bring the validator along with the type.
        zv_field_types::apply_validator(m_entry_box, type);
    } else if (key == QLatin1String("mark_if_not_selected")) {
        box_value(m_not_selected_box);
    } else if (key == QLatin1String("text_link")) {
        follow_text_link(m_text_link_handle, m_text_link_target, data.get_string(key));
    } else if (key == QLatin1String("mark_if_unmatched")) {
        box_value(m_unmatched_box);
    }
}

void zv_graphics_field_item::position_edit_controls()
{
    const QRectF bounds = boundingRect();
    if (!fit_outlines(bounds, m_highlight, m_selection_outline, m_edit_view))
        return;
    for (QComboBox* menu : {m_results_text_menu.data(), m_field_type_menu.data()}) {
        // Never narrower than the longest entry.
        if (menu)
            menu->resize(std::max({m_width, advanced_menu_minimum, menu->sizeHint().width()}),
                         menu->height());
    }
    int right = qRound(bounds.width());
    m_width_display->setPos(right + 6, 0);
    // The type and results holders stand at x 0, so only their widths matter here: the column on
    // the right must clear the widest of them. If the largest edge is 136, the marks holder goes
    // to 151, and with a width of 180 it moves the layer and lock holders to 346.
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
    int bottom = qRound(bounds.top()) + qRound(bounds.height()) - 1;
    if (m_text_link_handle)
        m_text_link_handle->setPosition(m_width - 8, bottom + 4);
    bottom = qMax(bottom, lower_edge(m_height_display));
    bottom += 15;
    if (m_field_type_holder) {
        m_field_type_holder->setPosition(0, bottom);
        const QRectF holder = m_field_type_holder->boundingRect();
        bottom = static_cast<int>(bottom + holder.top() + holder.height() + 6);
    }
    if (m_show_advanced && m_results_text_holder)
        m_results_text_holder->setPosition(0, bottom);

    // From here on the code measures what was placed above, so it must stay after the last
    // setPosition. Each extent is at least 20, and advanced controls count only when they are
    // shown.
    int extent_y = qMax(20, m_field_type_holder ? lower_edge(m_field_type_holder) : 20);
    int extent_x = qMax(20, m_marks_holder ? right_edge(m_marks_holder) : 20);
    extent_y = qMax(extent_y, lower_edge(m_marks_holder));
    if (m_show_advanced) {
        extent_x = qMax(extent_x, right_edge(m_layer_holder));
        extent_y = std::max({extent_y, lower_edge(m_lock_holder), lower_edge(m_results_text_holder)});
    }
    fit_control_background(m_shading, bounds, extent_x, extent_y);
}

// False in the edit view, which makes no entry box, and also once the widget is deleted, as
// QPointer then reads null.
bool zv_graphics_field_item::has_answer_control() const
{
    return m_entry_box;
}

void zv_graphics_field_item::reset()
{
    if (m_entry_box)
        m_entry_box->clear();
}

void zv_graphics_field_item::show_answer(QString text)
{
    if (!m_edit_view && m_entry_box)
        m_entry_box->setText(text);
}

// A negative index means no answer and empties the box. With three accepted answers, index 1 shows
// the second, index 7 shows an empty text from the padded list, and index 100 changes nothing.
void zv_graphics_field_item::show_answer(int index)
{
    if (m_edit_view || !m_entry_box || index >= m_answers.size())
        return;
    if (index < 0)
        m_entry_box->clear();
    else
        m_entry_box->setText(m_answers.at(index));
}

// Changes only what may be typed; the stored type and the menu are left as they are.
void zv_graphics_field_item::apply_field_type(int type)
{
    zv_field_types::apply_validator(m_entry_box, type);
}
