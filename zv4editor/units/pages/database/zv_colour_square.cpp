/*
 * Turns a mouse press on an editable swatch into a colour dialog and makes a valid choice the
 * scene's background brush.
 */
#include "zv_colour_square.h"

#include "zv_modal.h"
#include "zv_page_database.h"

#include <QGraphicsSceneMouseEvent>

zv_colour_square::zv_colour_square(QWidget* parent) : QGraphicsScene(parent), m_dialog_parent(parent)
{}

void zv_colour_square::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    event->accept();
    if (!m_editable)
        return;
    // Events handled while the dialog is open can delete the scene or the page; these pointers
    // then turn null and are tested before use.
    QPointer<zv_colour_square> self(this);
    QPointer<zv_page_database> page(qobject_cast<zv_page_database*>(m_dialog_parent.data()));
    if (page)
        page->colour_dialog_open(true);
    const QColor chosen = zv_modal::colour(m_dialog_parent, backgroundBrush().color());
    // The chosen colour wins over a fill that ran while the dialog was open.
    if (self && chosen.isValid())
        setBackgroundBrush(QBrush(chosen, Qt::SolidPattern));
    if (page)
        page->colour_dialog_open(false);
}
