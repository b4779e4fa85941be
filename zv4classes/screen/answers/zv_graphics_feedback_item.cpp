/*
 * Builds and runs the icon of a feedback rule in the editing scene, with its menus, mark boxes and
 * link handles as children. The constructor fills them from the object's data, and refresh_data
 * writes later changes into the same widgets. Selection passes through set_selected to
 * show_controls, which places the children, shows them, and lets update_controls decide which of
 * them the chosen target and condition need. Mouse handlers hide the controls during a drag and
 * bring them back on release, while positions and key steps are reported to the owner. Read-only
 * items build the same children but have them disabled and never linked to the owner.
 */
#include "zv_graphics_feedback_item.h"

#include "zv_button_holder.h"
#include "zv_input_kit.h"
#include "zv_item_kit.h"
#include "zv_number_display.h"
#include "zv_numbers.h"
#include "zv_object.h"
#include "zv_rows_panel.h"
#include "zv_text_link.h"

#include <QComboBox>
#include <QCursor>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPen>
#include <QPixmap>

using namespace zv_item_kit;

namespace {
constexpr double lowest_shading = 0.5;
constexpr int highlight_width = 3;
constexpr int link_z = 100;
// Higher than link_z, so the text link handle is drawn over the other handles where they overlap.
constexpr int text_link_z = 110;
constexpr int mark_holder_width = 100;
constexpr int mark_holder_height = 20;
constexpr double largest_mark = 9999;
constexpr double hundredths = 100.0;
const QString family = QStringLiteral("ob_graphic_feedback.");

// The order must match e_target: the menu index is compared with the enum and is also the value
// read from fb_target.
const QStringList target_keys{QStringLiteral("show_overall"), QStringLiteral("show_selected"),
                              QStringLiteral("show_always"), QStringLiteral("last_resort")};
// In the order of e_condition, for the same reason.
const QStringList condition_keys{QStringLiteral("equals_max"), QStringLiteral("less_than_max"),
                                 QStringLiteral("equals_min"), QStringLiteral("equals"),
                                 QStringLiteral("between")};

// An index outside the list leaves the menu with no current entry.
QComboBox* feedback_menu(const zv_string& settings, const QStringList& keys, int index)
{
    QComboBox* menu = small_menu(keys.size());
    for (const QString& key : keys)
        menu->addItem(settings.get_string(family + key));
    menu->setCurrentIndex(index);
    return menu;
}

// Marks are held in hundredths and shown in whole units: 250 appears as 2.50. The range is set
// before the value, because a new spin box only reaches from 0 to 99.99 and would cut off anything
// else.
QDoubleSpinBox* feedback_mark_box(double hundredths_value)
{
    auto* box = new QDoubleSpinBox;
    box->setAttribute(Qt::WA_MacSmallSize);
    box->setRange(-largest_mark, largest_mark);
    box->setDecimals(2);
    box->setSingleStep(1);
    box->setValue(hundredths_value / hundredths);
    zv_input_kit::locale_numbers(box);
    return box;
}

} // namespace

zv_graphics_feedback_item::zv_graphics_feedback_item(zv_object* owner, QString object_id, QString object_data,
                                                     QString settings, bool read_only)
    : QObject(nullptr), QGraphicsPixmapItem(nullptr), zv_item_base(this, owner, 0, true, read_only, settings)
{
    const zv_string data(object_data);
    // The opacity never falls below 0.5: a setting of 0.2 becomes 0.5, while 0.8 is kept.
    m_shading_opacity = qMax(lowest_shading, m_settings.get_double(QStringLiteral("shading_opacity")));
    setData(0, object_id);
    m_left = zv_numbers::clamp_to_int(data.get_int(QStringLiteral("position.left")));
    m_top = zv_numbers::clamp_to_int(data.get_int(QStringLiteral("position.top")));
    m_text_link_target = data.get_string(QStringLiteral("text_link"));
    m_show_text_links = m_settings.get_int(QStringLiteral("show_text_links")) == 1;
    // Not current, the item stands at its own height above the layers.
    m_layer = feedback_z;
    setPos(m_left, m_top);
    setZValue(feedback_z);
    setCursor(Qt::OpenHandCursor);
    setFlag(QGraphicsItem::ItemIsSelectable);
    setFlag(QGraphicsItem::ItemIsFocusable);
    setAcceptHoverEvents(true);
    // The whole rectangle takes the mouse, including transparent parts of the icon.
    setShapeMode(QGraphicsPixmapItem::BoundingRectShape);
    setPixmap(QPixmap(QStringLiteral("../Resources/resources/feedback.png")));

    const QString settings_text = m_settings.m_text;
    m_left_display =
        new zv_number_display(this, owner, m_settings.get_string(QStringLiteral("ob_graphic_picture.left")),
                              common_left, -25, 0, m_left, settings_text, m_read_only);
    m_top_display =
        new zv_number_display(this, owner, m_settings.get_string(QStringLiteral("ob_graphic_picture.top")),
                              common_top, 1, -15, m_top, settings_text, m_read_only);

    m_control_link_handle =
        new zv_text_link(this, owner, 0, 0, link_z, link_control,
                         data.get_string(QStringLiteral("control_link")), QString(), m_read_only);
    // Reads display_link_0 to display_link_4. Each handle also gets its number as text, and its
    // place in the list equals that number, which refresh_data relies on.
    for (int link = 0; link < display_links; ++link)
        m_display_link_handles.append(
            new zv_text_link(this, owner, 0, 0, link_z, link_display,
                             data.get_string(QStringLiteral("display_link_") + QString::number(link)),
                             QString::number(link), m_read_only));

    m_target_menu = feedback_menu(m_settings, target_keys,
                                  zv_numbers::clamp_to_int(data.get_int(QStringLiteral("fb_target"))));
    m_target_holder = new zv_button_holder(this, m_target_menu, nullptr, 0, 0, 1.0, 104);
    m_target_holder->hide();
    // A missing condition counts as 1, less_than_max. refresh_data uses the same default, so both
    // ways of loading agree.
    m_condition_menu =
        feedback_menu(m_settings, condition_keys,
                      zv_numbers::clamp_to_int(data.get_int(QStringLiteral("fb_condition"), 1)));
    m_condition_holder = new zv_button_holder(this, m_condition_menu, nullptr, 0, 0, 1.0, 103);
    m_condition_holder->hide();

    // One row holds the label, the first mark, the word between and the second mark. The last two
    // are shown only for the between condition.
    m_mark_frame = new QFrame;
    zv_rows_panel::see_through(m_mark_frame);
    auto* row = new QHBoxLayout(m_mark_frame);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    auto* mark_label = new QLabel(text("mark"));
    mark_label->setAttribute(Qt::WA_MacSmallSize);
    m_first_mark_box = feedback_mark_box(data.get_double(QStringLiteral("fb_mark_1")));
    m_and_label = new QLabel(text("and"));
    m_and_label->setAttribute(Qt::WA_MacSmallSize);
    m_second_mark_box = feedback_mark_box(data.get_double(QStringLiteral("fb_mark_2")));
    row->addWidget(mark_label);
    row->addWidget(m_first_mark_box);
    row->addWidget(m_and_label);
    row->addWidget(m_second_mark_box);
    m_mark_holder = new zv_button_holder(this, m_mark_frame, nullptr, 0, 0, 1.0, 102);
    m_mark_holder->resize(mark_holder_width, mark_holder_height);
    m_mark_holder->hide();

    m_text_link_handle = new zv_text_link(this, owner, 0, 0, text_link_z, link_text, m_text_link_target,
                                          QString(), m_read_only);
    // The handles say what each ties, as they are only pictures.
    m_text_link_handle->setToolTip(text("text_link_tip"));
    m_control_link_handle->setToolTip(text("control_link_tip"));
    for (zv_text_link* handle : qAsConst(m_display_link_handles))
        handle->setToolTip(text("display_link_tip"));

    // The pixmap is already set, so these are the icon's bounds; before that they would be empty.
    const QRectF bounds = boundingRect();
    m_selection_outline = selection_frame(this, bounds);
    m_highlight = new QGraphicsRectItem(bounds, this);
    m_highlight->setPen(QPen(Qt::red, highlight_width, Qt::SolidLine));
    if (m_shading_opacity < 1.0)
        m_highlight->setOpacity(m_shading_opacity);
    m_highlight->hide();
    m_shading = control_background(this, bounds, m_shading_opacity);

    // The owner is linked only now, after the menus and boxes have their starting values, so
    // filling them does not reach it as a change by the author.
    if (m_read_only) {
        disable_controls();
    } else if (owner) {
        owner->link_up_feedback_menus(m_target_menu, m_condition_menu);
        owner->link_up_feedback_mark_boxes(m_first_mark_box, m_second_mark_box);
    }
}

// The child graphics items are deleted by Qt together with their parent.
zv_graphics_feedback_item::~zv_graphics_feedback_item() = default;

QString zv_graphics_feedback_item::text(const char* key) const
{
    return m_settings.get_string(family + QString::fromLatin1(key));
}

// Works from the menus' current entries and the owner's selection, so it can be called at any
// time. For example, show_selected with between on a selected item enables the first mark, shows
// the second and shows the control link; show_always disables the condition and the first mark and
// hides the rest.
void zv_graphics_feedback_item::update_controls()
{
    if (!m_target_menu || !m_condition_menu || !m_first_mark_box || !m_second_mark_box ||
        !m_control_link_handle || !m_owner)
        return;
    const int target = m_target_menu->currentIndex();
    const int condition = m_condition_menu->currentIndex();
    const bool selected = m_owner->m_selected;
    bool first = false;
    bool second = false;
    // Covers show_always and last_resort, neither of which compares a result. This depends on both
    // standing last in e_target.
    if (target >= show_always) {
        m_condition_menu->setEnabled(false);
    } else {
        m_condition_menu->setEnabled(true);
        first = condition == equals || condition == between;
        second = condition == between && selected;
    }
    // The first box is only greyed and keeps its place in the row, while the second box and its
    // label disappear.
    m_first_mark_box->setEnabled(first);
    if (m_and_label)
        m_and_label->setVisible(second);
    m_second_mark_box->setVisible(second);
    m_control_link_handle->setVisible(target == show_selected && selected);
    // Must come last, since the lines above may have enabled a menu or box again.
    if (m_read_only)
        disable_controls();
}

// All four widgets must exist, as they are used without a test: the constructor has just made
// them, and update_controls checks them first.
void zv_graphics_feedback_item::disable_controls()
{
    for (QWidget* widget :
         {static_cast<QWidget*>(m_target_menu.data()), static_cast<QWidget*>(m_condition_menu.data()),
          static_cast<QWidget*>(m_first_mark_box.data()), static_cast<QWidget*>(m_second_mark_box.data())})
        widget->setEnabled(false);
}

void zv_graphics_feedback_item::update_object_list(const QList<QPointer<zv_object>>& objects)
{
    for (zv_text_link* handle : qAsConst(m_display_link_handles))
        handle->update_object_list(objects);
    m_control_link_handle->update_object_list(objects);
    m_text_link_handle->update_object_list(objects);
}

// Takes one changed value by its key and puts it into the matching control. A key that is not
// known here only leads to update_controls.
void zv_graphics_feedback_item::refresh_data(const QString& key, const zv_string& data)
{
    // The new target is set and the link shown again with the visibility the handle already had,
    // so a hidden handle stays hidden.
    const auto set_target = [&](zv_text_link* handle) {
        if (!handle)
            return;
        handle->m_target = data.get_string(key);
        handle->show_link(handle->isVisible());
    };
    if (key == QLatin1String("fb_target") && m_target_menu) {
        m_target_menu->setCurrentIndex(zv_numbers::clamp_to_int(data.get_int(key)));
    } else if (key == QLatin1String("fb_condition") && m_condition_menu) {
        m_condition_menu->setCurrentIndex(zv_numbers::clamp_to_int(data.get_int(key, 1)));
    } else if (key == QLatin1String("fb_mark_1") && m_first_mark_box) {
        m_first_mark_box->setValue(data.get_double(key) / hundredths);
    } else if (key == QLatin1String("fb_mark_2") && m_second_mark_box) {
        m_second_mark_box->setValue(data.get_double(key) / hundredths);
    } else if (key == QLatin1String("text_link")) {
        m_text_link_target = data.get_string(key);
        set_target(m_text_link_handle);
    } else if (key == QLatin1String("control_link")) {
        set_target(m_control_link_handle);
    } else if (key.startsWith(QLatin1String("display_link_"))) {
        bool ok = false;
        // The prefix is 13 characters long, so display_link_3 gives 3. A tail that is not a
        // number, or one past the last handle, is ignored.
        const int link = key.mid(13).toInt(&ok);
        if (ok && link >= 0 && link < m_display_link_handles.size())
            set_target(m_display_link_handles.at(link));
    }
    // Undo and the station's data bring the enabled controls along with the choice.
    update_controls();
}

// An item that is selected but not current gets its outline and position displays; the menus,
// marks and display handles are for the current one.
void zv_graphics_feedback_item::set_selected(bool selected, bool current)
{
    if (!m_owner)
        return;
    apply_selection(selected, current, {});
    set_visible(m_left_display, selected);
    set_visible(m_top_display, selected);
    show_controls(selected, current);
    if (m_owner)
        m_owner->show_hide_display_objects(selected && current);
}

void zv_graphics_feedback_item::show_controls(bool selected, bool current)
{
    // Placed before they are shown, so the controls do not appear at an old place.
    if (current)
        position_edit_controls();
    set_visible(m_target_holder, current);
    set_visible(m_condition_holder, current);
    set_visible(m_mark_holder, current);
    for (zv_text_link* handle : qAsConst(m_display_link_handles))
        set_visible(handle, current);
    set_visible(m_selection_outline, selected);
    set_visible(m_shading, current);
    update_controls();
    // The text link handle belongs to the unselected icon, the opposite of the other handles. This
    // goes by the argument and not by the owner's state, so a drag can ask for the unselected look
    // while the object stays selected.
    const bool link_shown = m_show_text_links && !selected;
    if (m_text_link_handle) {
        m_text_link_handle->show_link(link_shown);
        m_text_link_handle->setVisible(link_shown);
    }
    // update_controls above goes by the owner's selection and may have shown this handle, so it is
    // hidden afterwards when the item is not current.
    if (!current)
        set_visible(m_control_link_handle, false);
}

void zv_graphics_feedback_item::set_show_text_links(int show)
{
    if (!m_owner)
        return;
    m_show_text_links = show == 1;
    const bool shown = m_show_text_links && !m_owner->m_selected;
    m_text_link_handle->show_link(shown);
    m_text_link_handle->setVisible(shown);
}

// Renews the links of the control and display handles after a move or a new layout. An unselected
// object is left alone.
void zv_graphics_feedback_item::redraw_link_lines()
{
    if (!m_owner || !m_owner->m_selected)
        return;
    if (m_control_link_handle)
        m_control_link_handle->show_link(true);
    for (zv_text_link* handle : qAsConst(m_display_link_handles))
        handle->show_link(true);
}

// Stacks the controls under the icon, each 6 below the one before. With bottom at 32 the target
// menu stands at 47; if the holders are 20 high, the condition follows at 73, the marks at 99 and
// the display handles at 125. A holder that is gone takes no room.
void zv_graphics_feedback_item::position_edit_controls()
{
    if (!m_selection_outline || !m_owner)
        return;
    const QRectF bounds = boundingRect();
    m_highlight->setRect(bounds);
    m_selection_outline->setRect(bounds);
    const int bottom = qRound(bounds.top()) + qRound(bounds.height()) - 1;
    const int width = qRound(bounds.width());
    m_text_link_handle->setPosition(width - 8, bottom + 2);
    int y = bottom + 15;
    if (m_target_holder) {
        m_target_holder->setPosition(0, y);
        // Right of both the icon and the menu: an icon 32 wide and a menu 90 wide give the larger
        // of 47 and 95.
        const int x = qMax(width + 15, static_cast<int>(m_target_holder->size().width() + 5));
        m_control_link_handle->setPosition(x, bottom + 19);
        y = static_cast<int>(y + m_target_holder->size().height() + 6);
    }
    if (m_condition_holder) {
        m_condition_holder->setPosition(0, y);
        y = static_cast<int>(y + m_condition_holder->size().height() + 6);
    }
    if (m_mark_holder) {
        m_mark_holder->setPosition(0, y);
        y = static_cast<int>(y + m_mark_holder->size().height() + 6);
    }
    // All in one row, 12 apart, from 0 to 48 for five handles.
    for (int link = 0; link < m_display_link_handles.size(); ++link)
        m_display_link_handles.at(link)->setPosition(12 * link, y);
    // Done once the handles have their new places.
    redraw_link_lines();
    const bool link_shown = m_show_text_links && !m_owner->m_selected;
    m_text_link_handle->show_link(link_shown);
    m_text_link_handle->setVisible(link_shown);
    update_controls();

    // The shading reaches at least 20 each way and otherwise to the furthest control. The display
    // handles are the lowest row and share one height, so the first stands for all.
    int extent_x = m_target_holder ? qMax(20, right_edge(m_target_holder)) : 20;
    extent_x = std::max({extent_x, right_edge(m_control_link_handle), right_edge(m_condition_holder),
                         right_edge(m_mark_holder)});
    const int extent_y =
        m_display_link_handles.isEmpty() ? 20 : qMax(20, lower_edge(m_display_link_handles.first()));
    fit_control_background(m_shading, bounds, extent_x, extent_y);
}

// x and y count from the start of the move, not from the last call: with m_left at 100, calls with
// 3 and then 8 show 103 and 108. Only the finished call changes m_left and m_top, so it must bring
// the whole distance.
void zv_graphics_feedback_item::move_object(int x, int y, bool finished)
{
    if (!m_owner)
        return;
    if (!finished) {
        setPos(m_left + x, m_top + y);
        show_position(m_left_display, m_top_display, pos());
    } else {
        // Feedback icons keep the place they are dropped at: no grid here.
        m_left += x;
        m_top += y;
        setPos(m_left, m_top);
        m_owner->check_position();
    }
    redraw_link_lines();
}

void zv_graphics_feedback_item::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_owner)
        return;
    // The item becomes movable only here, so a read-only icon can be selected but not dragged. An
    // m_drag_action of 1 tells the move and release handlers that a press started here.
    if (!m_read_only) {
        setFlag(QGraphicsItem::ItemIsMovable, true);
        hold_locked_peers();
        m_drag_action = 1;
    }
    if (select_on_press(event))
        QGraphicsPixmapItem::mousePressEvent(event);
}

void zv_graphics_feedback_item::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_owner)
        return;
    if (!m_read_only && m_drag_action == 1) {
        report_move(scenePos());
        redraw_link_lines();
        // Hides the controls for the length of the drag without touching the owner's selection;
        // the release handler shows them again.
        show_controls(false, false);
    }
    QGraphicsPixmapItem::mouseMoveEvent(event);
}

void zv_graphics_feedback_item::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_owner || !m_owner->m_selected)
        return;
    if (m_read_only) {
        QGraphicsPixmapItem::mouseReleaseEvent(event);
        return;
    }
    if (m_drag_action == 1) {
        // Feedback icons keep the place they are dropped at: no grid here.
        if (!end_move(scenePos(), false))
            return;
        // Brings back what the move handler hid, and places it anew, as show_controls lays out a
        // current item first.
        show_controls(true, true);
    } else {
        position_edit_controls();
    }
    if (m_text_link_handle)
        m_text_link_handle->show_link(m_text_link_handle->isVisible());
    m_drag_action = 0;
    QGraphicsPixmapItem::mouseReleaseEvent(event);
}

// Keys are turned into an action and an amount here, and the owner carries them out. Tab is left
// to the shared handling, and read-only items ignore keys.
void zv_graphics_feedback_item::keyPressEvent(QKeyEvent* event)
{
    if (passes_tab(event) || !m_owner || m_read_only)
        return;
    e_common_type type = common_none;
    int amount = 0;
    // One pixel a key whatever the grid; Shift sizes nothing here.
    if (key_change(event->key(), false, false, 1, type, amount))
        m_owner->key_action(type, amount);
}

void zv_graphics_feedback_item::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    if (!m_owner || m_read_only) {
        // An ignored event goes on to whatever lies beneath the icon in the scene.
        event->ignore();
        return;
    }
    event->accept();
    m_owner->show_context_menu(event->screenPos());
}
