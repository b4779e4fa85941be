// The stand-in station's results: a store of users' results, the requests that read, amend, cancel and
// reinstate them with the rights a station checks itself, and every accepted change pushed to every
// other client that may see the user. An amendment's outside call is recorded, never made.
#include "station_results.h"

#include "station_protocol.h"
#include "station_reach.h"
#include "station_rights.h"
#include "station_server.h"

#include "zv_string.h"
#include "zv_text_rules.h"

#include <QDateTime>
#include <QMap>
#include <QUuid>

#include <algorithm>

using namespace station_protocol;

namespace {

// The same table name serves the lookup in user_of and the reach test, so both speak of the same
// record.
const QString users_table = QStringLiteral("users");
// Stands between two records in the reply to a read, so a reader splits on it. It never follows
// the last record.
const QString result_separator = QStringLiteral("zv_2711_result_delim");
constexpr int min_explanation_length = 15;

struct results_state
{
    QMap<QString, QList<zv_string>> by_user; // results of each user, oldest first
    QStringList external_calls;              // the outside calls that amendments asked for
};

// The static is built on the first call, so code that runs during static initialization can use it
// too. There is one model per process, whatever station_server is passed around, and nothing here
// empties it.
results_state& state()
{
    static results_state model;
    return model;
}

// Local time as 14 digits, year first, so stamps compare as text in the order of the clock.
QString now_stamp()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
}

// An unknown id gives an empty record. The rights checks then read the default 0 from it, which
// grants nothing, and put_result uses the emptiness to turn the user down.
zv_string user_of(station_server& server, const QString& zvid)
{
    return zv_string(server.database().record(users_table, zvid));
}

// Names are copied at the time of the change, so a stored amender or canceller keeps the name the
// user had then.
QString person_of(const zv_string& user)
{
    return element("in_first_name", user.get_string("first_name")) +
           element("in_last_name", user.get_string("last_name")) +
           element("in_username", user.get_string("username"));
}

// Checked on texts a client sends before they are put between tags by element() or kept in a
// record, where a stray angle bracket could be read as part of a tag.
bool has_markup(const QString& text)
{
    return text.contains('<') || text.contains('>');
}

// Whether the session's user may read the target user's results: the users within its reach.
bool reaches(station_server& server, const station_session& session, const QString& target)
{
    const QString record = server.database().record(users_table, target);
    if (record.isEmpty())
        return false;
    // The viewer is built afresh from the stored record on each call, so a change to the session
    // user's rights or groups counts at once.
    const station_viewer viewer = station_viewer_of(server.database().record(users_table, session.user_zvid));
    return station_in_reach(viewer, users_table, record);
}

// Why the session's user may not change the target's results; empty when it may.
QString write_problem(station_server& server, const station_session& session, const QString& target)
{
    // The checks run from the sender's own state to the target, and the first that fails gives the
    // text. An unknown target has no record, so it is reported as out of reach.
    const zv_string sender = user_of(server, session.user_zvid);
    if (sender.get_int("edit_rs.read_only", 0) == 1)
        return "A read-only user changes no result.";
    if (target == session.user_zvid)
        return "Nobody changes their own results.";
    if (!reaches(server, session, target))
        return "That user is out of the sender's reach.";
    return {};
}

// A refused change: the reply of that command with success 0 and why.
QList<station_server::reply_frame> refusal(const QString& cmd, const QString& ruid, const QString& why)
{
    return {{reply(cmd, element("success", "0") + element("ruid", ruid) + element("explanation", why))}};
}

// The pointer leads into the stored list itself, so set() on it changes the store. It holds only
// until that user's list is changed, so use it before adding results. If a ruid occurs twice, the
// oldest entry is returned.
zv_string* find_result(const QString& user, const QString& ruid)
{
    auto found = state().by_user.find(user);
    if (found == state().by_user.end())
        return nullptr;
    for (zv_string& result : *found) {
        if (result.get_string("ruid") == ruid)
            return &result;
    }
    return nullptr;
}

// Every other session that may see the user hears the accepted change, after the sender's reply.
void push_to_others(station_server& server, const station_session& sender, const QString& user,
                    const QString& text)
{
    const QString sender_id = sender.id;
    // The lambda runs later, so it keeps copies of the id, user and text instead of the session
    // reference; the server is held by reference and must outlive it. Sessions and reach are read
    // when it runs, so a client that has lost sight of the user by then hears nothing.
    server.after_reply([&server, sender_id, user, text] {
        for (const station_session& session : server.sessions()) {
            if (session.id != sender_id && reaches(server, session, user))
                server.push_to(session.id, text);
        }
    });
}

QList<station_server::reply_frame> user_results(station_server& server, station_session& session,
                                                const station_fields& text)
{
    const QString zvid = text.get_string("zvid");
    // Users may always read their own results, though write_problem bars them from changing them.
    // For anyone else the reach decides.
    if (zvid != session.user_zvid && !reaches(server, session, zvid))
        return {{error_reply("That user's results are out of reach.")}};
    QStringList records;
    // value() gives an empty list for a user without results and adds no entry to the map. The
    // reply then holds the zvid alone.
    for (const zv_string& result : state().by_user.value(zvid))
        records << result.m_text;
    return {{reply("db_individual_results", element("zvid", zvid) + records.join(result_separator))}};
}

// Type 4 and above may amend outright, types 2 and 3 only with the flag set, and lower types
// never. A type 3 sender with the flag at 0 is refused, and so is a type 1 sender with it at 1.
bool may_amend(const zv_string& sender)
{
    const long long type = sender.get_int("user_type", 0);
    return type >= 4 || (type >= 2 && sender.get_int("edit_rs.can_amend_results", 0) != 0);
}

QList<station_server::reply_frame> amend(station_server& server, station_session& session,
                                         const station_fields& text)
{
    const QString user = text.get_string("user_id");
    const QString ruid = text.get_string("ruid");
    auto refuse = [&ruid](const QString& why) { return refusal("db_amend_result", ruid, why); };
    const zv_string sender = user_of(server, session.user_zvid);
    // From here each check runs only while problem is empty, so the first failure is the one
    // reported. Nothing is stored until all have passed.
    QString problem = write_problem(server, session, user);
    if (problem.isEmpty() && !may_amend(sender))
        problem = "The sender may not amend results.";
    // The lookup waits for the rights checks, so a sender without rights is not told whether the
    // ruid exists. Past the next check, an empty problem also means that result is not null.
    zv_string* result = problem.isEmpty() ? find_result(user, ruid) : nullptr;
    if (problem.isEmpty() && !result)
        problem = "That user has no such result.";
    const QString explanation = text.get_string("amender_explanation");
    if (problem.isEmpty() &&
        (zv_text_rules::seen_length(explanation) < min_explanation_length || has_markup(explanation)))
        problem = "An amendment needs an explanation of 15 characters, without tag characters.";
    // Stored texts hold no more than the users page's fields take.
    if (problem.isEmpty())
        problem = station_length_problem("amender_explanation", explanation, station_max_user_field);
    if (problem.isEmpty())
        problem = station_length_problem("percent_str_manual", text.get_string("percent_str_manual"),
                                         station_max_user_field);
    // Both values are optional, but one must be given. An empty one leaves the stored value as it
    // is.
    const QString percent = text.get_string("percent_int_manual");
    const QString level = text.get_string("pass_level_manual");
    bool ok = true;
    if (problem.isEmpty() && !percent.isEmpty()) {
        // The value counts hundredths of a percent: "7550" is 75.5 and passes, "10001" is above
        // the range, and "75.5" fails because toInt takes whole numbers only. The display text is
        // checked for tags only here, since it is stored only along with a percentage.
        const int value = percent.toInt(&ok);
        if (!ok || value < 0 || value > 10000 || has_markup(text.get_string("percent_str_manual")))
            problem = "The percentage is not one of 0 to 100.";
    }
    if (problem.isEmpty() && !level.isEmpty()) {
        const int value = level.toInt(&ok);
        if (!ok || value < 0 || value > 5)
            problem = "The pass level is not one of 0 to 5.";
    }
    if (problem.isEmpty() && percent.isEmpty() && level.isEmpty())
        problem = "The amendment changes nothing.";
    if (!problem.isEmpty())
        return refuse(problem);

    // The outside system is the content's business: the stand-in records the call and makes none. It
    // goes to the host and port that the content names for the candidate's role, never to ones the
    // request names, and only where the content asks for it.
    if (text.get_int("make_external_call", 0) == 1) {
        // All outside call checks come before the first set(), so a refusal here leaves the result
        // untouched as well.
        const QString call = text.get_string("external_amend_call");
        const zv_string content(server.database().record("content_records", result->get_string("cid")));
        static const QStringList roles = {QString(), "candidate_access.", "tutor_access.",
                                          "learning_manager_access."};
        // The type is that of the result's user, not of the sender, and indexes the list directly;
        // the empty first entry keeps the positions right. Type 2 reads
        // "tutor_access.external_host", while types 0 and 4 read plain "external_host".
        const long long type = user_of(server, user).get_int("user_type", 0);
        const QString role = type >= 1 && type <= 3 ? roles.at(int(type)) : QString();
        const QString host = content.get_string(role + "external_host");
        const long long port = content.get_int(role + "external_port", 80);
        if (content.get_int(role + "external_amend", 0) != 1 || host.isEmpty())
            return refuse("The content of this result makes no outside call.");
        // A request may leave host and port out. If it names them, they must equal the content's,
        // where a missing port counts as 80.
        if ((text.contains("external_host") && text.get_string("external_host") != host) ||
            (text.contains("external_port") && text.get_int("external_port", -1) != port))
            return refuse("An outside call goes only to the host and port that the content names.");
        // Refusing control characters keeps line breaks out, which the external_calls control
        // relies on to print one call a line.
        if (call.size() > 1000 || std::any_of(call.cbegin(), call.cend(),
                                              [](QChar c) { return c.category() == QChar::Other_Control; }))
            return refuse("The outside call is not one line of at most 1,000 characters.");
        // Nothing after this point can refuse, so a recorded call always belongs to an accepted
        // amendment.
        state().external_calls << host + ":" + QString::number(port) + " " + call;
    }
    // Gathers only the fields that this request sets, so the reply and the push don't mention a
    // value that stayed the same.
    QString changed;
    if (!percent.isEmpty()) {
        result->set("percent_int_manual", percent);
        result->set("percent_str_manual", text.get_string("percent_str_manual"));
        changed += element("percent_int_manual", percent) +
                   element("percent_str_manual", text.get_string("percent_str_manual"));
    }
    if (!level.isEmpty()) {
        result->set("pass_level_manual", level);
        changed += element("pass_level_manual", level);
    }
    // Taken once, so the stored date and the one sent to clients are equal.
    const QString date = now_stamp();
    result->set("amender", person_of(sender));
    result->set("amender_explanation", explanation);
    result->set("amended_date", date);
    const QString answer = reply("db_amend_result", element("success", "1") + element("ruid", ruid) +
                                                        changed + element("amender", person_of(sender)) +
                                                        element("amender_explanation", explanation) +
                                                        element("amended_date", date));
    // The others get the very text of the sender's reply, built after the store was changed.
    push_to_others(server, session, user, answer);
    return {{answer}};
}

bool may_cancel(station_server& server, const zv_string& sender, bool cancel)
{
    const long long type = sender.get_int("user_type", 0);
    if (type >= 4)
        return true;
    // The setting names the lowest type allowed, separately for cancelling and reinstating. With a
    // threshold of 3, type 3 may and type 2 may not; without the setting it is 4, which leaves
    // types 2 and 3 out. Type 1 stays out even with a threshold of 1.
    const long long threshold =
        station_fields(server.database().settings()).get_int(cancel ? "can_cancel" : "can_resurrect", 4);
    return type >= 2 && threshold <= type;
}

QList<station_server::reply_frame> cancel_resurrect(station_server& server, station_session& session,
                                                    const station_fields& text)
{
    const QString user = text.get_string("uzvid");
    const QString ruid = text.get_string("ruid");
    // Only "1" cancels; any other action, or none, is taken as a reinstatement.
    const bool cancel = text.get_string("action") == "1";
    auto refuse = [&ruid](const QString& why) { return refusal("db_cancel_resurrect_result", ruid, why); };
    const zv_string sender = user_of(server, session.user_zvid);
    QString problem = write_problem(server, session, user);
    if (problem.isEmpty() && !may_cancel(server, sender, cancel))
        problem = cancel ? "The sender may not cancel results." : "The sender may not reinstate results.";
    zv_string* result = problem.isEmpty() ? find_result(user, ruid) : nullptr;
    if (problem.isEmpty() && !result)
        problem = "That user has no such result.";
    const QString explanation = text.get_string("explanation");
    // The least length holds for a cancellation only. A reinstatement may come without an
    // explanation, but tag characters are refused in both.
    if (problem.isEmpty() && (has_markup(explanation) ||
                              (cancel && zv_text_rules::seen_length(explanation) < min_explanation_length)))
        problem = "A cancellation needs an explanation of 15 characters, without tag characters.";
    if (problem.isEmpty())
        problem = station_length_problem("explanation", explanation, station_max_user_field);
    // Refuses a change to the state the result already has: cancelling with "cancelled" at 1, or
    // reinstating with it at 0 or absent. The result pointer is read only if problem is empty,
    // when it can't be null.
    if (problem.isEmpty() && cancel == (result->get_int("cancelled", 0) != 0))
        problem = cancel ? "The result is cancelled already." : "The result is not cancelled.";
    if (!problem.isEmpty())
        return refuse(problem);

    const QString date = now_stamp();
    result->set("cancelled", cancel ? "1" : "0");
    // A reinstatement empties the stored explanation, while the date and canceller below are
    // overwritten with those of the reinstatement.
    result->set("cancel_explanation", cancel ? explanation : QString());
    result->set("cancel_date", date);
    result->set("canceller", person_of(sender));
    const QString answer =
        reply("db_cancel_resurrect_result",
              element("success", "1") + element("ruid", ruid) + element("action", cancel ? "1" : "0") +
                  element("explanation", explanation) + element("cancel_date", date) +
                  element("canceller", person_of(sender)));
    push_to_others(server, session, user, answer);
    return {{answer}};
}

// The keys are the commands as clients send them; the replies carry other names, such as
// "db_amend_result" for "amend_result".
const station_requests result_requests({{"editor_get_user_results", user_results},
                                        {"amend_result", amend},
                                        {"cancel_resurrect_result", cancel_resurrect}});

// Lets a control clear ok and return its message in a single return statement.
QString fail(bool& ok, const QString& why)
{
    ok = false;
    return why;
}

// put_result <user zvid> <record>: stores a result of a known user (a new "ruid" when it has none);
// the result's ruid.
QString put_result(station_server& server, const QStringList& words, bool& ok)
{
    // The first word is not read here; the user and the record are the second and third, so the
    // record has to arrive as one word.
    if (words.size() != 3 || user_of(server, words.at(1)).is_empty())
        return fail(ok, "put_result <user zvid> <record>, for a known user");
    zv_string record(words.at(2));
    if (record.get_string("ruid").isEmpty())
        record.set("ruid", "r-" + QUuid::createUuid().toString(QUuid::WithoutBraces));
    const QString ruid = record.get_string("ruid");
    // operator[] creates the list for a user's first result. The user was checked above, so no
    // entry arises for an unknown one.
    QList<zv_string>& results = state().by_user[words.at(1)];
    for (zv_string& stored : results) {
        if (stored.get_string("ruid") == ruid) {
            // A known ruid is replaced in place, so the result keeps its position in the
            // oldest-first order and a repeated call adds no duplicate.
            stored = record;
            return ruid;
        }
    }
    results << record;
    return ruid;
}

// result <user zvid> <ruid>: the stored record.
QString stored_result(station_server&, const QStringList& words, bool& ok)
{
    if (words.size() != 3)
        return fail(ok, "result <user zvid> <ruid>");
    const zv_string* result = find_result(words.at(1), words.at(2));
    return result ? result->m_text : fail(ok, "no such result");
}

// external_calls: the outside calls that amendments asked for, one a line.
QString external_calls(station_server&, const QStringList&, bool&)
{
    return state().external_calls.join('\n');
}

const station_controls result_controls({{"put_result", put_result},
                                        {"result", stored_result},
                                        {"external_calls", external_calls}});

} // namespace

// Turns an exam's record into a finished result at the end of its user's list. It only stores: no
// right is checked and no client is told, so both are left to the caller.
void station_results_force_finished(station_server& server, const zv_string& exam, const zv_string& finisher)
{
    Q_UNUSED(server)
    zv_string result;
    result.set("ruid", exam.get_string("ruid"));
    result.set("cid", exam.get_string("cid"));
    result.set("start_time", exam.get_string("start_time"));
    result.set("end_time", now_stamp());
    // Whole percents become hundredths, the unit that amend checks: a c_percent of "85" gives 8500
    // here and "85.00" as the text below.
    result.set("percent_int", exam.get_string("c_percent").toInt() * 100);
    result.set("percent_str", exam.get_string("c_percent") + ".00");
    result.set("pass_level", "0");
    result.set("finish_type", "3");
    result.set("timed_out", "1");
    result.set("force_finish", element("ff_first_name", finisher.get_string("first_name")) +
                                   element("ff_last_name", finisher.get_string("last_name")) +
                                   element("ff_time", now_stamp()));
    state().by_user[exam.get_string("zvid")] << result;
}

// This is the live store, not a copy, so later changes show through the reference. Copy the map to
// compare the state before and after a request.
const QMap<QString, QList<zv_string>>& station_results_by_user()
{
    return state().by_user;
}

void station_results_add(const QString& user, const zv_string& record)
{
    // Appends without looking for the same ruid, unlike put_result. The caller keeps ruids
    // distinct within a user, as find_result stops at the first match.
    state().by_user[user] << record;
}
