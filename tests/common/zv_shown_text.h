// A text as Qt shows it in a label or a tip: read as markup when it looks like markup, else as it stands.
#pragma once

#include <QString>
#include <QTextDocument>

inline QString zv_dump_plain(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}
