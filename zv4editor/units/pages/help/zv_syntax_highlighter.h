// Marks the words of the last opened help search in yellow in the help browser's document. Owned by
// the help page.
#pragma once

#include <QStringList>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class zv_syntax_highlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    explicit zv_syntax_highlighter(QObject* parent);

    QStringList m_words;
    QTextCharFormat m_highlight_format;

protected:
    void highlightBlock(const QString& text) override;
};
