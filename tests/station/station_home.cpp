// The home page's side of the stand-in station: a small model of live and paused exams driven by
// control commands, the force, throw-off and refusal-message commands with the rights a station
// checks, and the status information built from the real sessions, servers and bans.
#include "station_protocol.h"
#include "station_reach.h"
#include "station_results.h"
#include "station_rights.h"
#include "station_server.h"
#include "zv_string.h"

#include <QDateTime>
#include <QMap>
#include <QTcpSocket>
#include <QUuid>

using namespace station_protocol;

namespace {

const QString own_server_id = QStringLiteral("S1");
const QString stamp_format = QStringLiteral("yyyyMMddhhmmss");

// One server as the status information lists it. Without timed, its mean, max and min are not sent
// at all.
struct home_server
{
    QString id;
    bool timed = true;
    int mean = 1;
    int max = 1;
    int min = 1;
};

struct home_ban
{
    QString ip;
    QDateTime time;
};

// The model that requests and control commands share. A candidate's exam is in live or in paused,
// not in both: starting one removes the paused entry, and pausing takes it out of live. The own
// server is the first of servers, a place status_for relies on.
struct home_state
{
    QMap<QString, zv_string> live; // by the candidate's zvid
    QMap<QString, zv_string> paused;
    QList<home_ban> bans;
    QHash<QString, QString> reject_messages; // by server id
    QList<home_server> servers{home_server{own_server_id}};
    int guests = 0;
};

home_state& state()
{
    // Built at the first call and kept for the whole process, so every server object in it would
    // share these exams.
    static home_state model;
    return model;
}

QString now_stamp()
{
    return QDateTime::currentDateTime().toString(stamp_format);
}

zv_string user_of(station_server& server, const QString& zvid)
{
    return zv_string(server.database().record("users", zvid));
}

// A session's user may see a record of that account: managers and super users see every account. The
// user's record as it stands decides, not the account it logged on in.
bool may_see(station_server& server, const station_session& session, const QString& account_id)
{
    const zv_string user = user_of(server, session.user_zvid);
    // A user_type of 4 or 5 passes for any account; a user of type 3 in account A sees the exams
    // of A only.
    return user.get_int("user_type", 0) >= 4 || user.get_string("account_id") == account_id;
}

void push_seen(station_server& server, const QString& account_id, const QString& text)
{
    // The text is the same for all who get it, so it must hold nothing that depends on the viewer.
    // Exams are filtered by account here, while log-ons go through push_to_viewers_of, which asks
    // for the user's reach.
    for (const station_session& session : server.sessions()) {
        if (may_see(server, session, account_id))
            server.push_to(session.id, text);
    }
}

// Declared ahead because push_status needs it before its helpers are defined.
QString status_for(station_server& server, const station_session& viewer);

// The counts that a restricted view shows instead of the exams themselves.
QString live_number()
{
    // Counts at the moment of the call, so an exam that ends must leave the map before the message
    // is built. With two live exams and one finishing, the clients are then told 1.
    return element("live_number", QString::number(state().live.size()));
}

QString paused_number()
{
    return element("paused_number", QString::number(state().paused.size()));
}

void push_status(station_server& server)
{
    // Built anew for each session, since the users and servers listed depend on who looks.
    for (const station_session& session : server.sessions())
        server.push_to(session.id, status_for(server, session));
}

zv_string new_exam(station_server& server, const QString& zvid, const QString& exam_name)
{
    const zv_string user = user_of(server, zvid);
    const QString account_id = user.get_string("account_id");
    const zv_string account(server.database().record("accounts", account_id));
    // The names of the user and the account are copied in, so an exam under way keeps them when
    // the records change. Each call makes a new ruid, also for a candidate who had an exam before.
    return zv_string(
        element("zvid", zvid) + element("ruid", "r-" + QUuid::createUuid().toString(QUuid::Id128)) +
        element("udn", user.get_string("first_name") + " " + user.get_string("last_name")) +
        element("account_id", account_id) + element("account_name", account.get_string("name")) +
        element("start_time", now_stamp()) + element("exam_name", exam_name) + element("exam_status", "1") +
        element("logged_in", "1") + element("last_contact", now_stamp()) + element("progress", "0.0%") +
        element("c_percent", "0"));
}

void push_update(station_server& server, const zv_string& exam)
{
    push_seen(server, exam.get_string("account_id"),
              reply("live_result_summary_update", exam.m_text + live_number()));
}

QString pause_text(const QString& cmd, const zv_string& exam)
{
    // The exam goes inside paused_data as a whole, because its own zvid and udn would otherwise
    // stand beside the outer ones as repeated keys.
    return reply(cmd, element("zvid", exam.get_string("zvid")) + element("udn", exam.get_string("udn")) +
                          element("paused_data", exam.m_text) + paused_number());
}

// Moves a live exam to the paused ones and tells everyone who may see it.
void pause(station_server& server, const QString& zvid, const QString& cmd)
{
    // The exam must be live: take() on a missing key would give an empty one and file it as
    // paused. Both callers check this first.
    zv_string exam = state().live.take(zvid);
    exam.set("exam_status", "2");
    // Comes before the push, since pause_text counts the paused exams and this one has to be among
    // them.
    state().paused.insert(zvid, exam);
    push_seen(server, exam.get_string("account_id"), pause_text(cmd, exam));
}

QString user_element(station_server& server, const zv_string& user, const QString& exam_name,
                     const QString& ip)
{
    // Settings and account are read at each call, so a change to either shows in the next status
    // sent.
    const station_fields settings(server.database().settings());
    const zv_string account(server.database().record("accounts", user.get_string("account_id")));
    return element("user", element("zvid", user.get_string("zvid")) +
                               element("user_type", user.get_string("user_type")) +
                               element("first_name", user.get_string("first_name")) +
                               element("last_name", user.get_string("last_name")) +
                               element("service_name", settings.get_string("service_name")) +
                               element("db_name", server.database().db_name()) +
                               element("account_id", user.get_string("account_id")) +
                               element("account_name", account.get_string("name")) +
                               element("host_name", server.listen_address()) +
                               element("exam_name", exam_name) + element("agent", "1") +
                               element("platform", "1") + element("ip", ip) +
                               element("user_inactivity", "0"));
}

QString server_element(station_server& server, const home_server& entry, bool own)
{
    const station_fields settings(server.database().settings());
    // The model's exams all run on the own server; any other server reports 0 live users.
    QString text = element("server_id", entry.id) +
                   element("number_of_live_users", QString::number(own ? state().live.size() : 0));
    if (own)
        text += element("database", element("service_name", settings.get_string("service_name")) +
                                        element("db_type", settings.get_string("db_type")) +
                                        element("host_name", server.listen_address()) +
                                        element("last_error", ""));
    // A server for which no message was set sends an empty one.
    text += element("controller", element("number_of_errors", "0") +
                                      element("no_new_log_ons_msg", state().reject_messages.value(entry.id)));
    if (entry.timed)
        text += element("mean", QString::number(entry.mean)) + element("max", QString::number(entry.max)) +
                element("min", QString::number(entry.min));
    // Bans are kept for the station as a whole and listed under the own server, one element each.
    if (own) {
        for (const home_ban& ban : qAsConst(state().bans))
            text +=
                element("banned", element("ip", ban.ip) + element("time", ban.time.toString(stamp_format)));
    }
    return element("server_info", text);
}

// Whether the viewer may see that a user is logged on: the users within the viewer's reach.
bool sees_user(station_server& server, const station_session& viewer, const QString& zvid)
{
    // Both records are fetched for every check, so a change of the viewer's rights or the user's
    // account counts from the next push on.
    station_viewer reach = station_viewer_of(server.database().record("users", viewer.user_zvid));
    reach.zvid = viewer.user_zvid;
    return station_in_reach(reach, "users", server.database().record("users", zvid));
}

// A user's log-on or log-off reaches the sessions that may see the user.
void push_to_viewers_of(station_server& server, const QString& zvid, const QString& text)
{
    for (const station_session& session : server.sessions()) {
        // Asked per session, as two sessions may have different reach. The message is the same for
        // each that passes.
        if (sees_user(server, session, zvid))
            server.push_to(session.id, text);
    }
}

QString status_for(station_server& server, const station_session& viewer)
{
    const long long viewer_type = user_of(server, viewer.user_zvid).get_int("user_type", 0);
    QString users;
    // Shared by both loops below, so a user appears once whether they have two sessions or a
    // session and a live exam.
    QStringList listed;
    for (const station_session& session : server.sessions()) {
        if (listed.contains(session.user_zvid) || !sees_user(server, viewer, session.user_zvid))
            continue;
        listed << session.user_zvid;
        // A session may have no socket, and then the address is sent empty.
        const QString ip = session.socket ? session.socket->peerAddress().toString() : QString();
        users += user_element(server, user_of(server, session.user_zvid), QString(), ip);
    }
    for (const zv_string& exam : qAsConst(state().live)) {
        const QString zvid = exam.get_string("zvid");
        // Adds candidates who are logged on in the model but have no session of their own. One who
        // has a session was listed above, without an exam name. The viewer needs both the exam's
        // account and the user within reach.
        if (listed.contains(zvid) || exam.get_int("logged_in", 0) != 1 ||
            !may_see(server, viewer, exam.get_string("account_id")) || !sees_user(server, viewer, zvid))
            continue;
        listed << zvid;
        users += user_element(server, user_of(server, zvid), exam.get_string("exam_name"), "127.0.0.1");
    }
    // Guests have no zvid and are shown to every viewer; a count of 2 gives "Guest 1" and "Guest
    // 2".
    for (int i = 0; i < state().guests; ++i)
        users += element("user", element("user_type", "0") + element("first_name", "Guest") +
                                     element("last_name", QString::number(i + 1)));
    // The number covers all live exams, also those this viewer does not find in the list that
    // follows.
    QString text = element("number_of_live_users", QString::number(state().live.size())) + users;
    // Servers, their errors and the bans are for super users.
    if (viewer_type == 5) {
        // Index 0 is the own server, which alone gets the database, live count and ban details.
        for (int i = 0; i < state().servers.size(); ++i)
            text += server_element(server, state().servers.at(i), i == 0);
    }
    // Counts sessions, not people: one user logged on twice makes 2 here and one entry in the
    // list.
    text += element("logged_on_users", QString::number(server.sessions().size())) +
            element("server_time", now_stamp()) + server.setting("status_extra");
    return reply("status_information", text);
}

QList<station_server::reply_frame> refused(const QString& why)
{
    return {{error_reply(why)}};
}

QList<station_server::reply_frame> force(station_server& server, station_session& session,
                                         const station_fields& text, bool finish)
{
    const zv_string user = user_of(server, session.user_zvid);
    const long long type = user.get_int("user_type", 0);
    // The setting can raise the level but not lower it below 2. Unset, 0 and 1 all give 2, while 4
    // leaves the forcing to types 4 and 5.
    const long long level =
        qMax(2LL, station_fields(server.database().settings()).get_int("can_force_finish", 0));
    const QString zvid = text.get_string("zvid");
    const bool live = state().live.contains(zvid);
    const bool paused = state().paused.contains(zvid);
    // Rights are checked before the exam is looked at, so a user without them gets the same answer
    // whether or not it exists.
    if (type < level || user.get_int("edit_rs.read_only", 0) == 1)
        return refused("You may not force an exam to pause or to finish.");
    if (zvid == session.user_zvid)
        return refused("You may not force your own exam.");
    // Only a live exam can be paused, but a paused one can still be finished.
    if (!live && !(finish && paused))
        return refused("There is no such exam in progress.");
    // A copy, because the entry is removed from its map below while the account and results still
    // need it.
    const zv_string exam = live ? state().live.value(zvid) : state().paused.value(zvid);
    if (!may_see(server, session, exam.get_string("account_id")))
        return refused("The exam belongs to another account.");
    if (finish) {
        station_results_force_finished(server, exam, user);
        // Removed from both maps before the push, so the live number sent with it no longer counts
        // this exam.
        state().live.remove(zvid);
        state().paused.remove(zvid);
        push_seen(server, exam.get_string("account_id"),
                  reply("db_force_finish_ruid", element("zvid", zvid) + live_number()));
    } else {
        // Sends its own message, the paused counterpart of the one above.
        pause(server, zvid, "db_force_pause_ruid");
    }
    // Every client's live users count and list follow the exam out.
    push_status(server);
    return {{reply("command_received")}};
}

// A super user who may write: throwing users off and the refusal message are writes.
bool super_user(station_server& server, const station_session& session)
{
    const zv_string user = user_of(server, session.user_zvid);
    // Exactly type 5, where may_see already accepts 4; a read-only super user fails too.
    return user.get_int("user_type", 0) == 5 && !station_read_only(user);
}

QList<station_server::reply_frame> throw_off(station_server& server, station_session& session,
                                             const station_fields& text)
{
    if (!super_user(server, session))
        return refused("Only a super user who may write logs users off the station.");
    const QString zvid = text.get_string("zvid");
    // Ids are gathered first, so no session is ended while the list of sessions is being walked.
    // The asking session is left out, which lets a super user end their other sessions and stay
    // logged on.
    QStringList ended;
    for (const station_session& other : server.sessions()) {
        if (other.user_zvid == zvid && other.id != session.id)
            ended << other.id;
    }
    // A candidate may be in an exam without having a session, and can be thrown off all the same.
    const bool taking_exam = state().live.contains(zvid);
    if (ended.isEmpty() && !taking_exam)
        return refused("That user is not logged on.");
    for (const QString& id : qAsConst(ended))
        server.end_session(id, reply("log_off_accepted"));
    // The exam itself stays live and keeps its place in the count; only the candidate leaves the
    // list of users.
    if (taking_exam)
        state().live[zvid].set("logged_in", "0");
    const QString account_id = user_of(server, zvid).get_string("account_id");
    // Sent after the sessions have ended, so the user's own ended sessions are not among those
    // told.
    push_to_viewers_of(server, zvid,
                       reply("db_user_log_off", element("zvid", zvid) + element("account_id", account_id)));
    push_status(server);
    return {{reply("command_received")}};
}

QList<station_server::reply_frame> reject_message(station_server& server, station_session& session,
                                                  const station_fields& text)
{
    if (!super_user(server, session))
        return refused("Only a super user who may write sets a server's message.");
    const QString id = text.get_string("server_id");
    // Only servers of the model can have a message, so the hash holds no ids that the status would
    // never show.
    const bool known = std::any_of(state().servers.cbegin(), state().servers.cend(),
                                   [&id](const home_server& entry) { return entry.id == id; });
    if (!known)
        return refused("There is no server " + id + ".");
    const QString message = text.get_string("no_new_log_ons_msg");
    // The message is placed inside an element as it is, where a tag of its own would change the
    // structure of the status. A length of exactly the maximum is accepted.
    if (station_holds_tag(message) || message.size() > station_max_plain_value)
        return refused("A server's message is plain text.");
    state().reject_messages.insert(id, message);
    // Super users see the new message in their server list at once, without asking for the status.
    push_status(server);
    return {{reply("command_received")}};
}

// Asking for the status answers the asker alone. Pausing and finishing share one handler, told
// apart by its last argument.
const station_requests home_requests({
    {"send_status_info",
     [](station_server& server, station_session& session, const station_fields&) {
         return QList<station_server::reply_frame>{{status_for(server, session)}};
     }},
    {"force_pause", [](station_server& server, station_session& session,
                       const station_fields& text) { return force(server, session, text, false); }},
    {"force_finish", [](station_server& server, station_session& session,
                        const station_fields& text) { return force(server, session, text, true); }},
    {"throw_off_server", throw_off},
    {"set_server_reject_message", reject_message},
});

// The commands below write ok only through this, so on success it keeps the value the caller gave
// it. The text returned is the command's answer.
QString fail(bool& ok, const QString& why)
{
    ok = false;
    return why;
}

// exam_start <user zvid> <exam name>: the exam's ruid.
QString exam_start(station_server& server, const QStringList& words, bool& ok)
{
    if (words.size() != 3 || user_of(server, words.at(1)).is_empty())
        return fail(ok, "exam_start <user zvid> <exam name>, for a known user");
    const zv_string exam = new_exam(server, words.at(1), words.at(2));
    // A paused exam of the same user is given up, and the insert replaces a live one, so the
    // candidate has just the new exam.
    state().paused.remove(words.at(1));
    state().live.insert(words.at(1), exam);
    push_update(server, exam);
    return exam.get_string("ruid");
}

// exam_update <user zvid> <key> <value> ...: a status of 3 or more ends the exam.
QString exam_update(station_server& server, const QStringList& words, bool& ok)
{
    // The control word and the user, then whole pairs: 4 or 6 words are accepted, 5 would leave a
    // key without its value.
    if (words.size() < 4 || words.size() % 2 != 0 || !state().live.contains(words.at(1)))
        return fail(ok, "exam_update <live exam's user zvid> <key> <value> ...");
    zv_string& exam = state().live[words.at(1)];
    // Set before the pairs, so that a command can still give a last_contact of its own.
    exam.set("last_contact", now_stamp());
    for (int i = 2; i + 1 < words.size(); i += 2)
        exam.set(words.at(i), words.at(i + 1));
    // exam refers into the map, and the removal below destroys that entry; the push works from
    // this copy.
    const zv_string sent = exam;
    // An exam without a readable status counts as running. One that ends is taken out before the
    // push, which sends the live number.
    if (sent.get_int("exam_status", 1) >= 3)
        state().live.remove(words.at(1));
    push_update(server, sent);
    return {};
}

QString exam_pause(station_server& server, const QStringList& words, bool& ok)
{
    if (words.size() != 2 || !state().live.contains(words.at(1)))
        return fail(ok, "exam_pause <live exam's user zvid>");
    // Tells of a pause by the candidate, so the command differs from the forced one. The full
    // status is not pushed, unlike after a forced pause.
    pause(server, words.at(1), "db_user_pause");
    return {};
}

QString exam_finish(station_server& server, const QStringList& words, bool& ok)
{
    if (words.size() != 2)
        return fail(ok, "exam_finish <user zvid>");
    // The live exam is looked for first, then the paused one. When neither exists, take() gives an
    // empty exam, which the next check turns down.
    zv_string exam = state().live.contains(words.at(1)) ? state().live.take(words.at(1))
                                                        : state().paused.take(words.at(1));
    if (exam.is_empty())
        return fail(ok, "no exam of that user");
    // Clients get the same update message for a finished exam whether it was live or paused; the
    // status of 3 tells them that it is over.
    exam.set("exam_status", "3");
    push_update(server, exam);
    return {};
}

// exam_log <user zvid> on|off: the candidate's log-on state.
QString exam_log(station_server& server, const QStringList& words, bool& ok)
{
    if (words.size() != 3 || (words.at(2) != "on" && words.at(2) != "off"))
        return fail(ok, "exam_log <user zvid> on|off");
    const bool on = words.at(2) == "on";
    // The candidate's exam may be in either map. With no exam at all, the log-on or log-off is
    // still announced to those who may see the user.
    for (QMap<QString, zv_string>* exams : {&state().live, &state().paused}) {
        if (exams->contains(words.at(1)))
            (*exams)[words.at(1)].set("logged_in", on ? "1" : "0");
    }
    const QString account_id = user_of(server, words.at(1)).get_string("account_id");
    push_to_viewers_of(server, words.at(1),
                       reply(on ? "db_user_log_on" : "db_user_log_off",
                             element("zvid", words.at(1)) + element("account_id", account_id)));
    return {};
}

// ban <ip> <minutes ago>
QString ban(station_server&, const QStringList& words, bool& ok)
{
    if (words.size() != 3)
        return fail(ok, "ban <ip> <minutes ago>");
    // The minutes are taken off the present time: 5 puts the ban 300 seconds back. A word that is
    // no number reads as 0, a ban made just now.
    state().bans.append(
        {words.at(1), QDateTime::currentDateTime().addSecs(-60LL * words.at(2).toLongLong())});
    return {};
}

QString guests(station_server&, const QStringList& words, bool& ok)
{
    if (words.size() != 2)
        return fail(ok, "guests <count>");
    // Kept between 0 and 10000, since every status builds one element per guest: -3 gives 0, and
    // so does a word that is no number.
    state().guests = qBound(0, words.at(1).toInt(), 10000);
    return {};
}

// server <id> [<mean> <max> <min>]: another server of the station; without times it is the central one.
// The stand-in's own server is S1, whose times the same command sets.
QString add_server(station_server&, const QStringList& words, bool& ok)
{
    if (words.size() != 2 && words.size() != 5)
        return fail(ok, "server <id> [<mean> <max> <min>]");
    home_server entry{words.at(1)};
    // Two words make a server without times, five give all three of them; a part of the times is
    // refused above.
    entry.timed = words.size() == 5;
    if (entry.timed) {
        entry.mean = words.at(2).toInt();
        entry.max = words.at(3).toInt();
        entry.min = words.at(4).toInt();
    }
    // A known id is overwritten where it stands. That keeps S1 in first place, where status_for
    // takes it for the own server.
    for (home_server& known : state().servers) {
        if (known.id == entry.id) {
            known = entry;
            return {};
        }
    }
    state().servers.append(entry);
    return {};
}

// status: the status information to every logged-on client; the number of sessions.
QString status(station_server& server, const QStringList&, bool&)
{
    push_status(server);
    return QString::number(server.sessions().size());
}

const station_controls home_controls({
    {"exam_start", exam_start},
    {"exam_update", exam_update},
    {"exam_pause", exam_pause},
    {"exam_finish", exam_finish},
    {"exam_log", exam_log},
    {"ban", ban},
    {"guests", guests},
    {"server", add_server},
    {"status", status},
});

// The log-on reply's exam lists hold what the user may see.
const bool summaries_registered = [] {
    // The variable exists for its initialiser, which sets this function when the program's static
    // objects are built. The model is not touched until a log-on asks for the lists.
    station_server::exam_summaries() = [](station_server& server, const station_session& session,
                                          bool paused) {
        QString text;
        const QMap<QString, zv_string>& exams = paused ? state().paused : state().live;
        for (const zv_string& exam : exams) {
            // The same account rule as for pushes, so a client is given at log-on the exams whose
            // later updates it will receive.
            if (may_see(server, session, exam.get_string("account_id")))
                text += element(paused ? "paused_result_summary" : "live_result_summary", exam.m_text);
        }
        return text;
    };
    return true;
}();

} // namespace
