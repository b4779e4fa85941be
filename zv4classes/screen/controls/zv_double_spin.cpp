/*
 * Shows a stored mark in a spin box and passes each change on through one of two signals, chosen
 * by whether the identifier is empty.
 */
#include "zv_double_spin.h"

#include "zv_input_kit.h"

namespace {
constexpr double largest_mark = 9999;
constexpr double hundredths = 100.0;
} // namespace

zv_double_spin::zv_double_spin(QWidget* parent, int index, QString id, QString text)
    : QDoubleSpinBox(parent), m_id(std::move(id)), m_index(index)
{
    setAttribute(Qt::WA_MacSmallSize);
    // The range is widened before the value is set: the default maximum of 99.99 would cut down a
    // stored 15000, which is 150 marks.
    setMaximum(largest_mark);
    setMinimum(-largest_mark);
    zv_input_kit::locale_numbers(this);
    bool ok = false;
    const double stored = text.toDouble(&ok);
    // "1250" shows as 12.50; a text that is no number leaves the box at 0.
    if (ok)
        setValue(stored / hundredths);
    // Connected last, so that filling in the stored mark is not reported as a change. Later
    // setValue calls by the program are reported like typing.
    connect(this, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &zv_double_spin::value_changed);
}

void zv_double_spin::value_changed(double value)
{
    if (m_id.isEmpty())
        emit mark_value_changed(m_index, value);
    else
        emit mark_value_changed(m_id, value);
}

void zv_double_spin::focusInEvent(QFocusEvent* event)
{
    if (!m_id.isEmpty())
        emit mouse_press(m_id);
    QDoubleSpinBox::focusInEvent(event);
}
