// Showing the station's texts on the home page: always as plain text, never as rich text.
#pragma once

#include <QLabel>
#include <QString>
#include <QTextDocument>
#include <QWidget>

namespace zv_home {

// A label that shows its text as it stands, tags included.
inline QLabel* plain_label(const QString& text = QString(), QWidget* parent = nullptr)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

// A tooltip text that shows as it stands: tooltips take anything that looks like markup as rich text.
inline QString plain_tip(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

// A button text as it stands: a lone "&" would otherwise mark a shortcut and vanish.
inline QString plain_button_text(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace zv_home
