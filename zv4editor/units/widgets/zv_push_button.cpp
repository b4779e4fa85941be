/*
 * Turns Qt's plain clicked() into click_signal, reading the public id and number at the click.
 */
#include "zv_push_button.h"

zv_push_button::zv_push_button(const QString& text, QWidget* parent, QString id, int number)
    : QPushButton(text, parent), m_id(id), m_number(number)
{
    connect(this, SIGNAL(clicked()), this, SLOT(zv_triggered()));
}

void zv_push_button::zv_triggered()
{
    emit click_signal(m_id, m_number);
}
