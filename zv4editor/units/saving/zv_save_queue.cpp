#include "zv_save_queue.h"

#include "zv_string.h"
#include "zv_table.h"
#include "zv_table_files.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr quint32 entry_magic = 0x7a765131; // "zvQ1"
constexpr int digest_size = 16;
// Past this many entries beyond the changes they hold, the file is written afresh.
constexpr int compaction_slack = 1000;
constexpr int default_sync_ms = 500;
constexpr int default_retry_ms = 2000;
int g_sync_ms = default_sync_ms;
int g_retry_ms = default_retry_ms;

QByteArray entry_payload(int op, const QString& zvid, const QString& tag, const QString& value)
{
    QByteArray payload;
    QDataStream stream(&payload, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_15);
    stream << entry_magic << qint32(op) << zvid << tag << value;
    return payload + QCryptographicHash::hash(payload, QCryptographicHash::Md5);
}

std::function<void()>& file_operation_hook()
{
    static std::function<void()> hook;
    return hook;
}

void after_file_operation()
{
    if (file_operation_hook())
        file_operation_hook()();
}

} // namespace

void zv_save_queue::set_file_operation_hook(std::function<void()> hook)
{
    file_operation_hook() = std::move(hook);
}

void zv_save_queue::set_file_timing(int sync_ms, int retry_ms)
{
    g_sync_ms = sync_ms > 0 ? sync_ms : default_sync_ms;
    g_retry_ms = retry_ms > 0 ? retry_ms : default_retry_ms;
}

zv_save_queue::zv_save_queue(const QString& page_key, const QString& command, const QString& element,
                             QObject* parent)
    : QObject(parent), m_page_key(page_key), m_command(command), m_element(element)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(default_time_out_ms);
    connect(&m_timer, &QTimer::timeout, this, &zv_save_queue::time_out);
    m_sync_timer.setSingleShot(true);
    connect(&m_sync_timer, &QTimer::timeout, this, &zv_save_queue::sync_file);
    m_retry_timer.setSingleShot(true);
    connect(&m_retry_timer, &QTimer::timeout, this, &zv_save_queue::retry_file);
}

zv_save_queue::~zv_save_queue()
{
    sync_file();
    close_file();
}

bool zv_save_queue::ensure_cipher()
{
    if (!m_cipher_ready) {
        m_cipher.initialize();
        m_cipher_ready = !m_cipher.m_not_initialised;
    }
    return m_cipher_ready;
}

// ---- Binding -------------------------------------------------------------------------------------

QList<s_change> zv_save_queue::open(const QString& database_folder, const QString& user_zvid)
{
    sync_file();
    close_file();
    m_file_failing = false;
    m_file_records.clear();
    m_retry_timer.stop();
    forget_rounds();
    m_on_disk.clear();
    m_entries = 0;
    m_folder = database_folder;
    m_user = user_zvid;
    m_path.clear();
    QList<s_change> offered;
    if (!m_kept.isEmpty() && m_kept_folder == database_folder && m_kept_user == user_zvid)
        offered = m_kept;
    m_kept.clear();
    if (database_folder.isEmpty())
        return offered;

    // The user's identifier comes from the station: only its digest goes into the file name.
    const QByteArray digest =
        QCryptographicHash::hash(user_zvid.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    m_path = QDir(database_folder)
                 .filePath(QStringLiteral("unsent_") + m_page_key + QLatin1Char('_') +
                           QString::fromLatin1(digest) + QStringLiteral(".zvq"));
    load_file();
    // What the file holds is the whole of what is unconfirmed, what memory kept included.
    QList<s_change> from_disk;
    for (auto record = m_on_disk.cbegin(); record != m_on_disk.cend(); ++record)
        for (auto tag = record.value().cbegin(); tag != record.value().cend(); ++tag)
            queue_change(from_disk, record.key(), tag.key(), tag.value());
    merge_into(from_disk, offered);
    m_queued = from_disk;
    m_unconfirmed_valid = false;
    for (const s_change& change : qAsConst(from_disk))
        for (const QString& tag : change_tags(change))
            if (m_on_disk.value(change.zvid).value(tag) != change.change_data.get_string(tag) ||
                !m_on_disk.value(change.zvid).contains(tag))
                write_entry(op_set, change.zvid, tag, change.change_data.get_string(tag));
    return from_disk;
}

void zv_save_queue::keep()
{
    QList<s_change> kept = m_in_flight;
    merge_into(kept, m_queued);
    m_kept = kept;
    m_kept_folder = m_folder;
    m_kept_user = m_user;
    forget_rounds();
    sync_file();
    close_file();
    m_file_failing = false;
    m_file_records.clear();
    m_retry_timer.stop();
    m_on_disk.clear();
    m_path.clear();
    m_folder.clear();
    m_user.clear();
}

void zv_save_queue::forget_rounds()
{
    m_timer.stop();
    m_queued.clear();
    m_in_flight.clear();
    m_unconfirmed_valid = false;
    m_refused.clear();
    m_alone.clear();
    m_round_total = 0;
    m_round_refused.clear();
    m_round_requests = 0;
    m_noted_reason.clear();
    m_sent.clear();
    m_secret_waiting.clear();
}

// ---- Queueing -------------------------------------------------------------------------------------

void zv_save_queue::queue(const QString& zvid, const QString& tag, const QString& value)
{
    write_entry(op_set, zvid, tag, value);
    queue_change(m_queued, zvid, tag, value);
    m_unconfirmed_valid = false;
    m_refused.remove(zvid);
}

bool zv_save_queue::stored_is_stale(const QString& zvid, const QString& tag, const QString& stored) const
{
    const auto record = m_sent.constFind(zvid);
    return record != m_sent.cend() && record->contains(tag) && record->value(tag) != stored;
}

void zv_save_queue::note_sent(const QList<s_change>& changes)
{
    for (const s_change& change : changes)
        for (const QString& tag : change_tags(change))
            m_sent[change.zvid].insert(tag, change.change_data.get_string(tag));
}

void zv_save_queue::set_back(const QString& zvid, const QString& tag, const QString& stored)
{
    if (stored_is_stale(zvid, tag, stored)) {
        queue(zvid, tag, stored);
        return;
    }
    unqueue(zvid, tag);
}

void zv_save_queue::unqueue(const QString& zvid, const QString& tag)
{
    const int index = find_change(m_queued, zvid);
    if (index < 0 || !change_tags(m_queued.at(index)).contains(tag))
        return;
    unqueue_change(m_queued, zvid, tag);
    m_unconfirmed_valid = false;
    const int sent = find_change(m_in_flight, zvid);
    if (sent >= 0 && change_tags(m_in_flight.at(sent)).contains(tag))
        write_entry(op_set, zvid, tag, m_in_flight.at(sent).change_data.get_string(tag));
    else
        write_entry(op_drop, zvid, tag, QString());
    if (find_change(m_queued, zvid) < 0)
        m_refused.remove(zvid);
}

void zv_save_queue::drop_queued()
{
    const QList<s_change> dropped = m_queued;
    for (const s_change& change : dropped)
        for (const QString& tag : change_tags(change))
            unqueue(change.zvid, tag);
    m_refused.clear();
    m_alone.clear();
}

void zv_save_queue::drop_record(const QString& zvid)
{
    const int index = find_change(m_queued, zvid);
    const int sent = find_change(m_in_flight, zvid);
    // One entry for the whole record: a kill leaves it queued as it was or not at all.
    if (m_on_disk.contains(zvid))
        write_entry(op_drop_record, zvid, QString(), QString());
    if (index >= 0)
        m_queued.removeAt(index);
    if (sent >= 0)
        m_in_flight.removeAt(sent);
    m_unconfirmed_valid = false;
    m_refused.remove(zvid);
    for (QStringList& group : m_alone)
        group.removeAll(zvid);
    m_sent.remove(zvid);
}

void zv_save_queue::prune(const std::function<bool(const QString&, const QString&, QString&)>& stored)
{
    const QList<s_change> queued = m_queued;
    for (const s_change& change : queued) {
        for (const QString& tag : change_tags(change)) {
            QString value;
            if (!stored(change.zvid, tag, value) || value != change.change_data.get_string(tag))
                continue;
            if (stored_is_stale(change.zvid, tag, value))
                continue;
            unqueue(change.zvid, tag);
        }
    }
}

void zv_save_queue::prune(zv_table* table)
{
    if (!table)
        return;
    prune([table](const QString& zvid, const QString& tag, QString& value) {
        const QString record = table->get_record(zvid);
        if (record.isEmpty())
            return false;
        value = zv_string(record).get_string(tag);
        return true;
    });
}

const QList<s_change>& zv_save_queue::unconfirmed() const
{
    if (!m_unconfirmed_valid) {
        m_unconfirmed = m_in_flight;
        merge_into(m_unconfirmed, m_queued);
        m_unconfirmed_valid = true;
    }
    return m_unconfirmed;
}

void zv_save_queue::merge_into(QList<s_change>& queue, const QList<s_change>& changes) const
{
    for (const s_change& change : changes)
        for (const QString& tag : change_tags(change))
            queue_change(queue, change.zvid, tag, change.change_data.get_string(tag), change.s_name);
}

// ---- Sending --------------------------------------------------------------------------------------

void zv_save_queue::requeue_in_flight()
{
    if (m_in_flight.isEmpty())
        return;
    m_timer.stop();
    QList<s_change> back = m_in_flight;
    merge_into(back, m_queued);
    m_queued = back;
    m_in_flight.clear();
    m_unconfirmed_valid = false;
}

bool zv_save_queue::send()
{
    requeue_in_flight();
    if (!m_alone.isEmpty())
        return send_next_alone();
    QList<s_change> sending;
    for (const s_change& change : qAsConst(m_queued))
        if (!m_refused.contains(change.zvid))
            sending << change;
    if (sending.isEmpty())
        return false;
    QList<s_change> held;
    for (const s_change& change : qAsConst(m_queued))
        if (m_refused.contains(change.zvid))
            held << change;
    m_queued = held;
    send_changes(sending);
    return true;
}

void zv_save_queue::send_changes(const QList<s_change>& changes)
{
    const QString command = change_command(m_command, m_element, changes);
    m_in_flight = changes;
    for (const QString& tag : qAsConst(m_secret_tags))
        for (const s_change& change : changes)
            unqueue_change(m_in_flight, change.zvid, tag);
    m_secret_waiting.clear();
    for (const s_change& change : changes)
        if (find_change(m_in_flight, change.zvid) < 0)
            m_secret_waiting.insert(change.zvid);
    m_unconfirmed_valid = false;
    note_sent(m_in_flight);
    if (!m_in_flight.isEmpty())
        m_timer.start();
    // A personal database answers within this call: nothing of this object is read after it.
    emit send_signal(command, m_timer.interval());
}

bool zv_save_queue::send_next_alone()
{
    while (!m_alone.isEmpty()) {
        const QStringList group = m_alone.takeFirst();
        QList<s_change> sending;
        for (const QString& zvid : group) {
            const int index = find_change(m_queued, zvid);
            if (index >= 0 && !m_refused.contains(zvid))
                sending << m_queued.takeAt(index);
        }
        if (sending.isEmpty())
            continue;
        ++m_round_requests;
        send_changes(sending);
        return true;
    }
    return false;
}

void zv_save_queue::fed(const QString& zvid)
{
    if (!m_secret_waiting.remove(zvid) || !m_secret_waiting.isEmpty() || !m_in_flight.isEmpty())
        return;
    if (!send_next_alone())
        emit confirmed_signal();
}

void zv_save_queue::confirm(const QString& zvid, const QString& tag, const QString& value)
{
    // The file forgets the tag only when the feed brings the newest value the user set.
    const auto record = m_on_disk.constFind(zvid);
    if (record != m_on_disk.cend() && record->contains(tag) && record->value(tag) == value)
        write_entry(op_confirm, zvid, tag, value);
    // Whatever the feed brings, the stored value is the station's from now on.
    auto sent = m_sent.find(zvid);
    if (sent != m_sent.end()) {
        sent->remove(tag);
        if (sent->isEmpty())
            m_sent.erase(sent);
    }
    const int index = find_change(m_in_flight, zvid);
    if (index < 0)
        return;
    const s_change& change = m_in_flight.at(index);
    if (!change_tags(change).contains(tag) || change.change_data.get_string(tag) != value)
        return;
    unqueue_change(m_in_flight, zvid, tag);
    m_unconfirmed_valid = false;
    if (!m_in_flight.isEmpty())
        return;
    m_timer.stop();
    m_secret_waiting.clear();
    if (send_next_alone())
        return;
    // What was refused is not saved: the round's question says so, not the saved message.
    if (!m_round_refused.isEmpty()) {
        end_refusal_round();
        return;
    }
    m_round_total = 0;
    emit confirmed_signal();
}

void zv_save_queue::note_refusal_reason(const QString& reason)
{
    m_noted_reason = reason;
}

QString zv_save_queue::take_refusal_reason()
{
    QString reason;
    reason.swap(m_noted_reason);
    return reason;
}

void zv_save_queue::end_refusal_round()
{
    QStringList held;
    for (const QString& zvid : qAsConst(m_round_refused))
        if (m_refused.contains(zvid))
            held << zvid;
    const int total = m_round_total;
    m_round_total = 0;
    m_round_refused.clear();
    if (!held.isEmpty())
        emit refused_batch_signal(held, qMax(total, held.size()));
}

void zv_save_queue::refuse(const QString& given)
{
    const QString reason = given.isEmpty() ? take_refusal_reason() : given;
    m_noted_reason.clear();
    m_secret_waiting.clear();
    if (m_in_flight.isEmpty()) {
        // Nothing of the queue's was refused: the words are not lost.
        if (!reason.isEmpty())
            emit message_signal(reason);
        return;
    }
    const QList<s_change> refused = m_in_flight;
    // A refused save stored nothing: the stored values are the station's.
    for (const s_change& change : refused)
        for (const QString& tag : change_tags(change))
            if (m_sent.contains(change.zvid))
                m_sent[change.zvid].remove(tag);
    // A record edited again since it was sent has been corrected already.
    const bool edited_since = refused.size() == 1 && find_change(m_queued, refused.first().zvid) >= 0;
    requeue_in_flight();
    if (edited_since) {
        emit returned_signal(false);
        if (m_alone.isEmpty())
            end_refusal_round();
        return;
    }
    if (refused.size() == 1) {
        const QString zvid = refused.first().zvid;
        m_refused.insert(zvid, reason);
        if (m_round_total == 0)
            m_round_total = 1;
        m_round_refused << zvid;
        emit refused_signal(zvid, reason);
        emit returned_signal(false);
        if (!send_next_alone())
            end_refusal_round();
        return;
    }
    // A group refused within a round is a part of the round's save.
    if (m_round_total == 0) {
        m_round_total = refused.size();
        m_round_refused.clear();
        m_alone.clear();
        m_round_requests = 0;
    }
    if (m_round_requests >= max_round_requests) {
        for (const s_change& change : refused) {
            m_refused.insert(change.zvid, reason);
            m_round_refused << change.zvid;
            emit refused_signal(change.zvid, reason);
        }
        emit returned_signal(false);
        if (!send_next_alone())
            end_refusal_round();
        return;
    }
    QStringList first;
    QStringList second;
    for (int i = 0; i < refused.size(); ++i)
        (i < refused.size() / 2 ? first : second) << refused.at(i).zvid;
    m_alone.prepend(second);
    m_alone.prepend(first);
    emit returned_signal(false);
    send_next_alone();
}

void zv_save_queue::time_out()
{
    if (m_in_flight.isEmpty())
        return;
    requeue_in_flight();
    m_alone.clear();
    emit returned_signal(true);
    end_refusal_round();
}

// ---- The file -------------------------------------------------------------------------------------

void zv_save_queue::apply_entry(e_op op, const QString& zvid, const QString& tag, const QString& value)
{
    switch (op) {
    case op_set: {
        // The file holds each value as the user last set it, so that the feed's value confirms it and a
        // later run replays nothing stale: a part set inside a value on file is set in that value too,
        // and a whole value set over parts on file replaces them (it holds them, or their removal).
        QHash<QString, QString>& record = m_on_disk[zvid];
        const QString inner = tag + QLatin1Char('.');
        for (auto held = record.begin(); held != record.end();) {
            if (held.key().startsWith(inner)) {
                held = record.erase(held);
                continue;
            }
            if (tag.startsWith(held.key() + QLatin1Char('.'))) {
                zv_string whole(held.value());
                whole.set(tag.mid(held.key().size() + 1), value);
                held.value() = whole.m_text;
            }
            ++held;
        }
        record.insert(tag, value);
        break;
    }
    case op_confirm: {
        auto record = m_on_disk.find(zvid);
        if (record != m_on_disk.end() && record->value(tag) == value)
            record->remove(tag);
        if (record != m_on_disk.end() && record->isEmpty())
            m_on_disk.erase(record);
        break;
    }
    case op_drop: {
        auto record = m_on_disk.find(zvid);
        if (record != m_on_disk.end())
            record->remove(tag);
        if (record != m_on_disk.end() && record->isEmpty())
            m_on_disk.erase(record);
        break;
    }
    case op_drop_record:
        m_on_disk.remove(zvid);
        break;
    }
}

void zv_save_queue::write_entry(e_op op, const QString& zvid, const QString& tag, const QString& value)
{
    if (m_secret_tags.contains(tag))
        return;
    const bool on_file = m_on_disk.contains(zvid);
    apply_entry(op, zvid, tag, value);
    if (m_path.isEmpty() || !ensure_cipher())
        return;
    if (m_file_failing) {
        forget_on_file(zvid);
        return;
    }
    if (m_on_disk.isEmpty()) {
        // Nothing unconfirmed is left: the file goes.
        m_entries = 0;
        if (!empty_file())
            file_failed(errno, zvid, true, true);
        return;
    }
    int held = 0;
    for (const auto& record : qAsConst(m_on_disk))
        held += record.size();
    int error = 0;
    // A folder that takes no new file still takes entries at the end of this one.
    if (m_entries > 2 * held + compaction_slack && rewrite_file(error))
        return;
    if (m_fd < 0 && !open_for_append(error)) {
        file_failed(error, zvid, on_file);
        return;
    }
    // One write per entry: an entry that was written survives a kill of the program.
    const QByteArray line = m_cipher.encrypt_array(entry_payload(op, zvid, tag, value)) + '\n';
    if (!zv_table_files::write_all(m_fd, line)) {
        file_failed(errno, zvid, on_file);
        return;
    }
    after_file_operation();
    ++m_entries;
    m_unsynced = true;
    sync_soon();
}

bool zv_save_queue::open_for_append(int& error)
{
    // The file is written whole at each open: one that is there now is ours and ends with a whole entry.
    if (QFileInfo::exists(m_path)) {
        m_fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    } else {
        m_fd = zv_table_files::create_file(m_path, O_WRONLY | O_APPEND);
        m_folder_unsynced = true;
    }
    if (m_fd < 0) {
        error = errno;
        return false;
    }
    after_file_operation();
    return true;
}

void zv_save_queue::file_failed(int error, const QString& zvid, bool on_file, bool stale)
{
    const bool first = !m_file_failing;
    m_file_failing = true;
    // A torn entry ends what a later run reads: the file holds what it held before this change.
    m_file_records.clear();
    for (auto record = m_on_disk.cbegin(); record != m_on_disk.cend(); ++record)
        m_file_records.insert(record.key());
    if (!on_file)
        m_file_records.remove(zvid);
    if (stale)
        cut_file();
    else
        forget_on_file(zvid);
    m_retry_timer.start(g_retry_ms);
    if (!first)
        return;
    zv_string().log_event(sev_warning,
                          QStringLiteral("The unsent changes could not be written to their file, ") + m_path +
                              QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)) +
                              QStringLiteral(". They are held in memory until it can be written again."),
                          event_editor);
    emit file_failed_signal(m_folder, error);
}

void zv_save_queue::forget_on_file(const QString& zvid)
{
    if (m_file_records.contains(zvid))
        cut_file();
}

bool zv_save_queue::empty_file()
{
    // Neither needs room on the disk; the file is cut in a folder that no longer takes a removal.
    if (!zv_table_files::remove_file(m_path)) {
        if (errno == ENOENT) {
            close_file();
            return true;
        }
        const int error = errno;
        if (m_fd < 0)
            m_fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (m_fd < 0 || !zv_table_files::truncate_file(m_fd, 0)) {
            close_file();
            errno = error;
            return false;
        }
    }
    close_file();
    after_file_operation();
    m_folder_unsynced = true;
    sync_soon();
    return true;
}

void zv_save_queue::cut_file()
{
    // The file would offer a value that the queue no longer holds at the next log-on: it goes.
    if (empty_file()) {
        m_file_records.clear();
    } else {
        zv_string().log_event(sev_warning,
                              QStringLiteral("The file of unsent changes holds values that are no longer "
                                             "unsent and could not be removed: ") +
                                  m_path,
                              event_editor);
    }
}

void zv_save_queue::retry_file()
{
    if (!m_file_failing || m_path.isEmpty())
        return;
    int error = 0;
    if (!rewrite_file(error)) {
        m_retry_timer.start(g_retry_ms);
        return;
    }
    m_file_failing = false;
    m_file_records.clear();
    zv_string().log_event(sev_info,
                          QStringLiteral("The unsent changes are written to their file again: ") + m_path,
                          event_editor);
    emit file_kept_again_signal();
}

void zv_save_queue::sync_soon()
{
    // When the edits pause, and at the latest a few pauses' time after the first edit not yet synced, so
    // that steady typing is synced too.
    if (!m_unsynced_clock.isValid())
        m_unsynced_clock.start();
    if (m_unsynced_clock.elapsed() > 4 * g_sync_ms)
        sync_file();
    else
        m_sync_timer.start(g_sync_ms);
}

void zv_save_queue::sync_file()
{
    m_sync_timer.stop();
    m_unsynced_clock.invalidate();
    if (m_path.isEmpty())
        return;
    if (m_unsynced && m_fd >= 0 && !zv_table_files::sync_data(m_fd)) {
        // What was written may not be on the disk: the file is written again whole once it can be.
        const int error = errno;
        m_unsynced = false;
        file_failed(error, QString(), true);
        return;
    }
    m_unsynced = false;
    if (m_folder_unsynced && zv_table_files::sync_folder(QFileInfo(m_path).path()))
        m_folder_unsynced = false;
}

void zv_save_queue::load_file()
{
    QFile file(m_path);
    if (!file.exists() || !ensure_cipher() || !file.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    for (const QByteArray& line : lines) {
        if (line.isEmpty())
            continue;
        const QByteArray payload = m_cipher.decrypt_to_array(line);
        // A torn or damaged entry ends what can be trusted.
        if (payload.size() <= digest_size)
            break;
        const QByteArray body = payload.left(payload.size() - digest_size);
        if (QCryptographicHash::hash(body, QCryptographicHash::Md5) != payload.right(digest_size))
            break;
        QDataStream stream(body);
        stream.setVersion(QDataStream::Qt_5_15);
        quint32 magic = 0;
        qint32 op = 0;
        QString zvid;
        QString tag;
        QString value;
        stream >> magic >> op >> zvid >> tag >> value;
        if (stream.status() != QDataStream::Ok || magic != entry_magic || op < op_set || op > op_drop_record)
            break;
        apply_entry(e_op(op), zvid, tag, value);
    }
    int error = 0;
    if (!rewrite_file(error))
        file_failed(error, QString(), true);
}

bool zv_save_queue::rewrite_file(int& error)
{
    close_file();
    m_entries = 0;
    if (m_path.isEmpty() || !ensure_cipher())
        return true;
    if (m_on_disk.isEmpty()) {
        if (empty_file())
            return true;
        error = errno;
        return false;
    }
    QByteArray whole;
    int entries = 0;
    for (auto record = m_on_disk.cbegin(); record != m_on_disk.cend(); ++record)
        for (auto tag = record.value().cbegin(); tag != record.value().cend(); ++tag) {
            whole +=
                m_cipher.encrypt_array(entry_payload(op_set, record.key(), tag.key(), tag.value())) + '\n';
            ++entries;
        }
    // Synced before it takes the old file's place: a power loss leaves the one or the other whole.
    if (!zv_table_files::replace_file(m_path, whole, true)) {
        error = errno;
        return false;
    }
    after_file_operation();
    m_entries = entries;
    m_folder_unsynced = true;
    sync_soon();
    return true;
}

void zv_save_queue::close_file()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}
