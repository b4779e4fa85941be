// The stand-in station's screens: changes ("editor_c_edit_change", blocks from 0 to the first missing),
// creations ("editor_c_edit_create_screen") and the download of a published version
// ("editor_content_download", from a file put there or the pack uploaded under its name), each checked
// against the writer's rights on the screen's content, stored key by key and pushed to every client, the
// sender's too. Control commands put a version file there ("put_version") and load the editor's fixtures
// ("editor_fixtures").
#include "station_area.h"

#include "zv_encrypt.h"
#include "zv_local_message.h"
#include "zv_string.h"
#include "zv_text_rules.h"

using namespace station_area;
using namespace station_protocol;

namespace {

const QString screens_table = QStringLiteral("content_edit");
const QString template_content = QStringLiteral("zv_special_template");
const int max_tags = 500;

// The version files that "put_version" put there, by file name.
QHash<QString, QString>& version_files()
{
    static QHash<QString, QString> files;
    return files;
}

// The text of a published version's file: one that "put_version" put there, else the edit files of the
// pack uploaded whole under that name for that content; empty when the station holds neither.
QString version_file(station_server& server, const QString& file, const QString& cid)
{
    if (version_files().contains(file))
        return version_files().value(file);
    // An upload is handed out only as a version of the content that its name names.
    if (upload_content(server, file) != cid)
        return {};
    const auto upload = server.uploads().constFind(file);
    return upload == server.uploads().constEnd()
               ? QString()
               : zv_local_message::top_level_field(zv_string(*upload), QStringLiteral("edit_46files"));
}

// Why this session's user may not change or create the screens of the content (content_id names it);
// empty when the user may.
QString screen_refusal(station_server& server, const zv_string& user, const QString& content_id)
{
    const QString refusal = content_writer_refusal(server, user);
    if (!refusal.isEmpty())
        return refusal;
    if (content_id == template_content) {
        const station_fields settings(server.database().settings());
        const long long lowest = settings.get_int("who_creates_screen_templates", 4);
        if (user.get_int("user_type", 0) < lowest)
            return QStringLiteral("Screen templates are changed only by users of a higher type.");
        return {};
    }
    const zv_string content(server.database().record("content_records", content_id));
    if (content.is_empty())
        return QStringLiteral("The screen belongs to no content of this station.");
    return content_account_refusal(user, content);
}

// Why one changed value may not be stored in a screen (empty when it may): the tag is a name whose top
// key is neither the screen's identity nor, when dotted, a key without keys of its own.
QString screen_value_problem(const QString& tag, const QString& value)
{
    if (!station_tag_form(tag))
        return "The change names no key: " + tag.left(100);
    const QString top = tag.section('.', 0, 0);
    if (top == "zvid" || top == "content_id")
        return "A screen keeps its " + top + ".";
    if (tag.contains('.') && top != "object_list" && !top.startsWith("zv_object"))
        return "The " + top + " of a screen holds no keys of its own.";
    return station_value_form_problem(tag, value, screen_record_keys(), screen_own_keys());
}

// Whether a template's name (its zvid) is one plain name: typed text that names no file or record.
bool template_name_form(const QString& name)
{
    return !name.isEmpty() && name.size() <= 200 && name == name.simplified() && !station_holds_tag(name) &&
           !name.contains("..") && zv_text_rules::plain_file_name(name) && name != "zv_out_of_reach";
}

QList<station_server::reply_frame> screen_change(station_server& server, station_session& session,
                                                 const station_fields& text)
{
    const zv_string user(server.database().record("users", session.user_zvid));
    QList<QPair<QString, QStringList>> accepted;
    for (int n = 0; n < max_blocks; ++n) {
        const QString name = "c_edit" + QString::number(n);
        if (!text.contains(name))
            break;
        const station_fields block = text.fields(name);
        const QString zvid = block.get_string("zvid");
        const zv_string screen(server.database().record(screens_table, zvid));
        if (screen.is_empty())
            return refused("The station has no screen " + zvid + ".", screens_table);
        const QString refusal = screen_refusal(server, user, screen.get_string("content_id"));
        if (!refusal.isEmpty())
            return refused(refusal, screens_table);
        const station_fields data = block.fields("change_data");
        QStringList pairs;
        const QStringList tags = items_of(block.get_string("change_list"), "tag");
        for (int t = 0; t < qMin(int(tags.size()), max_tags); ++t) {
            const QString& tag = tags.at(t);
            const QString value = data.get_string(tag);
            const QString problem = screen_value_problem(tag, value);
            if (!problem.isEmpty())
                return refused(problem, screens_table);
            pairs << tag << value;
        }
        accepted << qMakePair(zvid, pairs);
    }
    QList<station_change> changes;
    for (const auto& change : qAsConst(accepted)) {
        if (change.second.isEmpty())
            continue;
        const station_change stored =
            server.database().change_fields(screens_table, change.first, change.second);
        if (stored.log_num >= 0)
            changes << stored;
    }
    push_later(server, screens_table, changes);
    return {{reply("command_received")}};
}

// A new screen or template: the whole record, stored under its own zvid and pushed as a creation.
QList<station_server::reply_frame> create_screen(station_server& server, station_session& session,
                                                 const station_fields& text)
{
    const zv_string user(server.database().record("users", session.user_zvid));
    const zv_string record(text.get_string("new_screen_data"));
    // The screen's own keys, never one nested in its objects.
    const station_fields fields(record.m_text);
    const QString zvid = fields.get_string("zvid");
    const QString content_id = fields.get_string("content_id");
    if (zvid.isEmpty() || record.is_empty())
        return refused(QStringLiteral("A new screen needs its record and its zvid."), screens_table);
    if (zvid != text.get_string("zvid") && !text.get_string("zvid").isEmpty())
        return refused(QStringLiteral("The new screen's record names another zvid."), screens_table);
    const QString refusal = screen_refusal(server, user, content_id);
    if (!refusal.isEmpty())
        return refused(refusal, screens_table);
    if (content_id == template_content ? !template_name_form(zvid) : !screen_zvid_form(zvid))
        return refused("The zvid " + zvid.left(100) + " is not one that a new screen may have.",
                       screens_table);
    const QString problem = screen_record_problem(record.m_text);
    if (!problem.isEmpty())
        return refused(problem, screens_table);
    const zv_string existing(server.database().record(screens_table, zvid));
    if (!existing.is_empty() && existing.get_string("content_id") != content_id)
        return refused("The screen " + zvid + " belongs to another content.", screens_table);
    const station_change change = server.database().put_record(screens_table, record.m_text);
    if (change.log_num < 0)
        return refused(QStringLiteral("The station could not store the new screen."), screens_table);
    push_later(server, screens_table, {change});
    return {{reply("command_received")}};
}

// A published version's file, enciphered: its plain text inside the reply would shadow the reply's
// own fields.
QList<station_server::reply_frame> content_download(station_server& server, station_session& session,
                                                    const station_fields& text)
{
    const zv_string user(server.database().record("users", session.user_zvid));
    const QString cid = text.get_string("cid");
    const QString version = text.get_string("version");
    const zv_string content(server.database().record("content_records", cid));
    const int type = int(user.get_int("user_type", 0));
    if (user.is_empty() || type < 2)
        return {{error_reply(QStringLiteral("This user may not download content."))}};
    if (content.is_empty())
        return {{error_reply("The station has no content record " + cid + ".")}};
    if (type <= 3) {
        const QString own = user.get_string("account_id");
        if (own.isEmpty() || content.get_string("account_id") != "<a>" + own + "</a>")
            return {{error_reply(QStringLiteral("This content belongs to another account."))}};
    }
    const QString file = text.get_string("ctnt_file");
    bool number = false;
    version.toInt(&number);
    const zv_string published(content.get_string("version" + version));
    const QString held = number && !file.isEmpty() && published.get_string("version_file") == file
                             ? version_file(server, file, cid)
                             : QString();
    if (held.isEmpty())
        return {{error_reply("The station holds no file " + file + " of that version.")}};
    static zv_encrypt cipher;
    if (cipher.m_not_initialised)
        cipher.initialize();
    return {{reply("ed_content_download", element("cid", cid) + element("version", version) +
                                              element("ctnt_file", file) +
                                              element("package", cipher.encrypt_string(held)))}};
}

// put_version <file name> <text>: the file a download of that version hands out.
QString put_version(station_server&, const QStringList& words, bool& ok)
{
    ok = words.size() == 3 && !words.at(1).isEmpty();
    if (!ok)
        return QStringLiteral("put_version needs a file name and its text");
    version_files().insert(words.at(1), words.at(2));
    return words.at(1);
}

// The screens, templates and users that the editor's tests need, pushed to the clients logged on.
QString editor_fixtures(station_server& server, const QStringList&, bool& ok)
{
    station_database& database = server.database();
    const QString account = "<a>" + fixture_zvid("ac", 1) + "</a>";
    const QString content = fixture_zvid("ce", 1);
    const QString first = fixture_zvid("se", 1);
    const QString second = fixture_zvid("se", 2);
    auto screen = [&](const QString& zvid, const QString& content_id, const QString& name) {
        return element("zvid", zvid) + element("content_id", content_id) + element("status", "1") +
               element("screen_type", "1") + element("screen_id", name) +
               element("object_list",
                       element("zv_object_1", element("otype", "1") + element("zvml", name + " text")));
    };
    QList<station_change> contents;
    contents << database.put_record(
        "content_records",
        element("zvid", content) + element("name", "Editor exam") + element("account_id", account) +
            element("c_type", "1") + element("status", "1") + element("cuid", "edx") +
            element("current_version", "0") + element("screen_list", first + "," + second) +
            element("options_and_buttons", element("screen_size", "800x600")) +
            element("version0", element("version_number", "0") + element("version_name", "First") +
                                    element("version_file", "v-editor-0")) +
            element("version1", element("version_number", "1") + element("version_name", "Second") +
                                    element("version_file", "v-editor-1")));
    contents << database.put_record(
        "content_records",
        element("zvid", fixture_zvid("ce", 2)) + element("name", "Other account's editor exam") +
            element("account_id", "<a>" + fixture_zvid("ac", 2) + "</a>") + element("c_type", "1") +
            element("status", "0") + element("screen_list", fixture_zvid("se", 3)));
    QList<station_change> screens;
    screens << database.put_record(screens_table, screen(first, content, "Editor screen 1"));
    screens << database.put_record(screens_table, screen(second, content, "Editor screen 2"));
    screens << database.put_record(
        screens_table, screen(fixture_zvid("se", 3), fixture_zvid("ce", 2), "Other account's screen"));
    screens << database.put_record(screens_table,
                                   screen(fixture_zvid("st", 1), template_content, "Template screen"));
    QList<station_change> users;
    auto user = [&](int number, const QString& name, int type, const QString& rights) {
        users << database.put_record(
            "users", element("zvid", fixture_zvid("u", number)) + element("username", name) +
                         element("password", name + "-pass") + element("first_name", name) +
                         element("last_name", "Fixture") + element("account_id", fixture_zvid("ac", 1)) +
                         element("status", "1") + element("user_type", QString::number(type)) +
                         element("edit_rs", rights));
    };
    user(140, "ed_tutor", 2, QString());
    user(141, "ed_locked", 4, element("cannot_edit_content", "1"));
    user(142, "ed_manager", 3, QString());
    zv_string settings(database.settings());
    settings.set("who_creates_screen_templates", "4");
    settings.set("default_screen_size", "0");
    settings.set("date_format_long_day", "dddd d MMMM yyyy");
    const station_change setting = database.put_record(settings_table, settings.m_text);
    server.push_changes("content_records", contents);
    server.push_changes(screens_table, screens);
    server.push_changes("users", users);
    server.push_changes(settings_table, {setting});
    ok = true;
    return content;
}

const station_requests content_edit_requests({{"editor_c_edit_change", screen_change},
                                              {"editor_c_edit_create_screen", create_screen},
                                              {"editor_content_download", content_download}});
const station_controls content_edit_controls({{"put_version", put_version},
                                              {"editor_fixtures", editor_fixtures}});

} // namespace
