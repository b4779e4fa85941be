// Reads, walks and writes damaged tagged texts: nothing may crash or read out of range, list walks
// always move forward, and a write of a plain value is read back.
#include "zv_string.h"

#include <cstdint>
#include <cstdlib>

namespace {
// A key of harmless characters made from the first bytes, so the write check is meaningful.
QString key_from(const uint8_t*& data, size_t& size)
{
    static const char letters[] = "abk_.";
    QString key;
    while (size > 0 && data[0] != '\n' && key.size() < 8) {
        key += QLatin1Char(letters[data[0] % 5]);
        ++data;
        --size;
    }
    if (size > 0) {
        ++data;
        --size;
    }
    return key;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString key = key_from(data, size);
    zv_string record(QString::fromUtf8(reinterpret_cast<const char*>(data), int(size)));

    record.get_string(key);
    record.get_int(key, 3);
    record.get_double(key, 1.5);
    record.get_clean_list(key, QStringLiteral(","));
    record.get_gap_list(key, QStringLiteral("<z6v>"));

    long long pos = 0;
    for (int guard = 0; guard <= record.m_text.size(); ++guard) {
        const long long before = pos;
        if (record.get_from_list(pos, key).isEmpty()) {
            break;
        }
        if (pos <= before || pos > record.m_text.size()) {
            abort();
        }
    }
    pos = 0;
    for (int guard = 0; guard <= record.m_text.size(); ++guard) {
        QString prefix = key.left(2);
        const long long before = pos;
        if (record.get_string_part_tag(pos, prefix).isEmpty()) {
            break;
        }
        if (pos <= before || pos > record.m_text.size()) {
            abort();
        }
    }
    QString prefix = key;
    record.get_string_part_tag(prefix);

    zv_string popped = record;
    popped.get_from_list(key);
    zv_string removed = record;
    const long long at = removed.remove(key);
    if (at < 0 || at > record.m_text.size()) {
        abort();
    }

    // With a key of plain letters a written value is read back, unless an earlier opening tag of the key
    // has no closing tag (then the write is appended after it, as the format demands).
    const QString open = QLatin1Char('<') + key + QLatin1Char('>');
    const QString close = QStringLiteral("</") + key + QLatin1Char('>');
    const int open_at = record.m_text.indexOf(open);
    const bool readable = !key.isEmpty() && !key.contains(QLatin1Char('.')) &&
                          (open_at < 0 || record.m_text.indexOf(close, open_at + open.size()) >= 0);
    record.set(key, QStringLiteral("value"));
    if (readable && record.get_string(key) != QLatin1String("value")) {
        abort();
    }
    record.set(key, 7);
    record.set(key, 0.25);
    return 0;
}
