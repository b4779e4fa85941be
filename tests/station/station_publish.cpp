// The stand-in station's record of a published preview or new version,
// "editor_c_edit_new_version_settings": the sender must be allowed to change the content, a new
// version must name a pack that was uploaded whole, and the accepted fields are stored and pushed.
#include "station_area.h"

using namespace station_area;
using namespace station_protocol;

namespace {

const QString contents_table = QStringLiteral("content_records");

QString publish_refusal(station_server& server, const zv_string& user, const zv_string& content)
{
    const int type = int(user.get_int("user_type", 0));
    if (user.is_empty())
        return QStringLiteral("The station does not know the user of this session.");
    if (user.get_int("edit_rs.read_only", 0) == 1)
        return QStringLiteral("A read-only user publishes nothing.");
    if (type < 2)
        return QStringLiteral("Candidates do not publish content.");
    if (content.is_empty())
        return QStringLiteral("The station has no such content.");
    if (type <= 3) {
        const QString own = user.get_string("account_id");
        if (own.isEmpty() || content.get_string("account_id") != "<a>" + own + "</a>")
            return QStringLiteral("This user may publish only the content of the user's own account.");
    }
    Q_UNUSED(server)
    return {};
}

QList<station_server::reply_frame> new_version_settings(station_server& server, station_session& session,
                                                        const zv_string& text)
{
    const zv_string block(text.get_string("content0"));
    const QString zvid = block.get_string("zvid");
    const zv_string data(block.get_string("change_data"));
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
        if (tag != "current_version" && tag != "preview_available" &&
            !(tag.startsWith("version") && tag.mid(7).toInt() >= 0 && tag.mid(7).toInt() < 1000))
            return answer("A publication sets only its version, the current version and the preview.");
        if (tag.startsWith("version") && tag != "version") {
            const QString file = zv_string(data.get_string(tag)).get_string("version_file");
            if (!server.uploads().contains(file))
                return answer("The station has no uploaded pages for " + file + ".");
        }
        pairs << tag << data.get_string(tag);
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
