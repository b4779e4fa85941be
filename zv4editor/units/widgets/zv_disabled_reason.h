// A control switched off says why in its tool tip; switched on again it gets its own tool tip back.
#pragma once

#include <QString>

class QWidget;

// Enables or disables the widget. While it is disabled with a reason, its tool tip is the reason
// (after its own tip, when it has one); enabled, or disabled with no reason, it shows its own tip.
void zv_set_disabled_with_reason(QWidget* widget, bool disabled, const QString& reason);
// The same for the tool tip alone, for a widget whose enabled state is set elsewhere.
void zv_show_disabled_reason(QWidget* widget, bool disabled, const QString& reason);
