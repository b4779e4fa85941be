/*
 * Reads a text in one pass as a row of elements, "<name>value</name>", and keeps each value as
 * text together with its place. The first problem found stops the reading and empties the lists,
 * so an unsound text answers like one without fields. Dotted keys go one level deeper by reading a
 * value as a record of its own, which nested() keeps for the next key. The writing methods return
 * a new text and leave the object as it was.
 */
#include "station_fields.h"

#include "zv_string.h"

#include <QSet>

namespace {

// Compared before another element is read, so a text with exactly this many still passes.
constexpr int k_max_elements = 200000;

bool is_name_char(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.');
}

// Whether text holds name and then ">" at position.
bool name_at(const QString& text, int position, const QString& name)
{
    // The character after the name must exist and be ">", so looking for "a" does not stop at
    // "<ab>", nor at a tag cut off by the end of the text.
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
    // Counts the open elements of this name inside the value. In "x<a>y</a>z</a>" the inner tag
    // raises it to 1, the first "</a>" brings it back to 0 and the second one is returned. Tags of
    // other names are passed over.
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
            // The outer element is a level too: 63 open ones inside it are accepted, the 64th ends
            // the search.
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
        // Refuses an empty name, a stray closing tag, a tag with attributes and a name that runs
        // to the end of the text.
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
        m_first.insert(name, int(m_elements.size()));
        m_elements.append({name, text.mid(value_begin, value_end - value_begin)});
        m_spans.append({value_begin, value_end});
        // The closing tag is the name and three more characters, "</" and ">". For the name "ab"
        // the next element is looked for 5 characters after value_end.
        position = value_end + name.size() + 3;
    }
    // Elements read before the problem are dropped as well, so no caller works with half a
    // request.
    if (!m_problem.isEmpty()) {
        m_elements.clear();
        m_spans.clear();
        m_first.clear();
    }
}

const station_fields& station_fields::nested(int element) const
{
    // Held by shared pointer, so the reference returned stays good when the hash grows; refuse()
    // drops it. The value is read without item keys, so one that repeats a name has no fields.
    auto found = m_nested.find(element);
    if (found == m_nested.end())
        found =
            m_nested.insert(element, std::make_shared<const station_fields>(m_elements.at(element).second));
    return **found;
}

QString station_fields::get_string(const QString& key) const
{
    // Only the first dot splits here. "a.b.c" finds "a", then asks its value for "b.c", which
    // finds "b" and asks for "c".
    const int dot = int(key.indexOf(QLatin1Char('.')));
    const auto found = m_first.constFind(dot < 0 ? key : key.left(dot));
    if (found == m_first.constEnd())
        return QString();
    return dot < 0 ? m_elements.at(*found).second : nested(*found).get_string(key.mid(dot + 1));
}

long long station_fields::get_int(const QString& key, long long fallback) const
{
    bool ok = false;
    // An absent, empty or non-decimal value gives the fallback, as does one too large for long
    // long.
    const long long value = get_string(key).toLongLong(&ok, 10);
    return ok ? value : fallback;
}

bool station_fields::contains(const QString& key) const
{
    // The key is looked up whole: unlike in get_string, a dot does not lead into a value.
    return m_first.contains(key);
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
    m_spans.clear();
    m_first.clear();
    m_nested.clear();
}

QString station_fields::with_value(const QString& key, const QString& value) const
{
    const int dot = int(key.indexOf(QLatin1Char('.')));
    const QString first = dot < 0 ? key : key.left(dot);
    // A missing outer key reads as an empty record, so the levels are made on the way: setting
    // "a.b" to 1 in an empty text gives an "a" that holds a "b" of 1.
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

QString station_fields::with_values(const QString& text, const QList<QPair<QString, QString>>& pairs)
{
    // A few keys are set one by one; many are grouped by their first name, so that each value on the
    // way is read and written once.
    const station_fields fields(text);
    // With names unique in a sound text read without item keys, each group below belongs to one
    // element at most.
    if (pairs.size() < 4 || !fields.sound()) {
        zv_string record(text);
        for (const auto& pair : pairs)
            record.set(pair.first, pair.second);
        return record.m_text;
    }
    QStringList order;
    QHash<QString, QList<QPair<QString, QString>>> by_name; // each name's keys, the name itself as ""
    for (const auto& pair : pairs) {
        const int dot = int(pair.first.indexOf(QLatin1Char('.')));
        const QString name = dot < 0 ? pair.first : pair.first.left(dot);
        if (name.isEmpty())
            continue;
        auto group = by_name.find(name);
        if (group == by_name.end()) {
            order << name;
            group = by_name.insert(name, {});
        }
        // The key "a" is kept under "a" as an empty string and "a.b.c" as "b.c", so the order of
        // the pairs within one name survives the grouping.
        group->append({dot < 0 ? QString() : pair.first.mid(dot + 1), pair.second});
    }
    // The new value of each name: in turn, a whole value replaces it and the dotted keys in a row
    // after it are set inside it together.
    auto written = [&](const QString& name, const QString& before) {
        QString value = before;
        QList<QPair<QString, QString>> inside;
        // With a.x, a.y, a, a.z in turn, x and y are set in the old value, the whole value then
        // replaces that, and z is set in the new one.
        for (const auto& pair : by_name.value(name)) {
            if (pair.first.isEmpty()) {
                if (!inside.isEmpty())
                    value = with_values(value, inside);
                inside.clear();
                value = pair.second;
            } else {
                inside.append(pair);
            }
        }
        // Each call works on keys one name shorter, so the recursion ends.
        return inside.isEmpty() ? value : with_values(value, inside);
    };
    QString result;
    result.reserve(text.size());
    // Everything in the text before this position is already in the result. Only values are
    // replaced, so tags and the space between elements are copied unchanged.
    int copied = 0;
    for (int i = 0; i < fields.m_elements.size(); ++i) {
        const QString& name = fields.m_elements.at(i).first;
        if (!by_name.contains(name))
            continue;
        result += QStringView(text).mid(copied, fields.m_spans.at(i).first - copied);
        result += written(name, fields.m_elements.at(i).second);
        copied = fields.m_spans.at(i).second;
    }
    result += QStringView(text).mid(copied);
    // Names the text lacks are added in the order the pairs first mention them.
    for (const QString& name : qAsConst(order)) {
        if (!fields.contains(name))
            result += QLatin1Char('<') + name + QLatin1Char('>') + written(name, QString()) +
                      QStringLiteral("</") + name + QStringLiteral(">\n");
    }
    return result;
}
