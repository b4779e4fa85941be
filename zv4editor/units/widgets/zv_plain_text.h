// Text for the widgets that guess whether a text is markup (tooltips, message boxes, labels left on
// automatic format): a station's or a user's text shown exactly as it stands.
#pragma once

#include <QString>

// The text itself when Qt reads it as plain text anyway; otherwise the text escaped inside "<qt>", its
// line breaks and runs of blanks kept.
QString zv_plain_text(const QString& text);
