// The stand-in station's users page requests: changes of users checked against the sender's record as
// a station checks them itself, and the fixtures that the users page lives with.
#include "station_area.h"
#include "station_database.h"
#include "station_history.h"
#include "station_protocol.h"
#include "station_rights.h"
#include "station_server.h"

#include "zv_string.h"
#include "zv_text_rules.h"

#include <QHash>
#include <QSet>

using namespace station_protocol;

namespace {

// Handles the command that edits user records and seeds the settings behind the users page.
// users_change works in two passes. The first reads each numbered block, tests the target and
// every listed tag through value_problem or rights_problem, and collects key and value pairs
// without storing them. The second writes the pairs, notes history and activity, and pushes the
// stored changes in one call. A refusal in the first pass therefore ends the command with nothing
// written. The two constants at the end of the namespace hand the request handler and the fixture
// loader to the station.
const QString users_table = QStringLiteral("users");
// Bounds two loops: the user blocks taken from one command and the items read from one list.
// Whatever lies beyond the bound is left unread and draws no refusal.
constexpr int max_blocks = 10000;
// Shared by user names and passwords, and measured with seen_length on the folded value.
constexpr int min_name_length = 4;

// The keys of a user that the users page may change, with the right whose "_r" flag blocks each: the
// fields the page itself locks under each right.
const QHash<QString, QString>& user_keys()
{
    // The table is also the list of permitted keys: users_change refuses a tag that is neither
    // here nor a right, so a change naming zvid fails the whole command. The flag is looked up in
    // the sender's own edit_rs, not the target's. Being a function static, the table is built at
    // the first call.
    static const QHash<QString, QString> keys = {{"first_name", "user_details_r"},
                                                 {"last_name", "user_details_r"},
                                                 {"title", "user_details_r"},
                                                 {"middle_name", "user_details_r"},
                                                 {"username", "username_r"},
                                                 {"password", "user_password_r"},
                                                 {"user_type", "user_type_r"},
                                                 {"status", "user_status_r"},
                                                 {"account_id", "user_details_r"},
                                                 {"extra_time", "user_details_r"},
                                                 {"user_email_address", "user_details_r"},
                                                 {"studentno", "user_details_r"},
                                                 {"address", "user_details_r"},
                                                 {"town", "user_details_r"},
                                                 {"county", "user_details_r"},
                                                 {"postcode", "user_details_r"},
                                                 {"gender", "user_details_r"},
                                                 {"dob", "user_details_r"},
                                                 {"regdate", "user_details_r"},
                                                 {"other_menu_1", "user_details_r"},
                                                 {"other_menu_2", "user_details_r"},
                                                 {"other_line_1", "user_details_r"},
                                                 {"other_line_2", "user_details_r"},
                                                 {"other_line_3", "user_details_r"},
                                                 {"user_groups", "user_groups_r"},
                                                 {"linked_content", "user_details_r"},
                                                 {"edit_rs", "user_details_r"},
                                                 {"email_results_to", "user_details_r"}};
    return keys;
}

// Reads the items in their order and keeps duplicates; callers that need unique tags must filter
// them.
QStringList items_of(const QString& list, const QString& tag)
{
    QStringList items;
    const zv_string text(list);
    long long position = 0;
    for (int read = 0; read < max_blocks; ++read) {
        const long long before = position;
        // get_from_list moves position past the item it returns. An unmoved position is the end of
        // the list, so the loop tests that and not an empty value: an empty item in the middle is
        // kept and reading goes on.
        const QString value = text.get_from_list(position, tag);
        if (position == before)
            break;
        items << value;
    }
    return items;
}

// A right that is absent counts as 0, so a user without an edit_rs record is blocked from nothing
// here.
bool flag(const zv_string& user, const QString& key)
{
    return user.get_int("edit_rs." + key, 0) == 1;
}

using station_area::within_user_reach;
using s_sender = station_area::s_users_writer;

s_sender sender_of(station_server& server, const station_session& session)
{
    return station_area::users_writer_of(server, session);
}

// Why one changed value may not be stored; empty when it may.
QString value_problem(station_server& server, const s_sender& sender, const zv_string& target,
                      const QString& key, const QString& value)
{
    // List keys are settled entirely inside this branch, which returns on every path. They must
    // come before the tag character test below, because their items are themselves written in tags
    // and would be refused there. They also have their own length limit, station_max_plain_value
    // instead of station_max_user_field.
    if (!station_user_list_tag(key).isEmpty()) {
        if (const QString long_value = station_length_problem(key, value, station_max_plain_value);
            !long_value.isEmpty())
            return long_value;
        if (!station_plain_items(value, station_user_list_tag(key)))
            return "The " + key + " is not a list of plain items.";
        if (key == "user_groups")
            return station_area::group_list_problem(server, sender.user, value);
        if (key == "linked_content")
            return station_area::content_list_problem(server, sender.user, value);
        return {};
    }
    if (station_holds_tag(value))
        return "The " + key + " holds a tag character.";
    if (const QString long_value = station_length_problem(key, value, station_max_user_field);
        !long_value.isEmpty())
        return long_value;
    if (key == "username") {
        if (zv_text_rules::seen_length(value) < min_name_length)
            return "A user name needs four characters.";
        const QString holder = server.database().user_by_username(value);
        // The name may already belong to the target itself, so sending a user's unchanged name
        // again is accepted; a holder with another zvid is a clash.
        if (!holder.isEmpty() && zv_string(holder).get_string("zvid") != target.get_string("zvid"))
            return "Another user has that user name.";
    }
    if (key == "password" && zv_text_rules::seen_length(value) < min_name_length)
        return "A password needs four characters.";
    if (key == "user_type") {
        bool number = false;
        const int type = value.toInt(&number);
        // The conversion is tested first: toInt gives 0 for text that is no number, and that 0
        // must not be judged as a type.
        if (!number || !within_user_reach(sender.type, type))
            return "That user type is out of this user's reach.";
        const int stored = int(target.get_int("user_type", 0));
        // Types 4 and above form one side, lower types the other. For a sender of type 4, moving a
        // stored 2 to 3 passes, since both comparisons are false, while 3 to 4 is refused, since
        // they differ. Senders of type 5 and above skip the test.
        if (sender.type < 5 && ((type >= 4) != (stored >= 4)))
            return "Only a super user moves a user between the staff and manager types.";
    }
    if (key == "status" || key == "extra_time") {
        bool number = false;
        const long long whole = value.toLongLong(&number);
        if (!number)
            return "The " + key + " is not a whole number.";
        // Both ends are allowed, so 0 passes and so does station_max_extra_time itself. A status
        // has no range here, just the need to be a whole number.
        if (key == "extra_time" && (whole < 0 || whole > station_max_extra_time))
            return "The extra_time is not one of 0 to " + QString::number(station_max_extra_time) +
                   " per cent.";
    }
    // Senders below type 4 cannot change the account at all, even to one that exists.
    if (key == "account_id" && (sender.type < 4 || server.database().record("accounts", value).isEmpty()))
        return "The account is unknown or out of this user's reach.";
    return {};
}

// Why a change of rights may not be stored (empty when it may); the rights that change go to pairs
// one by one. The rights editor sends the whole rights record, a dotted key one right.
QString rights_problem(const s_sender& sender, const zv_string& target, const QString& tag,
                       const QString& value, QStringList& pairs)
{
    // The user_details_r flag that blocks a sender from the detail fields blocks giving rights
    // too, whichever right is named.
    if (sender.type < 5 && flag(sender.user, "user_details_r"))
        return QStringLiteral("The sender may not change the edit_rs.");
    // Rights go only to users below the sender.
    if (sender.type < 5 && int(target.get_int("user_type", 0)) >= sender.type)
        return QStringLiteral("Rights are given only to users below the sender.");
    // Both forms of the tag are brought to one list of name and value pairs, so the loop below
    // treats a whole record and a single right alike.
    QList<QPair<QString, QString>> rights;
    if (const QString long_value = station_length_problem(tag, value, station_max_plain_value);
        !long_value.isEmpty())
        return long_value;
    if (tag == "edit_rs") {
        if (!station_rights_of(value, &rights))
            return QStringLiteral("The rights record is not a list of rights holding 0 or 1.");
    } else {
        // "edit_rs." is eight characters long, so "edit_rs.username_r" leaves "username_r".
        rights.append({tag.mid(8), value});
    }
    for (const auto& right : qAsConst(rights)) {
        // Only what changes is checked: a right the sender lacks may stay as another user gave it.
        const QString stored = target.get_int("edit_rs." + right.first, 0) == 1 ? "1" : "0";
        // A right missing from the stored record compares as "0", so a sent 0 for it adds no pair.
        // The skip applies to the whole record alone; a single dotted right is checked and passed
        // on even when it equals the stored one.
        if (tag == "edit_rs" && right.second == stored)
            continue;
        const QString problem = station_right_problem(sender.user, right.first, right.second);
        if (!problem.isEmpty())
            return problem;
        // Pairs may already hold earlier rights when a later one is refused. That does no harm,
        // because the caller then returns without storing any of them.
        pairs << "edit_rs." + right.first << right.second;
    }
    return {};
}

// Wraps the explanation in a single db_warning reply whose notify element names the users table.
QList<station_server::reply_frame> refused(const QString& explanation)
{
    return {{reply("db_warning", element("explanation", explanation) + element("notify", users_table))}};
}

QList<station_server::reply_frame> users_change(station_server& server, station_session& session,
                                                const station_fields& text)
{
    const s_sender sender = sender_of(server, session);
    if (!sender.refusal.isEmpty())
        return refused(sender.refusal);

    // One user's approved changes, waiting for the second pass; pairs alternates key and value,
    // the form change_fields takes.
    struct s_user_change
    {
        QString zvid;
        QStringList pairs;
    };
    QList<s_user_change> accepted;
    // Blocks are numbered from user0 without gaps, and the first missing number ends the reading:
    // with user0, user1 and user3 sent, user3 is not looked at.
    for (int i = 0; i < max_blocks; ++i) {
        const QString block_name = "user" + QString::number(i);
        if (!text.contains(block_name))
            break;
        const station_fields block = text.fields(block_name);
        s_user_change change;
        change.zvid = block.get_string("zvid");
        const zv_string target(server.database().record(users_table, change.zvid));
        // Existence is settled before the reach test, which compares the sender with the stored
        // record.
        if (target.is_empty())
            return refused("The station has no user " + change.zvid + ".");
        if (change.zvid == session.user_zvid)
            return refused("Nobody changes their own record on the users page.");
        if (!station_user_reaches(sender.user, target))
            return refused("This user is out of the sender's reach.");
        const station_fields data = block.fields("change_data");
        QSet<QString> seen;
        // change_list decides what changes and change_data supplies the values, so data under a
        // tag that is not listed is ignored.
        for (const QString& tag : items_of(block.get_string("change_list"), "tag")) {
            // A repeated tag would read the same value from change_data again, so the first
            // mention is enough and pairs gets the key once.
            if (seen.contains(tag))
                continue;
            seen.insert(tag);
            // User names and passwords are kept folded, as the log-on reads them.
            const QString given = data.get_string(tag);
            // Folding comes before the checks, so length and uniqueness are judged on the very
            // text that will be stored.
            const QString value = tag == "username"   ? station_folded_user_name(given)
                                  : tag == "password" ? station_folded_password(given)
                                                      : given;
            // Rights must branch off before the key table is consulted: a dotted key such as
            // edit_rs.username_r is not in it and would be refused as unknown. rights_problem adds
            // to pairs itself, hence the continue.
            if (tag == "edit_rs" || tag.startsWith("edit_rs.")) {
                const QString problem = rights_problem(sender, target, tag, value, change.pairs);
                if (!problem.isEmpty())
                    return refused(problem);
                continue;
            }
            if (!user_keys().contains(tag))
                return refused("A user has no key " + tag + ".");
            const QString blocking = user_keys().value(tag);
            // Type 5 and above pass regardless of their flags; for the others a flag of 1 on the
            // key's right refuses the whole command.
            if (sender.type < 5 && !blocking.isEmpty() && flag(sender.user, blocking))
                return refused("The sender may not change the " + tag + ".");
            const QString problem = value_problem(server, sender, target, tag, value);
            if (!problem.isEmpty())
                return refused(problem);
            change.pairs << tag << value;
        }
        accepted << change;
    }
    QList<station_change> changes;
    for (const s_user_change& change : qAsConst(accepted)) {
        // A block may be accepted with nothing to store, for example when a sent rights record
        // equals the stored one.
        if (change.pairs.isEmpty())
            continue;
        const station_change stored = server.database().change_fields(users_table, change.zvid, change.pairs);
        // A negative log number keeps the change out of the push, the history and the activity
        // notes.
        if (stored.log_num < 0)
            continue;
        changes << stored;
        // History takes the tags that change_fields returns, not the list the sender gave.
        station_note_history(sender.user, change.zvid, stored.tags);
        station_note_activity(sender.user.get_string("zvid"), "change_user");
    }
    // Called once after the loop, so the changes of all blocks travel together.
    station_area::push_later(server, users_table, changes);
    // The reply carries no count and is the same when no block led to a change.
    return {{reply("command_received")}};
}

const station_requests user_requests({{"editor_users_change", users_change}});

// Edits a copy of the settings and stores it in one step at the end. The three page switches are
// set regardless of their earlier value; the other settings are filled in where they are empty, so
// values from other fixtures stay.
void load_user_fixtures(station_database& database)
{
    zv_string settings(database.settings());
    for (const char* key :
         {"editor_pages.tutor_access.users_page", "editor_pages.learning_manager_access.users_page",
          "editor_pages.database_manager_access.users_page"})
        settings.set(QString::fromLatin1(key), QStringLiteral("1"));
    const QList<QPair<const char*, const char*>> defaults = {{"user_title", "Candidate"},
                                                             {"tutor_title", "Tutor"},
                                                             {"learning_manager_title", "Learning manager"},
                                                             {"database_manager_title", "Database manager"},
                                                             {"super_user_title", "Super user"},
                                                             {"date_format_long_day", "dddd d MMMM yyyy"},
                                                             {"date_format_long_no_day", "d MMMM yyyy hh:mm"},
                                                             {"date_format_short", "dd/MM/yyyy"},
                                                             {"date_format_time_only", "hh:mm"},
                                                             {"can_cancel", "4"},
                                                             {"can_resurrect", "4"},
                                                             {"results_display_type", "all"},
                                                             {"results_display_start_range", "20000101"},
                                                             {"results_display_end_range", "21000101"}};
    for (const auto& entry : defaults) {
        if (settings.get_string(QString::fromLatin1(entry.first)).isEmpty())
            settings.set(QString::fromLatin1(entry.first), QString::fromLatin1(entry.second));
    }
    // One template per type: what a new user of that type starts with.
    const QStringList template_keys = {"candidate_template", "tutor_template", "learning_manager_template",
                                       "database_manager_template", "super_user_template"};
    // Types count from 1 and the list from 0: type 3 takes entry 2, learning_manager_template, and
    // its template holds user_type 3.
    for (int type = 1; type <= template_keys.size(); ++type) {
        if (settings.get_string(template_keys.at(type - 1)).isEmpty())
            settings.set(template_keys.at(type - 1), "\n\t<status>1</status>\n\t<user_type>" +
                                                         QString::number(type) +
                                                         "</user_type>\n\t<extra_time>0</extra_time>\n");
    }
    // colour_0 alone decides for the pair: when it is empty, colour_1 is set as well, whatever it
    // held.
    if (settings.get_string("colour_0").isEmpty()) {
        settings.set("colour_0", element("label", "grey") + element("value", "a0a0a0"));
        settings.set("colour_1", element("label", "green") + element("value", "40a040"));
    }
    // Stores the whole settings text, so every set call has to come before it.
    database.put_record(settings_table, settings.m_text);
}

const station_fixtures user_fixtures(load_user_fixtures);

} // namespace
