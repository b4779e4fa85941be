// What the stand-in station's area request files share: reading repeated elements, the user's rights,
// a refused write and the push of accepted changes.
#pragma once

#include "station_database.h"
#include "station_protocol.h"
#include "station_server.h"

#include "zv_string.h"

#include <QPointer>
#include <QTimer>

namespace station_area {

constexpr int max_blocks = 10000;

// The identifier of fixture record number of a table's prefix.
inline QString fixture_zvid(const char* prefix, int number)
{
    return QString::fromLatin1(prefix) + "-00000000-0000-4000-8000-" +
           QString::number(number).rightJustified(12, '0');
}

// The values of the repeated elements tag of a text, in order.
inline QStringList items_of(const QString& list, const QString& tag)
{
    QStringList items;
    const zv_string text(list);
    long long position = 0;
    for (int read = 0; read < max_blocks; ++read) {
        const long long before = position;
        const QString value = text.get_from_list(position, tag);
        if (position == before)
            break;
        items << value;
    }
    return items;
}

// A right of the user's record: granted when "edit_rs." + key holds 1.
inline bool granted(const zv_string& user, const QString& key)
{
    return user.get_int("edit_rs." + key, 0) == 1;
}

// The answer to a refused write: a warning that names the table whose page gives its buttons back.
inline QList<station_server::reply_frame> refused(const QString& explanation, const QString& table)
{
    return {{station_protocol::reply("db_warning", station_protocol::element("explanation", explanation) +
                                                       station_protocol::element("notify", table))}};
}

// Every accepted change reaches every client after the sender has its reply.
inline void push_later(station_server& server, const QString& table, const QList<station_change>& changes)
{
    QPointer<station_server> guarded(&server);
    QTimer::singleShot(0, &server, [guarded, table, changes] {
        if (guarded)
            guarded->push_changes(table, changes);
    });
}

} // namespace station_area
