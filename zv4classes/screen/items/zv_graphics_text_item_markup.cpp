// The text markup: paragraphs joined by "<zvb>", each a paragraph style number, a list of character
// style numbers and the runs, joined by "<zvs>"; runs joined by "<zvf>". Each run holds its text in the
// typed-text stored form (zv_string::stored_text), so that no typed text holds a marker or a tag; older
// runs stored as typed read the same through typed_text.
#include "zv_button_holder.h"
#include "zv_graphics_text_item.h"
#include "zv_text_edit.h"

#include "zv_item.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

namespace {

// Converts the stored markup to HTML for display, and an edited document back to markup.
// html_from_zvml looks up the style numbers in a style list and writes that style's tags around
// escaped text. zvml_from_document goes the other way by reading the numbers from format
// properties, so the styles themselves are not needed there. The two have to agree on the markers,
// the part order and the stored form of a run. The member versions supply the item's own styles
// and editor, and set_zvml also lays the item out again.
const QString paragraph_marker = QStringLiteral("<zvb>");
const QString part_marker = QStringLiteral("<zvs>");
const QString run_marker = QStringLiteral("<zvf>");
constexpr int highest_list_type = 6;

// List types outside 1 to 6 make no list, in both directions.
int list_kind(int list_type)
{
    return list_type >= 1 && list_type <= highest_list_type ? list_type : 0;
}

QString list_opening(int list_type)
{
    switch (list_type) {
    case 1:
        return QStringLiteral("<ul type=\"disc\">\n");
    case 2:
        return QStringLiteral("<ul type=\"circle\">\n");
    case 3:
        return QStringLiteral("<ul type=\"square\">\n");
    case 4:
        return QStringLiteral("<ol type=\"1\">\n");
    case 5:
        return QStringLiteral("<ol type=\"a\">\n");
    case 6:
        return QStringLiteral("<ol type=\"A\">\n");
    default:
        return QString();
    }
}

QString list_closing(int list_type)
{
    if (list_type >= 4)
        return QStringLiteral("\n</ol>");
    if (list_type >= 1)
        return QStringLiteral("\n</ul>");
    return QString();
}

// A stored run as HTML: its typed text with every character that HTML reads escaped.
QString escaped(const QString& run)
{
    return zv_string::typed_text(run).toHtmlEscaped();
}

int read_number(const QString& text, bool* ok)
{
    return text.toInt(ok, 10);
}

QString plain_run(QString text)
{
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    // simplified() strips both ends, so whether there was space at either end is noted first and
    // one space is put back. Without it, words in neighbouring runs would join. Two spaces, a, two
    // spaces, b and one space become one space, a, one space, b and one space.
    const bool leading = !text.isEmpty() && text.at(0).isSpace();
    const bool trailing = !text.isEmpty() && text.at(text.size() - 1).isSpace();
    text = text.simplified();
    if (leading)
        text.prepend(QLatin1Char(' '));
    // A run of nothing but spaces is down to the single leading space by now, and a second one
    // would double it.
    if (trailing && !(leading && text.size() == 1))
        text.append(QLatin1Char(' '));
    return text;
}

int style_number(const QTextFormat& format, int property)
{
    // A format without the property gives an invalid variant, which fails to convert and so counts
    // as style 0.
    bool ok = false;
    const int number = format.property(property).toInt(&ok);
    return ok ? number : 0;
}

} // namespace

QString zv_graphics_text_item::html_from_zvml(const QString& markup, const QList<s_style_setting>& styles)
{
    QString html;
    int current_list = 0;
    const QStringList paragraphs = markup.split(paragraph_marker);
    for (int p = 0; p < paragraphs.size(); ++p) {
        const QStringList parts = paragraphs.at(p).split(part_marker);
        // A paragraph with missing parts, or with a style number that is not in the list, is left
        // out whole. An open list stays open across it.
        if (parts.size() < 3)
            continue;
        bool ok = false;
        const int number = read_number(parts.at(0), &ok);
        if (!ok || number < 0 || number >= styles.size())
            continue;
        const s_style_setting& style = styles.at(number);
        const int list = list_kind(style.list_type);
        if (p > 0) {
            // The old list is closed before the line break and the new one opened after it.
            // Paragraphs of the same list type in a row therefore share one list, and their
            // numbering runs on.
            if (list != current_list)
                html += list_closing(current_list);
            html += QLatin1Char('\n');
        }
        if (list != current_list) {
            html += list_opening(list);
            current_list = list;
        }
        html += style.start_tag;
        const QStringList runs = parts.at(2).split(run_marker);
        QStringList characters = parts.at(1).split(QLatin1Char(','));
        // Runs without a character number get 0, which writes no tags. Three runs with the numbers
        // 0,2 are read as 0,2,0.
        while (characters.size() < runs.size())
            characters.append(QStringLiteral("0"));
        const int character_count = style.char_start_tags.size();
        for (int run = 0; run < runs.size(); ++run) {
            const int character = characters.at(run).toInt();
            const bool tagged = character > 0 && character < character_count;
            if (tagged)
                html += style.char_start_tags.at(character);
            html += escaped(runs.at(run));
            // value() gives an empty string when there are fewer end tags than start tags, where
            // at() would be out of range.
            if (tagged)
                html += style.char_end_tags.value(character);
        }
        html += style.end_tag;
    }
    // Closes a list that reaches the last paragraph; with no list open this adds nothing.
    html += list_closing(current_list);
    return html;
}

QString zv_graphics_text_item::zvml_from_document(const QTextDocument* document)
{
    if (!document)
        return QString();
    QStringList paragraphs;
    // A block without text still gives a paragraph, with its style number and empty number and run
    // parts, so blank lines are kept.
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const int paragraph_style = style_number(block.blockFormat(), zv_paragraph_style_property);
        QList<int> characters;
        QStringList runs;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            characters.append(style_number(fragment.charFormat(), zv_character_style_property));
            runs.append(zv_string::stored_text(plain_run(fragment.text())));
        }
        if (!runs.isEmpty()) {
            // Spaces matter between runs but not at the paragraph's ends, so the one that
            // plain_run may have kept there is taken off.
            if (runs.first().startsWith(QLatin1Char(' ')))
                runs.first().remove(0, 1);
            if (runs.last().endsWith(QLatin1Char(' ')))
                runs.last().chop(1);
        }
        // Joins neighbours of the same character style, which the document may hold as separate
        // fragments. Numbers 0,0,2 with the runs a, b and c become 0,2 with ab and c. The index
        // stays put after a join, so that the longer run is compared with its new neighbour.
        for (int run = 1; run < runs.size();) {
            if (characters.at(run) == characters.at(run - 1)) {
                runs[run - 1] += runs.at(run);
                runs.removeAt(run);
                characters.removeAt(run);
            } else {
                ++run;
            }
        }
        QStringList numbers;
        for (int character : qAsConst(characters))
            numbers.append(QString::number(character));
        QString paragraph = QString::number(paragraph_style) + part_marker + numbers.join(QLatin1Char(',')) +
                            part_marker + runs.join(run_marker);
        // Typographic quotes are stored as plain ones, and the low quotes as commas. The markers
        // and numbers are plain ASCII, so replacing in the joined paragraph leaves them alone.
        for (const QChar quote : {QChar(0x2018), QChar(0x2019), QChar(0x201B)})
            paragraph.replace(quote, QLatin1Char('\''));
        for (const QChar quote : {QChar(0x201C), QChar(0x201D), QChar(0x201F)})
            paragraph.replace(quote, QLatin1Char('"'));
        for (const QChar quote : {QChar(0x201A), QChar(0x201E)})
            paragraph.replace(quote, QLatin1Char(','));
        paragraphs.append(paragraph);
    }
    return paragraphs.join(paragraph_marker);
}

QString zv_graphics_text_item::get_html_from_zvml(QString markup) const
{
    return html_from_zvml(markup, m_paragraph_styles);
}

QString zv_graphics_text_item::get_zvml_from_editor() const
{
    if (!m_editor)
        return QString();
    return zvml_from_document(m_editor->document());
}

void zv_graphics_text_item::set_zvml(QString markup)
{
    // The markup is kept before it is rendered, and the layout comes last because the item's
    // height depends on the new text.
    m_zvml = markup;
    setHtml(get_html_from_zvml(markup));
    position_edit_controls();
}
