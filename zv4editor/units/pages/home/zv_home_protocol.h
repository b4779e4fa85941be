// The home page's words of the station protocol and its fixed limits, named once.
#pragma once

#include <QString>

namespace zv_home {

// Commands the page sends; the station answers through pushes, so no reply is awaited.
inline const QString force_pause_command = QStringLiteral("force_pause");
inline const QString force_finish_command = QStringLiteral("force_finish");
inline const QString throw_off_command = QStringLiteral("throw_off_server");
inline const QString reject_message_command = QStringLiteral("set_server_reject_message");
constexpr int command_timeout_ms = 20000;

// Push types, as the connection names them.
inline const QString live_result_info = QStringLiteral("live_result_info");
inline const QString live_result_summary_update = QStringLiteral("live_result_summary_update");
inline const QString db_user_pause = QStringLiteral("db_user_pause");
inline const QString db_force_pause = QStringLiteral("db_force_pause");
inline const QString db_force_finish = QStringLiteral("db_force_finish");
inline const QString db_user_log_on = QStringLiteral("db_user_log_on");
inline const QString db_user_log_off = QStringLiteral("db_user_log_off");
inline const QString status_information = QStringLiteral("status_information");

inline const QString restricted_marker = QStringLiteral("zv35restricted");
inline const QString paused_suffix = QStringLiteral("<paused>1</paused>");
inline const QString stamp_format = QStringLiteral("yyyyMMddhhmmss");
inline const QString alert_open = QStringLiteral("<p style=\"color:#900000\">");
inline const QString alert_close = QStringLiteral("</p>");
inline const QString resources = QStringLiteral("../Resources/resources/");

constexpr int shortest_push = 25;
constexpr int list_entries = 1000; // entries read from one exam list or user list
constexpr int rows_with_widgets = 200;
constexpr int help_links = 20;
constexpr int servers_read = 60;
constexpr int databases_counted = 20;
constexpr int databases_listed = 60;
constexpr int bans_read = 1000;
constexpr int ban_seconds = 3600;
constexpr int banned_in_tooltip = 6;
constexpr int central_mean = -2000;

// The client version shown on the home page, without its last two characters.
inline const QString client_version = QStringLiteral("4.3.500");

} // namespace zv_home
