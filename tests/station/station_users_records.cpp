// The stand-in station's user record requests beyond changes: creating users (unique user names,
// quotas, the creator's reach), e-mailing log-on details (kept, never mailed), and a user's change and
// activity history.
#include "station_area.h"
#include "station_history.h"
#include "station_rights.h"

#include "zv_string.h"
#include "zv_text_rules.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

using namespace station_protocol;
using namespace station_area;

namespace {

const QString users_table = QStringLiteral("users");
constexpr int min_name_length = 4;

// The fields a new user's block carries, typed or from the type's template.
const QStringList typed_keys = {QStringLiteral("username"),   QStringLiteral("password"),
                                QStringLiteral("first_name"), QStringLiteral("last_name"),
                                QStringLiteral("account_id"), QStringLiteral("user_email_address")};
const QStringList template_keys = {QStringLiteral("status"),          QStringLiteral("user_type"),
                                   QStringLiteral("extra_time"),      QStringLiteral("user_groups"),
                                   QStringLiteral("linked_content"),  QStringLiteral("edit_rs"),
                                   QStringLiteral("email_results_to")};

QString item(const QString& tag, const QString& value)
{
    return "<" + tag + ">" + value + "</" + tag + ">";
}

using s_creator = s_users_writer;

s_creator creator_of(station_server& server, const station_session& session)
{
    return users_writer_of(server, session);
}

// Why a field that a new user takes from its type's template may not be stored; empty when it may.
// Each is checked as its own kind, so that no value carries a tag into the record.
QString template_field_problem(const s_creator& creator, const zv_string& type_template, const QString& key,
                               const QString& value)
{
    static const QRegularExpression whole_number(QStringLiteral("^\\s*\\d{1,9}\\s*$"));
    if (key == "status" || key == "user_type" || key == "extra_time") {
        if (!value.isEmpty() && !whole_number.match(value).hasMatch())
            return "The " + key + " of a new user is not a whole number.";
        if (key == "extra_time" && value.trimmed().toLongLong() > station_max_extra_time)
            return "The extra_time of a new user is not one of 0 to " +
                   QString::number(station_max_extra_time) + " per cent.";
        return {};
    }
    if (!station_user_list_tag(key).isEmpty()) {
        if (!station_plain_items(value, station_user_list_tag(key)))
            return "The " + key + " of a new user is not a list of plain items.";
        return {};
    }
    // Nobody gives a right they lack, beyond what the station's template of the type gives; a
    // restriction may always be given.
    if (key == "edit_rs")
        return station_granted_rights_problem(creator.user, value, type_template);
    return station_holds_tag(value) ? "The " + key + " of a new user holds a tag character." : QString();
}

// The users of the station and of one account, counted now.
int user_count(station_server& server, const QString& account_id)
{
    int count = 0;
    const station_table* table = server.database().table(users_table);
    if (!table)
        return 0;
    for (const QString& record : table->rows) {
        const zv_string user(record);
        if (!user.get_string("zvid").isEmpty() &&
            (account_id.isEmpty() || user.get_string("account_id") == account_id))
            ++count;
    }
    return count;
}

QList<station_server::reply_frame> new_users(station_server& server, station_session& session,
                                             const station_fields& text)
{
    const s_creator creator = creator_of(server, session);
    if (!creator.refusal.isEmpty())
        return refused(creator.refusal, users_table);
    if (creator.type < 5 && granted(creator.user, "cannot_create_users"))
        return refused("This user may not create users.", users_table);

    const QStringList sent = text.items("user");
    const QStringList blocks = sent.mid(0, max_blocks);
    // The settings and each type's template read once for the whole command.
    const station_fields settings(server.database().settings());
    QHash<int, zv_string> templates;
    // Whole-command refusals first: nothing is created when any block asks for what the sender may not.
    for (const QString& block_text : blocks) {
        const station_fields block(block_text);
        const int type = int(block.get_int("user_type", 0));
        if (!within_user_reach(creator.type, type))
            return refused("A user of this type may not create a user of type " +
                               block.get_string("user_type") + ".",
                           users_table);
        const QString account_id = block.get_string("account_id");
        if (creator.type < 4 && account_id != creator.user.get_string("account_id"))
            return refused("This user creates users only in the user's own account.", users_table);
        if (server.database().record("accounts", account_id).isEmpty())
            return refused("The station has no account " + account_id + ".", users_table);
        for (const QString& key : typed_keys) {
            const QString value = block.get_string(key);
            if (station_holds_tag(value))
                return refused("The " + key + " of a new user holds a tag character.", users_table);
            if (const QString long_value = station_length_problem(key, value, station_max_user_field);
                !long_value.isEmpty())
                return refused(long_value, users_table);
        }
        for (const QString& key : template_keys) {
            if (const QString long_value =
                    station_length_problem(key, block.get_string(key), station_max_plain_value);
                !long_value.isEmpty())
                return refused(long_value, users_table);
        }
        if (!templates.contains(type))
            templates.insert(type, zv_string(settings.get_string(station_template_key(type))));
        const zv_string& type_template = templates[type];
        for (const QString& key : template_keys) {
            const QString problem =
                template_field_problem(creator, type_template, key, block.get_string(key));
            if (!problem.isEmpty())
                return refused(problem, users_table);
        }
        // Groups and linked content beyond the template's own lie within the creator's reach.
        for (const QString& key : {QStringLiteral("user_groups"), QStringLiteral("linked_content")}) {
            const QString value = block.get_string(key);
            if (value.isEmpty() || value == type_template.get_string(key))
                continue;
            const QString problem = key == "user_groups"
                                        ? station_area::group_list_problem(server, creator.user, value)
                                        : station_area::content_list_problem(server, creator.user, value);
            if (!problem.isEmpty())
                return refused(problem, users_table);
        }
    }

    const long long station_maximum = settings.get_int("maximum_users", 0);
    int station_users = user_count(server, QString());
    QHash<QString, int> account_users;
    // The user names taken, as the station compares them, read once.
    QSet<QString> taken;
    if (const station_table* users = server.database().table(users_table))
        for (const QString& row : users->rows)
            if (!row.isEmpty())
                taken.insert(station_folded_user_name(zv_string(row).get_string("username")));
    QString left_out;
    QList<station_change> changes;
    for (const QString& block_text : blocks) {
        const station_fields block(block_text);
        const QString username = station_folded_user_name(block.get_string("username"));
        const QString account_id = block.get_string("account_id");
        const zv_string account(server.database().record("accounts", account_id));
        if (!account_users.contains(account_id))
            account_users.insert(account_id, user_count(server, account_id));
        const long long account_maximum = account.get_int("maximum_users", 0);
        QString warning;
        // The password counts as it is stored: folded first, as a change counts it.
        if (zv_text_rules::seen_length(username) < min_name_length ||
            zv_text_rules::seen_length(station_folded_password(block.get_string("password"))) <
                min_name_length)
            warning = "too_short";
        else if (taken.contains(username))
            warning = "username_not_unique";
        else if (account_maximum > 0 && account_users.value(account_id) >= account_maximum)
            warning = "too_many_users";
        else if (station_maximum > 0 && station_users >= station_maximum)
            warning = "too_many_db_users";
        if (!warning.isEmpty()) {
            QString user = item("first_name", block.get_string("first_name")) +
                           item("last_name", block.get_string("last_name")) + item("username", username) +
                           item("password", block.get_string("password")) +
                           item("user_type", block.get_string("user_type")) +
                           item("user_email_address", block.get_string("user_email_address")) +
                           item("warning", warning);
            left_out += item("user", user);
            continue;
        }
        taken.insert(username);
        QString record = item("zvid", "u-" + QUuid::createUuid().toString(QUuid::WithoutBraces));
        for (const QString& key : typed_keys)
            record += item(key, key == "username"   ? username
                                : key == "password" ? station_folded_password(block.get_string(key))
                                                    : block.get_string(key).simplified());
        for (const QString& key : template_keys)
            record += item(key, block.get_string(key));
        record += item("regdate", QDateTime::currentDateTime().toString("yyyyMMdd"));
        const station_change change = server.database().put_record(users_table, record);
        if (change.log_num < 0)
            continue;
        station_note_history(creator.user, change.zvid, {"create"});
        station_note_activity(creator.user.get_string("zvid"), "create_user");
        // A super user's creations are the station's own; everyone else's count against their creator.
        if (creator.type < 5)
            server.note_creator(change.zvid, creator.user.get_string("zvid"));
        changes << change;
        ++station_users;
        account_users[account_id] += 1;
    }
    push_later(server, users_table, changes);
    // One command examines at most max_blocks users, the first ones; the reply counts the users made
    // and the rest not examined, as the groups area does, so that the page keeps the rows not made.
    const int not_taken = int(sent.size() - blocks.size());
    return {{reply("db_users_created", left_out + item("user_counter", QString::number(changes.size())) +
                                           item("users_not_taken", QString::number(not_taken)))}};
}

// Log-on details are kept as a station's outbox would hold them; nothing leaves the machine.
QStringList& outbox()
{
    static QStringList kept;
    return kept;
}

QList<station_server::reply_frame> email_details(station_server& server, station_session& session,
                                                 const station_fields& text)
{
    const s_creator sender = creator_of(server, session);
    if (!sender.refusal.isEmpty())
        return {{error_reply(sender.refusal)}};
    auto usable = [](const QString& address) {
        return address.contains('@') && address.contains('.') && !station_holds_tag(address);
    };
    QStringList mails;
    for (const QString& block_text : text.items("user")) {
        const station_fields block(block_text);
        const zv_string user(server.database().user_by_username(block.get_string("username")));
        if (user.is_empty() || !station_user_reaches(sender.user, user) ||
            user.get_string("zvid") == session.user_zvid)
            return {{error_reply("A user of this message is unknown or out of the sender's reach.")}};
        // The station sends what it holds itself, to the address it holds, never to one the message
        // names and never with a password that the message carries.
        QString address = user.get_string("user_email_address");
        if (!usable(address))
            address = user.get_string("username");
        if (!usable(address))
            return {
                {error_reply("The station holds no e-mail address of " + user.get_string("username") + ".")}};
        mails << item("to", address) + item("username", user.get_string("username"));
    }
    outbox() << mails;
    station_note_activity(sender.user.get_string("zvid"), "email_details");
    return {{reply("command_received")}};
}

QList<station_server::reply_frame> user_activity(station_server& server, station_session& session,
                                                 const station_fields& text)
{
    const zv_string user(server.database().record(users_table, session.user_zvid));
    const int type = int(user.get_int("user_type", 0));
    if (type < 4)
        return {{error_reply("Only managers of the database see users' activity.")}};
    const QString zvid = text.get_string("zvid");
    const zv_string target(server.database().record(users_table, zvid));
    if (target.is_empty() || !station_user_reaches(user, target))
        return {{error_reply("The station has no user " + zvid + " within this user's reach.")}};
    return {{reply("db_user_activity_data",
                   item("zvid", zvid) + item("ua_data", station_activities().value(zvid)))}};
}

const station_requests record_requests({{"editor_new_users", new_users},
                                        {"email_user_details", email_details},
                                        {"send_user_activity", user_activity}});

// outbox: the kept mails, one a line; user_named <user name>: the stored record of that user.
const station_controls record_controls(
    {{"outbox", [](station_server&, const QStringList&, bool&) { return outbox().join('\n'); }},
     {"user_named", [](station_server& server, const QStringList& words, bool&) {
          return server.database().user_by_username(words.value(1));
      }}});

} // namespace

QHash<QString, QString>& station_activities()
{
    static QHash<QString, QString> kept;
    return kept;
}

void station_note_activity(const QString& zvid, const QString& tag)
{
    station_activities()[zvid] +=
        "<e>" + tag + "-" + QDateTime::currentDateTime().toString("yyyyMMddhhmmss") + "</e>";
}
