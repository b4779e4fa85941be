#include "zv_report_table.h"

#include <QMutex>
#include <QRegularExpression>
#include <QTextDocumentFragment>

namespace {

// The name of the tag that opens at html[at] ('<'), lower case, with "/" before a closing one.
QString tag_name(const QString& html, int at)
{
    int end = at + 1;
    if (end < html.size() && html.at(end) == QLatin1Char('/'))
        ++end;
    while (end < html.size() && html.at(end).isLetterOrNumber())
        ++end;
    return html.mid(at + 1, end - at - 1).toLower();
}

// Where the tag that opens at html[at] ('<') ends, as rich text reads it: the index of its '>', an
// attribute's quoted value passed over whole; a comment ends at its "-->". -1 where it does not end.
int tag_end(const QString& html, int at)
{
    if (html.midRef(at, 4) == QLatin1String("<!--")) {
        const int end = html.indexOf(QLatin1String("-->"), at + 4);
        return end < 0 ? -1 : end + 2;
    }
    const int size = html.size();
    for (int i = at + 1; i < size; ++i) {
        const QChar c = html.at(i);
        if (c == QLatin1Char('>'))
            return i;
        if (c != QLatin1Char('='))
            continue;
        int value = i + 1;
        while (value < size && html.at(value).isSpace())
            ++value;
        if (value < size && (html.at(value) == QLatin1Char('"') || html.at(value) == QLatin1Char('\''))) {
            const int close = html.indexOf(html.at(value), value + 1);
            if (close < 0)
                return -1;
            i = close;
        } else {
            i = value - 1;
        }
    }
    return -1;
}

bool is_comment(const QString& html, int at)
{
    return html.midRef(at, 4) == QLatin1String("<!--");
}

// True when what lies outside the table shows nothing: only tags and white space.
bool shows_nothing(const QString& html)
{
    return zv_report_table::shown_text(html).isEmpty();
}

const QHash<QString, QChar>& named_entities()
{
    static const QHash<QString, QChar> entities{
        {QStringLiteral("amp"), QLatin1Char('&')},   {QStringLiteral("lt"), QLatin1Char('<')},
        {QStringLiteral("gt"), QLatin1Char('>')},    {QStringLiteral("quot"), QLatin1Char('"')},
        {QStringLiteral("apos"), QLatin1Char('\'')}, {QStringLiteral("nbsp"), QChar(0x00a0)}};
    return entities;
}

// What rich text shows for any other named entity ("&eacute;", "&minus;"), asked of Qt's own HTML
// reader once a name; a null text where it shows the entity as written.
QString other_entity(const QString& name)
{
    static QMutex guard;
    static QHash<QString, QString> known;
    const QMutexLocker lock(&guard);
    auto found = known.find(name);
    if (found == known.end()) {
        const QString written = QLatin1Char('&') + name + QLatin1Char(';');
        const QString shown = QTextDocumentFragment::fromHtml(written).toPlainText();
        found = known.insert(name, shown == written || shown.isEmpty() ? QString() : shown);
    }
    return *found;
}

} // namespace

zv_report_table* zv_report_table::read(const QString& html, QObject* parent)
{
    QVector<int> row_starts;
    int table_open = -1;
    int table_close = -1;
    int tables = 0;
    const auto lower = [&html](int at) { return at < html.size() ? html.at(at).toLower() : QChar(); };
    // Each tag is passed over whole: a '<' or '>' in a quoted value or in a comment is no tag of its own.
    for (int at = html.indexOf(QLatin1Char('<')), end = 0; at >= 0 && end >= 0;
         at = html.indexOf(QLatin1Char('<'), end + 1)) {
        end = tag_end(html, at);
        // Told apart by their first letters, as most tags are cells: a name is read only for the rest.
        const QChar first = lower(at + 1);
        const bool closing = first == QLatin1Char('/');
        if ((closing ? lower(at + 2) : first) != QLatin1Char('t'))
            continue;
        const QChar second = lower(at + (closing ? 3 : 2));
        if (second != QLatin1Char('r') && second != QLatin1Char('a'))
            continue;
        const QString name = tag_name(html, at);
        if (name == QLatin1String("tr")) {
            if (table_open < 0 || table_close >= 0)
                return nullptr;
            row_starts << at;
        } else if (name == QLatin1String("table")) {
            if (++tables > 1)
                return nullptr;
            table_open = at;
        } else if (name == QLatin1String("/table")) {
            if (table_open < 0 || table_close >= 0)
                return nullptr;
            table_close = at;
        }
    }
    if (tables != 1 || table_close < 0 || row_starts.isEmpty())
        return nullptr;
    if (!shows_nothing(html.left(table_open)) ||
        !shows_nothing(html.mid(table_close + int(qstrlen("</table>")))))
        return nullptr;
    return new zv_report_table(html, row_starts, parent);
}

zv_report_table::zv_report_table(const QString& html, QVector<int> row_starts, QObject* parent)
    : QAbstractTableModel(parent), m_html(html), m_row_starts(std::move(row_starts))
{
    m_headings = cells(m_row_starts.first());
}

int zv_report_table::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_row_starts.size() - 1;
}

int zv_report_table::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_headings.size();
}

QVariant zv_report_table::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return QVariant();
    return row(index.row()).value(index.column());
}

QVariant zv_report_table::headerData(int section, Qt::Orientation orientation, int role) const
{
    // A heading cut by its column's bound is read whole as a tooltip.
    if (role == Qt::ToolTipRole && orientation == Qt::Horizontal)
        return m_headings.value(section);
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Horizontal)
        return m_headings.value(section);
    return section + 1;
}

const QStringList& zv_report_table::row(int index) const
{
    auto found = m_rows.find(index);
    if (found != m_rows.end())
        return *found;
    if (m_rows.size() >= rows_kept)
        drop_rows_far_from(index);
    return *m_rows.insert(index, cells(m_row_starts.at(index + 1)));
}

void zv_report_table::drop_rows_far_from(int index) const
{
    // Rows within a quarter of the bound on either side stay; a row dropped is read again from its
    // start when asked for.
    const int near = rows_kept / 4;
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (qAbs(it.key() - index) < near)
            ++it;
        else
            it = m_rows.erase(it);
    }
}

// The cells of the row that starts at start, up to its end or the next row's start.
QStringList zv_report_table::cells(int start) const
{
    QStringList list;
    int cell_start = -1;
    for (int at = m_html.indexOf(QLatin1Char('<'), start + 1); at >= 0;
         at = m_html.indexOf(QLatin1Char('<'), at + 1)) {
        if (is_comment(m_html, at)) {
            at = tag_end(m_html, at);
            if (at < 0)
                break;
            continue;
        }
        const QString name = tag_name(m_html, at);
        const bool row_end =
            name == QLatin1String("tr") || name == QLatin1String("/tr") || name == QLatin1String("/table");
        const bool cell_open = name == QLatin1String("td") || name == QLatin1String("th");
        const bool cell_close = name == QLatin1String("/td") || name == QLatin1String("/th");
        if ((cell_open || cell_close || row_end) && cell_start >= 0) {
            list << shown_text(m_html.mid(cell_start, at - cell_start));
            cell_start = -1;
        }
        if (row_end)
            break;
        const int close = tag_end(m_html, at);
        if (close < 0)
            break;
        if (cell_open)
            cell_start = close + 1;
        at = close;
    }
    return list;
}

QString zv_report_table::shown_text(const QString& html)
{
    QString text;
    text.reserve(html.size());
    for (int at = 0; at < html.size(); ++at) {
        if (html.at(at) == QLatin1Char('<')) {
            const int close = tag_end(html, at);
            if (close < 0)
                break;
            // A line break or a block starts a line; the other tags show nothing of their own.
            const QString name = tag_name(html, at);
            if (name == QLatin1String("br") || name == QLatin1String("p") || name == QLatin1String("div"))
                text += QChar(QChar::LineSeparator);
            at = close;
        } else {
            text += html.at(at);
        }
    }
    // Rich text runs white space together, before entities give their characters.
    QString shown;
    shown.reserve(text.size());
    bool space = true;
    for (const QChar c : qAsConst(text)) {
        if (c == QChar(QChar::LineSeparator)) {
            if (shown.endsWith(QLatin1Char(' ')))
                shown.chop(1);
            if (!shown.isEmpty() && !shown.endsWith(QLatin1Char('\n')))
                shown += QLatin1Char('\n');
            space = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
                   c == QLatin1Char('\r')) {
            if (!space)
                shown += QLatin1Char(' ');
            space = true;
        } else {
            shown += c;
            space = false;
        }
    }
    // A trailing space stays, as rich text keeps it; a trailing line break does not.
    while (shown.endsWith(QLatin1Char('\n')))
        shown.chop(1);

    if (!shown.contains(QLatin1Char('&')))
        return shown;
    static const QRegularExpression entity(
        QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[a-zA-Z][a-zA-Z0-9]*);"));
    QString decoded;
    int from = 0;
    for (auto match = entity.globalMatch(shown); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        const QString name = found.captured(1);
        QString character;
        if (name.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const bool hex =
                name.size() > 1 && (name.at(1) == QLatin1Char('x') || name.at(1) == QLatin1Char('X'));
            const uint code = hex ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
            if (ok && code > 0 && code <= 0x10ffff) {
                const char32_t point = code;
                character = QString::fromUcs4(&point, 1);
            }
        } else if (named_entities().contains(name)) {
            character = named_entities().value(name);
        } else {
            character = other_entity(name);
        }
        if (character.isNull())
            continue;
        decoded += shown.midRef(from, found.capturedStart() - from) + character;
        from = found.capturedEnd();
    }
    return decoded + shown.midRef(from);
}
