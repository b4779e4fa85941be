#include "zv_shaded_rect.h"

#include "zv_edit.h"

#include <QBrush>
#include <QPen>

zv_shaded_rect::zv_shaded_rect(zv_edit* editor, QRectF rect, double opacity)
    : QGraphicsRectItem(rect), m_editor(editor)
{
    const QBrush brush(QColor(QStringLiteral("#f5f5f5")));
    setBrush(brush);
    setPen(QPen(brush, 1));
    if (opacity < 1.0)
        setOpacity(opacity);
    setZValue(100);
}

zv_shaded_rect::~zv_shaded_rect() = default;

void zv_shaded_rect::mousePressEvent(QGraphicsSceneMouseEvent*)
{
    // The press stops here: it never reaches the items under the shade.
    if (m_editor)
        m_editor->clear_layout_selections();
}
