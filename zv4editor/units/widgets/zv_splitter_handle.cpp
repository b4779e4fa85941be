/*
 * Paints a splitter handle as a shaded grip or as a heading bar, chosen by m_named. sizeHint() and
 * paintEvent() share m_extra_size: the first paint of a named bar in a stacked splitter measures
 * the name, stores the result there and asks for a new layout, after which sizeHint() reports the
 * taller bar.
 */
#include "zv_splitter_handle.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

// Must equal the initial m_extra_size in the class, or the name is never measured. A measured size
// is a text height plus 6, so it cannot fall back to 3.
const int unmeasured_extra = 3;

} // namespace

zv_splitter_handle::zv_splitter_handle(Qt::Orientation orientation, QSplitter* parent)
    : QSplitterHandle(orientation, parent)
{}

void zv_splitter_handle::set_name(QString name)
{
    // Leaves m_named alone, so a plain grip stays plain.
    m_name = name;
    update();
}

void zv_splitter_handle::set_colour_and_name(QString name, QString colour)
{
    m_name = name;
    m_named = true;
    m_colour = QColor("#" + colour);
}

QSize zv_splitter_handle::sizeHint() const
{
    QSize hint = QSplitterHandle::sizeHint();
    // A vertical splitter stacks its panels, so the handle's thickness is its height.
    if (orientation() == Qt::Vertical)
        hint.rheight() += m_extra_size;
    else
        hint.rwidth() += m_extra_size;
    return hint;
}

void zv_splitter_handle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();

    if (m_named) {
        if (orientation() == Qt::Horizontal)
            return; // side-by-side panels take no heading
        QFont font = painter.font();
        font.setWeight(QFont::Bold);
        painter.setFont(font);
        if (m_extra_size == unmeasured_extra) {
            // Measured once: the bar keeps its height for later, longer or shorter, names.
            const QRect text_box = painter.boundingRect(QRect(0, 20, 500, 100), Qt::TextSingleLine, m_name);
            // A text 15 px high gives a bar of 21, with the baseline at 18. The bold font has to
            // be set before this, since it decides the height.
            m_extra_size = text_box.height() + 6;
            setMinimumSize(10, m_extra_size);
            updateGeometry();
        }
        QLinearGradient shading(0, 0, w, 0);
        shading.setColorAt(0, m_colour);
        shading.setColorAt(1, QColor(255, 255, 255));
        // At a height of 21 this fills rows 1 to 17, leaving one row bare above and three below.
        painter.fillRect(QRect(0, 1, w, h - 4), shading);
        painter.setPen(QColor(55, 55, 55));
        painter.drawText(4, m_extra_size - 3, m_name);
        return;
    }

    const QColor first_edge(145, 145, 145);
    const QColor second_edge(142, 142, 142);
    if (orientation() == Qt::Vertical) {
        painter.setPen(first_edge);
        painter.drawLine(0, 0, w, 0);
        painter.setPen(second_edge);
        painter.drawLine(0, h - 1, w, h - 1);
        QLinearGradient shading(0, 0, 0, h - 3);
        shading.setColorAt(0, QColor(252, 252, 252));
        shading.setColorAt(1, QColor(223, 223, 223));
        // Rows 0 and h - 1 are left to the two edge lines.
        painter.fillRect(QRect(0, 1, w, h - 2), shading);
    } else {
        painter.setPen(first_edge);
        painter.drawLine(0, 0, 0, h);
        painter.setPen(second_edge);
        painter.drawLine(w - 1, 0, w - 1, h);
        QLinearGradient shading(0, 0, w - 3, 0);
        shading.setColorAt(0, QColor(252, 252, 252));
        shading.setColorAt(1, QColor(223, 223, 223));
        painter.fillRect(QRect(1, 0, w - 2, h), shading);
    }
}
