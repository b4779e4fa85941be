// A found table's cell that holds its text, icon and user value itself, each shared with the record
// it shows: a plain item keeps a vector of values beside it, one more allocation a cell. Read, set,
// sorted, edited and told to its table as a plain item; a value set on it goes to the plain store.
#pragma once

#include <QIcon>
#include <QTableWidgetItem>

class zv_found_text_item : public QTableWidgetItem
{
public:
    explicit zv_found_text_item(const QString& text);

    // Held until the role is set through setData, as a plain item's are.
    void hold_icon(const QIcon& icon);
    void hold_user_value(const QString& value);

    QVariant data(int role) const override;
    void setData(int role, const QVariant& value) override;
    QTableWidgetItem* clone() const override;
    // The held values too, as a plain item writes its own.
    void write(QDataStream& out) const override;

private:
    enum e_held : quint8
    {
        held_text = 1,
        held_icon = 2,
        held_user = 4
    };
    static e_held held_for(int role);

    QString m_text;
    QIcon m_icon;
    QString m_user;
    quint8 m_held = held_text;
};
