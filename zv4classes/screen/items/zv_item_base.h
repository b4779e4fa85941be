// What the view classes of screen objects share besides their interface: the owner, the stored position
// with its readouts, the grid, the mouse action and the selection flags, and the operations that use
// only these (placing, group moves, the movement poll, the selection look, the click-elsewhere rule).
// Each item class derives from its Qt graphics class first and from this.
#ifndef ZV_ITEM_BASE_H
#define ZV_ITEM_BASE_H

#include "zv_item.h"

#include <QList>
#include <QPointF>
#include <QPointer>

class QGraphicsItem;
class zv_number_display;
class zv_object;
class zv_text_link;

class zv_item_base : public zv_item
{
public:
    zv_item_base(zv_object* owner, int grid, bool edit_view, bool read_only);

    // Places the item and makes the place its stored position (the write side of the "pos" property), so
    // that an animation to applied data leaves the item where the data says.
    void set_position(const QPointF& position);

    int stored_left() const override { return m_left; }
    int stored_top() const override { return m_top; }
    void move_object(int x, int y, bool finished) override;
    void check_movement() override;
    void set_grid(int spacing) override { m_grid = spacing; }
    void end_editing(bool deselect) override;

    QPointer<zv_object> m_owner;
    int m_left = 0;
    int m_top = 0;
    zv_number_display* m_left_display = nullptr;
    zv_number_display* m_top_display = nullptr;
    int m_grid = 0;
    // 0 none, 1 moving, 2 and up sizing (which sides is the item class's own).
    int m_drag_action = 0;
    bool m_edit_view = false;
    bool m_read_only = false;
    // The screen hides object controls.
    bool m_controls_hidden = false;
    // The item is at half opacity because a move began.
    bool m_faded = false;
    int m_layer = 1;

protected:
    // Whether the owner's working data holds the object locked: the item's lock box, the property panel
    // and applied data all write it there.
    bool owner_locked() const;
    // Called as a move of this item begins: selected items of locked objects are taken out of Qt's own
    // move of every selected movable item, so that a locked object stays where its data says.
    void hold_locked_peers();
    void restore_opacity();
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
