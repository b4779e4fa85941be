#include "zv_view_button.h"

#include <QMouseEvent>

zv_view_button::zv_view_button(const QString& text, QWidget* parent, QString id)
    : QCommandLinkButton(text, parent), m_id(id)
{}

void zv_view_button::mouseReleaseEvent(QMouseEvent* event)
{
    // Every release reports the record, wherever the pointer is; the base release (and its clicked())
    // is skipped on purpose, but the button must not stay drawn as pressed.
    event->accept();
    setDown(false);
    open();
}

void zv_view_button::open()
{
    emit view_user_signal(m_id);
}
