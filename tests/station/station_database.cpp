#include "station_database.h"

#include "station_download.h"
#include "station_protocol.h"
#include "station_reach.h"
#include "zv_encrypt.h"
#include "zv_string.h"

#include <QStringMatcher>
#include <QUuid>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

using namespace station_protocol;

namespace {

const QString settings_zvid = QStringLiteral("settings");
// The client takes at most 10000 items a chunk; smaller chunks keep packages even.
constexpr int items_per_chunk = 500;
// A whole table's blocks are made in slices of this many, each by one helper thread.
constexpr int blocks_per_slice = 20;
// Names no record: a change beyond a viewer's reach travels under it with only its log number.
const QString out_of_reach_zvid = QStringLiteral("zv_out_of_reach");
// No request may make the station walk more than this many log numbers.
constexpr int missing_numbers_cap = 1000;
constexpr int object_check_cap = 100;

QString fixture_zvid(const char* prefix, int number)
{
    return QString::fromLatin1(prefix) + "-00000000-0000-4000-8000-" +
           QString::number(number).rightJustified(12, '0');
}

QString new_zvid(const char* prefix)
{
    return QString::fromLatin1(prefix) + "-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

station_database::station_database(QString db_name, zv_encrypt* cipher)
    : m_db_name(std::move(db_name)), m_cipher(cipher)
{
    station_table settings;
    settings.name = settings_table;
    settings.rows_per_block = 1;
    m_tables.insert(settings.name, settings);
    m_table_order << settings.name;
    for (const table_shape& shape : tables) {
        station_table table;
        table.name = QString::fromLatin1(shape.name);
        table.rows_per_block = shape.rows_per_block;
        m_tables.insert(table.name, table);
        m_table_order << table.name;
    }
    put_record(settings_table,
               element("zvid", settings_zvid) + element("db_name", m_db_name) +
                   element("service_name", "Stand-in station") +
                   element("organisation_name", "Stand-in test organisation") + element("time_zone", "UTC") +
                   element("date_format", "dd/MM/yyyy") + element("session_time_out", "1800") +
                   element("minimum_password_length", "8") + element("results_retention_days", "3650") +
                   element("support_email", "support@localhost") +
                   // What the home page reads: date patterns, type titles, rights and panels.
                   element("date_format_long_no_day", "d MMMM yyyy hh:mm") +
                   element("date_format_time_only", "hh:mm") + element("can_force_finish", "4") +
                   element("guest_title", "Guest") + element("user_title", "Candidate") +
                   element("tutor_title", "Tutor") + element("learning_manager_title", "Learning manager") +
                   element("database_manager_title", "Database manager") +
                   element("super_user_title", "Super user") + element("show_live_button", "2") +
                   element("show_status_button", "2") + element("db_type", "1") +
                   element("server_version_number", "4.4.000"));
}

QString station_database::settings() const
{
    return record(settings_table, settings_zvid);
}

void station_database::load_fixtures()
{
    auto account = [&](int number, const QString& name, int status, int logged_on_limit) {
        put_record("accounts", element("zvid", fixture_zvid("ac", number)) + element("name", name) +
                                   element("expiry", "20991231") + element("maximum_users", "1000") +
                                   element("maximum_logged_on_users", QString::number(logged_on_limit)) +
                                   element("result_credits", "100000") +
                                   element("status", QString::number(status)));
    };
    account(1, "Active account", 1, 100);
    account(2, "Inactive account", 0, 100);
    account(3, "Small account", 1, 1);

    auto user = [&](int number, const QString& username, int type, int status, int account_number) {
        put_record("users", element("zvid", fixture_zvid("u", number)) + element("username", username) +
                                element("password", username + "-pass") + element("first_name", username) +
                                element("last_name", "Fixture") +
                                element("account_id", fixture_zvid("ac", account_number)) +
                                element("studentno", "S" + QString::number(number)) +
                                element("status", QString::number(status)) +
                                element("user_type", QString::number(type)));
    };
    user(1, "candidate", 1, 1, 1);
    user(2, "tutor", 2, 1, 1);
    user(3, "manager", 3, 1, 1);
    user(4, "dbmanager", 4, 1, 1);
    user(5, "super", 5, 1, 1);
    user(6, "inactive", 4, 0, 1);
    user(7, "closed", 4, 1, 2);
    user(8, "small1", 4, 1, 3);
    user(9, "small2", 4, 1, 3);

    put_record("usergroups", element("zvid", fixture_zvid("ug", 1)) + element("name", "Fixture group") +
                                 element("description", "Every fixture user") +
                                 element("account_id", "<a>" + fixture_zvid("ac", 1) + "</a>") +
                                 element("status", "1"));
    put_record("content_records", element("zvid", fixture_zvid("c", 1)) + element("name", "Fixture content") +
                                      element("description", "A content record of the stand-in station") +
                                      element("account_id", fixture_zvid("ac", 1)) + element("c_type", "1") +
                                      element("status", "1") + element("current_version", "1") +
                                      element("cuid", "fx") +
                                      element("screen_list", fixture_zvid("screen", 1)) +
                                      element("options_and_buttons", element("screen_size", "800x600")));
    put_record(
        "content_edit",
        element("zvid", fixture_zvid("screen", 1)) + element("content_id", fixture_zvid("c", 1)) +
            element("status", "1") + element("screen_type", "1") + element("screen_id", "Screen 1") +
            element("object_list", element("zv_object_1", element("otype", "1") + element("zvml", "Hello"))));
    for (const fixture_hook& hook : qAsConst(fixture_hooks()))
        hook(*this);
}

QList<station_database::fixture_hook>& station_database::fixture_hooks()
{
    static QList<fixture_hook> hooks;
    return hooks;
}

station_fixtures::station_fixtures(station_database::fixture_hook hook)
{
    station_database::fixture_hooks().append(std::move(hook));
}

const station_table* station_database::table(const QString& name) const
{
    auto found = m_tables.constFind(name);
    return found == m_tables.constEnd() ? nullptr : &found.value();
}

station_table* station_database::writable_table(const QString& name)
{
    auto found = m_tables.find(name);
    return found == m_tables.end() ? nullptr : &found.value();
}

QString station_database::record(const QString& table_name, const QString& zvid) const
{
    const station_table* table = this->table(table_name);
    if (!table)
        return {};
    const int row = table->row_of.value(zvid, -1);
    return row < 0 ? QString() : table->rows.at(row);
}

QString station_folded_user_name(const QString& name)
{
    return name.simplified().toLower().remove(QLatin1Char(' '));
}

QString station_folded_password(const QString& password)
{
    return zv_string::folded_password(password);
}

bool station_password_matches(const QString& given, const QString& stored)
{
    const QString folded = station_folded_password(given);
    // A record stored unfolded (before every blank was folded away, or by an older client or another
    // tool: capitals, a no-break space) is folded alike, so it opens with the password typed as it was
    // set, in one comparison: a log-on is never tried twice.
    return !folded.isEmpty() && (stored == folded || station_folded_password(stored) == folded);
}

QString station_database::user_by_username(const QString& username) const
{
    const QString folded = station_folded_user_name(username);
    if (folded.isEmpty())
        return {};
    const station_table* users = table("users");
    for (const QString& row : users->rows)
        if (!row.isEmpty() && station_folded_user_name(zv_string(row).get_string("username")) == folded)
            return row;
    return {};
}

station_change station_database::log_change(station_table& table, station_change change)
{
    change.log_num = ++table.max;
    if (table.log.isEmpty())
        table.min = change.log_num;
    table.log.append(change);
    return change;
}

station_change station_database::put_record(const QString& table_name, const QString& record)
{
    station_table* table = writable_table(table_name);
    const QString zvid = zv_string(record).get_string("zvid");
    if (!table || zvid.isEmpty())
        return {};
    return store(*table, zvid, record);
}

station_change station_database::store(station_table& table, const QString& zvid, const QString& record)
{
    station_change change;
    auto row = table.row_of.constFind(zvid);
    if (row != table.row_of.constEnd()) {
        change.before = table.rows.at(row.value());
        table.rows[row.value()] = record;
    } else {
        table.row_of.insert(zvid, table.rows.size());
        table.rows.append(record);
    }
    static const QStringList create_tags{QStringLiteral("create")};
    change.zvid = zvid;
    change.tags = create_tags;
    change.data = record;
    change.after = record;
    return log_change(table, change);
}

station_change station_database::change_fields(const QString& table_name, const QString& zvid,
                                               const QStringList& pairs)
{
    station_table* table = writable_table(table_name);
    if (!table || !table->row_of.contains(zvid) || pairs.size() < 2 || pairs.size() % 2 != 0)
        return {};
    zv_string stored(table->rows.at(table->row_of.value(zvid)));
    station_change change;
    change.zvid = zvid;
    change.before = stored.m_text;
    // Dotted keys address nested tags, in the record and in the pushed values alike.
    zv_string data;
    for (int i = 0; i + 1 < pairs.size(); i += 2) {
        stored.set(pairs.at(i), pairs.at(i + 1));
        change.tags << pairs.at(i);
        if (pairs.at(i).contains(QLatin1Char('.')))
            data.set(pairs.at(i), pairs.at(i + 1));
        else
            data.m_text += element(pairs.at(i), pairs.at(i + 1));
    }
    change.data = data.m_text;
    table->rows[table->row_of.value(zvid)] = stored.m_text;
    change.after = stored.m_text;
    return log_change(*table, change);
}

station_change station_database::remove_record(const QString& table_name, const QString& zvid)
{
    station_table* table = writable_table(table_name);
    if (!table || !table->row_of.contains(zvid))
        return {};
    station_change change;
    change.before = table->rows.at(table->row_of.value(zvid));
    table->rows[table->row_of.take(zvid)].clear();
    change.zvid = zvid;
    change.tags = QStringList{"delete_record"};
    return log_change(*table, change);
}

QList<station_change> station_database::generate_users(int count, const QString& account_id)
{
    QList<station_change> changes;
    station_table& users = *writable_table("users");
    const QString group = "<g>" + fixture_zvid("ug", 1) + "</g>";
    for (int i = 0; i < count; ++i) {
        // Built in place: large test tables are made of these, so each record costs few allocations.
        const QString number = QString::number(users.rows.size());
        const QString zvid = new_zvid("u");
        QString record;
        record.reserve(400);
        auto add = [&record](QLatin1String key, const QString& value) {
            record.append('<').append(key).append('>').append(value).append("</").append(key).append('>');
        };
        add(QLatin1String("zvid"), zvid);
        add(QLatin1String("username"), "gen" + number);
        add(QLatin1String("password"), "gen" + number + "-pass");
        add(QLatin1String("first_name"), "First" + number);
        add(QLatin1String("middle_name"), QStringLiteral("M"));
        add(QLatin1String("last_name"), "Generated" + number);
        add(QLatin1String("account_id"), account_id);
        add(QLatin1String("studentno"), "G" + number);
        add(QLatin1String("status"), QStringLiteral("1"));
        add(QLatin1String("user_type"), QStringLiteral("1"));
        add(QLatin1String("user_groups"), group);
        add(QLatin1String("email_results_to"), "gen" + number + "@localhost");
        changes << store(users, zvid, record);
    }
    return changes;
}

void station_database::purge_log(const QString& table_name)
{
    station_table* table = writable_table(table_name);
    if (!table)
        return;
    table->log.clear();
    table->min = table->max + 1;
}

QString station_database::stored_row(const QString& record, int row, station_row_form form) const
{
    if (record.isEmpty())
        return {};
    station_row_form chosen = form;
    if (form == station_row_form::mixed)
        chosen = row % 3 == 0 ? station_row_form::plain
                              : (row % 3 == 1 ? station_row_form::base64 : station_row_form::cipher);
    // A plain row never holds the separator (typed text may): such a record goes as Base64.
    static const QStringMatcher separator(row_separator);
    if (chosen == station_row_form::plain && separator.indexIn(record) >= 0)
        chosen = station_row_form::base64;
    switch (chosen) {
    case station_row_form::base64:
        return QString::fromLatin1(record.toUtf8().toBase64());
    case station_row_form::cipher:
        return cipher_marker + m_cipher->encrypt_string(record);
    default:
        return record;
    }
}

QString station_database::sync_position(const station_table& table) const
{
    return "<sync_log>" + element("db_name", m_db_name) + element("table_name", table.name) +
           element("max", QString::number(table.max)) + element("min", QString::number(table.min)) +
           "</sync_log>";
}

QString station_database::block_chunk(const station_table& table, const QString& head, int block,
                                      station_row_form form, const station_viewer* viewer) const
{
    QStringList lines;
    const int first = block * table.rows_per_block;
    const int end = qMin(int(table.rows.size()), first + table.rows_per_block);
    for (int row = first; row < end; ++row) {
        QString record = table.rows.at(row);
        // A record beyond the viewer's reach leaves a free row, so the blocks keep their shape.
        if (viewer && !record.isEmpty())
            record = station_in_reach(*viewer, table.name, record)
                         ? station_without_secrets(table.name, record)
                         : QString();
        lines << stored_row(record, row, form);
    }
    // Made in one buffer: the rows are most of it.
    qsizetype size = head.size() + 64 + row_separator.size() * lines.size();
    for (const QString& line : qAsConst(lines))
        size += line.size();
    QString chunk;
    chunk.reserve(int(size));
    chunk.append(head).append(element("t_num", QString::number(block))).append(QLatin1String("<table_data>"));
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            chunk.append(row_separator);
        chunk.append(lines.at(i));
    }
    return chunk.append(QLatin1String("</table_data></zv_chunk>"));
}

void station_database::table_chunks(const station_table& table, station_row_form form,
                                    const station_viewer* viewer, station_packer& packer) const
{
    const QString head = "<zv_chunk>" + element("transfer", "table") + element("table_type", table.name);
    if (table.name == settings_table) {
        packer.put(head + element("t_num", "-30") + element("table_data", settings()) + "</zv_chunk>");
    } else {
        // An empty table still sends one block, so that the client's copy is emptied too.
        const int blocks =
            qMax(1, int((table.rows.size() + table.rows_per_block - 1) / table.rows_per_block));
        // A few helper threads make slices of blocks (the reach checks and the row forms); the blocks go
        // on to the packer in order as their slices are done. Each block reads only the table, the
        // viewer and the cipher's default keys.
        const int slices = (blocks + blocks_per_slice - 1) / blocks_per_slice;
        QVector<QStringList> made(slices);
        QVector<bool> ready(slices, false);
        std::mutex mutex;
        std::condition_variable slice_done;
        std::atomic<int> next_slice{0};
        const auto make_slices = [&]() {
            for (int slice = next_slice++; slice < slices; slice = next_slice++) {
                QStringList chunks;
                for (int block = slice * blocks_per_slice;
                     block < qMin(blocks, (slice + 1) * blocks_per_slice); ++block)
                    chunks << block_chunk(table, head, block, form, viewer);
                {
                    const std::lock_guard<std::mutex> lock(mutex);
                    made[slice] = std::move(chunks);
                    ready[slice] = true;
                }
                slice_done.notify_all();
            }
        };
        std::vector<std::thread> helpers;
        const int helper_count = qMin(slices, qBound(1, int(std::thread::hardware_concurrency()) / 2, 4));
        for (int helper = 0; slices > 1 && helper < helper_count; ++helper)
            helpers.emplace_back(make_slices);
        if (helpers.empty())
            make_slices();
        for (int slice = 0; slice < slices; ++slice) {
            QStringList chunks;
            {
                std::unique_lock<std::mutex> lock(mutex);
                slice_done.wait(lock, [&]() { return ready.at(slice); });
                chunks = std::exchange(made[slice], QStringList());
            }
            for (const QString& chunk : chunks)
                packer.put(chunk);
        }
        for (std::thread& helper : helpers)
            helper.join();
    }
    packer.put(head + element("t_num", "-20") + element("sync_position", sync_position(table)) +
               "</zv_chunk>");
}

QString station_database::change_item(const station_change& change)
{
    QString tags;
    for (const QString& tag : change.tags)
        tags += element("tag", tag);
    return "<zv_sync_data>" + element("zvid", change.zvid) +
           element("log_num", QString::number(change.log_num)) + element("tags_changed", tags) +
           element("data_changed", change.data) + "</zv_sync_data>";
}

QString station_database::change_item_for(const station_table& table, const station_change& change,
                                          const station_viewer* viewer) const
{
    if (!viewer || (table.name != "users" && table.name != "accounts" && table.name != "usergroups"))
        return change_item(change);
    // Reach is judged on the record before and after the change: a record that enters the viewer's
    // reach arrives whole as a creation, one that leaves it as a deletion.
    const bool was_in = !change.before.isEmpty() && station_in_reach(*viewer, table.name, change.before);
    const bool now_in = !change.after.isEmpty() && station_in_reach(*viewer, table.name, change.after);
    if (!was_in && !now_in) {
        station_change hidden;
        hidden.log_num = change.log_num;
        hidden.zvid = out_of_reach_zvid;
        return change_item(hidden);
    }
    station_change shown;
    shown.log_num = change.log_num;
    shown.zvid = change.zvid;
    if (!now_in) {
        shown.tags = QStringList{QStringLiteral("delete_record")};
    } else if (!was_in) {
        shown.tags = QStringList{QStringLiteral("create")};
        shown.data = station_without_secrets(table.name, change.after);
    } else {
        shown.tags = change.tags;
        shown.tags.removeAll("password");
        shown.data = station_without_secrets(table.name, change.data);
    }
    return change_item(shown);
}

QString station_database::sync_chunk(const station_table& table, const QVector<station_change>& items,
                                     int from, int count, const station_viewer* viewer) const
{
    QString chunk = "<zv_chunk>" + element("transfer", "sync") + element("zv_db_name", m_db_name) +
                    element("sync_type", table.name);
    for (int i = from; i < from + count; ++i)
        chunk += change_item_for(table, items.at(i), viewer);
    return chunk + "</zv_chunk>";
}

station_packer::station_packer(int pack_bytes)
    : m_pack_bytes(pack_bytes), m_download(std::make_shared<station_download>())
{}

void station_packer::put(const QString& chunk)
{
    if (!m_current.isEmpty() && m_current.size() + chunk.size() > m_pack_bytes)
        m_download->add(std::exchange(m_current, QString()));
    // A package's room is made once: growing it chunk by chunk copied each package several times.
    if (m_current.isEmpty())
        m_current.reserve(qMax(m_pack_bytes, int(chunk.size())));
    m_current += chunk;
}

std::shared_ptr<station_download> station_packer::finish()
{
    if (!m_current.isEmpty())
        m_download->add(std::exchange(m_current, QString()));
    m_download->finish();
    return m_download;
}

std::shared_ptr<station_download> station_database::whole_download(bool with_content_edit, int pack_bytes,
                                                                   station_row_form form,
                                                                   const station_viewer* viewer) const
{
    station_packer packer(pack_bytes);
    for (const QString& name : m_table_order)
        if (with_content_edit || name != "content_edit")
            table_chunks(m_tables.value(name), form, viewer, packer);
    return packer.finish();
}

std::shared_ptr<station_download> station_database::sync_download(const zv_string& editor_sync_data,
                                                                  bool with_content_edit, int pack_bytes,
                                                                  station_row_form form,
                                                                  const station_viewer* viewer) const
{
    // The client's position per table, as its sync-log records give it; the first record counts.
    QHash<QString, qint64> client_max;
    long long position = 0;
    for (int examined = 0; examined < 500; ++examined) {
        const zv_string log(editor_sync_data.get_from_list(position, "sync_log"));
        if (log.is_empty())
            break;
        const QString table_name = log.get_string("table_name");
        if (log.get_string("db_name") == m_db_name && !client_max.contains(table_name))
            client_max.insert(table_name, log.get_int("max", -1));
    }

    station_packer packer(pack_bytes);
    for (const QString& name : m_table_order) {
        if (!with_content_edit && name == "content_edit")
            continue;
        const station_table& table = m_tables.value(name);
        const qint64 known = client_max.value(name, -2);
        // A table the client does not know, or whose changes since are no longer kept, goes whole.
        if (known == -2 || known > table.max || known < table.min - 1) {
            table_chunks(table, form, viewer, packer);
            continue;
        }
        const int from = int(known + 1 - table.min);
        for (int i = from; i < table.log.size(); i += items_per_chunk)
            packer.put(
                sync_chunk(table, table.log, i, qMin(items_per_chunk, int(table.log.size()) - i), viewer));
    }
    return packer.finish();
}

QString station_database::change_package(const QString& table_name, const QList<station_change>& changes,
                                         const station_viewer* viewer) const
{
    const station_table* table = this->table(table_name);
    if (!table || changes.isEmpty())
        return {};
    // The client reads at most 10000 items of a chunk, so many changes travel in several chunks.
    const QVector<station_change> items = changes.toVector();
    QString text;
    for (int i = 0; i < items.size(); i += items_per_chunk)
        text += sync_chunk(*table, items, i, qMin(items_per_chunk, int(items.size()) - i), viewer);
    return encode_package(text);
}

QString station_database::missing_chunks(const zv_string& request, const station_viewer* viewer) const
{
    QString chunks;
    int numbers = 0;
    long long position = 0;
    while (numbers < missing_numbers_cap) {
        const zv_string list(request.get_from_list(position, "miss_list"));
        if (list.is_empty())
            break;
        const station_table* table = this->table(list.get_string("table_name"));
        if (!table || list.get_string("zv_db_name") != m_db_name)
            continue;
        for (const QString& number_text : list.get_clean_list("missing", ",")) {
            if (++numbers > missing_numbers_cap)
                break;
            bool ok = false;
            const qint64 number = number_text.toLongLong(&ok);
            if (!ok || number < table->min || number > table->max)
                continue;
            const station_change& change = table->log.at(int(number - table->min));
            chunks += "<zv_chunk>" + element("transfer", "sync") + element("zv_db_name", m_db_name) +
                      element("sync_type", table->name) + element("log_num", QString::number(number)) +
                      change_item_for(*table, change, viewer) + "</zv_chunk>";
        }
    }
    return chunks;
}

QString station_database::object_check_reply(const QString& obs_to_check, const station_viewer* viewer) const
{
    const zv_string obs(obs_to_check);
    QString reply;
    long long position = 0;
    for (int examined = 0; examined < object_check_cap; ++examined) {
        const zv_string ob(obs.get_from_list(position, "ob"));
        if (ob.is_empty())
            break;
        const QString kind = ob.get_string("t");
        const QString zvid = ob.get_string("zvid");
        QString table_name;
        for (const table_shape& shape : tables)
            if (kind == QLatin1String(shape.kind_letter))
                table_name = QString::fromLatin1(shape.name);
        // The viewer hears only of records within its reach, and never of a password.
        const QString kept = record(table_name, zvid);
        if (kept.isEmpty() || (viewer && !station_in_reach(*viewer, table_name, kept)))
            continue;
        const QString stored = station_without_secrets(table_name, kept);
        bool same = ob.get_string("size") == QString::number(stored.size()) &&
                    ob.get_string("total") == key_check_number(stored, check_keys(kind));
        if (kind == "s")
            same = same && ob.get_string("s_total") == element_check_number(stored, screen_object_keys());
        if (!same)
            reply += "<ob>" + element("t", kind) + element("zvid", zvid) + "</ob>" + element(zvid, stored);
    }
    return reply;
}

QString station_database::encode_package(const QString& text)
{
    return QString::fromLatin1(qCompress(text.toUtf8(), 1).toBase64());
}

QString station_database::decode_package(const QString& package)
{
    const QByteArray bytes = qUncompress(QByteArray::fromBase64(package.toLatin1()));
    const int zero = bytes.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
}
