/*
 * Turns the settings text of a visual style into pens, brushes and lists of paragraph, character
 * and shape styles. The list functions go through parsed_styles, which parses a text the first
 * time it is seen and then answers from a static cache keyed by the whole text. Parsing renders
 * sample text in a scratch QTextDocument and reads the formats back. The cache has no lock, so
 * these functions must be called from one thread.
 */
#include "zv_style_families.h"

#include <QColor>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace zv_style_families {

QList<zv_string> read_family(const zv_string& settings, const QString& key)
{
    QList<zv_string> family;
    for (int number = 0; number < maximum_styles; ++number) {
        const zv_string element(settings.get_string(key + QString::number(number)));
        // A gap ends the family: with elements 0, 1 and 3 only two are read. An entry's place in
        // the list is thus always its number in the settings.
        if (element.is_empty())
            break;
        family.append(element);
    }
    return family;
}

namespace {

// What one style settings text gives; parsed once and shared by every item that is handed that text.
struct s_parsed_styles
{
    QList<s_style_setting> paragraph_styles;
    QStringList character_names;
    QList<zv_string> shape_styles;
};

// Lets Qt's HTML import work out the formats: sample text is wrapped in the style's tags and the
// result is read back. The character tags sit inside the paragraph tags, so each character format
// includes what it inherits from this paragraph style, and every pair of paragraph and character
// style needs its own rendering.
s_style_setting render_paragraph(int index, const zv_string& paragraph, const QList<zv_string>& characters,
                                 QTextDocument& scratch)
{
    s_style_setting record;
    record.name = paragraph.get_string(QStringLiteral("name"));
    record.start_tag = paragraph.get_string(QStringLiteral("start_tag"));
    record.end_tag = paragraph.get_string(QStringLiteral("end_tag"));
    record.list_type = static_cast<int>(paragraph.get_int(QStringLiteral("list_type")));

    scratch.setHtml(record.start_tag + QStringLiteral("xx") + record.end_tag);
    record.block_format = scratch.firstBlock().blockFormat();
    record.block_format.setProperty(zv_paragraph_style_property, index);

    for (int number = 0; number < characters.size(); ++number) {
        const zv_string& character = characters.at(number);
        const QString start = character.get_string(QStringLiteral("start_tag"));
        const QString end = character.get_string(QStringLiteral("end_tag"));
        record.char_start_tags.append(start);
        record.char_end_tags.append(end);
        scratch.setHtml(record.start_tag + start + QStringLiteral("xx") + end + record.end_tag);
        QTextCursor cursor(&scratch);
        // The cursor must end behind the sample, since charFormat answers for the character before
        // it.
        cursor.movePosition(QTextCursor::Start);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        QTextCharFormat format = cursor.charFormat();
        // Both style numbers travel inside the character format, so the styles of any piece of
        // text can be read from it later, as the style menus do while editing.
        format.setProperty(zv_paragraph_style_property, index);
        format.setProperty(zv_character_style_property, number);
        record.char_formats.append(format);
    }
    return record;
}

s_parsed_styles parse(const zv_string& settings)
{
    s_parsed_styles parsed;
    const QList<zv_string> paragraphs = read_family(settings, QStringLiteral("ps"));
    const QList<zv_string> characters = read_family(settings, QStringLiteral("cs"));
    for (const zv_string& character : characters)
        parsed.character_names.append(character.get_string(QStringLiteral("name")));
    if (!paragraphs.isEmpty()) {
        QTextDocument scratch;
        // Must come before any setHtml, because a default style sheet only affects HTML loaded
        // after it.
        scratch.setDefaultStyleSheet(settings.get_string(QStringLiteral("editor_css")));
        for (int index = 0; index < paragraphs.size(); ++index)
            parsed.paragraph_styles.append(
                render_paragraph(index, paragraphs.at(index), characters, scratch));
    }
    // The shape styles are nested: the value under "shape_styles" is itself a settings text that
    // holds "ss0", "ss1" and so on.
    parsed.shape_styles =
        read_family(zv_string(settings.get_string(QStringLiteral("shape_styles"))), QStringLiteral("ss"));
    return parsed;
}

// A screen hands the same settings text to all its objects: a few entries cover every screen shown.
const s_parsed_styles& parsed_styles(const zv_string& settings)
{
    static QHash<QString, s_parsed_styles> cache;
    constexpr int cache_limit = 8;
    auto found = cache.constFind(settings.m_text);
    if (found != cache.constEnd())
        return found.value();
    // When full, the cache is emptied as a whole. A returned reference is therefore good only
    // until the next call, and the callers below copy their list out of it at once.
    if (cache.size() >= cache_limit)
        cache.clear();
    return cache.insert(settings.m_text, parse(settings)).value();
}

} // namespace

QList<zv_string> shape_styles(const zv_string& settings)
{
    return parsed_styles(settings).shape_styles;
}

QColor style_colour(const zv_string& style, const QString& key)
{
    QColor colour;
    // Stored digits "ff0000" give "#ff0000"; a missing entry leaves just "#", which makes an
    // invalid QColor.
    colour.setNamedColor(QStringLiteral("#") + style.get_string(key));
    return colour;
}

QPen style_pen(const zv_string& style, Qt::PenJoinStyle join)
{
    QPen pen;
    pen.setJoinStyle(join);
    pen.setColor(style_colour(style, QStringLiteral("line_colour")));
    // A damaged style must not make a pen that the painter cannot draw.
    constexpr long long widest = 1000;
    // Clamped while still a long long, so a huge number cannot overflow the int: -3 gives 0 and
    // 5000 gives 1000. Qt draws a pen of width 0 one pixel wide at any zoom.
    pen.setWidth(static_cast<int>(qBound(0LL, style.get_int(QStringLiteral("line_width"), 1), widest)));
    return pen;
}

QBrush style_brush(const zv_string& style)
{
    return QBrush(style_colour(style, QStringLiteral("fill_colour")), Qt::SolidPattern);
}

QList<s_style_setting> paragraph_styles(const zv_string& settings)
{
    return parsed_styles(settings).paragraph_styles;
}

QStringList character_style_names(const zv_string& settings)
{
    return parsed_styles(settings).character_names;
}

} // namespace zv_style_families
