#include "station_fields.h"

#include <QSet>

namespace {

constexpr int k_max_elements = 200000;

bool is_name_char(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.');
}

// The end of the element whose value begins at from: the "</name>" that closes it, counting elements of
// the same name opened inside; -1 when none does.
int closing_tag(const QString& text, const QString& name, int from)
{
    const QString open = QLatin1Char('<') + name + QLatin1Char('>');
    const QString close = QStringLiteral("</") + name + QLatin1Char('>');
    int depth = 0;
    int position = from;
    for (;;) {
        const int next_close = text.indexOf(close, position);
        if (next_close < 0)
            return -1;
        const int next_open = text.indexOf(open, position);
        if (next_open >= 0 && next_open < next_close) {
            ++depth;
            position = next_open + open.size();
            continue;
        }
        if (depth == 0)
            return next_close;
        --depth;
        position = next_close + close.size();
    }
}

} // namespace

station_fields::station_fields(const QString& text, const QStringList& item_keys) : m_text(text)
{
    QSet<QString> seen;
    int position = 0;
    const int size = int(text.size());
    while (m_problem.isEmpty()) {
        while (position < size && text.at(position).isSpace())
            ++position;
        if (position >= size)
            break;
        if (m_elements.size() >= k_max_elements) {
            m_problem = QStringLiteral("The request holds too many elements.");
            break;
        }
        if (text.at(position) != QLatin1Char('<')) {
            m_problem = QStringLiteral("The request holds text outside its elements.");
            break;
        }
        int name_end = position + 1;
        while (name_end < size && is_name_char(text.at(name_end)))
            ++name_end;
        if (name_end == position + 1 || name_end >= size || text.at(name_end) != QLatin1Char('>')) {
            m_problem = QStringLiteral("The request holds a tag that opens no element.");
            break;
        }
        const QString name = text.mid(position + 1, name_end - position - 1);
        const int value_begin = name_end + 1;
        const int value_end = closing_tag(text, name, value_begin);
        if (value_end < 0) {
            m_problem = "The element " + name + " of the request is not closed.";
            break;
        }
        if (seen.contains(name) && !item_keys.contains(name)) {
            m_problem = "The request holds the key " + name + " twice.";
            break;
        }
        seen.insert(name);
        m_elements.append({name, text.mid(value_begin, value_end - value_begin)});
        position = value_end + name.size() + 3;
    }
    if (!m_problem.isEmpty())
        m_elements.clear();
}

QString station_fields::get_string(const QString& key) const
{
    const int dot = int(key.indexOf(QLatin1Char('.')));
    const QString first = dot < 0 ? key : key.left(dot);
    for (const auto& element : m_elements) {
        if (element.first == first)
            return dot < 0 ? element.second : station_fields(element.second).get_string(key.mid(dot + 1));
    }
    return QString();
}

long long station_fields::get_int(const QString& key, long long fallback) const
{
    bool ok = false;
    const long long value = get_string(key).toLongLong(&ok, 10);
    return ok ? value : fallback;
}

bool station_fields::contains(const QString& key) const
{
    for (const auto& element : m_elements) {
        if (element.first == key)
            return true;
    }
    return false;
}

QStringList station_fields::items(const QString& key) const
{
    QStringList values;
    for (const auto& element : m_elements) {
        if (element.first == key)
            values << element.second;
    }
    return values;
}
