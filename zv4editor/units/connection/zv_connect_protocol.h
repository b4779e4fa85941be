// Constants of the station protocol and of the station-database folder, named once for the
// connection's sources and its tests.
#pragma once

#include <QLatin1String>
#include <QtGlobal>

namespace zv_protocol {

// Request frame
constexpr const char* request_line = "POST /zv_station.zv HTTP/1.1\r\n";
constexpr const char* user_agent =
    "User-Agent: Zovira-Editor-4.0 <agent_type>zv_editor</agent_type><platform>";
constexpr const char* accept_line = "Accept: text/xml, text/plain, \r\n";
constexpr const char* keep_alive_line = "Connection: keep-alive\r\n\r\n";
constexpr const char* request_end = "</zv_msg><zvend><zvend>";

// Reply frame
constexpr const char* reply_end = "<zv_ed_end>";
constexpr const char* reply_tag = "zv_msg";
constexpr const char* reply_open = "<zv_msg>";
constexpr const char* reply_close = "</zv_msg>";
constexpr const char* page_end = "</html>";
constexpr const char* session_key_a_tag = "qqverk";
constexpr const char* session_key_b_tag = "qqhozk";

// The editor's own version, compared with the station's "editor_minimum_version".
constexpr const char* editor_version = "4.3.500";

constexpr int upload_start_timeout = -1000;
constexpr int upload_parts = 100;
constexpr int upload_part_timeout = 40000;
constexpr int request_timeout = 20000;

constexpr int reply_deadline_seconds = 300;
// The sleep timer's period: each tick looks whether the reply deadline has passed.
constexpr int sleep_check_ms = 10000;
// Bytes a millisecond that a reply still arriving must average for its arrival to be given more than
// its request's time-out (about 8 kB/s); a reply that only trickles ends when that time-out passes.
constexpr qint64 reply_floor_bytes_per_ms = 8;
// Bytes that arrived this recently mean a slow station, not a machine that slept.
constexpr int recent_bytes_ms = 30000;
// How many replies of a download, or acknowledgements of an upload part, may be lost before the
// transfer is given up.
constexpr int download_retries = 5;
constexpr int upload_retries = 5;
constexpr const char* upload_part_command = "editor_c_edit_upload_part";
// Bytes of a reply's body deciphered ahead to learn which request it answers while it arrives.
constexpr int reply_peek_bytes = 768;
// Resynchronisations after far-ahead changes within one log-on.
constexpr int resyncs_per_log_on = 3;
// The widest log number, download size and upload part that a station may send; anything beyond
// is refused, so that every sum of them stays within 64 bits.
constexpr qint64 max_log_number = Q_INT64_C(1000000000000000);
constexpr qint64 max_packs = 1000000;
// Bytes that the socket itself may hold before they are read.
constexpr qint64 socket_read_buffer = 4 * 1024 * 1024;
constexpr int wait_ticks = 300;
constexpr int stall_seconds = 120;
constexpr int changed_objects_kept = 10;

// Row encodings of the table store.
constexpr const char* cipher_marker = "zv8e334bjn";
constexpr const char* row_separator = "zvv66qk\n\n";

// Files of a station-database folder and of the data folder.
constexpr const char* db_list_file = "db_list.zvc";
constexpr const char* db_list_plain_file = "db_list.txt";
constexpr const char* id_list_file = "id_list.zvc";
constexpr const char* cache_file = "cache.zvc";
constexpr const char* settings_file = "db.zveset";
constexpr const char* object_splitter = "zv_5768object_splitter";

constexpr const char* local_id = "local_id";
constexpr const char* personal_folder = "Zovira/personal_db/";
constexpr const char* seed_folder = "../Resources/resources/pdb/";

} // namespace zv_protocol
