#include "zv_check_box.h"

zv_check_box::zv_check_box(QString text, QWidget* parent, QString id, Qt::CheckState state)
    : QCheckBox(text, parent), m_id(std::move(id))
{
    setAttribute(Qt::WA_MacSmallSize);
    setFocusPolicy(Qt::NoFocus);
    // Transparent without a style sheet: a sheet's background would also clear the unticked indicator.
    setAttribute(Qt::WA_TranslucentBackground);
    setCheckState(state);
    connect(this, &QCheckBox::stateChanged, this, &zv_check_box::state_changed);
}

void zv_check_box::state_changed(int state)
{
    if (!m_id.isEmpty())
        emit state_value_changed(m_id, state);
}

void zv_check_box::focusInEvent(QFocusEvent* event)
{
    if (!m_id.isEmpty())
        emit mouse_press(m_id);
    QCheckBox::focusInEvent(event);
}
