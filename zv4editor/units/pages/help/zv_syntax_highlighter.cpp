/*
 * Marks the searched words in a shown document by comparing stems rather than spellings. Qt calls
 * highlightBlock for each text block, which stems every word long enough and looks it up in
 * m_words. Those entries must come from word_stem too, as must the help index's stems, or words
 * that the search found would go unmarked.
 */
#include "zv_syntax_highlighter.h"

#include <QRegularExpression>

namespace {

constexpr int k_shortest_stem = 3;

// Knows lower-case letters only; word_stem lowers the word before asking.
bool is_vowel(QChar letter)
{
    return QStringLiteral("aeiouy").contains(letter);
}

} // namespace

zv_syntax_highlighter::zv_syntax_highlighter(QObject* parent) : QSyntaxHighlighter(parent)
{
    m_highlight_format.setBackground(QBrush(Qt::yellow, Qt::SolidPattern));
}

QString zv_syntax_highlighter::word_stem(const QString& word)
{
    QString stem = word.toLower();
    // Refuses a cut that would leave fewer than three letters, so "ring" and "bed" stay whole.
    const auto cut = [&stem](int letters) {
        if (stem.size() - letters < k_shortest_stem)
            return false;
        stem.chop(letters);
        return true;
    };
    // A plural first, then one simple ending; "ss", "us" and "is" end words, not plurals.
    if (stem.endsWith(QLatin1String("ies")) && stem.size() > 4) {
        stem.chop(3);
        stem += QLatin1Char('y');
    } else if (stem.endsWith(QLatin1String("es")) && !stem.endsWith(QLatin1String("ses"))) {
        cut(2);
    } else if (stem.endsWith(QLatin1Char('s')) && !stem.endsWith(QLatin1String("ss")) &&
               !stem.endsWith(QLatin1String("us")) && !stem.endsWith(QLatin1String("is"))) {
        cut(1);
    }
    if (stem.endsWith(QLatin1String("ing")))
        cut(3);
    else if (stem.endsWith(QLatin1String("ed")))
        cut(2);
    // "time" and "timing", "set" and "setting" meet: a final silent e and a doubled last letter go.
    if (stem.size() > k_shortest_stem && stem.endsWith(QLatin1Char('e')) &&
        !is_vowel(stem.at(stem.size() - 2)))
        stem.chop(1);
    // Runs after the endings are off: "settings" goes to "setting", "sett" and then "set". Double
    // vowels stay, as in "free".
    if (stem.size() > k_shortest_stem && stem.at(stem.size() - 1) == stem.at(stem.size() - 2) &&
        !is_vowel(stem.at(stem.size() - 1)))
        stem.chop(1);
    return stem;
}

void zv_syntax_highlighter::highlightBlock(const QString& text)
{
    if (m_words.isEmpty())
        return;
    static const QRegularExpression word_pattern(QStringLiteral("[\\w]+"),
                                                 QRegularExpression::UseUnicodePropertiesOption);
    for (QRegularExpressionMatchIterator words = word_pattern.globalMatch(text); words.hasNext();) {
        const QRegularExpressionMatch word = words.next();
        // Skips words under three letters, the same limit query_stems applies to the query.
        if (word.capturedLength() >= k_shortest_stem && m_words.contains(word_stem(word.captured())))
            setFormat(word.capturedStart(), word.capturedLength(), m_highlight_format);
    }
}
