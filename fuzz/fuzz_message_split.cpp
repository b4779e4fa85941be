// Splits arbitrary byte streams, whole and cut in two, with both framings of the system: nothing may
// crash, and what comes out and what stays in the buffer never exceed what went in.
#include "zv_string.h"

#include <cstdint>
#include <cstdlib>

namespace {
void split(const QByteArray& stream, int cut, const QString& end_marker, const QString& tag)
{
    const zv_string splitter;
    QByteArray buffer = stream.left(cut);
    QStringList bodies = splitter.process_message_queue(buffer, end_marker, tag);
    buffer += stream.mid(cut);
    bodies += splitter.process_message_queue(buffer, end_marker, tag);
    int body_bytes = 0;
    for (const QString& body : bodies) {
        if (body.isEmpty()) {
            abort();
        }
        body_bytes += body.toUtf8().size();
    }
    // Replacement characters for broken sequences can grow the text, at most threefold.
    if (body_bytes + buffer.size() > 3 * stream.size()) {
        abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    const int cut = data[0] % (int(size));
    const QByteArray stream(reinterpret_cast<const char*>(data + 1), int(size - 1));
    split(stream, cut, QStringLiteral("<zvend>"), QStringLiteral("zv_message"));
    split(stream, cut, QStringLiteral("<zv_ed_end>"), QStringLiteral("zv_msg"));
    return 0;
}
