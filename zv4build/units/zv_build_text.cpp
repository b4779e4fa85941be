#include "zv_build_text.h"
#include "zv_numbers.h"

#include "zv_random.h"
#include "zv_string.h"

#include <cmath>

#include <QRegularExpression>
#include <QSet>

int zv_build_text::bounded(long long value)
{
    const long long limit = 10000000;
    return int(qBound(-limit, value, limit));
}

int zv_build_text::bounded_int(const zv_string& record, const QString& key, long long fallback)
{
    return bounded(record.get_int(key, fallback));
}

int zv_build_text::hundredths(double value)
{
    // The same reading as the editor's preview marking: the decimal as typed, so 1.15 is 115.
    return int(qBound(-2147483647LL, zv_numbers::truncated_hundredths(value), 2147483647LL));
}

QString zv_build_text::array_literal(const QStringList& items)
{
    return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString zv_build_text::script_string(QString text)
{
    text.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    text.replace(QLatin1String("'"), QLatin1String("\\'"));
    text.replace(QLatin1String("\r"), QLatin1String("\\r"));
    text.replace(QLatin1String("\n"), QLatin1String("\\n"));
    text.replace(QLatin1String("</"), QLatin1String("<\\/"));
    return text;
}

QString zv_build_text::script_number(const QString& text)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    const QString trimmed = text.trimmed();
    return decimal.match(trimmed).hasMatch() ? trimmed : QStringLiteral("0");
}

QString zv_build_text::quoted(const QString& text)
{
    return QLatin1Char('\'') + script_string(text) + QLatin1Char('\'');
}

QString zv_build_text::element_id(QString object_id)
{
    object_id.replace(QLatin1String("zv_object"), QLatin1String("zv"));
    object_id.remove(QLatin1Char('-'));
    return object_id;
}

QString zv_build_text::short_selection(QString selection)
{
    selection.replace(QLatin1String("zv_object"), QLatin1String("zv"));
    selection.replace(QLatin1String(":-"), QLatin1String("zv_special_minus"));
    selection.remove(QLatin1Char('-'));
    selection.replace(QLatin1String("zv_special_minus"), QLatin1String(":-"));
    return selection;
}

bool zv_build_text::is_plain_id(const QString& id)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
    return plain.match(id).hasMatch();
}

QString zv_build_text::image_suffix(const QByteArray& image)
{
    if (image.indexOf("PNG") == 1) {
        return QStringLiteral(".png");
    }
    if (image.indexOf("GIF") == 0) {
        return QStringLiteral(".gif");
    }
    return QStringLiteral(".jpg");
}

QString zv_build_text::html_text(const QString& stored)
{
    return zv_string::stored_text(zv_string::typed_text(stored));
}

QString zv_build_text::video_element(const QString& typed_link)
{
    QString source = typed_link.trimmed();
    QString element = QStringLiteral("video");
    if (source.contains(QLatin1Char('<'))) {
        static const QRegularExpression tag(QStringLiteral("<\\s*([a-zA-Z]+)"));
        static const QRegularExpression src(
            QStringLiteral("\\bsrc\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>\"']+))"),
            QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch opened = tag.match(source);
        if (opened.hasMatch() &&
            opened.captured(1).compare(QLatin1String("iframe"), Qt::CaseInsensitive) == 0)
            element = QStringLiteral("iframe");
        const QRegularExpressionMatch found = src.match(source);
        if (!found.hasMatch())
            return QString();
        source = found.captured(1) + found.captured(2) + found.captured(3);
        // The attribute's own escapes, read as the browser reads them.
        source.replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&#39;"), QLatin1String("'"))
            .replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        source = source.trimmed();
    }
    static const QRegularExpression scheme(QStringLiteral("^([a-zA-Z][a-zA-Z0-9+.-]*):"));
    const QRegularExpressionMatch named = scheme.match(source);
    if (source.isEmpty() ||
        (named.hasMatch() && named.captured(1).compare(QLatin1String("http"), Qt::CaseInsensitive) != 0 &&
         named.captured(1).compare(QLatin1String("https"), Qt::CaseInsensitive) != 0))
        return QString();
    return QLatin1Char('<') + element + QStringLiteral(" src=\"") + source.toHtmlEscaped() +
           QStringLiteral("\"></") + element + QLatin1Char('>');
}

QString zv_build_text::zvml_runs(QString zvml)
{
    zvml.remove(QLatin1String("<zvf>"));
    QString text;
    for (const QString& paragraph : zvml.split(QLatin1String("<zvb>"))) {
        const int last = paragraph.lastIndexOf(QLatin1String("<zvs>"));
        text += html_text(last < 0 ? paragraph : paragraph.mid(last + 5)) + QLatin1Char('\n');
    }
    return text;
}

QString zv_build_text::zvml_plain_text(const QString& zvml)
{
    return zvml_runs(zvml).simplified();
}

void zv_build_text::replace_in_order(QString& text, const QList<QPair<QString, QString>>& pairs)
{
    for (const auto& pair : pairs) {
        text.replace(pair.first, pair.second);
    }
}

QStringList zv_build_text::list_entries(const QString& list_template)
{
    return list_template.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void zv_build_text::apply_replacements(QString& text, const QStringList& entries)
{
    for (const QString& entry : entries) {
        const QStringList parts = entry.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (parts.size() >= 2) {
            text.replace(parts.at(0), parts.at(1));
        }
    }
}

void zv_build_text::remove_declarations(QString& text, const QStringList& names)
{
    for (const QString& name : names) {
        const int start = text.indexOf(QLatin1String("var ") + name);
        if (start < 0) {
            continue;
        }
        const int end = text.indexOf(QLatin1Char('}'), start);
        if (end >= 0) {
            text.remove(start, end - start + 1);
        }
    }
}

QStringList zv_build_text::scrambled_names(int count)
{
    const int divisor = 2147483647 / (500 + count);
    QSet<int> drawn;
    QStringList names;
    for (int i = 0; i < count; ++i) {
        int k = 0;
        do {
            k = int(zv_random::generate()) / divisor + 3;
        } while (drawn.contains(k));
        drawn.insert(k);
        names.append(QLatin1Char('c') + QString::number(k));
    }
    return names;
}

void zv_build_text::rename(QString& text, const QStringList& names, const QStringList& new_names)
{
    for (int i = 0; i < names.size() && i < new_names.size(); ++i) {
        text.replace(names.at(i), new_names.at(i));
    }
}

QString zv_build_text::strip_comments(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString& line : lines) {
        line = line.trimmed();
        const int comment = line.indexOf(QLatin1String("//"));
        if (comment >= 0) {
            line.truncate(comment);
        }
    }
    QString result = lines.join(QLatin1Char('\n'));
    while (result.contains(QLatin1String("\n\n"))) {
        result.replace(QLatin1String("\n\n"), QLatin1String("\n"));
    }
    return result;
}
