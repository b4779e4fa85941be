// Splitting a receive buffer of framed tagged messages into their bodies.
#include "zv_string.h"

#include "zv_string_search.h"

namespace {

// Length of the bytes that end the buffer in the middle of a UTF-8 sequence (0 when none).
int split_utf8_tail(const QByteArray& bytes, int length)
{
    int lead = length - 1;
    while (lead >= 0 && lead > length - 4 && (uchar(bytes[lead]) & 0xC0) == 0x80) {
        --lead;
    }
    if (lead < 0) {
        return 0;
    }
    const uchar first = uchar(bytes[lead]);
    int needed = 1;
    if ((first & 0xE0) == 0xC0) {
        needed = 2;
    } else if ((first & 0xF0) == 0xE0) {
        needed = 3;
    } else if ((first & 0xF8) == 0xF0) {
        needed = 4;
    }
    const int present = length - lead;
    return present < needed ? present : 0;
}

} // namespace

QStringList zv_string::process_message_queue(QByteArray& buffer, QString end_marker, QString tag) const
{
    int length = int(qstrnlen(buffer.constData(), uint(buffer.size())));
    // A chunk can end inside a character: those bytes wait for the rest instead of being decoded apart.
    QByteArray unfinished_character;
    if (length == buffer.size()) {
        const int tail = split_utf8_tail(buffer, length);
        unfinished_character = buffer.right(tail);
        length -= tail;
    }
    const QString text = QString::fromUtf8(buffer.constData(), length);
    buffer.clear();

    // The pieces between end markers are read in place: a long message is not copied once more.
    QStringList bodies;
    int piece_begin = 0;
    while (piece_begin < text.size()) {
        int piece_end = end_marker.isEmpty() ? -1 : text.indexOf(end_marker, piece_begin, Qt::CaseSensitive);
        const int next = piece_end < 0 ? text.size() + 1 : piece_end + end_marker.size();
        if (piece_end < 0) {
            piece_end = text.size();
        }
        int pos = piece_begin;
        zv_text::element element;
        while (zv_text::find_element(text, {pos, piece_end}, tag, element)) {
            // An empty body ends the piece; the position has then moved past it already.
            pos = element.end;
            if (element.value_end == element.value_begin) {
                break;
            }
            bodies << text.mid(element.value_begin, element.value_end - element.value_begin);
        }
        if (pos < piece_end) {
            buffer += QStringView(text).mid(pos, piece_end - pos).toUtf8();
        }
        piece_begin = next;
    }
    buffer += unfinished_character;
    return bodies;
}
