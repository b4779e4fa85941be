// Helpers shared by the form field's build and fill code: whole numbers held to the range of int (a
// record or value may hold any text), the making of a control and the list tables' common look.
#pragma once

#include <QHeaderView>
#include <QString>
#include <QTableWidget>

#include "zv_numbers.h"
#include "zv_string.h"

namespace zv_widget_read {

// The record's key as a whole number, the default when missing, empty or not a number.
inline int number(const zv_string& record, const QString& key, int default_value = 0)
{
    return zv_numbers::clamp_to_int(record.get_int(key, default_value));
}

// A value text read as a base-10 whole number; ok tells whether it was one.
inline int value_number(const QString& text, bool* ok)
{
    return zv_numbers::clamp_to_int(text.toLongLong(ok, 10));
}

// A field's control, made on the page with the field's name and first visibility.
template <class T>
T* make_control(QWidget* parent, const QString& object_name, bool visible)
{
    T* control = new T(parent);
    control->setAttribute(Qt::WA_MacNormalSize);
    control->setObjectName(object_name);
    control->setVisible(visible);
    return control;
}

// The look that the tick list, the text list and the history table share.
inline void plain_list_look(QTableWidget* table)
{
    table->horizontalHeader()->setStretchLastSection(true);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setSortingEnabled(false);
    table->setCornerButtonEnabled(false);
    table->setShowGrid(false);
    table->setMinimumHeight(120);
}

} // namespace zv_widget_read
