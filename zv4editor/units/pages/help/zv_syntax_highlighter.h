// Marks the words of the last opened help search in yellow in the help browser's document, whole
// words by their stems. Owned by the help page.
#pragma once

#include <QStringList>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class zv_syntax_highlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    explicit zv_syntax_highlighter(QObject* parent);

    // A word without its plural or simple ending ("screens", "marked", "timing" give "screen", "mark",
    // "tim"), lower case, so that the forms of one word meet; words shorter than three letters stay.
    static QString word_stem(const QString& word);

    // The stems to mark.
    QStringList m_words;
    QTextCharFormat m_highlight_format;

protected:
    void highlightBlock(const QString& text) override;
};
