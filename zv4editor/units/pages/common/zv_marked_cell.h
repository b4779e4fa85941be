// A cell of a create table that holds the create run's mark (a background and a tool tip) as a colour
// and a text of its own rather than as two values in the item's list: a run marks up to four cells a
// row, and each value there is an allocation made and freed. Made by the create tables and the kit.
#pragma once

#include <QColor>
#include <QTableWidgetItem>

class zv_marked_cell : public QTableWidgetItem
{
public:
    static constexpr int kind = QTableWidgetItem::UserType + 0x51;

    zv_marked_cell();
    explicit zv_marked_cell(const QString& text);
    // A copy is of this kind too (the item's own copy is a plain item) and keeps the mark.
    zv_marked_cell(const zv_marked_cell& other);
    zv_marked_cell& operator=(const zv_marked_cell& other) = default;

    QTableWidgetItem* clone() const override;
    QVariant data(int role) const override;
    void setData(int role, const QVariant& value) override;

    // Shows the background colour and the tip, as setBackground(QBrush(colour)) and setToolTip(tip) do;
    // the table hears of it once, unless it is the mark already.
    void mark(const QColor& colour, const QString& tip);

private:
    bool holds(int role) const;
    void tell(int role, int other_role = -1) const;

    bool m_holds_background = false;
    bool m_holds_tip = false;
    QColor m_colour;
    QString m_tip;
};
