#include "zv_marked_cell.h"

#include <QBrush>
#include <QTableWidget>

zv_marked_cell::zv_marked_cell() : QTableWidgetItem(kind)
{}

zv_marked_cell::zv_marked_cell(const QString& text) : QTableWidgetItem(text, kind)
{}

zv_marked_cell::zv_marked_cell(const zv_marked_cell& other) : QTableWidgetItem(kind)
{
    *this = other;
}

QTableWidgetItem* zv_marked_cell::clone() const
{
    return new zv_marked_cell(*this);
}

bool zv_marked_cell::holds(int role) const
{
    return (role == Qt::BackgroundRole && m_holds_background) || (role == Qt::ToolTipRole && m_holds_tip);
}

QVariant zv_marked_cell::data(int role) const
{
    if (role == Qt::BackgroundRole && m_holds_background)
        return QBrush(m_colour);
    if (role == Qt::ToolTipRole && m_holds_tip)
        return m_tip;
    return QTableWidgetItem::data(role);
}

void zv_marked_cell::setData(int role, const QVariant& value)
{
    if (!holds(role)) {
        QTableWidgetItem::setData(role, value);
        return;
    }
    // The value set replaces the mark's; the list may hold this very value from before the mark, and
    // then the item's own setData would not tell the table of the change.
    const QVariant shown = data(role);
    if (role == Qt::BackgroundRole)
        m_holds_background = false;
    else
        m_holds_tip = false;
    if (QTableWidgetItem::data(role) != value)
        QTableWidgetItem::setData(role, value);
    else if (shown != value)
        tell(role);
}

void zv_marked_cell::mark(const QColor& colour, const QString& tip)
{
    if (m_holds_background && m_holds_tip && m_colour == colour && m_tip == tip)
        return;
    m_holds_background = true;
    m_holds_tip = true;
    m_colour = colour;
    m_tip = tip;
    tell(Qt::BackgroundRole, Qt::ToolTipRole);
}

void zv_marked_cell::tell(int role, int other_role) const
{
    QTableWidget* table = tableWidget();
    if (!table)
        return;
    // A cell batch blocks the model's signals for a slice and tells the view once at its end; the
    // roles are made only for a table that hears.
    QAbstractItemModel* model = table->model();
    if (model->signalsBlocked())
        return;
    const QModelIndex cell = model->index(row(), column());
    emit model->dataChanged(cell, cell, other_role < 0 ? QVector<int>{role} : QVector<int>{role, other_role});
}
