// The shape and text items' graphics class joined to the item base, with the input they handle alike:
// arrow keys, the context menu and texts dragged onto the item. View is the Qt graphics class.
#ifndef ZV_ITEM_VIEW_H
#define ZV_ITEM_VIEW_H

#include "zv_item_base.h"
#include "zv_item_kit.h"

#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneDragDropEvent>
#include <QKeyEvent>

template <class View>
class zv_item_view : public View, public zv_item_base
{
public:
    zv_item_view(zv_object* owner, int grid, bool edit_view, bool read_only)
        : View(nullptr), zv_item_base(this, owner, grid, edit_view, read_only)
    {}

protected:
    // Whether Shift with an arrow key sizes the height (else the width).
    virtual bool shift_sizes_height() const { return true; }
    // Whether a dragged text may land on the item, as a paste onto its object.
    virtual bool takes_text_drops() const { return true; }

    void keyPressEvent(QKeyEvent* event) override
    {
        if (zv_item_kit::passes_tab(event))
            return;
        event->accept();
        if (!owner_locked())
            key_move(event, shift_sizes_height());
    }
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* event) override { hold_context_menu(event); }
    void dragEnterEvent(QGraphicsSceneDragDropEvent* event) override
    {
        if (takes_text_drops())
            zv_item_kit::judge_text_drag(event, false);
    }
    void dragMoveEvent(QGraphicsSceneDragDropEvent* event) override
    {
        if (takes_text_drops())
            zv_item_kit::judge_text_drag(event, true);
    }
    void dropEvent(QGraphicsSceneDragDropEvent* event) override
    {
        if (takes_text_drops())
            take_text_drop(event);
    }
};

#endif // ZV_ITEM_VIEW_H
