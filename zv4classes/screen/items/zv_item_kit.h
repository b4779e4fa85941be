// Small helpers that every item class uses for its edit controls: the small widgets, the layer menu,
// the outline pens, the rectangles behind a selected item, child measurements and arrow-key mapping.
#ifndef ZV_ITEM_KIT_H
#define ZV_ITEM_KIT_H

#include "zv_screen_types.h"

#include <QPen>
#include <QRect>

class QCheckBox;
class QComboBox;
class QGraphicsItem;
class QGraphicsRectItem;
class QGraphicsSceneDragDropEvent;
class QKeyEvent;
class QPushButton;
class zv_item;
class zv_number_display;
class zv_object;

namespace zv_item_kit {

QComboBox* small_menu(int visible_entries);
// Widens a menu of no fixed width to its longest entry once its entries are in; its holder follows.
void fit_to_entries(QComboBox* menu);
QCheckBox* small_box(const QString& label, int state);
QPushButton* small_button(const QString& label);
// The ten layer entries: the family's "layer" text and the number, "back" on 1 and "front" on 10.
QComboBox* layer_menu(const zv_string& settings, const QString& family, int layer);

// The pen of an outline kind; any other kind gives the default pen.
QPen highlight_pen(e_highlight_type type);
// The dotted frame of a selected item and the grey panel behind the current one.
QGraphicsRectItem* selection_frame(QGraphicsItem* parent, const QRectF& rect);
QGraphicsRectItem* control_background(QGraphicsItem* parent, const QRectF& rect, double opacity);
// Widens the grey panel to the extents a and b from the rectangle's corner, then reaches 32 pixels to
// the left and 20 upwards.
void fit_control_background(QGraphicsRectItem* panel, const QRectF& rect, int a, int b);

// The outlines follow the item's bounds: the highlight always, the selection outline in the edit view.
// False when there is no selection outline to place the edit controls by.
bool fit_outlines(const QRectF& bounds, QGraphicsRectItem* highlight, QGraphicsRectItem* selection,
                  bool edit_view);

// Right and lower edge of a child in its parent's coordinates, whole pixels (0 for none).
int right_edge(const QGraphicsItem* child);
int lower_edge(const QGraphicsItem* child);
void set_visible(QGraphicsItem* item, bool visible);
QRect rounded(const QRectF& rect);
// The left and top readouts show a position, rounded.
void show_position(zv_number_display* left, zv_number_display* top, const QPointF& position);
// Sets a check box's state, kept in `stored` while the box is not built.
void set_box_state(int& stored, QCheckBox* box, int state);

// The end of a group move: the stored position moves by the offset and snaps to the grid, the item is
// placed there and the readouts show it.
void finish_move(QGraphicsItem* item, int& left, int& top, int x, int y, int grid,
                 zv_number_display* left_display, zv_number_display* top_display);
// The owner's movement poll: live readouts while moving, else the poll stops.
void poll_movement(QGraphicsItem* item, bool moving, zv_number_display* left_display,
                   zv_number_display* top_display, zv_object* owner);
// The selection rule of a press: Shift toggles, a plain click selects (and asks the screen to select the
// object alone when it was not selected).
void press_selection(zv_item* item, zv_object* owner, bool shift);

// An arrow key as a geometry change: false for any other key or a Shift combination the item lacks.
bool key_change(int key, bool shift, bool shift_height, int step, e_common_type& type, int& amount);
// Tab and Backtab are left to the view, so that the focus leaves the screen: true when the key was one.
bool passes_tab(QKeyEvent* event);

// Drag enter and move of a text drop: accepted exactly when the data holds plain text.
void judge_text_drag(QGraphicsSceneDragDropEvent* event, bool move);

} // namespace zv_item_kit

#endif // ZV_ITEM_KIT_H
