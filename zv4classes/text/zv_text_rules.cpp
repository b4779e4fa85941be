#include "zv_text_rules.h"

#include <QStringList>
#include <QVector>

namespace {

// A blank to a reader: every space and separator, the no-break ones included, and the braille blank.
bool blank(uint c)
{
    return QChar::isSpace(c) || c == 0x2800;
}

// A character that shows nothing of its own: controls, format characters (zero-width spaces and
// joiners, the soft hyphen, the word joiner, the byte-order mark, bidirectional controls), the
// Mongolian free variation selectors and vowel separator, the Hangul fillers and the variation
// selectors.
bool invisible(uint c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Other_Control || category == QChar::Other_Format ||
           category == QChar::Other_Surrogate || c == 0x115f || c == 0x1160 || c == 0x3164 || c == 0xffa0 ||
           (c >= 0x180b && c <= 0x180f) || (c >= 0xfe00 && c <= 0xfe0f) || (c >= 0xe0100 && c <= 0xe01ef);
}

bool combining(uint c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

// Characters that look like a slash, a backslash or a dot and are none; the compatibility form of
// some of them is the real one, of others (the division and fraction slashes) nothing.
bool separator_look_alike(uint c)
{
    switch (c) {
    case 0x2024: // one dot leader
    case 0x2025:
    case 0x2026:
    case 0x2044: // fraction slash
    case 0x2215: // division slash
    case 0x2216: // set minus
    case 0x2571:
    case 0x2572:
    case 0x27cb:
    case 0x27cd:
    case 0x29f5: // reverse solidus operator
    case 0x29f8:
    case 0x29f9:
    case 0x3033:
    case 0xfe52:
    case 0xfe68:
    case 0xff0e: // full-width full stop
    case 0xff0f: // full-width solidus
    case 0xff3c:
    case 0xff61:
        return true;
    default:
        return false;
    }
}

bool reserved_device_name(const QString& name)
{
    static const QStringList devices = {
        QStringLiteral("CON"),    QStringLiteral("PRN"),     QStringLiteral("AUX"),   QStringLiteral("NUL"),
        QStringLiteral("CONIN$"), QStringLiteral("CONOUT$"), QStringLiteral("CLOCK$")};
    // The device is named by the part before the first dot, blanks after it ignored ("nul .txt").
    const QString base = name.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    if (devices.contains(base))
        return true;
    return base.size() == 4 &&
           (base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT"))) &&
           base.at(3).isDigit();
}

// The rules of a plain file name on one form of it: the name as given or its compatibility form.
bool plain_name_form(const QString& name)
{
    if (name.isEmpty() || name.size() > 255 || zv_text_rules::seen_length(name) == 0)
        return false;
    bool only_dots = true;
    for (const QChar c : name) {
        if (QStringLiteral("/\\:|?*<>\"").contains(c))
            return false;
        only_dots = only_dots && c == QLatin1Char('.');
    }
    const QChar last = name.at(name.size() - 1);
    if (only_dots || last == QLatin1Char('.') || blank(last.unicode()))
        return false;
    for (const uint c : name.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        if (invisible(c) || category == QChar::Separator_Line || category == QChar::Separator_Paragraph)
            return false;
    }
    return !reserved_device_name(name);
}

} // namespace

int zv_text_rules::seen_length(const QString& text)
{
    int count = 0;
    bool blank_before = false;
    for (const uint c : text.toUcs4()) {
        if (blank(c)) {
            blank_before = count > 0;
        } else if (!invisible(c) && !combining(c)) {
            count += blank_before ? 2 : 1;
            blank_before = false;
        }
    }
    return count;
}

bool zv_text_rules::plain_file_name(const QString& name)
{
    for (const uint c : name.toUcs4())
        if (separator_look_alike(c))
            return false;
    return plain_name_form(name) && plain_name_form(name.normalized(QString::NormalizationForm_KC));
}
