// What the stand-in station's area request files share: reading repeated elements, the user's rights,
// a refused write and the push of accepted changes.
#pragma once

#include "station_database.h"
#include "station_protocol.h"
#include "station_server.h"

#include "zv_string.h"

#include <QHash>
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

// Whether a user of type sender may deal with a user of type target: a tutor with candidates, the
// managers with their own type and below, a super user with everyone.
inline bool within_user_reach(int sender, int target)
{
    if (sender == 2)
        return target == 1;
    if (sender >= 3)
        return target >= 1 && target <= sender;
    return false;
}

// The session's user as a writer of users, and why every write of users is refused (empty when
// writes may go on).
struct s_users_writer
{
    zv_string user;
    int type = 0;
    QString refusal;
};

inline s_users_writer users_writer_of(station_server& server, const station_session& session)
{
    s_users_writer writer;
    writer.user = zv_string(server.database().record(QStringLiteral("users"), session.user_zvid));
    writer.type = int(writer.user.get_int(QStringLiteral("user_type"), 0));
    static const QHash<int, QString> access = {{2, QStringLiteral("tutor_access")},
                                               {3, QStringLiteral("learning_manager_access")},
                                               {4, QStringLiteral("database_manager_access")}};
    const zv_string settings(server.database().settings());
    if (writer.user.is_empty())
        writer.refusal = QStringLiteral("The station does not know the user of this session.");
    else if (granted(writer.user, QStringLiteral("read_only")))
        writer.refusal = QStringLiteral("A read-only user changes nothing.");
    else if (writer.type < 2)
        writer.refusal = QStringLiteral("Candidates do not deal with users.");
    else if (writer.type < 5 &&
             settings.get_int("editor_pages." + access.value(writer.type) + ".users_page", 0) != 1)
        writer.refusal = QStringLiteral("Users of this type do not use the users page.");
    return writer;
}

} // namespace station_area
