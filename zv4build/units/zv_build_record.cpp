#include "zv_build_record.h"

#include <algorithm>

namespace {

// An optional "-" and one to eighteen digits "0" to "9", nothing else (too few to overflow): read as
// toLongLong reads it. False for anything else, which toLongLong itself reads.
bool plain_whole_number(const QStringRef& text, long long& value)
{
    const QChar* at = text.constData();
    const QChar* const end = at + text.size();
    const bool negative = at < end && *at == QLatin1Char('-');
    if (negative) {
        ++at;
    }
    if (at == end || end - at > 18) {
        return false;
    }
    long long number = 0;
    for (; at < end; ++at) {
        const ushort digit = ushort(at->unicode() - '0');
        if (digit > 9) {
            return false;
        }
        number = number * 10 + digit;
    }
    value = negative ? -number : number;
    return true;
}

} // namespace

zv_build_record::zv_build_record(QString text) : zv_string(std::move(text))
{}

void zv_build_record::index() const
{
    if (m_indexed && m_text.isSharedWith(m_indexed_text)) {
        return;
    }
    m_indexed = true;
    m_indexed_text = m_text;
    m_tags.clear();
    const QChar* const text = m_indexed_text.constData();
    const int size = int(m_indexed_text.size());
    // A tag takes three characters at least, and records are mostly tags.
    m_tags.reserve(size_t(size / 12 + 1));
    // "<" + name + ">" for a name without "<": a "<" inside starts the next candidate, and a "<" with no
    // ">" anywhere after it ends the index.
    int at = 0;
    while (at < size && text[at] != QLatin1Char('<')) {
        ++at;
    }
    while (at < size) {
        int end = at + 1;
        uint hash = 0;
        while (end < size && text[end] != QLatin1Char('<') && text[end] != QLatin1Char('>')) {
            hash = hash * 31 + text[end].unicode();
            ++end;
        }
        if (end >= size) {
            break;
        }
        if (text[end] == QLatin1Char('>')) {
            m_tags.push_back({at, end - at - 1, hash, -1});
            at = end + 1;
            while (at < size && text[at] != QLatin1Char('<')) {
                ++at;
            }
        } else {
            at = end;
        }
    }
    size_t buckets = 16;
    while (buckets < 2 * m_tags.size()) {
        buckets *= 2;
    }
    m_buckets.assign(buckets, -1);
    // From the last tag back, so that each bucket lists its tags in the order of their places.
    for (int i = int(m_tags.size()) - 1; i >= 0; --i) {
        int& head = m_buckets[m_tags[size_t(i)].hash & (buckets - 1)];
        m_tags[size_t(i)].next = head;
        head = i;
    }
}

const zv_build_record::s_tag* zv_build_record::first_tag(uint hash, QStringView prefix, QStringView name,
                                                         int from, int end) const
{
    const int length = int(prefix.size() + name.size());
    const QChar* const text = m_indexed_text.constData();
    for (int i = m_buckets[hash & (m_buckets.size() - 1)]; i >= 0; i = m_tags[size_t(i)].next) {
        const s_tag& tag = m_tags[size_t(i)];
        if (tag.position + length + 2 > end) {
            break;
        }
        const QChar* const tag_name = text + tag.position + 1;
        if (tag.position >= from && tag.hash == hash && tag.length == length &&
            std::equal(prefix.begin(), prefix.end(), tag_name) &&
            std::equal(name.begin(), name.end(), tag_name + prefix.size())) {
            return &tag;
        }
    }
    return nullptr;
}

bool zv_build_record::find(QStringView name, int& begin, int& end) const
{
    // The closing tag's hash from the name's: "/" goes in first, so it is carried through every
    // character after it.
    uint hash = 0;
    uint carried = 1;
    for (const QChar c : name) {
        hash = hash * 31 + c.unicode();
        carried *= 31;
    }
    const s_tag* open = first_tag(hash, QStringView(), name, begin, end);
    if (!open) {
        return false;
    }
    const int value_begin = open->position + int(name.size()) + 2;
    const s_tag* close = first_tag(uint('/') * carried + hash, QStringView(u"/"), name, value_begin, end);
    if (!close) {
        return false;
    }
    begin = value_begin;
    end = close->position;
    return true;
}

bool zv_build_record::indexed_value(const QString& key, QStringRef& value) const
{
    const QChar* const name = key.constData();
    const int size = int(key.size());
    // A name with "<" or ">" is no name of a tag the index holds: searched as zv_string searches it.
    if (std::any_of(name, name + size,
                    [](QChar c) { return c == QLatin1Char('<') || c == QLatin1Char('>'); })) {
        return false;
    }
    index();
    int begin = 0;
    int end = int(m_indexed_text.size());
    // Each name between the dots, empty ones too, as walk_key_names gives them.
    for (int from = 0;;) {
        int dot = from;
        while (dot < size && name[dot] != QLatin1Char('.')) {
            ++dot;
        }
        if (!find(QStringView(name + from, dot - from), begin, end)) {
            value = QStringRef();
            return true;
        }
        if (dot == size) {
            break;
        }
        from = dot + 1;
    }
    value = QStringRef(&m_indexed_text, begin, end - begin);
    return true;
}

QString zv_build_record::get_string(const QString& key) const
{
    QStringRef value;
    if (!indexed_value(key, value)) {
        return zv_string::get_string(key);
    }
    return value.isNull() ? QString() : value.toString();
}

QByteArray zv_build_record::get_bytes(const QString& key) const
{
    return get_string(key).toUtf8();
}

QStringList zv_build_record::get_clean_list(const QString& key, const QString& separator) const
{
    return get_string(key).split(separator, Qt::SkipEmptyParts, Qt::CaseSensitive);
}

long long zv_build_record::get_int(const QString& key, long long default_value) const
{
    bool ok = false;
    long long value = 0;
    QStringRef text;
    if (!indexed_value(key, text)) {
        value = get_string(key).toLongLong(&ok, 10);
    } else {
        // Read in place: the same reading as the value's own text gives. Most values are a few plain
        // digits, which need no trip through the locale's reading.
        if (!plain_whole_number(text, value)) {
            value = text.toLongLong(&ok, 10);
        } else {
            ok = true;
        }
    }
    return ok ? value : default_value;
}

long long zv_build_record::get_int(const QString& key) const
{
    return get_int(key, 0);
}

double zv_build_record::get_double(const QString& key, double default_value) const
{
    bool ok = false;
    const double value = get_string(key).toDouble(&ok);
    return ok ? value : default_value;
}

double zv_build_record::get_double(const QString& key) const
{
    return get_double(key, 0.0);
}
