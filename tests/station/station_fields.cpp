#include "station_fields.h"

#include <QSet>

namespace {

constexpr int k_max_elements = 200000;

bool is_name_char(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.');
}

// Whether text holds name and then ">" at position.
bool name_at(const QString& text, int position, const QString& name)
{
    const int end = position + int(name.size());
    return end < text.size() && text.at(end) == QLatin1Char('>') &&
           QStringView(text).mid(position, name.size()) == name;
}

// The end of the element whose value begins at from: the "</name>" that closes it, counting elements of
// the same name opened inside; -1 when none does, -2 when the element and those nest deeper than
// station_fields allows.
// One pass over the value, so that an element nested in itself costs no more than its length.
int closing_tag(const QString& text, const QString& name, int from)
{
    int depth = 0;
    for (int position = int(text.indexOf(QLatin1Char('<'), from)); position >= 0;
         position = int(text.indexOf(QLatin1Char('<'), position + 1))) {
        if (position + 1 < text.size() && text.at(position + 1) == QLatin1Char('/')) {
            if (!name_at(text, position + 2, name))
                continue;
            if (depth == 0)
                return position;
            --depth;
        } else if (name_at(text, position + 1, name) && ++depth >= station_fields::max_depth) {
            return -2;
        }
    }
    return -1;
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
        if (value_end == -2) {
            m_problem = "The element " + name + " of the request is nested in itself more than " +
                        QString::number(max_depth) + " deep.";
            break;
        }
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

void station_fields::refuse(const QString& problem)
{
    m_problem = problem;
    m_elements.clear();
}

QString station_fields::with_value(const QString& key, const QString& value) const
{
    const int dot = int(key.indexOf(QLatin1Char('.')));
    const QString first = dot < 0 ? key : key.left(dot);
    const QString written =
        dot < 0 ? value : station_fields(get_string(first)).with_value(key.mid(dot + 1), value);
    QString text;
    bool replaced = false;
    for (const auto& element : m_elements) {
        const bool here = element.first == first;
        replaced = replaced || here;
        text += QLatin1Char('<') + element.first + QLatin1Char('>') + (here ? written : element.second) +
                QStringLiteral("</") + element.first + QStringLiteral(">\n");
    }
    if (!replaced)
        text += QLatin1Char('<') + first + QLatin1Char('>') + written + QStringLiteral("</") + first +
                QStringLiteral(">\n");
    return text;
}
