/*
 * Draws shape, video and audio objects as a rectangle painted in one entry of a shared style list.
 * The constructor takes its state from the object data and ends in update_style, which parses the
 * list and paints. In the editing scene the controls are built late and in two stages, the
 * selection look first and the widgets after it, so code here has to expect null pointers until
 * then. A style picked in the menu is reported to the owner and then applied by change_to_style,
 * while m_updating keeps the program's own menu changes from being taken for such a choice.
 */
#include "zv_graphics_shape_item.h"

#include "zv_button_holder.h"
#include "zv_item_geometry.h"
#include "zv_item_kit.h"
#include "zv_line_edit.h"
#include "zv_number_display.h"
#include "zv_numbers.h"
#include "zv_object.h"
#include "zv_style_families.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFileInfo>
#include <QFont>
#include <QGraphicsPixmapItem>
#include <QGraphicsSimpleTextItem>
#include <QPen>
#include <QPushButton>

using namespace zv_item_kit;

namespace {

constexpr double lowest_shading = 0.5;
constexpr int layers = 10;
// Also sets how far left the column of advanced controls may stand, since the style menu can be
// wider than the shape.
constexpr int style_menu_width = 160;
constexpr int media_button_width = 120;
constexpr int title_pixel_size = 14;
constexpr int name_box_margin = 10;

QPushButton* media_button(const QString& label)
{
    QPushButton* button = small_button(label);
    button->setMinimumWidth(media_button_width);
    return button;
}

} // namespace

// The owner's type has to be copied before the title and the first painting, because title_text
// and paint_style both depend on it. Width and height are raised to the minimum size; left and top
// may be negative.
zv_graphics_shape_item::zv_graphics_shape_item(zv_object* owner, QString object_id, QString object_data,
                                               QString style_settings, int grid, QString settings,
                                               bool edit_view, bool read_only)
    : QObject(nullptr), zv_item_view(owner, grid, edit_view, read_only)
{
    if (m_owner)
        m_owner_type = m_owner->m_type;
    m_style_record.style_settings = zv_string(style_settings);
    const zv_string data(object_data);
    m_settings = zv_string(settings);
    m_shading_opacity = qMax(lowest_shading, m_settings.get_double(QStringLiteral("shading_opacity")));
    setData(0, object_id);

    m_height = qMax(zv_geometry::minimum_size,
                    zv_numbers::clamp_to_int(data.get_int(QStringLiteral("position.height"), 100)));
    m_width = qMax(zv_geometry::minimum_size,
                   zv_numbers::clamp_to_int(data.get_int(QStringLiteral("position.width"), 100)));
    m_left = zv_numbers::clamp_to_int(data.get_int(QStringLiteral("position.left")));
    m_top = zv_numbers::clamp_to_int(data.get_int(QStringLiteral("position.top")));
    m_style = zv_numbers::clamp_to_int(data.get_int(QStringLiteral("style")));
    m_layer = static_cast<int>(
        qBound(1LL, data.get_int(QStringLiteral("layer"), 1), static_cast<long long>(layers)));
    // These states and the name are held as members because their boxes are built much later, in
    // build_edit_controls, or not at all.
    m_locked_state = zv_numbers::clamp_to_int(data.get_int(QStringLiteral("locked")));
    m_hidden_state = zv_numbers::clamp_to_int(data.get_int(QStringLiteral("hidden")));
    m_autostart_state = zv_numbers::clamp_to_int(data.get_int(QStringLiteral("autostart")));
    m_name = zv_string::typed_text(data.get_string(QStringLiteral("name"))).trimmed();
    m_object_number = data.get_string(QStringLiteral("object_number"));
    m_show_advanced = m_settings.get_int(QStringLiteral("show_advanced_controls")) == 1;
    setPos(m_left, m_top);
    setRect(0, 0, m_width, m_height);
    setZValue(m_layer);

    if (m_edit_view) {
        // A read-only item in the editing scene can be selected and hovered over, but takes no
        // drops.
        if (!m_read_only)
            setAcceptDrops(true);
        setCursor(Qt::OpenHandCursor);
        setFlag(QGraphicsItem::ItemIsSelectable);
        setFlag(QGraphicsItem::ItemIsFocusable);
        setAcceptHoverEvents(true);
        m_title = new QGraphicsSimpleTextItem(this);
        QFont title_font = m_title->font();
        title_font.setPixelSize(title_pixel_size);
        m_title->setFont(title_font);
        m_title->setPos(4, 2);
        m_title->setText(title_text(data));
        m_highlight = new QGraphicsRectItem(boundingRect(), this);
        m_highlight->setPen(QPen(Qt::red, 3, Qt::SolidLine));
        if (m_shading_opacity < 1.0)
            m_highlight->setOpacity(m_shading_opacity);
        m_highlight->hide();
    }
    // Paints the item for the first time. There is no style menu yet, so only the list, the pen
    // and the brush are set.
    update_style(m_style_record.style_settings.m_text);
}

zv_graphics_shape_item::~zv_graphics_shape_item() = default;

QString zv_graphics_shape_item::text(const char* key) const
{
    return m_settings.get_string(QString::fromLatin1(key));
}

// Media objects have a fixed title by type. A shape shows its trimmed name or, if that is empty,
// the family's text, a blank and the object number.
QString zv_graphics_shape_item::title_text(const zv_string& data) const
{
    if (m_owner_type == zvob_video)
        return text("ob_graphic_video.name");
    if (m_owner_type == zvob_audio)
        return text("ob_graphic_audio.name");
    const QString name = zv_string::typed_text(data.get_string(QStringLiteral("name"))).trimmed();
    if (!name.isEmpty())
        return name;
    return text("ob_graphic_shape.name") + QLatin1Char(' ') +
           data.get_string(QStringLiteral("object_number"));
}

// The left display serves as the mark that this stage is done, so repeated calls cost nothing. The
// displays start from the members' present values, not from the data the item was made with.
void zv_graphics_shape_item::build_selection_look()
{
    if (!m_edit_view || m_left_display)
        return;
    const QString settings = m_settings.m_text;
    zv_object* owner = m_owner.data();
    m_left_display = new zv_number_display(this, owner, text("ob_graphic_shape.left"), common_left, -25, 0,
                                           m_left, settings, m_read_only);
    m_top_display = new zv_number_display(this, owner, text("ob_graphic_shape.top"), common_top, 1, -15,
                                          m_top, settings, m_read_only);
    m_height_display = new zv_number_display(this, owner, text("ob_graphic_shape.height"), common_height, 1,
                                             m_height + 5, m_height, settings, m_read_only);
    m_width_display = new zv_number_display(this, owner, text("ob_graphic_shape.width"), common_width,
                                            m_width + 5, 0, m_width, settings, m_read_only);
    const QRectF bounds = boundingRect();
    m_selection_frame = selection_frame(this, bounds);
    m_control_background = control_background(
        this, QRectF(bounds.x() - 32, bounds.y() - 20, bounds.width() + 52, bounds.height() + 40),
        m_shading_opacity);
    position_edit_controls();
}

// Second stage, run once per item. It builds the first stage if that is still to come, then the
// widgets, and links them to the owner at the very end, when they already hold their values.
void zv_graphics_shape_item::build_edit_controls()
{
    if (!m_edit_view || m_edit_controls_built)
        return;
    // Set before the building starts, so a call that comes back here in the meantime returns at
    // once.
    m_edit_controls_built = true;
    build_selection_look();
    zv_object* owner = m_owner.data();

    m_updating = true;
    const bool media = m_owner_type == zvob_video || m_owner_type == zvob_audio;
    // The advanced column starts 5 to the right of the shape or of the style menu, whichever is
    // wider: a width of 100 gives 165, a width of 300 gives 305.
    const int x = qMax(m_width, style_menu_width) + 5;
    if (!media) {
        m_name_box = new zv_line_edit(nullptr, 0, 0, m_name);
        // The box starts at 5 and is 10 narrower than the shape, which leaves 5 free on both
        // sides: a shape of 100 gets a box from 5 to 95.
        m_name_box->resize(m_width - name_box_margin, m_name_box->sizeHint().height());
        m_name_holder = new zv_button_holder(this, m_name_box, nullptr, 5, 5, 1.0, 101);
    }
    m_style_menu = small_menu(20);
    m_style_menu->setFixedWidth(style_menu_width);
    // Entries are added in the order of m_styles, so a menu index is also the index into that
    // list.
    for (const zv_string& style : qAsConst(m_styles))
        m_style_menu->addItem(style.get_string(QStringLiteral("name")));
    if (m_style >= 0 && m_style < m_styles.size())
        m_style_menu->setCurrentIndex(m_style);
    m_style_holder = new zv_button_holder(this, m_style_menu, nullptr, 0, 0, 1.0, 100);
    if (media && m_owner) {
        const QString key =
            m_owner_type == zvob_video ? QStringLiteral("local_video") : QStringLiteral("local_audio");
        const QString local = m_owner->m_working_data.get_string(key);
        // The select button has two roles: with a local file it offers to clear it and shows the
        // file name as its tool tip, so clips/intro.mp4 gives intro.mp4; without one it offers to
        // choose a file.
        if (!local.isEmpty()) {
            m_select_button = media_button(text("ob_graphic_shape.clear"));
            m_select_button->setToolTip(local.section(QLatin1Char('/'), -1));
        } else {
            m_select_button =
                media_button(m_owner_type == zvob_video ? text("ob_graphic_shape.select")
                                                        : text("ob_graphic_shape.select_audio"));
        }
        m_select_holder = new zv_button_holder(this, m_select_button, nullptr, 0, 0, 1.0, 99);
        m_link_button = media_button(m_owner_type == zvob_video ? text("ob_graphic_shape.video_button")
                                                                : text("ob_graphic_shape.audio_button"));
        m_link_holder = new zv_button_holder(this, m_link_button, nullptr, 0, 0, 1.0, 99);
    }
    m_layer_menu = layer_menu(m_settings, QStringLiteral("ob_graphic_shape"), m_layer);
    m_layer_holder = new zv_button_holder(this, m_layer_menu, nullptr, x, 20, 1.0, 101);
    m_lock_box = small_box(text("ob_graphic_shape.lock"), m_locked_state);
    m_lock_holder = new zv_button_holder(this, m_lock_box, nullptr, x, 50, 1.0, 100);
    m_hide_box = small_box(text("ob_graphic_shape.hide"), m_hidden_state);
    m_hide_holder = new zv_button_holder(this, m_hide_box, nullptr, x, 72, 1.0, 100);
    if (m_owner_type == zvob_audio) {
        m_autostart_box = small_box(text("ob_graphic_shape.autostart"), m_autostart_state);
        m_autostart_holder = new zv_button_holder(this, m_autostart_box, nullptr, x, 94, 1.0, 100);
    }
    // Which holders exist depends on the type: a shape has no media buttons, media have no name
    // box, and only audio has the autostart box. The missing ones are null and skipped.
    for (QGraphicsItem* holder : {static_cast<QGraphicsItem*>(m_name_holder.data()),
                                  static_cast<QGraphicsItem*>(m_style_holder.data()),
                                  static_cast<QGraphicsItem*>(m_select_holder.data()),
                                  static_cast<QGraphicsItem*>(m_link_holder.data()),
                                  static_cast<QGraphicsItem*>(m_layer_holder.data()),
                                  static_cast<QGraphicsItem*>(m_lock_holder.data()),
                                  static_cast<QGraphicsItem*>(m_hide_holder.data()),
                                  static_cast<QGraphicsItem*>(m_autostart_holder.data())}) {
        if (holder)
            holder->hide();
    }
    m_updating = false;

    // Gathered after the building, since the pointers would still be null before it.
    const QList<QWidget*> widgets{m_name_box.data(),    m_style_menu.data(),   m_select_button.data(),
                                  m_link_button.data(), m_layer_menu.data(),   m_lock_box.data(),
                                  m_hide_box.data(),    m_autostart_box.data()};
    position_edit_controls();
    // A read-only item ends here with its widgets disabled and not linked to the owner.
    if (m_read_only) {
        for (QWidget* widget : widgets) {
            if (widget)
                widget->setEnabled(false);
        }
        return;
    }
    if (!owner)
        return;
    if (m_name_box)
        owner->link_up_name_box(m_name_box);
    owner->link_up_menu(m_style_menu);
    owner->link_up_layer_menu(m_layer_menu);
    owner->link_up_lock_box(m_lock_box);
    owner->link_up_hide_box(m_hide_box);
    if (m_autostart_box)
        owner->link_up_autostart_box(m_autostart_box);
    owner->link_up_select_button(m_select_button);
    owner->link_up_video_button(m_link_button);
}

// The index must lie within m_styles, because at() does not allow any other; both callers check it
// first. Media are painted without an outline.
void zv_graphics_shape_item::paint_style(int index, Qt::PenJoinStyle join)
{
    const zv_string& style = m_styles.at(index);
    if (m_owner_type == zvob_video || m_owner_type == zvob_audio)
        setPen(Qt::NoPen);
    else
        setPen(zv_style_families::style_pen(style, join));
    setBrush(zv_style_families::style_brush(style));
}

void zv_graphics_shape_item::update_style(const s_style& style)
{
    update_style(style.style_settings.m_text);
}

// Takes a new style list, refills the menu if it exists and paints the current style again. If
// m_style lies outside the new list, such as 5 in a list of four, the pen and brush stay as they
// were.
void zv_graphics_shape_item::update_style(QString shape_style_text)
{
    // Clearing and refilling a combo box moves its index, first to -1 and then to 0 with the first
    // entry. Without the flag, style_menu_changed could take that 0 for a choice and change the
    // object's style.
    m_updating = true;
    m_style_record.style_settings = zv_string(shape_style_text);
    if (m_style_menu)
        m_style_menu->clear();
    m_styles = zv_style_families::shape_styles(m_style_record.style_settings);
    if (m_style_menu) {
        for (const zv_string& style : qAsConst(m_styles))
            m_style_menu->addItem(style.get_string(QStringLiteral("name")));
    }
    if (m_style >= 0 && m_style < m_styles.size()) {
        if (m_style_menu)
            m_style_menu->setCurrentIndex(m_style);
        paint_style(m_style, Qt::MiterJoin);
    }
    m_updating = false;
}

// Handles a choice made in the menu. The owner hears of the edit before the item changes; calls
// made while the program itself is updating, or with an index outside the list, are dropped.
void zv_graphics_shape_item::style_menu_changed(int index)
{
    if (m_updating || !m_owner || index < 0 || index >= m_styles.size())
        return;
    m_owner->edit_change(QString::number(index));
    change_to_style(index);
}

// Applies a style without reporting an edit. The menu is set while the flag is up, so the change
// does not come back through style_menu_changed.
void zv_graphics_shape_item::change_to_style(int index)
{
    if (index < 0 || m_updating || index >= m_styles.size())
        return;
    m_updating = true;
    m_style = index;
    paint_style(index, Qt::BevelJoin);
    if (m_style_menu)
        m_style_menu->setCurrentIndex(index);
    m_updating = false;
}

// Only the value 1 turns the advanced controls on. They appear on items whose frame is visible,
// while turning them off hides them on every item that has them.
void zv_graphics_shape_item::set_show_advanced(int show)
{
    m_show_advanced = show == 1;
    // The advanced controls show on every selected item.
    if (m_show_advanced && m_selection_frame && m_selection_frame->isVisible())
        build_edit_controls();
    // The list is made after build_edit_controls, which may just have created these holders. A
    // video's hide box is left out, so this method never shows it.
    const QList<QGraphicsItem*> advanced{m_layer_holder.data(), m_lock_holder.data(),
                                         m_owner_type == zvob_video ? nullptr : m_hide_holder.data(),
                                         m_autostart_holder.data()};
    if (m_show_advanced) {
        if (m_selection_frame && m_selection_frame->isVisible()) {
            for (QGraphicsItem* holder : advanced) {
                if (holder)
                    holder->show();
            }
        }
    } else {
        for (QGraphicsItem* holder : advanced) {
            if (holder)
                holder->hide();
        }
        // Covers the video's hide box, which the list above leaves out.
        if (m_hide_holder)
            m_hide_holder->hide();
    }
    position_edit_controls();
}

// Has no effect outside the editing scene. The stored state goes along with the box because the
// box exists only for audio, and only after build_edit_controls has run.
void zv_graphics_shape_item::set_autostart(int state)
{
    if (!m_edit_view)
        return;
    set_box_state(m_autostart_state, m_autostart_box, state);
}

// Takes over a changed autostart state or name and ignores other keys. The name counts only for
// shapes in the editing scene, since media keep their fixed titles.
void zv_graphics_shape_item::refresh_data(const QString& key, const zv_string& data)
{
    if (key == QLatin1String("autostart"))
        set_autostart(zv_numbers::clamp_to_int(data.get_int(key)));
    else if (key == QLatin1String("name") && m_edit_view && m_owner_type == zvob_shape) {
        // Cleaned up the same way as in the constructor, so the comparison with the box below is
        // between like texts.
        m_name = zv_string::typed_text(data.get_string(key)).trimmed();
        // A name cleared by the author leaves the family's text alone, without the number.
        if (m_title)
            m_title->setText(m_name.isEmpty() ? text("ob_graphic_shape.name") : m_name);
        // The program's text is no edit: the box reports typing only.
        if (m_name_box && m_name_box->text() != m_name)
            m_name_box->show_text(m_name);
    }
}

// In zv_object, m_edit_view is a pointer to the view, not the flag of that name used by the items.
// The result is null when there is no such view or it is another kind of item, so callers have to
// test it.
zv_graphics_shape_item* zv_object::edit_shape_item() const
{
    return qobject_cast<zv_graphics_shape_item*>(m_edit_view.data());
}

zv_graphics_shape_item* zv_object::preview_shape_item() const
{
    return qobject_cast<zv_graphics_shape_item*>(m_preview_view.data());
}

// The title exists only in the editing scene; elsewhere the call does nothing.
void zv_graphics_shape_item::set_title_visible(bool shown)
{
    if (m_title)
        m_title->setVisible(shown);
}
