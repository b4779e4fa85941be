// The words and markers of the station protocol as the stand-in station speaks it, named once.
#ifndef STATION_PROTOCOL_H
#define STATION_PROTOCOL_H

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace station_protocol {

// Requests: "POST /zv_station.zv HTTP/1.1" head lines, then "<zv_msg>" body "</zv_msg><zvend><zvend>".
inline const QByteArray request_line = QByteArrayLiteral("POST /zv_station.zv HTTP/1.1");
inline const QByteArray head_end = QByteArrayLiteral("\r\n\r\n");
inline const QByteArray request_end = QByteArrayLiteral("<zvend><zvend>");
inline const QByteArray body_open = QByteArrayLiteral("<zv_msg>");
inline const QByteArray body_close = QByteArrayLiteral("</zv_msg>");
inline const QByteArray session_open = QByteArrayLiteral("<session_id>");
inline const QByteArray session_close = QByteArrayLiteral("</session_id>");
// Replies: "<zv_msg>" body "</zv_msg><zv_ed_end>".
inline const QByteArray reply_end = QByteArrayLiteral("<zv_ed_end>");

inline const QString row_separator = QStringLiteral("zvv66qk\n\n");
inline const QString cipher_marker = QStringLiteral("zv8e334bjn");
inline const QString restricted_marker = QStringLiteral("zv35restricted");

// The tables that a client keeps, in the order a whole transfer sends them, with the rows per block
// of the client's table store for each.
struct table_shape
{
    const char* name;
    int rows_per_block;
    const char* kind_letter; // the letter of the log-on object check
};
inline const table_shape tables[] = {
    {"accounts", 1000, "a"},  {"content_records", 100, "c"}, {"content_edit", 100, "s"},
    {"usergroups", 100, "g"}, {"users", 100, "u"},
};
inline const QString settings_table = QStringLiteral("settings");

// The keys that the object check's totals cover, per kind, in order.
QStringList check_keys(const QString& kind_letter);
// The element names that a screen's second total covers.
QStringList screen_object_keys();

// Reply texts: one element, a reply with its command word, and an "error" reply. Each is made in one
// buffer: a package or a block is the value of an element, and a chain of + copied it at every step.
QString element(const QString& key, const QString& value);
QString reply(const QString& cmd, const QString& rest = QString());
inline QString error_reply(const QString& explanation)
{
    return reply(QStringLiteral("error"), element(QStringLiteral("explanation"), explanation));
}

// Check numbers of the object check: a product over the covered values' ASCII bytes and a sum over
// the covered elements' ASCII bytes, both folded to stay within 1 to 1000000000.
QString key_check_number(const QString& record, const QStringList& keys);
QString element_check_number(const QString& record, const QStringList& names);

} // namespace station_protocol

#endif // STATION_PROTOCOL_H
