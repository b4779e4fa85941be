// The stand-in station's publishing: the record of a published preview or new version,
// "editor_c_edit_new_version_settings", and the check of each whole upload. Only a user who may change
// the content publishes it; an upload belongs to the content its file name names; a new version takes a
// number no published version has and names its own pack, uploaded whole; the accepted fields are stored
// and pushed.
#include "station_area.h"

using namespace station_area;
using namespace station_protocol;

namespace {

const QString contents_table = QStringLiteral("content_records");

QString publish_refusal(station_server& server, const zv_string& user, const zv_string& content)
{
    const QString refusal = content_writer_refusal(server, user);
    if (!refusal.isEmpty())
        return refusal;
    if (content.is_empty())
        return QStringLiteral("The station has no such content.");
    return content_account_refusal(user, content);
}

// The number of a version tag ("version" and 0 to 999 without leading zeros); -1 for other tags.
int version_of(const QString& tag)
{
    static const QRegularExpression form(QStringLiteral("^version(0|[1-9][0-9]{0,2})\\z"));
    const QRegularExpressionMatch match = form.match(tag);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// Whether the name is the file of a version the content has published.
bool published_file(const zv_string& content, const QString& name)
{
    QList<QPair<QString, QString>> elements;
    station_top_level_elements(content.m_text, &elements);
    for (const auto& element : qAsConst(elements))
        if (version_of(element.first) >= 0 && zv_string(element.second).get_string("version_file") == name)
            return true;
    return false;
}

// Why the pack uploaded whole under the name may not be kept (empty when it may).
QString upload_refusal(station_server& server, const station_session& session, const QString& name)
{
    const QString zvid = upload_content(server, name);
    if (zvid.isEmpty())
        return "The upload's name " + name.left(100) + " names no content of this station.";
    const zv_string content(server.database().record(contents_table, zvid));
    const QString refusal =
        publish_refusal(server, zv_string(server.database().record("users", session.user_zvid)), content);
    if (!refusal.isEmpty())
        return refusal;
    if (published_file(content, name))
        return "The file " + name + " of a published version is never replaced.";
    return {};
}

const bool upload_check_set = (station_server::upload_checks() = upload_refusal, true);

// Why a field of a publication may not be stored (empty when it may).
QString field_problem(station_server& server, const zv_string& content, const QString& zvid,
                      const QString& tag, const QString& value, const QStringList& tags)
{
    if (tag == "preview_available")
        return value == "0" || value == "1" ? QString()
                                            : QStringLiteral("A preview is there (1) or not (0).");
    if (tag == "current_version") {
        const int number = version_of("version" + value);
        if (number < 0 ||
            (content.get_string("version" + value).isEmpty() && !tags.contains("version" + value)))
            return "The version " + value.left(100) + " was never published.";
        return {};
    }
    const int number = version_of(tag);
    if (number < 0)
        return QStringLiteral("A publication sets only its version, the current version and the preview.");
    if (!content.get_string(tag).isEmpty())
        return "The version " + QString::number(number) + " is published already.";
    const QString problem = station_value_form_problem(tag, value, {tag});
    if (!problem.isEmpty())
        return problem;
    const QString file = zv_string(value).get_string("version_file");
    int uploaded_version = -2;
    if (upload_content(server, file, &uploaded_version) != zvid || uploaded_version != number)
        return "The file " + file.left(100) + " is not a pack of this version of this content.";
    if (!server.uploads().contains(file))
        return "The station has no uploaded pages for " + file + ".";
    return {};
}

QList<station_server::reply_frame> new_version_settings(station_server& server, station_session& session,
                                                        const station_fields& text)
{
    const station_fields block = text.fields("content0");
    const QString zvid = block.get_string("zvid");
    const station_fields data = block.fields("change_data");
    const QStringList tags = items_of(block.get_string("change_list"), "tag");
    const bool version = tags.contains("current_version");
    const QString feedback = version ? "new_version_feedback" : "new_preview_feedback";
    auto answer = [&](const QString& why) {
        return QList<station_server::reply_frame>{
            {reply(feedback, element("success", why.isEmpty() ? "1" : "0") + element("explanation", why) +
                                 element("zvid", zvid))}};
    };
    const zv_string user(server.database().record("users", session.user_zvid));
    const zv_string content(server.database().record(contents_table, zvid));
    const QString refusal = publish_refusal(server, user, content);
    if (!refusal.isEmpty())
        return answer(refusal);
    QStringList pairs;
    for (const QString& tag : tags) {
        const QString value = data.get_string(tag);
        const QString problem = field_problem(server, content, zvid, tag, value, tags);
        if (!problem.isEmpty())
            return answer(problem);
        pairs << tag << value;
    }
    if (!version && !server.uploads().contains(QString(zvid).replace('-', '_') + "_preview"))
        return answer("The station has no uploaded preview of this content.");
    const station_change stored = server.database().change_fields(contents_table, zvid, pairs);
    if (stored.log_num >= 0)
        push_later(server, contents_table, {stored});
    return answer(QString());
}

const station_requests publish_requests({{"editor_c_edit_new_version_settings", new_version_settings}});

} // namespace
