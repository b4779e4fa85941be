#include "zv_plain_text.h"

#include "zv_string.h"

#include <QTextDocument>

QString zv_plain_text(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    // The stored form escapes exactly what markup reads; blanks and line breaks are kept here.
    const QString escaped = zv_string::stored_text(text);
    QString shown = QStringLiteral("<qt>");
    for (int i = 0; i < escaped.size(); ++i) {
        const QChar c = escaped.at(i);
        if (c == QLatin1Char('\n')) {
            shown += QStringLiteral("<br>");
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            // Markup folds blanks: only a single blank between two words may stay a blank.
            const bool single = c == QLatin1Char(' ') && i > 0 && i + 1 < escaped.size() &&
                                !escaped.at(i - 1).isSpace() && !escaped.at(i + 1).isSpace();
            shown += single ? c : QChar(QChar::Nbsp);
        } else {
            shown += c;
        }
    }
    return shown + QStringLiteral("</qt>");
}
