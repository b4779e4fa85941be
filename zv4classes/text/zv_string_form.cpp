// Decoding a form that a browser posts, multipart/form-data or application/x-www-form-urlencoded, into a
// tagged text of its fields. Whatever does not have the layout a browser sends gives no field.
#include "zv_string.h"

#include "zv_string_search.h"

namespace {

const QLatin1String crlf("\r\n");
const QLatin1String empty_line("\r\n\r\n");
// Only the first fields of a url-encoded body are read.
const int url_encoded_field_limit = 200;

int hex_digit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Each "%" and two hexadecimal digits becomes the byte they give; any other "%" stands for itself.
QString percent_decoded(const QByteArray& encoded)
{
    QByteArray bytes;
    bytes.reserve(encoded.size());
    for (int i = 0; i < encoded.size(); ++i) {
        if (encoded[i] == '%' && i + 2 < encoded.size() && hex_digit(encoded[i + 1]) >= 0 &&
            hex_digit(encoded[i + 2]) >= 0) {
            bytes += char(hex_digit(encoded[i + 1]) * 16 + hex_digit(encoded[i + 2]));
            i += 2;
        } else {
            bytes += encoded[i];
        }
    }
    return QString::fromUtf8(bytes);
}

void append_multipart_field(QString& out, QStringView piece)
{
    const QLatin1String name_start("name=\"");
    const qsizetype name_at = piece.indexOf(name_start);
    if (name_at < 0) {
        return;
    }
    const qsizetype name_begin = name_at + name_start.size();
    const qsizetype name_end = piece.indexOf(QLatin1Char('"'), name_begin);
    if (name_end < 0) {
        return;
    }
    const qsizetype blank = piece.indexOf(empty_line, name_end);
    if (blank < 0) {
        return;
    }
    const qsizetype value_begin = blank + empty_line.size();
    const qsizetype value_end = piece.lastIndexOf(crlf);
    // A "+" stands for itself here: only url-encoded bodies write blanks as "+".
    zv_text::append_element(out, piece.mid(name_begin, name_end - name_begin),
                            value_end < value_begin ? QStringView()
                                                    : piece.mid(value_begin, value_end - value_begin));
}

QString decode_multipart(const QString& request, int boundary_at)
{
    const int boundary_begin = boundary_at + int(QLatin1String("boundary=").size());
    const int boundary_end = request.indexOf(crlf, boundary_begin);
    if (boundary_end < 0 || boundary_end == boundary_begin) {
        return QString();
    }
    const QStringView boundary = QStringView(request).mid(boundary_begin, boundary_end - boundary_begin);
    const int headers_end = request.indexOf(empty_line, boundary_begin);
    if (headers_end < 0) {
        return QString();
    }
    const QStringView body = QStringView(request).mid(headers_end + empty_line.size());

    QString out;
    // The fields hold nearly all of the body; one allocation spares copying a large answer twice.
    out.reserve(int(body.size()) + 64);
    qsizetype pos = 0;
    while (pos <= body.size()) {
        const qsizetype next = body.indexOf(boundary, pos);
        const qsizetype piece_end = next < 0 ? body.size() : next;
        append_multipart_field(out, body.mid(pos, piece_end - pos));
        if (next < 0) {
            break;
        }
        pos = next + boundary.size();
    }
    return out;
}

QString decode_url_encoded(const QString& request)
{
    const int headers_end = request.indexOf(empty_line);
    if (headers_end < 0) {
        return QString();
    }
    const QStringView body = QStringView(request).mid(headers_end + empty_line.size());

    QString out;
    int fields = 0;
    qsizetype pos = 0;
    while (fields < url_encoded_field_limit && pos <= body.size()) {
        const qsizetype next = body.indexOf(QLatin1Char('&'), pos);
        const QStringView piece = body.mid(pos, (next < 0 ? body.size() : next) - pos);
        // A piece without "=" is no field.
        const qsizetype equals = piece.indexOf(QLatin1Char('='));
        if (equals >= 0) {
            QString name = piece.left(equals).toString();
            name.replace(QLatin1Char('+'), QLatin1Char(' '));
            QByteArray value = piece.mid(equals + 1).toUtf8();
            value.replace('+', ' ');
            zv_text::append_element(out, name, percent_decoded(value));
            ++fields;
        }
        if (next < 0) {
            break;
        }
        pos = next + 1;
    }
    return out;
}

} // namespace

QString zv_string::process_form(QString request) const
{
    const int boundary_at = request.indexOf(QLatin1String("boundary="));
    return boundary_at >= 0 ? decode_multipart(request, boundary_at) : decode_url_encoded(request);
}
