#include "zv_label.h"

#include <QMouseEvent>

zv_label::zv_label(const QString& text, QWidget* parent, QString link)
    : QLabel(text, parent), m_is_link(!link.isEmpty()), m_link(link)
{
    // Names and texts from a station or a user show as they are, never as markup.
    setTextFormat(Qt::PlainText);
    if (m_is_link)
        setCursor(Qt::PointingHandCursor);
}

void zv_label::mousePressEvent(QMouseEvent* event)
{
    // The press stops here, link or not: it must not reach the row or panel under the label.
    event->accept();
    if (m_is_link)
        emit clicked(m_link);
}
