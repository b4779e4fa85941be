/*
 * The widget's own tip is parked in a dynamic property while a reason is shown, so repeated calls
 * combine each reason with the original tip and not with the previous reason.
 */
#include "zv_disabled_reason.h"

#include <QVariant>
#include <QWidget>

namespace {

// The widget's own tip, kept on it while a reason stands in its place.
const char* const own_tip = "zv_own_tool_tip";

} // namespace

void zv_show_disabled_reason(QWidget* widget, bool disabled, const QString& reason)
{
    if (!widget)
        return;
    const QVariant kept = widget->property(own_tip);
    const QString own = kept.isValid() ? kept.toString() : widget->toolTip();
    if (disabled && !reason.isEmpty()) {
        widget->setProperty(own_tip, own);
        widget->setToolTip(own.isEmpty() || own == reason ? reason : own + QLatin1Char('\n') + reason);
    } else {
        // An invalid value removes the property, so the next call takes the current tool tip as
        // the widget's own.
        widget->setProperty(own_tip, QVariant());
        widget->setToolTip(own);
    }
}

void zv_set_disabled_with_reason(QWidget* widget, bool disabled, const QString& reason)
{
    if (!widget)
        return;
    widget->setDisabled(disabled);
    zv_show_disabled_reason(widget, disabled, reason);
}
