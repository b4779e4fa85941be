// What the stand-in station's area request files share: reading repeated elements, the user's rights,
// a refused write and the push of accepted changes.
#pragma once

#include "station_database.h"
#include "station_protocol.h"
#include "station_rights.h"
#include "station_server.h"

#include "zv_string.h"

#include <QHash>
#include <QRegularExpression>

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
    server.after_reply([&server, table, changes] { server.push_changes(table, changes); });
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
    const station_fields settings(server.database().settings());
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

// Why the user may write no content at all (empty when it may): an unknown user, a read-only user, a
// candidate, a type without the content page, or `cannot_edit_content` below the super user. Content
// records, screens, publications and uploads are all held to it.
inline QString content_writer_refusal(station_server& server, const zv_string& user)
{
    static const QHash<int, QString> access = {{2, QStringLiteral("tutor_access")},
                                               {3, QStringLiteral("learning_manager_access")},
                                               {4, QStringLiteral("database_manager_access")}};
    const int type = int(user.get_int(QStringLiteral("user_type"), 0));
    const station_fields settings(server.database().settings());
    if (user.is_empty())
        return QStringLiteral("The station does not know the user of this session.");
    if (granted(user, QStringLiteral("read_only")))
        return QStringLiteral("A read-only user changes nothing.");
    if (type < 2)
        return QStringLiteral("Candidates do not edit content.");
    if (type < 5 && settings.get_int("editor_pages." + access.value(type) + ".content_page", 0) != 1)
        return QStringLiteral("Users of this type do not use the content page.");
    if (type < 5 && granted(user, QStringLiteral("cannot_edit_content")))
        return QStringLiteral("This user may not edit content.");
    return {};
}

// Why the user may not write this content record (empty when it may): up to the learning manager only
// the content of the user's own account.
inline QString content_account_refusal(const zv_string& user, const zv_string& content)
{
    if (user.get_int(QStringLiteral("user_type"), 0) > 3)
        return {};
    const QString own = user.get_string(QStringLiteral("account_id"));
    if (own.isEmpty() || content.get_string(QStringLiteral("account_id")) != "<a>" + own + "</a>")
        return QStringLiteral("This user may change only the content of the user's own account.");
    return {};
}

// Why the writer may not name these content records in a linked-content list ("<c>" items; empty when
// it may): each exists, and up to the learning manager it is content of every account or of the
// writer's own.
inline QString content_list_problem(station_server& server, const zv_string& writer, const QString& list)
{
    const QStringList contents = items_of(list, QStringLiteral("c"));
    if (contents.join(QString()).size() + contents.size() * 7 != list.size())
        return QStringLiteral("The content list is not a list of content records.");
    const QString own = writer.get_string("account_id");
    for (const QString& content : contents) {
        const zv_string record(server.database().record("content_records", content));
        if (record.is_empty())
            return QStringLiteral("The content list names an unknown content record.");
        const QStringList owners = items_of(record.get_string("account_id"), QStringLiteral("a"));
        if (writer.get_int("user_type", 0) <= 3 && !owners.contains("any_account") &&
            (own.isEmpty() || !owners.contains(own)))
            return QStringLiteral("The content list names content of another account.");
    }
    return {};
}

// Why the writer may not put a user into these groups ("<g>" items; empty when it may): each group
// exists, every account it names serves its users, and up to the learning manager it is a group of
// every account or of one naming the writer's own account.
inline QString group_list_problem(station_server& server, const zv_string& writer, const QString& list)
{
    const QStringList groups = items_of(list, QStringLiteral("g"));
    if (groups.join(QString()).size() + groups.size() * 7 != list.size())
        return QStringLiteral("The group list is not a list of groups.");
    const QString own = writer.get_string("account_id");
    for (const QString& group_zvid : groups) {
        const zv_string group(server.database().record("usergroups", group_zvid));
        if (group.is_empty())
            return QStringLiteral("The group list names an unknown group.");
        const QStringList accounts = items_of(group.get_string("account_id"), QStringLiteral("a"));
        const bool every_account = accounts == QStringList{QStringLiteral("any_account")};
        for (const QString& account : accounts) {
            if (!every_account &&
                !station_account_serves(zv_string(server.database().record("accounts", account))))
                return QStringLiteral("The group list names a group of an account that is not active.");
        }
        if (writer.get_int("user_type", 0) <= 3 && !every_account &&
            (own.isEmpty() || !accounts.contains(own)))
            return QStringLiteral("The group list names a group of another account.");
    }
    return {};
}

// The keys of a content record whose values are records of their own ("<a>" items, groups of
// settings); every other key holds a plain value.
inline const QStringList& content_record_keys()
{
    static const QStringList keys = {QStringLiteral("account_id"),
                                     QStringLiteral("linked_content"),
                                     QStringLiteral("availability"),
                                     QStringLiteral("guest_access"),
                                     QStringLiteral("candidate_access"),
                                     QStringLiteral("tutor_access"),
                                     QStringLiteral("learning_manager_access"),
                                     QStringLiteral("higher_access"),
                                     QStringLiteral("pass_category"),
                                     QStringLiteral("pass_rules"),
                                     QStringLiteral("zvcats"),
                                     QStringLiteral("options_and_buttons")};
    return keys;
}

// The keys of a screen record whose values are records of their own: the object list and each
// object; and the screen's own keys, which no value inside it may name.
inline const QStringList& screen_record_keys()
{
    static const QStringList keys = {QStringLiteral("object_list"), QStringLiteral("zv_object*")};
    return keys;
}
inline const QStringList& screen_own_keys()
{
    static const QStringList keys = {QStringLiteral("file_type"),
                                     QStringLiteral("screen_type"),
                                     QStringLiteral("screen_id"),
                                     QStringLiteral("object_list"),
                                     QStringLiteral("groups_list"),
                                     QStringLiteral("results_text_list"),
                                     QStringLiteral("max_selections"),
                                     QStringLiteral("score_max_type"),
                                     QStringLiteral("min_score_limit"),
                                     QStringLiteral("max_score_limit"),
                                     QStringLiteral("maximum_score"),
                                     QStringLiteral("minimum_score"),
                                     QStringLiteral("published_selections"),
                                     QStringLiteral("flagged"),
                                     QStringLiteral("flagged_by"),
                                     QStringLiteral("status"),
                                     QStringLiteral("template_screen_size")};
    return keys;
}

// Why a whole screen record may not be stored (empty when it may): it is well nested, holds each key
// once, and every value has the form of its key; `content_id` and `zvid` are checked by the caller.
inline QString screen_record_problem(const QString& record)
{
    QList<QPair<QString, QString>> elements;
    if (record.size() > station_max_record_value || !station_top_level_elements(record, &elements))
        return QStringLiteral("The screen record is not a well-nested record that holds each key once.");
    for (const auto& element : qAsConst(elements)) {
        if (!station_tag_form(element.first) || element.first.contains(QLatin1Char('.')))
            return "The screen record holds a key that is no name: " + element.first;
        const QString problem = station_value_form_problem(element.first, element.second,
                                                           screen_record_keys(), screen_own_keys());
        if (!problem.isEmpty())
            return problem;
    }
    return {};
}

// Whether a screen's zvid has the form the editor makes: a prefix of small letters, a hyphen and a UUID
// ("screen-" + UUID; the fixtures' "se-00000000-...").
inline bool screen_zvid_form(const QString& zvid)
{
    static const QRegularExpression form(
        QStringLiteral("^[a-z]{1,16}-[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\z"));
    return form.match(zvid).hasMatch();
}

// The content that an upload's file name names (empty when none does): the content's zvid with
// underscores for its hyphens, then "_preview" (version -1) or "_v", the version number, two underscores
// and one plain name part.
inline QString upload_content(station_server& server, const QString& name, int* version = nullptr)
{
    static const QRegularExpression form(
        QStringLiteral("^([a-z]{1,16}_[0-9a-f]{8}_[0-9a-f]{4}_[0-9a-f]{4}_[0-9a-f]{4}_[0-9a-f]{12})"
                       "(?:_preview|_v(0|[1-9][0-9]{0,2})__[A-Za-z0-9_]{1,100})\\z"));
    const QRegularExpressionMatch match = form.match(name);
    if (!match.hasMatch())
        return {};
    const QString zvid = match.captured(1).replace(QLatin1Char('_'), QLatin1Char('-'));
    if (server.database().record(QStringLiteral("content_records"), zvid).isEmpty())
        return {};
    if (version)
        *version = match.captured(2).isEmpty() ? -1 : match.captured(2).toInt();
    return zvid;
}

} // namespace station_area
