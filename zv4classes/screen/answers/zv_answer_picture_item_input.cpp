// Moving the select button and true/false items: the editing press, the mouse, arrow keys, the context
// menu and set values. These items have no size handles.
#include "zv_answer_picture_item.h"

#include "zv_item_geometry.h"
#include "zv_item_kit.h"
#include "zv_number_display.h"
#include "zv_object.h"

#include <QCheckBox>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QTimer>

using namespace zv_item_kit;

// The layout is refreshed before the press is handled. The lock box exists in the edit view alone,
// so a press elsewhere ends after the layout. The base class sees the event only if press_edit
// returns true.
void zv_answer_picture_item::edit_press(QGraphicsSceneMouseEvent* event)
{
    if (!m_owner)
        return;
    position_edit_controls();
    if (!m_lock_box)
        return;
    if (press_edit(event, m_lock_box->checkState() == Qt::Checked, 0))
        QGraphicsPixmapItem::mousePressEvent(event);
}

void zv_answer_picture_item::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!m_owner)
        return;
    if (m_edit_view && !m_read_only && m_drag_action == 1) {
        // The position is read before the base class handles this event, so it is the one the
        // previous event left; the release passes the final position to end_move.
        report_move(pos());
        // Clears the controls out of the way during the move; mouseReleaseEvent brings them back.
        show_controls(false, false);
    }
    QGraphicsPixmapItem::mouseMoveEvent(event);
}

void zv_answer_picture_item::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    const e_release release = selected_release();
    if (release != e_release::edit) {
        if (release == e_release::plain)
            QGraphicsPixmapItem::mouseReleaseEvent(event);
        return;
    }
    if (m_drag_action == 1) {
        if (!end_move(pos(), true) || !m_owner)
            return;
        setPixmap(m_main_picture);
        position_edit_controls();
    }
    show_controls(true, true);
    m_drag_action = 0;
    QGraphicsPixmapItem::mouseReleaseEvent(event);
}

// The tab test comes first, so it is made for a locked item as well; key_move runs when neither
// test holds.
void zv_answer_picture_item::keyPressEvent(QKeyEvent* event)
{
    if (!zv_item_kit::passes_tab(event) && !lock_box_held())
        key_move(event, true);
}

void zv_answer_picture_item::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    open_context_menu(event);
}
