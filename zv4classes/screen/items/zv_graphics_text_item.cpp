/*
 * Sets up a text object's scene item from its data and builds the controls around it in the
 * editing scene. The constructor copies position, layer and box states into fields and applies the
 * style last; no control exists at that point. build_selection_look adds readouts, frame and
 * background, and build_edit_controls calls it before making the menus, boxes and buttons from the
 * stored fields. Those widgets are linked to the owning zv_object only after they are filled, and
 * not at all in a read-only view. Code that touches a control therefore has to allow for it not
 * being built. The last two methods give zv_object typed access to its edit and preview items.
 */
#include "zv_graphics_text_item.h"

#include "zv_button_holder.h"
#include "zv_item_geometry.h"
#include "zv_item_kit.h"
#include "zv_number_display.h"
#include "zv_numbers.h"
#include "zv_object.h"
#include "zv_style_families.h"
#include "zv_text_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFrame>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QPen>
#include <QPushButton>
#include <QTextDocument>

namespace {

// Lower limit of the shading opacity, and also the fixed opacity of the red highlight.
constexpr double lowest_shading = 0.5;
constexpr int tick_cross_z = 3;
// Highest layer number; the constructor holds the layer between 1 and this.
constexpr int layers = 10;
using namespace zv_item_kit;
constexpr int advanced_menu_width = 160;
constexpr int plain_menu_width = 120;
constexpr int style_menu_width = 160;
constexpr int menu_visible_entries = 20;
constexpr int short_menu_visible_entries = 10;
constexpr int highlight_width = 3;
constexpr int background_z = -5;

// The two editor settings that every text item reads, found once for each settings text: the text is
// long (it carries the interface texts), and a screen hands the same one to all of its items.
struct s_item_settings
{
    double shading_opacity = lowest_shading;
    bool show_advanced = false;
};

// Keeps the values of the last settings text only. The result refers to a static that the next
// call with another text overwrites, so the constructor copies from it at once. The statics have
// no lock, so calls must not run at the same time in several threads.
const s_item_settings& item_settings(const zv_string& settings)
{
    static QString known;
    // Tells "nothing read yet" from an empty settings text, which would compare equal to the
    // initial null string.
    static bool found = false;
    static s_item_settings values;
    // Items given the same shared string pass on a pointer comparison; the long texts are compared
    // only when the data is not shared. If ten items share one text, the first reads it and the
    // other nine take the stored values.
    if (!found || (!known.isSharedWith(settings.m_text) && known != settings.m_text)) {
        // A setting of 0.3 is raised to 0.5, while 0.8 stays.
        values.shading_opacity = qMax(lowest_shading, settings.get_double(QStringLiteral("shading_opacity")));
        values.show_advanced = settings.get_int(QStringLiteral("show_advanced_controls")) == 1;
        // The copy also keeps the shared data alive, so its address cannot be reused by a
        // different text and mistaken for this one.
        known = settings.m_text;
        found = true;
    }
    return values;
}

} // namespace

zv_graphics_text_item::zv_graphics_text_item(zv_object* owner, QString object_id, QString object_data,
                                             s_style style, int grid, QString settings, bool edit_view,
                                             bool read_only)
    : zv_item_view(owner, grid, edit_view, read_only)
{
    const zv_string data(object_data);
    // Without an owner the type is 0 and the tests below are made against that.
    const int type = m_owner ? m_owner->m_type : 0;
    // Only a zvob_drag object outside the editing scene gets the tick or cross picture; it starts
    // hidden, and elsewhere m_tick_cross is not set here.
    if (!m_edit_view && type == zvob_drag) {
        m_tick_cross = new QGraphicsPixmapItem(this);
        m_tick_cross->setZValue(tick_cross_z);
        m_tick_cross->hide();
    }
    if (m_edit_view && !m_read_only)
        setAcceptDrops(true);

    m_zvml = data.get_string(QStringLiteral("zvml"));
    m_settings = zv_string(settings);
    const s_item_settings& shared = item_settings(m_settings);
    m_shading_opacity = shared.shading_opacity;
    setData(0, object_id);

    // A missing width becomes 100, and a smaller one than the minimum is raised to it. The data
    // gives wide integers, so each is clamped to the int range before it is stored.
    m_width = qMax(zv_geometry::minimum_size,
                   zv_numbers::clamp_to_int(data.get_int(QStringLiteral("position.width"), 100)));
    m_left = zv_numbers::clamp_to_int(data.get_int(QStringLiteral("position.left")));
    m_top = zv_numbers::clamp_to_int(data.get_int(QStringLiteral("position.top")));
    setPos(m_left, m_top);

    m_show_advanced = shared.show_advanced;
    m_background_style = zv_numbers::clamp_to_int(data.get_int(QStringLiteral("background_style")));
    // Bounded while still a long long, so the narrowing cannot change the value: 0 becomes 1 and
    // 15 becomes 10.
    m_layer = static_cast<int>(
        qBound(1LL, data.get_int(QStringLiteral("layer"), 1), static_cast<long long>(layers)));
    setZValue(m_layer);
    m_locked_state = zv_numbers::clamp_to_int(data.get_int(QStringLiteral("locked")));
    m_note_state = zv_numbers::clamp_to_int(data.get_int(QStringLiteral("note")));
    m_hidden_state = zv_numbers::clamp_to_int(data.get_int(QStringLiteral("hidden")));

    if (m_edit_view) {
        setCursor(Qt::OpenHandCursor);
        setFlag(QGraphicsItem::ItemIsSelectable);
        setFlag(QGraphicsItem::ItemIsFocusable);
        setAcceptHoverEvents(true);
    }
    // Sets the wrapping width, which the bounding rectangle depends on, so it has to come before
    // the highlight takes that rectangle.
    setTextWidth(m_width);

    m_highlight = new QGraphicsRectItem(bounding_rect(), this);
    m_highlight->setPen(QPen(Qt::red, highlight_width, Qt::SolidLine));
    m_highlight->setOpacity(lowest_shading);
    m_highlight->hide();

    // Comes last, when the fields, the text width and the highlight are in place.
    update_style(style);
}

zv_graphics_text_item::~zv_graphics_text_item() = default;

QString zv_graphics_text_item::text(const char* key) const
{
    return m_settings.get_string(QString::fromLatin1(key));
}

// A picture answer is measured by its picture, anything else by its text.
QRectF zv_graphics_text_item::bounding_rect() const
{
    if (m_drag_image)
        return m_drag_image->boundingRect();
    return QGraphicsTextItem::boundingRect();
}

// m_left_display marks the look as built, so repeated calls return at once. Outside the editing
// scene nothing is made.
void zv_graphics_text_item::build_selection_look()
{
    if (!m_edit_view || m_left_display)
        return;
    const QRectF r = bounding_rect();
    const QString settings = m_settings.m_text;
    zv_object* owner = m_owner.data();
    m_left_display = new zv_number_display(this, owner, text("ob_graphic_text.left"), common_left, -25, 0,
                                           m_left, settings, m_read_only);
    m_top_display = new zv_number_display(this, owner, text("ob_graphic_text.top"), common_top, 1, -15, m_top,
                                          settings, m_read_only);
    m_width_display = new zv_number_display(this, owner, text("ob_graphic_text.width"), common_width,
                                            m_width + 5, 0, m_width, settings, m_read_only);
    // A picture answer's width follows its picture.
    if (owner && owner->m_type == zvob_drag)
        m_width_display->m_fixed = m_drag_image != nullptr;
    m_selection_frame = selection_frame(this, r);
    // The margins leave room for the readouts at x -25 and y -15 and for the controls at the right
    // and below. A rectangle of 100 by 40 at 0, 0 gives one of 282 by 160 at -32, -20, which
    // reaches 150 past the right edge and 100 past the lower one.
    m_control_background = control_background(
        this, QRectF(r.x() - 32, r.y() - 20, r.width() + 182, r.height() + 120), m_shading_opacity);
    position_edit_controls();
}

void zv_graphics_text_item::build_edit_controls()
{
    if (!m_edit_view || m_edit_controls_built)
        return;
    // Set before anything is built, so a call that comes back here during the build returns at
    // once.
    m_edit_controls_built = true;
    build_selection_look();
    // The column beside the text starts 5 after this: at x 165 for a width of 100, at 305 for a
    // width of 300.
    const int a = qMax(advanced_menu_width, m_width);
    zv_object* owner = m_owner.data();

    // Raised while the menus are filled and preset, since the first entry added to an empty combo
    // box already moves its index from -1 to 0.
    m_updating = true;
    m_paragraph_menu = small_menu(menu_visible_entries);
    m_paragraph_menu->setFixedWidth(style_menu_width);
    for (const s_style_setting& style : qAsConst(m_paragraph_styles))
        m_paragraph_menu->addItem(style.name);
    m_paragraph_holder = new zv_button_holder(this, m_paragraph_menu, nullptr, 0, 0, 1.0, 101);
    m_character_menu = small_menu(menu_visible_entries);
    m_character_menu->setFixedWidth(style_menu_width);
    m_character_menu->addItems(zv_style_families::character_style_names(m_style_record.style_settings));
    m_character_holder = new zv_button_holder(this, m_character_menu, nullptr, 0, 0, 1.0, 100);

    m_layer_menu = layer_menu(m_settings, QStringLiteral("ob_graphic_text"), m_layer);
    m_layer_holder = new zv_button_holder(this, m_layer_menu, nullptr, a + 5, 20, 1.0, 101);

    // Made empty; the owner fills it further down, which a read-only view does not reach.
    m_results_menu = small_menu(short_menu_visible_entries);
    m_results_holder = new zv_button_holder(this, m_results_menu, nullptr, 0, 0, 1.0, 102);

    m_background_menu = small_menu(short_menu_visible_entries);
    const QString background = text("ob_graphic_text.background") + QStringLiteral(": ");
    m_background_menu->addItem(background + text("ob_graphic_text.background_style_none"));
    // Entry 0 is the "none" text, so the loop starts at 1 and a menu index equals the index in
    // m_background_styles. Three styles give "none" and the names of styles 1 and 2.
    for (int entry = 1; entry < m_background_styles.size(); ++entry)
        m_background_menu->addItem(background +
                                   m_background_styles.at(entry).get_string(QStringLiteral("name")));
    // A stored number outside the list leaves the menu on "none", for example 7 with three styles.
    if (m_background_style >= 0 && m_background_style < m_background_styles.size())
        m_background_menu->setCurrentIndex(m_background_style);
    fit_to_entries(m_background_menu);
    m_background_holder = new zv_button_holder(this, m_background_menu, nullptr, 0, 0, 1.0, 101);

    m_lock_box = small_box(text("ob_graphic_text.lock"), m_locked_state);
    m_lock_holder = new zv_button_holder(this, m_lock_box, nullptr, a + 5, 50, 1.0, 100);
    m_note_box = small_box(text("ob_graphic_text.note"), m_note_state);
    m_note_holder = new zv_button_holder(this, m_note_box, nullptr, a + 5, 50, 1.0, 100);
    // For other types the box and its holder stay null, which is why later code tests them.
    if (owner && owner->m_type == zvob_text) {
        m_hide_box = small_box(text("ob_graphic_text.hide"), m_hidden_state);
        m_hide_holder = new zv_button_holder(this, m_hide_box, nullptr, a + 5, 75, 1.0, 100);
    }
    m_edit_button = small_button(text("ob_graphic_text.edit"));
    m_edit_holder = new zv_button_holder(this, m_edit_button, nullptr, 0, 0, 1.0, 100);
    if (owner && owner->m_type == zvob_drag) {
        // A picture answer's button removes the picture, and its width follows the picture.
        m_select_button =
            small_button(text(m_drag_image ? "ob_graphic_text.remove" : "ob_graphic_text.select"));
        m_select_holder = new zv_button_holder(this, m_select_button, nullptr, 0, 0, 1.0, 100);
    }
    // Everything starts hidden, and showing is left to the selection code. The casts give the list
    // one element type; holders not made for this object type are null and skipped.
    for (QGraphicsItem* holder : {static_cast<QGraphicsItem*>(m_paragraph_holder.data()),
                                  static_cast<QGraphicsItem*>(m_character_holder.data()),
                                  static_cast<QGraphicsItem*>(m_layer_holder.data()),
                                  static_cast<QGraphicsItem*>(m_results_holder.data()),
                                  static_cast<QGraphicsItem*>(m_background_holder.data()),
                                  static_cast<QGraphicsItem*>(m_lock_holder.data()),
                                  static_cast<QGraphicsItem*>(m_note_holder.data()),
                                  static_cast<QGraphicsItem*>(m_hide_holder.data()),
                                  static_cast<QGraphicsItem*>(m_edit_holder.data()),
                                  static_cast<QGraphicsItem*>(m_select_holder.data())}) {
        if (holder)
            holder->hide();
    }
    resize_menus();
    m_updating = false;

    position_edit_controls();
    // The method ends here for a read-only view: the widgets show the stored states, but none is
    // linked to the owner.
    if (m_read_only) {
        for (QWidget* widget :
             {static_cast<QWidget*>(m_paragraph_menu.data()), static_cast<QWidget*>(m_layer_menu.data()),
              static_cast<QWidget*>(m_results_menu.data()), static_cast<QWidget*>(m_background_menu.data()),
              static_cast<QWidget*>(m_lock_box.data()), static_cast<QWidget*>(m_note_box.data()),
              static_cast<QWidget*>(m_hide_box.data()), static_cast<QWidget*>(m_edit_button.data()),
              static_cast<QWidget*>(m_select_button.data())}) {
            if (widget)
                widget->setEnabled(false);
        }
        return;
    }
    if (!owner)
        return;
    // Linked only now, after the entries and states were set, so that this setup does not reach
    // the owner as edits. The results menu is likewise filled before it is linked.
    owner->link_up_menus(m_paragraph_menu, m_character_menu);
    owner->link_up_edit_button(m_edit_button);
    // Called for each object type; the button is null unless the object is a zvob_drag.
    owner->link_up_select_button(m_select_button);
    owner->fill_results_text_menu(m_results_menu);
    owner->link_up_results_text_menu(m_results_menu);
    owner->link_up_layer_menu(m_layer_menu);
    owner->link_up_background_shape_style_menu(m_background_menu);
    owner->link_up_lock_box(m_lock_box);
    owner->link_up_note_box(m_note_box);
    if (m_hide_box)
        owner->link_up_hide_box(m_hide_box);
}

// Follows the text width down to a lower limit that depends on the advanced setting: a width of
// 140 gives 160 with it and 140 without.
int zv_graphics_text_item::menu_width() const
{
    return m_show_advanced ? qMax(m_width, advanced_menu_width) : qMax(m_width, plain_menu_width);
}

void zv_graphics_text_item::resize_menus()
{
    const int width = menu_width();
    if (m_background_menu) {
        // Never narrower than its longest entry ("Background: " and the style's name).
        const int background_width = qMax(width, m_background_menu->sizeHint().width());
        m_background_menu->setFixedWidth(background_width);
        if (m_background_holder)
            m_background_holder->resize(background_width, m_background_menu->sizeHint().height());
    }
    if (m_results_menu)
        m_results_menu->setFixedWidth(width);
}

// Both the stored state and the box are handed over, because the box may not be built yet;
// build_edit_controls starts it from m_note_state.
void zv_graphics_text_item::set_note(int state)
{
    if (!m_edit_view)
        return;
    set_box_state(m_note_state, m_note_box, state);
}

void zv_graphics_text_item::set_hidden(int state)
{
    // Only a text object has the hide box.
    if (m_owner && m_owner->m_type == zvob_text)
        zv_item_base::set_hidden(state);
}

// Applied data for the note box too, which the object data shows only there.
void zv_graphics_text_item::refresh_data(const QString& key, const zv_string& data)
{
    // Any other key is ignored here.
    if (key == QLatin1String("note"))
        set_note(zv_numbers::clamp_to_int(data.get_int(key)));
}

void zv_graphics_text_item::set_show_advanced(int show)
{
    // Only the value 1 turns the advanced controls on.
    m_show_advanced = show == 1;
    // A selected item shows its results menu with the advanced controls.
    if (m_show_advanced && m_selection_frame && m_selection_frame->isVisible())
        build_edit_controls();
    // Without built controls the stored flag is enough, since a later build reads it through
    // menu_width.
    if (!m_layer_holder)
        return;
    const bool type_text = m_owner && m_owner->m_type == zvob_text;
    if (m_show_advanced) {
        // A visible frame stands for a selected item. Turning the setting on shows nothing on
        // unselected items, while turning it off below hides the holders in either case.
        if (m_selection_frame && m_selection_frame->isVisible()) {
            for (QGraphicsItem* holder : {static_cast<QGraphicsItem*>(m_layer_holder.data()),
                                          static_cast<QGraphicsItem*>(m_lock_holder.data()),
                                          static_cast<QGraphicsItem*>(m_hide_holder.data()),
                                          static_cast<QGraphicsItem*>(m_results_holder.data())}) {
                if (holder)
                    holder->show();
            }
            // The note holder is made for every type but shown here only for a text object.
            if (m_note_holder && type_text)
                m_note_holder->show();
        }
    } else {
        for (QGraphicsItem* holder : {static_cast<QGraphicsItem*>(m_layer_holder.data()),
                                      static_cast<QGraphicsItem*>(m_lock_holder.data()),
                                      static_cast<QGraphicsItem*>(m_note_holder.data()),
                                      static_cast<QGraphicsItem*>(m_hide_holder.data()),
                                      static_cast<QGraphicsItem*>(m_results_holder.data())}) {
            if (holder)
                holder->hide();
        }
    }
    // menu_width depends on the flag just changed: for a width of 100 it goes from 160 to 120 when
    // the setting is turned off. The layout has to follow the new widths.
    resize_menus();
    position_edit_controls();
}

// The cast gives null when there is no edit view or it is an item of another class, so callers
// have to test the result.
zv_graphics_text_item* zv_object::edit_text_item() const
{
    return qobject_cast<zv_graphics_text_item*>(m_edit_view.data());
}

// Null under the same conditions, for the preview view.
zv_graphics_text_item* zv_object::preview_text_item() const
{
    return qobject_cast<zv_graphics_text_item*>(m_preview_view.data());
}
