#include "zv_syntax_highlighter.h"

zv_syntax_highlighter::zv_syntax_highlighter(QObject* parent) : QSyntaxHighlighter(parent)
{
    m_highlight_format.setBackground(QBrush(Qt::yellow, Qt::SolidPattern));
}

void zv_syntax_highlighter::highlightBlock(const QString& text)
{
    if (text.size() < 3 || m_words.isEmpty())
        return;
    for (const QString& word : qAsConst(m_words)) {
        if (word.size() < 3)
            continue;
        // Overlapping hits count: each search starts one character after the previous hit.
        for (int at = text.indexOf(word, 0, Qt::CaseInsensitive); at >= 0;
             at = text.indexOf(word, at + 1, Qt::CaseInsensitive))
            setFormat(at, word.size(), m_highlight_format);
    }
}
