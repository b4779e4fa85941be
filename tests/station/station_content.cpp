// The stand-in station's content requests: changes and creations of content records with the rights a
// station checks itself, and the content fixtures that the content page lives with.
#include "station_area.h"
#include "station_database.h"
#include "station_history.h"
#include "station_protocol.h"
#include "station_rights.h"
#include "station_server.h"

#include "zv_string.h"
#include "zv_text_rules.h"

#include <QHash>
#include <QRegularExpression>
#include <QUuid>

using namespace station_protocol;

namespace {

const QString content_table = QStringLiteral("content_records");
const QString any_account_item = QStringLiteral("<a>any_account</a>");
constexpr int max_blocks = 10000;
// Keys that no value inside a record value of a content record may name, beyond the push's own.
const QStringList own_keys = {QStringLiteral("account_id"), QStringLiteral("c_type"), QStringLiteral("cuid"),
                              QStringLiteral("current_version"), QStringLiteral("screen_list")};
const QStringList refused_keys = {QStringLiteral("preview_available"), QStringLiteral("guest_access"),
                                  QStringLiteral("higher_access"), QStringLiteral("zvid")};
const QStringList borrow_keys = {
    QStringLiteral("availability_borrow"), QStringLiteral("access_borrow"),
    QStringLiteral("advanced_borrow"),     QStringLiteral("pass_categories_borrow"),
    QStringLiteral("pass_rules_borrow"),   QStringLiteral("options_and_buttons_borrow")};

QString zvid_of(const char* prefix, int number)
{
    return QString::fromLatin1(prefix) + "-00000000-0000-4000-8000-" +
           QString::number(number).rightJustified(12, '0');
}

QStringList items_of(const QString& list, const QString& tag)
{
    QStringList items;
    const zv_string text(list);
    long long position = 0;
    for (int read = 0; read < max_blocks; ++read) {
        const long long before = position;
        const QString value = text.get_from_list(position, tag);
        if (position == before)
            break;
        items << value;
    }
    return items;
}

struct s_writer
{
    zv_string user;
    int type = 0;
    QString own_item;
    QString refusal;
};

s_writer writer_of(station_server& server, const station_session& session)
{
    s_writer writer;
    writer.user = zv_string(server.database().record("users", session.user_zvid));
    writer.type = int(writer.user.get_int("user_type", 0));
    const QString own = writer.user.get_string("account_id");
    writer.own_item = own.isEmpty() ? QString() : "<a>" + own + "</a>";
    writer.refusal = station_area::content_writer_refusal(server, writer.user);
    return writer;
}

QList<station_server::reply_frame> refused(const QString& explanation)
{
    return {{reply("db_warning", element("explanation", explanation) + element("notify", "content"))}};
}

bool lends(const zv_string& record)
{
    const long long c_type = record.get_int("c_type", 0);
    return c_type >= 1 && c_type <= 3 && record.get_int("lend_settings", 0) == 1;
}

// Another record of that name, ignoring case.
bool name_taken(station_server& server, const QString& zvid, const QString& name)
{
    const station_table* table = server.database().table(content_table);
    if (!table)
        return false;
    const QString lower = name.toLower();
    for (const QString& row : table->rows) {
        if (row.isEmpty())
            continue;
        const zv_string record(row);
        if (record.get_string("zvid") != zvid && record.get_string("name").toLower() == lower)
            return true;
    }
    return false;
}

bool cuid_taken(station_server& server, const QString& zvid, const QString& cuid)
{
    const station_table* table = server.database().table(content_table);
    if (!table)
        return false;
    for (const QString& row : table->rows) {
        const zv_string record(row);
        if (!row.isEmpty() && record.get_string("zvid") != zvid && record.get_string("cuid") == cuid)
            return true;
    }
    return false;
}

bool cuid_form(const QString& cuid)
{
    static const QRegularExpression form(QStringLiteral("^[a-z0-9]{1,6}\\z"));
    return form.match(cuid).hasMatch();
}

// Why one value may not be stored in the record; empty when it may.
QString value_problem(station_server& server, const s_writer& writer, const zv_string& stored,
                      const QString& key, const QString& value)
{
    if (!station_tag_form(key))
        return "The change names no key: " + key.left(100);
    const QString top = key.section('.', 0, 0);
    // A dotted key is checked as the whole value it leaves its top key with.
    if (key.contains('.')) {
        if (!station_area::content_record_keys().contains(top))
            return "The " + top + " holds no keys of its own.";
        zv_string whole(stored.get_string(top));
        whole.set(key.section('.', 1), value);
        return value_problem(server, writer, stored, top, whole.m_text);
    }
    const QString form =
        station_value_form_problem(key, value, station_area::content_record_keys(), own_keys);
    if (!form.isEmpty())
        return form;
    // The shown version moves only to one that was published.
    if (key == "current_version") {
        bool number = false;
        const int version = value.toInt(&number);
        if (!number || version < 0 || stored.get_string("version" + QString::number(version)).isEmpty())
            return "The version " + value + " was never published.";
        return {};
    }
    if (refused_keys.contains(top) || top.startsWith("version") || top == "current_version")
        return "The " + key + " is not changed this way.";
    if (key == "name") {
        if (zv_text_rules::seen_length(value) < 2)
            return "A name needs two characters.";
        if (name_taken(server, stored.get_string("zvid"), value.simplified()))
            return "Another content record has the name " + value.simplified() + ".";
    }
    if (key == "account_id") {
        if (writer.type <= 3)
            return "This user may not move content to other accounts.";
        if (value == any_account_item)
            return {};
        const QStringList accounts = items_of(value, "a");
        if (accounts.join(QString()).size() + accounts.size() * 7 != value.size())
            return "The account list is not a list of accounts.";
        for (const QString& account : accounts) {
            if (account == "any_account" || server.database().record("accounts", account).isEmpty())
                return "The account list names an unknown account or mixes every account with others.";
        }
    }
    if (key == "c_type") {
        bool number = false;
        const int to = value.toInt(&number);
        const long long from = stored.get_int("c_type", 0);
        if (!number || to < 0 || to > 4)
            return "The type is not one of the five types.";
        if (writer.type < 5 && (to == 0 || to == 4 || from == 0 || from == 4) && to != from)
            return "Only a super user changes a course or a message to another type.";
    }
    if (key == "status") {
        bool number = false;
        const int status = value.toInt(&number);
        if (!number || status < -1 || status > 2)
            return "The status is not a status.";
        const long long c_type = stored.get_int("c_type", 0);
        if ((status == 1 || status == 2) && c_type >= 1 && c_type <= 3 &&
            stored.get_string("version0").isEmpty())
            return "Content that was never published cannot be made active.";
    }
    if (key == "cuid" && (!cuid_form(value) || cuid_taken(server, stored.get_string("zvid"), value)))
        return "The content id " + value + " is taken or not up to six small letters and digits.";
    if (key == "linked_content")
        return station_area::content_list_problem(server, writer.user, value);
    if (borrow_keys.contains(key) && value != "0" && !value.isEmpty()) {
        if (lends(stored))
            return "A lending record borrows nothing.";
        const zv_string lender(server.database().record(content_table, value));
        if (!lends(lender))
            return "The record " + value + " lends nothing.";
        // A writer borrows only from lenders it may see: up to the learning manager, those of its own
        // account or of every account.
        const QStringList owners = items_of(lender.get_string("account_id"), "a");
        if (writer.type <= 3 && !owners.contains("any_account") &&
            (writer.own_item.isEmpty() || !owners.contains(writer.user.get_string("account_id"))))
            return "The record " + value + " lends to another account's records only.";
    }
    return {};
}

QList<station_server::reply_frame> content_change(station_server& server, station_session& session,
                                                  const station_fields& text)
{
    const s_writer writer = writer_of(server, session);
    if (!writer.refusal.isEmpty())
        return refused(writer.refusal);
    struct s_content_change
    {
        QString zvid;
        QStringList pairs;
    };
    QList<s_content_change> accepted;
    for (int i = 0; i < max_blocks; ++i) {
        const QString block_name = "content" + QString::number(i);
        if (!text.contains(block_name))
            break;
        const station_fields block = text.fields(block_name);
        s_content_change change;
        change.zvid = block.get_string("zvid");
        const zv_string stored(server.database().record(content_table, change.zvid));
        if (stored.is_empty())
            return refused("The station has no content record " + change.zvid + ".");
        if (writer.type <= 3 &&
            (writer.own_item.isEmpty() || stored.get_string("account_id") != writer.own_item))
            return refused("This user may change only the content of the user's own account.");
        const station_fields data = block.fields("change_data");
        for (const QString& tag : items_of(block.get_string("change_list"), "tag")) {
            const QString value = data.get_string(tag);
            const QString problem = value_problem(server, writer, stored, tag, value);
            if (!problem.isEmpty())
                return refused(problem);
            change.pairs << tag << (tag == "name" ? value.simplified() : value);
        }
        accepted << change;
    }
    QList<station_change> changes;
    for (const s_content_change& change : qAsConst(accepted)) {
        if (change.pairs.isEmpty())
            continue;
        const station_change stored =
            server.database().change_fields(content_table, change.zvid, change.pairs);
        if (stored.log_num >= 0) {
            changes << stored;
            QStringList tags;
            for (int i = 0; i < change.pairs.size(); i += 2)
                tags << change.pairs.at(i);
            station_note_history(writer.user, change.zvid, tags);
        }
        // A record that stops lending takes its borrowers' keys back to their own settings.
        const int lend = change.pairs.indexOf("lend_settings");
        if (lend >= 0 && lend % 2 == 0 && change.pairs.value(lend + 1) != "1") {
            const station_table* table = server.database().table(content_table);
            QList<QPair<QString, QStringList>> resets;
            for (const QString& row : table->rows) {
                const zv_string record(row);
                QStringList pairs;
                for (const QString& key : borrow_keys)
                    if (record.get_string(key) == change.zvid)
                        pairs << key << "0";
                if (!pairs.isEmpty())
                    resets << qMakePair(record.get_string("zvid"), pairs);
            }
            for (const auto& reset : qAsConst(resets)) {
                const station_change borrower =
                    server.database().change_fields(content_table, reset.first, reset.second);
                if (borrower.log_num >= 0) {
                    changes << borrower;
                    station_note_history(writer.user, reset.first, borrow_keys);
                }
            }
        }
    }
    station_area::push_later(server, content_table, changes);
    return {{reply("command_received")}};
}

QList<station_server::reply_frame> new_content(station_server& server, station_session& session,
                                               const station_fields& text)
{
    const s_writer writer = writer_of(server, session);
    if (!writer.refusal.isEmpty())
        return refused(writer.refusal);
    const QString given = text.get_string("new_content");
    const station_fields fields(given);
    if (given.size() > station_max_record_value || !fields.sound() || fields.elements().isEmpty())
        return refused("A new record is a well-nested record that holds each key once.");
    const QString account_id = fields.get_string("account_id");
    if (writer.type <= 3 && (account_id != writer.own_item || writer.own_item.isEmpty()))
        return refused("This user may create content only in the user's own account.");
    const long long c_type = fields.get_int("c_type", -1);
    if (c_type < 0 || c_type > 4)
        return refused("New content needs one of the five types.");
    QString name = fields.get_string("name").simplified();
    if (zv_text_rules::seen_length(name) < 2 || name.contains('<') || name.contains('>'))
        return refused("A new record needs a plain name of two characters or more.");
    // A new record holds what a change may set, checked the same way; the station gives it its id, its
    // status and its screen list, and it has published nothing yet. The record is made anew from the
    // checked elements, so that nothing nested in a value stands for one of its keys.
    static const QStringList station_keys = {"name", "cuid", "first_zv_screen", "status", "screen_list"};
    QString kept;
    for (const auto& element : fields.elements()) {
        if (!station_keys.contains(element.first))
            kept += station_protocol::element(element.first, element.second);
    }
    const zv_string checked(kept);
    for (const auto& element : fields.elements()) {
        const QString& key = element.first;
        if (key == "current_version" || key.startsWith("version") || refused_keys.contains(key) ||
            key.contains('.'))
            return refused("A new record does not hold " + key.left(100) + ".");
        if (station_keys.contains(key) || (key == "account_id" && writer.type <= 3))
            continue;
        const QString problem = value_problem(server, writer, checked, key, element.second);
        if (!problem.isEmpty())
            return refused(problem);
    }
    const QString first_screen = fields.get_string("first_zv_screen");
    if (!first_screen.isEmpty()) {
        const QString problem = station_area::screen_record_problem(first_screen);
        if (!problem.isEmpty())
            return refused(problem);
        if (first_screen.contains("<zvid>") || first_screen.contains("<content_id>"))
            return refused("The first screen gets its zvid and content from the station.");
    }
    // The station makes the name unique itself.
    const QString base = name;
    for (int n = 2; name_taken(server, QString(), name); ++n)
        name = base + " " + QString::number(n);
    // A content id that is taken or malformed is drawn again.
    QString cuid;
    if (fields.contains("cuid")) {
        cuid = fields.get_string("cuid");
        while (!cuid_form(cuid) || cuid_taken(server, QString(), cuid))
            cuid = QUuid::createUuid().toString(QUuid::Id128).left(6);
    }
    zv_string record(element("zvid", "c-" + QUuid::createUuid().toString(QUuid::WithoutBraces)) +
                     element("name", name) + (fields.contains("cuid") ? element("cuid", cuid) : QString()) +
                     kept + element("status", QStringLiteral("0")));
    zv_string screen(first_screen);
    QString screen_zvid;
    if (!screen.is_empty()) {
        screen_zvid = "screen-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
        screen.set("zvid", screen_zvid);
        screen.set("content_id", record.get_string("zvid"));
        record.m_text += element("screen_list", screen_zvid);
    }
    const station_change change = server.database().put_record(content_table, record.m_text);
    if (change.log_num < 0)
        return refused("The station could not store the new record.");
    station_note_history(writer.user, record.get_string("zvid"), {"create"});
    station_area::push_later(server, content_table, {change});
    if (!screen_zvid.isEmpty()) {
        const station_change screen_change = server.database().put_record("content_edit", screen.m_text);
        if (screen_change.log_num >= 0)
            station_area::push_later(server, "content_edit", {screen_change});
    }
    return {{reply("db_content_created", record.m_text)}};
}

// Who changed which tags of a content record when: for super users and users with the right to see
// change histories, of records they may see.
QList<station_server::reply_frame> content_history(station_server& server, station_session& session,
                                                   const station_fields& text)
{
    const zv_string user(server.database().record("users", session.user_zvid));
    const int type = int(user.get_int("user_type", 0));
    if (user.is_empty() || (type < 5 && user.get_int("edit_rs.view_change_history", 0) != 1))
        return {{error_reply("This user may not see change histories.")}};
    const QString zvid = text.get_string("zvid");
    const zv_string record(server.database().record(content_table, zvid));
    if (record.is_empty())
        return {{error_reply("The station has no content record " + zvid + ".")}};
    if (type <= 3) {
        const QString own = user.get_string("account_id");
        const QStringList owners = items_of(record.get_string("account_id"), "a");
        if (!owners.contains("any_account") && (own.isEmpty() || !owners.contains(own)))
            return {{error_reply("This content belongs to another account.")}};
    }
    return {{reply("db_change_data", element("zvid", zvid) + station_histories().value(zvid))}};
}

const bool content_history_registered = (station_history_requests().insert("content", content_history), true);

const station_requests content_requests({{"editor_content_change", content_change},
                                         {"editor_new_content", new_content}});

void load_content_fixtures(station_database& database)
{
    const QString first = "<a>" + zvid_of("ac", 1) + "</a>";
    const QString second = "<a>" + zvid_of("ac", 2) + "</a>";
    zv_string settings(database.settings());
    for (const char* key :
         {"editor_pages.tutor_access.content_page", "editor_pages.learning_manager_access.content_page",
          "editor_pages.database_manager_access.content_page"})
        settings.set(QString::fromLatin1(key), QStringLiteral("1"));
    const char* defaults[] = {"default_course_content_record", "default_exam_content_record",
                              "default_survey_content_record", "default_lesson_content_record",
                              "default_message_content_record"};
    for (int type = 0; type < 5; ++type)
        settings.set(QString::fromLatin1(defaults[type]),
                     "<c_type>" + QString::number(type) + "</c_type>" +
                         (type >= 1 && type <= 3
                              ? element("options_and_buttons", element("results_template", "1"))
                              : QString()));
    database.put_record(settings_table, settings.m_text);

    auto content = [&](int number, const QString& name, int c_type, int status, const QString& accounts,
                       const QString& extra) {
        database.put_record(content_table, element("zvid", zvid_of("cr", number)) + element("name", name) +
                                               element("c_type", QString::number(c_type)) +
                                               element("status", QString::number(status)) +
                                               element("account_id", accounts) + extra);
    };
    content(1, "Published exam", 1, 1, first, element("version0", element("version_number", "0")));
    content(2, "Unpublished exam", 1, 0, first, QString());
    content(3, "Lending exam", 1, 1, first,
            element("lend_settings", "1") + element("version0", element("version_number", "0")) +
                element("availability", element("mon", "1")));
    content(4, "Borrowing exam", 1, 0, first,
            element("availability_borrow", zvid_of("cr", 3)) + element("availability", element("mon", "0")));
    content(5, "First course", 0, 1, first, element("linked_content", element("c", zvid_of("cr", 1))));
    content(6, "Welcome message", 4, 1, first, QString());
    content(7, "Other account's survey", 2, 0, second, QString());
}

const station_fixtures content_fixtures(load_content_fixtures);

} // namespace
