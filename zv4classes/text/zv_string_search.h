// Substring searches behind the tagged text and its message and form readers; internal to the core
// library. Every search stays inside the range it is given, so a damaged text can never be read past.
#ifndef ZV_STRING_SEARCH_H
#define ZV_STRING_SEARCH_H

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>
#include <QtAlgorithms>

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zv_text {

// A range [begin, end) of character positions in a text.
struct range
{
    int begin;
    int end;
};

// One element as found: the opening tag starts at begin, the closing tag ends at end.
struct element
{
    int begin = -1;
    int value_begin = -1;
    int value_end = -1;
    int end = -1;
};

// "<name>" or "</name>" built without a heap allocation for ordinary names.
class tag_pattern
{
public:
    tag_pattern(QStringView name, bool closing)
    {
        m_chars.reserve(name.size() + 3);
        m_chars.append(QLatin1Char('<'));
        if (closing) {
            m_chars.append(QLatin1Char('/'));
        }
        if (!name.isEmpty()) {
            m_chars.append(name.data(), name.size());
        }
        m_chars.append(QLatin1Char('>'));
    }
    QStringView view() const { return QStringView(m_chars.constData(), m_chars.size()); }
    int size() const { return m_chars.size(); }

private:
    QVarLengthArray<QChar, 96> m_chars;
};

// Where the next unit of text[from, end) is, or -1; eight characters compared at a time where the
// processor can (a tag's "<" mostly lies a few characters on, so a library call per search would cost
// more than the search).
inline int find_unit(const ushort* text, int from, int end, ushort unit)
{
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi16(short(unit));
    for (; from + 8 <= end; from += 8) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + from));
        const uint mask = uint(_mm_movemask_epi8(_mm_cmpeq_epi16(chunk, wanted)));
        if (mask) {
            return from + int(qCountTrailingZeroBits(mask)) / 2;
        }
    }
#endif
    for (; from < end; ++from) {
        if (text[from] == unit) {
            return from;
        }
    }
    return -1;
}

// Position of needle in text[within], or -1. A long text (a whole message) is searched as bytes, by the
// C library's substring search, which passes over it several times faster; a match that begins inside
// a character is passed over. In a short one (a record) each place of the needle's first character is
// found and the rest compared there.
inline int index_in(const QString& text, range within, QStringView needle)
{
    if (within.begin < 0 || within.end > text.size() || within.begin > within.end) {
        return -1;
    }
    const int long_text = 4096;
    if (within.end - within.begin >= long_text && needle.size() > 1) {
        const char* start = reinterpret_cast<const char*>(text.constData() + within.begin);
        const size_t bytes = size_t(within.end - within.begin) * sizeof(QChar);
        const size_t needle_bytes = size_t(needle.size()) * sizeof(QChar);
        size_t from = 0;
        while (from + needle_bytes <= bytes) {
            const void* hit = memmem(start + from, bytes - from, needle.data(), needle_bytes);
            if (!hit) {
                return -1;
            }
            const size_t at = size_t(static_cast<const char*>(hit) - start);
            if (at % sizeof(QChar) == 0) {
                return within.begin + int(at / sizeof(QChar));
            }
            from = at + 1;
        }
        return -1;
    }
    if (needle.size() > 1) {
        const ushort* data = text.utf16();
        const ushort* rest = reinterpret_cast<const ushort*>(needle.data()) + 1;
        const size_t rest_bytes = size_t(needle.size() - 1) * sizeof(ushort);
        // Past this no match fits inside the range.
        const int starts_end = within.end - int(needle.size()) + 1;
        for (int at = within.begin; at < starts_end; ++at) {
            at = find_unit(data, at, starts_end, needle.at(0).unicode());
            if (at < 0) {
                return -1;
            }
            if (memcmp(data + at + 1, rest, rest_bytes) == 0) {
                return at;
            }
        }
        return -1;
    }
    const qsizetype found =
        QStringView(text).mid(within.begin, within.end - within.begin).indexOf(needle, 0, Qt::CaseSensitive);
    return found < 0 ? -1 : within.begin + int(found);
}

// The first element of name in text[within]: its first opening tag and the first closing tag after it.
inline bool find_element(const QString& text, range within, QStringView name, element& found)
{
    const tag_pattern open(name, false);
    const int open_at = index_in(text, within, open.view());
    if (open_at < 0) {
        return false;
    }
    const tag_pattern close(name, true);
    const int value_begin = open_at + open.size();
    const int close_at = index_in(text, {value_begin, within.end}, close.view());
    if (close_at < 0) {
        return false;
    }
    found.begin = open_at;
    found.value_begin = value_begin;
    found.value_end = close_at;
    found.end = close_at + close.size();
    return true;
}

// The full name of the first tag from position from whose name begins with prefix.
inline bool find_name_with_prefix(const QString& text, int from, const QString& prefix, QString& name)
{
    const tag_pattern start(prefix, false);
    // The pattern is "<" + prefix + ">"; the search wants "<" + prefix without the ">".
    const QStringView opening = start.view().left(start.size() - 1);
    const int at = index_in(text, {from, text.size()}, opening);
    if (at < 0) {
        return false;
    }
    const int name_end = text.indexOf(QLatin1Char('>'), at + 1);
    if (name_end < 0) {
        return false;
    }
    name = text.mid(at + 1, name_end - at - 1);
    return true;
}

// Appends "<name>value</name>".
inline void append_element(QString& out, QStringView name, QStringView value)
{
    out += QLatin1Char('<');
    out += name;
    out += QLatin1Char('>');
    out += value;
    out += QLatin1String("</");
    out += name;
    out += QLatin1Char('>');
}

// UTF-8 text of the bytes up to the first zero byte.
inline QString utf8_until_zero(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes.constData(), int(qstrnlen(bytes.constData(), uint(bytes.size()))));
}

} // namespace zv_text

#endif // ZV_STRING_SEARCH_H
