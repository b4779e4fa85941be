// The stand-in station's account requests: changes and creations of organisation accounts, with the
// rights a station checks itself, and the fixtures that the accounts page lives with.
#include "station_area.h"
#include "station_history.h"

#include "zv_string.h"
#include "zv_text_rules.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

using namespace station_protocol;
using namespace station_area;

namespace {

const QString accounts_table = QStringLiteral("accounts");

// Values under these keys may hold no < or >, and both request handlers store them with white
// space trimmed and collapsed.
const QStringList text_keys = {
    "name",      "id_number", "service_display_name",    "email_results_to", "email_filter", "address_1",
    "address_2", "address_3", "result_credits_log_entry"};
// Each of these must parse as a whole number of 0 or more, so an empty value is refused too.
const QStringList count_keys = {"maximum_users", "maximum_logged_on_users", "result_credits",
                                "payment_method"};
// These keys are stored exactly as sent. The logo cannot move to text_keys: its value is made of
// tags, which the tag character check would refuse.
const QStringList other_keys = {"status", "expiry", "logo_data", "fav_icon_name", "fav_icon_data"};

struct s_writer
{
    zv_string user;
    QString refusal; // why every write is refused; empty when writes may go on
};

// Looks up the session's user and settles the right to write once per request. The order decides
// which refusal is given: a missing record would otherwise count as type 0 and be refused for its
// type, and read_only stops a user of any type. Type 4 also needs the page setting at 1 and no
// cannot_edit_accounts, while a type above 4 skips both conditions.
s_writer writer_of(station_server& server, const station_session& session)
{
    s_writer writer;
    writer.user = zv_string(server.database().record("users", session.user_zvid));
    const int type = int(writer.user.get_int("user_type", 0));
    // With no setting stored, the default of 0 keeps type 4 users out.
    const station_fields settings(server.database().settings());
    if (writer.user.is_empty())
        writer.refusal = "The station does not know the user of this session.";
    else if (granted(writer.user, "read_only"))
        writer.refusal = "A read-only user changes nothing.";
    else if (type < 4)
        writer.refusal = "Only database managers and super users edit accounts.";
    else if (type == 4 && settings.get_int("editor_pages.database_manager_access.accounts_page", 0) != 1)
        writer.refusal = "Database managers do not use the accounts page.";
    else if (type == 4 && granted(writer.user, "cannot_edit_accounts"))
        writer.refusal = "This user may not edit accounts.";
    return writer;
}

bool whole_count(const QString& value)
{
    bool number = false;
    // The parse must stand left of the &&, because it sets the flag read on the right. A failed
    // parse returns 0, so "abc" passes the comparison and only the flag refuses it; "-1" parses
    // but fails the comparison.
    return value.toLongLong(&number) >= 0 && number;
}

// The one logo form the station's pages take: an image element of a known format and its Base64.
bool valid_logo(const QString& value)
{
    if (value.isEmpty())
        return true;
    // Compiled once and kept for later calls. The ending \z matches only at the very end, where $
    // would also accept a line break after the last tag. The Base64 part may be empty.
    static const QRegularExpression form(
        QStringLiteral("^<lhtml><img src=\"zv_account_logo\\.(png|jpg|gif)\" width=\"\\d+\" height=\"\\d+\" "
                       "border=\"0\"></lhtml><flogo_data>[A-Za-z0-9+/=]*</flogo_data>\\z"));
    return form.match(value).hasMatch();
}

// Why one value of an account may not be stored; empty when it may.
QString value_problem(const QString& key, const QString& value)
{
    // The images travel as Base64 and may be larger than a text.
    const bool image = key == "logo_data" || key == "fav_icon_data";
    // The length comes first, so the pattern checks further down only run on values within the
    // limit. An image gets the limit of a whole record, any other key that of a plain value.
    if (const QString long_value =
            station_length_problem(key, value, image ? station_max_record_value : station_max_plain_value);
        !long_value.isEmpty())
        return long_value;
    if (text_keys.contains(key) && (value.contains('<') || value.contains('>')))
        return "The " + key + " holds a tag character.";
    if (key == "name" && zv_text_rules::seen_length(value) < 2)
        return "An account's name needs two characters.";
    if (count_keys.contains(key) && !whole_count(value))
        return "The " + key + " is not a whole number of 0 or more.";
    // Unlike the counts, a status may be negative: "-1" passes, while an empty value does not.
    if (key == "status") {
        bool number = false;
        value.toLongLong(&number);
        if (!number)
            return "The status is not a whole number.";
    }
    // The value must be a real calendar day, not merely eight digits: "20230230" is refused, and
    // so is an empty expiry.
    if (key == "expiry" && !QDate::fromString(value, "yyyyMMdd").isValid())
        return "The expiry is not a date.";
    if (key == "logo_data" && !valid_logo(value))
        return "The logo is not of the station's form.";
    // An empty icon name passes, as empty icon data does below.
    if (key == "fav_icon_name" && !value.isEmpty() && !zv_text_rules::plain_file_name(value))
        return "The icon's name is not one plain file name.";
    if (key == "fav_icon_data" && !QRegularExpression("^[A-Za-z0-9+/=]*\\z").match(value).hasMatch())
        return "The icon's data is not Base64.";
    return {};
}

QList<station_server::reply_frame> refused(const QString& explanation)
{
    // The qualification is needed: the one-argument function of the same name in this namespace
    // hides the two-argument one from a plain call.
    return station_area::refused(explanation, accounts_table);
}

// The lower-case names of the stored accounts, by zvid.
QHash<QString, QString> stored_names(station_server& server)
{
    QHash<QString, QString> names;
    const station_table* table = server.database().table(accounts_table);
    if (!table)
        return names;
    for (const QString& record : table->rows) {
        // A row can be empty; without this skip it would enter the result as an account with
        // neither zvid nor name.
        if (record.isEmpty())
            continue;
        const zv_string account(record);
        // Callers must fold a new name in the same way before comparing, or "Alpha  One" and
        // "alpha one" would pass as two names.
        names.insert(account.get_string("zvid"), account.get_string("name").simplified().toLower());
    }
    return names;
}

// Works in two passes: the first checks every block it reads and collects the accepted changes,
// the second writes them. A refusal in any block therefore returns before anything is stored. The
// name maps follow the renames as they are accepted, so each block is judged against the names the
// blocks before it leave behind.
QList<station_server::reply_frame> accounts_change(station_server& server, station_session& session,
                                                   const station_fields& text)
{
    const s_writer writer = writer_of(server, session);
    if (!writer.refusal.isEmpty())
        return refused(writer.refusal);
    const QString own = writer.user.get_string("account_id");
    QHash<QString, QString> names = stored_names(server);
    // Who holds each name, so that a rename looks up its name once.
    QHash<QString, QSet<QString>> holders;
    // A set is kept per name because stored accounts may already share one.
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        holders[it.value()].insert(it.key());

    struct s_account_change
    {
        // A flat list in which each key is followed by its value, as change_fields is given it.
        QString zvid;
        QStringList pairs;
    };
    QList<s_account_change> accepted;
    for (int i = 0; i < max_blocks; ++i) {
        const QString block_name = "account" + QString::number(i);
        // Blocks are numbered from account0 without gaps; reading ends at the first missing
        // number, so with account0 and account2 only the first is used.
        if (!text.contains(block_name))
            break;
        const station_fields block = text.fields(block_name);
        s_account_change change;
        change.zvid = block.get_string("zvid");
        const zv_string stored(server.database().record(accounts_table, change.zvid));
        if (stored.is_empty())
            return refused("The station has no account " + change.zvid + ".");
        if (stored.get_int("special", 0) == 1)
            return refused("Special accounts are not changed.");
        const station_fields data = block.fields("change_data");
        // Only tags named in change_list are changed; a value in change_data that the list does
        // not name is ignored.
        for (const QString& tag : items_of(block.get_string("change_list"), "tag")) {
            if (!text_keys.contains(tag) && !count_keys.contains(tag) && !other_keys.contains(tag))
                return refused("An account has no key " + tag + ".");
            // Refused whatever the value is, even if it equals the stored status.
            if (tag == "status" && change.zvid == own)
                return refused("Nobody changes the status of the own account.");
            const QString value = data.get_string(tag);
            const QString problem = value_problem(tag, value);
            if (!problem.isEmpty())
                return refused(problem);
            const QString kept = text_keys.contains(tag) ? value.simplified() : value;
            if (tag == "name") {
                const QString lower = kept.toLower();
                const QSet<QString> holding = holders.value(lower);
                // An account may be the sole holder of its new name, so changing only the case,
                // "Alpha" to "ALPHA", passes. If A leaves "alpha" in block 0, B may take it in
                // block 1; a direct swap is refused, because B still holds its name when A asks
                // for it.
                if (!holding.isEmpty() && holding != QSet<QString>{change.zvid})
                    return refused("Another account has the name " + kept + ".");
                // The old name is released before the new one is taken, since in the other order a
                // rename to the same name would drop the holder altogether. The old name is read
                // from names, so that map is updated last.
                holders[names.value(change.zvid)].remove(change.zvid);
                holders[lower].insert(change.zvid);
                names.insert(change.zvid, lower);
            }
            change.pairs << tag << kept;
        }
        accepted << change;
    }
    QList<station_change> changes;
    for (const s_account_change& change : qAsConst(accepted)) {
        if (change.pairs.isEmpty())
            continue;
        const station_change stored =
            server.database().change_fields(accounts_table, change.zvid, change.pairs);
        // A change with a negative log_num gets no history entry and is not pushed.
        if (stored.log_num < 0)
            continue;
        // The history takes the tags that change_fields reports, not the ones the request listed.
        station_note_history(writer.user, change.zvid, stored.tags);
        changes << stored;
    }
    push_later(server, accounts_table, changes);
    return {{reply("command_received")}};
}

// Like a change, a creation is all or nothing as far as the checks go: the records are built and
// checked first, and stored only once no block has been refused.
QList<station_server::reply_frame> new_accounts(station_server& server, station_session& session,
                                                const station_fields& text)
{
    const s_writer writer = writer_of(server, session);
    if (!writer.refusal.isEmpty())
        return refused(writer.refusal);
    QSet<QString> names;
    // Iterating a QHash yields its values, here the folded names, not the zvids.
    for (const QString& name : stored_names(server))
        names.insert(name);
    QStringList records;
    // Blocks beyond max_blocks are passed over without a refusal; the counter in the reply tells
    // how many accounts were created.
    for (const QString& block_text : text.items("account").mid(0, max_blocks)) {
        const station_fields block(block_text);
        const QString zvid = "ac-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
        QString record = element("zvid", zvid);
        // Only these keys are taken from the block. The expiry and the three counts must be filled
        // in, as their checks refuse an empty value.
        for (const QString& key :
             {QStringLiteral("name"), QStringLiteral("id_number"), QStringLiteral("expiry"),
              QStringLiteral("maximum_users"), QStringLiteral("maximum_logged_on_users"),
              QStringLiteral("result_credits")}) {
            const QString value = block.get_string(key);
            const QString problem = value_problem(key, value);
            if (!problem.isEmpty())
                return refused(problem);
            record += element(key, text_keys.contains(key) ? value.simplified() : value);
        }
        const QString lower = block.get_string("name").simplified().toLower();
        if (names.contains(lower))
            return refused("An account named " + block.get_string("name") + " exists already.");
        // Adding the name at once makes a second block with the same name in this request fail as
        // well.
        names.insert(lower);
        // The station counts users and results itself; a new account starts active.
        record +=
            element("number_of_users", "0") + element("number_of_results", "0") + element("status", "1");
        records << record;
    }
    QList<station_change> changes;
    for (const QString& record : qAsConst(records)) {
        const station_change change = server.database().put_record(accounts_table, record);
        station_note_history(writer.user, change.zvid, {"create"});
        changes << change;
    }
    push_later(server, accounts_table, changes);
    return {{reply("db_accounts_created", element("account_counter", QString::number(changes.size())))}};
}

const station_requests account_requests({{"editor_accounts_change", accounts_change},
                                         {"editor_new_accounts", new_accounts}});

void load_account_fixtures(station_database& database)
{
    zv_string settings(database.settings());
    // Without this setting writer_of would refuse every type 4 user.
    settings.set("editor_pages.database_manager_access.accounts_page", QStringLiteral("1"));
    // A period that is already set stays as it is.
    if (settings.get_string("new_accounts_period").isEmpty())
        settings.set("new_accounts_period", QStringLiteral("30"));
    // The edits above are made on a local copy and reach the database only here.
    database.put_record(settings_table, settings.m_text);

    // Expiries around today's colour limits, computed at load.
    const QDate today = QDate::currentDate();
    // The expiry is counted from the day of loading, so the fixtures keep their distance to today
    // whenever the station starts: -1 is yesterday, and 39 and 40 are neighbouring days. The
    // number gives both the zvid and the id_number, such as ORG-20, so it must differ for each
    // account.
    auto account = [&](int number, const QString& name, int days) {
        database.put_record(accounts_table,
                            element("zvid", fixture_zvid("ac", number)) + element("name", name) +
                                element("id_number", "ORG-" + QString::number(number)) +
                                element("expiry", today.addDays(days).toString("yyyyMMdd")) +
                                element("maximum_users", "50") + element("maximum_logged_on_users", "10") +
                                element("result_credits", "500") + element("number_of_users", "3") +
                                element("number_of_results", "12") + element("status", "1"));
    };
    account(20, "Expired yesterday", -1);
    account(21, "Expires today", 0);
    account(22, "Expires in 39 days", 39);
    account(23, "Expires in 40 days", 40);
}

const station_fixtures account_fixtures(load_account_fixtures);

} // namespace
