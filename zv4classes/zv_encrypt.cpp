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
#include <QtGlobal>

#include <cstring>
#include <utility>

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

// QByteArray::toBase64 at the speed of a table lookup per character.
QByteArray to_base64(const QByteArray& data)
{
    const auto* in = reinterpret_cast<const unsigned char*>(data.constData());
    const int size = data.size();
    QByteArray text(4 * ((size + 2) / 3), Qt::Uninitialized);
    char* out = text.data();
    int i = 0;
    for (; i + 2 < size; i += 3) {
        const quint32 group = (quint32(in[i]) << 16) | (quint32(in[i + 1]) << 8) | in[i + 2];
        *out++ = k_alphabet[(group >> 18) & 63];
        *out++ = k_alphabet[(group >> 12) & 63];
        *out++ = k_alphabet[(group >> 6) & 63];
        *out++ = k_alphabet[group & 63];
    }
    if (i < size) {
        const quint32 group = (quint32(in[i]) << 16) | (i + 1 < size ? quint32(in[i + 1]) << 8 : 0);
        *out++ = k_alphabet[(group >> 18) & 63];
        *out++ = k_alphabet[(group >> 12) & 63];
        *out++ = i + 1 < size ? k_alphabet[(group >> 6) & 63] : '=';
        *out++ = '=';
    }
    return text;
}

struct s_base64_values
{
    unsigned char value[256];
    s_base64_values()
    {
        memset(value, 0xff, sizeof(value));
        for (int i = 0; i < 64; ++i) {
            value[static_cast<unsigned char>(k_alphabet[i])] = static_cast<unsigned char>(i);
        }
    }
};

// QByteArray::fromBase64 in the text's own buffer: each group of four characters becomes three bytes in front
// of it, so a large ciphertext needs no second buffer. Text that is not whole groups of the alphabet is put
// back as it was and goes to Qt's own decoding, so the result is always Qt's.
void from_base64_in_place(QByteArray& text)
{
    static const s_base64_values table;
    const int size = text.size();
    if (size % 4 != 0) {
        text = QByteArray::fromBase64(text);
        return;
    }
    auto* in = reinterpret_cast<unsigned char*>(text.data());
    int padding = 0;
    if (size > 0 && in[size - 1] == '=') {
        padding = size > 1 && in[size - 2] == '=' ? 2 : 1;
    }
    const int whole = size - (padding > 0 ? 4 : 0);
    unsigned char* out = in;
    int i = 0;
    bool canonical = true;
    for (; i < whole; i += 4) {
        const unsigned char a = table.value[in[i]];
        const unsigned char b = table.value[in[i + 1]];
        const unsigned char c = table.value[in[i + 2]];
        const unsigned char d = table.value[in[i + 3]];
        if ((a | b | c | d) & 0x80) {
            canonical = false;
            break;
        }
        const quint32 group = (quint32(a) << 18) | (quint32(b) << 12) | (quint32(c) << 6) | d;
        *out++ = static_cast<unsigned char>(group >> 16);
        *out++ = static_cast<unsigned char>(group >> 8);
        *out++ = static_cast<unsigned char>(group);
    }
    if (canonical && padding > 0) {
        const unsigned char a = table.value[in[whole]];
        const unsigned char b = table.value[in[whole + 1]];
        const unsigned char c = padding == 1 ? table.value[in[whole + 2]] : 0;
        canonical = ((a | b | c) & 0x80) == 0;
        if (canonical) {
            const quint32 group = (quint32(a) << 18) | (quint32(b) << 12) | (quint32(c) << 6);
            *out++ = static_cast<unsigned char>(group >> 16);
            if (padding == 1) {
                *out++ = static_cast<unsigned char>(group >> 8);
            }
        }
    }
    if (!canonical) {
        // The first i characters were whole groups: encoding their bytes again gives them back.
        const QByteArray head = to_base64(QByteArray(text.constData(), int(out - in)));
        memcpy(in, head.constData(), size_t(i));
        text = QByteArray::fromBase64(text);
        return;
    }
    text.truncate(int(out - in));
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

// A settings file holds a key text of exactly `size` bytes; any white space separates the bytes.
bool read_setting_bytes(const char* name, int size, QList<unsigned char>& bytes)
{
    bytes.clear();
    const QList<QByteArray> parts = read_installation_file(name).simplified().split(' ');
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
        if (!load_tables(qUncompress(QByteArray::fromBase64(read_installation_file(k_table_file))))) {
            return;
        }
        QList<unsigned char> mask;
        if (!read_setting_bytes(k_mask_file, k_mask_size, mask)) {
            return;
        }
        auto built = std::make_shared<s_cipher_data>();
        built->flat.resize(k_table_count * k_table_size);
        // The mask position runs on from one table to the next: entry e of table t takes mask byte
        // (256 * t + e) mod 399.
        int position = 0;
        for (int t = 0; t < k_table_count; ++t) {
            for (int e = 0; e < k_table_size; ++e) {
                const unsigned char entry = static_cast<unsigned char>(m_tables[t].at(e) + mask.at(position));
                m_tables[t][e] = entry;
                built->flat[t * k_table_size + e] = static_cast<char>(entry);
                position = (position + 1) % k_mask_size;
            }
            built->tables[t] = m_tables[t];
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

// The table file as it is written: lines of hex numbers of at most 8 digits, one space apart. Reads it
// without a list or a conversion per number; false for anything else, which the checking reader then
// reports.
bool read_plain_tables(const QByteArray& table_text, QList<unsigned char> (&tables)[k_table_count])
{
    const char* at = table_text.constData();
    const char* const end = at + table_text.size();
    for (int t = 0; t < k_table_count; ++t) {
        QList<unsigned char>& table = tables[t];
        table.reserve(k_table_size);
        for (int e = 0; e < k_table_size; ++e) {
            uint value = 0;
            int digits = 0;
            for (; at < end && digits <= 8; ++at, ++digits) {
                const char c = *at;
                if (c >= '0' && c <= '9')
                    value = value * 16 + uint(c - '0');
                else if (c >= 'a' && c <= 'f')
                    value = value * 16 + uint(c - 'a' + 10);
                else if (c >= 'A' && c <= 'F')
                    value = value * 16 + uint(c - 'A' + 10);
                else
                    break;
            }
            if (digits == 0 || digits > 8)
                return false;
            table.append(static_cast<unsigned char>(value & 0xff));
            const char separator = e + 1 < k_table_size ? ' ' : '\n';
            if (at == end && e + 1 == k_table_size && t + 1 == k_table_count)
                return true;
            if (at == end || *at != separator)
                return false;
            ++at;
        }
    }
    return false;
}

} // namespace

bool zv_encrypt::load_tables(const QByteArray& table_text)
{
    if (read_plain_tables(table_text, m_tables))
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
    const auto* table = reinterpret_cast<const unsigned char*>(m_data->flat.constData());
    const auto* entry_key = reinterpret_cast<const unsigned char*>(a.constData());
    const auto* table_key = reinterpret_cast<const unsigned char*>(b.constData());
    const int length_a = a.size();
    const int length_b = b.size();
    auto* data = reinterpret_cast<unsigned char*>(text.data());
    const int size = text.size();
    int position_a = 0;
    int position_b = 0;
    for (int i = 0; i < size; ++i) {
        const unsigned char entry = table[table_key[position_b] * k_table_size + entry_key[position_a]];
        data[i] = static_cast<unsigned char>(forward ? data[i] + entry : data[i] - entry);
        if (++position_a == length_a) {
            position_a = 0;
        }
        if (++position_b == length_b) {
            position_b = 0;
        }
    }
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

QByteArray zv_encrypt::encrypt(QByteArray data, QList<unsigned char> key_a, QList<unsigned char> key_b) const
{
    if (!ready()) {
        return QByteArray();
    }
    QByteArray text = to_base64(data);
    const QList<unsigned char>& a = usable_key(key_a, m_default_key_a, true);
    const QList<unsigned char>& b = usable_key(key_b, m_default_key_b, true);
    transform(text, key_bytes(a, 0), key_bytes(b, 1), true);
    return to_base64(text);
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
