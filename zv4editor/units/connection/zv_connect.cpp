/*
 * Prepares the local side of one database connection: its folder, its tables and its timers. The
 * constructor takes one of two routes. A personal database is filled from a seed folder if it has
 * no settings yet, opened, purged of deleted rows and marked connected at once; a server database
 * gets a folder assigned to its address, timers and a socket, and stays disconnected. Tables are
 * reached by name through one fixed list, and opening them needs the database folder to be known
 * first.
 */
#include "zv_connect.h"

#include "zv_connect_protocol.h"
#include "zv_text_rules.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QOperatingSystemVersion>
#include <QThread>
#include <QTimer>

namespace {

// The longest stretch of one slice that looks for deleted screens at a start.
constexpr int purge_slice_ms = 20;

// Command words of the replies, indexed by their e_ed_call value.
const char* const k_command_words[] = {"",
                                       "host_not_found",
                                       "log_on_successful",
                                       "log_on_failed_account_inactive",
                                       "log_on_failed_user_inactive",
                                       "log_on_failed",
                                       "log_on_failed_too_low",
                                       "log_on_failed_too_many_users",
                                       "stay_alive_acknowleged",
                                       "sync_update",
                                       "sync_missing_data",
                                       "sync_request_being_prepared",
                                       "download_packets_available",
                                       "data_package",
                                       "db_change_data",
                                       "db_user_activity_data",
                                       "db_users_created",
                                       "db_user_groups_created",
                                       "db_accounts_created",
                                       "db_content_created",
                                       "db_individual_results",
                                       "new_preview_feedback",
                                       "new_version_feedback",
                                       "ed_content_download",
                                       "live_result_summary_update",
                                       "db_user_pause",
                                       "db_force_pause_ruid",
                                       "db_force_finish_ruid",
                                       "db_user_log_on",
                                       "db_user_log_off",
                                       "db_amend_result",
                                       "db_cancel_resurrect_result",
                                       "status_information",
                                       "ed_log_request",
                                       "ed_report_request",
                                       "command_received",
                                       "part_received",
                                       "log_off_accepted",
                                       "logged_on_elsewhere",
                                       "db_warning",
                                       "error"};

struct s_table_kind
{
    // Serves both as the subfolder below the database folder and as the key that table_pointer
    // resolves.
    const char* name;
    qint64 rows_per_block;
    const char* prefix;
};

// The five local tables, in the order in which they are opened.
const s_table_kind k_tables[] = {{"accounts", 1000, "ac"},
                                 {"content_records", 100, "c"},
                                 {"content_edit", 100, "screen"},
                                 {"usergroups", 100, "ug"},
                                 {"users", 100, "u"}};

// macOS 10.4 to 10.9 give the minor version less two, so 10.4 gives "2" and 10.9 gives "7". Every
// other system, later macOS included, gives "1".
QByteArray platform_code()
{
    const QOperatingSystemVersion version = QOperatingSystemVersion::current();
    if (version.type() == QOperatingSystemVersion::MacOS && version.majorVersion() == 10) {
        const int minor = version.minorVersion();
        if (minor >= 4 && minor <= 9)
            return QByteArray::number(minor - 2);
    }
    return "1";
}

} // namespace

bool zv_connect::is_single_name(const QString& name)
{
    return zv_text_rules::plain_file_name(name);
}

// The order matters: the texts and the connection record are read first, then local_database is
// settled from the record, and the folder, the timers and the tables all follow from that flag.
zv_connect::zv_connect(QObject* parent, QString connection_record, quint16 connection_number,
                       QString data_folder, QString texts)
    : QObject(parent), m_end_matcher(zv_protocol::reply_end), m_page_matcher(zv_protocol::page_end)
{
    // Registered by name so that these types can be carried as arguments in queued signals.
    qRegisterMetaType<e_cs__status>("e_cs__status");
    qRegisterMetaType<e_cs_state>("e_cs_state");
    m_upload_part = -1;
    m_platform = platform_code();

    m_texts = zv_string(texts);
    m_connection = zv_string(connection_record);
    m_encrypted = m_texts.get_int("zv_use_editor_encryption", 1) == 1;
    if (!m_encrypted)
        log_warning("Editor communication class started in a debug, no-encryption mode.");

    m_encrypt.initialize();

    m_state = cs_disconnected;
    m_connection_number = connection_number;
    m_user_type = 0;
    m_session_keys_set = false;
    m_database_cache.local_database = m_connection.get_string("connection_id") == zv_protocol::local_id;

    if (m_database_cache.local_database) {
        const QString folder = m_connection.find_folder(folder_library) + zv_protocol::personal_folder;
        m_database_cache.db_folder = folder;
        QDir().mkpath(folder);
        // The settings file marks a folder that has been filled; while it exists, the seed is not
        // copied again.
        if (!QFileInfo::exists(folder + zv_protocol::settings_file))
            fill_from_seed(folder);
    } else {
        m_database_cache.data_folder = data_folder;
        zv_string list;
        list.load_file(data_folder + zv_protocol::db_list_file);
        if (!list.is_empty()) {
            // The enciphered list takes precedence. A plain copy beside it is only refreshed from
            // it, and is read as the source only when the enciphered one loads empty.
            m_db_list = zv_string(m_encrypt.decrypt_to_string(list.m_text.toUtf8()));
            if (QFileInfo::exists(data_folder + zv_protocol::db_list_plain_file))
                m_db_list.save_file(data_folder + zv_protocol::db_list_plain_file);
        } else {
            m_db_list.load_file(data_folder + zv_protocol::db_list_plain_file);
        }
        get_database_path();
    }

    m_visible_ticks = 0;
    m_display.downloading = false;
    m_display.number_of_packs = 0;
    m_display.pack_number = 0;

    // Turns the word array into a lookup from reply word to call value. The array needs one word
    // for each value up to ed_error, in the same order: "log_on_failed_account_inactive" at index
    // 3 belongs to value 3. A value added to the enum without its word would shift the later ones
    // and read past the end.
    for (int value = ed_empty; value <= ed_error; ++value)
        m_command_table.insert(QString::fromLatin1(k_command_words[value]), static_cast<e_ed_call>(value));

    if (!m_database_cache.local_database) {
        // The slot is passed as text, so a misspelt name shows up only at run time as a failed
        // connect. The timers are created stopped, and an interval of 0 leaves the timer's own
        // default in place.
        const auto make_timer = [this](int interval, const char* slot) {
            QTimer* timer = new QTimer(this);
            if (interval > 0)
                timer->setInterval(interval);
            connect(timer, SIGNAL(timeout()), this, slot);
            return timer;
        };
        m_activity_timer = make_timer(60000, SLOT(activity_timer_slot()));
        m_visible_timer = make_timer(100, SLOT(visible_timer_slot()));
        m_call_timer = make_timer(0, SLOT(call_timer_slot()));
        m_sleep_timer = make_timer(zv_protocol::sleep_check_ms, SLOT(sleep_timer_slot()));
        create_new_socket();
        m_display.status_text = text("disconnected_label");
        m_display.button_text = text("connect_label");
        m_display.button_enabled = true;
        return;
    }

    m_display.status_text = text("connected_label");
    // Nothing to log on to or off from: the button says so in words, its tip says why.
    m_display.button_text = text("personal_database_button_label");
    m_display.button_enabled = false;
    m_user_type = 4;
    zv_string settings;
    settings.load_file(m_database_cache.db_folder + zv_protocol::settings_file);
    m_database_cache.db_settings = zv_string(m_encrypt.decrypt_to_string(settings.m_text.toUtf8()));
    m_database_cache.db_name = m_database_cache.db_settings.get_own_string("db_name");
    m_database_cache.service_name = m_database_cache.db_settings.get_own_string("service_name");
    // db_folder is already set on this route, so the path lookup inside returns at once and the
    // tables open in the personal folder.
    create_table("all");
    // The contents at once: their list is short and the pages read it whole.
    purge_deleted_rows(m_content_records);
    // Has to come after the full purge: both share m_purge_next, and each call resets it, so a
    // full purge started later would cancel the slice waiting here. Up to about 20 ms is spent now
    // and the rest follows from the event loop.
    purge_deleted_rows(m_content_edit, 0, purge_slice_ms);
    m_state = cs_connected;
}

// The child objects are deleted after this body has run, and destroying a QThread that is still
// running crashes the program, so each one is waited for here.
zv_connect::~zv_connect()
{
    // A long reply being deciphered apart, or a push decoded apart, reads nothing of the connection,
    // but its thread is a child; one whose result was dropped may still run beside a newer one.
    for (QThread* thread : findChildren<QThread*>(QString(), Qt::FindDirectChildrenOnly))
        thread->wait();
}

// Deletes the rows whose status is -1, starting at from. A negative budget goes through to the
// last row in one call; otherwise the work stops once the time is used up and m_purge_next
// remembers where to go on. The value -1 there means that no slice is waiting.
void zv_connect::purge_deleted_rows(const QPointer<zv_table>& table, qint64 from, int budget_ms)
{
    m_purge_next = -1;
    if (!table)
        return;
    QElapsedTimer slice;
    slice.start();
    qint64 row = from;
    while (row < table->m_row_count) {
        // The fallback of -2 keeps a record that has no status from being taken for a deleted one.
        zv_string record(table->get_record_at(row));
        if (!record.is_empty() && record.get_int("status", -2) == -1)
            table->delete_record(row);
        ++row;
        // Tested after a row has been handled, so even a budget of 0 gets one row further per
        // slice and the purge comes to an end.
        if (budget_ms >= 0 && slice.elapsed() >= budget_ms)
            break;
    }
    if (row >= table->m_row_count)
        return;
    // Readers of screens pass over rows marked deleted meanwhile, as they do for rows deleted later.
    m_purge_next = row;
    // Stopped at row 400, the slice goes on only if m_purge_next is still 400; a purge begun in
    // between has changed it, and this one lapses. The table is captured as a QPointer, so if it
    // has been deleted by then the next call finds null and returns. With this as the context, the
    // timer is dropped when the connection goes.
    QTimer::singleShot(0, this, [this, table, row, budget_ms]() {
        if (m_purge_next == row)
            purge_deleted_rows(table, row, budget_ms);
    });
}

// Copies the settings file and three folders, each with its own files and one level of subfolders;
// anything deeper is not copied. QFile::copy never overwrites, so a file already in the folder
// keeps its contents.
void zv_connect::fill_from_seed(const QString& folder)
{
    const QString seed = zv_protocol::seed_folder;
    QFile::copy(seed + zv_protocol::settings_file, folder + zv_protocol::settings_file);
    const QStringList names = {"content_edit", "content_records", "styles"};
    // QFile::copy does not create folders, so the targets have to exist before the files are
    // copied.
    for (const QString& name : names)
        QDir().mkpath(folder + name);
    for (const QString& name : names) {
        const QDir source(seed + name);
        for (const QString& file : source.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted))
            QFile::copy(source.filePath(file), folder + name + "/" + file);
        for (const QString& sub : source.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted)) {
            QDir().mkpath(folder + name + "/" + sub);
            const QDir inner(source.filePath(sub));
            for (const QString& file : inner.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted))
                QFile::copy(inner.filePath(file), folder + name + "/" + sub + "/" + file);
        }
    }
}

QString zv_connect::text(const QString& key) const
{
    return m_texts.get_string(key);
}

QString zv_connect::name() const
{
    return m_connection.get_string("connection_name");
}

QString zv_connect::address() const
{
    return m_connection.get_string("address");
}

void zv_connect::log_warning(const QString& entry)
{
    m_connection.log_event(sev_warning, entry, event_editor);
}

// A guard for operations that make sense only with a server: true means that the call has been
// logged and the caller is to stop.
bool zv_connect::refuse_local(const char* operation)
{
    if (!m_database_cache.local_database)
        return false;
    log_warning(QString::fromLatin1(operation) + " called in connection object set for local database.");
    return true;
}

void zv_connect::emit_state()
{
    emit connection_changed(m_state, m_connection_number);
    emit connection_update();
}

// Returns the address of the member itself, so that callers can fill or clear it in place. An
// unknown name gives null. create_table dereferences the result unchecked, so each name in
// k_tables needs its branch here.
QPointer<zv_table>* zv_connect::table_pointer(const QString& name)
{
    if (name == "accounts")
        return &m_accounts;
    if (name == "content_records")
        return &m_content_records;
    if (name == "content_edit")
        return &m_content_edit;
    if (name == "usergroups")
        return &m_usergroups;
    if (name == "users")
        return &m_users;
    return nullptr;
}

// The database list's tag for the record's address. A plain host name or IPv4 address keeps its
// readable form (full stops as underscores); anything else is written in hexadecimal behind a
// marker that no plain form can produce, so two addresses never share a folder.
QString zv_connect::address_tag() const
{
    const QString raw = address();
    if (raw.isEmpty())
        return QString();
    // Only ASCII letters, digits, full stops and hyphens count as plain. An underscore does not,
    // because "a.b" already becomes "a_b"; the address "a_b" is written as "zvaddr:615f62"
    // instead.
    bool plain = true;
    for (const QChar c : raw) {
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != '.' && c != '-') {
            plain = false;
            break;
        }
    }
    if (plain)
        return QString(raw).replace('.', '_');
    return "zvaddr:" + QString::fromLatin1(raw.toUtf8().toHex());
}

// Settles the folder once; later calls return at the first test. A record without an address
// leaves it empty, and callers have to check for that.
void zv_connect::get_database_path()
{
    if (!m_database_cache.db_folder.isEmpty())
        return;
    const QString tag = address_tag();
    if (tag.isEmpty())
        return;
    QString folder = m_db_list.get_string(tag);
    // The name from the list becomes part of a path, so it is used only if it is a single plain
    // file name. Otherwise a new one is generated and the list is saved at once, so that the next
    // start finds the same folder for this address.
    if (!is_single_name(folder)) {
        folder = m_db_list.generate_unique_id("db");
        m_db_list.set(tag, folder);
        zv_string(m_encrypt.encrypt_string(m_db_list.m_text))
            .save_file(m_database_cache.data_folder + zv_protocol::db_list_file);
    }
    // Ends in a slash because file and table names are appended to it directly.
    m_database_cache.db_folder = m_database_cache.data_folder + folder + "/";

    zv_string ids;
    ids.load_file(m_database_cache.db_folder + zv_protocol::id_list_file);
    // Without saved lists there is nothing to restore, and the lists in memory stay as they are.
    if (ids.is_empty())
        return;
    const zv_string lists(m_encrypt.decrypt_to_string(ids.m_text.toUtf8()));
    m_database_cache.changed_object_zvid_list = lists.get_clean_list("changed_object_zvid_list", ",");
    m_database_cache.changed_object_list =
        lists.get_clean_list("changed_object_list", zv_protocol::object_splitter);
}

// Opens one table, or all five with "all", which calls this method again for each name. A table
// that is already open is left alone, and a name not in the list does nothing.
void zv_connect::create_table(QString table)
{
    get_database_path();
    if (table == "all") {
        for (const s_table_kind& kind : k_tables)
            create_table(kind.name);
        return;
    }
    // Without a chosen folder the tables would land in the working folder.
    if (m_database_cache.db_folder.isEmpty())
        return;
    for (const s_table_kind& kind : k_tables) {
        if (table != kind.name)
            continue;
        QPointer<zv_table>* pointer = table_pointer(table);
        // The QPointer turns null by itself when its table is deleted, so such a table is created
        // afresh here.
        if (!*pointer) {
            *pointer = new zv_table(this, m_database_cache.db_folder + table, kind.rows_per_block,
                                    kind.prefix, enc_cipher, true);
            // A file the table could not read stays beside it under a new name; the user hears which.
            const QStringList aside = (*pointer)->set_aside_files();
            if (!aside.isEmpty())
                emit warning_message(name() + " - " + text("table_kept_aside_warning") + aside.join(", "));
        }
        return;
    }
}

// The member is cleared as soon as the close has been asked for, so the connection no longer
// reaches the table although the object lives on until its writing is done.
void zv_connect::remove_table(QString name)
{
    if (name == "all") {
        for (const s_table_kind& kind : k_tables)
            remove_table(kind.name);
        return;
    }
    QPointer<zv_table>* pointer = table_pointer(name);
    // Covers both an unknown name and a table that was never opened.
    if (!pointer || !*pointer)
        return;
    // Written and synced as at a close without holding up the event loop; the table goes once done.
    (*pointer)->close_later();
    *pointer = nullptr;
}

// Subfolders are removed only once empty, so hidden files and deeper folders keep theirs.
void zv_connect::empty_subfolders(const QString& parent)
{
    // Only files inside the direct subfolders go. Files lying in the parent itself are not touched
    // here: clear_cache collects those of zvcontent separately, while those of styles stay.
    const QDir dir(parent);
    for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QDir inner(dir.filePath(sub));
        for (const QString& file : inner.entryList(QDir::Files))
            inner.remove(file);
        // rmdir refuses a folder that still holds something, which is what spares the hidden files
        // and deeper folders.
        dir.rmdir(sub);
    }
}

// Empties the cached values in memory first, then the files on disk. The database folder's path is
// kept, so tables can be opened there again, and the table folders themselves remain, just without
// their visible files.
void zv_connect::clear_cache()
{
    s_database_cache& cache = m_database_cache;
    cache.cache = zv_string();
    cache.changed_object_list.clear();
    cache.changed_object_zvid_list.clear();
    cache.db_settings = zv_string();
    const QString folder = cache.db_folder;
    // With an empty path the names below would be relative and the deletions would hit the working
    // folder.
    if (folder.isEmpty())
        return;

    // A table still open on a folder would write its rows back after the files went.
    for (const s_table_kind& kind : k_tables)
        zv_table::release_folder(folder + kind.name);
    QStringList doomed = {folder + "cache.zvc", folder + "cache.txt", folder + "db.zveset",
                          folder + "db.zvset"};
    empty_subfolders(folder + "styles/");
    empty_subfolders(folder + "zvcontent/");
    for (const char* sub :
         {"accounts", "content_edit", "content_records", "usergroups", "users", "results", "zvcontent"}) {
        // The paths are gathered before anything is deleted, so table files and the fixed cache
        // files go through the same loop at the end.
        const QDir dir(folder + sub);
        for (const QString& file : dir.entryList(QDir::Files))
            doomed << dir.filePath(file);
    }
    // The fixed names were added without looking whether they exist, so that is checked here.
    for (const QString& path : doomed)
        if (QFileInfo::exists(path))
            QFile::remove(path);
}
