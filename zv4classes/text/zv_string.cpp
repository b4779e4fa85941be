// Reading and writing the tagged text: plain substring searches, never a parsed tree.
#include "zv_string.h"

#include "zv_string_search.h"

#include <QVarLengthArray>
#include <QVector>

#include <algorithm>
#include <cstring>

zv_string::zv_string() = default;

zv_string::zv_string(QString text) : m_text(std::move(text))
{}

bool zv_string::is_empty() const
{
    return m_text.isEmpty();
}

void zv_string::add_bytes(QByteArray bytes)
{
    m_text += zv_text::utf8_until_zero(bytes);
}

void zv_string::set_bytes(QByteArray bytes)
{
    m_text = zv_text::utf8_until_zero(bytes);
}

void zv_string::replace(QString before, QString after)
{
    m_text.replace(before, after, Qt::CaseSensitive);
}

namespace {

// Where key's value lies in text: the first element of each name of the key inside the one before it.
bool value_range(const QString& text, const QString& key, zv_text::range& found)
{
    found = {0, text.size()};
    return zv_string::walk_key_names(key, [&](QStringView name) {
        zv_text::element element;
        if (!zv_text::find_element(text, found, name, element))
            return false;
        found = {element.value_begin, element.value_end};
        return true;
    });
}

} // namespace

QString zv_string::get_string(QString key) const
{
    zv_text::range found{0, m_text.size()};
    if (!value_range(m_text, key, found)) {
        return QString();
    }
    return m_text.mid(found.begin, found.end - found.begin);
}

namespace {

// The walk of get_part_tag_names over list_key's value, fed each "<" of the text in order: the list's
// first opening tag, then its element names up to its first closing tag.
class part_tag_walk
{
public:
    part_tag_walk(const QString& text, const QString& list_key, const QString& prefix,
                  QVector<zv_string::s_place>& names)
        : m_text(text), m_data(text.constData()), m_data_units(text.utf16()), m_size(text.size()),
          m_open(list_key, false), m_close(list_key, true), m_prefix(prefix, false), m_names(names)
    {}

    bool settled() const { return m_state == done; }

    void at(int p)
    {
        if (m_state == unopened) {
            if (begins(p, m_open.view())) {
                m_from = p + m_open.size();
                m_state = seeking;
            }
            return;
        }
        if (m_state == done || p < m_from)
            return;
        if (begins(p, m_close.view())) {
            // An element still open here is not closed inside the list: it is no element of it.
            m_state = done;
            return;
        }
        if (m_state == inside) {
            const int after = p + 2 + int(m_name.size());
            if (after < m_size && m_data[p + 1] == QLatin1Char('/') && m_data[after] == QLatin1Char('>') &&
                begins(p + 2, m_name)) {
                if (p > m_value_begin)
                    m_names.append({m_name_begin, m_name_size});
                m_from = after + 1;
                m_state = seeking;
            }
            return;
        }
        if (m_state != seeking || !begins(p, m_prefix.view().left(m_prefix.size() - 1)))
            return;
        const int name_end = zv_text::find_unit(m_data_units, p + 1, m_size, ushort('>'));
        // A name running into the list's closing tag, or never ending, ends the walk. The name's first
        // ">" ends it, so a closing tag inside it can only end there.
        const int close_at = name_end - m_close.size() + 1;
        if (name_end < 0 || (close_at > p && begins(close_at, m_close.view()))) {
            m_state = stopped;
            return;
        }
        m_name_begin = p + 1;
        m_name_size = name_end - p - 1;
        m_name = QStringView(m_text).mid(m_name_begin, m_name_size);
        m_value_begin = name_end + 1;
        m_from = m_value_begin;
        m_state = inside;
    }

    // At the end of the text: a list never closed has no elements.
    void finish()
    {
        if (m_state != done)
            m_names.clear();
    }

private:
    // Whether the text at p begins with pattern, its second and last characters compared first (every
    // closing tag shares the "/", few share the place of the ">").
    bool begins(int p, QStringView pattern) const
    {
        const int n = int(pattern.size());
        if (p + n > m_size ||
            (n > 1 && (m_data[p + 1] != pattern.at(1) || m_data[p + n - 1] != pattern.at(n - 1))))
            return false;
        return std::memcmp(m_data + p, pattern.data(), size_t(n) * sizeof(QChar)) == 0;
    }

    enum state
    {
        unopened,
        seeking,
        inside,
        stopped,
        done
    };
    const QString& m_text;
    // The text's characters and size, read at every tag.
    const QChar* const m_data;
    const ushort* const m_data_units;
    const int m_size;
    const zv_text::tag_pattern m_open;
    const zv_text::tag_pattern m_close;
    const zv_text::tag_pattern m_prefix;
    QVector<zv_string::s_place>& m_names;
    state m_state = unopened;
    int m_from = 0;
    int m_value_begin = 0;
    int m_name_begin = 0;
    int m_name_size = 0;
    QStringView m_name;
};

// get_strings, with walk fed every "<" of the text until it is settled.
QStringList read_strings(const zv_string& record, const QStringList& keys, part_tag_walk* walk)
{
    const QString& whole = record.m_text;
    QStringList values;
    values.reserve(keys.size());
    // Each plain key's first opening tag, found in one walk over the tags of the text; a dotted key
    // (marked -2) is read on its own.
    QVector<int> opening(keys.size(), -1);
    int wanted = 0;
    for (int i = 0; i < keys.size(); ++i) {
        values << QString();
        if (keys.at(i).contains(QLatin1Char('.'))) {
            values[i] = record.get_string(keys.at(i));
            opening[i] = -2;
        } else {
            ++wanted;
        }
    }
    // One walk over the tags, a tag looked at only when its first character may begin a key still
    // wanted (an empty key's tag is "<>"): a bit for each ASCII character, one more for all others
    // (so that closing tags, "</", are passed over at once).
    quint64 firsts[3] = {0, 0, 0};
    const auto mark = [](ushort c) { return c < 128 ? c : ushort(128); };
    const auto wanted_firsts = [&] {
        firsts[0] = firsts[1] = firsts[2] = 0;
        for (int i = 0; i < keys.size(); ++i) {
            if (opening.at(i) != -1)
                continue;
            const ushort c = mark(keys.at(i).isEmpty() ? ushort('>') : keys.at(i).at(0).unicode());
            firsts[c >> 6] |= quint64(1) << (c & 63);
        }
    };
    const auto may_begin = [&](ushort c) {
        c = mark(c);
        return (firsts[c >> 6] >> (c & 63) & 1) != 0;
    };
    wanted_firsts();
    const ushort* text = whole.utf16();
    const int size = whole.size();
    for (int from = 0; (wanted > 0 || (walk && !walk->settled())) && from < size;) {
        const int at = zv_text::find_unit(text, from, size, ushort('<'));
        if (at < 0)
            break;
        from = at + 1;
        if (walk && !walk->settled())
            walk->at(at);
        if (wanted == 0 || at + 1 >= size || !may_begin(text[at + 1]))
            continue;
        const QStringView rest(text + at + 1, size - at - 1);
        for (int i = 0; i < keys.size(); ++i) {
            const QString& key = keys.at(i);
            if (opening.at(i) != -1 || rest.size() <= key.size() || rest.at(key.size()) != QLatin1Char('>') ||
                !rest.startsWith(key))
                continue;
            opening[i] = at;
            --wanted;
            wanted_firsts();
        }
    }
    for (int i = 0; i < keys.size(); ++i) {
        if (opening.at(i) < 0)
            continue;
        const int value_begin = opening.at(i) + keys.at(i).size() + 2;
        const zv_text::tag_pattern closing(keys.at(i), true);
        const int value_end = zv_text::index_in(whole, {value_begin, whole.size()}, closing.view());
        if (value_end >= 0)
            values[i] = whole.mid(value_begin, value_end - value_begin);
    }
    return values;
}

} // namespace

QStringList zv_string::get_strings(const QStringList& keys) const
{
    return read_strings(*this, keys, nullptr);
}

QStringList zv_string::get_strings(const QStringList& keys, const QString& list_key, const QString& prefix,
                                   QStringList& names) const
{
    QVector<s_place> places;
    QStringList values = get_strings(keys, list_key, prefix, places);
    names = names_at(places);
    return values;
}

QStringList zv_string::get_strings(const QStringList& keys, const QString& list_key, const QString& prefix,
                                   QVector<s_place>& names) const
{
    names.clear();
    if (list_key.contains(QLatin1Char('.'))) {
        names = get_part_tag_places(list_key, prefix);
        return get_strings(keys);
    }
    part_tag_walk walk(m_text, list_key, prefix, names);
    QStringList values = read_strings(*this, keys, &walk);
    walk.finish();
    return values;
}

QStringList zv_string::names_at(const QVector<s_place>& places) const
{
    QStringList names;
    names.reserve(places.size());
    for (const s_place& place : places)
        names << m_text.mid(place.begin, place.size);
    return names;
}

QStringList zv_string::get_part_tag_names(const QString& key, const QString& prefix) const
{
    return names_at(get_part_tag_places(key, prefix));
}

QVector<zv_string::s_place> zv_string::get_part_tag_places(const QString& key, const QString& prefix) const
{
    QVector<s_place> names;
    zv_text::range list{0, m_text.size()};
    if (!value_range(m_text, key, list))
        return names;
    // The walk of get_string_part_tag over a copy of the value, every search kept inside the value.
    const zv_text::tag_pattern start(prefix, false);
    const QStringView opening = start.view().left(start.size() - 1);
    int from = list.begin;
    for (;;) {
        const int at = zv_text::index_in(m_text, {from, list.end}, opening);
        if (at < 0)
            break;
        const int name_end = m_text.indexOf(QLatin1Char('>'), at + 1);
        if (name_end < 0 || name_end >= list.end)
            break;
        const QStringView name = QStringView(m_text).mid(at + 1, name_end - at - 1);
        zv_text::element element;
        if (!zv_text::find_element(m_text, {from, list.end}, name, element))
            break;
        from = element.end;
        if (element.value_end > element.value_begin)
            names.append({at + 1, int(name.size())});
    }
    return names;
}

QString zv_string::get_own_string(QString key) const
{
    QString value = m_text;
    const bool found = walk_key_names(key, [&value](QStringView name) {
        const zv_string record(value);
        long long position = 0;
        while (position < record.m_text.size()) {
            const long long from = position;
            QString tag;
            QString inner = record.get_string_part_tag(position, tag);
            if (position <= from)
                return false;
            if (tag == name) {
                value = std::move(inner);
                return true;
            }
        }
        return false;
    });
    return found ? value : QString();
}

long long zv_string::get_own_int(QString key, long long default_value) const
{
    bool ok = false;
    const long long value = get_own_string(key).toLongLong(&ok, 10);
    return ok ? value : default_value;
}

QByteArray zv_string::get_bytes(QString key) const
{
    return get_string(key).toUtf8();
}

QStringList zv_string::get_clean_list(QString key, QString separator) const
{
    return get_string(key).split(separator, Qt::SkipEmptyParts, Qt::CaseSensitive);
}

QStringList zv_string::get_gap_list(QString key, QString separator) const
{
    return get_string(key).split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

long long zv_string::get_int(QString key, long long default_value) const
{
    bool ok = false;
    const long long value = get_string(key).toLongLong(&ok, 10);
    return ok ? value : default_value;
}

long long zv_string::get_int(QString key) const
{
    return get_int(key, 0);
}

double zv_string::get_double(QString key, double default_value) const
{
    bool ok = false;
    const double value = get_string(key).toDouble(&ok);
    return ok ? value : default_value;
}

double zv_string::get_double(QString key) const
{
    return get_double(key, 0.0);
}

QString zv_string::get_from_list(long long& pos, QString tag) const
{
    if (pos > m_text.size()) {
        return QString();
    }
    const int from = pos < 0 ? 0 : int(pos);
    zv_text::element element;
    if (!zv_text::find_element(m_text, {from, m_text.size()}, tag, element)) {
        return QString();
    }
    pos = element.end;
    return m_text.mid(element.value_begin, element.value_end - element.value_begin);
}

QString zv_string::get_from_list(QString tag)
{
    const QString value = get_string(tag);
    remove(tag);
    return value;
}

QString zv_string::get_counted(const QString& key, long long count) const
{
    QString text = count == 1 ? get_string(key + QStringLiteral("_one")) : QString();
    if (text.isEmpty())
        text = get_string(key);
    return text.replace(QStringLiteral("%n"), QString::number(count));
}

QString zv_string::get_string_part_tag(long long& pos, QString& prefix) const
{
    if (pos > m_text.size()) {
        return QString();
    }
    const int from = pos < 0 ? 0 : int(pos);
    QString name;
    if (!zv_text::find_name_with_prefix(m_text, from, prefix, name)) {
        return QString();
    }
    prefix = name;
    return get_from_list(pos, name);
}

QString zv_string::get_string_part_tag(QString& prefix) const
{
    QString name;
    if (!zv_text::find_name_with_prefix(m_text, 0, prefix, name)) {
        return QString();
    }
    prefix = name;
    return get_string(name);
}

void zv_string::set(QString key, QString value)
{
    if (key.isEmpty()) {
        return;
    }
    const int dot = key.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        // The inner text is rebuilt and written back, so a missing chain is made from the inside out.
        const QString first = key.left(dot);
        zv_string inner(get_string(first));
        inner.set(key.mid(dot + 1), value);
        set(first, inner.m_text);
        return;
    }
    QString written;
    zv_text::append_element(written, key, value);
    zv_text::element element;
    if (zv_text::find_element(m_text, {0, m_text.size()}, key, element)) {
        m_text.replace(element.begin, element.end - element.begin, written);
    } else {
        m_text += written;
        m_text += QLatin1Char('\n');
    }
}

void zv_string::set(QString key, int value)
{
    set(key, static_cast<long long>(value));
}

void zv_string::set(QString key, long long value)
{
    set(key, QString::number(value));
}

void zv_string::set(QString key, double value)
{
    set(key, QString::number(value, 'g', 10));
}

long long zv_string::remove(QString tag)
{
    zv_text::element element;
    if (!zv_text::find_element(m_text, {0, m_text.size()}, tag, element)) {
        return 0;
    }
    m_text.remove(element.begin, element.end - element.begin);
    return element.begin;
}
