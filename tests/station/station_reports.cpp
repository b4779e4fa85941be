// The stand-in station's reports: "report_request" answered from the results store with the rights a
// station checks itself (a refusal is a report not found), a deterministic generator of results, scripted
// replies for exact client tests, and the fixtures the analysis tests live with.
#include "station_area.h"
#include "station_report_figures.h"
#include "station_results.h"

#include <QDateTime>
#include <QHash>

#include <random>

using namespace station_protocol;
using namespace station_area;

namespace {

const QString users_table = QStringLiteral("users");
const QString content_table = QStringLiteral("content_records");
// Used when the settings hold no reports.rapid_retake_minutes. report_request multiplies it by 60,
// as rapid_retakes takes seconds: 10 becomes 600.
constexpr qint64 default_retake_minutes = 10;

// Replies given instead of computed ones, by folder, subject and suffix.
QHash<QString, QString>& scripts()
{
    // Built on first use and kept until the program ends, so a script set through script_report
    // answers every matching request until it is replaced or removed.
    static QHash<QString, QString> scripted;
    return scripted;
}

// Both script_report and report_request build their keys here, so the two sides must pass the same
// parts in the same order. An empty suffix still leaves its separator: folder "db" and subject
// "Database_Analysis" give "db|Database_Analysis|".
QString script_key(const QString& folder, const QString& subject, const QString& suffix)
{
    return folder + QLatin1Char('|') + subject + QLatin1Char('|') + suffix;
}

// For a content's account_id, which is a list of "a" items, unlike a user's bare one. The item
// any_account matches whatever account is given, even an empty one; otherwise an empty account
// matches nothing.
bool names_account(const QString& account_id, const QString& account)
{
    const QStringList accounts = items_of(account_id, QStringLiteral("a"));
    return accounts.contains(QStringLiteral("any_account")) ||
           (!account.isEmpty() && accounts.contains(account));
}

// How far one user's reports reach. scope_of fills it once for each request, and covers, users_in
// and results_in filter by it, so that figures from other accounts never enter the calculations.
struct s_scope
{
    qint64 type = 0;
    bool every_account = false;
    QString account; // below type 4: the own account; empty for a user of no account, who sees nothing
};

// Below type 4 a user's reports cover the own account only, whatever the request asks.
s_scope scope_of(const zv_string& user)
{
    s_scope scope;
    // A record without a user_type counts as type 0, which report_request refuses.
    scope.type = user.get_int(QStringLiteral("user_type"), 0);
    scope.every_account = scope.type >= 4;
    if (!scope.every_account)
        scope.account = user.get_string(QStringLiteral("account_id"));
    return scope;
}

// Whether the scope covers a record of that account_id (a user's bare zvid).
bool covers(const s_scope& scope, const QString& account_id)
{
    return scope.every_account || (!scope.account.isEmpty() && account_id == scope.account);
}

QList<zv_string> users_in(station_server& server, const s_scope& scope)
{
    QList<zv_string> users;
    // covers would turn down each user anyway in this case; leaving early only saves reading the
    // whole table.
    if (!scope.every_account && scope.account.isEmpty())
        return users;
    if (const station_table* table = server.database().table(users_table))
        for (const QString& row : table->rows) {
            if (row.isEmpty())
                continue;
            zv_string user(row);
            if (covers(scope, user.get_string(QStringLiteral("account_id"))))
                users << user;
        }
    return users;
}

// The stored results of the users in scope, of one content or (empty cid) of all.
QList<s_report_result> results_in(station_server& server, const s_scope& scope, const QString& cid)
{
    // The scope is tested on the user's account, looked up once per user, not on anything in the
    // result. A result whose user has no account_id is therefore seen only from type 4 up. The
    // results of one user stay next to each other in the list.
    QList<s_report_result> results;
    const auto& stored = station_results_by_user();
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        if (!covers(scope, zv_string(server.database().record(users_table, it.key()))
                               .get_string(QStringLiteral("account_id"))))
            continue;
        for (const zv_string& record : it.value())
            if (cid.isEmpty() || record.get_string(QStringLiteral("cid")) == cid)
                results << s_report_result{it.key(), record};
    }
    return results;
}

// Names the setting that holds the lowest user type allowed to see the report. An empty key means
// that no such setting applies, as for the plain results summary; the panel flag matters only when
// the folder is none of the three tested first.
QString threshold_key(const QString& folder, bool panel)
{
    if (folder == QLatin1String("questions"))
        return QStringLiteral("reports.show_question_analysis");
    if (folder == QLatin1String("security"))
        return QStringLiteral("reports.show_security_reports");
    if (folder == QLatin1String("db"))
        return QStringLiteral("reports.show_database_analysis");
    return panel ? QStringLiteral("reports.show_individual_links") : QString();
}

QList<station_server::reply_frame> report_request(station_server& server, station_session& session,
                                                  const station_fields& text)
{
    const QString folder = text.get_string(QStringLiteral("folder"));
    const QString subject = text.get_string(QStringLiteral("c_zvid"));
    const QString suffix = text.get_string(QStringLiteral("suffix"));
    const QString target = text.get_string(QStringLiteral("target"));
    // The reply's structure is the station's own: what it echoes is plain.
    for (const QString& value : {folder, subject, suffix, target}) {
        // These four values go into the reply as element text, so a tag inside one would change
        // the reply's structure. Such a request gets an error reply, not the found 0 of a refused
        // report.
        if (station_holds_tag(value) || value.size() > 1000)
            return {{error_reply(QStringLiteral("A report request names its report in plain words."))}};
    }
    // The subject is echoed, so a client can tell a late reply from the one it waits for.
    QString head = element(QStringLiteral("target"), target) + element(QStringLiteral("folder"), folder);
    if (!suffix.isEmpty())
        head += element(QStringLiteral("suffix"), suffix);
    head += element(QStringLiteral("c_zvid"), subject);
    // Holds head by reference, so head must be complete before the first call and must outlive the
    // lambda. rest is appended as it stands and has to be finished element markup already.
    auto answer = [&head](const QString& found, const QString& rest) {
        return QList<station_server::reply_frame>{{reply(
            QStringLiteral("ed_report_request"), head + element(QStringLiteral("found"), found) + rest)}};
    };
    const auto not_found = [&] { return answer(QStringLiteral("0"), QString()); };

    const zv_string user(server.database().record(users_table, session.user_zvid));
    const zv_string settings(server.database().settings());
    const s_scope scope = scope_of(user);
    // The order carries meaning: the position is versions * 4 + attempts, and panel / 4 and panel
    // % 4 take it apart again further down. Suffix "_1_2" is found at 6, which gives versions 1
    // (all) and attempts 2 (best). Reordering the list would swap the reports without any error.
    static const QStringList panel_ids = {"0_0", "0_1", "0_2", "0_3", "1_0", "1_1", "1_2", "1_3"};
    // Stays -1 for an empty or unknown suffix; a results request is then answered with the summary
    // and needs no panel threshold.
    const int panel = suffix.startsWith(QLatin1Char('_')) ? int(panel_ids.indexOf(suffix.mid(1))) : -1;
    const bool panel_report = folder == QLatin1String("results") && panel >= 0;
    const QString threshold = threshold_key(folder, panel_report);
    // Types 0 and 1 get no reports at all. Above that the setting decides: with a threshold of 3,
    // type 2 is refused and type 3 passes. A setting that is absent reads as 0 and lets type 2 and
    // up through.
    if (scope.type < 2 ||
        (!threshold.isEmpty() && station_fields(settings.m_text).get_int(threshold, 0) > scope.type) ||
        (folder == QLatin1String("db") && scope.type < 2))
        return not_found();

    // Passed to the report functions so that they can show names without knowing the database;
    // each call reads the user's record again.
    auto name_of = [&server](const QString& zvid) {
        const zv_string person(server.database().record(users_table, zvid));
        return person.get_string(QStringLiteral("first_name")) + QLatin1Char(' ') +
               person.get_string(QStringLiteral("last_name"));
    };
    auto content_name_of = [&server](const QString& zvid) {
        return zv_string(server.database().record(content_table, zvid)).get_string(QStringLiteral("name"));
    };

    const bool about_content = folder == QLatin1String("results") || folder == QLatin1String("questions");
    // Left empty for the security and db folders, whose subject is a report name and not a
    // content's zvid.
    const zv_string content(about_content ? server.database().record(content_table, subject) : QString());
    // Results and question reports cover exams, surveys and lessons only.
    const qint64 c_type = content.get_int(QStringLiteral("c_type"), -1);
    // The -1 given for an absent c_type falls outside 1 to 3, so a content without a type is
    // refused like an unknown one. Below type 4 the content must also name the user's account or
    // any_account.
    if (about_content &&
        (content.is_empty() || c_type < 1 || c_type > 3 ||
         (scope.type < 4 && !names_account(content.get_string(QStringLiteral("account_id")), scope.account))))
        return not_found();
    // A scripted reply stands in for the computed one, after the same rights.
    const auto scripted = scripts().constFind(script_key(folder, subject, suffix));
    // This lookup comes before the folders are told apart, so a script can also answer a folder or
    // subject that has no computed report.
    if (scripted != scripts().constEnd())
        return answer(QStringLiteral("1"), *scripted);

    if (about_content) {
        // Access to the content does not widen the scope: on a content open to any_account, a type
        // 2 user still gets figures from the own account's candidates only.
        const QList<s_report_result> results = results_in(server, scope, subject);
        if (folder == QLatin1String("questions"))
            return answer(QStringLiteral("1"), station_report_figures::question_analysis(content, results));
        if (panel_report)
            return answer(QStringLiteral("1"), element(QStringLiteral("report"),
                                                       station_report_figures::panel_report(
                                                           content, results, panel / 4, panel % 4, name_of)));
        return answer(QStringLiteral("1"), station_report_figures::summary(content, results, settings));
    }
    if (folder == QLatin1String("security")) {
        // An empty cid takes in the results of all contents. Here the users in scope set the
        // limit; the contents' own account lists are not consulted.
        const QList<s_report_result> results = results_in(server, scope, QString());
        if (subject == QLatin1String("Cancellations"))
            return answer(QStringLiteral("1"),
                          element(QStringLiteral("report"),
                                  station_report_figures::cancellations(results, name_of, content_name_of)));
        if (subject == QLatin1String("Rapid_Retakes"))
            return answer(QStringLiteral("1"),
                          element(QStringLiteral("report"),
                                  station_report_figures::rapid_retakes(
                                      results,
                                      settings.get_int(QStringLiteral("reports.rapid_retake_minutes"),
                                                       default_retake_minutes) *
                                          60,
                                      name_of, content_name_of)));
        return not_found();
    }
    if (folder == QLatin1String("db")) {
        const QList<zv_string> users = users_in(server, scope);
        const QList<s_report_result> results = results_in(server, scope, QString());
        // A set, so a user with three results is held once, while results.size() below counts all
        // three.
        QSet<QString> with_results;
        for (const s_report_result& result : results)
            with_results.insert(result.user);
        if (subject == QLatin1String("Database_Analysis")) {
            const station_table* contents = server.database().table(content_table);
            // Counts the contents the user may see: every non-empty row from type 4 up, otherwise
            // those naming the account or any_account. It stays 0 when there is no content table.
            qint64 count = 0;
            if (contents)
                for (const QString& row : contents->rows)
                    if (!row.isEmpty() &&
                        (scope.every_account ||
                         names_account(zv_string(row).get_string(QStringLiteral("account_id")),
                                       scope.account)))
                        ++count;
            return answer(QStringLiteral("1"),
                          element(QStringLiteral("report"), station_report_figures::database_analysis(
                                                                users, with_results, results.size(), count)));
        }
        if (subject == QLatin1String("Users_without_Results"))
            return answer(QStringLiteral("1"),
                          element(QStringLiteral("report"),
                                  station_report_figures::users_without_results(users, with_results)));
        return not_found();
    }
    return not_found();
}

// Ties the request name to its handler; report_request is not called by name anywhere else here.
const station_requests report_requests({{"report_request", report_request}});

// Lets a control refuse in one statement, with the reason as its answer. The controls below only
// ever set ok to false, so it has to be true when they are called.
QString fail(bool& ok, const QString& why)
{
    ok = false;
    return why;
}

// Writes the form that station_report_figures::stamp_time reads back, on a 24-hour clock: 9:00 on
// 1 March 2024 becomes "20240301090000".
QString stamp(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyyMMddhhmmss"));
}

// generate_results <cid> <n> <seed> [attempts]: n new candidates of the content's first account with
// that many attempts each (3 unless given), spread over the content's versions, ten questions a version
// of which each attempt sees about four in five; the same seed gives the same results. The number of
// results stored.
QString generate_results(station_server& server, const QStringList& words, bool& ok)
{
    // The first word is the control's own name, so four words are the three required arguments and
    // five add the attempts.
    if (words.size() < 4 || words.size() > 5)
        return fail(ok, "generate_results <cid> <n> <seed> [attempts]");
    const zv_string content(server.database().record(content_table, words.at(1)));
    // toInt gives 0 for text that is no number: such a count creates no users and stores nothing,
    // while such an attempts word is refused by the check below.
    const int count = words.at(2).toInt();
    const int attempts = words.size() == 5 ? words.at(4).toInt() : 3;
    if (content.is_empty() || count < 0 || attempts < 1)
        return fail(ok, "a known content, a count of 0 or more and at least one attempt");
    QString account =
        items_of(content.get_string(QStringLiteral("account_id")), QStringLiteral("a")).value(0);
    // any_account is a marker for contents and not an account a user can belong to, so the new
    // candidates then go to the first fixture account.
    if (account.isEmpty() || account == QLatin1String("any_account"))
        account = fixture_zvid("ac", 1);
    const QList<station_change> users = server.database().generate_users(count, account);
    server.push_changes(users_table, users);

    // The sequence of mt19937 is fixed by the C++ standard, and plain remainders are used because
    // the library's distributions may differ between implementations. Each draw moves the
    // generator on, so adding, dropping or reordering one changes all results after it for the
    // same seed.
    std::mt19937 random(words.at(3).toUInt());
    // Versions count from 0, so a current_version of 1 means two of them, 0 and 1. The lower bound
    // of 1 keeps the remainder taken below from dividing by zero.
    const qint64 versions = qMax<qint64>(1, content.get_int(QStringLiteral("current_version"), 0) + 1);
    const QDateTime base(QDate(2024, 3, 1), QTime(9, 0));
    qint64 stored = 0;
    for (int u = 0; u < users.size(); ++u) {
        // Candidates start 97 seconds apart: the third one (u = 2) begins at 09:03:14.
        QDateTime start = base.addSecs(qint64(u) * 97);
        for (int attempt = 0; attempt < attempts; ++attempt) {
            s_marked_attempt marked;
            // Built from the seed, the candidate's index and the attempt, as in "r-gen-7-0-2", so
            // another run with the same seed produces the same ids again.
            marked.ruid = QStringLiteral("r-gen-%1-%2-%3").arg(words.at(3)).arg(u).arg(attempt);
            marked.cid = words.at(1);
            marked.content_version = qint64(random() % quint64(versions));
            s_category_mark odd{QStringLiteral("Algebra &amp; Logic")};
            s_category_mark even{QStringLiteral("Geometry")};
            for (int q = 0; q < 10; ++q) {
                // The maxima repeat as 200, 300, 100 hundredths, that is 2, 3 and 1 marks.
                const qint64 available = (1 + (q + 1) % 3) * 100;
                // A whole number of marks from 0 up to and including the maximum: for 200 the
                // remainder is taken by 3 and gives 0, 100 or 200.
                const qint64 mark = qint64(random() % quint64(available / 100 + 1)) * 100;
                // Added before the question can be skipped, since screens are indexed by screen
                // number. Adding only the seen ones would shift every later index.
                marked.screens << s_screen_mark{available, 0, mark};
                if (random() % 5 == 0)
                    continue;
                marked.seen << q;
                // Only seen questions reach this point, so the category maxima cover just what the
                // attempt was shown, in line with the totals.
                s_category_mark& category = q % 2 == 0 ? odd : even;
                category.score += mark;
                category.max += available;
            }
            // The list takes copies, so it can be filled only once both sums are complete.
            marked.categories = {odd, even};
            // The result is written twice. This first pass serves only to get the percentage, on
            // which the pass level depends; the second, further down, includes the level and the
            // times.
            const qint64 percent = station_report_figures::hundredths(
                zv_string(station_report_figures::marked_result(marked)).get_string("percent_str"));
            // Compared in hundredths of a percent: "49.99" reads as 4999 and gives level 1,
            // "50.00" gives level 2 and "80.00" level 3.
            marked.pass_level = percent < 5000 ? 1 : percent < 8000 ? 2 : 3;
            // Between 10 and 59 minutes.
            const qint64 minutes = 10 + qint64(random() % 50);
            marked.start_time = stamp(start);
            const QDateTime end = start.addSecs(minutes * 60);
            marked.end_time = stamp(end);
            zv_string result(station_report_figures::marked_result(marked));
            // About one result in twenty is cancelled, dated a day after its end. The fields are
            // set on the written record because s_marked_attempt has none for them.
            if (random() % 20 == 0) {
                result.set("cancelled", "1");
                result.set("cancel_explanation", "Generated cancellation");
                result.set("cancel_date", stamp(end.addDays(1)));
            }
            station_results_add(users.at(u).zvid, result);
            ++stored;
            // Now and then a retake follows at once.
            start = random() % 10 == 0 ? end.addSecs(120) : end.addDays(1);
        }
    }
    return QString::number(stored);
}

// script_report <folder> <c_zvid> <suffix> <fields>: answers that request with found 1 and the fields as
// given (after the echoed head); a suffix "-" stands for none, empty fields end the script.
QString script_report(station_server&, const QStringList& words, bool& ok)
{
    // The control channel drops empty words: without fields the script ends.
    if (words.size() != 4 && words.size() != 5)
        return fail(ok, "script_report <folder> <c_zvid> <suffix> <fields>");
    // "-" keeps the suffix's place among the words, as an empty word would be dropped and the
    // fields would move into its position.
    const QString key =
        script_key(words.at(1), words.at(2), words.at(3) == QLatin1String("-") ? QString() : words.at(3));
    // value gives an empty string when there is no fifth word, so four words remove the script;
    // removing one that was never set does nothing.
    if (words.value(4).isEmpty())
        scripts().remove(key);
    else
        scripts().insert(key, words.at(4));
    return QString();
}

// The five candidates whose figures are checked by hand, on "Algebra check" of the active account.
void hand_checked_results(const QString& cid)
{
    struct s_hand
    {
        // 1 to 5; added to 40 it gives the number of the fixture user that report_fixtures
        // creates.
        int user;
        const char* ruid;
        // The content's current version is 1, so the single attempt on version 0 separates reports
        // on the current version from those on all versions.
        int version;
        const char* start;
        const char* end;
        int level;
        const char* answers; // q1, q2, q3 marks; "-" not seen
        bool cancelled;
    };
    // Each row brings a case of its own. User 3 starts again 61 seconds after finishing, across
    // midnight and the end of February, which is within the 10 minutes for a rapid retake; user 5
    // waits 90 minutes and is not. User 2 never saw the third question, user 4 is cancelled, and
    // the last attempt has no end.
    const s_hand hands[] = {
        {1, "r-hand-1", 1, "20240301100000", "20240301103000", 2, "321", false},
        {1, "r-hand-2", 1, "20240302100000", "20240302102000", 3, "432", false},
        {2, "r-hand-3", 1, "20240301110000", "20240301113000", 1, "12-", false},
        {3, "r-hand-4", 0, "20240229235000", "20240229235959", 2, "221", false},
        {3, "r-hand-5", 1, "20240301000100", "20240301002000", 3, "422", false},
        {4, "r-hand-6", 1, "20240301120000", "20240301124000", 1, "211", true},
        {5, "r-hand-7", 1, "20240301130000", "20240301133000", 3, "433", false},
        {5, "r-hand-8", 1, "20240301150000", "", 0, "000", false},
    };
    // Whole marks, 10 in all: "321" is 6 of 10. For "12-" the unseen question drops out of the
    // maximum too, leaving 3 of 7.
    const int maxima[] = {4, 3, 3};
    for (const s_hand& hand : hands) {
        s_marked_attempt marked;
        marked.ruid = QString::fromLatin1(hand.ruid);
        marked.cid = cid;
        marked.content_version = hand.version;
        marked.start_time = QString::fromLatin1(hand.start);
        marked.end_time = QString::fromLatin1(hand.end);
        marked.pass_level = hand.level;
        // The first two screens make a category, whose name is stored as typed text is.
        s_category_mark category{QStringLiteral("Algebra &amp; &lt;Logic&gt;")};
        for (int q = 0; q < 3; ++q) {
            const bool seen = hand.answers[q] != '-';
            // The digit character becomes hundredths: '3' gives 300. An unseen question keeps its
            // maximum and a score of 0 here, and counts for nothing because it is not added to
            // seen.
            marked.screens << s_screen_mark{maxima[q] * 100, 0, seen ? (hand.answers[q] - '0') * 100 : 0};
            if (!seen)
                continue;
            marked.seen << q;
            if (q < 2) {
                category.score += marked.screens.last().score;
                category.max += marked.screens.last().max;
            }
        }
        marked.categories << category;
        zv_string result(station_report_figures::marked_result(marked));
        // Never amended: a station keeps -1 for that.
        result.set("percent_int_manual", "-1");
        result.set("pass_level_manual", "-1");
        if (hand.cancelled) {
            result.set("cancelled", "2");
            result.set("cancel_explanation", "Left the room &lt;during&gt; the exam");
            result.set("cancel_date", "20240302090000");
        }
        // The reports find a result's account through the user's record, so users 41 to 45 must
        // exist for an account's own reports to include these results.
        station_results_add(fixture_zvid("u", 40 + hand.user), result);
    }
}

// report_fixtures: account B with its tutor, the report settings, an exam of account A with five
// candidates whose figures are checked by hand, an exam of 60 versions and an exam of account B.
QString report_fixtures(station_server& server, const QStringList& words, bool& ok)
{
    if (words.size() != 1)
        return fail(ok, "report_fixtures");
    station_database& database = server.database();
    QList<station_change> settings_changes;
    // The whole settings record is read, changed and put back, so settings not listed here keep
    // their values.
    zv_string settings(database.settings());
    // The thresholds differ on purpose of the rights: a type 2 user reaches question analyses and
    // panel reports, security reports need type 3 and database reports type 4.
    const char* const values[][2] = {{"reports.show_question_analysis", "2"},
                                     {"reports.show_security_reports", "3"},
                                     {"reports.show_database_analysis", "4"},
                                     {"reports.show_individual_links", "2"},
                                     {"reports.rapid_retake_minutes", "10"},
                                     {"colour_2.value", "d62728"},
                                     {"colour_3.value", "2ca02c"},
                                     {"colour_4.value", "1f77b4"}};
    for (const auto& setting : values)
        settings.set(QString::fromLatin1(setting[0]), QString::fromLatin1(setting[1]));
    settings_changes << database.put_record(QStringLiteral("settings"), settings.m_text);
    server.push_changes(QStringLiteral("settings"), settings_changes);

    const QString account_a = fixture_zvid("ac", 1);
    const QString account_b = fixture_zvid("ac", 4);
    QList<station_change> accounts;
    accounts << database.put_record(QStringLiteral("accounts"),
                                    element("zvid", account_b) + element("name", "Account B") +
                                        element("expiry", "20991231") + element("maximum_users", "1000") +
                                        element("maximum_logged_on_users", "100") +
                                        element("result_credits", "100000") + element("status", "1"));
    server.push_changes(QStringLiteral("accounts"), accounts);

    QList<station_change> users;
    // Adds to users by reference, so the changes are pushed only after the last call. The account
    // goes in bare here, whereas the content lambda below wraps it in an "a" item; covers and
    // names_account rely on that difference.
    auto user = [&](int number, const QString& username, int type, const QString& account) {
        users << database.put_record(
            users_table, element("zvid", fixture_zvid("u", number)) + element("username", username) +
                             element("password", username + "-pass") +
                             element("first_name", username.left(1).toUpper() + username.mid(1)) +
                             element("last_name", "Candidate") + element("account_id", account) +
                             element("studentno", "H" + QString::number(number)) + element("status", "1") +
                             element("user_type", QString::number(type)));
    };
    // Being below type 4 and in account B, this user gets found 0 for the two exams of account A
    // and can reach the account B exam.
    user(40, "tutor_b", 2, account_b);
    for (int hand = 1; hand <= 5; ++hand)
        user(40 + hand, "hand" + QString::number(hand), 1, account_a);
    server.push_changes(users_table, users);

    // The level numbers match the pass_level of the stored results, 1 to 3, and the colours 2 to 4
    // have their values among the settings written above.
    const QString levels = element(
        "pass_category", element("level_1", element("pass", "0") + element("colour", "2") +
                                                element("result_description", "Fail")) +
                             element("level_2", element("pass", "1") + element("colour", "3") +
                                                    element("result_description", "Pass")) +
                             element("level_3", element("pass", "1") + element("colour", "4") +
                                                    element("result_description", "Merit &amp; Honours")));
    QList<station_change> contents;
    // Every fixture content gets c_type 1, inside the 1 to 3 that results and question reports
    // accept, and the same three levels.
    auto content = [&](int number, const QString& name, const QString& account, int current_version) {
        contents << database.put_record(
            content_table, element("zvid", fixture_zvid("c", number)) + element("name", name) +
                               element("account_id", "<a>" + account + "</a>") + element("c_type", "1") +
                               element("status", "1") +
                               element("current_version", QString::number(current_version)) + levels);
    };
    content(40, "Algebra check", account_a, 1);
    // Current version 59 means versions 0 to 59, more than the fifty (version_0 to version_49) a
    // question analysis has fields for.
    content(41, "Sixty versions", account_a, 59);
    content(42, "Account B exam", account_b, 0);
    server.push_changes(content_table, contents);
    // Comes last, when the candidates and the content these results refer to are in place.
    hand_checked_results(fixture_zvid("c", 40));
    // The answer is the zvid of "Algebra check", ready to be used as the subject of a report
    // request.
    return fixture_zvid("c", 40);
}

// Ties each control word to its function; the same word arrives as the first of words, which is
// why the functions count it in their size checks.
const station_controls report_controls({{"generate_results", generate_results},
                                        {"script_report", script_report},
                                        {"report_fixtures", report_fixtures}});

} // namespace
