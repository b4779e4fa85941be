// Keeping the local tables in step with the station: sync-log positions, the package reader,
// held changes and their release, and the style folders that arrive with the settings record.
#include "zv_connect.h"

#include "zv_connect_protocol.h"

#include <QDir>
#include <QFile>

#include <array>
#include <cstdio>
#include <cstring>

namespace {

constexpr int k_max_sync_logs = 500;
constexpr int k_max_chunks = 10000;
constexpr int k_max_items = 10000;
constexpr int k_max_tags = 500;
constexpr int k_max_missing_chunks = 200;
constexpr int k_release_window = 199;
constexpr int k_max_style_files = 20000;

const QStringList k_table_names = {"accounts", "content_records", "content_edit", "usergroups", "users"};

// A log number a station may send: anything outside is refused, so that sums of two stay in range.
bool log_number_in_range(qint64 number)
{
    return number >= 0 && number <= zv_protocol::max_log_number;
}

// Base64 read as QByteArray::fromBase64 reads it by default (whatever is outside the alphabet, padding
// and line breaks too, is skipped), straight from the text: four characters at a time where they are
// all of the alphabet.
QByteArray from_base64(const QChar* in, int size)
{
    static const std::array<signed char, 256> values = []() {
        std::array<signed char, 256> table{};
        table.fill(-1);
        const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i)
            table[size_t(static_cast<unsigned char>(alphabet[i]))] = static_cast<signed char>(i);
        return table;
    }();
    const auto value = [&](int i) { return in[i].unicode() < 256 ? int(values[in[i].unicode()]) : -1; };
    QByteArray out(int(qint64(size) * 3 / 4) + 3, Qt::Uninitialized);
    auto* begin = reinterpret_cast<unsigned char*>(out.data());
    unsigned char* at = begin;
    uint buffer = 0;
    int bits = 0;
    int i = 0;
    while (i < size) {
        if (bits == 0 && i + 4 <= size) {
            const int a = value(i), b = value(i + 1), c = value(i + 2), d = value(i + 3);
            if ((a | b | c | d) >= 0) {
                const uint group = uint(a) << 18 | uint(b) << 12 | uint(c) << 6 | uint(d);
                at[0] = static_cast<unsigned char>(group >> 16);
                at[1] = static_cast<unsigned char>(group >> 8);
                at[2] = static_cast<unsigned char>(group);
                at += 3;
                i += 4;
                continue;
            }
        }
        const int v = value(i++);
        if (v < 0)
            continue;
        buffer = buffer << 6 | uint(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            *at++ = static_cast<unsigned char>(buffer >> bits);
            buffer &= (1u << bits) - 1;
        }
    }
    out.resize(int(at - begin));
    return out;
}

// Cut at the first zero byte.
void cut_at_zero(QByteArray& bytes)
{
    const void* zero = std::memchr(bytes.constData(), 0, size_t(bytes.size()));
    if (zero)
        bytes.truncate(int(static_cast<const char*>(zero) - bytes.constData()));
}

bool is_ascii(const QByteArray& bytes)
{
    const auto* at = reinterpret_cast<const unsigned char*>(bytes.constData());
    unsigned char seen = 0;
    for (int i = 0, size = bytes.size(); i < size; ++i)
        seen |= at[i];
    return seen < 0x80;
}

// A stored position: -1 (nothing applied) or a log number.
qint64 checked_position(qint64 number)
{
    return number == -1 || log_number_in_range(number) ? number : -2;
}

// The place in the queue of the first item held for the change numbered `log_num`; -1 when none is.
int queued_index(const s_sync_state& state, qint64 log_num)
{
    for (int i = 0; i < state.queue.size(); ++i)
        if (state.queue.at(i).log_num == log_num)
            return i;
    return -1;
}

} // namespace

QList<s_sync_state> zv_connect::get_sync_state(QString cache_text)
{
    const zv_string text(cache_text);
    QList<s_sync_state> states;
    long long position = 0;
    for (int examined = 0; examined < k_max_sync_logs; ++examined) {
        const zv_string element(text.get_from_list(position, "sync_log"));
        if (element.is_empty())
            break;
        const QString db_name = element.get_string("db_name");
        const QString table_name = element.get_string("table_name");
        bool known = false;
        for (const s_sync_state& state : qAsConst(states))
            known = known || (state.db_name == db_name && state.table_name == table_name);
        if (known)
            continue;
        s_sync_state state;
        state.max = checked_position(element.get_int("max", -1));
        if (state.max == -2) {
            // A damaged or hostile position starts the table again from the beginning.
            log_warning("A sync position out of range was ignored for " + table_name.left(40));
            state.max = -1;
        }
        state.min = element.get_int("min", 0);
        state.table_name = table_name;
        state.db_name = db_name;
        states << state;
    }
    return states;
}

QString zv_connect::write_sync_state(QList<s_sync_state> states)
{
    QString text;
    for (const s_sync_state& state : qAsConst(states)) {
        text += "<sync_log>\n<db_name>" + state.db_name + "</db_name>\n<table_name>" + state.table_name +
                "</table_name>\n<max>" + QString::number(state.max) + "</max>\n<min>" +
                QString::number(state.min) + "</min>\n</sync_log>\n";
    }
    // The mark never goes back within a log-on: a wall clock moved back (by hand, a time service) would
    // make the next log-on take the copy as older than the station's oldest change and download it all.
    const qint64 now = zv_clock::now_ms();
    QDateTime mark = QDateTime::currentDateTime();
    if (m_sync_mark.isValid()) {
        const QDateTime carried = m_sync_mark.addMSecs(now - m_sync_mark_at);
        if (carried > mark)
            mark = carried;
    }
    m_sync_mark = mark;
    m_sync_mark_at = now;
    text += "<last_sync>" + mark.toString("yyyyMMddhhmmss") + "</last_sync>\n";
    return text;
}

bool zv_connect::store_sync_state()
{
    m_database_cache.cache = zv_string(write_sync_state(m_database_cache.sync_states));
    m_database_cache.cache.set("copy_user", m_user_details.get_string("zvid"));
    // The folder is made by the first table opened; a whole download writes its files first.
    if (m_database_cache.db_folder.isEmpty() || !QDir().mkpath(m_database_cache.db_folder))
        return false;
    return zv_string(m_encrypt.encrypt_string(m_database_cache.cache.m_text))
        .save_file(m_database_cache.db_folder + zv_protocol::cache_file);
}

int zv_connect::find_sync_state(QString db_name, QString table_name)
{
    QList<s_sync_state>& states = m_database_cache.sync_states;
    for (int i = 0; i < states.size(); ++i)
        if (states.at(i).table_name == table_name && states.at(i).db_name == db_name)
            return i;
    s_sync_state state;
    state.db_name = db_name;
    state.table_name = table_name;
    states << state;
    return states.size() - 1;
}

void zv_connect::reset_sync_position(QString table_name, QString sync_position)
{
    QList<s_sync_state>& states = m_database_cache.sync_states;
    for (int i = states.size() - 1; i >= 0; --i)
        if (states.at(i).table_name == table_name)
            states.removeAt(i);
    for (const s_sync_state& parsed : get_sync_state(sync_position)) {
        bool merged = false;
        for (s_sync_state& state : states) {
            if (state.db_name == parsed.db_name && state.table_name == parsed.table_name) {
                state.max = parsed.max;
                state.min = parsed.min;
                merged = true;
                break;
            }
        }
        if (!merged)
            states << parsed;
    }
    store_sync_state();
}

zv_connect::e_sync_verdict zv_connect::accept_sync_item(int state_index, const zv_string& item,
                                                        const QString& chunk_db, const QString& chunk_type)
{
    s_sync_state& state = m_database_cache.sync_states[state_index];
    if (item.get_string("zvid") == "min") {
        state.min = item.get_int("min", 0);
        return sync_skip;
    }
    if (chunk_type != "settings" && !k_table_names.contains(chunk_type))
        return sync_skip;
    const qint64 log_num = item.get_int("log_num", -1);
    if (!log_number_in_range(log_num)) {
        log_warning("Sync log number out of range refused for " + chunk_type.left(40) + ": " +
                    item.get_string("log_num").left(24));
        return sync_skip;
    }
    if (log_num == state.max + 1)
        return sync_apply;
    // A change sent again at or below the applied position is already in the table.
    if (log_num <= state.max)
        return sync_skip;
    // A gap wider than the release window cannot be closed by asking for the missing numbers; the
    // station is asked to synchronise again from the applied position instead.
    if (log_num - state.max - 1 > k_release_window) {
        m_resync_wanted = true;
        log_warning("Sync log number for " + chunk_type + " at " + chunk_db + " is too far ahead: " +
                    QString::number(log_num) + ", max: " + QString::number(state.max));
        return sync_skip;
    }
    const qint64 now = zv_clock::now_ms();
    s_sync_queue_item held;
    held.log_num = log_num;
    held.chunk = "<zv_chunk><transfer>sync</transfer><zv_db_name>" + state.db_name +
                 "</zv_db_name><sync_type>" + state.table_name + "</sync_type><zv_sync_data>" + item.m_text +
                 "</zv_sync_data></zv_chunk>";
    held.missing = false;
    held.created = now;
    // A change that arrives late fills its own placeholder; a second item for one number would hold
    // back every release after it.
    const int known = queued_index(state, log_num);
    if (known >= 0) {
        s_sync_queue_item& item_held = state.queue[known];
        item_held.chunk = held.chunk;
        item_held.missing = false;
        item_held.request_count = 0;
    } else {
        state.queue << held;
    }
    for (qint64 n = state.max + 1; n < log_num; ++n) {
        if (queued_index(state, n) >= 0)
            continue;
        s_sync_queue_item placeholder;
        placeholder.log_num = n;
        placeholder.missing = true;
        placeholder.created = now;
        state.queue << placeholder;
    }
    log_warning("Sync log number for " + chunk_type + " at " + chunk_db + " is: " + QString::number(log_num) +
                " - it should be equal to this max plus 1: " + QString::number(state.max) + "\n");
    return sync_held;
}

bool zv_connect::process_download_package(QString package)
{
    std::unique_ptr<s_push_work> work = open_package(std::move(package));
    if (!work)
        return false;
    apply_package(*work, -1);
    return finish_package(*work);
}

std::unique_ptr<s_push_work> zv_connect::open_package(QString package)
{
    if (refuse_local("process_download_package"))
        return nullptr;
    return open_decoded(decode_package(std::move(package)));
}

zv_string zv_connect::decode_package(QString package)
{
    QByteArray compressed = from_base64(package.constData(), package.size());
    package.clear();
    QByteArray expanded = qUncompress(compressed);
    compressed.clear();
    cut_at_zero(expanded);
    return zv_string(QString::fromUtf8(expanded));
}

std::unique_ptr<s_push_work> zv_connect::open_decoded(zv_string text)
{
    auto work = std::make_unique<s_push_work>();
    work->text = std::move(text);
    if (work->text.is_empty()) {
        log_warning("process_download_package sent NULL data or data that failed to uncompress.");
        // A refused package counts, or a download would ask for an undecodable one for ever.
        ++m_failed_packs;
        return nullptr;
    }
    get_database_path();
    m_resync_wanted = false;
    return work;
}

bool zv_connect::apply_package(s_push_work& work, int item_budget)
{
    QElapsedTimer clock;
    clock.start();
    work.budget = item_budget;
    work.items_this_slice = 0;
    work.slice_clock = &clock;
    QStringList table_types;
    QStringList data_types;
    QStringList data_list;
    bool finished = false;
    for (;;) {
        if (!work.result || (work.chunk.is_empty() && work.chunks_read >= k_max_chunks)) {
            finished = true;
            break;
        }
        if (work.chunk.is_empty()) {
            if (work.slice_spent())
                break;
            work.chunk = zv_string(work.text.get_from_list(work.position, "zv_chunk"));
            ++work.chunks_read;
            work.item_position = 0;
            work.item_index = 0;
            if (work.chunk.is_empty()) {
                finished = true;
                break;
            }
        }
        const QString transfer = work.chunk.get_string("transfer");
        if (transfer == "table") {
            bool stop = false;
            work.result = apply_table_part(work.chunk, table_types, stop);
            ++work.items_this_slice;
            work.chunk = zv_string();
            if (stop) {
                finished = true;
                break;
            }
        } else if (transfer == "sync") {
            if (apply_sync_chunk(work, data_types, data_list))
                work.chunk = zv_string();
            else if (work.result)
                break; // the slice is spent inside the chunk
        } else {
            log_warning("Transfer type in data download processing not recognized: " + transfer.left(40));
            work.result = false;
            work.chunk = zv_string();
        }
    }
    work.slice_clock = nullptr;

    // Whole tables are announced apart, without entries; the pages read the record changes pairwise.
    for (const QString& table : qAsConst(table_types)) {
        if (!work.announced_tables.contains(table)) {
            work.announced_tables << table;
            emit data_change_signal(QStringList{table}, QStringList());
        }
    }
    // A package that changed nothing still says so once, at its end.
    if (!data_types.isEmpty() || (finished && !work.announced_changes && work.announced_tables.isEmpty())) {
        work.announced_changes = true;
        emit data_change_signal(data_types, data_list);
    }
    return finished;
}

bool zv_connect::finish_package(s_push_work& work)
{
    const bool result = work.result;
    if (!result)
        ++m_failed_packs;
    if (m_resync_wanted) {
        m_resync_wanted = false;
        if (m_display.downloading)
            m_resync_after_download = true;
        else if (m_state == cs_connected)
            start_resync();
    }
    // Changes held back by a failed write, or waiting for one that has now arrived, go next.
    if (!m_releasing)
        release_ready_items();
    return result;
}

bool zv_connect::apply_table_part(const zv_string& chunk, QStringList& table_types, bool& stop)
{
    const QString table = chunk.get_string("table_type");
    if (is_single_name(table) && !table_types.contains(table))
        table_types << table;
    remove_table(table);
    const qint64 number = chunk.get_int("t_num", -10);
    const int t_num = number < INT_MIN || number > INT_MAX ? -10 : int(number);
    if (t_num >= 0)
        return write_table_block(table, t_num, chunk.get_string("table_data"), stop);
    if (t_num == -20) {
        if (!end_whole_table(table)) {
            stop = true;
            return false;
        }
        reset_sync_position(table, chunk.get_string("sync_position"));
        return true;
    }
    if (t_num == -30)
        return apply_settings(chunk.get_string("table_data"));
    log_warning("t_num incorrect in process download package " + QString::number(t_num));
    return false;
}

bool zv_connect::write_table_block(const QString& table, qint64 block, const QString& table_data, bool& stop)
{
    // The name comes from the station and becomes a folder and file name.
    if (!is_single_name(table))
        return true;
    const QString folder = m_database_cache.db_folder + table + "/";
    if (m_database_cache.db_folder.isEmpty() || !QDir().mkpath(folder)) {
        stop = true;
        return false;
    }
    // The table object that still has the folder (waiting for its deletion) writes what it holds first.
    zv_table::release_folder(folder + table);
    QFile::remove(folder + table + "dbhash");
    QFile::remove(folder + table + "dbunused");
    const QString path = folder + table + QString::number(block) + ".zvdb";
    // Written beside the block and renamed over it: a broken write never leaves half a block, and a
    // download of thousands of blocks does not wait for the disk after each one (the station sends
    // the download again when the sync position was not stored).
    const QString part_path = path + ".part";
    QFile file(part_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        log_warning("unable to open file for writing: " + path);
        stop = true;
        return false;
    }
    const QLatin1String marker(zv_protocol::cipher_marker);
    const QStringMatcher marker_matcher(marker);
    const QStringMatcher zvid_matcher(QStringLiteral("<zvid>"));
    const QByteArray marker_bytes(zv_protocol::cipher_marker);
    const QByteArray separator_bytes(zv_protocol::row_separator);
    const QVector<QStringRef> rows = table_data.splitRef(QString::fromLatin1(zv_protocol::row_separator));
    // The decoded rows let the next table on the folder index the block without reading it again (the
    // zvids of rows that came enciphered are read from their fronts).
    QStringList texts;
    texts.reserve(rows.size());
    // The block's bytes made row by row, in one buffer: each row enciphered behind the marker, or kept
    // as it came. Made room for about twice the text (what is beyond ASCII may need more).
    QByteArray bytes;
    bytes.reserve(int(qMin<qint64>(INT_MAX / 2, 2 * qint64(table_data.size()) + 64 * rows.size())));
    QByteArray plain;
    for (int i = 0; i < rows.size(); ++i) {
        const QStringRef& row = rows.at(i);
        if (i > 0)
            bytes += separator_bytes;
        if (marker_matcher.indexIn(row.constData(), row.size()) >= 0) {
            texts << QString();
            bytes += row.toUtf8();
            continue;
        }
        QString text;
        if (zvid_matcher.indexIn(row.constData(), row.size()) < 0) {
            plain = from_base64(row.constData(), row.size());
            cut_at_zero(plain);
            text = QString::fromUtf8(plain);
            // Bytes that are not UTF-8 are enciphered as their decoded text reads; ASCII reads as it is.
            if (!is_ascii(plain))
                plain = text.toUtf8();
        } else {
            text = row.toString();
            plain = row.toUtf8();
        }
        texts << (text.isEmpty() ? QStringLiteral("") : text);
        bytes += marker_bytes;
        m_encrypt.encrypt_array_onto(bytes, plain);
    }
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    if (!written || file.error() != QFileDevice::NoError ||
        std::rename(QFile::encodeName(part_path).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(part_path);
        log_warning("unable to write file: " + path);
        stop = true;
        return false;
    }
    zv_table::remember_downloaded_block(path, bytes, texts, &m_encrypt);
    qint64& last = m_last_block_written[table];
    last = qMax(last, block);
    return true;
}

// A table that came whole ends with its sync position: blocks beyond those it brought belong to the
// copy it replaces (the table may have shrunk) and would be read as part of it.
bool zv_connect::end_whole_table(const QString& table)
{
    const auto written = m_last_block_written.constFind(table);
    if (written == m_last_block_written.cend() || !is_single_name(table) ||
        m_database_cache.db_folder.isEmpty())
        return true;
    const qint64 last = written.value();
    const QString folder = m_database_cache.db_folder + table + "/";
    zv_table::release_folder(folder + table);
    const QDir dir(folder);
    for (const QString& name : dir.entryList({table + "*.zvdb"}, QDir::Files)) {
        const QStringRef digits = name.midRef(table.size(), name.size() - table.size() - 5);
        bool number = false;
        const qint64 block = digits.toLongLong(&number);
        if (!number || block <= last || QString::number(block) != digits)
            continue;
        if (!QFile::remove(dir.filePath(name))) {
            // Kept for the package's next try: its position is stored only once the old blocks are gone.
            log_warning("unable to remove an old block of a table downloaded whole: " + dir.filePath(name));
            return false;
        }
    }
    m_last_block_written.remove(table);
    return true;
}

bool zv_connect::apply_settings(const QString& record)
{
    s_database_cache& cache = m_database_cache;
    cache.db_settings = zv_string(record);
    check_for_style_update();
    const bool saved = !cache.db_folder.isEmpty() && QDir().mkpath(cache.db_folder) &&
                       zv_string(m_encrypt.encrypt_string(cache.db_settings.m_text))
                           .save_file(cache.db_folder + zv_protocol::settings_file);
    cache.db_name = cache.db_settings.get_own_string("db_name");
    cache.service_name = cache.db_settings.get_own_string("service_name");
    return saved;
}

void zv_connect::add_changed_object(const QString& zvid, const QString& record)
{
    s_database_cache& cache = m_database_cache;
    if (cache.changed_object_zvid_list.contains(zvid))
        return;
    cache.changed_object_zvid_list.prepend(zvid);
    cache.changed_object_list.prepend(record);
    while (cache.changed_object_zvid_list.size() > zv_protocol::changed_objects_kept) {
        cache.changed_object_zvid_list.removeLast();
        cache.changed_object_list.removeLast();
    }
}

bool zv_connect::apply_sync_chunk(s_push_work& work, QStringList& data_types, QStringList& data_list)
{
    const zv_string& chunk = work.chunk;
    const QString table_name = chunk.get_string("sync_type");
    const QString db_name = chunk.get_string("zv_db_name");
    const int index = find_sync_state(db_name, table_name);
    const bool is_table = k_table_names.contains(table_name);
    const bool is_settings = table_name == "settings";
    bool result = true;
    bool chunk_done = true;

    long long& position = work.item_position;
    // A change that cannot be stored waits in the queue with every later one of the chunk.
    const auto hold_rest = [&](int i, const QString& failed) {
        const s_sync_state& state = m_database_cache.sync_states.at(index);
        hold_sync_item(index, failed, zv_string(failed).get_int("log_num", -1));
        for (int j = i + 1; j < k_max_items; ++j) {
            const QString later = chunk.get_from_list(position, "zv_sync_data");
            if (later.isEmpty())
                break;
            const qint64 later_num = zv_string(later).get_int("log_num", -1);
            if (log_number_in_range(later_num) && later_num > state.max)
                hold_sync_item(index, later, later_num);
        }
    };
    for (int& i = work.item_index; i < k_max_items; ++i) {
        if (work.slice_spent()) {
            chunk_done = false;
            break;
        }
        ++work.items_this_slice;
        const QString item_text = chunk.get_from_list(position, "zv_sync_data");
        if (item_text.isEmpty())
            break;
        const zv_string item(item_text);
        const QString zvid = item.get_string("zvid");
        if (zvid.isEmpty())
            continue;
        if (accept_sync_item(index, item, db_name, table_name) != sync_apply)
            continue;

        zv_table* table = nullptr;
        zv_string record;
        if (is_table) {
            // A table released by a whole-table part of this download is opened again from its
            // new blocks, so the change is stored and not lost.
            create_table(table_name);
            table = *table_pointer(table_name);
            if (!table) {
                result = false;
                hold_rest(i, item_text);
                break;
            }
            record = zv_string(table->get_record(zvid));
        } else if (is_settings) {
            record = m_database_cache.db_settings;
        }

        s_sync_state& state = m_database_cache.sync_states[index];
        const qint64 log_num = item.get_int("log_num", -1);
        if (record.m_text.length() <= 40 && !item_text.contains("<tag>create</tag>")) {
            state.max = log_num;
            continue;
        }
        const zv_string tags_changed(item.get_string("tags_changed"));
        const zv_string data_changed(item.get_string("data_changed"));
        bool deletion = false;
        long long tag_position = 0;
        for (int t = 0; t < k_max_tags; ++t) {
            const QString tag = tags_changed.get_from_list(tag_position, "tag");
            if (tag.isEmpty())
                break;
            if (tag == "create") {
                record = data_changed;
                break;
            }
            if (tag == "delete_record") {
                deletion = true;
                break;
            }
            record.set(tag, data_changed.get_string(tag));
        }

        bool stored = true;
        if (table) {
            if (deletion)
                stored = table->delete_record(zvid);
            else
                stored = !table->amend_record(record.m_text).isEmpty();
        } else if (is_settings && !deletion) {
            stored = apply_settings(record.m_text);
        }
        if (!stored) {
            // The position stays before this change; it and the rest of the chunk wait in the
            // queue and are tried again with the next package.
            result = false;
            log_warning("A change from the station could not be stored in " + table_name + ": " +
                        zvid.left(60));
            if (!m_write_failure_shown) {
                m_write_failure_shown = true;
                emit warning_message(name() + " - " + text("table_write_failed_warning") + address());
            }
            hold_rest(i, item_text);
            break;
        }
        m_write_failure_shown = false;
        state.max = log_num;
        data_types << table_name;
        data_list << item_text;

        if (table_name == "users" && m_user_details.get_string("zvid") == zvid &&
            record.get_int("status", 1) != 1) {
            emit warning_message(name() + " - " + text("status_changed_warning") + " " + address());
            ++m_account_changes;
            change_state(cs_disconnected);
        }
        if (!deletion && !is_settings)
            add_changed_object(zvid, record.m_text);
    }
    if (!store_sync_state())
        result = false;
    if (!result)
        work.result = false;
    return chunk_done;
}

void zv_connect::hold_sync_item(int state_index, const QString& item_text, qint64 log_num)
{
    s_sync_state& state = m_database_cache.sync_states[state_index];
    const QString chunk = "<zv_chunk><transfer>sync</transfer><zv_db_name>" + state.db_name +
                          "</zv_db_name><sync_type>" + state.table_name + "</sync_type><zv_sync_data>" +
                          item_text + "</zv_sync_data></zv_chunk>";
    const int known = queued_index(state, log_num);
    if (known >= 0) {
        s_sync_queue_item& held = state.queue[known];
        held.chunk = chunk;
        held.missing = false;
        return;
    }
    s_sync_queue_item held;
    held.log_num = log_num;
    held.chunk = chunk;
    held.created = zv_clock::now_ms();
    state.queue << held;
}

// Hands the held changes that follow each table's position on to the package reader; they leave
// their queue only once stored.
void zv_connect::release_ready_items()
{
    drop_applied_items();
    QString release;
    for (const s_sync_state& state : qAsConst(m_database_cache.sync_states)) {
        for (qint64 n = state.max + 1; n <= state.max + k_release_window; ++n) {
            const int index = queued_index(state, n);
            if (index < 0 || state.queue.at(index).missing)
                break;
            release += state.queue.at(index).chunk;
        }
    }
    if (release.isEmpty())
        return;
    m_releasing = true;
    process_download_package(encode_package(release));
    m_releasing = false;
    drop_applied_items();
}

void zv_connect::drop_applied_items()
{
    for (s_sync_state& state : m_database_cache.sync_states)
        for (int i = state.queue.size() - 1; i >= 0; --i)
            if (state.queue.at(i).log_num <= state.max)
                state.queue.removeAt(i);
}

QString zv_connect::encode_package(const QString& text)
{
    return QString::fromLatin1(qCompress(text.toUtf8(), 1).toBase64());
}

void zv_connect::fail_download(QString log_text, QString shown_text)
{
    if (refuse_local("fail_download"))
        return;
    m_display.downloading = false;
    m_display.status_text = text("download_failed_label");
    emit_state();
    emit time_out_pulse(0);
    m_progress_text = m_display.status_text;
    emit text_pulse(m_progress_text);
    log_warning(log_text);
    emit warning_message(shown_text);
    change_state(cs_disconnected);
}

void zv_connect::request_missing_sync_data()
{
    QString lists;
    for (s_sync_state& state : m_database_cache.sync_states) {
        QStringList numbers;
        for (s_sync_queue_item& item : state.queue) {
            if (!item.missing)
                continue;
            numbers << QString::number(item.log_num);
            ++item.request_count;
        }
        if (numbers.isEmpty())
            continue;
        lists += "<miss_list><table_name>" + state.table_name + "</table_name><zv_db_name>" + state.db_name +
                 "</zv_db_name><missing>" + numbers.join(",") + "</missing></miss_list>";
    }
    if (!lists.isEmpty())
        send("<cmd>missing_sync_data</cmd>" + lists, zv_protocol::request_timeout);
}

void zv_connect::release_held_items(zv_string reply)
{
    QList<s_sync_state>& states = m_database_cache.sync_states;
    long long position = 0;
    for (int i = 0; i < k_max_missing_chunks; ++i) {
        const QString content = reply.get_from_list(position, "zv_chunk");
        if (content.isEmpty())
            break;
        const zv_string element(content);
        const QString db_name = element.get_string("zv_db_name");
        const QString table_name = element.get_string("sync_type");
        const qint64 log_num = element.get_int("log_num", 0);
        for (s_sync_state& state : states) {
            if (state.db_name != db_name || state.table_name != table_name)
                continue;
            const int index = queued_index(state, log_num);
            if (index >= 0) {
                s_sync_queue_item& item = state.queue[index];
                item.chunk = "<zv_chunk>" + content + "</zv_chunk>";
                item.missing = false;
                item.request_count = 0;
            }
            break;
        }
    }

    QString release;
    for (const s_sync_state& state : qAsConst(states)) {
        for (qint64 n = state.max + 1; n <= state.max + k_release_window; ++n) {
            const int index = queued_index(state, n);
            if (index < 0)
                continue;
            if (state.queue.at(index).missing)
                break;
            release += state.queue.at(index).chunk;
        }
    }
    if (release.isEmpty()) {
        // Nothing can be released yet; an empty package would only count as a refused one.
        log_warning("process_download_package sent NULL data or data that failed to uncompress.");
        return;
    }
    m_releasing = true;
    process_download_package(encode_package(release));
    m_releasing = false;
    drop_applied_items();
}

void zv_connect::check_for_style_update()
{
    s_database_cache& cache = m_database_cache;
    const zv_string pack(cache.db_settings.get_from_list("zv_update_style"));
    if (pack.is_empty() || cache.db_folder.isEmpty())
        return;
    const QString styles = cache.db_folder + "styles/";
    empty_subfolders(styles);
    // Folder and file names come from the station: each must stay one name inside "styles/".
    for (const QString& folder : pack.get_gap_list("zv_folders", "<zvfolder>"))
        if (is_single_name(folder))
            QDir().mkpath(styles + folder);
    long long position = 0;
    for (int i = 0; i < k_max_style_files; ++i) {
        const QString element = pack.get_from_list(position, "zvf");
        if (element.isEmpty())
            break;
        const zv_string file_record(element);
        const QString folder = file_record.get_string("zv_fldr");
        const QString file_name = file_record.get_string("zv_nme");
        if (!is_single_name(folder) || !is_single_name(file_name))
            continue;
        const QString path = styles + folder + "/" + file_name;
        QFile::remove(path);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            continue;
        file.write(QByteArray::fromBase64(file_record.get_bytes("zv_fdata")));
        file.close();
    }
}
