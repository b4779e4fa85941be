// The user and status feed: log-on marks on the exam rows, the sorted user rows, the server rows,
// the banned addresses of the last hour and the users and status headings.
#include "zv_page_me.h"

#include "zv_home_protocol.h"
#include "zv_home_text.h"
#include "zv_splitter_handle.h"
#include "zv_tool_button.h"

#include <QGridLayout>
#include <QLabel>

#include <algorithm>

using namespace zv_home;

namespace {

// Removes the rows whose noted indices were not seen, widgets first, from the last index down.
template <typename Row, typename Remove>
void remove_unseen(QList<Row>& rows, const QVector<bool>& seen, Remove remove)
{
    // The loops run over the noted rows, not over the whole list, so rows appended after seen was
    // made are kept: with three noted and one added, index 3 is not touched. The list must not
    // have become shorter than seen in the meantime.
    for (int i = seen.size() - 1; i >= 0; --i) {
        if (!seen.at(i))
            remove(rows.at(i));
    }
    for (int i = seen.size() - 1; i >= 0; --i) {
        if (!seen.at(i))
            rows.removeAt(i);
    }
}

} // namespace

// Entry 0 of m_logged_on_list is the text for logged off and entry 1 the one for logged on, hence
// the need for two entries. A restricted page has its heading set from the data and leaves the
// exam rows alone.
void zv_page_me::take_log_on_state(const zv_string& data, bool logged_on)
{
    if (m_restricted) {
        set_heading_from(data, true);
        return;
    }
    if (m_logged_on_list.size() < 2 || !passes_account_rule(data))
        return;
    const QString zvid = data.get_string(QStringLiteral("zvid"));
    const QString entry = m_logged_on_list.at(logged_on ? 1 : 0);
    // There is no stop after a match, so several rows of one zvid are all marked, up to the first
    // that has no label. In live rows a log-off is wrapped in the alert markup; the paused rows
    // below show the plain entry for both states.
    for (zv_result_display& row : m_live_results) {
        if (row.zvid != zvid)
            continue;
        if (!row.logged_in_label)
            break;
        row.logged_in_label->setText(logged_on ? entry : alert_open + entry + alert_close);
        if (row.name_button)
            row.name_button->setText(plain_button_text(row.exam_data.get_string(QStringLiteral("udn"))));
    }
    for (zv_result_display& row : m_paused_results) {
        if (row.zvid != zvid)
            continue;
        if (!row.logged_in_label)
            break;
        row.logged_in_label->setText(entry);
    }
}

// A restricted page takes the number of users from the feed as it stands, while otherwise
// take_status_users counts the entries itself. The server part depends on the user type alone.
void zv_page_me::take_status(const zv_string& data)
{
    if (m_restricted) {
        if (m_user_panel.handle)
            m_user_panel.handle->set_name(
                text(QStringLiteral("user_list_heading"))
                    .replace(QStringLiteral("__users_number__"),
                             data.get_string(QStringLiteral("number_of_live_users"))));
    } else {
        take_status_users(data);
    }
    if (user_type() == 5)
        take_status_servers(data);
}

void zv_page_me::take_status_users(const zv_string& data)
{
    // Sized before any row is added, so it covers exactly the rows that were there when the
    // message came. Those still false at the end are removed.
    QVector<bool> seen(m_users.size(), false);
    m_user_panel.users_number = 0;
    m_user_panel.guests_number = 0;
    QStringList entries;
    long long pos = 0;
    while (entries.size() < list_entries) {
        const zv_string user(data.get_from_list(pos, QStringLiteral("user")));
        if (user.is_empty())
            break;
        // The sort key is put in front of the record text, so sorting plain strings orders the
        // records. Subtracting from 5 brings the higher types first: type 5 starts with 0 and type
        // 1 with 4, followed by last and first name.
        entries << QString::number(5 - user.get_int(QStringLiteral("user_type"), 0)) +
                       user.get_string(QStringLiteral("last_name")) +
                       user.get_string(QStringLiteral("first_name")) + user.m_text;
        // Entries without a zvid count as guests and get no row further down. The counting comes
        // before the account and service rules, so the heading can show more users than there are
        // rows.
        if (user.get_string(QStringLiteral("zvid")).isEmpty())
            ++m_user_panel.guests_number;
        else
            ++m_user_panel.users_number;
    }
    std::sort(entries.begin(), entries.end());
    // Records beyond this limit are not looked at, so a row shown earlier for one of them stays
    // unseen and is removed below.
    const int taken = qMin(int(entries.size()), rows_with_widgets);
    for (int i = 0; i < taken; ++i) {
        // The key in front carries no tags, so the record reads the same behind it.
        const zv_string record(entries.at(i));
        if (!passes_account_rule(record))
            continue;
        if (user_type() <= 4 &&
            record.get_string(QStringLiteral("service_name")) != m_my_details.service_name)
            continue;
        const QString zvid = record.get_string(QStringLiteral("zvid"));
        if (zvid.isEmpty())
            continue;
        int found = -1;
        for (int j = 0; j < m_users.size(); ++j) {
            if (m_users.at(j).zvid == zvid) {
                found = j;
                break;
            }
        }
        if (found >= 0) {
            // A zvid that comes twice in one message finds the row just appended, whose index lies
            // beyond seen. It is then updated instead of getting a second row, and the check keeps
            // the write in range.
            if (found < seen.size())
                seen[found] = true;
            update_user_display(m_users.at(found), record);
            continue;
        }
        const zv_user_display row = create_user_display(record);
        // New rows go to the end of the list and below the last grid row. Rows already shown keep
        // their place, so the sorted order holds among the rows added by one message.
        m_users.append(row);
        if (m_user_panel.grid)
            place_user_row(row, m_user_panel.grid->rowCount());
        else
            park_row(row);
    }
    remove_unseen(m_users, seen, [this](const zv_user_display& row) { remove_user(row); });
    set_user_heading();
}

void zv_page_me::set_user_heading()
{
    if (!m_user_panel.handle)
        return;
    QString heading = text(QStringLiteral("user_list_heading"));
    // The guests part is appended before the users number is filled in, so that placeholder is
    // replaced in both parts.
    if (user_type() == 5)
        heading +=
            text(QStringLiteral("user_list_heading_guests"))
                .replace(QStringLiteral("__guests_number__"), QString::number(m_user_panel.guests_number));
    heading.replace(QStringLiteral("__users_number__"), QString::number(m_user_panel.users_number));
    m_user_panel.handle->set_name(heading);
}

void zv_page_me::take_status_servers(const zv_string& data)
{
    QVector<bool> seen(m_servers.size(), false);
    QStringList servers;
    long long pos = 0;
    while (servers.size() < servers_read) {
        const QString server = data.get_from_list(pos, QStringLiteral("server_info"));
        if (server.isEmpty())
            break;
        servers << server;
    }
    // Counted afresh for each message: one for each database with a last error, plus the number
    // the controller reports.
    m_status_panel.errors_number = 0;
    int central = -1;
    qint32 timed = 0;
    qint64 mean_sum = 0;
    qint64 max_sum = 0;
    qint64 min_sum = 0;
    const QDateTime cut_off = now().addSecs(-ban_seconds);
    // Brings a number from the feed into int range. The sums are kept in 64 bits, so adding such
    // values cannot overflow, and the error total is cut back to int after each server.
    const auto as_int = [](long long value) { return qint64(qBound<long long>(INT_MIN, value, INT_MAX)); };
    for (int i = 0; i < servers.size(); ++i) {
        const zv_string server(servers.at(i));
        long long at = 0;
        for (int d = 0; d < databases_counted; ++d) {
            const zv_string database(server.get_from_list(at, QStringLiteral("database")));
            if (database.is_empty())
                break;
            if (!database.get_string(QStringLiteral("last_error")).isEmpty())
                ++m_status_panel.errors_number;
        }
        const qint64 errors = qint64(m_status_panel.errors_number) +
                              as_int(zv_string(server.get_string(QStringLiteral("controller")))
                                         .get_int(QStringLiteral("number_of_errors"), 0));
        m_status_panel.errors_number = int(qBound<qint64>(INT_MIN, errors, INT_MAX));
        // The bans are read from the same server text as the databases, so the position has to
        // return to the start.
        at = 0;
        for (int b = 0; b < bans_read; ++b) {
            const zv_string ban(server.get_from_list(at, QStringLiteral("banned")));
            if (ban.is_empty())
                break;
            const QDateTime time =
                QDateTime::fromString(ban.get_string(QStringLiteral("time")), stamp_format);
            // An unreadable time is no ban of the last hour.
            if (!time.isValid() || time < cut_off)
                continue;
            const QString ip = ban.get_string(QStringLiteral("ip"));
            // m_banned_ips lives on between messages, and the same ban may be reported again. An
            // address already in the list keeps its first entry, so it is counted once.
            const bool listed = std::any_of(m_banned_ips.cbegin(), m_banned_ips.cend(),
                                            [&ip](const zv_banned_ip& entry) { return entry.ip == ip; });
            if (!listed) {
                zv_banned_ip entry;
                entry.ip = ip;
                entry.ban_time = time;
                m_banned_ips.append(entry);
            }
        }
        // A server without a mean gets the central value by default and is left out of the
        // averages. If several match, the last one becomes the central row.
        const long long mean = server.get_int(QStringLiteral("mean"), central_mean);
        if (mean == central_mean) {
            central = i;
        } else {
            ++timed;
            mean_sum += as_int(mean);
            max_sum += as_int(server.get_int(QStringLiteral("max"), 0));
            min_sum += as_int(server.get_int(QStringLiteral("min"), 0));
        }
    }
    QString summary;
    // Without timed servers there is nothing to divide by, and the central row shows its own text.
    // The division drops fractions: means of 10 and 15 give 12.
    if (timed > 0)
        summary = QStringLiteral("<mean>") + QString::number(mean_sum / timed) +
                  QStringLiteral("</mean><max>") + QString::number(max_sum / timed) +
                  QStringLiteral("</max><min>") + QString::number(min_sum / timed) +
                  QStringLiteral("</min><is_central_server> *</is_central_server>");

    // Looks for the service of this station until a name is found; after that the condition skips
    // the search in later messages. The test on the whole text spares reading the databases of
    // servers that do not mention the address.
    for (int i = 0; i < servers.size() && m_service_name.isEmpty() && !m_station_address.isEmpty(); ++i) {
        const zv_string server(servers.at(i));
        if (!server.m_text.contains(m_station_address))
            continue;
        long long at = 0;
        for (int d = 0; d < databases_listed; ++d) {
            const zv_string database(server.get_from_list(at, QStringLiteral("database")));
            if (database.is_empty())
                break;
            if (database.get_string(QStringLiteral("host_name")) == m_station_address) {
                m_service_name = database.get_string(QStringLiteral("service_name"));
                break;
            }
        }
    }

    for (int i = 0; i < servers.size(); ++i) {
        // The averages go in front, where a plain key finds them before the server's own missing ones.
        const zv_string server(i == central ? summary + servers.at(i) : servers.at(i));
        const QString id = server.get_string(QStringLiteral("server_id"));
        int found = -1;
        for (int j = 0; j < m_servers.size(); ++j) {
            if (m_servers.at(j).server_id == id) {
                found = j;
                break;
            }
        }
        if (found >= 0) {
            update_server_display(m_servers.at(found), server);
            if (found < seen.size())
                seen[found] = true;
        } else if (!id.isEmpty()) {
            const zv_server_display row = create_server_display(server);
            m_servers.append(row);
            if (m_status_panel.grid)
                place_server_row(row, m_status_panel.grid->rowCount());
            else
                park_row(row);
        }
    }
    remove_unseen(m_servers, seen, [this](const zv_server_display& row) { remove_server(row); });

    const QDateTime drop_before = now().addSecs(-ban_seconds);
    // Ages the bans kept from earlier messages as well, and runs before the heading so that its
    // number covers the last ban_seconds. Walking backwards keeps the remaining indices right.
    for (int i = m_banned_ips.size() - 1; i >= 0; --i) {
        if (!(m_banned_ips.at(i).ban_time > drop_before))
            m_banned_ips.removeAt(i);
    }
    set_status_heading();
}

void zv_page_me::set_status_heading()
{
    if (!m_status_panel.handle)
        return;
    QString heading = text(QStringLiteral("status_heading"));
    heading.replace(QStringLiteral("__errors_number__"), QString::number(m_status_panel.errors_number));
    heading.replace(QStringLiteral("__banned_number__"), QString::number(m_banned_ips.size()));
    // The message goes in last, so text in it that looks like one of the number placeholders is
    // left as it is.
    heading.replace(QStringLiteral("__status_message__"), m_status_panel.status_message);
    m_status_panel.handle->set_name(heading);
    QStringList ips;
    // The tooltip lists a limited number of addresses, while the heading counts them all.
    for (int i = 0; i < m_banned_ips.size() && i < banned_in_tooltip; ++i)
        ips << m_banned_ips.at(i).ip;
    m_status_panel.handle->setToolTip(plain_tip(ips.join(QLatin1Char('\n'))));
}
