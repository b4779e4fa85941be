// The stand-in station's user group requests: changes, creations and the change history of records,
// with the rights a station checks itself, and the fixtures that the user groups page lives with.
#include "station_area.h"
#include "station_history.h"

#include "zv_string.h"
#include "zv_text_rules.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QUuid>

using namespace station_protocol;
using namespace station_area;

namespace {

const QString groups_table = QStringLiteral("usergroups");
const QString any_account_item = QStringLiteral("<a>any_account</a>");
const QStringList group_keys = {QStringLiteral("name"), QStringLiteral("description"),
                                QStringLiteral("status"), QStringLiteral("account_id"),
                                QStringLiteral("linked_content")};

QString item(const QString& tag, const QString& value)
{
    return "<" + tag + ">" + value + "</" + tag + ">";
}

} // namespace

// The change history of every record, by zvid: "<change>" entries, the oldest first.
QHash<QString, QString>& station_histories()
{
    static QHash<QString, QString> kept;
    return kept;
}

QHash<QString, station_server::request_handler>& station_history_requests()
{
    static QHash<QString, station_server::request_handler> requests;
    return requests;
}

void station_note_history(const zv_string& user, const QString& zvid, const QStringList& tags)
{
    QString entry = "<change>" + item("in_id", user.get_string("zvid")) +
                    item("in_first_name", user.get_string("first_name")) +
                    item("in_last_name", user.get_string("last_name")) +
                    item("in_username", user.get_string("username")) +
                    item("change_date", QDateTime::currentDateTime().toString("yyyyMMddhhmmss"));
    for (const QString& tag : tags)
        entry += item("tag", tag);
    station_histories()[zvid] += entry + "</change>";
}

namespace {

// The session's user and what the user may do with user groups.
struct s_writer
{
    zv_string user;
    int type = 0;
    QString own_item; // "<a>" + own account + "</a>"
    QString refusal;  // why every write is refused; empty when writes may go on
};

s_writer writer_of(station_server& server, const station_session& session)
{
    s_writer writer;
    writer.user = zv_string(server.database().record("users", session.user_zvid));
    writer.type = int(writer.user.get_int("user_type", 0));
    const QString own = writer.user.get_string("account_id");
    writer.own_item = own.isEmpty() ? QString() : "<a>" + own + "</a>";
    static const QHash<int, QString> access = {
        {2, "tutor_access"}, {3, "learning_manager_access"}, {4, "database_manager_access"}};
    const station_fields settings(server.database().settings());
    if (writer.user.is_empty())
        writer.refusal = "The station does not know the user of this session.";
    else if (granted(writer.user, "read_only"))
        writer.refusal = "A read-only user changes nothing.";
    else if (writer.type < 2)
        writer.refusal = "Candidates do not edit user groups.";
    else if (writer.type < 5 &&
             settings.get_int("editor_pages." + access.value(writer.type) + ".user_groups_page", 0) != 1)
        writer.refusal = "Users of this type do not use the user groups page.";
    else if (writer.type < 5 && granted(writer.user, "cannot_edit_user_groups"))
        writer.refusal = "This user may not edit user groups.";
    return writer;
}

// Why one value of a group may not be stored; empty when it may.
QString value_problem(station_server& server, const s_writer& writer, const QString& key,
                      const QString& value)
{
    if (const QString long_value = station_length_problem(key, value, station_max_plain_value);
        !long_value.isEmpty())
        return long_value;
    if (value.contains('<') && key != "account_id" && key != "linked_content")
        return "The " + key + " holds a tag character.";
    if (value.contains('>') && key != "account_id" && key != "linked_content")
        return "The " + key + " holds a tag character.";
    if (key == "name" && zv_text_rules::seen_length(value) < 2)
        return "A group's name needs two characters.";
    if (key == "status") {
        bool number = false;
        value.toLongLong(&number);
        if (!number)
            return "The status is not a whole number.";
    }
    if (key == "account_id") {
        if (value == any_account_item)
            return writer.type <= 3 && value != writer.own_item
                       ? "Groups of every account are not this user's."
                       : "";
        const QStringList accounts = items_of(value, "a");
        if (accounts.join(QString()).size() + accounts.size() * 7 != value.size())
            return "The account list is not a list of accounts.";
        for (const QString& account : accounts) {
            if (account == "any_account" || server.database().record("accounts", account).isEmpty())
                return "The account list names an unknown account or mixes every account with others.";
        }
    }
    if (key == "linked_content")
        return station_area::content_list_problem(server, writer.user, value);
    return {};
}

QList<station_server::reply_frame> refused(const QString& explanation)
{
    return station_area::refused(explanation, groups_table);
}

QList<station_server::reply_frame> groups_change(station_server& server, station_session& session,
                                                 const station_fields& text)
{
    const s_writer writer = writer_of(server, session);
    if (!writer.refusal.isEmpty())
        return refused(writer.refusal);

    struct s_group_change
    {
        QString zvid;
        QStringList pairs;
    };
    QList<s_group_change> accepted;
    for (int i = 0; i < max_blocks; ++i) {
        const QString block_name = "group" + QString::number(i);
        if (!text.contains(block_name))
            break;
        const station_fields block = text.fields(block_name);
        s_group_change change;
        change.zvid = block.get_string("zvid");
        const zv_string stored(server.database().record(groups_table, change.zvid));
        if (stored.is_empty())
            return refused("The station has no user group " + change.zvid + ".");
        if (writer.type <= 3 &&
            (writer.own_item.isEmpty() || stored.get_string("account_id") != writer.own_item))
            return refused("This user may change only the groups of the user's own account.");
        const station_fields data = block.fields("change_data");
        for (const QString& tag : items_of(block.get_string("change_list"), "tag")) {
            if (!group_keys.contains(tag))
                return refused("A user group has no key " + tag + ".");
            if (tag == "account_id" && writer.type <= 3)
                return refused("This user may not move a group to other accounts.");
            const QString value = data.get_string(tag);
            const QString problem = value_problem(server, writer, tag, value);
            if (!problem.isEmpty())
                return refused(problem);
            change.pairs << tag << (tag == "name" || tag == "description" ? value.simplified() : value);
        }
        accepted << change;
    }
    QList<station_change> changes;
    for (const s_group_change& change : qAsConst(accepted)) {
        if (change.pairs.isEmpty())
            continue;
        const station_change stored =
            server.database().change_fields(groups_table, change.zvid, change.pairs);
        if (stored.log_num < 0)
            continue;
        station_note_history(writer.user, change.zvid, stored.tags);
        changes << stored;
    }
    push_later(server, groups_table, changes);
    return {{reply("command_received")}};
}

QList<station_server::reply_frame> new_groups(station_server& server, station_session& session,
                                              const station_fields& text)
{
    const s_writer writer = writer_of(server, session);
    if (!writer.refusal.isEmpty())
        return refused(writer.refusal);
    QStringList records;
    const QStringList blocks = text.items("user_group");
    for (const QString& block_text : blocks.mid(0, station_area::max_blocks)) {
        const station_fields block(block_text);
        const QString account_id = block.get_string("account_id");
        if (writer.type <= 3 && account_id != writer.own_item)
            return refused("This user may create groups only in the user's own account.");
        QString record = element("zvid", "ug-" + QUuid::createUuid().toString(QUuid::WithoutBraces));
        for (const QString& key : {QStringLiteral("name"), QStringLiteral("description"),
                                   QStringLiteral("account_id"), QStringLiteral("status")}) {
            const QString value = block.get_string(key);
            const QString problem = value_problem(server, writer, key, value);
            if (!problem.isEmpty())
                return refused(problem);
            record += element(key, key == "name" || key == "description" ? value.simplified() : value);
        }
        records << record;
    }
    QList<station_change> changes;
    for (const QString& record : qAsConst(records)) {
        const station_change change = server.database().put_record(groups_table, record);
        station_note_history(writer.user, change.zvid, {"create"});
        changes << change;
    }
    push_later(server, groups_table, changes);
    // One command creates at most max_blocks groups, the first ones; the reply says how many it took
    // and how many it left, so that the page keeps the rows not created.
    const int sent = int(blocks.size());
    return {{reply("db_user_groups_created",
                   element("group_counter", QString::number(changes.size())) +
                       element("groups_not_created", QString::number(qMax(0, sent - int(changes.size())))))}};
}

QList<station_server::reply_frame> change_history(station_server& server, station_session& session,
                                                  const station_fields& text)
{
    const auto other = station_history_requests().constFind(text.get_string("type"));
    if (other != station_history_requests().constEnd())
        return other.value()(server, session, text);
    const zv_string user(server.database().record("users", session.user_zvid));
    const int type = int(user.get_int("user_type", 0));
    if (type < 5 && !granted(user, "view_change_history"))
        return {{error_reply("This user may not see change histories.")}};
    const QString table = text.get_string("type");
    if (table != groups_table && table != "accounts" && table != "users")
        return {{error_reply("The station keeps no history of " + table + ".")}};
    const QString zvid = text.get_string("zvid");
    const zv_string record(server.database().record(table, zvid));
    if (record.is_empty())
        return {{error_reply("The station has no record " + zvid + ".")}};
    // A user's history only for users within reach: a tutor's candidates, a manager's own type and below.
    const int target_type = int(record.get_int("user_type", 0));
    if (table == "users" && (type == 2 ? target_type != 1 : (target_type < 1 || target_type > type)))
        return {{error_reply("This user is out of reach.")}};
    if (type <= 3) {
        const QString own = user.get_string("account_id");
        const QStringList owners = table == "accounts" ? QStringList{zvid}
                                   : table == "users"  ? QStringList{record.get_string("account_id")}
                                                       : items_of(record.get_string("account_id"), "a");
        if (own.isEmpty() || !owners.contains(own))
            return {{error_reply("This record belongs to another account.")}};
    }
    return {{reply("db_change_data", element("zvid", zvid) + station_histories().value(zvid))}};
}

const station_requests usergroup_requests({{"editor_user_groups_change", groups_change},
                                           {"editor_new_user_groups", new_groups},
                                           {"send_change_history", change_history}});

void load_group_fixtures(station_database& database)
{
    const QString first = "<a>" + fixture_zvid("ac", 1) + "</a>";
    const QString small = "<a>" + fixture_zvid("ac", 3) + "</a>";
    database.put_record("accounts", element("zvid", "any_account") + element("name", "Every account") +
                                        element("special", "1") + element("status", "1"));

    zv_string settings(database.settings());
    for (const char* key : {"editor_pages.tutor_access.user_groups_page",
                            "editor_pages.learning_manager_access.user_groups_page",
                            "editor_pages.database_manager_access.user_groups_page"})
        settings.set(QString::fromLatin1(key), QStringLiteral("1"));
    if (settings.get_string("tutor_title").isEmpty()) {
        settings.set("guest_title", QStringLiteral("Guest"));
        settings.set("user_title", QStringLiteral("Candidate"));
        settings.set("tutor_title", QStringLiteral("Tutor"));
        settings.set("learning_manager_title", QStringLiteral("Learning manager"));
    }
    if (settings.get_string("date_format_long_no_day").isEmpty())
        settings.set("date_format_long_no_day", QStringLiteral("d MMMM yyyy hh:mm"));
    if (settings.get_string("number_of_users_to_return_in_a_search").isEmpty())
        settings.set("number_of_users_to_return_in_a_search", QStringLiteral("300"));
    database.put_record(settings_table, settings.m_text);

    auto group = [&](int number, const QString& name, const QString& description, const QString& accounts,
                     const QString& status) {
        QString record = element("zvid", fixture_zvid("ug", number)) + element("name", name) +
                         element("description", description);
        if (!accounts.isNull())
            record += element("account_id", accounts);
        if (!status.isEmpty())
            record += element("status", status);
        database.put_record(groups_table, record);
    };
    group(2, "Evening class", "Tuesday and Thursday", first, "1");
    group(3, "Everyone", "Every user of every account", any_account_item, "1");
    group(4, "Shared staff", "Staff of two accounts", first + small, "1");
    group(5, "Small team", "The small account's group", small, "1");
    group(6, "Former members", "Moved from " + fixture_zvid("ac", 1), "<a>" + fixture_zvid("ac", 2) + "</a>",
          "0");
    group(7, "No status group", "", first, QString());
    group(8, "Unassigned", "Belongs to no account", QString(), "1");

    auto content = [&](int number, const QString& name, const QString& extra) {
        database.put_record("content_records", element("zvid", fixture_zvid("c", number)) +
                                                   element("name", name) + element("account_id", first) +
                                                   element("c_type", "1") + element("status", "1") + extra);
    };
    content(2, "Group course", element("candidate_access", element("available", "see_usergroup_membership")));
    content(3, "Borrowing course", element("access_borrow", fixture_zvid("c", 2)));
    content(4, "Open course", element("candidate_access", element("available", "everyone")));
}

const station_fixtures usergroup_fixtures(load_group_fixtures);

} // namespace
