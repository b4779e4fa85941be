// The stand-in station's screen changes, "editor_c_edit_change": blocks from 0 to the first missing,
// each checked against the writer's rights on its screen's content, stored key by key and pushed to
// every client, the sender's too.
#include "station_area.h"

using namespace station_area;
using namespace station_protocol;

namespace {

const QString screens_table = QStringLiteral("content_edit");
const int max_tags = 500;

// Why this session's user may not change the screens of the content; empty when the user may.
QString screen_refusal(station_server& server, const zv_string& user, const zv_string& content)
{
    if (user.is_empty())
        return QStringLiteral("The station does not know the user of this session.");
    const int type = int(user.get_int("user_type", 0));
    if (user.get_int("edit_rs.read_only", 0) == 1)
        return QStringLiteral("A read-only user changes nothing.");
    if (type < 2)
        return QStringLiteral("Candidates do not edit content.");
    if (type < 5 && user.get_int("edit_rs.cannot_edit_content", 0) == 1)
        return QStringLiteral("This user may not edit content.");
    if (content.is_empty())
        return QStringLiteral("The screen belongs to no content of this station.");
    if (type <= 3) {
        const QString own = user.get_string("account_id");
        if (own.isEmpty() || content.get_string("account_id") != "<a>" + own + "</a>")
            return QStringLiteral("This user may change only the content of the user's own account.");
    }
    Q_UNUSED(server)
    return {};
}

QList<station_server::reply_frame> screen_change(station_server& server, station_session& session,
                                                 const zv_string& text)
{
    const zv_string user(server.database().record("users", session.user_zvid));
    QList<QPair<QString, QStringList>> accepted;
    for (int n = 0; n < max_blocks; ++n) {
        const QString name = "c_edit" + QString::number(n);
        if (!text.m_text.contains("<" + name + ">"))
            break;
        const zv_string block(text.get_string(name));
        const QString zvid = block.get_string("zvid");
        const zv_string screen(server.database().record(screens_table, zvid));
        if (screen.is_empty())
            return refused("The station has no screen " + zvid + ".", screens_table);
        const zv_string content(server.database().record("content_records", screen.get_string("content_id")));
        const QString refusal = screen_refusal(server, user, content);
        if (!refusal.isEmpty())
            return refused(refusal, screens_table);
        const zv_string data(block.get_string("change_data"));
        QStringList pairs;
        const QStringList tags = items_of(block.get_string("change_list"), "tag");
        for (int t = 0; t < qMin(int(tags.size()), max_tags); ++t) {
            const QString& tag = tags.at(t);
            if (tag == "zvid" || tag == "content_id")
                return refused("A screen keeps its " + tag + ".", screens_table);
            pairs << tag << data.get_string(tag);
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

const station_requests content_edit_requests({{"editor_c_edit_change", screen_change}});

} // namespace
