/*
 * Builds the small widgets and outline rectangles that surround an item on the scene, and holds
 * the arithmetic and event rules that go with them. The functions keep no state of their own: a
 * stored position or box state comes in by reference, and the rest lives in the objects passed.
 * The outline rectangles come back hidden, so the caller decides when they appear. Many helpers
 * take a null pointer for a control that is not built and then do nothing or answer 0.
 */
#include "zv_item_kit.h"

#include "zv_item.h"
#include "zv_item_geometry.h"
#include "zv_number_display.h"
#include "zv_object.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsProxyWidget>
#include <QGraphicsRectItem>
#include <QGraphicsSceneDragDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QProxyStyle>
#include <QPushButton>

namespace {
constexpr int layers = 10;
constexpr int background_z = -5;

// Opens a menu's list below the menu rather than over it at the current entry: inside the scene the
// list is not kept on the screen, and entries above the current one were cut at the top.
class s_drop_down_style : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* answer) const override
    {
        if (hint == SH_ComboBox_Popup)
            return 0;
        // Every other hint goes to the proxied style, so the menu otherwise keeps its usual look.
        return QProxyStyle::styleHint(hint, option, widget, answer);
    }
};
} // namespace

namespace zv_item_kit {

QComboBox* small_menu(int visible_entries)
{
    auto* menu = new QComboBox;
    menu->setAttribute(Qt::WA_MacSmallSize);
    menu->setFocusPolicy(Qt::NoFocus);
    menu->setMaxVisibleItems(visible_entries);
    auto* style = new s_drop_down_style;
    // setStyle does not take ownership, so the menu is made the parent and deletes the style with
    // itself.
    style->setParent(menu);
    menu->setStyle(style);
    return menu;
}

void fit_to_entries(QComboBox* menu)
{
    // Equal minimum and maximum widths mean a fixed width, which is left alone.
    if (!menu || menu->minimumWidth() == menu->maximumWidth())
        return;
    menu->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    menu->adjustSize();
    // A holder made before keeps its own size until told.
    if (QGraphicsProxyWidget* holder = menu->graphicsProxyWidget())
        holder->resize(menu->size());
}

QCheckBox* small_box(const QString& label, int state)
{
    auto* box = new QCheckBox(label);
    box->setAttribute(Qt::WA_MacSmallSize);
    box->setFocusPolicy(Qt::NoFocus);
    // Transparent without a style sheet: a sheet's background would also clear the unticked indicator.
    box->setAttribute(Qt::WA_TranslucentBackground);
    // The number is a Qt::CheckState: 0 is unticked, 1 partly ticked and 2 ticked. A plain "true"
    // stored as 1 would therefore show the middle state.
    box->setCheckState(static_cast<Qt::CheckState>(state));
    return box;
}

QPushButton* small_button(const QString& label)
{
    auto* button = new QPushButton(label);
    button->setAttribute(Qt::WA_MacSmallSize);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

bool passes_tab(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab)
        return false;
    // Ignoring the event lets it travel on, so a caller that gets true must return without
    // accepting it.
    event->ignore();
    return true;
}

QComboBox* layer_menu(const zv_string& settings, const QString& family, int layer)
{
    // The list shows as many entries at once as there are layers, so it needs no scrolling.
    QComboBox* menu = small_menu(layers);
    const QString prefix = family + QLatin1Char('.');
    for (int entry = 1; entry <= layers; ++entry) {
        QString text =
            settings.get_string(prefix + QStringLiteral("layer")) + QLatin1Char(' ') + QString::number(entry);
        if (entry == 1)
            text += QLatin1Char(' ') + settings.get_string(prefix + QStringLiteral("back"));
        if (entry == layers)
            text += QLatin1Char(' ') + settings.get_string(prefix + QStringLiteral("front"));
        menu->addItem(text);
    }
    // Layers count from 1 and menu entries from 0: layer 3 selects entry 2, and layer 0 gives -1,
    // which leaves no current entry.
    menu->setCurrentIndex(layer - 1);
    return menu;
}

QPen highlight_pen(e_highlight_type type)
{
    switch (type) {
    case highlight_red:
        return QPen(Qt::red, 3, Qt::SolidLine);
    case highlight_dark_green:
        return QPen(Qt::darkGreen, 3, Qt::SolidLine);
    case highlight_magenta:
        return QPen(Qt::magenta, 1, Qt::SolidLine);
    case highlight_blue:
        return QPen(Qt::blue, 1, Qt::SolidLine);
    default:
        // The default QPen is a solid black line, not an invisible one, so an unlisted kind still
        // draws an outline.
        return QPen();
    }
}

QGraphicsRectItem* selection_frame(QGraphicsItem* parent, const QRectF& rect)
{
    // The frame is a child of the item, so it moves with it and is deleted with it.
    auto* frame = new QGraphicsRectItem(rect, parent);
    frame->setPen(QPen(Qt::blue, 1, Qt::DotLine));
    frame->hide();
    return frame;
}

QGraphicsRectItem* control_background(QGraphicsItem* parent, const QRectF& rect, double opacity)
{
    auto* panel = new QGraphicsRectItem(rect, parent);
    // A negative z value alone only orders the panel among its siblings; this flag is what puts it
    // beneath the parent's own drawing.
    panel->setFlag(QGraphicsItem::ItemStacksBehindParent);
    if (opacity < 1.0)
        panel->setOpacity(opacity);
    panel->setZValue(background_z);
    panel->setPen(QPen(Qt::blue, 1, Qt::SolidLine));
    panel->setBrush(QBrush(QColor(QStringLiteral("#e6e6e6")), Qt::SolidPattern));
    panel->hide();
    return panel;
}

void fit_control_background(QGraphicsRectItem* panel, const QRectF& rect, int a, int b)
{
    if (!panel)
        return;
    QRectF area = rect;
    if (a + 10 > area.width())
        area.setWidth(a + 10);
    if (b + 10 > area.height())
        area.setHeight(b + 10);
    // The size grows by the same 32 and 20 as the corner moves, so the right and lower edges stay
    // put. For a rectangle at 0,0 of 100 by 50 with a 120 and b 30, the width becomes 130, the
    // height stays 50, and the panel is set to -32, -20, 162, 70.
    panel->setRect(area.x() - 32, area.y() - 20, area.width() + 32, area.height() + 20);
}

int right_edge(const QGraphicsItem* child)
{
    return child ? qRound(child->pos().x() + child->boundingRect().width()) : 0;
}

int lower_edge(const QGraphicsItem* child)
{
    // The rectangle's top counts too, since a child may draw from above or below its own origin:
    // at y 40 with top -2 and height 14 the edge is 52.
    return child ? qRound(child->pos().y() + child->boundingRect().top() + child->boundingRect().height())
                 : 0;
}

bool fit_outlines(const QRectF& bounds, QGraphicsRectItem* highlight, QGraphicsRectItem* selection,
                  bool edit_view)
{
    if (highlight)
        highlight->setRect(bounds);
    // The highlight is already fitted at this point, because it follows the bounds outside the
    // edit view as well.
    if (!edit_view || !selection)
        return false;
    selection->setRect(bounds);
    return true;
}

void set_visible(QGraphicsItem* item, bool visible)
{
    if (item)
        item->setVisible(visible);
}

QRect rounded(const QRectF& rect)
{
    // Position and size are rounded separately, so the size does not depend on where the rectangle
    // lies: x 0.4 and width 10.4 give 0 and 10, although the right edge at 10.8 would round to 11.
    return QRect(qRound(rect.x()), qRound(rect.y()), qRound(rect.width()), qRound(rect.height()));
}

void show_position(zv_number_display* left, zv_number_display* top, const QPointF& position)
{
    if (left)
        left->set_value(qRound(position.x()));
    if (top)
        top->set_value(qRound(position.y()));
}

void set_box_state(int& stored, QCheckBox* box, int state)
{
    // Stored before the box is touched, because setCheckState emits its signals at once and a slot
    // reading the stored value then finds the new one.
    stored = state;
    if (box)
        box->setCheckState(static_cast<Qt::CheckState>(state));
}

void finish_move(QGraphicsItem* item, int& left, int& top, int x, int y, int grid,
                 zv_number_display* left_display, zv_number_display* top_display)
{
    // The offset is added to the stored position, not to where the item now stands, and the sum is
    // snapped rather than the offset. setPos below then replaces whatever position the drag left.
    left = zv_geometry::snap(left + x, grid);
    top = zv_geometry::snap(top + y, grid);
    if (left_display)
        left_display->set_value(left);
    if (top_display)
        top_display->set_value(top);
    item->setPos(left, top);
}

void poll_movement(QGraphicsItem* item, bool moving, zv_number_display* left_display,
                   zv_number_display* top_display, zv_object* owner)
{
    if (moving)
        show_position(left_display, top_display, item->pos());
    else if (owner)
        owner->m_movement_timer.stop();
}

void press_selection(zv_item* item, zv_object* owner, bool shift)
{
    // The press handler may end with the object deleted; the guard turns null in that case and
    // neither pointer is used again.
    QPointer<zv_object> guard(owner);
    // Read before the handler runs, since that may change the selection and the toggle below needs
    // the state before the press.
    const bool selected = owner->m_selected;
    owner->item_mouse_press(shift ? false : !selected);
    if (!guard)
        return;
    if (shift)
        item->set_selected(!selected, !selected);
    else
        item->set_selected(true, true);
}

// On false, type and amount are left untouched, so a caller must test the answer first. With step
// 5, Left gives common_left_change and -5, and Shift with Left gives common_width_change and -5.
// Up is negative because scene y grows downwards.
bool key_change(int key, bool shift, bool shift_height, int step, e_common_type& type, int& amount)
{
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        type = shift ? common_width_change : common_left_change;
        amount = key == Qt::Key_Left ? -step : step;
        return true;
    case Qt::Key_Up:
    case Qt::Key_PageUp:
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        if (shift && !shift_height)
            return false;
        type = shift ? common_height_change : common_top_change;
        amount = key == Qt::Key_Up || key == Qt::Key_PageUp ? -step : step;
        return true;
    default:
        return false;
    }
}

void judge_text_drag(QGraphicsSceneDragDropEvent* event, bool move)
{
    if (move) {
        // A source that does not offer copying leaves the event as it came, with no decision made
        // here.
        if (!(event->possibleActions() & Qt::CopyAction))
            return;
        // Copying is chosen so that the source keeps its text; a move would let it remove what was
        // dragged.
        event->setDropAction(Qt::CopyAction);
    }
    event->setAccepted(event->mimeData() && event->mimeData()->hasFormat(QStringLiteral("text/plain")));
}

} // namespace zv_item_kit
