/*
 * Listens to its own triggered signal and emits view_signal with the stored id and number.
 */
#include "zv_action.h"

zv_action::zv_action(const QString& text, QWidget* parent, QString id, int number)
    : QAction(text, parent), m_id(id), m_number(number)
{
    connect(this, SIGNAL(triggered()), this, SLOT(zv_triggered()));
}

void zv_action::zv_triggered()
{
    emit view_signal(m_id, m_number);
}
