// The stand-in station's server logs: its own day logs, "editor_log_request" for super users, and the
// control commands "log <category> <severity> <text>" and "put_log <day name> <text>" that tests use to
// write entries.
#include "station_logs.h"

#include "station_protocol.h"
#include "station_rights.h"
#include "station_server.h"
#include "zv_string.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>

using namespace station_protocol;

namespace {

// The refusal text in log_request spells this number out, so the two change together.
constexpr int k_max_days = 400;
const QString k_server_name = QStringLiteral("srv1");

// A function-local static is built on first use, so an event logged while other static objects are
// still being constructed finds a ready table.
QHash<QString, QString>& day_logs()
{
    static QHash<QString, QString> logs;
    return logs;
}

void append(const QString& day_name, const QString& entry)
{
    day_logs()[day_name] += entry;
}

QList<station_server::reply_frame> log_request(station_server& server, station_session& session,
                                               const station_fields& text)
{
    const zv_string user(server.database().record(QStringLiteral("users"), session.user_zvid));
    const QString username = user.get_string(QStringLiteral("username"));
    if (user.get_int(QStringLiteral("user_type")) != 5) {
        station_log_event(QStringLiteral("security"), 1,
                          QStringLiteral("server logs refused to ") + username);
        return {{error_reply(QStringLiteral("Only super users read the server logs."))}};
    }
    const QString log_tag = text.get_string(QStringLiteral("log_tag"));
    // The tag is copied into the reply below, where an element inside it would be read as part of
    // the reply.
    if (station_holds_tag(log_tag))
        return {{error_reply(QStringLiteral("A log request's tag is plain text."))}};
    const QStringList names =
        zv_string(element(QStringLiteral("zvlogs"), text.get_string(QStringLiteral("zvlogs"))))
            .get_clean_list(QStringLiteral("zvlogs"), QStringLiteral("zvlg55"));
    if (names.size() > k_max_days)
        return {{error_reply(QStringLiteral("A log request names at most 400 days."))}};
    // A day name names a day log, never a path.
    static const QRegularExpression day_name(QStringLiteral("^[a-z_]+_[0-9]{8}\\z"));
    QStringList records;
    for (const QString& name : names) {
        // "security_20240131" passes, "latest" fails for want of a date. The \z anchor also
        // refuses a trailing newline, which $ would let through. One bad name drops the records
        // gathered so far.
        if (!day_name.match(name).hasMatch())
            return {{error_reply(QStringLiteral("Not the name of a day log: ") + name)}};
        // value() gives an empty string for a day without entries and does not insert it, so an
        // unknown day yields an empty fdata, not an error.
        records << element(QStringLiteral("fname"), name) +
                       element(QStringLiteral("fdata"), day_logs().value(name));
    }
    // Logged after the records are collected, so a reply does not contain the entry for its own
    // reading.
    station_log_event(QStringLiteral("security"), 0,
                      QStringLiteral("server logs read by ") + username + QStringLiteral(": ") +
                          QString::number(names.size()) + QStringLiteral(" days"));
    return {{reply(
        QStringLiteral("ed_log_request"),
        element(QStringLiteral("log_tag"), log_tag) +
            element(QStringLiteral("log_file_data"), records.join(QStringLiteral("zv_lgfile_65_zv"))))}};
}

QString log_control(station_server&, const QStringList& words, bool& ok)
{
    // The command word counts too, so a text with blanks must arrive as one word.
    if (words.size() != 4) {
        ok = false;
        return QStringLiteral("log <category> <severity> <text>");
    }
    // toInt gives 0 for a severity that is not a number.
    station_log_event(words.at(1), words.at(2).toInt(), words.at(3));
    return QString();
}

QString put_log_control(station_server&, const QStringList& words, bool& ok)
{
    if (words.size() != 3) {
        ok = false;
        return QStringLiteral("put_log <day name> <text>");
    }
    // Replaces the whole day, where append adds to it. The text is stored as given, without the
    // entry markers.
    day_logs()[words.at(1)] = words.at(2);
    return QString();
}

const station_requests log_requests({{QStringLiteral("editor_log_request"), log_request}});
const station_controls log_controls({{QStringLiteral("log"), log_control},
                                     {QStringLiteral("put_log"), put_log_control}});

} // namespace

void station_log_event(const QString& category, int severity, const QString& text)
{
    // One clock reading serves both the day name and the entry's time, so they agree around
    // midnight.
    const QDateTime now = QDateTime::currentDateTime();
    const QString day = now.toString(QStringLiteral("yyyyMMdd"));
    // 2 is written as "2", while 0, -1 and 7 are all written as "0".
    const QString digit = severity >= 1 && severity <= 3 ? QString::number(severity) : QStringLiteral("0");
    const QString entry = QStringLiteral("\nzvlogbrk") + now.toString(QStringLiteral("yyyyMMddhhmmss")) +
                          QStringLiteral("zvlogsep") + category + QStringLiteral("zvlogsep") + k_server_name +
                          QStringLiteral("zvlogsep") + digit + QStringLiteral("zvlogsep") + text +
                          QStringLiteral(" (zv_station)");
    append(category + QStringLiteral("_") + day, entry);
    if (severity >= 2)
        append(QStringLiteral("critical_") + day, entry);
    // This name carries no date, so it collects entries across days.
    append(QStringLiteral("latest"), entry);
}
