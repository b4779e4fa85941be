#include "zv_encrypt.h"

#include "zv_random.h"
#include "zv_string.h"
#include "zv_string_search.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QtEndian>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>
#include <numeric>
#include <utility>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

namespace {

// The installation's cipher settings, beside the table file. The same in every installation and at the
// station: every enciphered file and every message before log-on depends on them.
const char k_resources_folder[] = "../Resources/";
const char k_table_file[] = "zv_enabled.zveset";
const char k_key_a_file[] = "zv_cipher_key_a.txt";
const char k_key_b_file[] = "zv_cipher_key_b.txt";
const char k_mask_file[] = "zv_cipher_mask.txt";
const int k_key_a_size = 558;
const int k_key_b_size = 599;
const int k_mask_size = 399;

const int k_table_count = 256;
const int k_table_size = 256;
const int k_min_key_size = 50;
const int k_max_key_size = 1999;
const int k_max_key_text_parts = 2000;

void log_cipher(e_log_severity severity, const QString& text)
{
    zv_string log;
    log.log_event(severity, text, event_shared_classes);
}

QByteArray to_bytes(const QList<unsigned char>& key)
{
    QByteArray bytes(key.size(), Qt::Uninitialized);
    char* out = bytes.data();
    for (int i = 0; i < key.size(); ++i) {
        out[i] = static_cast<char>(key.at(i));
    }
    return bytes;
}

const char k_alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The two Base64 characters of every 12 bits: a group of three bytes is two look-ups.
struct s_base64_pairs
{
    char pair[4096][2];
    s_base64_pairs()
    {
        for (int i = 0; i < 4096; ++i) {
            pair[i][0] = k_alphabet[i >> 6];
            pair[i][1] = k_alphabet[i & 63];
        }
    }
};

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define ZV_BASE64_SSSE3 1

// Twelve bytes at a time into sixteen characters, while sixteen are there to read: the four 6-bit
// values of each group are moved into bytes of their own with two multiplies, and each takes its
// character as the offset of its range (A-Z, a-z, 0-9, "+", "/") added. From byte from (a multiple of
// twelve) on; returns the bytes done.
__attribute__((target("ssse3"))) int encode_base64_wide(const unsigned char* in, int from, int size,
                                                        char* out)
{
    const __m128i groups = _mm_set_epi8(10, 11, 9, 10, 7, 8, 6, 7, 4, 5, 3, 4, 1, 2, 0, 1);
    const __m128i offsets =
        _mm_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                      '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
    int i = from;
    for (; i + 16 <= size; i += 12) {
        const __m128i bytes =
            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)), groups);
        const __m128i high =
            _mm_mulhi_epu16(_mm_and_si128(bytes, _mm_set1_epi32(0x0fc0fc00)), _mm_set1_epi32(0x04000040));
        const __m128i low =
            _mm_mullo_epi16(_mm_and_si128(bytes, _mm_set1_epi32(0x003f03f0)), _mm_set1_epi32(0x01000010));
        const __m128i values = _mm_or_si128(high, low);
        // 0..51 to 0 (then 0..25 to 13), 52..61 to 1..10, 62 to 11, 63 to 12: the place of the offset.
        __m128i range = _mm_subs_epu8(values, _mm_set1_epi8(51));
        range =
            _mm_or_si128(range, _mm_and_si128(_mm_cmpgt_epi8(_mm_set1_epi8(26), values), _mm_set1_epi8(13)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i / 3 * 4),
                         _mm_add_epi8(_mm_shuffle_epi8(offsets, range), values));
    }
    return i;
}

// The same with twice the width: 24 bytes at a time, read as 32 from four bytes before them, so that
// each half holds its twelve bytes. From byte from (at least 4, a multiple of twelve) on.
__attribute__((target("avx2"))) int encode_base64_wider(const unsigned char* in, int from, int size,
                                                        char* out)
{
    const __m256i groups = _mm256_set_epi8(10, 11, 9, 10, 7, 8, 6, 7, 4, 5, 3, 4, 1, 2, 0, 1, 14, 15, 13, 14,
                                           11, 12, 10, 11, 8, 9, 7, 8, 5, 6, 4, 5);
    const __m256i offsets = _mm256_setr_epi8(
        'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
        '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0, 'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
        '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
    int i = from;
    for (; i + 28 <= size; i += 24) {
        const __m256i bytes =
            _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i - 4)), groups);
        const __m256i high = _mm256_mulhi_epu16(_mm256_and_si256(bytes, _mm256_set1_epi32(0x0fc0fc00)),
                                                _mm256_set1_epi32(0x04000040));
        const __m256i low = _mm256_mullo_epi16(_mm256_and_si256(bytes, _mm256_set1_epi32(0x003f03f0)),
                                               _mm256_set1_epi32(0x01000010));
        const __m256i values = _mm256_or_si256(high, low);
        __m256i range = _mm256_subs_epu8(values, _mm256_set1_epi8(51));
        range = _mm256_or_si256(
            range, _mm256_and_si256(_mm256_cmpgt_epi8(_mm256_set1_epi8(26), values), _mm256_set1_epi8(13)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i / 3 * 4),
                            _mm256_add_epi8(_mm256_shuffle_epi8(offsets, range), values));
    }
    return i;
}

bool has_ssse3()
{
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}

bool has_avx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

// QByteArray::toBase64 of size bytes into out, which has room for 4 * ((size + 2) / 3) characters;
// returns that number.
int encode_base64(const unsigned char* in, int size, char* out)
{
    static const s_base64_pairs table;
    char* const start = out;
    int i = 0;
#ifdef ZV_BASE64_SSSE3
    if (size >= 16 && has_ssse3()) {
        // The first twelve bytes narrow, so that the wide loads may start four bytes before theirs.
        i = encode_base64_wide(in, 0, 16, out);
        if (has_avx2()) {
            i = encode_base64_wider(in, i, size, out);
        }
        i = encode_base64_wide(in, i, size, out);
        out += i / 3 * 4;
    }
#endif
    // Two groups at a time from one load of eight bytes, while eight are there to read.
    for (; i + 8 <= size; i += 6) {
        quint64 word;
        memcpy(&word, in + i, sizeof(word));
        word = qFromBigEndian(word);
        memcpy(out, table.pair[word >> 52], 2);
        memcpy(out + 2, table.pair[(word >> 40) & 4095], 2);
        memcpy(out + 4, table.pair[(word >> 28) & 4095], 2);
        memcpy(out + 6, table.pair[(word >> 16) & 4095], 2);
        out += 8;
    }
    for (; i + 2 < size; i += 3) {
        const quint32 group = (quint32(in[i]) << 16) | (quint32(in[i + 1]) << 8) | in[i + 2];
        memcpy(out, table.pair[group >> 12], 2);
        memcpy(out + 2, table.pair[group & 4095], 2);
        out += 4;
    }
    if (i < size) {
        const quint32 group = (quint32(in[i]) << 16) | (i + 1 < size ? quint32(in[i + 1]) << 8 : 0);
        *out++ = k_alphabet[(group >> 18) & 63];
        *out++ = k_alphabet[(group >> 12) & 63];
        *out++ = i + 1 < size ? k_alphabet[(group >> 6) & 63] : '=';
        *out++ = '=';
    }
    return int(out - start);
}

QByteArray to_base64(const QByteArray& data)
{
    QByteArray text(4 * ((data.size() + 2) / 3), Qt::Uninitialized);
    encode_base64(reinterpret_cast<const unsigned char*>(data.constData()), data.size(), text.data());
    return text;
}

struct s_base64_values
{
    unsigned char value[256];
    // The value of a character in each of the four places of a group, shifted into place; a character not
    // of the alphabet sets the top bit.
    quint32 placed[4][256];
    s_base64_values()
    {
        memset(value, 0xff, sizeof(value));
        for (int i = 0; i < 64; ++i) {
            value[static_cast<unsigned char>(k_alphabet[i])] = static_cast<unsigned char>(i);
        }
        for (int c = 0; c < 256; ++c) {
            for (int place = 0; place < 4; ++place) {
                placed[place][c] = value[c] & 0x80 ? 0x80000000u : quint32(value[c]) << (18 - 6 * place);
            }
        }
    }
};

} // namespace

int zv_base64_decode_at(char* text, int size, char* out)
{
    static const s_base64_values table;
    if (size % 4 != 0)
        return -1;
    auto* in = reinterpret_cast<unsigned char*>(text);
    auto* const start = reinterpret_cast<unsigned char*>(out);
    int padding = 0;
    if (size > 0 && in[size - 1] == '=') {
        padding = size > 1 && in[size - 2] == '=' ? 2 : 1;
    }
    const int whole = size - (padding > 0 ? 4 : 0);
    unsigned char* to = start;
    int i = 0;
    bool canonical = true;
    for (; i < whole; i += 4) {
        const quint32 group = table.placed[0][in[i]] | table.placed[1][in[i + 1]] |
                              table.placed[2][in[i + 2]] | table.placed[3][in[i + 3]];
        if (group & 0x80000000u) {
            canonical = false;
            break;
        }
        *to++ = static_cast<unsigned char>(group >> 16);
        *to++ = static_cast<unsigned char>(group >> 8);
        *to++ = static_cast<unsigned char>(group);
    }
    if (canonical && padding > 0) {
        const unsigned char a = table.value[in[whole]];
        const unsigned char b = table.value[in[whole + 1]];
        const unsigned char c = padding == 1 ? table.value[in[whole + 2]] : 0;
        canonical = ((a | b | c) & 0x80) == 0;
        if (canonical) {
            const quint32 group = (quint32(a) << 18) | (quint32(b) << 12) | (quint32(c) << 6);
            *to++ = static_cast<unsigned char>(group >> 16);
            if (padding == 1) {
                *to++ = static_cast<unsigned char>(group >> 8);
            }
        }
    }
    if (!canonical) {
        // The first i characters were whole groups, read before their bytes were written over them:
        // encoding those bytes again gives them back.
        const QByteArray head = to_base64(QByteArray(out, int(to - start)));
        memcpy(in, head.constData(), size_t(i));
        return -1;
    }
    return int(to - start);
}

namespace {

// QByteArray::fromBase64 in the text's own buffer: each group of four characters becomes three bytes in front
// of it, so a large ciphertext needs no second buffer. Text that is not whole groups of the alphabet goes to
// Qt's own decoding, so the result is always Qt's.
void from_base64_in_place(QByteArray& text)
{
    const int size = text.size();
    const int written = size % 4 == 0 ? zv_base64_decode_at(text.data(), size, text.data()) : -1;
    if (written < 0) {
        text = QByteArray::fromBase64(text);
        return;
    }
    text.truncate(written);
}

// A key of unusable length is replaced, for one call, by the matching default key.
const QList<unsigned char>& usable_key(const QList<unsigned char>& key, const QList<unsigned char>& fallback,
                                       bool log_empty)
{
    if (key.size() >= k_min_key_size && key.size() <= k_max_key_size) {
        return key;
    }
    if (log_empty || !key.isEmpty()) {
        log_cipher(sev_warning,
                   QStringLiteral("A key sent to an encryption routine was too small or too large. "
                                  "The default key has been substituted. Wrong key size: ") +
                       QString::number(key.size()));
    }
    return fallback;
}

QString resource_path(const char* name)
{
    return QLatin1String(k_resources_folder) + QLatin1String(name);
}

[[noreturn]] void stop_for_missing_file()
{
    log_cipher(sev_fatal,
               QStringLiteral("An essential file required for encrypted message processing is missing "
                              "from this installation: ") +
                   QCoreApplication::applicationDirPath());
    qFatal("App stopped because of missing encrypted message processing file.");
}

QByteArray read_installation_file(const char* name)
{
    QFile file(resource_path(name));
    if (!file.open(QIODevice::ReadOnly)) {
        stop_for_missing_file();
    }
    return file.readAll();
}

// The value of each hexadecimal digit by its character, 16 for any other character.
struct s_hex_digits
{
    unsigned char value[256];
    constexpr s_hex_digits() : value()
    {
        for (int c = 0; c < 256; ++c)
            value[c] = 16;
        for (int c = '0'; c <= '9'; ++c)
            value[c] = static_cast<unsigned char>(c - '0');
        for (int c = 'a'; c <= 'f'; ++c)
            value[c] = static_cast<unsigned char>(c - 'a' + 10);
        for (int c = 'A'; c <= 'F'; ++c)
            value[c] = static_cast<unsigned char>(c - 'A' + 10);
    }
};
constexpr s_hex_digits k_hex_digits;

// The digit's value, or -1 for a character that is none.
inline int hex_digit(char c)
{
    const int value = k_hex_digits.value[static_cast<unsigned char>(c)];
    return value < 16 ? value : -1;
}

// The bytes of a key text as the installation writes it: each byte as one or two hexadecimal digits,
// single blanks or line ends between, read without a list or a conversion per byte; false for anything
// else, which the checking reader then handles.
bool read_plain_key(const QByteArray& text, int size, QList<unsigned char>& bytes)
{
    bytes.reserve(size);
    const char* at = text.constData();
    const char* const end = at + text.size();
    while (at < end && (*at == ' ' || *at == '\n'))
        ++at;
    while (at < end) {
        const int high = hex_digit(*at++);
        if (high < 0)
            return false;
        int value = high;
        if (at < end && hex_digit(*at) >= 0)
            value = value * 16 + hex_digit(*at++);
        if (bytes.size() == size)
            return false;
        bytes.append(static_cast<unsigned char>(value));
        if (at == end)
            break;
        if (*at != ' ' && *at != '\n')
            return false;
        while (at < end && (*at == ' ' || *at == '\n'))
            ++at;
    }
    return bytes.size() == size;
}

// A settings file holds a key text of exactly `size` bytes; any white space separates the bytes.
bool read_setting_bytes(const char* name, int size, QList<unsigned char>& bytes)
{
    bytes.clear();
    const QByteArray text = read_installation_file(name);
    if (read_plain_key(text, size, bytes))
        return true;
    bytes.clear();
    const QList<QByteArray> parts = text.simplified().split(' ');
    bool ok = parts.size() == size;
    for (int i = 0; ok && i < parts.size(); ++i) {
        const uint value = parts.at(i).toUInt(&ok, 16);
        ok = ok && value <= 0xff;
        bytes.append(static_cast<unsigned char>(value));
    }
    if (!ok) {
        // The bytes themselves never reach a log.
        bytes.clear();
        log_cipher(sev_critical, QStringLiteral("A cipher settings file of this installation is damaged: ") +
                                     QLatin1String(name) +
                                     QStringLiteral(" It should hold this many bytes: ") +
                                     QString::number(size));
    }
    return ok;
}

} // namespace

struct s_cipher_data
{
    QList<unsigned char> key_a;
    QList<unsigned char> key_b;
    QList<unsigned char> tables[k_table_count];
    // Entry e of table t at 256 * t + e, for the transforms' inner loop.
    QByteArray flat;
    // The default keys as bytes, made once instead of on every call.
    QByteArray key_a_bytes;
    QByteArray key_b_bytes;
    // The default keys' table entries in order over one period of both keys (their least common
    // multiple), made once the long texts transformed with them add up to part of a period: making it
    // walks a whole period, which a start that reads one settings file would not repay.
    mutable std::once_flag stream_once;
    mutable QByteArray stream;
    mutable std::atomic<qint64> default_key_bytes{0};
};

namespace {

// Parsing the table file costs 65,536 number conversions; every owner of a cipher in a process gets the
// result of the first parse. Keyed by the files' place, sizes and times, so a changed file is read anew.
QMutex g_cache_mutex;
QHash<QString, std::shared_ptr<const s_cipher_data>> g_cache;

QString cache_key()
{
    QString key = QFileInfo(resource_path(k_table_file)).absoluteFilePath();
    for (const char* name : {k_table_file, k_key_a_file, k_key_b_file, k_mask_file}) {
        const QFileInfo info(resource_path(name));
        if (!info.isFile() || !info.isReadable()) {
            stop_for_missing_file();
        }
        key += QLatin1Char('|') + QString::number(info.size()) + QLatin1Char('|') +
               QString::number(info.lastModified().toMSecsSinceEpoch());
    }
    return key;
}

// Texts shorter than this (a table row has 512 characters) are transformed from the keys directly.
const int k_stream_min_size = 512;
// A period of the default keys longer than this is never made into a stream.
const int k_stream_max_size = 8 * 1024 * 1024;
// The bytes enciphered at a time: their Base64 text (12,288 characters) is whole groups of three, so the
// outer Base64 of the blocks one after another is that of the whole text.
const int k_block_size = 9216;

void add_entries(unsigned char* text, const unsigned char* entries, int size, bool forward)
{
    if (forward) {
        for (int i = 0; i < size; ++i) {
            text[i] = static_cast<unsigned char>(text[i] + entries[i]);
        }
    } else {
        for (int i = 0; i < size; ++i) {
            text[i] = static_cast<unsigned char>(text[i] - entries[i]);
        }
    }
}

// The table entries of one transform: character i takes entry key_a[i mod length_a] of table
// key_b[i mod length_b], read from the default keys' stream where there is one.
class s_entries
{
public:
    s_entries(const s_cipher_data& data, const QByteArray& a, const QByteArray& b, qint64 size)
        : m_table(reinterpret_cast<const unsigned char*>(data.flat.constData())),
          m_a(reinterpret_cast<const unsigned char*>(a.constData())),
          m_b(reinterpret_cast<const unsigned char*>(b.constData())), m_length_a(a.size()),
          m_length_b(b.size())
    {
        if (size >= k_stream_min_size && a.constData() == data.key_a_bytes.constData() &&
            b.constData() == data.key_b_bytes.constData() && paid_for_the_stream(data, size)) {
            std::call_once(data.stream_once, [this, &data] { data.stream = make_stream(); });
            if (!data.stream.isEmpty()) {
                m_stream = reinterpret_cast<const unsigned char*>(data.stream.constData());
                m_period = data.stream.size();
            }
        }
    }

    // Adds (or takes away) the entries of positions offset .. offset + size - 1 to text.
    void apply(unsigned char* text, int size, qint64 offset, bool forward) const
    {
        if (m_stream) {
            int position = int(offset % m_period);
            while (size > 0) {
                const int run = qMin(size, m_period - position);
                add_entries(text, m_stream + position, run, forward);
                text += run;
                size -= run;
                position = 0;
            }
            return;
        }
        int position_a = int(offset % m_length_a);
        int position_b = int(offset % m_length_b);
        while (size > 0) {
            // A run in which neither key starts again.
            const int run = qMin(size, qMin(m_length_a - position_a, m_length_b - position_b));
            const unsigned char* entry_key = m_a + position_a;
            const unsigned char* table_key = m_b + position_b;
            unsigned char entries[256];
            for (int done = 0; done < run; done += 256) {
                const int part = qMin(256, run - done);
                for (int i = 0; i < part; ++i) {
                    entries[i] = m_table[table_key[done + i] * k_table_size + entry_key[done + i]];
                }
                add_entries(text + done, entries, part, forward);
            }
            text += run;
            size -= run;
            position_a += run;
            position_b += run;
            if (position_a == m_length_a) {
                position_a = 0;
            }
            if (position_b == m_length_b) {
                position_b = 0;
            }
        }
    }

private:
    qint64 period() const { return qint64(m_length_a) / std::gcd(m_length_a, m_length_b) * m_length_b; }

    // Counts size towards the default keys' texts; true once they add up to two fifths of a period, where
    // transforming them from the keys has cost about what making the stream costs.
    bool paid_for_the_stream(const s_cipher_data& data, qint64 size) const
    {
        const qint64 whole = period() * 2 / 5;
        qint64 seen = data.default_key_bytes.load(std::memory_order_relaxed);
        if (seen < whole)
            seen = data.default_key_bytes.fetch_add(size, std::memory_order_relaxed) + size;
        return seen >= whole;
    }

    QByteArray make_stream() const
    {
        const qint64 period = this->period();
        if (period > k_stream_max_size) {
            return QByteArray();
        }
        QByteArray stream(int(period), '\0');
        auto* out = reinterpret_cast<unsigned char*>(stream.data());
        s_entries from_keys(*this);
        from_keys.m_stream = nullptr;
        from_keys.apply(out, int(period), 0, true);
        return stream;
    }

    const unsigned char* m_table;
    const unsigned char* m_a;
    const unsigned char* m_b;
    int m_length_a;
    int m_length_b;
    const unsigned char* m_stream = nullptr;
    int m_period = 0;
};

} // namespace

zv_encrypt::zv_encrypt() = default;

zv_encrypt::~zv_encrypt() = default;

void zv_encrypt::initialize()
{
    m_not_initialised = true;
    m_data.reset();
    m_default_key_a.clear();
    m_default_key_b.clear();
    for (QList<unsigned char>& table : m_tables) {
        table.clear();
    }

    const QString key = cache_key();
    QMutexLocker lock(&g_cache_mutex);
    std::shared_ptr<const s_cipher_data> data = g_cache.value(key);
    if (!data) {
        if (!read_setting_bytes(k_key_b_file, k_key_b_size, m_default_key_b) ||
            !read_setting_bytes(k_key_a_file, k_key_a_size, m_default_key_a)) {
            return;
        }
        // The packed table is Base64, in lines or in one: without its line ends it decodes in place, to
        // what Qt's decoding (which skips them) gives.
        QByteArray packed = read_installation_file(k_table_file);
        if (std::memchr(packed.constData(), '\n', size_t(packed.size())) ||
            std::memchr(packed.constData(), '\r', size_t(packed.size())))
            packed.truncate(int(
                std::remove_if(packed.begin(), packed.end(), [](char c) { return c == '\n' || c == '\r'; }) -
                packed.begin()));
        from_base64_in_place(packed);
        QByteArray entries;
        if (!load_tables(qUncompress(packed), entries)) {
            return;
        }
        QList<unsigned char> mask;
        if (!read_setting_bytes(k_mask_file, k_mask_size, mask)) {
            return;
        }
        const QByteArray mask_bytes = to_bytes(mask);
        auto built = std::make_shared<s_cipher_data>();
        built->flat.resize(k_table_count * k_table_size);
        // The mask position runs on from one table to the next: entry e of table t takes mask byte
        // (256 * t + e) mod 399. Taken in runs of the whole mask, so the loop needs no position check.
        const auto* in = reinterpret_cast<const unsigned char*>(entries.constData());
        auto* flat = reinterpret_cast<unsigned char*>(built->flat.data());
        const auto* mask_at = reinterpret_cast<const unsigned char*>(mask_bytes.constData());
        for (int done = 0; done < built->flat.size(); done += k_mask_size) {
            const int run = qMin(k_mask_size, built->flat.size() - done);
            for (int i = 0; i < run; ++i)
                flat[done + i] = static_cast<unsigned char>(in[done + i] + mask_at[i]);
        }
        // Each table is a copy of one blank table, written in place: no append per entry.
        QList<unsigned char> blank;
        blank.reserve(k_table_size);
        for (int e = 0; e < k_table_size; ++e)
            blank.append(0);
        for (int t = 0; t < k_table_count; ++t) {
            QList<unsigned char>& table = m_tables[t];
            table = blank;
            const unsigned char* entry = flat + t * k_table_size;
            for (unsigned char& slot : table)
                slot = *entry++;
            built->tables[t] = table;
        }
        built->key_a = m_default_key_a;
        built->key_b = m_default_key_b;
        built->key_a_bytes = to_bytes(m_default_key_a);
        built->key_b_bytes = to_bytes(m_default_key_b);
        data = built;
        g_cache.insert(key, data);
    }
    m_default_key_a = data->key_a;
    m_default_key_b = data->key_b;
    for (int t = 0; t < k_table_count; ++t) {
        m_tables[t] = data->tables[t];
    }
    m_data = data;
    m_not_initialised = false;
}

namespace {

// The table file as it is written: lines of hex numbers of at most 8 digits, one space apart, into
// entries (entry e of table t at 256 * t + e). Reads it without a list or a conversion per number;
// false for anything else, which the checking reader then reports.
bool read_plain_tables(const QByteArray& table_text, unsigned char* entries)
{
    const char* at = table_text.constData();
    const char* const end = at + table_text.size();
    for (int t = 0; t < k_table_count; ++t) {
        for (int e = 0; e < k_table_size; ++e) {
            const char separator = e + 1 < k_table_size ? ' ' : '\n';
            // Two digits and the separator, as the installation's file has them throughout.
            if (end - at >= 3 && hex_digit(at[0]) >= 0 && hex_digit(at[1]) >= 0 && at[2] == separator) {
                *entries++ = static_cast<unsigned char>(hex_digit(at[0]) << 4 | hex_digit(at[1]));
                at += 3;
                continue;
            }
            uint value = 0;
            int digits = 0;
            for (; at < end && digits <= 8 && hex_digit(*at) >= 0; ++at, ++digits)
                value = value * 16 + uint(hex_digit(*at));
            if (digits == 0 || digits > 8)
                return false;
            *entries++ = static_cast<unsigned char>(value & 0xff);
            if (at == end && e + 1 == k_table_size && t + 1 == k_table_count)
                return true;
            if (at == end || *at != separator)
                return false;
            ++at;
        }
    }
    // A line feed after the last line, which the checking reader reports.
    return false;
}

} // namespace

bool zv_encrypt::load_tables(const QByteArray& table_text, QByteArray& entries)
{
    entries.resize(k_table_count * k_table_size);
    if (read_plain_tables(table_text, reinterpret_cast<unsigned char*>(entries.data())))
        return true;
    for (QList<unsigned char>& table : m_tables)
        table.clear();
    const QList<QByteArray> lines = table_text.split('\n');
    if (lines.size() != k_table_count) {
        log_cipher(sev_critical, QStringLiteral("The number of lines in the encryption table is wrong: ") +
                                     QString::number(lines.size()));
        return false;
    }
    for (int t = 0; t < k_table_count; ++t) {
        const QList<QByteArray> parts = lines.at(t).split(' ');
        if (parts.size() != k_table_size) {
            log_cipher(sev_critical,
                       QStringLiteral("Line ") + QString::number(t) +
                           QStringLiteral(" in the encryption table is this number of characters "
                                          "in length: ") +
                           QString::number(parts.size()));
            return false;
        }
        for (const QByteArray& part : parts) {
            bool ok = false;
            const uint value = part.toUInt(&ok, 16);
            if (!ok) {
                log_cipher(sev_critical,
                           QStringLiteral("Failed to convert a number in the encryption table: ") +
                               QString::fromUtf8(part));
                return false;
            }
            m_tables[t].append(static_cast<unsigned char>(value & 0xff));
        }
    }
    char* entry = entries.data();
    for (const QList<unsigned char>& table : qAsConst(m_tables))
        for (const unsigned char value : table)
            *entry++ = static_cast<char>(value);
    return true;
}

bool zv_encrypt::ready() const
{
    if (m_not_initialised || !m_data) {
        log_cipher(sev_critical, QStringLiteral("Encrypt called before initialize."));
        return false;
    }
    return true;
}

// Works in place on text: enciphering adds the table entries to the Base64 characters, deciphering
// takes them away.
void zv_encrypt::transform(QByteArray& text, const QByteArray& a, const QByteArray& b, bool forward) const
{
    const s_entries entries(*m_data, a, b, text.size());
    entries.apply(reinterpret_cast<unsigned char*>(text.data()), text.size(), 0, forward);
}

namespace {

// Base64 of at most k_block_size bytes, the transform at offset and Base64 again into out; returns the
// characters written and moves offset on.
int encipher_block(const s_entries& entries, const unsigned char* in, int size, qint64& offset, char* out)
{
    unsigned char text[4 * k_block_size / 3];
    const int length = encode_base64(in, size, reinterpret_cast<char*>(text));
    entries.apply(text, length, offset, true);
    offset += length;
    return encode_base64(text, length, out);
}

} // namespace

// Base64, the transform and Base64 again, a block at a time, into out: the Base64 text between is never
// held whole.
void zv_encrypt::encipher(const QByteArray& data, const QByteArray& a, const QByteArray& b, char* out) const
{
    const auto* in = reinterpret_cast<const unsigned char*>(data.constData());
    const int size = data.size();
    const s_entries entries(*m_data, a, b, 4 * ((qint64(size) + 2) / 3));
    qint64 offset = 0;
    for (int done = 0; done < size; done += k_block_size) {
        out += encipher_block(entries, in + done, qMin(k_block_size, size - done), offset, out);
    }
}

struct s_encipher_stream
{
    s_entries entries;
    QByteArray out;
    unsigned char block[k_block_size];
    int filled = 0;
    qint64 offset = 0;
    // Set when the ciphertext would outgrow a byte array; nothing more is written.
    bool too_large = false;
    // What the buffer is made for, again after each part taken.
    int capacity = 0;

    explicit s_encipher_stream(const s_cipher_data& data)
        : entries(data, data.key_a_bytes, data.key_b_bytes, INT_MAX)
    {}

    void flush()
    {
        const int room = 4 * (4 * k_block_size / 3) / 3;
        const int at = out.size();
        if (too_large || at > INT_MAX - 1024 - room) {
            too_large = true;
            filled = 0;
            return;
        }
        out.resize(at + room);
        out.resize(at + encipher_block(entries, block, filled, offset, out.data() + at));
        filled = 0;
    }
};

zv_encipher_stream::zv_encipher_stream(const zv_encrypt& cipher, const QByteArray& head, qint64 size_hint)
{
    if (!cipher.ready()) {
        return;
    }
    m_state = std::make_unique<s_encipher_stream>(*cipher.m_data);
    const qint64 expected = head.size() + zv_encrypt::ciphertext_size(qMax<qint64>(size_hint, 0)) + 64;
    m_state->capacity = int(qMin<qint64>(expected, INT_MAX / 2));
    m_state->out.reserve(m_state->capacity);
    m_state->out.append(head);
}

zv_encipher_stream::~zv_encipher_stream() = default;

void zv_encipher_stream::append(const char* data, qint64 size)
{
    if (!m_state) {
        return;
    }
    s_encipher_stream& state = *m_state;
    while (size > 0) {
        const int part = int(qMin<qint64>(size, k_block_size - state.filled));
        memcpy(state.block + state.filled, data, size_t(part));
        state.filled += part;
        data += part;
        size -= part;
        if (state.filled == k_block_size) {
            state.flush();
        }
    }
}

void zv_encipher_stream::append_base64(const QByteArray& data)
{
    if (!m_state) {
        return;
    }
    s_encipher_stream& state = *m_state;
    const auto* in = reinterpret_cast<const unsigned char*>(data.constData());
    int left = data.size();
    while (left >= 3) {
        // Whole groups straight into the block, as many as fit.
        const int groups = qMin(left / 3, (k_block_size - state.filled) / 4);
        if (groups == 0) {
            char text[4];
            encode_base64(in, 3, text);
            append(text, 4);
        } else {
            encode_base64(in, 3 * groups, reinterpret_cast<char*>(state.block + state.filled));
            state.filled += 4 * groups;
            if (state.filled == k_block_size) {
                state.flush();
            }
        }
        const int used = groups == 0 ? 3 : 3 * groups;
        in += used;
        left -= used;
    }
    if (left > 0) {
        char text[4];
        encode_base64(in, left, text);
        append(text, 4);
    }
}

QByteArray zv_encipher_stream::take()
{
    if (!m_state) {
        return QByteArray();
    }
    QByteArray part = std::move(m_state->out);
    m_state->out = QByteArray();
    m_state->out.reserve(m_state->capacity);
    return part;
}

int zv_encipher_stream::ready_size() const
{
    return m_state ? m_state->out.size() : 0;
}

QByteArray zv_encipher_stream::finish(const QByteArray& tail)
{
    if (!m_state) {
        return QByteArray();
    }
    if (m_state->filled > 0) {
        m_state->flush();
    }
    if (m_state->too_large) {
        m_state.reset();
        log_cipher(sev_critical, QStringLiteral("A message too large to encipher was refused."));
        return QByteArray();
    }
    QByteArray out = std::move(m_state->out);
    m_state.reset();
    out += tail;
    return out;
}

// The bytes of a key given as a list: the default keys' bytes are made once, and the last other key
// (a session key, passed again on every call) is remembered with its bytes.
QByteArray zv_encrypt::key_bytes(const QList<unsigned char>& key, int slot) const
{
    const QByteArray& default_bytes = slot == 0 ? m_data->key_a_bytes : m_data->key_b_bytes;
    const QList<unsigned char>& default_key = slot == 0 ? m_data->key_a : m_data->key_b;
    if (key == default_key) {
        return default_bytes;
    }
    if (key != m_last_keys[slot]) {
        m_last_keys[slot] = key;
        m_last_key_bytes[slot] = to_bytes(key);
    }
    return m_last_key_bytes[slot];
}

qint64 zv_encrypt::ciphertext_size(qint64 size)
{
    return 4 * ((4 * ((size + 2) / 3) + 2) / 3);
}

QByteArray zv_encrypt::encrypt(QByteArray data, QList<unsigned char> key_a, QList<unsigned char> key_b) const
{
    return encrypt_between(QByteArray(), data, QByteArray(), key_a, key_b);
}

QByteArray zv_encrypt::encrypt_between(const QByteArray& head, const QByteArray& data, const QByteArray& tail,
                                       const QList<unsigned char>& key_a,
                                       const QList<unsigned char>& key_b) const
{
    if (!ready()) {
        return QByteArray();
    }
    const qint64 size = head.size() + ciphertext_size(data.size()) + tail.size();
    if (size > INT_MAX - 64) {
        log_cipher(sev_critical, QStringLiteral("A text too large to encipher was refused: ") +
                                     QString::number(data.size()));
        return QByteArray();
    }
    const QList<unsigned char>& a = usable_key(key_a, m_default_key_a, true);
    const QList<unsigned char>& b = usable_key(key_b, m_default_key_b, true);
    QByteArray out(int(size), Qt::Uninitialized);
    char* at = out.data();
    memcpy(at, head.constData(), size_t(head.size()));
    encipher(data, key_bytes(a, 0), key_bytes(b, 1), at + head.size());
    memcpy(at + size - tail.size(), tail.constData(), size_t(tail.size()));
    return out;
}

QByteArray zv_encrypt::encrypt_array_between(const QByteArray& head, const QByteArray& data,
                                             const QByteArray& tail) const
{
    return encrypt_between(head, data, tail, m_default_key_a, m_default_key_b);
}

bool zv_encrypt::encrypt_array_onto(QByteArray& out, const QByteArray& data) const
{
    if (!ready()) {
        return false;
    }
    const qint64 at = out.size();
    const qint64 size = at + ciphertext_size(data.size());
    if (size > INT_MAX - 64) {
        log_cipher(sev_critical, QStringLiteral("A text too large to encipher was refused: ") +
                                     QString::number(data.size()));
        return false;
    }
    const QList<unsigned char>& a = usable_key(m_default_key_a, m_default_key_a, true);
    const QList<unsigned char>& b = usable_key(m_default_key_b, m_default_key_b, true);
    out.resize(int(size));
    encipher(data, key_bytes(a, 0), key_bytes(b, 1), out.data() + at);
    return true;
}

QByteArray zv_encrypt::decrypt(QByteArray ciphertext, QList<unsigned char> key_a,
                               QList<unsigned char> key_b) const
{
    if (!ready()) {
        return QByteArray();
    }
    // Both decodings and the transform work in the ciphertext's own buffer (a copy only when the
    // caller still shares it): a reply of many megabytes is held once, not three times.
    from_base64_in_place(ciphertext);
    const QList<unsigned char>& a = usable_key(key_a, m_default_key_a, false);
    const QList<unsigned char>& b = usable_key(key_b, m_default_key_b, false);
    transform(ciphertext, key_bytes(a, 0), key_bytes(b, 1), false);
    from_base64_in_place(ciphertext);
    // The plain text is 9/16 of the ciphertext: the rest of the buffer goes back.
    ciphertext.squeeze();
    return ciphertext;
}

QByteArray zv_encrypt::encrypt(QByteArray data, QByteArray key_a_text, QByteArray key_b_text) const
{
    return encrypt(std::move(data), convert_key(key_a_text), convert_key(key_b_text));
}

QByteArray zv_encrypt::decrypt(QByteArray ciphertext, QByteArray key_a_text, QByteArray key_b_text) const
{
    return decrypt(std::move(ciphertext), convert_key(key_a_text), convert_key(key_b_text));
}

QByteArray zv_encrypt::encrypt_array(QByteArray data) const
{
    return encrypt(std::move(data), m_default_key_a, m_default_key_b);
}

QByteArray zv_encrypt::decrypt_to_array(QByteArray ciphertext) const
{
    // Handed on, not copied: the decodings and the transform work in this buffer.
    return decrypt(std::move(ciphertext), m_default_key_a, m_default_key_b);
}

QString zv_encrypt::encrypt_string(QString text) const
{
    return QString::fromLatin1(encrypt_array(text.toUtf8()));
}

QString zv_encrypt::decrypt_to_string(QByteArray ciphertext) const
{
    return zv_text::utf8_until_zero(decrypt_to_array(std::move(ciphertext)));
}

QList<unsigned char> zv_encrypt::convert_key(QByteArray key_text) const
{
    QList<QByteArray> parts = key_text.split(' ');
    if (parts.size() > k_max_key_text_parts) {
        log_cipher(sev_warning,
                   QStringLiteral("A byte array key sent for conversion was found to be too long and "
                                  "was truncated. The maximum size is ") +
                       QString::number(k_max_key_text_parts) +
                       QStringLiteral(" The array has this many parts: ") + QString::number(parts.size()));
        parts = parts.mid(0, k_max_key_text_parts);
    }
    QList<unsigned char> key;
    key.reserve(parts.size());
    for (const QByteArray& part : parts) {
        bool ok = false;
        const uint value = part.toUInt(&ok, 16);
        if (!ok) {
            // Only the failing part is logged, never the rest of a key.
            log_cipher(sev_critical,
                       QStringLiteral("Failed to convert a number in the byte array sent as a key: ") +
                           QString::fromUtf8(part));
            return QList<unsigned char>();
        }
        key.append(static_cast<unsigned char>(value & 0xff));
    }
    return key;
}

QByteArray zv_encrypt::convert_to_byte_array(QList<unsigned char> key) const
{
    QByteArray text;
    text.reserve(key.size() * 3);
    for (const unsigned char byte : key) {
        const QByteArray digits = QByteArray::number(byte, 16);
        if (digits.size() == 1) {
            text.append('0');
        }
        text.append(digits);
        text.append(' ');
    }
    text.chop(1);
    return text;
}

QList<unsigned char> zv_encrypt::generate_key(int length) const
{
    length = qBound(k_min_key_size, length, k_max_key_text_parts);
    QList<unsigned char> key;
    key.reserve(length);
    for (int i = 0; i < length; ++i) {
        // The byte comes from the shared source's high-order bits, so keys are not predictable from a seed.
        const quint32 value = zv_random::generate();
        key.append(static_cast<unsigned char>((value / 8388607) & 0xff));
    }
    return key;
}
