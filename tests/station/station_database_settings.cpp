// The stand-in station's "db_settings_change": database managers and super users change the database
// settings; the style folders it carries reach every client through the settings push.
#include "station_fields.h"
#include "station_logs.h"
#include "station_protocol.h"
#include "station_rights.h"
#include "station_server.h"
#include "zv_string.h"
#include "zv_text_rules.h"

#include <QRegularExpression>

using namespace station_protocol;

namespace {

const QString k_settings_zvid = QStringLiteral("settings");
constexpr int k_max_changes = 200;

// The names of the form's super-user-only controls, from the installation's specification.
QStringList super_user_names()
{
    zv_string specification;
    specification.load_file(QStringLiteral("../Resources/specification.txt"));
    const zv_string form(specification.get_string(QStringLiteral("database_spec")));
    QStringList names;
    long long position = 0;
    for (int i = 0; i < 200; ++i) {
        const zv_string control(form.get_from_list(position, QStringLiteral("control")));
        if (control.is_empty())
            break;
        if (control.get_int(QStringLiteral("super_user_only")) == 1)
            names << control.get_string(QStringLiteral("name"));
    }
    names.removeAll(QString());
    return names;
}

// A settings record that the pages can live with: the user-type titles, the page rights and one value
// for each control of the database form.
const station_fixtures settings_fixtures([](station_database& database) {
    zv_string settings(database.settings());
    const QList<QPair<QString, QString>> values = {
        {"guest_title", "Guest"},
        {"user_title", "Candidate"},
        {"tutor_title", "Tutor"},
        {"learning_manager_title", "Learning manager"},
        {"database_manager_title", "Database manager"},
        {"super_user_title", "Super user"},
        {"date_format_long_no_day", "d MMMM yyyy"},
        {"number_of_users_to_return_in_a_search", "500"},
        {"new_accounts_period", "30"},
        {"welcome_message", "Welcome"},
        {"welcome_message_data", "Welcome to the stand-in stationzv44return67Good luck"},
        {"station_notes", "Notes kept by the station's managers."},
        {"highlight_colour", "<value>1f8a9e</value><label>Teal</label>"},
        {"maintenance_date", "20300101"},
        {"results_menu", "0"},
        {"allow_exam_reviews", "1"},
        {"editor_pages.tutor_access.content_page", "1"},
        {"editor_pages.tutor_access.users_page", "1"},
        {"editor_pages.tutor_access.user_groups_page", "1"},
        {"editor_pages.tutor_access.analysis_page", "1"},
        {"editor_pages.learning_manager_access.content_page", "1"},
        {"editor_pages.learning_manager_access.users_page", "1"},
        {"editor_pages.learning_manager_access.user_groups_page", "1"},
        {"editor_pages.learning_manager_access.analysis_page", "1"},
        {"editor_pages.database_manager_access.content_page", "1"},
        {"editor_pages.database_manager_access.users_page", "1"},
        {"editor_pages.database_manager_access.user_groups_page", "1"},
        {"editor_pages.database_manager_access.accounts_page", "1"},
        {"editor_pages.database_manager_access.analysis_page", "1"},
        {"editor_pages.database_manager_access.database_page", "1"},
    };
    for (const auto& value : values)
        settings.set(value.first, value.second);
    settings.set(QStringLiteral("super_user_keys"), super_user_names().join(QLatin1Char(',')));
    database.put_record(settings_table, settings.m_text);
});

// One path component inside "styles/" on every client.
bool single_name(const QString& name)
{
    return !name.startsWith(QLatin1Char('.')) && zv_text_rules::plain_file_name(name);
}

bool packing_is_sound(const zv_string& packing)
{
    for (const QString& folder :
         packing.get_clean_list(QStringLiteral("zv_folders"), QStringLiteral("<zvfolder>")))
        if (!single_name(folder))
            return false;
    long long position = 0;
    for (int i = 0; i < 20000; ++i) {
        const zv_string file(packing.get_from_list(position, QStringLiteral("zvf")));
        if (file.is_empty())
            break;
        if (!single_name(file.get_string(QStringLiteral("zv_fldr"))) ||
            !single_name(file.get_string(QStringLiteral("zv_nme"))))
            return false;
    }
    return true;
}

const QStringList& template_names()
{
    static const QStringList templates = [] {
        QStringList keys;
        for (int type = 1; !station_template_key(type).isEmpty(); ++type)
            keys << station_template_key(type);
        return keys;
    }();
    return templates;
}

// Whether a value of the key is a record of its own rather than plain text: the templates, the style
// packing and the colours (a value and a label), and a group of settings as stored.
bool structured(const station_fields& settings, const QString& key)
{
    return template_names().contains(key) || key == QLatin1String("zv_update_style") ||
           station_holds_tag(settings.get_string(key)) || key == QLatin1String("highlight_colour") ||
           key.startsWith(QLatin1String("colour_"));
}

// Why the sender of that type may not write the key with the value; empty when it may. A dotted key is
// checked by its whole path: every name on it against who may write it, and every step into the
// settings as they stand a group of its own, never a plain value that the key would turn into one. A
// whole group is checked against every key inside it; the list of super-user keys is the station's own
// and nobody writes it.
QString key_problem(const station_fields& settings, const QStringList& super_user_keys, const zv_string& user,
                    const QString& key, const QString& value)
{
    const long long type = user.get_int(QStringLiteral("user_type"));
    static const QRegularExpression dotted_name(
        QStringLiteral("^[A-Za-z0-9_]{1,64}(\\.[A-Za-z0-9_]{1,64}){0,7}\\z"));
    if (!dotted_name.match(key).hasMatch())
        return QStringLiteral("A setting is named wrongly.");
    const QStringList path = key.split(QLatin1Char('.'));
    const QString root = path.first();
    // The record's own identity and log position are the station's, never a setting.
    if (root == QLatin1String("zvid") || root == QLatin1String("log_num"))
        return "The " + root + " of the settings record is the station's own, not a setting.";
    if (path.contains(QLatin1String("super_user_keys")))
        return QStringLiteral("The list of super-user settings is not a setting anyone changes.");
    if (type < 5) {
        if (path.contains(QLatin1String("editor_pages")))
            return QStringLiteral("Only a super user changes the setting ") + key + QStringLiteral(".");
        for (const QString& super_key : super_user_keys) {
            if (super_key == key || super_key.startsWith(key + QLatin1Char('.')) ||
                key.startsWith(super_key + QLatin1Char('.')))
                return QStringLiteral("Only a super user changes the setting ") + key + QStringLiteral(".");
        }
    }
    for (int step = 1; step < path.size(); ++step) {
        const QString group = QStringList(path.mid(0, step)).join(QLatin1Char('.'));
        const station_fields parent = step == 1 ? settings : settings.fields(group.section('.', 0, -2));
        if (parent.contains(path.at(step - 1)) && !station_holds_tag(settings.get_string(group)) &&
            !(step == 1 && structured(settings, root)))
            return "The setting " + group + " holds a plain value, not the setting " + key + ".";
    }
    // A template may give no more than its sender has: a type up to the sender's own, written whole.
    const int template_type = int(template_names().indexOf(root)) + 1;
    if (template_type > 0 && (key != root || template_type > type ||
                              zv_string(value).get_int(QStringLiteral("user_type")) != template_type))
        return QStringLiteral("A template of that type is out of reach.");
    // Nor more rights than the sender holds, as the users it makes would have them.
    if (template_type > 0) {
        const QString problem = station_granted_rights_problem(
            user, zv_string(value).get_string(QStringLiteral("edit_rs")), zv_string());
        if (!problem.isEmpty())
            return problem;
    }
    if (key == QLatin1String("zv_update_style") && !packing_is_sound(zv_string(value)))
        return QStringLiteral("A style folder or file name is not a single name.");
    // The style pack holds whole files and is bounded by the request alone.
    if (const QString long_value = station_length_problem(
            key, value, structured(settings, root) ? station_max_record_value : station_max_plain_value);
        root != QLatin1String("zv_update_style") && !long_value.isEmpty())
        return long_value;
    if (!structured(settings, root)) {
        if (station_holds_tag(value))
            return QStringLiteral("The setting ") + key + QStringLiteral(" holds a tag character.");
        return {};
    }
    // A record of its own names none of the settings: read first, such a tag would stand for it.
    QStringList reserved = station_top_level_keys(settings.m_text);
    reserved << QStringLiteral("editor_pages") << QStringLiteral("super_user_keys");
    static const QRegularExpression tag(QStringLiteral("</?([^<>/\\s]+)>"));
    for (auto match = tag.globalMatch(value); match.hasNext();) {
        if (reserved.contains(match.next().captured(1)))
            return QStringLiteral("The setting ") + key + QStringLiteral(" holds a tag of another setting.");
    }
    return {};
}

QList<station_server::reply_frame> refused(const QString& explanation, const QString& username)
{
    station_log_event(QStringLiteral("security"), 1,
                      QStringLiteral("settings change refused for ") + username + QStringLiteral(": ") +
                          explanation);
    return {{reply(QStringLiteral("db_warning"),
                   element(QStringLiteral("explanation"), explanation) +
                       element(QStringLiteral("notify"), QStringLiteral("settings")))}};
}

QList<station_server::reply_frame> settings_change(station_server& server, station_session& session,
                                                   const station_fields& text)
{
    const zv_string user(server.database().record(QStringLiteral("users"), session.user_zvid));
    const QString username = user.get_string(QStringLiteral("username"));
    const long long type = user.get_int(QStringLiteral("user_type"));
    // The record's own elements: a copy of a setting nested in another's value is never taken for it.
    const station_fields settings(server.database().settings());
    if (!settings.sound())
        return refused(QStringLiteral("The stored settings cannot be read: ") + settings.problem(), username);
    if (type < 4)
        return refused(QStringLiteral("Only database managers and super users change the settings."),
                       username);
    if (user.get_int(QStringLiteral("edit_rs.read_only")) == 1)
        return refused(QStringLiteral("Your user record is read-only."), username);
    if (type == 4 &&
        settings.get_int(QStringLiteral("editor_pages.database_manager_access.database_page")) != 1)
        return refused(QStringLiteral("Database managers may not change the settings here."), username);

    // Read as the request is: the door has refused change data that is not sound.
    const station_fields change_data = text.fields(QStringLiteral("change_data"));
    const zv_string change_list(text.get_string(QStringLiteral("change_list")));
    const QStringList super_user_keys =
        settings.get_string(QStringLiteral("super_user_keys")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    QStringList keys;
    long long position = 0;
    for (int i = 0; i < k_max_changes; ++i) {
        const QString key = change_list.get_from_list(position, QStringLiteral("tag"));
        if (key.isEmpty())
            break;
        if (!change_data.contains(key.section(QLatin1Char('.'), 0, 0)))
            return refused("The change data holds no value for the setting " + key + ".", username);
        const QString problem =
            key_problem(settings, super_user_keys, user, key, change_data.get_string(key));
        if (!problem.isEmpty())
            return refused(problem, username);
        keys << key;
    }
    if (keys.isEmpty())
        return {{reply(QStringLiteral("command_received"))}};
    station_fields changed = settings;
    for (const QString& key : qAsConst(keys))
        changed = station_fields(changed.with_value(key, change_data.get_string(key)));
    // The whole record travels, so that every client takes nested keys and the style packing as stored.
    const station_change change = server.database().put_record(settings_table, changed.m_text);
    station_log_event(QStringLiteral("controller"), 0,
                      QStringLiteral("settings changed by ") + username + QStringLiteral(": ") +
                          keys.join(QLatin1Char(',')));
    // The push follows the reply, as on a real station.
    server.after_reply([&server, change] { server.push_changes(settings_table, {change}); });
    return {{reply(QStringLiteral("command_received"))}};
}

const station_requests settings_requests({{QStringLiteral("db_settings_change"), settings_change}});

} // namespace
