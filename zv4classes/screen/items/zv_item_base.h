// What the view classes of screen objects share besides their interface: the owner, the stored position
// and size with their readouts, the grid, the mouse action and the selection flags, the settings copy
// and the edit controls most items have, and the operations that use only these (placing, the shared
// geometry values, layer, lock and hide boxes, the highlight, the sizing zone, group moves, the movement
// poll, the selection look, the click-elsewhere rule, arrow keys). Each item class derives from its Qt
// graphics class first and from this (the shape and text items through zv_item_view).
#ifndef ZV_ITEM_BASE_H
#define ZV_ITEM_BASE_H

#include "zv_item.h"
#include "zv_string.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRect>

class QCheckBox;
class QComboBox;
class QGraphicsItem;
class QGraphicsRectItem;
class QGraphicsSceneContextMenuEvent;
class QGraphicsSceneDragDropEvent;
class QGraphicsSceneMouseEvent;
class QKeyEvent;
class QPushButton;
class zv_button_holder;
class zv_number_display;
class zv_object;
class zv_text_link;

// The properties that the object's animations drive (place, fade, turn and scale), declared by each item
// class after its Q_OBJECT; moc expands the macro.
#define ZV_ITEM_ANIMATED_PROPERTIES                                                                          \
    Q_PROPERTY(QPointF pos READ pos WRITE set_position)                                                      \
    Q_PROPERTY(qreal opacity READ opacity WRITE setOpacity)                                                  \
    Q_PROPERTY(qreal rotation READ rotation WRITE setRotation)                                               \
    Q_PROPERTY(qreal scale READ scale WRITE setScale)

// The stored size as properties, for the item classes that keep one.
#define ZV_ITEM_SIZE_PROPERTIES                                                                              \
    Q_PROPERTY(int width READ width WRITE set_width)                                                         \
    Q_PROPERTY(int height READ height WRITE set_height)

class zv_item_base : public zv_item
{
public:
    // view is the item's own graphics class part.
    zv_item_base(QGraphicsItem* view, zv_object* owner, int grid, bool edit_view, bool read_only,
                 const QString& settings = QString());

    QGraphicsItem* graphics_item() override { return m_view; }

    // Places the item and makes the place its stored position (the write side of the "pos" property), so
    // that an animation to applied data leaves the item where the data says.
    void set_position(const QPointF& position);

    int stored_left() const override { return m_left; }
    int stored_top() const override { return m_top; }
    // The stored size; items sized by their picture or text measure it themselves.
    int width() const { return m_width; }
    int height() const { return m_height; }
    void set_width(int width) { set_common_value(common_width, width, true); }
    void set_height(int height) { set_common_value(common_height, height, true); }
    int measured_width() const override { return m_width; }
    int measured_height() const override { return m_height; }
    // The scene rectangle in whole pixels.
    QRect get_rect() const override;
    // Left and top (a *_change type adds to the stored value): the readout, the stored value and, with
    // apply, the place; width and height go to set_size.
    void set_common_value(e_common_type type, int value, bool apply) override;
    void move_object(int x, int y, bool finished) override;
    void check_movement() override;
    void set_grid(int spacing) override { m_grid = spacing; }
    void end_editing(bool deselect) override;
    // The screen hides or shows the edit controls: the readouts go with them.
    void hide_controls(bool hide) override;
    // The highlight outline, where the item has one, in the pen of the highlight type.
    void illuminate(bool on, e_highlight_type type) override;
    // The stacking order and the layer menu; only the edit view has layers.
    void set_layer(int layer) override;
    // The lock and hide boxes; the states are kept while the boxes are not built yet.
    void set_locked(int state) override;
    void set_hidden(int state) override;

    QGraphicsItem* const m_view;
    QPointer<zv_object> m_owner;
    int m_left = 0;
    int m_top = 0;
    int m_width = 100;
    int m_height = 100;
    zv_number_display* m_left_display = nullptr;
    zv_number_display* m_top_display = nullptr;
    zv_number_display* m_width_display = nullptr;
    zv_number_display* m_height_display = nullptr;
    int m_grid = 0;
    // 0 none, 1 moving, 2 and up sizing (which sides is the item class's own).
    int m_drag_action = 0;
    // The sizing zone under the mouse: 0 none, 1 the right side, 2 the bottom, 3 the corner.
    int m_hover_zone = 0;
    bool m_edit_view = false;
    bool m_read_only = false;
    // The screen hides object controls.
    bool m_controls_hidden = false;
    // The item is at half opacity because a move began.
    bool m_faded = false;
    int m_layer = 1;
    // The item's copy of the editor's settings.
    zv_string m_settings;
    bool m_show_advanced = false;
    double m_shading_opacity = 0.5;
    // The layer menu, the lock box and the file button, each in its holder, for the items that have
    // them; the selection frame, the panel behind the controls and the highlight outline likewise.
    QPointer<zv_button_holder> m_layer_holder;
    QPointer<QComboBox> m_layer_menu;
    QPointer<zv_button_holder> m_lock_holder;
    QPointer<QCheckBox> m_lock_box;
    int m_locked_state = 0;
    QPointer<zv_button_holder> m_hide_holder;
    QPointer<QCheckBox> m_hide_box;
    int m_hidden_state = 0;
    QPointer<zv_button_holder> m_select_holder;
    QPointer<QPushButton> m_select_button;
    QGraphicsRectItem* m_selection_frame = nullptr;
    QGraphicsRectItem* m_control_background = nullptr;
    QGraphicsRectItem* m_highlight = nullptr;

protected:
    // The item's own width or height (side is common_width or common_height, or another type the base
    // does not handle); with change, value adds to the present size. Returns whether the edit controls
    // are placed anew afterwards.
    virtual bool set_size(e_common_type side, int value, bool change, bool apply);
    // Whether the owner's working data holds the object locked: the item's lock box, the property panel
    // and applied data all write it there.
    bool owner_locked() const;
    // Called as a move of this item begins: selected items of locked objects are taken out of Qt's own
    // move of every selected movable item, so that a locked object stays where its data says.
    void hold_locked_peers();
    void restore_opacity();
    // A move by the mouse begins: the item moves with Qt's move of the selected items, half opaque, and
    // the owner polls the movement.
    void begin_move();
    // The item is at place while the mouse moves it: the readouts show it and the owner reports the
    // offset from the stored position.
    void report_move(const QPointF& place);
    // The selection rule of a press; false when the press took the owner away.
    bool select_on_press(const QGraphicsSceneMouseEvent* event);
    // A press in the edit view: a locked item stays put, a press in a sizing zone (sizing_action, 2 and
    // up) begins that sizing, any other press a move unless read only; then the selection rule. False
    // when the press took the owner away.
    bool press_edit(const QGraphicsSceneMouseEvent* event, bool locked, int sizing_action);
    // A move by the mouse ends at place: snapped to the grid (with snap; else kept) and placed there,
    // shown in the readouts and stored; the owner reports the move and checks the position. False
    // when the report took the owner away.
    bool end_move(const QPointF& place, bool snap);
    // The start of every release: the movement poll stops and the opacity returns. False without owner.
    bool begin_release();
    // What a release is to an item that ends moves and sizings only while selected: nothing (no owner, or
    // an edit item not selected), the graphics class's own (outside editing), or the end of an edit.
    enum class e_release
    {
        none,
        plain,
        edit
    };
    e_release selected_release();
    // Whether the lock box is missing or ticked.
    bool lock_box_held() const;
    // An arrow key on an edit item moves the selection by the grid's key step; with Shift it widens,
    // or with shift_height heightens, the selection instead.
    void key_move(const QKeyEvent* event, bool shift_height);
    // The object's context menu, from an edit item that is not read only.
    void open_context_menu(QGraphicsSceneContextMenuEvent* event);
    // The same menu, but the event stops at the item even when no menu opens.
    void hold_context_menu(QGraphicsSceneContextMenuEvent* event);
    // A text dropped on the item: the object is asked to paste it.
    void take_text_drop(QGraphicsSceneDragDropEvent* event);
    // How far inside the right side and the bottom a hover counts as in the sizing zone.
    static constexpr int hover_zone_width = 7;
    // The sizing zone under a hover at pos, with its cursor: the right side and the bottom with sides,
    // the corner with corner.
    void track_hover_zone(const QPointF& pos, bool sides, bool corner);
    // The first steps of selecting: stacking, the owner's flag, focus and the readouts.
    void apply_selection(bool selected, bool current, const QList<QGraphicsItem*>& readouts);
    // The edit view's text-link handle: a child of parent at (0, 0), above the edit controls, aimed at
    // target and dragged only when the content may change; shown when the text links are.
    zv_text_link* make_text_link(QGraphicsItem* parent, const QString& target, bool shown) const;
    // A "text_link" set from outside the handle (an undo, the station's value): the kept target and the
    // handle, with its line, follow it.
    static void follow_text_link(zv_text_link* handle, QString& target, const QString& value);
};

#endif // ZV_ITEM_BASE_H
