/*
 * Shows a number as a small text item and, on a press, asks for a new one and hands it to the
 * owner to broadcast. The chosen number is not written here: the readout changes only through
 * set_value, which keeps the number and its text equal.
 */
#include "zv_number_display.h"

#include "zv_modal.h"
#include "zv_object.h"

#include <QFont>
#include <QGraphicsSceneMouseEvent>

namespace {
constexpr int set_all_minimum = -2000;
constexpr int set_all_maximum = 4000;
constexpr int readout_pixel_size = 10;
} // namespace

zv_number_display::zv_number_display(QGraphicsItem* parent, zv_object* owner, QString label,
                                     e_common_type type, int x, int y, int value, QString settings,
                                     bool read_only)
    : QGraphicsSimpleTextItem(parent), m_label(std::move(label)), m_value(value), m_type(type),
      m_owner(owner), m_settings(std::move(settings)), m_read_only(read_only)
{
    QFont small = font();
    small.setPixelSize(readout_pixel_size);
    setFont(small);
    setPos(x, y);
    hide();
    setText(QString::number(value));
}

void zv_number_display::set_value(int value)
{
    // Repeated calls with the same number, as from a movement poll, cost no new layout or repaint.
    if (value == m_value)
        return;
    m_value = value;
    setText(QString::number(value));
}

void zv_number_display::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    // The press never reaches the item underneath, whatever the dialog does.
    event->accept();
    if (!m_owner || m_read_only || m_fixed)
        return;
    int chosen = m_value;
    if (!zv_modal::integer(nullptr, m_settings.get_string(QStringLiteral("ob_graphic_text.set_all")), m_label,
                           m_value, set_all_minimum, set_all_maximum, 1, chosen))
        return;
    // Tested again because the owner can be deleted while the dialog is open; the choice is then
    // dropped.
    if (m_owner)
        m_owner->broadcast_common_value(m_type, chosen);
}
