// The stand-in station's rights, proved from outside: every request word that the station answers, from
// every kind of user (read-only or not, of the own account or another), through plain-mode sessions of
// the test's own against the real station process. Each row says whether the station takes or
// refuses the request, what it stores, which watching clients hear of it, and every row checks that
// no password leaves the station in any reply or push.
#include "../common/zv_station_client.h"
#include "station_process.h"
#include "zv_string.h"

#include <QDir>
#include <QtTest>

#include <vector>

namespace {

// These numbers become account zvids through zv_fixture_zvid("ac", n), so they have to match the
// accounts the running station holds. init() adds account 5 itself; accounts 1, 3, 20 and 21 are
// used here as the station's own.
constexpr int k_account_a = 1;
constexpr int k_account_b = 3;         // the small account: one user logged on at a time
constexpr int k_account_c = 5;         // an active account of its own
// init() tests for this value and writes an empty account_id element, so 0 is not turned into a
// zvid.
constexpr int k_no_account = 0;        // a record without an account_id
// The two expiry accounts serve refuses_the_users_of_an_expired_account(): t_expired must fail at
// the log-on, while t_expiring must get in and then be refused once the test moves its account's
// expiry to yesterday.
constexpr int k_account_expired = 20;  // expired yesterday
constexpr int k_account_expiring = 21; // expires today

// A user record that init() writes into the station before each test function and each data row.
// The table below is the one place to add a user: the log-ons, the "%name%" placeholders and
// number_of() all read from it.
struct s_fixture_user
{
    // Becomes the zvid through zv_fixture_zvid("u", number). It has to be positive, because
    // number_of() returns 0 for an unknown name, and it must keep clear of the station's own users
    // (1 to 9) and of 130, which the stored-password test takes.
    int number;
    // Serves as user name, first name and, with "-pass" behind it, as password. Keep to lower-case
    // letters, digits and underscores: the pattern in resolved() matches nothing else between
    // percent signs, so another name could not be used as a placeholder.
    const char* name;
    // The user_type: 1 candidate, 2 tutor, 3 manager, 4 database manager, 5 super user. Many rows
    // turn on this order, since they show a sender refused when it writes a user of its own type
    // or above.
    int type;
    int account;
    // Raw elements appended behind user_type when init() builds the record, mostly an edit_rs with
    // the one right or restriction that sets this user apart from the plain user of the same type.
    // It goes in unescaped, so it has to be well nested.
    const char* extra;
};

// Users beside the station's own fixtures; passwords are the user name followed by "-pass".
const s_fixture_user fixture_users[] = {
    {101, "t_a", 2, k_account_a, ""},
    {102, "t_a_ro", 2, k_account_a, "<edit_rs><read_only>1</read_only></edit_rs>"},
    {103, "lm_a", 3, k_account_a, ""},
    {104, "lm_a_ro", 3, k_account_a, "<edit_rs><read_only>1</read_only></edit_rs>"},
    {105, "lm_a_dr", 3, k_account_a, "<edit_rs><user_details_r>1</user_details_r></edit_rs>"},
    {106, "lm_a_amend", 3, k_account_a, "<edit_rs><can_amend_results>1</can_amend_results></edit_rs>"},
    {107, "dm_ro", 4, k_account_a, "<edit_rs><read_only>1</read_only></edit_rs>"},
    {108, "su_ro", 5, k_account_a, "<edit_rs><read_only>1</read_only></edit_rs>"},
    {109, "lm_a_cc", 3, k_account_a, "<edit_rs><cannot_create_users>1</cannot_create_users></edit_rs>"},
    {110, "t_a_vh", 2, k_account_a, "<edit_rs><view_change_history>1</view_change_history></edit_rs>"},
    {111, "cand_a", 1, k_account_a,
     "<user_email_address>cand_a@example.org</user_email_address><edit_rs><read_only>0</read_only></"
     "edit_rs>"},
    {112, "cand_b", 1, k_account_b, "<user_email_address>cand_b@example.org</user_email_address>"},
    {113, "tut_b", 2, k_account_b, ""},
    {114, "tut_a2", 2, k_account_a, ""},
    {115, "dm_ce", 4, k_account_a, "<edit_rs><cannot_edit_content>1</cannot_edit_content></edit_rs>"},
    {116, "lm_none", 3, k_no_account, ""},
    {117, "t_none", 2, k_no_account, ""},
    {118, "tut_c", 2, k_account_c, ""},
    {120, "w_super", 5, k_account_a, ""},
    {121, "w_tut_a", 2, k_account_a, ""},
    {122, "w_tut_b", 2, k_account_b, ""},
    {123, "t_expired", 2, k_account_expired, ""},
    {124, "t_expiring", 2, k_account_expiring, ""},
};

// The clients that watch every row: a super user and a tutor of each account.
const QStringList watchers = {"w_super", "w_tut_a", "w_tut_b"};

// Looks a name up among the station's own users first and then in fixture_users, so a fixture user
// given one of the station's names would never be found. An unknown name gives 0, which resolved()
// turns into the word "unknown".
int number_of(const QString& name)
{
    // These numbers are the station's own choice and are only repeated here. If they drift apart,
    // "%super%" and the like name the wrong record, and a row that expects a refusal could pass
    // for the wrong reason.
    static const QHash<QString, int> station_fixtures = {{"candidate", 1}, {"tutor", 2}, {"manager", 3},
                                                         {"dbmanager", 4}, {"super", 5}, {"small1", 8},
                                                         {"small2", 9}};
    if (station_fixtures.contains(name))
        return station_fixtures.value(name);
    for (const s_fixture_user& user : fixture_users) {
        if (name == QLatin1String(user.name))
            return user.number;
    }
    return 0;
}

// "%name%" stands for the zvid of a user, "%ac_a%" and "%ac_b%" for the accounts, "%ug_a%" and
// "%ug_b%" for a group of each, "%cr_a%" and "%cr_other%" for content of account 1 and of another.
QString resolved(QString text)
{
    // The fixed placeholders have to go before the general name pattern below. "%ac_a%" fits that
    // pattern too, and as number_of("ac_a") is 0 it would end as "unknown".
    text.replace("%ac_a%", zv_fixture_zvid("ac", k_account_a));
    text.replace("%ac_b%", zv_fixture_zvid("ac", k_account_b));
    text.replace("%ug_a%", zv_fixture_zvid("ug", 100));
    text.replace("%ug_b%", zv_fixture_zvid("ug", 101));
    // "%cr_a%" and "%cr_2%" therefore name the same record, as do "%cr_other%" and "%cr_7%". The
    // borrowing and linking rows mix both spellings.
    text.replace("%cr_a%", zv_fixture_zvid("cr", 2));
    text.replace("%cr_other%", zv_fixture_zvid("cr", 7));
    // The editor's fixtures: content ce_1 of account 1 with screens se_1 and se_2, content ce_2 of
    // another account with se_3, the template st_1.
    // "%ce_1%" and the like for fixture records; "%up_ce_1%" for the start of the names of its uploads.
    const QRegularExpression record(QStringLiteral("%(up_)?(c|ce|cr|se|st)_([0-9]+)%"));
    // The text is searched again from its start after each replacement, because a zvid differs in
    // length from its placeholder and earlier offsets no longer hold. In "%up_ce_1%_v2__fresh" the
    // captures are "up_", "ce" and "1", and "_v2__fresh" stays behind the result.
    for (QRegularExpressionMatch match = record.match(text); match.hasMatch(); match = record.match(text)) {
        QString zvid = zv_fixture_zvid(qPrintable(match.captured(2)), match.captured(3).toInt());
        // Names of uploads begin with the content's zvid written with underscores in place of its
        // dashes, so the "up_" form is converted before it goes into the text.
        if (!match.captured(1).isEmpty())
            zvid.replace('-', '_');
        text.replace(match.capturedStart(), match.capturedLength(), zvid);
    }
    const QRegularExpression name(QStringLiteral("%([a-z_0-9]+)%"));
    // This pass comes last and takes whatever is still between percent signs. Each match is
    // replaced even when the name is unknown, which is what lets the loop end; a misspelt name is
    // not reported here but travels on as "unknown" in the request or the check.
    for (QRegularExpressionMatch match = name.match(text); match.hasMatch(); match = name.match(text)) {
        const int number = number_of(match.captured(1));
        text.replace(match.capturedStart(), match.capturedLength(),
                     number > 0 ? zv_fixture_zvid("u", number) : QStringLiteral("unknown"));
    }
    return text;
}

// A change of one key of one record, with the change data nested as the client's queue nests it.
QString change(const QString& block, const QString& zvid, const QString& key, const QString& value)
{
    // The change_list tag keeps the whole key as given, for example "availability.mon", while
    // set() places the value in the data under that key. Rows with dotted keys depend on the tag
    // staying dotted.
    zv_string data;
    data.set(key, value);
    // The block is numbered 0 whatever the call. A request with two blocks has to rename the
    // second one, as the rows that replace "c_edit0" by "c_edit1" do; two calls joined without
    // that give the same block twice, which one row uses on purpose.
    return "<" + block + "0><zvid>" + zvid + "</zvid><change_list><tag>" + key +
           "</tag></change_list><change_data>" + data.m_text + "</change_data></" + block + "0>";
}

// The zvid may be a placeholder such as "%cand_a%": nothing is resolved while the rows are built,
// only when the row runs. The same holds for the other request builders.
QString users_change(const QString& zvid, const QString& key, const QString& value)
{
    return "<cmd>editor_users_change</cmd>" + change("user", zvid, key, value);
}

// A template_part replaces user_type, status and extra_time together, and type is then not used,
// so a caller giving one has to write its own user_type. The password is "typed-" and the name: it
// must not contain "-pass", which secret_in() reports in any frame, because the creation's reply
// gives typed passwords back.
QString new_user(const QString& username, int type, const QString& account,
                 const QString& template_part = QString())
{
    const QString fields = template_part.isEmpty()
                               ? "<user_type>" + QString::number(type) +
                                     "</user_type><status>1</status><extra_time>0</extra_time>"
                               : template_part;
    return "<cmd>editor_new_users</cmd><user><username>" + username + "</username><password>typed-" +
           username + "</password><first_name>New</first_name><last_name>User</last_name><account_id>" +
           account + "</account_id><user_email_address>" + username + "@example.org</user_email_address>" +
           fields + "</user>";
}

// The settings are a single record, so unlike change() this request names no zvid and has no
// numbered block. The key stands both in the data and in the list.
QString settings_change(const QString& key, const QString& value)
{
    zv_string data;
    data.set(key, value);
    return "<cmd>db_settings_change</cmd><change_data>" + data.m_text + "</change_data><change_list><tag>" +
           key + "</tag></change_list>";
}

// The text of an upload of a small pack under the file name, and the upload as the client sends it:
// "upload:<name>" stands for its hundred parts (the first 99 empty, the last holding it all).
QString upload_text(const QString& name)
{
    // The name is written twice, as the file name and inside the text "pages of <name>". The
    // second lets a check on the station's "uploaded" answer, or on a download's reply, tell which
    // pack it is looking at.
    return "<upload_command>new_version</upload_command><file_name>" + name +
           "</file_name><all_pack_files><pack_zv287files>pages of " + name +
           "</pack_zv287files><edit_46files><content_record><cuid>up</cuid></content_record></edit_46files>"
           "</all_pack_files>";
}

// Parts count from 0, so number 99 is the hundredth. The file name is known only from this part,
// as the 99 before it are empty, and a refusal that depends on the name can therefore only come
// here.
QString last_part(const QString& name)
{
    return "<cmd>editor_c_edit_upload_part</cmd><part_number>99</part_number><zv44pack>" + upload_text(name) +
           "</zv44pack>";
}

// Turns one step of a row's setup into the requests to send. A text without the "upload:" prefix
// comes back as a list of one, so the caller loops the same way over a plain request and over an
// upload.
QStringList upload_parts(const QString& request)
{
    if (!request.startsWith("upload:"))
        return {request};
    QStringList parts;
    for (int part = 0; part < 99; ++part)
        parts << "<cmd>editor_c_edit_upload_part</cmd><part_number>" + QString::number(part) +
                     "</part_number><zv44pack></zv44pack>";
    // mid(7) drops the seven characters of "upload:" and leaves the file name.
    return parts << last_part(request.mid(7));
}

// One request by one sender, with everything the test looks at before and after it. Request,
// check, stored, marker, setup, absent and present keep their placeholders until
// takes_or_refuses_each_write() resolves them; name and sender are used as they stand.
struct s_row
{
    // Shown by QtTest as the tag of the data row, so a name of its own is what identifies a
    // failing row in the output.
    QString name;
    // Must be a user whose password is its name and "-pass". The open sessions are kept by user
    // name, so a sender that is also a watcher would take the place of its own watching session.
    QString sender;
    QString request;
    // Compared with taken() on the reply. A refused row is also held to silence: not one push may
    // reach a watcher, whatever the marker says.
    bool accepted = false;
    // Left empty, the stored state is not looked at and the row rests on its reply and the pushes.
    QStringList check; // the control command whose answer shows what is stored
    // An accepted row with a check needs a text here, because an empty one is found in any answer
    // and would prove nothing.
    QString stored;    // accepted: what the answer holds then; refused: the answer stays as it was
    // Tested both ways: a watcher listed here must hear and one left out must not. For an accepted
    // row with an empty marker neither is tested.
    QStringList heard; // accepted: the watchers that hear of it, by the marker in their pushes
    QString marker;
    // These steps run in order after the watchers and the sender have logged on, so a step can
    // change the account or status of a user who is already in session. Two more forms exist:
    // "parts" for the first 99 parts of the sender's upload, and "as|<user>|<request>" for a
    // request by someone else.
    QStringList
        setup; // control commands before the request, words split at "|"; "log_on|<user>" logs a user on
    QStringList absent;  // never in the reply or the stored answer
    QStringList present; // in the reply
};

// The table while it is being built. Each function below appends its rows to the same object, and
// rights_rows() keeps the result.
struct s_rows
{
    std::vector<s_row> rows;

    // The reference points into the vector and holds only until the next add(), which may move the
    // rows. Finish a row, its setup included, before adding another.
    s_row& add(const QString& name, const QString& sender, const QString& request, bool accepted)
    {
        s_row row;
        row.name = name;
        row.sender = sender;
        row.request = request;
        row.accepted = accepted;
        rows.push_back(row);
        return rows.back();
    }
};

// Sets check and stored and hands the same row on, so that calls nest as
// heard(stores(t.add(...))). With an accepted row the text must appear in the answer afterwards;
// with a refused row the text is not used and the answer must be unchanged.
s_row& stores(s_row& row, const QStringList& check, const QString& stored)
{
    row.check = check;
    row.stored = stored;
    return row;
}

// Who must hear of an accepted request, and the text that shows it in a push. The marker has to be
// something the request itself brings about, often the zvid of the record or the new value, as
// pushes are searched for nothing else.
s_row& heard(s_row& row, const QStringList& who, const QString& marker)
{
    row.heard = who;
    row.marker = marker;
    return row;
}

// A row the station refuses: what the check's answer shows stays as it was.
s_row& refuses(s_rows& t, const QString& name, const QString& sender, const QString& request,
               const QStringList& check)
{
    return stores(t.add(name, sender, request, false), check, QString());
}

// Words of a control command to the station process, not a request of a session. They stay
// placeholders here and become zvids when a row runs.
const QStringList user_a = {"get", "users", "%cand_a%"};
const QStringList user_b = {"get", "users", "%cand_b%"};
const QStringList settings_record = {"get", "settings", "settings"};

// Changes to existing users, decided by the sender's account, type and rights. Rows do not build
// on one another: init() starts the station afresh for each, so "%cand_a%" has its first values
// again in each of them.
void users_rows(s_rows& t)
{
    heard(stores(t.add("tutor renames a candidate of its account", "t_a",
                       users_change("%cand_a%", "first_name", "Renamed"), true),
                 user_a, "<first_name>Renamed</first_name>"),
          {"w_super", "w_tut_a"}, "%cand_a%");
    refuses(t, "tutor renames a candidate of another account", "t_a",
            users_change("%cand_b%", "first_name", "Taken"), user_b);
    refuses(t, "tutor sets the password of a candidate of another account", "t_a",
            users_change("%cand_b%", "password", "taken-over"), user_b);
    refuses(t, "manager renames a tutor of another account", "lm_a",
            users_change("%tut_b%", "last_name", "Taken"), {"get", "users", "%tut_b%"});
    // w_tut_a belongs to the same account and is still expected to hear nothing: the changed
    // record is a tutor's, and a tutor hears of candidates only. The next row shows the same for
    // w_tut_b in the other account.
    heard(stores(t.add("manager renames a tutor of its account", "lm_a",
                       users_change("%tut_a2%", "last_name", "Moved"), true),
                 {"get", "users", "%tut_a2%"}, "<last_name>Moved</last_name>"),
          {"w_super"}, "%tut_a2%");
    heard(stores(t.add("database manager renames a tutor of another account", "dbmanager",
                       users_change("%tut_b%", "last_name", "Moved"), true),
                 {"get", "users", "%tut_b%"}, "<last_name>Moved</last_name>"),
          {"w_super"}, "%tut_b%");
    // The four senders are of types 2 to 5, each with read_only set, so the restriction is shown
    // to hold for a super user as well as for a tutor.
    for (const char* sender : {"t_a_ro", "lm_a_ro", "dm_ro", "su_ro"})
        refuses(t, QStringLiteral("read-only %1 renames a candidate").arg(sender), sender,
                users_change("%cand_a%", "first_name", "Taken"), user_a);
    // The sender is also the subject. The database manager may rename a tutor of any account in
    // the row above, yet not itself.
    refuses(t, "database manager changes its own record", "dbmanager",
            users_change("%dbmanager%", "last_name", "Self"), {"get", "users", "%dbmanager%"});
    // Fields that user_details_r keeps lm_a_dr from changing. The values are ones that would
    // otherwise be acceptable, so that the refusal comes from the restriction; the row after the
    // loop shows that the user name is not among the locked fields.
    const QList<QPair<QString, QString>> details = {{"user_email_address", "moved@example.org"},
                                                    {"extra_time", "30"},
                                                    {"linked_content", "<c>%cr_a%</c>"},
                                                    {"title", "Dr"}};
    for (const auto& field : details)
        refuses(t, "details lock holds the " + field.first, "lm_a_dr",
                users_change("%cand_a%", field.first, field.second), user_a);
    heard(stores(t.add("details lock leaves the user name", "lm_a_dr",
                       users_change("%cand_a%", "username", "cand_a_new"), true),
                 user_a, "<username>cand_a_new</username>"),
          {"w_super", "w_tut_a"}, "%cand_a%");
    // The group is a good one and the sender a super user, so only the user_type written behind it
    // can cause the refusal. Were the value stored as sent, the record would hold a second
    // user_type of 5 next to its own.
    refuses(t, "a group list carrying a user type", "super",
            users_change("%cand_a%", "user_groups", "<g>%ug_a%</g><user_type>5</user_type>"), user_a);
    // The blank between the two elements is part of the case: a record whose elements are
    // separated by white space is still taken.
    heard(stores(t.add("the rights editor's whole rights record", "super",
                       users_change("%cand_a%", "edit_rs",
                                    "<read_only>0</read_only> <view_change_history>1</view_change_history>"),
                       true),
                 user_a, "<view_change_history>1</view_change_history>"),
          {"w_super", "w_tut_a"}, "%cand_a%");
    // lm_a holds no global_edit itself, so it cannot hand it to a candidate.
    refuses(t, "a whole rights record giving a right the manager lacks", "lm_a",
            users_change("%cand_a%", "edit_rs", "<global_edit>1</global_edit>"), user_a);
    // The same right as in the row before, but here the candidate already has it through the
    // setup. Repeating what is stored gives nothing new, so the only addition is user_details_r
    // and the request is taken.
    s_row& kept = stores(t.add("a whole rights record keeps a right another user gave", "lm_a",
                               users_change("%cand_a%", "edit_rs",
                                            "<global_edit>1</global_edit><user_details_r>1</user_details_r>"),
                               true),
                         user_a, "<user_details_r>1</user_details_r>");
    // Set before the next add(), while the reference is still good. The words are the table, the
    // record, the key and the value.
    kept.setup = QStringList{"change|users|%cand_a%|edit_rs.global_edit|1"};
    // The right's name is a known one, but its value holds an element where a plain 0 or 1
    // belongs.
    stores(t.add("a rights record holding more than rights", "super",
                 users_change("%cand_a%", "edit_rs", "<read_only><user_type>5</user_type></read_only>"),
                 false),
           user_a, QString());
    // lm_a_cc carries cannot_create_users itself and so may not clear it for another user. lm_a,
    // which does not carry it, may set it in the row that follows.
    refuses(t, "a manager lifts a restriction that holds it", "lm_a_cc",
            users_change("%tut_a2%", "edit_rs.cannot_create_users", "0"), {"get", "users", "%tut_a2%"});
    heard(stores(t.add("a manager gives a restriction", "lm_a",
                       users_change("%tut_a2%", "edit_rs.cannot_create_users", "1"), true),
                 {"get", "users", "%tut_a2%"}, "<cannot_create_users>1</cannot_create_users>"),
          {"w_super"}, "%tut_a2%");
}

// Creation of users, where the sender also chooses the type, the status and the rights of the new
// record and each of these is held to what the sender may give.
void new_users_rows(s_rows& t)
{
    // The record is looked for by user name, because the zvid of a user not yet created cannot be
    // known. A refused row needs the answer to be the same before and after, which shows that no
    // such user came into being.
    const QStringList created = {"user_named", "newcand"};
    heard(stores(t.add("tutor creates a candidate of its account", "t_a", new_user("newcand", 1, "%ac_a%"),
                       true),
                 created, "<user_type>1</user_type>"),
          {"w_super", "w_tut_a"}, "newcand");
    // The plain user_type says 1 and would be allowed to a tutor; a second one saying 5 sits
    // inside the status. The request must be refused as a whole and not stored with either
    // reading.
    stores(t.add("a new candidate whose status carries a user type", "t_a",
                 new_user("newcand", 1, "%ac_a%",
                          "<user_type>1</user_type><status><user_type>5</user_type>1</status>"),
                 false),
           created, QString());
    stores(
        t.add(
            "a tutor's new candidate holding a right the tutor lacks", "t_a",
            new_user(
                "newcand", 1, "%ac_a%",
                "<user_type>1</user_type><status>1</status><edit_rs><global_edit>1</global_edit></edit_rs>"),
            false),
        created, QString());
    // Both rows below send this same text. Only the sender differs, lm_a without and lm_a_amend
    // with can_amend_results, so the outcome shows the right alone at work.
    const QString amending = "<user_type>3</user_type><status>1</status><edit_rs><can_amend_results>1"
                             "</can_amend_results></edit_rs>";
    refuses(t, "a manager without the amending right creates a manager holding it", "lm_a",
            new_user("newlm", 3, "%ac_a%", amending), {"user_named", "newlm"});
    heard(stores(t.add("a manager holding the amending right gives it", "lm_a_amend",
                       new_user("newlm", 3, "%ac_a%", amending), true),
                 {"user_named", "newlm"}, "<can_amend_results>1</can_amend_results>"),
          {"w_super"}, "newlm");
    // t_a does not hold view_change_history, and a right it lacks is refused two rows further up.
    // Here the setup has put that right into the candidate template, and what the template gives
    // to every new candidate the tutor may pass on.
    s_row& from_template =
        stores(t.add("a tutor's new candidate holding a right its type's template gives", "t_a",
                     new_user("newcand", 1, "%ac_a%",
                              "<user_type>1</user_type><status>1</status><edit_rs>"
                              "<view_change_history>1</view_change_history></edit_rs>"),
                     true),
               created, "<view_change_history>1</view_change_history>");
    // Split at "|" into five words. The last one is the whole template, so it must not hold that
    // character itself.
    from_template.setup =
        QStringList{"change|settings|settings|candidate_template|<status>1</status><user_type>1"
                    "</user_type><edit_rs><view_change_history>1</view_change_history></edit_rs>"};
    stores(
        t.add("tutor creates a candidate of another account", "t_a", new_user("newcand", 1, "%ac_b%"), false),
        created, QString());
    // The new candidate belongs to account 3, so of the two watching tutors w_tut_b must hear and
    // w_tut_a must not.
    heard(stores(t.add("database manager creates a candidate of another account", "dbmanager",
                       new_user("newcand", 1, "%ac_b%"), true),
                 created, "<user_type>1</user_type>"),
          {"w_super", "w_tut_b"}, "newcand");
    // A database manager may create users in any account, so the sender's reach is out of the
    // question here and in the next row: what is refused is the form of the value.
    stores(t.add("a new user's groups carry a tag", "dbmanager",
                 new_user("newcand", 1, "%ac_a%",
                          "<user_type>1</user_type><user_groups><g>x</g><user_type>5"
                          "</user_type></user_groups>"),
                 false),
           created, QString());
    stores(t.add("a new user's extra time is not a number", "dbmanager",
                 new_user("newcand", 1, "%ac_a%", "<user_type>1</user_type><extra_time>ten</extra_time>"),
                 false),
           created, QString());
    refuses(t, "read-only tutor creates a candidate", "t_a_ro", new_user("newcand", 1, "%ac_a%"), created);
    // The account is the tutor's own; the type is not below its own, and that alone decides.
    refuses(t, "tutor creates a tutor", "t_a", new_user("newtut", 2, "%ac_a%"), {"user_named", "newtut"});
}

// The mail a user receives with its details. The checks read the station's outbox, which shows
// what would really be sent and to whom, and not only what the reply claims.
void mail_rows(s_rows& t)
{
    // The password in the request is a made-up one, sent along in each row. The address and the
    // user name vary.
    auto mail = [](const QString& username, const QString& address) {
        return "<cmd>email_user_details</cmd><user><user_email_address>" + address +
               "</user_email_address><username>" + username + "</username><password>forged</password></user>";
    };
    stores(t.add("tutor mails a candidate of its account", "t_a", mail("cand_a", "cand_a@example.org"), true),
           {"outbox"}, "<to>cand_a@example.org</to><username>cand_a</username>");
    stores(t.add("tutor mails a candidate of another account", "t_a", mail("cand_b", "cand_b@example.org"),
                 false),
           {"outbox"}, QString());
    // The address in the request differs from the stored one and the request is still taken: the
    // mail goes to the address in the candidate's record and the typed one counts for nothing.
    s_row& own_address = stores(
        t.add("the station mails the address it holds", "t_a", mail("cand_a", "thief@example.com"), true),
        {"outbox"}, "<to>cand_a@example.org</to>");
    // Searched for in the reply and in the outbox alike, so the typed address may appear in
    // neither.
    own_address.absent = QStringList{"thief@example.com"};
    refuses(t, "read-only tutor mails a candidate", "t_a_ro", mail("cand_a", "cand_a@example.org"),
            {"outbox"});
}

// Groups are open to managers within their own account, accounts only to database managers and
// above. The closing rows of each pair show the same request from a sender one step too low.
void group_and_account_rows(s_rows& t)
{
    auto groups_change = [](const QString& zvid, const QString& key, const QString& value) {
        return "<cmd>editor_user_groups_change</cmd>" + change("group", zvid, key, value);
    };
    // A group's account_id is a list of a elements, while a user's account_id in new_user() is the
    // plain zvid.
    auto new_group = [](const QString& name, const QString& account) {
        return "<cmd>editor_new_user_groups</cmd><user_group><name>" + name +
               "</name><description>Made here"
               "</description><account_id><a>" +
               account + "</a></account_id><status>1</status></user_group>";
    };
    auto accounts_change = [](const QString& zvid, const QString& key, const QString& value) {
        return "<cmd>editor_accounts_change</cmd>" + change("account", zvid, key, value);
    };
    // Shared by the database manager, who may create an account, and the manager, who may not, so
    // that only the sender's type differs.
    const QString new_account =
        "<cmd>editor_new_accounts</cmd><account><name>Fresh account</name><id_number>N-1"
        "</id_number><expiry>20310101</expiry><maximum_users>5</maximum_users>"
        "<maximum_logged_on_users>10</maximum_logged_on_users><result_credits>5"
        "</result_credits><status>1</status></account>";
    heard(stores(t.add("manager renames a group of its account", "lm_a",
                       groups_change("%ug_a%", "name", "Renamed group"), true),
                 {"get", "usergroups", "%ug_a%"}, "<name>Renamed group</name>"),
          {"w_super", "w_tut_a"}, "%ug_a%");
    refuses(t, "manager renames a group of another account", "lm_a",
            groups_change("%ug_b%", "name", "Taken group"), {"get", "usergroups", "%ug_b%"});
    refuses(t, "read-only manager renames a group", "lm_a_ro", groups_change("%ug_a%", "name", "Taken group"),
            {"get", "usergroups", "%ug_a%"});
    // There is no check of the store here: the new group's zvid is not known beforehand. The reply
    // and the group's name in the pushes carry the proof.
    heard(t.add("manager creates a group of its account", "lm_a", new_group("Fresh group", "%ac_a%"), true),
          {"w_super", "w_tut_a"}, "Fresh group");
    // With no zvid to ask for, the table's highest row number stands in: unchanged, it shows that
    // nothing was added. The other refused creations of groups, accounts and content use it in the
    // same way.
    stores(t.add("manager creates a group of another account", "lm_a", new_group("Fresh group", "%ac_b%"),
                 false),
           {"table_max", "usergroups"}, QString());
    heard(stores(t.add("database manager renames an account", "dbmanager",
                       accounts_change("%ac_b%", "name", "Renamed account"), true),
                 {"get", "accounts", "%ac_b%"}, "<name>Renamed account</name>"),
          {"w_super", "w_tut_b"}, "%ac_b%");
    stores(t.add("manager renames its account", "lm_a", accounts_change("%ac_a%", "name", "Taken account"),
                 false),
           {"get", "accounts", "%ac_a%"}, QString());
    refuses(t, "read-only database manager renames an account", "dm_ro",
            accounts_change("%ac_b%", "name", "Taken account"), {"get", "accounts", "%ac_b%"});
    // A new account has no users yet, so neither watching tutor is expected to hear of it, only
    // the super user.
    heard(t.add("database manager creates an account", "dbmanager", new_account, true), {"w_super"},
          "Fresh account");
    stores(t.add("manager creates an account", "lm_a", new_account, false), {"table_max", "accounts"},
           QString());
}

// Changes to content records. Unlike changes to users, a taken one is expected to reach all three
// watchers, the tutor of the other account included.
void content_rows(s_rows& t)
{
    auto content_change = [](const QString& zvid, const QString& key, const QString& value) {
        return "<cmd>editor_content_change</cmd>" + change("content", zvid, key, value);
    };
    heard(stores(t.add("tutor renames content of its account", "t_a",
                       content_change("%cr_a%", "name", "Renamed exam"), true),
                 {"get", "content_records", "%cr_a%"}, "<name>Renamed exam</name>"),
          watchers, "%cr_a%");
    refuses(t, "tutor renames content of another account", "t_a",
            content_change("%cr_other%", "name", "Taken exam"), {"get", "content_records", "%cr_other%"});
    stores(t.add("read-only tutor renames content", "t_a_ro", content_change("%cr_a%", "name", "Taken exam"),
                 false),
           {"get", "content_records", "%cr_a%"}, QString());
}

// Changes and creations of screens, versions and downloads, run on the editor's fixtures, which
// each row loads through its setup.
void screen_rows(s_rows& t)
{
    const QStringList fixtures = {"editor_fixtures"};
    auto screen_change = [](const QString& zvid, const QString& key, const QString& value) {
        return "<cmd>editor_c_edit_change</cmd>" + change("c_edit", zvid, key, value);
    };
    // The zvid is the sender's choice and is sent twice, once for the request and once inside the
    // record. The content_id decides whose right is asked for.
    auto create = [](const QString& zvid, const QString& content_id) {
        return "<cmd>editor_c_edit_create_screen</cmd><zvid>" + zvid + "</zvid><new_screen_data><zvid>" +
               zvid + "</zvid><content_id>" + content_id +
               "</content_id><screen_id>Made</screen_id></new_screen_data>";
    };
    const QStringList first = {"get", "content_edit", "%se_1%"};
    // Not among the editor's fixtures, so the answer before the request shows no such screen and a
    // refused creation has to leave it that way.
    const QStringList made = {"get", "content_edit", "%se_9%"};
    const QStringList exam = {"get", "content_records", "%ce_1%"};
    // Assigns the setup outright. A row that needs further steps has to append them after this
    // call, as the download rows do; steps set earlier would be lost.
    auto row = [&](s_row& added) -> s_row& {
        added.setup = fixtures;
        return added;
    };
    row(heard(stores(t.add("tutor renames a screen of its account's content", "t_a",
                           screen_change("%se_1%", "screen_id", "Renamed screen"), true),
                     first, "<screen_id>Renamed screen</screen_id>"),
              watchers, "Renamed screen"));
    row(refuses(t, "tutor renames a screen of another account's content", "t_a",
                screen_change("%se_3%", "screen_id", "Taken"), {"get", "content_edit", "%se_3%"}));
    // One sender is read-only, the other is a database manager with cannot_edit_content. Either is
    // enough to close the screens.
    for (const char* sender : {"t_a_ro", "dm_ce"})
        row(refuses(t, QStringLiteral("%1 renames a screen").arg(sender), sender,
                    screen_change("%se_1%", "screen_id", "Taken"), first));
    // The sender could edit both contents, so the refusal shows that a screen's content_id is no
    // field a change may set at all.
    row(refuses(t, "a screen moved to other content", "super",
                screen_change("%se_1%", "content_id", "%ce_2%"), first));
    // One forbidden block refuses the whole request: the allowed block before it is not stored either.
    row(stores(t.add("a request whose second block names no record", "super",
                     "<cmd>editor_c_edit_change</cmd>" + change("c_edit", "%se_1%", "screen_id", "Taken") +
                         change("c_edit", "screen-none", "screen_id", "Taken").replace("c_edit0", "c_edit1"),
                     false),
               first, QString()));
    // Templates belong to no account. Managers may not change them, and the next row makes the
    // matching change as a database manager.
    row(stores(
        t.add("manager changes a template", "lm_a", screen_change("%st_1%", "screen_id", "Taken"), false),
        {"get", "content_edit", "%st_1%"}, QString()));
    row(stores(t.add("database manager changes a template", "dbmanager",
                     screen_change("%st_1%", "screen_id", "New template name"), true),
               {"get", "content_edit", "%st_1%"}, "<screen_id>New template name</screen_id>"));
    row(heard(stores(t.add("tutor creates a screen of its account's content", "t_a",
                           create("%se_9%", "%ce_1%"), true),
                     made, "<content_id>%ce_1%</content_id><screen_id>Made</screen_id>"),
              watchers, "%se_9%"));
    row(stores(t.add("tutor creates a screen of another account's content", "t_a", create("%se_9%", "%ce_2%"),
                     false),
               made, QString()));
    // The zvid named is that of an existing screen of ce_2, the content named is ce_1. Were the
    // creation taken, it would write over a screen of other content, so the check looks at the old
    // screen.
    row(refuses(t, "a creation over a screen of other content", "super", create("%se_3%", "%ce_1%"),
                {"get", "content_edit", "%se_3%"}));
    row(stores(t.add("a creation naming no content", "super", create("%se_9%", "c-none"), false), made,
               QString()));
    // The content_id "zv_special_template" is what makes the new screen a template, and with it
    // the rule for templates applies, not the one for an account's content.
    row(refuses(t, "manager creates a template", "lm_a", create("%st_9%", "zv_special_template"),
                {"get", "content_edit", "%st_9%"}));
    row(stores(t.add("database manager creates a template", "dbmanager",
                     create("%st_9%", "zv_special_template"), true),
               {"get", "content_edit", "%st_9%"}, "<screen_id>Made</screen_id>"));
    auto content_change = [](const QString& key, const QString& value) {
        return "<cmd>editor_content_change</cmd>" + change("content", "%ce_1%", key, value);
    };
    // The fixture content has a version 1 to point to. The loop below tries 2, which it does not
    // have, then a negative number and a text that is no number.
    row(stores(
        t.add("a published version made current", "super", content_change("current_version", "1"), true),
        exam, "<current_version>1</current_version>"));
    for (const char* version : {"2", "-1", "x"})
        row(refuses(t, QStringLiteral("version %1 made current").arg(version), "super",
                    content_change("current_version", version), exam));
    // The three places are filled by one arg() call. That inserts them in a single pass, so the
    // percent signs of "%ce_1%" are left alone for resolved().
    const QString download =
        "<cmd>editor_content_download</cmd><version>%1</version><ctnt_file>%2</ctnt_file>"
        "<cid>%3</cid><client_db_path>/tmp/x/</client_db_path>";
    s_row& downloaded = row(t.add("tutor downloads a version of its account's content", "t_a",
                                  download.arg("0", "v-editor-0", "%ce_1%"), true));
    // Appended after row(), which has already set the fixtures. The pack has to be put there
    // because the fixtures alone name the version's file without holding it.
    downloaded.setup << "put_version|v-editor-0|<content_record><cuid>edx</cuid></content_record>";
    downloaded.present = QStringList{"<cmd>ed_content_download</cmd>", "<ctnt_file>v-editor-0</ctnt_file>"};
    // The reply carries the pack only in packed form; its text must not stand in the frame in the
    // clear.
    downloaded.absent = QStringList{"<content_record>"};
    // The file exists and belongs to version 0, but the request asks for it as version 1. The pair
    // has to match.
    row(t.add("a download of a file the version does not name", "t_a",
              download.arg("1", "v-editor-0", "%ce_1%"), false))
            .setup
        << "put_version|v-editor-0|text";
    // The reverse case: the version and the file name belong together, but no setup has put that
    // pack there.
    row(t.add("a download of a version never put there", "t_a", download.arg("1", "v-editor-1", "%ce_1%"),
              false));
}

// Changes to the one settings record. What a database manager may set is narrower than what a
// super user may, and the list below tries to reach the reserved settings by several roads.
void settings_rows(s_rows& t)
{
    heard(stores(t.add("super user sets a title", "super", settings_change("guest_title", "Visitor"), true),
                 settings_record, "<guest_title>Visitor</guest_title>"),
          watchers, "Visitor");
    heard(stores(t.add("database manager sets a title", "dbmanager",
                       settings_change("guest_title", "Visitor"), true),
                 settings_record, "<guest_title>Visitor</guest_title>"),
          watchers, "Visitor");
    // A piece of the page rights, used on its own and inside the values of other settings.
    const QString rights_group =
        "<database_manager_access><accounts_page>1</accounts_page></database_manager_access>";
    // The reserved settings are tried under their own key, by dotted paths of two and three steps,
    // and as elements written inside guest_title or highlight_colour. The templates are refused
    // when they name a higher type or a right: tutor_template may not make its users type 5 or
    // give global_edit.
    const QList<QPair<QString, QString>> refused = {
        {"editor_pages", rights_group},
        {"guest_title", "Guest<editor_pages>" + rights_group + "</editor_pages>"},
        {"super_user_keys", "guest_title"},
        {"editor_pages.database_manager_access.accounts_page", "1"},
        {"editor_pages.database_manager_access", "<accounts_page>1</accounts_page>"},
        {"highlight_colour", "<value>ff0000</value><editor_pages>" + rights_group + "</editor_pages>"},
        {"super_user_template", "<status>1</status><user_type>5</user_type>"},
        {"tutor_template.user_type", "5"},
        {"tutor_template",
         "<status>1</status><user_type>2</user_type><edit_rs><global_edit>1</global_edit></edit_rs>"},
    };
    for (const auto& entry : refused)
        refuses(t, "database manager writes " + entry.first + " = " + entry.second, "dbmanager",
                settings_change(entry.first, entry.second), settings_record);
    // No sender may write this list, not even the super user who may write other reserved
    // settings.
    refuses(t, "super user rewrites the list of super-user settings", "super",
            settings_change("super_user_keys", "guest_title"), settings_record);
    refuses(t, "manager changes a setting", "lm_a", settings_change("guest_title", "Visitor"),
            settings_record);
    refuses(t, "read-only database manager changes a setting", "dm_ro",
            settings_change("guest_title", "Visitor"), settings_record);
    // Elements as such are no reason for a refusal. highlight_colour holds value and label, and it
    // was refused in the list above only because editor_pages stood beside them.
    heard(stores(t.add("database manager sets a colour", "dbmanager",
                       settings_change("highlight_colour", "<value>ff0000</value><label>Red</label>"), true),
                 settings_record, "<label>Red</label>"),
          watchers, "<label>Red</label>");
    // The template keeps the type it is for, 2, and gives no rights, which is what sets it apart
    // from the two refused forms in the list.
    heard(stores(t.add("database manager writes the tutors' template", "dbmanager",
                       settings_change("tutor_template",
                                       "<status>1</status><user_type>2</user_type><extra_time>7"
                                       "</extra_time>"),
                       true),
                 settings_record, "<extra_time>7</extra_time>"),
          watchers, "<extra_time>7</extra_time>");
}

// Results, running exams and the watch over sessions. Most rows need something to act on, a result
// or a running exam, and the setup makes it first so that a refusal cannot come from there being
// nothing to change.
void results_and_live_rows(s_rows& t)
{
    // Gives the candidate the result r-1. The rows that amend or cancel start from it, and the
    // check "result" reads the same record back.
    const QString result_setup = "put_result|%cand_a%|<ruid>r-1</ruid><percent_int>5000</percent_int>";
    const QStringList result = {"result", "%cand_a%", "r-1"};
    auto amend = [](const QString& percent) {
        return "<cmd>amend_result</cmd><user_id>%cand_a%</user_id><ruid>r-1</"
               "ruid><amender_explanation>Marked again "
               "by hand</amender_explanation><percent_int_manual>" +
               percent + "</percent_int_manual>";
    };
    // A manager's type does not open the results by itself: lm_a is refused as lm_a_ro is. The
    // right can_amend_results makes the difference in the next row.
    for (const char* sender : {"lm_a", "lm_a_ro"})
        stores(t.add(QStringLiteral("%1 amends a result").arg(sender), sender, amend("9000"), false), result,
               QString())
            .setup = QStringList{result_setup};
    // The marker is the name of the pushed command, not an id, and the candidate's account decides
    // who receives it: w_tut_b must not.
    s_row& amended = heard(stores(t.add("a manager holding the amending right amends a result", "lm_a_amend",
                                        amend("9000"), true),
                                  result, "<percent_int_manual>9000</percent_int_manual>"),
                           {"w_super", "w_tut_a"}, "db_amend_result");
    amended.setup = QStringList{result_setup};
    const QString cancel =
        "<cmd>cancel_resurrect_result</cmd><action>1</action><uzvid>%cand_a%</uzvid><ruid>r-1"
        "</ruid><explanation>Cancelled after a review</explanation>";
    // refuses() returns the row, so the setup is set on it in the same statement, before another
    // add() can move it.
    refuses(t, "tutor cancels a result", "t_a", cancel, result).setup = QStringList{result_setup};
    stores(t.add("database manager cancels a result", "dbmanager", cancel, true), result,
           "<cancelled>1</cancelled>")
        .setup = QStringList{result_setup};

    // Tutors may force exams once the setting lets them.
    const QString tutors_force = "change|settings|settings|can_force_finish|2";
    // The last word, "Algebra", names the exam. The candidate need not be logged on through a
    // session of this test.
    const QString exam_a = "exam_start|%cand_a%|Algebra";
    heard(t.add("tutor pauses an exam of its account", "t_a", "<cmd>force_pause</cmd><zvid>%cand_a%</zvid>",
                true),
          {"w_super", "w_tut_a"}, "db_force_pause_ruid")
        .setup = QStringList{tutors_force, exam_a};
    // The new status reaches everyone: the live users count drops.
    heard(t.add("tutor finishes an exam of its account", "t_a",
                "<cmd>force_finish</cmd><zvid>%cand_a%</zvid>", true),
          watchers, "<number_of_live_users>0</number_of_live_users>")
        .setup = QStringList{tutors_force, exam_a};
    // The exam of the other candidate is really running and tutors are allowed to force exams, so
    // the account is the only ground left for the refusal.
    t.add("tutor pauses an exam of another account", "t_a", "<cmd>force_pause</cmd><zvid>%cand_b%</zvid>",
          false)
        .setup = QStringList{tutors_force, "exam_start|%cand_b%|Algebra"};
    t.add("read-only tutor pauses an exam", "t_a_ro", "<cmd>force_pause</cmd><zvid>%cand_a%</zvid>", false)
        .setup = QStringList{tutors_force, exam_a};

    // The user thrown off is one of the watchers and is already logged on, so no setup is needed.
    // Its own session is not expected to hear of it; only the super user is.
    const QString throw_off = "<cmd>throw_off_server</cmd><zvid>%w_tut_b%</zvid>";
    heard(t.add("super user throws a tutor off", "super", throw_off, true), {"w_super"}, "db_user_log_off");
    // Only those who may see the thrown-off user hear of it: not a fellow tutor.
    heard(t.add("super user throws a tutor of the watching tutor's account off", "super",
                "<cmd>throw_off_server</cmd><zvid>%tut_a2%</zvid>", true),
          {"w_super"}, "db_user_log_off")
        .setup = QStringList{"log_on|tut_a2"};
    // Throwing a user off takes a super user who is not read-only: su_ro has the type but not the
    // freedom to write, dbmanager the freedom but not the type.
    t.add("read-only super user throws a tutor off", "su_ro", throw_off, false);
    t.add("database manager throws a tutor off", "dbmanager", throw_off, false);
    const QString message = "<cmd>set_server_reject_message</cmd><server_id>S1</"
                            "server_id><no_new_log_ons_msg>Closed now</no_new_log_ons_msg>";
    heard(t.add("super user sets the refusal message", "super", message, true), {"w_super"}, "Closed now");
    t.add("read-only super user sets the refusal message", "su_ro", message, false);

    // A first part with an arbitrary text and no file name. It is taken from a tutor and refused
    // to a read-only one, so the sender's right is looked at with the first part and not only once
    // the upload is whole.
    const QString part =
        "<cmd>editor_c_edit_upload_part</cmd><part_number>0</part_number><zv44pack>abc</zv44pack>";
    t.add("tutor uploads a part", "t_a", part, true);
    t.add("read-only tutor uploads a part", "t_a_ro", part, false);

    // The reply may name neither the super user nor the tutors who are logged on, the tutor of its
    // own account included, and no mail address.
    s_row& tutor_status = t.add("a tutor's status lists the users within its reach", "t_a",
                                "<cmd>send_status_info</cmd>", true);
    tutor_status.absent = QStringList{"%w_super%", "%w_tut_a%", "%w_tut_b%", "@example.org"};
    // Both watching tutors must appear whatever their account, as a database manager is above
    // account limits, but the super user, who is above it in type, must not.
    s_row& manager_status = t.add("a database manager's status lists the staff below it", "dbmanager",
                                  "<cmd>send_status_info</cmd>", true);
    manager_status.present = QStringList{"%w_tut_a%", "%w_tut_b%"};
    manager_status.absent = QStringList{"%w_super%"};
    t.add("database manager reads another account's candidate's activity", "dbmanager",
          "<cmd>send_user_activity</cmd><zvid>%cand_b%</zvid>", true);
    // The candidate is of the manager's own account, so it is the type that falls short here:
    // activity starts with the database manager.
    t.add("manager reads a candidate's activity", "lm_a",
          "<cmd>send_user_activity</cmd><zvid>%cand_a%</zvid>", false);
    // One place for the user. t_a_vh holds view_change_history, and the three rows show that the
    // right opens only records the tutor could see anyway: its account's candidates, not another
    // account's and not a fellow tutor.
    const QString history = "<cmd>send_change_history</cmd><type>users</type><zvid>%1</zvid>";
    t.add("tutor reads the history of a candidate of its account", "t_a_vh", history.arg("%cand_a%"), true);
    t.add("tutor reads the history of a candidate of another account", "t_a_vh", history.arg("%cand_b%"),
          false);
    t.add("tutor reads the history of a tutor of its account", "t_a_vh", history.arg("%tut_a2%"), false);
}

// The same text as the lambda inside content_rows(), kept at namespace level for the functions
// that follow.
auto content_change_of = [](const QString& zvid, const QString& key, const QString& value) {
    return "<cmd>editor_content_change</cmd>" + change("content", zvid, key, value);
};
auto screen_change_of = [](const QString& zvid, const QString& key, const QString& value) {
    return "<cmd>editor_c_edit_change</cmd>" + change("c_edit", zvid, key, value);
};
// Checks shared by the functions below. The two that name "%se_1%" and "%ce_1%" need
// "editor_fixtures" in the row's setup to find a record.
const QStringList content_a = {"get", "content_records", "%cr_a%"};
const QStringList screen_1 = {"get", "content_edit", "%se_1%"};
const QStringList editor_exam = {"get", "content_records", "%ce_1%"};

// Replaces the row's whole setup and returns the row, so it goes on the outside of a nested call.
// Calling it twice on a row keeps only the second list.
s_row& with(s_row& row, const QStringList& setup)
{
    row.setup = setup;
    return row;
}

// Dotted keys are checked as their top key; values carry no elements outside the keys that hold
// records, and those are well nested and name only their own keys.
void form_rows(s_rows& t)
{
    // Loaded by the rows that touch a screen; the content rows work on "%cr_a%" and do without.
    const QStringList fixtures = {"editor_fixtures"};
    // A tutor may not move content to another account. Writing "account_id.a" for "account_id"
    // must not get past that, so the part before the dot is what has to be judged.
    refuses(t, "a dotted account key moves content to another account", "t_a",
            content_change_of("%cr_a%", "account_id.a", "%ac_b%"), content_a);
    // These three fields hold plain values. A dotted key would put an element named x inside them,
    // and a later reader would find a tag where it expects a text or a number.
    for (const auto& dotted :
         QList<QPair<QString, QString>>{{"name.x", "Forged"}, {"c_type.x", "4"}, {"status.x", "1"}})
        refuses(t, "a dotted " + dotted.first + " stores a tag inside a plain value", "t_a",
                content_change_of("%cr_a%", dotted.first, dotted.second), content_a);
    // The counterpart: availability is a record of days, so a dotted key into it is lawful and
    // sets one day.
    heard(stores(t.add("a dotted day of the availability", "t_a",
                       content_change_of("%cr_a%", "availability.mon", "1"), true),
                 content_a, "<mon>1</mon>"),
          watchers, "%cr_a%");
    // The sender is a super user, so the refusal of this row and the next cannot be for want of a
    // right: a screen's content and identity are fixed, under a dotted key too.
    with(refuses(t, "a dotted content id moves a screen", "super",
                 screen_change_of("%se_1%", "content_id.x", "%ce_2%"), screen_1),
         fixtures);
    with(refuses(t, "a dotted zvid rewrites a screen's identity", "super",
                 screen_change_of("%se_1%", "zvid.x", "forged"), screen_1),
         fixtures);
    // The "<zvs>" marks in the value are never closed, and the value is still taken: screen
    // objects use them as they stand, so a check of the nesting has to let them be.
    with(heard(stores(t.add("a dotted key of a screen object", "t_a",
                            screen_change_of("%se_1%", "zv_object_1.zvml", "0<zvs>0<zvs>Edited"), true),
                      screen_1, "Edited"),
               watchers, "Edited"),
         fixtures);

    // Written to fit into a push. The text closes data_changed and zv_sync_data, opens a second
    // zv_sync_data for se_3 with its own tag list, and ends inside a new data_changed, so the
    // push's own closing tags would finish it neatly. A client would read two changes, the second
    // to a screen the sender may not touch.
    const QString forged = "X</data_changed></zv_sync_data><zv_sync_data><zvid>%se_3%</zvid><log_num>99"
                           "</log_num><tags_changed><tag>screen_id</tag></tags_changed><data_changed>Forged";
    with(refuses(t, "a screen name closing the push's elements", "t_a",
                 screen_change_of("%se_1%", "screen_id", forged), screen_1),
         fixtures);
    // The same shape through a field of the content record: the second element would tell clients
    // that content of another account now belongs to account 1.
    refuses(t, "a screen list closing the push's elements", "t_a",
            content_change_of("%cr_a%", "screen_list",
                              "s1</data_changed></zv_sync_data><zv_sync_data><zvid>%cr_other%</zvid>"
                              "<tags_changed><tag>account_id</tag></tags_changed><data_changed><account_id>"
                              "<a>%ac_a%</a></account_id>"),
            content_a);
    // Here the key and not the value holds the tag characters. It would be written between angle
    // brackets and so turn into two elements.
    refuses(t, "a change tag that is no name", "super", content_change_of("%cr_a%", "a><content_id", "x"),
            content_a);
    // 70,000 plain characters with nothing wrong in their form, so that the length alone is at
    // issue.
    with(refuses(t, "a screen name longer than a value may be", "t_a",
                 screen_change_of("%se_1%", "screen_id", QString(70000, 'n')), screen_1),
         fixtures);
    // This list is well nested. It is refused because one of its objects holds an element with a
    // name that the pushes use for themselves.
    with(
        refuses(t, "an object list naming the push's elements", "t_a",
                screen_change_of("%se_1%", "object_list",
                                 "<zv_object_1><otype>1</otype><zv_sync_data>x</zv_sync_data></zv_object_1>"),
                screen_1),
        fixtures);
    // The object is opened and never closed, so whatever follows it in a record or a push would
    // become part of it.
    with(refuses(t, "an object list that is not well nested", "t_a",
                 screen_change_of("%se_1%", "object_list", "<zv_object_1><otype>1</otype>"), screen_1),
         fixtures);
    // The line breaks around the list are part of the case: white space outside the objects must
    // not count as stray text.
    with(heard(stores(t.add("a whole object list", "t_a",
                            screen_change_of("%se_1%", "object_list",
                                             "\n<zv_object_1><otype>1</otype><zvml>0<zvs>0<zvs>Whole list"
                                             "</zvml></zv_object_1>\n"),
                            true),
                      screen_1, "Whole list"),
               watchers, "Whole list"),
         fixtures);

    // A created screen has a well-formed id, one content_id within the sender's reach and a well-nested
    // record; a template's name is one plain name.
    auto creation = [](const QString& zvid, const QString& record) {
        return "<cmd>editor_c_edit_create_screen</cmd><zvid>" + zvid + "</zvid><new_screen_data><zvid>" +
               zvid + "</zvid>" + record + "</new_screen_data>";
    };
    // Sound record fields, reused where something else about the creation is at fault.
    const QString made = "<content_id>%ce_1%</content_id><screen_id>Made</screen_id>";
    // The check asks for the screen under the very id that was sent. The first id is written as a
    // path, the second is a word that a tutor may not use as a screen's id.
    for (const char* zvid : {"../../../etc/passwd", "zv_out_of_reach"})
        with(refuses(t, QStringLiteral("a new screen under the zvid %1").arg(zvid), "t_a",
                     creation(zvid, made), {"get", "content_edit", zvid}),
             fixtures);
    with(refuses(t, "a new screen that is not well nested", "t_a",
                 creation("%se_9%", "<content_id>%ce_1%</content_id><screen_id>Made"),
                 {"get", "content_edit", "%se_9%"}),
         fixtures);
    // The first content_id is one the tutor may write to, the second is not. Which of the two a
    // reader takes would depend on the reader, so a record with both is refused.
    with(refuses(t, "a new screen carrying another content's id", "t_a",
                 creation("%se_9%", made + "<content_id>%ce_2%</content_id>"),
                 {"get", "content_edit", "%se_9%"}),
         fixtures);
    with(refuses(t, "read-only super user creates a screen", "su_ro", creation("%se_9%", made),
                 {"get", "content_edit", "%se_9%"}),
         fixtures);
    with(stores(t.add("manager creates a screen of its account's content", "lm_a", creation("%se_9%", made),
                      true),
                {"get", "content_edit", "%se_9%"}, "<screen_id>Made</screen_id>"),
         fixtures);
    with(refuses(t, "a template whose name holds a tag character", "dbmanager",
                 creation("Bad>name", "<content_id>zv_special_template</content_id><screen_id>T</screen_id>"),
                 {"get", "content_edit", "Bad>name"}),
         fixtures);
    // A template goes by the name its author types, and a blank in it is allowed. The row above
    // shows that ">" is not.
    with(stores(t.add("a template under a typed name", "dbmanager",
                      creation("Quiz layout",
                               "<content_id>zv_special_template</content_id><screen_id>T</screen_id>"),
                      true),
                {"get", "content_edit", "Quiz layout"}, "<screen_id>T</screen_id>"),
         fixtures);
}

// Publishing, uploads and downloads: only who may change the content publishes it; an upload belongs to
// the content its name names; a new version takes a new number and names its own pack.
void publishing_rows(s_rows& t)
{
    // Names three tags at once: the current version, the new version's own element and the
    // preview, which goes back to 0. With version "2" the element is "version2"; with an empty
    // version it is a bare "version", which one row sends on purpose.
    auto publish = [](const QString& zvid, const QString& version, const QString& file) {
        return "<cmd>editor_c_edit_new_version_settings</cmd><content0><zvid>" + zvid +
               "</zvid><change_list><tag>current_version</tag><tag>version" + version +
               "</tag><tag>preview_available</tag></change_list><change_data><version" + version +
               "><version_file>" + file + "</version_file><version_name>New</version_name></version" +
               version + "><current_version>" + version +
               "</current_version><preview_available>0</preview_available></change_data></content0>";
    };
    // The same request with a single setting, for the rows that change only the current version or
    // the preview.
    auto settings = [](const QString& zvid, const QString& tag, const QString& value) {
        return "<cmd>editor_c_edit_new_version_settings</cmd><content0><zvid>" + zvid +
               "</zvid><change_list><tag>" + tag + "</tag></change_list><change_data><" + tag + ">" + value +
               "</" + tag + "></change_data></content0>";
    };
    const QString fixtures = "editor_fixtures";
    // The name begins with the content's zvid in its underscore form, followed by the version
    // number. The rows below depend on the beginning saying which content an upload belongs to.
    const QString v2 = "%up_ce_1%_v2__fresh";
    const QString preview = "%up_ce_1%_preview";
    // The station's own tutor uploads the pack first, in a session of its own and in all its
    // hundred parts; the row's sender then only publishes it. Upload and publication are separate
    // steps and need not come from one session.
    with(heard(stores(t.add("tutor publishes a new version of its account's content", "t_a",
                            publish("%ce_1%", "2", v2), true),
                      editor_exam, "<current_version>2</current_version>"),
               watchers, "%ce_1%"),
         {fixtures, "as|tutor|upload:" + v2});
    // The setup matches the row above, so a good pack is there to publish and only the sender's
    // cannot_edit_content stands in the way.
    with(refuses(t, "a user who may not edit content publishes", "dm_ce", publish("%ce_1%", "2", v2),
                 editor_exam),
         {fixtures, "as|tutor|upload:" + v2});
    // 5 is a number without a version behind it. The second begins with a good number and carries
    // an element, so reading only its leading digits would let it through.
    for (const char* current : {"5", "1<x>y</x>"})
        with(refuses(t, QStringLiteral("the current version set to %1").arg(current), "t_a",
                     settings("%ce_1%", "current_version", current), editor_exam),
             {fixtures});
    // The pack exists and its name is in order, but version 0 has been published already and a
    // published version is not replaced.
    with(refuses(t, "a new version over a published number", "t_a",
                 publish("%ce_1%", "0", "%up_ce_1%_v0__again"), editor_exam),
         {fixtures, "as|tutor|upload:%up_ce_1%_v0__again"});
    // The setup sends an upload under the same name. Whether the station takes it is left open
    // there; the row is about the publication.
    with(refuses(t, "a version file named by a path", "t_a", publish("%ce_1%", "2", "../../x"), editor_exam),
         {fixtures, "as|tutor|upload:../../x"});
    // The super user may publish either content. What does not fit is a pack named for ce_2 in a
    // version of ce_1.
    with(refuses(t, "a version file of another content", "super", publish("%ce_1%", "2", "%up_ce_2%_v2__x"),
                 editor_exam),
         {fixtures, "as|dbmanager|upload:%up_ce_2%_v2__x"});
    with(refuses(t, "a bare version tag", "t_a", publish("%ce_1%", "", v2), editor_exam),
         {fixtures, "as|tutor|upload:" + v2});
    with(heard(stores(t.add("tutor publishes a preview", "t_a", settings("%ce_1%", "preview_available", "1"),
                            true),
                      editor_exam, "<preview_available>1</preview_available>"),
               watchers, "%ce_1%"),
         {fixtures, "as|tutor|upload:" + preview});
    // Every kind of sender publishes a preview of account 1's content.
    for (const auto& sender : QList<QPair<QString, bool>>{
             {"lm_a", true}, {"dbmanager", true}, {"tut_c", false}, {"t_a_ro", false}, {"su_ro", false}})
        with(stores(t.add(sender.first + " publishes a preview", sender.first,
                          settings("%ce_1%", "preview_available", "1"), sender.second),
                    editor_exam, sender.second ? "<preview_available>1</preview_available>" : QString()),
             {fixtures, "as|tutor|upload:" + preview});
    // The preview is uploaded by the super user, who may write to ce_2, so that it is there when
    // the tutor tries to publish it.
    with(refuses(t, "tutor publishes a preview of another account's content", "t_a",
                 settings("%ce_2%", "preview_available", "1"), {"get", "content_records", "%ce_2%"}),
         {fixtures, "as|super|upload:%up_ce_2%_preview"});

    // Asks the station process for the text of the upload kept under this name. An accepted upload
    // is recognised by the "pages of" line that upload_text() put in.
    const QStringList kept = {"uploaded", preview};
    // "parts" sends the 99 empty parts in the sender's own session, and the request of the row is
    // the hundredth, which completes the upload.
    with(stores(t.add("tutor uploads its content's preview", "t_a", last_part(preview), true), kept,
                "pages of " + preview),
         {fixtures, "parts"});
    // The order of the steps matters: the tutor's preview has to be in place before the other
    // tutor's upload ends, so that the check can show that it was not written over. Its empty
    // parts are taken; the last one, which names the file, is refused.
    with(refuses(t, "a tutor of another account uploads over this account's preview", "tut_c",
                 last_part(preview), kept),
         {fixtures, "as|tutor|upload:" + preview, "parts"});
    // Parts are held only for who may publish: the first one is refused.
    with(refuses(t, "a user who may not edit content uploads", "dm_ce",
                 "<cmd>editor_c_edit_upload_part</cmd><part_number>0</part_number><zv44pack>" +
                     upload_text(preview) + "</zv44pack>",
                 kept),
         {fixtures});
    with(
        refuses(t, "an upload named by a path", "t_a", last_part("../../etc/x"), {"uploaded", "../../etc/x"}),
        {fixtures, "parts"});
    // The pack is uploaded and published before the sender begins its own parts. Once a version
    // names the file, the file no longer changes, even for a tutor who could otherwise write to
    // this content.
    with(refuses(t, "an upload over a published version's file", "t_a", last_part(v2), {"uploaded", v2}),
         {fixtures, "as|tutor|upload:" + v2, "as|tutor|" + publish("%ce_1%", "2", v2), "parts"});

    const QString download =
        "<cmd>editor_content_download</cmd><version>0</version><ctnt_file>%up_ce_2%_v0__x"
        "</ctnt_file><cid>%ce_1%</cid>";
    // The last step makes version 0 of ce_1 name the pack of ce_2. Version and file then agree, so
    // what is left to refuse is that the pack's name belongs to other content; nothing of its text
    // may be in the reply.
    with(t.add("a download of a file uploaded for another content", "t_a", download, false),
         {fixtures, "as|super|upload:%up_ce_2%_v0__x",
          "change|content_records|%ce_1%|version0.version_file|%up_ce_2%_v0__x"})
        .absent = QStringList{"pages of"};

    // New content holds what a change may set, checked the same way, and has published nothing.
    auto new_content = [](const QString& account, const QString& extra) {
        return "<cmd>editor_new_content</cmd><new_content><c_type>1</c_type><name>Fresh "
               "exam</name><account_id><a>" +
               account + "</a></account_id>" + extra + "</new_content>";
    };
    // Row number of the newest content record: the new record's zvid is made by the station, so a
    // refused creation is shown by this staying put.
    const QStringList contents = {"table_max", "content_records"};
    heard(t.add("tutor creates an exam of its account", "t_a",
                new_content("%ac_a%", "<cuid>fresh1</cuid><first_zv_screen><screen_id>001</screen_id>"
                                      "<object_list></object_list></first_zv_screen>"),
                true),
          watchers, "Fresh exam");
    // Each entry is added to an otherwise good new record. Versions, current version and preview
    // are things that only publishing may bring about; the others break rules that a change of the
    // same field is held to.
    const QList<QPair<QString, QString>> claims = {
        {"a published version", "<version0><version_file>v-editor-0</version_file></version0>"},
        {"a current version", "<current_version>0</current_version>"},
        {"a preview", "<preview_available>1</preview_available>"},
        {"tags in its description", "<description>Fine<b>bold</b></description>"},
        {"a dotted key", "<name.x>y</name.x>"},
        {"borrowing from a record that lends nothing", "<availability_borrow>%cr_2%</availability_borrow>"},
        {"a first screen with another content's id",
         "<first_zv_screen><screen_id>001</screen_id><content_id>%ce_2%</content_id></first_zv_screen>"},
    };
    for (const auto& claim : claims)
        refuses(t, "new content carrying " + claim.first, "t_a", new_content("%ac_a%", claim.second),
                contents);
    refuses(t, "tutor creates content of another account", "t_a", new_content("%ac_b%", QString()), contents);
    heard(t.add("manager creates an exam of its account", "lm_a", new_content("%ac_a%", QString()), true),
          watchers, "Fresh exam");
    // The account is not the sender's, which a database manager may do, while the tutor's attempt
    // on the same account is refused above.
    heard(t.add("database manager creates an exam of another account", "dbmanager",
                new_content("%ac_b%", QString()), true),
          watchers, "Fresh exam");
    refuses(t, "read-only super user creates content", "su_ro", new_content("%ac_a%", QString()), contents);
    refuses(t, "a user who may not edit content creates content", "dm_ce", new_content("%ac_a%", QString()),
            contents);
}

// Sessions follow their user: a user made inactive, or whose account was, writes nothing more.
// Reports stay within the own account; no account means no results.
void session_and_report_rows(s_rows& t)
{
    // The log-on has already succeeded when the setup sets the status to 0. The request then comes
    // over a session that was good when it opened, which is the point of the row.
    with(refuses(t, "a tutor made inactive while logged on renames content", "t_a",
                 content_change_of("%cr_a%", "name", "Late rename"), content_a),
         {"change|users|%t_a%|status|0"});
    with(refuses(t, "a tutor made inactive while logged on renames a screen", "t_a",
                 screen_change_of("%se_1%", "screen_id", "Late rename"), screen_1),
         {"editor_fixtures", "change|users|%t_a%|status|0"});
    // The manager itself stays active; its account does not. "%ac_a%" is resolved to the account
    // of most senders, and the station is started afresh afterwards, so no later row feels it.
    with(refuses(t, "a manager whose account was made inactive renames a candidate", "lm_a",
                 users_change("%cand_a%", "first_name", "Late"), user_a),
         {"change|accounts|%ac_a%|status|0"});

    // The subject goes into c_zvid, be it a zvid or a title such as "Cancellations", and the
    // folder says which kind of report it is.
    auto report = [](const QString& folder, const QString& subject) {
        return "<cmd>report_request</cmd><folder>" + folder + "</folder><c_zvid>" + subject +
               "</c_zvid><target>reports</target>";
    };
    const QString reports = "report_fixtures";
    // t_none may open this content since it is made open to any account, but no result is within
    // its reach. Both counters have to be 0: the reply may not even say how many results were left
    // out.
    with(t.add("a tutor of no account reads a summary of content open to every account", "t_none",
               report("results", "%c_40%"), true),
         {reports, "change|content_records|%c_40%|account_id|<a>any_account</a>"})
        .present = QStringList{"<analysed>0</analysed>", "<results_not_included>0</results_not_included>"};
    // A user without an account must not be treated as one with access to every account. The
    // request is taken and the report says that there is nothing.
    s_row& cancellations = with(t.add("a manager of no account reads the cancellations", "lm_none",
                                      report("security", "Cancellations"), true),
                                {reports});
    cancellations.present = QStringList{"No result is cancelled."};
    cancellations.absent = QStringList{"Hand"};
    // The counterpart of the first report row: with an account of its own, the tutor must find at
    // least something analysed.
    with(t.add("a tutor reads a summary of its account's exam", "t_a", report("results", "%c_40%"), true),
         {reports})
        .absent = QStringList{"<analysed>0</analysed>"};
    with(t.add("a tutor of another account reads a summary", "tut_c", report("results", "%c_40%"), false),
         {reports});
    // The subject is a record that is no exam, so there are no results of it to sum up and the
    // station refuses.
    t.add("a tutor reads a summary of a course", "t_a", report("results", "%cr_5%"), false);
    with(t.add("a tutor reads the database analysis", "t_a", report("db", "Database_Analysis"), false),
         {reports});
}

// The words that read or end a session, and the reads of logs, results and histories.
void session_word_rows(s_rows& t)
{
    // The sender is already logged on as a tutor and sends a second log-on over that session. The
    // candidate's password is the right one, so it is the type of the user that is turned away.
    t.add("a candidate logs on", "t_a",
          "<cmd>database_log_on</cmd><username>cand_a</username><password>cand_a-pass</password>", false);
    t.add("a tutor logs on in support mode", "t_a",
          "<cmd>server_log_on</cmd><username>tut_a2</username><password>tut_a2-pass</password>", false);
    t.add("tutor keeps its session alive", "t_a", "<cmd>stay_alive</cmd>", true);
    // Only the first answer is looked at, which says that the packages are being prepared.
    // sends_whole_transfers_within_reach() goes on to fetch them.
    s_row& whole = t.add("tutor asks for the whole database", "t_a", "<cmd>send_whole_database</cmd>", true);
    whole.present = QStringList{"sync_request_being_prepared"};
    t.add("tutor asks for the changes since its position", "t_a",
          "<cmd>sync_database</cmd><editor_sync_data></editor_sync_data>", true);
    // Package 0 would be the first of a transfer, but this session has asked for none.
    t.add("tutor asks for a package never prepared", "t_a",
          "<cmd>send_pack</cmd><pack_number>0</pack_number>", false);
    t.add("tutor asks for missing changes", "t_a", "<cmd>missing_sync_data</cmd>", true);
    t.add("tutor logs off", "t_a", "<cmd>log_off</cmd>", true);
    // Day logs are asked for by name. The same request is taken from a super user and refused to a
    // database manager; a name written as a path is refused to the super user too.
    const QString logs =
        "<cmd>editor_log_request</cmd><log_tag>t</log_tag><zvlogs>security_20240301</zvlogs>";
    t.add("super user reads a day log", "super", logs, true);
    t.add("database manager reads a day log", "dbmanager", logs, false);
    t.add("super user reads a day log by a path", "super",
          "<cmd>editor_log_request</cmd><log_tag>t</log_tag><zvlogs>../../etc/passwd</zvlogs>", false);
    // One place for the user whose results are asked for.
    const QString results = "<cmd>editor_get_user_results</cmd><zvid>%1</zvid>";
    t.add("tutor reads the results of a candidate of its account", "t_a", results.arg("%cand_a%"), true);
    t.add("tutor reads the results of a candidate of another account", "t_a", results.arg("%cand_b%"), false);
    // Both places are filled in one arg() call, so the "%" of a placeholder such as "%cr_a%" is
    // not read as a place of its own.
    const QString history = "<cmd>send_change_history</cmd><type>%1</type><zvid>%2</zvid>";
    t.add("tutor reads the history of content of its account", "t_a_vh", history.arg("content", "%cr_a%"),
          true);
    t.add("tutor reads the history of content of another account", "t_a_vh",
          history.arg("content", "%cr_other%"), false);
    // The same request as the first history row, sent by a tutor without view_change_history.
    t.add("tutor without the right reads the history of content", "t_a", history.arg("content", "%cr_a%"),
          false);
    t.add("super user reads the history of a group", "super", history.arg("usergroups", "%ug_a%"), true);
    t.add("super user reads the history of an account", "super", history.arg("accounts", "%ac_a%"), true);
}

// One reader at the door: a request is its own top-level elements, each key once, and a key written
// only inside another key's value is not that key.
void reader_rows(s_rows& t)
{
    const QStringList contents = {"table_max", "content_records"};
    // Takes the fields as raw text, so that a row can choose their order and repeat or nest them.
    auto new_content = [](const QString& fields) {
        return "<cmd>editor_new_content</cmd><new_content>" + fields + "</new_content>";
    };
    // The screen comes first, so that a search of the whole text finds its keys before the record's.
    auto screen_holding = [](const QString& fields) {
        // The given fields end up two levels down, in an object of the first screen. A reader that
        // searches the whole request by tag name would come upon them before the record's own.
        return "<first_zv_screen><screen_id>001</screen_id><object_list></object_list><zv_object-1>" +
               fields + "</zv_object-1></first_zv_screen>";
    };
    // The nested account is the tutor's own and the record's real one is account 3. A search of
    // the whole text would judge the first and store the second.
    refuses(
        t, "a screen's account stands for the new content's", "t_a",
        new_content(screen_holding("<account_id><a>%ac_a%</a></account_id>") +
                    "<c_type>1</c_type><name>Placed elsewhere</name><account_id><a>%ac_b%</a></account_id>"),
        contents);
    // Again the harmless copy comes first. The record's real name holds tags that would close
    // elements in a push.
    refuses(t, "a screen's name stands for a forged one", "t_a",
            new_content(screen_holding("<name>Plain name</name>") +
                        "<c_type>1</c_type><name>Forged</zvid><editor_pages></name><account_id><a>%ac_a%"
                        "</a></account_id>"),
            contents);
    // The request is taken, but "edx" is already in use and must not come back as the new record's
    // cuid. The free one in the screen must not be mistaken for it when the station looks whether
    // the id is taken.
    with(t.add("a screen's content id stands for a taken one", "t_a",
               new_content(screen_holding("<cuid>free77</cuid>") +
                           "<c_type>1</c_type><name>Fresh exam</name><cuid>edx</cuid><account_id><a>%ac_a%"
                           "</a></account_id>"),
               true),
         {"editor_fixtures"})
        .absent = QStringList{"<cuid>edx</cuid>"};
    // The block has no zvid of its own. The one in the change data names a candidate the manager
    // could change, so finding it there would let the request pass.
    refuses(
        t, "a change block's zvid only inside its change data", "lm_a",
        "<cmd>editor_users_change</cmd><user0><change_list><tag>first_name</tag></change_list><change_data>"
        "<zvid>%cand_a%</zvid><first_name>Nested</first_name></change_data></user0>",
        user_a);
    // Both calls produce a user0 element, and each change would be lawful alone.
    refuses(t, "a request naming a change block twice", "t_a",
            users_change("%cand_a%", "first_name", "Twice") +
                change("user", "%cand_a%", "last_name", "Twice"),
            user_a);
    // The first zvid and the second are different users, so two readers that choose differently
    // would check one record and write the other.
    refuses(t, "a change block naming its zvid twice", "lm_a",
            "<cmd>editor_users_change</cmd><user0><zvid>%cand_a%</zvid><zvid>%tut_b%</zvid><change_list><tag>"
            "first_name</tag></change_list><change_data><first_name>Twice</first_name></change_data></user0>",
            user_a);
    // Everything before the stray tag is a sound rename; the unclosed tag behind it is enough to
    // refuse all of it.
    refuses(t, "a request with text outside its elements", "lm_a",
            users_change("%cand_a%", "first_name", "Open") + "<stray>", user_a);
    auto report = [](const QString& subject, const QString& target) {
        return "<cmd>report_request</cmd><folder>results</folder><c_zvid>" + subject + "</c_zvid><target>" +
               target + "</target>";
    };
    // Elements a client would take for a successful answer if the station repeated the subject or
    // the target in its reply unchecked. The rows look for the word FORGED there.
    const QString forged = "<found>1</found><report>FORGED</report>";
    // Each probe spoils one of the two fields and leaves the other good, so a failure says which
    // field got through.
    for (const auto& probe : {qMakePair(QStringLiteral("subject"), report("%c_40%" + forged, "reports")),
                              qMakePair(QStringLiteral("target"), report("%c_40%", "reports" + forged))})
        with(t.add("a report request's " + probe.first + " holding reply elements", "t_a", probe.second,
                   false),
             {"report_fixtures"})
            .absent = QStringList{"FORGED"};
    t.add("a server's refusal message holding tags", "super",
          "<cmd>set_server_reject_message</cmd><server_id>S1</server_id><no_new_log_ons_msg>Closed<b>now</b>"
          "</no_new_log_ons_msg>",
          false);
    // The log named is a proper one and the sender a super user; only the tag, which the reply
    // would repeat, is at fault.
    t.add("a log request's tag holding reply elements", "super",
          "<cmd>editor_log_request</cmd><log_tag><log_file_data>FORGED</log_file_data></log_tag><zvlogs>"
          "security_20240301</zvlogs>",
          false)
        .absent = QStringList{"FORGED"};
}

// Every id a write names is checked against the sender's record as it stands.
void reach_rows(s_rows& t)
{
    // Moved to another account while logged on: the account of the log-on no longer counts.
    with(t.add("a tutor moved to another account pauses its former account's exam", "t_a",
               "<cmd>force_pause</cmd><zvid>%cand_a%</zvid>", false),
         {"change|settings|settings|can_force_finish|2", "exam_start|%cand_a%|Algebra",
          "change|users|%t_a%|account_id|%ac_b%"});
    // A group the station already holds; its account is not active.
    const QString inactive_group = zv_fixture_zvid("ug", 6);
    const QList<QPair<QString, QString>> groups = {
        {"of another account", "<g>%ug_b%</g>"},
        {"of an inactive account", "<g>" + inactive_group + "</g>"},
        {"that does not exist", "<g>ug-unknown</g>"}};
    // Passed to new_user() as the template part with groups or links added. As that part replaces
    // the default fields, the type, status and extra time have to be repeated here.
    const QString candidate_fields = "<user_type>1</user_type><status>1</status><extra_time>0</extra_time>";
    // The rule must hold on both ways into the record, so each group is tried in a change of an
    // existing candidate and in the creation of a new one.
    for (const auto& group : groups) {
        refuses(t, "tutor puts its candidate into a group " + group.first, "t_a",
                users_change("%cand_a%", "user_groups", group.second), user_a);
        stores(t.add("tutor creates a candidate in a group " + group.first, "t_a",
                     new_user("grouped", 1, "%ac_a%",
                              candidate_fields + "<user_groups>" + group.second + "</user_groups>"),
                     false),
               {"user_named", "grouped"}, QString());
    }
    heard(stores(t.add("tutor puts its candidate into a group of its account", "t_a",
                       users_change("%cand_a%", "user_groups", "<g>%ug_a%</g>"), true),
                 user_a, "<g>%ug_a%</g>"),
          {"w_super", "w_tut_a"}, "%cand_a%");
    // Borrowing stays within the lenders the writer may see: beyond its account only from type 4 on.
    auto borrow = [](const QString& lender) {
        // cr_4 is the borrower in each of these rows; only the lender varies.
        return "<cmd>editor_content_change</cmd>" +
               change("content", "%cr_4%", "availability_borrow", lender);
    };
    // The other account's record is made to lend first. Without that the tutor's refusal could
    // come from the record not lending, and the row would say nothing about the account.
    const QString other_lends = "change|content_records|%cr_other%|lend_settings|1";
    with(refuses(t, "tutor borrows another account's lending survey", "t_a", borrow("%cr_other%"),
                 {"get", "content_records", "%cr_4%"}),
         {other_lends});
    // The setup and the request are those of the row above, and the sender's type decides.
    with(stores(t.add("database manager borrows another account's lending survey", "dbmanager",
                      borrow("%cr_other%"), true),
                {"get", "content_records", "%cr_4%"},
                "<availability_borrow>%cr_other%</availability_borrow>"),
         {other_lends});
    stores(
        t.add("tutor borrows its account's lending exam", "t_a",
              "<cmd>editor_content_change</cmd>" + change("content", "%cr_4%", "pass_rules_borrow", "%cr_3%"),
              true),
        {"get", "content_records", "%cr_4%"}, "<pass_rules_borrow>%cr_3%</pass_rules_borrow>");
    const QList<QPair<QString, QString>> links = {{"another account's exam", "<c>%cr_other%</c>"},
                                                  {"nothing", "<c>c-unknown</c>"}};
    // Three places hold links to content: an existing candidate, a course and a new candidate.
    // Each is tried with an exam out of reach and with an id that names nothing.
    for (const auto& link : links) {
        refuses(t, "tutor links its candidate to " + link.first, "t_a",
                users_change("%cand_a%", "linked_content", link.second), user_a);
        refuses(t, "tutor links its course to " + link.first, "t_a",
                "<cmd>editor_content_change</cmd>" +
                    change("content", "%cr_5%", "linked_content", link.second),
                {"get", "content_records", "%cr_5%"});
        stores(t.add("tutor creates a candidate linked to " + link.first, "t_a",
                     new_user("linked", 1, "%ac_a%",
                              candidate_fields + "<linked_content>" + link.second + "</linked_content>"),
                     false),
               {"user_named", "linked"}, QString());
    }
}

// One folding of user names and passwords everywhere, and a refused request changes nothing.
void folding_and_refusal_rows(s_rows& t)
{
    // Folded to lower case and without blanks, the three names are tutor, super and manager, which
    // the station's own users already have. Comparing them as typed would find no such user and
    // let them through.
    for (const char* name : {"Tutor", "su per", "MANAGER"})
        refuses(t, QStringLiteral("a candidate renamed %1").arg(name), "super",
                users_change("%cand_a%", "username", name), user_a);
    stores(t.add("a user name stored folded on change", "super",
                 users_change("%cand_a%", "username", "Cand A Renamed"), true),
           user_a, "<username>candarenamed</username>");
    // The stored password can be seen because the check is a control command to the station
    // process. secret_in() searches only what the sessions received.
    stores(t.add("a password stored folded on change", "super",
                 users_change("%cand_a%", "password", "New Pass Word"), true),
           user_a, "<password>newpassword</password>");
    // Written out in full, not through new_user(), since that derives the password from the user
    // name. "Fresh One" is looked for as "freshone".
    stores(
        t.add("a user name and password stored folded on create", "super",
              "<cmd>editor_new_users</cmd><user><username>Fresh One</username><password>Typed Pass</password>"
              "<first_name>New</first_name><last_name>User</last_name><account_id>%ac_a%</account_id>"
              "<user_type>1</user_type><status>1</status><extra_time>0</extra_time></user>",
              true),
        {"user_named", "freshone"}, "<password>typedpass</password>");
    // The rename would be lawful, and "mode" makes the station answer this request word with a
    // warning. What is proved is that a refusal leaves the record untouched, whatever its reason.
    with(refuses(t, "a forced refusal of a lawful rename", "lm_a",
                 users_change("%cand_a%", "first_name", "Forced"), user_a),
         {"mode|warning|1|editor_users_change"});
    with(refuses(t, "a forced error of a lawful group rename", "lm_a",
                 "<cmd>editor_user_groups_change</cmd>" + change("group", "%ug_a%", "name", "Forced"),
                 {"get", "usergroups", "%ug_a%"}),
         {"mode|error|1|editor_user_groups_change"});
}

// Change data is read as the request is: data that is not sound refuses the whole request, and nothing
// is stored empty in its place.
void change_data_rows(s_rows& t)
{
    // Takes the change data as raw text. change() builds it through zv_string, so the unsound
    // forms needed here could not be sent with it.
    auto block = [](const QString& name, const QString& zvid, const QString& tag, const QString& data) {
        return "<" + name + "0><zvid>" + zvid + "</zvid><change_list><tag>" + tag +
               "</tag></change_list><change_data>" + data + "</change_data></" + name + "0>";
    };
    // "%1" stands for the tag and is replaced wherever it occurs, so one entry serves both a
    // user's first_name and a screen's object_list.
    const QList<QPair<QString, QString>> unsound = {
        {"a key twice", "<%1>Kept</%1><%1>Twice</%1>"},
        {"text outside its elements", "<%1>Kept</%1>stray"},
        {"an attribute", "<%1 lang=\"en\">Kept</%1>"},
        {"a CDATA section", "<![CDATA[<%1>Kept</%1>]]>"},
    };
    // The same four forms go through two different writes, because a reader used for the one
    // proves nothing about the other.
    for (const auto& data : unsound) {
        refuses(t, "a user's change data holding " + data.first, "t_a",
                "<cmd>editor_users_change</cmd>" +
                    block("user", "%cand_a%", "first_name", data.second.arg("first_name")),
                user_a);
        with(refuses(t, "a screen's change data holding " + data.first, "t_a",
                     "<cmd>editor_c_edit_change</cmd>" +
                         block("c_edit", "%se_1%", "object_list", data.second.arg("object_list")),
                     screen_1),
             {"editor_fixtures"});
    }
    // Unsound data in a later block refuses the sound block before it too.
    refuses(t, "a sound block followed by one whose change data is unsound", "lm_a",
            users_change("%cand_a%", "first_name", "Taken") +
                block("user", "%tut_a2%", "last_name", "<last_name>A</last_name>x").replace("user0", "user1"),
            user_a);

    // The settings' change data is read by the same reader, and every listed key is its own element.
    const QList<QPair<QString, QString>> settings_data = {
        {"the key twice", "<guest_title>Visitor</guest_title><guest_title>Forged</guest_title>"},
        {"the key only inside another element", "<welcome_message><guest_title>Forged</guest_title>"
                                                "</welcome_message>"},
        {"text before the key", "stray<guest_title>Forged</guest_title>"},
        {"a CDATA section", "<![CDATA[x]]><guest_title>Forged</guest_title>"},
        {"a comment", "<!-- x --><guest_title>Forged</guest_title>"},
        {"an attribute", "<guest_title kind=\"x\">Forged</guest_title>"},
    };
    // The list names guest_title once and properly in each case; only the data changes. A database
    // manager may set this title, so the form alone is refused.
    for (const auto& data : settings_data)
        refuses(t, "a settings change holding " + data.first, "dbmanager",
                "<cmd>db_settings_change</cmd><change_data>" + data.second +
                    "</change_data><change_list><tag>guest_title</tag></change_list>",
                settings_record);
}

// Reading is linear in the request: an element nested in itself is refused past the depth bound at once,
// before any session or right is looked at, and a request within it is read as before.
void nesting_rows(s_rows& t)
{
    // Opens user0 the given number of times and closes it as often, so the text is well nested. At
    // 100,000 levels it is about 1,500,000 characters long, 7 for each opening and 8 for each
    // closing tag, which a reader that starts over at each level would not get through in useful
    // time.
    auto nested = [](int levels) {
        return "<cmd>editor_users_change</cmd>" + QString("<user0>").repeated(levels) +
               QString("</user0>").repeated(levels);
    };
    refuses(t, "a change block nested in itself 100,000 deep", "t_a", nested(100000), user_a);
    // A lawful rename carrying an element nested in itself: taken up to the bound, refused past it.
    auto rename_beside = [](int levels) {
        // The nested x elements are put in front of the change list, inside the user0 block, which
        // remains a complete rename.
        return "<cmd>editor_users_change</cmd>" +
               change("user", "%cand_a%", "first_name", "Deep")
                   .replace("<change_list>", QString("<x>").repeated(levels) +
                                                 QString("</x>").repeated(levels) + "<change_list>");
    };
    // 65 levels are one past the bound and 64 are exactly on it, so the pair fixes where the bound
    // lies and that it is still allowed.
    refuses(t, "a rename beside an element nested in itself 65 deep", "super", rename_beside(65), user_a);
    stores(t.add("a rename beside an element nested in itself 64 deep", "super", rename_beside(64), true),
           user_a, "<first_name>Deep</first_name>");
}

// Every stored value has a bound, and a value past it is refused with its field named.
void value_bound_rows(s_rows& t)
{
    // Far past any bound, so that a field without one would show by storing it.
    const QString huge(1000000, 'n');
    s_row& last_name = refuses(t, "tutor gives its candidate a last name of 1,000,000 characters", "t_a",
                               users_change("%cand_a%", "last_name", huge), user_a);
    // The reply has to name the field and its limit, so that the user can tell what to shorten.
    last_name.present = QStringList{"last_name is longer than 100 characters"};
    // 101 characters are refused and 100 are taken in the next row: the limit is the last length
    // allowed.
    refuses(t, "a first name of 101 characters", "super",
            users_change("%cand_a%", "first_name", QString(101, 'f')), user_a);
    stores(t.add("a first name of 100 characters", "super",
                 users_change("%cand_a%", "first_name", QString(100, 'f')), true),
           user_a, "<first_name>" + QString(100, 'f') + "</first_name>");
    // new_user() has no argument for the first name, so its element is swapped in the finished
    // request.
    refuses(t, "tutor creates a candidate whose first name has 1,000,000 characters", "t_a",
            new_user("newcand", 1, "%ac_a%")
                .replace("<first_name>New</first_name>", "<first_name>" + huge + "</first_name>"),
            {"user_named", "newcand"})
        .present = QStringList{"first_name is longer than 100 characters"};
    refuses(t, "database manager sets a welcome message of 1,000,000 characters", "dbmanager",
            settings_change("welcome_message", huge), settings_record)
        .present = QStringList{"welcome_message is longer than"};
    refuses(t, "manager gives a group a description of 1,000,000 characters", "lm_a",
            "<cmd>editor_user_groups_change</cmd>" + change("group", "%ug_a%", "description", huge),
            {"get", "usergroups", "%ug_a%"});
    refuses(t, "database manager gives an account a name of 1,000,000 characters", "dbmanager",
            "<cmd>editor_accounts_change</cmd>" + change("account", "%ac_b%", "name", huge),
            {"get", "accounts", "%ac_b%"});
}

// The quota of logged-on users counts each user in the account it belongs to now.
void quota_rows(s_rows& t)
{
    // The small account takes two here, the watching tutor of that account being one: small1 logged on
    // there and then moved out of it leaves room for small2.
    const QString two = "change|accounts|%ac_b%|maximum_logged_on_users|2";
    // Sent by t_a over its own session. The user it logs on is small2, and it is small2's account
    // whose room is counted.
    const QString log_on = "<cmd>database_log_on</cmd><username>small2</username><password>small2-pass"
                           "</password>";
    // The limit is raised first, because w_tut_b is already logged on and the account otherwise
    // takes one user. With small1 it is full at 2; once small1 is moved to account 1 it stands at
    // 1, and small2 makes 2 again.
    with(t.add("a user of a small account logs on after another was moved out", "t_a", log_on, true),
         {two, "log_on|small1", "change|users|%small1%|account_id|%ac_a%"});
    // The same steps without the move: w_tut_b and small1 fill both places, so small2 would be the
    // third.
    with(t.add("a user of a small account logs on while it is full", "t_a", log_on, false),
         {two, "log_on|small1"});
}

// A dotted setting is checked by its whole path against the settings as they stand, and the settings
// are read by their own elements: a copy nested in another setting's value stands for nothing.
void dotted_settings_rows(s_rows& t)
{
    // Key and data are given apart, because these rows need data that set() would not build for
    // the key, such as a whole nested record.
    auto dotted = [](const QString& key, const QString& data) {
        return "<cmd>db_settings_change</cmd><change_data>" + data + "</change_data><change_list><tag>" +
               key + "</tag></change_list>";
    };
    // The page rights with the tutors' users page open. It serves as the forbidden value below and
    // as the misleading copy in the last row.
    const QString users_page =
        "<editor_pages><tutor_access><users_page>1</users_page></tutor_access></editor_pages>";
    const QList<QPair<QString, QString>> refused = {
        {"db_name.editor_pages.tutor_access.users_page", "<db_name>" + users_page + "</db_name>"},
        {"db_name.super_user_keys", "<db_name><super_user_keys></super_user_keys></db_name>"},
        {"welcome_message.x", "<welcome_message><x>y</x></welcome_message>"},
    };
    // Each path is tried by both senders. The database manager might fail for want of a right, the
    // super user can fail only because the path itself is not allowed.
    for (const auto& entry : refused) {
        refuses(t, "database manager writes " + entry.first, "dbmanager", dotted(entry.first, entry.second),
                settings_record);
        // A plain value holds no tag for anyone; the super-user list is nobody's.
        refuses(t, "super user writes " + entry.first, "super", dotted(entry.first, entry.second),
                settings_record);
    }
    // The stored text looked for is a neighbour of the changed one: content_page must still be
    // there with its 1, which shows that the dotted write set users_page and did not replace the
    // group. The pushes show the new 0.
    heard(stores(t.add("super user shuts the tutors' users page by a dotted key", "super",
                       dotted("editor_pages.tutor_access.users_page",
                              "<editor_pages><tutor_access><users_page>0</users_page></tutor_access>"
                              "</editor_pages>"),
                       true),
                 settings_record, "<tutor_access><content_page>1</content_page>"),
          watchers, "<users_page>0</users_page>");
    // A copy of the page rights inside another setting's value, put there before this mend could refuse
    // it, opens nothing: the station reads the record's own editor_pages.
    with(refuses(t, "a tutor whose users page is shut behind a nested copy renames a candidate", "t_a",
                 users_change("%cand_a%", "first_name", "Opened"), user_a),
         {"change|settings|settings|editor_pages.tutor_access.users_page|0",
          "change|settings|settings|db_name|zv_station_db" + users_page});
}

// Upload parts count against the session's bound and the bound over every session.
void upload_bound_rows(s_rows& t)
{
    // A part with a filler of the given size, so the bytes to count are known exactly.
    auto part = [](int number, int size) {
        return "<cmd>editor_c_edit_upload_part</cmd><part_number>" + QString::number(number) +
               "</part_number><zv44pack>" + QString(size, 'p') + "</zv44pack>";
    };
    // One part of 1,200 against a session bound of 1,000: refused although nothing was held before
    // it.
    with(t.add("an upload past the session's bound", "t_a", part(0, 1200), false),
         {"editor_fixtures", "set|upload_session_bytes|1000"});
    // The tutor's part of 800 is held first. Another 800 would make 1,600 over both sessions and
    // pass the bound of 1,000, though neither sender exceeds it alone.
    with(t.add("an upload past the bound over every session", "t_a", part(0, 800), false),
         {"editor_fixtures", "set|upload_total_bytes|1000", "as|tutor|" + part(0, 800)});
    with(t.add("an upload within both bounds", "t_a", part(0, 800), true),
         {"editor_fixtures", "set|upload_session_bytes|1000", "set|upload_total_bytes|1000"});
}

// Every "at least N characters" rule counts what a reader sees, and every name that becomes a file is one
// plain file name: texts of characters that show nothing, and names that only look plain, are refused on
// every field that has such a rule, on change and on creation.
void plain_text_rows(s_rows& t)
{
    // Goes through the given kinds in turn and begins again at the first when they run out, until
    // count characters are made.
    auto of = [](std::initializer_list<char16_t> kinds, int count) {
        QString text;
        for (int i = 0; i < count; ++i)
            text += QChar(*(kinds.begin() + i % int(kinds.size())));
        return text;
    };
    // Fifteen characters that show nothing, of every kind at once; a word too short with them.
    const QString unseen =
        of({0x200b, 0xfeff, 0x2060, 0x200d, 0x00ad, 0x0301, 0x180e, 0x3164, 0x00a0, 0x202f, 0x3000}, 15);
    // Fifteen characters in length but only one that can be seen, so a rule counting length would
    // accept it.
    const QString padded_word = "a" + of({0x200b, 0x00ad}, 14);
    const QList<QPair<QString, QString>> unseen_texts = {{"unseen characters", unseen},
                                                         {"one letter and unseen ones", padded_word}};

    // Lawful in all but the explanation: the result exists and the senders used below may amend or
    // cancel it.
    const QString result_setup = "put_result|%cand_a%|<ruid>r-1</ruid><percent_int>5000</percent_int>";
    const QStringList result = {"result", "%cand_a%", "r-1"};
    auto amend = [](const QString& explanation) {
        return "<cmd>amend_result</cmd><user_id>%cand_a%</user_id><ruid>r-1</ruid><amender_explanation>" +
               explanation + "</amender_explanation><percent_int_manual>9000</percent_int_manual>";
    };
    auto cancel = [](const QString& explanation) {
        return "<cmd>cancel_resurrect_result</cmd><action>1</action><uzvid>%cand_a%</uzvid><ruid>r-1"
               "</ruid><explanation>" +
               explanation + "</explanation>";
    };
    const QList<QPair<const char*, char16_t>> kinds = {
        {"zero-width spaces", 0x200b},          {"byte-order marks", 0xfeff}, {"word joiners", 0x2060},
        {"zero-width joiners", 0x200d},         {"soft hyphens", 0x00ad},     {"combining marks", 0x0301},
        {"Mongolian vowel separators", 0x180e}, {"Hangul fillers", 0x3164},   {"no-break spaces", 0x00a0}};
    // Each kind is tried alone, besides the mixture above, so that a failing row names the kind
    // that was counted as visible.
    for (const auto& kind : kinds)
        with(refuses(t, QStringLiteral("an amendment explained by 15 %1").arg(kind.first), "lm_a_amend",
                     amend(QString(15, QChar(kind.second))), result),
             {result_setup});
    with(refuses(t, "an amendment explained by a word and unseen characters", "lm_a_amend",
                 amend(padded_word), result),
         {result_setup});
    // An unseen character is not forbidden, it just does not count. The explanation is stored as
    // typed, with the character in it.
    with(stores(t.add("an amendment explained with an unseen character inside", "lm_a_amend",
                      amend("Marked\u200b again by hand"), true),
                result, "<amender_explanation>Marked\u200b again by hand</amender_explanation>"),
         {result_setup});
    for (const auto& text : unseen_texts)
        with(
            refuses(t, "a cancellation explained by " + text.first, "dbmanager", cancel(text.second), result),
            {result_setup});

    const QStringList account_b = {"get", "accounts", "%ac_b%"};
    const QStringList group_a = {"get", "usergroups", "%ug_a%"};
    // The name is the only thing that varies; the other fields are good ones.
    auto new_account = [](const QString& name) {
        return "<cmd>editor_new_accounts</cmd><account><name>" + name +
               "</name><id_number>N-1</id_number><expiry>20310101</expiry><maximum_users>5</maximum_users>"
               "<maximum_logged_on_users>10</maximum_logged_on_users><result_credits>5</result_credits>"
               "<status>1</status></account>";
    };
    auto new_group = [](const QString& name) {
        return "<cmd>editor_new_user_groups</cmd><user_group><name>" + name +
               "</name><description>Made here</description><account_id><a>%ac_a%</a></account_id><status>1"
               "</status></user_group>";
    };
    // Unlike new_user(), takes the password separately, so that a short name can be tried with a
    // good password and the other way round.
    auto new_user_with = [](const QString& username, const QString& password) {
        return "<cmd>editor_new_users</cmd><user><username>" + username + "</username><password>" + password +
               "</password><first_name>New</first_name><last_name>User</last_name><account_id>%ac_a%"
               "</account_id><user_type>1</user_type><status>1</status><extra_time>0</extra_time></user>";
    };
    const QString a_ = "a";
    // The second text has four characters and one visible letter. Each text goes to a change and a
    // creation of an account and of a group, and to a change of a content record, all by the super
    // user, so no missing right can be the cause.
    for (const auto& text : {qMakePair(QStringLiteral("unseen characters"), unseen),
                             qMakePair(QStringLiteral("a letter and unseen ones"), a_ + of({0x200b}, 3))}) {
        refuses(t, "an account renamed to " + text.first, "super",
                "<cmd>editor_accounts_change</cmd>" + change("account", "%ac_b%", "name", text.second),
                account_b);
        refuses(t, "an account created under " + text.first, "super", new_account(text.second),
                {"table_max", "accounts"});
        refuses(t, "a group renamed to " + text.first, "super",
                "<cmd>editor_user_groups_change</cmd>" + change("group", "%ug_a%", "name", text.second),
                group_a);
        refuses(t, "a group created under " + text.first, "super", new_group(text.second),
                {"table_max", "usergroups"});
        refuses(t, "a content record renamed to " + text.first, "super",
                "<cmd>editor_content_change</cmd>" + change("content", "%cr_a%", "name", text.second),
                {"get", "content_records", "%cr_a%"});
    }
    // Five visible letters and one unseen character: enough to pass, and kept as typed, as in an
    // explanation.
    stores(t.add("an account renamed with an unseen character inside", "super",
                 "<cmd>editor_accounts_change</cmd>" + change("account", "%ac_b%", "name", "T\u200brust"),
                 true),
           account_b, "<name>T\u200brust</name>");
    // User names and passwords count as they are stored, folded: "ab" and two no-break spaces is "ab".
    const QList<QPair<QString, QString>> short_secrets = {
        {"four zero-width spaces", of({0x200b}, 4)},
        {"four zero-width joiners", of({0x200d}, 4)},
        {"ab and two no-break spaces", "ab" + of({0x00a0}, 2)},
        {"ab and two soft hyphens", "ab" + of({0x00ad}, 2)}};
    // Each text is four characters long as typed and two or none once folded. It is tried as
    // password and as user name, on change and on creation.
    for (const auto& secret : short_secrets) {
        refuses(t, "a password changed to " + secret.first, "super",
                users_change("%cand_a%", "password", secret.second), user_a);
        refuses(t, "a new user's password of " + secret.first, "super",
                new_user_with("newcand", secret.second), {"user_named", "newcand"});
        refuses(t, "a user name changed to " + secret.first, "super",
                users_change("%cand_a%", "username", secret.second), user_a);
        // Checked by the table's highest row number: a name that folds to nothing cannot be looked
        // up by name.
        refuses(t, "a new user named " + secret.first, "super", new_user_with(secret.second, "typedword"),
                {"table_max", "users"});
    }
    // Five characters typed, four visible, which is enough. Here the unseen one is dropped on
    // storing, unlike in names and explanations, because passwords are folded.
    stores(t.add("a new user's password with an unseen character inside", "super",
                 new_user_with("newcand", "ab\u200bcd"), true),
           {"user_named", "newcand"}, "<password>abcd</password>");

    // Names that become files: the accounts' icons, the style pack that every client writes under its
    // "styles/", the templates.
    const QStringList not_plain = {"\u2215etc\u2215x.ico",
                                   "a\u2044b.ico",
                                   "a\u29f5b.ico",
                                   "\uff0e\uff0e\uff0f",
                                   "x.ico:evil",
                                   "CON",
                                   "NUL.ico",
                                   "x.ico.",
                                   "x.ico ",
                                   "a|b?.ico",
                                   "\u202eoci.exe",
                                   "\u200b",
                                   "   ",
                                   "..."};
    // The names cover characters that look like a slash or a dot, a colon, device names and
    // trailing dots or blanks that Windows treats specially, a mark that reverses the reading
    // direction, and names with nothing to see. The "|" in one of them does no harm, since only
    // setup steps are split at it.
    for (const QString& name : not_plain)
        refuses(t, "an icon named " + QString::fromLatin1(name.toUtf8().toPercentEncoding()), "super",
                "<cmd>editor_accounts_change</cmd>" + change("account", "%ac_b%", "fav_icon_name", name),
                account_b);
    // Dots inside the name are fine as long as it does not end in one.
    stores(t.add("an icon of a plain name", "super",
                 "<cmd>editor_accounts_change</cmd>" +
                     change("account", "%ac_b%", "fav_icon_name", "site.v2.ico"),
                 true),
           account_b, "<fav_icon_name>site.v2.ico</fav_icon_name>");
    // The folder stands twice, in the list of folders and with the file, and must be the same in
    // both.
    auto style_pack = [](const QString& folder, const QString& file) {
        return settings_change("zv_update_style", "<zv_folders>" + folder + "</zv_folders><zvf><zv_fldr>" +
                                                      folder + "</zv_fldr><zv_nme>" + file +
                                                      "</zv_nme><zv_fdata>YQ==</zv_fdata></zvf>");
    };
    // Each name is used once as the file in a good folder and once as the folder of a good file,
    // as both become part of a path.
    for (const QString& name :
         {QStringLiteral("a\u2215b.png"), QStringLiteral("\uff0e\uff0e\uff0fx.png"),
          QStringLiteral("x.png:evil"), QStringLiteral("NUL.png"), QStringLiteral("x.png."),
          QStringLiteral("\u202egnp.exe"), QStringLiteral("a\u200b.png")}) {
        // Percent-encoded for the row's name only; the request carries the characters themselves.
        const QString encoded = QString::fromLatin1(name.toUtf8().toPercentEncoding());
        refuses(t, "a style file named " + encoded, "super", style_pack("mine", name), settings_record);
        refuses(t, "a style folder named " + encoded, "super", style_pack(name, "style.txt"),
                settings_record);
    }
    stores(t.add("a style pack of plain names", "super", style_pack("My style 2", "style.txt"), true),
           settings_record, "<zv_nme>style.txt</zv_nme>");
    auto new_template = [](const QString& name) {
        return "<cmd>editor_c_edit_create_screen</cmd><zvid>" + name + "</zvid><new_screen_data><zvid>" +
               name +
               "</zvid><content_id>zv_special_template</content_id><screen_id>T</screen_id></"
               "new_screen_data>";
    };
    // A template is stored under its name, so the name is also the id the check asks for. The
    // database manager may create templates, which leaves the name as the only ground for a
    // refusal.
    for (const QString& name : {QStringLiteral("x\u2215y"), QStringLiteral("\u2024\u2024"),
                                QStringLiteral("a:b"), QStringLiteral("CON"), QStringLiteral("a\u200bb")})
        with(refuses(t, "a template named " + QString::fromLatin1(name.toUtf8().toPercentEncoding()),
                     "dbmanager", new_template(name), {"get", "content_edit", name}),
             {"editor_fixtures"});
}

const std::vector<s_row>& rights_rows()
{
    // Built on the first call and then kept for the whole run. The data function hands out indexes
    // into this table and the test function looks them up again, so both have to see the same rows
    // in the same order. A new group of rows takes part only once it is called here.
    static const std::vector<s_row> rows = [] {
        s_rows t;
        users_rows(t);
        new_users_rows(t);
        mail_rows(t);
        group_and_account_rows(t);
        content_rows(t);
        screen_rows(t);
        settings_rows(t);
        results_and_live_rows(t);
        form_rows(t);
        publishing_rows(t);
        session_and_report_rows(t);
        session_word_rows(t);
        reader_rows(t);
        reach_rows(t);
        folding_and_refusal_rows(t);
        upload_bound_rows(t);
        change_data_rows(t);
        dotted_settings_rows(t);
        nesting_rows(t);
        value_bound_rows(t);
        quota_rows(t);
        plain_text_rows(t);
        return t.rows;
    }();
    return rows;
}

// Whether the station took the request, by its reply.
bool taken(const zv_string& reply)
{
    // A reply without a cmd counts as refused. The station has several ways to say no: a warning
    // or error as the command, a failed log-on of whatever kind, or an ordinary command holding
    // success 0, found 0 or a warning element. One sign is enough.
    const QString cmd = reply.get_string("cmd");
    return !cmd.isEmpty() && cmd != "db_warning" && cmd != "error" && !cmd.startsWith("log_on_failed") &&
           !reply.m_text.contains("<success>0</success>") && !reply.m_text.contains("<warning>") &&
           !reply.m_text.contains("<found>0</found>");
}

// A frame with its packages opened, so that the rows they carry can be searched.
QString opened(const QString& frame)
{
    // The original frame stays at the front and the unpacked rows are added behind it, so a search
    // covers both what was sent in the clear and what was packed.
    QString text = frame;
    const QString package = zv_string(frame).get_string("zv_data");
    if (!package.isEmpty()) {
        // Packages are Base64 around data of qCompress(). If the data does not unpack,
        // qUncompress() gives an empty array and only the frame's own text is searched.
        const QByteArray bytes = qUncompress(QByteArray::fromBase64(package.toLatin1()));
        text += QString::fromUtf8(bytes);
    }
    return text;
}

// Why the frames give a password away; empty when they do not. Every stored password ends "-pass".
QString secret_in(const QStringList& frames, const QString& who)
{
    // Two signs are looked for in each opened frame: the ending "-pass", which no frame may hold,
    // and a password element, allowed only in a creation's reply. The creation rows type passwords
    // beginning "typed-", so a stored password slipping into such a reply would still be noticed.
    for (const QString& frame : frames) {
        const QString text = opened(frame);
        const QString cmd = zv_string(frame).get_string("cmd");
        // A creation's reply gives the creator back the rows it typed, passwords as typed.
        if (text.contains("-pass") || (text.contains("<password>") && cmd != "db_users_created"))
            return who + " received a password: " + text.left(400);
    }
    return {};
}

} // namespace

// Each test function and each data row has a station process of its own, started and filled by
// init() and ended by cleanup(), so nothing stored, logged on or set by one can influence the
// next. Most of the work is the table test over rights_rows(); the other functions cover what one
// request and one check cannot express, such as whole transfers, log-ons and exams pushed over
// time.
class test_station_rights : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests. Relative paths used from here on start in the build's bin
    // directory, wherever the test was called from.
    void initTestCase() { QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR "/bin")); }

    // QtTest calls this before each function and before each data row. A failed QVERIFY here keeps
    // the test itself from running against a half-filled station.
    void init()
    {
        QVERIFY(m_station.start());
        QVERIFY(m_station.set("row_form", "plain"));
        for (const s_fixture_user& user : fixture_users) {
            const QString name = QString::fromLatin1(user.name);
            // A negative number means that the record was not put. The extra elements come last,
            // behind user_type, and the account element is left empty for the users without an
            // account.
            QVERIFY(m_station.put_record(
                        "users",
                        "<zvid>" + zv_fixture_zvid("u", user.number) + "</zvid><username>" + name +
                            "</username><password>" + name + "-pass</password><first_name>" + name +
                            "</first_name><last_name>Rights</last_name><account_id>" +
                            (user.account == k_no_account ? QString() : zv_fixture_zvid("ac", user.account)) +
                            "</account_id><status>1</status><user_type>" + QString::number(user.type) +
                            "</user_type>" + QString::fromLatin1(user.extra)) >= 0);
        }
        // Given neither limits nor an expiry. It exists so that tut_c has an active account that
        // shares nothing with the other two.
        QVERIFY(m_station.put_record("accounts", "<zvid>" + zv_fixture_zvid("ac", k_account_c) +
                                                     "</zvid><name>Account C</name><status>1</status>") >= 0);
        // The numbers 100 and 101 are the ones that resolved() puts in for "%ug_a%" and "%ug_b%"
        // and have to change together with them.
        for (const auto& group : {qMakePair(100, k_account_a), qMakePair(101, k_account_b)})
            QVERIFY(m_station.put_record("usergroups",
                                         "<zvid>" + zv_fixture_zvid("ug", group.first) +
                                             "</zvid><name>Group " + QString::number(group.first) +
                                             "</name><account_id><a>" + zv_fixture_zvid("ac", group.second) +
                                             "</a></account_id><status>1</status>") >= 0);
    }

    // Also called after a failed row, so the station process does not outlive its test.
    void cleanup() { m_station.stop(); }

    // Passes the index and not the row, which spares making s_row known to Qt's type system.
    void takes_or_refuses_each_write_data()
    {
        QTest::addColumn<int>("index");
        const std::vector<s_row>& rows = rights_rows();
        for (int i = 0; i < int(rows.size()); ++i)
            QTest::newRow(qPrintable(rows.at(size_t(i)).name)) << i;
    }

    // Runs one row: log the watchers and the sender on, do the setup, drop the pushes so far, read
    // the store, send the request, then compare reply, store and pushes. The QtTest macros return
    // from the function at the first failure, and the sessions close through their owners.
    void takes_or_refuses_each_write()
    {
        QFETCH(int, index);
        const s_row& row = rights_rows().at(size_t(index));
        // Holds plain pointers for looking a session up by user name; the vector below owns the
        // objects.
        QMap<QString, zv_plain_session*> sessions;
        // The sessions sit behind unique_ptr, so the pointers in the map stay good when the vector
        // grows during the setup.
        std::vector<std::unique_ptr<zv_plain_session>> owned;
        const QStringList names = QStringList(watchers) << row.sender;
        for (const QString& name : names) {
            owned.push_back(std::make_unique<zv_plain_session>());
            QVERIFY(owned.back()->open(m_station.address(), m_station.port()));
            // Done before the setup, so the station's usual rules for a log-on apply here. The
            // later steps find the watchers already counted among the logged-on users, on which
            // the quota rows rely.
            QCOMPARE(owned.back()->log_on(name, name + "-pass"), QString("log_on_successful"));
            sessions.insert(name, owned.back().get());
        }
        for (const QString& command : row.setup) {
            // "parts": the sender sends the first 99 parts of an upload, empty; the row's request ends it.
            if (command == "parts") {
                // Numbers 0 to 98. Each must be received, also from a sender who is refused in the
                // end, as nothing in an empty part says whose content it is for.
                for (int part = 0; part < 99; ++part)
                    QCOMPARE(zv_string(sessions.value(row.sender)
                                           ->request("<cmd>editor_c_edit_upload_part</cmd><part_number>" +
                                                     QString::number(part) +
                                                     "</part_number><zv44pack></zv44pack>"))
                                 .get_string("cmd"),
                             QString("part_received"));
                continue;
            }
            // "as|<user>|<request>": a request of another user, on a session of its own.
            if (command.startsWith("as|")) {
                const QString name = command.section('|', 1, 1);
                // Lives for this step only. What it uploaded or changed remains in the station for
                // the row's request.
                zv_plain_session other;
                QVERIFY(other.open(m_station.address(), m_station.port()));
                QCOMPARE(other.log_on(name, name + "-pass"), QString("log_on_successful"));
                // Taken or not: a row may show that what the station refused earlier is not there.
                for (const QString& request : upload_parts(resolved(command.section('|', 2))))
                    QVERIFY(!other.request(request).isEmpty());
                continue;
            }
            if (command.startsWith("log_on|")) {
                const QString name = command.mid(7);
                // Kept until the row ends, so the user stays logged on, but not entered in the
                // map: its pushes are neither compared with the row nor searched for passwords.
                owned.push_back(std::make_unique<zv_plain_session>());
                QVERIFY(owned.back()->open(m_station.address(), m_station.port()));
                QCOMPARE(owned.back()->log_on(name, name + "-pass"), QString("log_on_successful"));
                continue;
            }
            bool ok = false;
            QStringList words;
            // Split first and resolved afterwards, so that the text put in for a placeholder can
            // have no effect on where the words end.
            for (const QString& word : command.split('|'))
                words << resolved(word);
            // A setup step that fails stops the row here. Otherwise a refusal might be reported as
            // right when the record it needs was never there.
            m_station.command(words, &ok);
            QVERIFY2(ok, qPrintable(command));
        }
        // Log-ons and setup cause pushes of their own. settle() waits until those have arrived and
        // take_pushes() then empties the list, so that what is found later comes from the row's
        // request.
        for (zv_plain_session* session : qAsConst(sessions)) {
            QVERIFY(session->settle());
            session->take_pushes();
        }
        QStringList check;
        for (const QString& word : row.check)
            check << resolved(word);
        // Read after the setup, which may itself change the record, and right before the request.
        const QString before = check.isEmpty() ? QString() : m_station.command(check);

        const zv_string reply(sessions.value(row.sender)->request(resolved(row.request)));
        QVERIFY2(!reply.is_empty(), "no reply");
        // The first 600 characters of the reply go into the failure message, since it usually says
        // why the station decided as it did.
        QVERIFY2(taken(reply) == row.accepted, qPrintable(reply.m_text.left(600)));

        const QString after = check.isEmpty() ? QString() : m_station.command(check);
        // An accepted row needs the expected text somewhere in the answer. A refused one needs the
        // answer to be exactly what it was, which also catches a change to a field the row does
        // not mention.
        if (!check.isEmpty()) {
            if (row.accepted)
                QVERIFY2(after.contains(resolved(row.stored)), qPrintable(after.left(600)));
            else
                QCOMPARE(after, before);
        }
        // The stored answer is searched as well as the reply. Without a check it is empty and only
        // the reply counts.
        for (const QString& text : row.absent) {
            QVERIFY2(!reply.m_text.contains(resolved(text)), qPrintable(text));
            QVERIFY2(!after.contains(resolved(text)), qPrintable(text));
        }
        for (const QString& text : row.present)
            QVERIFY2(reply.m_text.contains(resolved(text)), qPrintable(text));

        // Everything the station sent before a round trip has arrived after it.
        for (zv_plain_session* session : qAsConst(sessions))
            session->settle();
        // The settle() calls above go unchecked, because one row throws a watcher off and its
        // session may not answer any more. An empty marker leaves hears false for each watcher and
        // switches the comparison off for accepted rows.
        const QString marker = resolved(row.marker);
        for (const QString& watcher : watchers) {
            const QStringList pushes = sessions.value(watcher)->take_pushes();
            bool hears = false;
            for (const QString& push : pushes)
                hears = hears || (!marker.isEmpty() && opened(push).contains(marker));
            // For a refused request a single push of any kind is a failure. An accepted one may
            // cause other pushes, so only those with the marker are judged, and both a watcher
            // that missed it and one that heard it without being listed fail.
            if (!row.accepted)
                QVERIFY2(pushes.isEmpty(), qPrintable(watcher + " heard " + pushes.value(0).left(300)));
            else if (!marker.isEmpty())
                QVERIFY2(hears == row.heard.contains(watcher),
                         qPrintable(watcher + (hears ? " heard" : " missed")));
        }
        // Goes over the sender and the watchers in every row, whatever the row is about, so each
        // new row also adds to the proof that passwords stay inside.
        for (auto it = sessions.constBegin(); it != sessions.constEnd(); ++it) {
            const QString problem = secret_in(it.value()->received(), it.key());
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
    }

    // Every word that the station answers has rows in the table.
    void has_rows_for_every_request_word()
    {
        // Taken from the rows' own requests; the placeholders in them play no part in the command
        // word. Requests that occur only in a setup do not count as covered.
        QSet<QString> covered;
        for (const s_row& row : rights_rows())
            covered.insert(zv_string(row.request).get_string("cmd"));
        bool ok = false;
        // The station process itself lists the words it answers, so a word added there without a
        // row here makes this test fail.
        const QStringList words = m_station.command({"request_words"}, &ok).split(',');
        QVERIFY(ok);
        // Two words known to exist show that the answer really is the list before anything is
        // concluded from it.
        QVERIFY(words.contains("report_request") && words.contains("database_log_on"));
        QStringList missing;
        for (const QString& word : words)
            if (!covered.contains(word))
                missing << word;
        QVERIFY2(missing.isEmpty(), qPrintable("no rows for " + missing.join(", ")));
    }

    // The object check of the log-on answers for records within the user's reach only, and never with
    // a password: here every record differs from the client's copy.
    void answers_the_object_check_within_reach_data()
    {
        // The lists hold placeholders, resolved in the test function. Only the seven users that it
        // offers for checking can be answered, so a name outside that set would fail as "answered"
        // and pass unseen as "withheld".
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QStringList>("answered");
        QTest::addColumn<QStringList>("withheld");
        // tut_a2 is of the tutor's own account and still withheld, as a tutor reaches candidates
        // and not its fellows. The manager in the next row gets the same record.
        QTest::newRow("tutor") << "t_a" << QStringList{"%cand_a%"}
                               << QStringList{"%super%", "%cand_b%", "%tut_a2%", "%lm_a%"};
        QTest::newRow("manager") << "lm_a" << QStringList{"%cand_a%", "%tut_a2%"}
                                 << QStringList{"%super%", "%cand_b%", "%dbmanager%"};
        QTest::newRow("database manager") << "dbmanager" << QStringList{"%cand_a%", "%cand_b%", "%lm_a%"}
                                          << QStringList{"%super%", "%w_super%"};
        QTest::newRow("super user") << "super" << QStringList{"%cand_a%", "%cand_b%", "%w_super%"}
                                    << QStringList();
    }

    void answers_the_object_check_within_reach()
    {
        QFETCH(QString, sender);
        QFETCH(QStringList, answered);
        QFETCH(QStringList, withheld);
        QString obs;
        // Offers the same seven users whoever logs on. A size and total of 1 fit none of the
        // records, so each one counts as changed and would be sent if the user's reach allowed it.
        for (const char* name : {"super", "dbmanager", "lm_a", "tut_a2", "cand_a", "cand_b", "w_super"})
            obs += "<ob><t>u</t><zvid>" + resolved("%" + QString::fromLatin1(name) + "%") +
                   "</zvid><size>1</size><total>1</total></ob>";
        zv_plain_session session;
        QVERIFY(session.open(m_station.address(), m_station.port()));
        // The list travels inside the log-on request, and the answers come in the log-on's own
        // reply.
        QCOMPARE(session.log_on(sender, sender + "-pass", "<obs_to_check>" + obs + "</obs_to_check>"),
                 QString("log_on_successful"));
        const QString reply = session.log_on_reply();
        // An answered record appears as an element named by its zvid, so the id is looked for in
        // angle brackets. Its bare occurrence elsewhere would prove nothing.
        for (const QString& name : answered)
            QVERIFY2(reply.contains("<" + resolved(name) + ">"), qPrintable(name));
        for (const QString& name : withheld)
            QVERIFY2(!reply.contains("<" + resolved(name) + ">"), qPrintable(name));
        QVERIFY2(!reply.contains("<password>") && !reply.contains("-pass"), qPrintable(reply.left(800)));
    }

    // A whole transfer carries the records within the user's reach only, and never a password.
    void sends_whole_transfers_within_reach_data()
    {
        QTest::addColumn<QString>("sender");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QStringList>("withheld");
        // The tutor receives its own record although it is a tutor's, while tut_a2 of the same
        // account stays out. The account and the group of the other account are withheld too.
        QTest::newRow("tutor") << "t_a" << QStringList{"%cand_a%", "%t_a%"}
                               << QStringList{"%super%", "%cand_b%", "%tut_a2%",
                                              "%lm_a%",  "%ac_b%",   "%ug_b%"};
        QTest::newRow("manager") << "lm_a" << QStringList{"%cand_a%", "%tut_a2%", "%lm_a_ro%"}
                                 << QStringList{"%super%", "%cand_b%", "%dbmanager%", "%ug_b%"};
        QTest::newRow("database manager")
            << "dbmanager" << QStringList{"%cand_b%", "%lm_a%", "%ac_b%", "%ug_b%"}
            << QStringList{"%super%", "%w_super%"};
        // Nothing is listed as withheld, because a super user's reach has no limit here: other
        // super users and all accounts are included.
        QTest::newRow("super user") << "super" << QStringList{"%cand_b%", "%w_super%", "%su_ro%"}
                                    << QStringList();
    }

    void sends_whole_transfers_within_reach()
    {
        QFETCH(QString, sender);
        QFETCH(QStringList, sent);
        QFETCH(QStringList, withheld);
        zv_plain_session session;
        QVERIFY(session.open(m_station.address(), m_station.port()));
        QCOMPARE(session.log_on(sender, sender + "-pass"), QString("log_on_successful"));
        // Waits for two frames: the first says that the transfer is being prepared, the second how
        // many packages there are.
        const QString announced = session.request("<cmd>send_whole_database</cmd>", 2);
        // The frames come back as one text, so the number is read from the part that begins at the
        // last cmd. The default of -1 makes a reply without the number fail the next line and not
        // pass as a transfer of no packages.
        const long long packs =
            zv_string(announced.mid(announced.lastIndexOf("<cmd>"))).get_int("number_of_packs", -1);
        QVERIFY(packs > 0);
        QString rows;
        // Packages are numbered from 0 and asked for one by one. Each is unpacked before it is
        // added, as the searches below would find nothing in packed data.
        for (long long pack = 0; pack < packs; ++pack)
            rows += opened(session.request("<cmd>send_pack</cmd><pack_number>" + QString::number(pack) +
                                           "</pack_number>"));
        // Looks for the record's own zvid element. The bare id may well stand in another record,
        // for example as the account of a user, and would then be no sign that the record itself
        // was sent.
        for (const QString& name : sent)
            QVERIFY2(rows.contains("<zvid>" + resolved(name) + "</zvid>"), qPrintable(name));
        for (const QString& name : withheld)
            QVERIFY2(!rows.contains("<zvid>" + resolved(name) + "</zvid>"), qPrintable(name));
        QVERIFY(!rows.contains("<password>") && !rows.contains("-pass"));
    }

    // The password is the right one, so the answer shows that the type is what keeps a candidate
    // out.
    void refuses_candidates_at_the_log_on()
    {
        zv_plain_session session;
        QVERIFY(session.open(m_station.address(), m_station.port()));
        QCOMPARE(session.log_on("cand_a", "cand_a-pass"), QString("log_on_failed_too_low"));
    }

    // An account whose expiry date has passed serves nobody: at the log-on, and from the moment it
    // expires for a user already logged on. One that expires today still serves.
    void refuses_the_users_of_an_expired_account()
    {
        zv_plain_session expired;
        QVERIFY(expired.open(m_station.address(), m_station.port()));
        QCOMPARE(expired.log_on("t_expired", "t_expired-pass"), QString("log_on_failed_account_inactive"));

        zv_plain_session expiring;
        QVERIFY(expiring.open(m_station.address(), m_station.port()));
        QCOMPARE(expiring.log_on("t_expiring", "t_expiring-pass"), QString("log_on_successful"));
        const QString account = zv_fixture_zvid("ac", k_account_expiring);
        // A tutor creating a candidate in its own account, which would be taken if the account had
        // not expired. The user had already logged on when it does so.
        const QString create =
            "<cmd>editor_new_users</cmd><user><username>latecand</username><password>late-pass"
            "</password><first_name>Late</first_name><last_name>User</last_name><account_id>" +
            account +
            "</account_id><user_type>1</user_type><status>1</status><extra_time>0</extra_time>"
            "</user>";
        // Counted from the current day in the form the expiry field has, year, month and day
        // without separators.
        const QString yesterday = QDate::currentDate().addDays(-1).toString("yyyyMMdd");
        QVERIFY(m_station.change_record("accounts", account, {"expiry", yesterday}) >= 0);
        // The session stays open after the expiry, but its write is answered with an error, and
        // the lookup by name shows that no user was stored.
        QCOMPARE(zv_string(expiring.request(create)).get_string("cmd"), QString("error"));
        QVERIFY(m_station.command({"user_named", "latecand"}).isEmpty());
    }

    // A tutor moved to another account while logged on hears that account's exams from then on, and no
    // longer those of the account it logged on in.
    void pushes_live_exams_by_the_account_as_it_stands()
    {
        zv_plain_session tutor;
        QVERIFY(tutor.open(m_station.address(), m_station.port()));
        QCOMPARE(tutor.log_on("t_a", "t_a-pass"), QString("log_on_successful"));
        const QString moved = zv_fixture_zvid("u", number_of("t_a"));
        // Made through the station process and not through a request, while the tutor's session
        // stays open.
        QVERIFY(m_station.change_record("users", moved, {"account_id", zv_fixture_zvid("ac", k_account_b)}) >=
                0);
        // The move itself may be pushed to the tutor. Those pushes are collected and dropped, so
        // that the count further down sees only the exams.
        QVERIFY(tutor.settle());
        tutor.take_pushes();
        // One exam in the old account and one in the new, both started after the move.
        for (const char* candidate : {"cand_a", "cand_b"}) {
            bool ok = false;
            m_station.command({"exam_start", zv_fixture_zvid("u", number_of(candidate)), "Algebra"}, &ok);
            QVERIFY(ok);
        }
        QVERIFY(tutor.settle());
        QStringList exams;
        for (const QString& push : tutor.take_pushes()) {
            if (push.contains("live_result_summary_update"))
                exams << push;
        }
        // Exactly one: two would mean that the old account's exams still arrive, none that the new
        // account's do not. The next line makes sure that it is the right one.
        QCOMPARE(exams.size(), 1);
        QVERIFY(exams.first().contains(zv_fixture_zvid("u", number_of("cand_b"))));
    }

    // A log-on folds the user name as every write stores it.
    void logs_on_under_the_user_name_as_typed()
    {
        // Capitals and blanks at the ends are folded away, so all three reach the station's user
        // "manager". Each name has a session of its own.
        for (const char* name : {"Manager", "MANAGER", " manager "}) {
            zv_plain_session session;
            QVERIFY(session.open(m_station.address(), m_station.port()));
            QCOMPARE(session.log_on(name, "manager-pass"), QString("log_on_successful"));
        }
    }

    // Every blank is folded out of a typed password, and a record stored unfolded (before that, or by
    // an older client or another tool) is folded alike: it opens with the password typed as it was set.
    void logs_on_with_the_password_however_it_was_stored_data()
    {
        // stored goes into the record as it is, typed is sent at the log-on, and opens says
        // whether the two must agree after folding.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("opens");
        QTest::newRow("folded, typed with a no-break space")
            << "password9" << QString::fromUtf8("Pass\u00a0Word9") << true;
        QTest::newRow("folded, typed with an ideographic space")
            << "password9" << QString::fromUtf8("pass\u3000word9") << true;
        // Stored with one kind of blank, typed with two kinds and capitals; both sides fold to
        // "password9".
        QTest::newRow("stored holding a no-break space")
            << QString::fromUtf8("pass\u00a0word9") << QString::fromUtf8("Pass\u00a0Word 9") << true;
        QTest::newRow("stored with capitals") << "Old-Tool-Pass9"
                                              << "Old-Tool-Pass9" << true;
        QTest::newRow("folded, typed with a byte-order mark")
            << "password9" << QString::fromUtf8("pass\ufeffword9") << true;
        QTest::newRow("stored holding a byte-order mark")
            << QString::fromUtf8("pass\ufeffword9") << QString::fromUtf8("pass\ufeffword9") << true;
        QTest::newRow("folded, typed with a zero-width space")
            << "password9" << QString::fromUtf8("pass\u200bword9") << true;
        // The folding must not make different passwords equal.
        QTest::newRow("another password") << "password9"
                                          << "password8" << false;
        // Folds to nothing at all. An empty password must not open a record that has one.
        QTest::newRow("blanks only") << "password9" << QString::fromUtf8(" \u00a0 ") << false;
    }

    void logs_on_with_the_password_however_it_was_stored()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, opens);
        // A number that none of the fixture users has, so the record stands beside them and
        // replaces none.
        const QString zvid = zv_fixture_zvid("u", 130);
        QVERIFY(m_station.put_record(
                    "users", "<zvid>" + zvid + "</zvid><username>stored_pass</username><password>" + stored +
                                 "</password><account_id>" + zv_fixture_zvid("ac", k_account_a) +
                                 "</account_id><status>1</status><user_type>2</user_type>") >= 0);
        zv_plain_session session;
        QVERIFY(session.open(m_station.address(), m_station.port()));
        // The kind of failure is not looked at: any answer other than success counts as not
        // opening.
        QCOMPARE(session.log_on("stored_pass", typed) == "log_on_successful", opens);
    }

    // One command creates at most 10,000 groups; the reply says how many it took and how many it left.
    void says_how_many_groups_it_took()
    {
        zv_plain_session session;
        QVERIFY(session.open(m_station.address(), m_station.port()));
        QCOMPARE(session.log_on("super", "super-pass"), QString("log_on_successful"));
        // Taken before the request, because the fixtures have already put groups into the table.
        const qint64 before = m_station.table_max("usergroups");
        QString request = "<cmd>editor_new_user_groups</cmd>";
        // Five more than the station takes in one command, each with an account it may belong to,
        // so the limit is the only reason for leaving any out.
        for (int i = 0; i < 10005; ++i)
            request += "<user_group><name>Bulk " + QString::number(i) +
                       "</name><description></description><account_id><a>" +
                       zv_fixture_zvid("ac", k_account_a) +
                       "</a></account_id><status>1</status></user_group>";
        // A far longer wait than the other requests of this test are given, as the station has ten
        // thousand records to store before it replies.
        const zv_string reply(session.request(request, 1, 120000));
        QCOMPARE(reply.get_string("cmd"), QString("db_user_groups_created"));
        QCOMPARE(reply.get_string("group_counter"), QString("10000"));
        // 10,005 sent less 10,000 taken. The table's highest row number then confirms the count in
        // the reply against what was stored.
        QCOMPARE(reply.get_string("groups_not_created"), QString("5"));
        QCOMPARE(m_station.table_max("usergroups"), before + 10000);
    }

private:
    // One object for all tests, but a new process each time: init() starts it and cleanup() stops
    // it.
    station_process m_station;
};

QTEST_GUILESS_MAIN(test_station_rights)
#include "test_station_rights.moc"
