// States, reply commands and the plain records that one station connection keeps: its database
// cache, the sync-log positions with their held changes, its display and the station's status.
#pragma once

#include "zv_string.h"

#include <QElapsedTimer>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <limits>

enum e_cs__status
{
    cs_none = 0,
    cs_deleting = 1,
    cs_deleted = 2,
    cs_quitting = 3,
    cs_quit = 4,
    cs_disconnecting = 5,
    cs_disconnected = 6,
    cs_connecting = 7,
    cs_connected = 8,
    cs_checking = 9
};
// The signals are declared with this spelling and receivers connect to it by signature.
typedef e_cs__status e_cs_state;
Q_DECLARE_METATYPE(e_cs__status)

// Reply commands of a station, the values of the command table.
enum e_ed_call
{
    ed_empty = 0,
    ed_host_not_found = 1,
    ed_log_on_successful = 2,
    ed_log_on_failed_account_inactive = 3,
    ed_log_on_failed_user_inactive = 4,
    ed_log_on_failed = 5,
    ed_log_on_failed_too_low = 6,
    ed_log_on_failed_too_many_users = 7,
    ed_stay_alive_acknowleged = 8,
    ed_sync_update = 9,
    ed_sync_missing_data = 10,
    ed_sync_request_being_prepared = 11,
    ed_download_packets_available = 12,
    ed_data_package = 13,
    ed_db_change_data = 14,
    ed_db_user_activity_data = 15,
    ed_db_users_created = 16,
    ed_db_user_groups_created = 17,
    ed_db_accounts_created = 18,
    ed_db_content_created = 19,
    ed_db_individual_results = 20,
    ed_new_preview_feedback = 21,
    ed_new_version_feedback = 22,
    ed_ed_content_download = 23,
    ed_live_result_summary_update = 24,
    ed_db_user_pause = 25,
    ed_db_force_pause_ruid = 26,
    ed_db_force_finish_ruid = 27,
    ed_db_user_log_on = 28,
    ed_db_user_log_off = 29,
    ed_db_amend_result = 30,
    ed_db_cancel_resurrect_result = 31,
    ed_status_information = 32,
    ed_ed_log_request = 33,
    ed_ed_report_request = 34,
    ed_command_received = 35,
    ed_part_received = 36,
    ed_log_off_accepted = 37,
    ed_logged_on_elsewhere = 38,
    ed_db_warning = 39,
    ed_error = 40
};

// One held change of a table, or a placeholder for a log number that has not arrived.
struct s_sync_queue_item
{
    qint64 log_num = 0;
    QString chunk; // a whole "zv_chunk" element the package reader can take again; empty in a placeholder
    bool missing = false;
    qint64 created = std::numeric_limits<qint64>::min(); // zv_clock::now_ms() when held; unset counts as old
    int request_count = 0; // how often the change was asked for with "missing_sync_data"
};

// The log position of one table of one station database.
struct s_sync_state
{
    qint64 max = -1;
    qint64 min = 0;
    QString table_name;
    QString db_name;
    QList<s_sync_queue_item> queue;
};

// A package of the station being applied to the local tables, one slice per turn of the event loop
// when it is a push: where its reading stands between slices and what it has announced so far.
struct s_push_work
{
    zv_string text;         // the package's text
    long long position = 0; // of the next chunk in the text
    int chunks_read = 0;
    zv_string chunk;              // the chunk being applied; empty between chunks
    long long item_position = 0;  // of the next item in the chunk
    int item_index = 0;           // the items of the chunk read so far
    bool result = true;           // false once a part could not be applied
    QStringList announced_tables; // the whole tables announced to the pages
    bool announced_changes = false;
    bool download = false; // a package of a download, which goes on once it is stored
    // The slice under way: at most `budget` items (none when -1) and a few tens of milliseconds.
    int budget = -1;
    int items_this_slice = 0;
    const QElapsedTimer* slice_clock = nullptr;
    static constexpr qint64 slice_ms = 40;

    bool slice_spent() const
    {
        return budget >= 0 &&
               (items_this_slice >= budget || (slice_clock && slice_clock->elapsed() >= slice_ms));
    }
};

// What a connection knows of the station database it works on.
struct s_database_cache
{
    QString db_name;
    QString service_name;
    QString db_folder;   // ends with "/"; empty until chosen
    QString data_folder; // the folder of "db_list.zvc"; station mode only
    zv_string cache;     // deciphered "cache.zvc"
    QList<s_sync_state> sync_states;
    bool local_database = false;
    zv_string db_settings;                // deciphered "db.zveset"
    QStringList changed_object_list;      // newest first, at most 10
    QStringList changed_object_zvid_list; // in step with changed_object_list
};

// What the connections dialog and the views show of a connection.
struct s_connect_display
{
    QString status_text;
    QString button_text;
    bool button_enabled = false;
    qint64 number_of_packs = 0;
    qint64 pack_number = 0; // the pack wanted next, also the number applied so far
    bool downloading = false;
};

// The last live-exam summaries and station status received.
struct s_server_status
{
    QString live_summary;
    QString paused_summary;
    QString station_status;
};

// A request that waits for its reply. Its deadline runs from the last of its bytes written; once its
// reply begins to arrive, the reply has the request's time-out for the whole of its arrival, and more
// only as its bytes come at a useful rate.
struct s_open_request
{
    QByteArray command;        // the request's command word; "editor_c_edit_upload_part" for a part
    int timeout = 0;           // ms
    qint64 due = 0;            // on the connection's request clock, ms
    qint64 size = 0;           // bytes of the framed request
    qint64 written_end = -1;   // the socket's byte count at the request's end; -1 until written
    qint64 arrival_start = -1; // when the first bytes of its reply arrived; -1 until then
    QString text;              // the request, to be sent again on a new socket; empty for an upload part
    bool resent = false;       // already sent again once
    QPointer<QObject> asker;   // the page that sent it; null for the connection's own requests
};
