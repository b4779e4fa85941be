#include "zv_found_text_item.h"

#include <QDataStream>
#include <QVector>

zv_found_text_item::zv_found_text_item(const QString& text) : m_text(text)
{}

void zv_found_text_item::hold_icon(const QIcon& icon)
{
    m_icon = icon;
    m_held |= held_icon;
}

void zv_found_text_item::hold_user_value(const QString& value)
{
    m_user = value;
    m_held |= held_user;
}

zv_found_text_item::e_held zv_found_text_item::held_for(int role)
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return held_text;
    case Qt::DecorationRole:
        return held_icon;
    case Qt::UserRole:
        return held_user;
    default:
        return e_held(0);
    }
}

QVariant zv_found_text_item::data(int role) const
{
    switch (m_held & held_for(role)) {
    case held_text:
        return m_text;
    case held_icon:
        return m_icon;
    case held_user:
        return m_user;
    default:
        return QTableWidgetItem::data(role);
    }
}

void zv_found_text_item::setData(int role, const QVariant& value)
{
    const e_held held = e_held(m_held & held_for(role));
    if (held != 0) {
        // The same value again changes nothing and tells nobody, as with a plain item.
        if (data(role) == value)
            return;
        m_held &= quint8(~held);
        if (held == held_text)
            m_text = QString();
        else if (held == held_icon)
            m_icon = QIcon();
        else
            m_user = QString();
    }
    QTableWidgetItem::setData(role, value);
}

QTableWidgetItem* zv_found_text_item::clone() const
{
    return new zv_found_text_item(*this);
}

void zv_found_text_item::write(QDataStream& out) const
{
    // As a plain item set with the held values first, then the rest in the order they were set.
    QByteArray rest;
    {
        QDataStream plain(&rest, QIODevice::WriteOnly);
        plain.setVersion(out.version());
        QTableWidgetItem::write(plain);
    }
    QDataStream in(rest);
    in.setVersion(out.version());
    quint32 count = 0;
    in >> count;
    QVector<int> held;
    for (const int role : {int(Qt::DisplayRole), int(Qt::DecorationRole), int(Qt::UserRole)}) {
        if (m_held & held_for(role))
            held << role;
    }
    out << quint32(count + quint32(held.size()));
    for (const int role : qAsConst(held))
        out << role << data(role);
    out.writeRawData(rest.constData() + sizeof(quint32), rest.size() - int(sizeof(quint32)));
}
