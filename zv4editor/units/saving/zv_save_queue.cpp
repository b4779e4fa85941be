#include "zv_save_queue.h"

#include "zv_modal.h"
#include "zv_string.h"
#include "zv_table.h"
#include "zv_table_files.h"
#include "zv_unsent_syncs.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Entries of files written before entries were chained: each checked on its own.
constexpr quint32 entry_magic = 0x7a765131; // "zvQ1"
// Chained entries: each line starts with one of the marks, then the enciphered entry.
constexpr quint32 chained_magic = 0x7a765132; // "zvQ2"
constexpr char live_mark = '*';
constexpr char void_mark = '-';
constexpr int digest_size = 16;
// The user's file and the files of its own that a queue takes while another program holds it.
constexpr int max_files = 9;
const QLatin1String lock_suffix("lock");
// Past this many entries beyond the changes they hold, the file is written afresh.
constexpr int compaction_slack = 1000;
constexpr int default_sync_ms = 500;
constexpr int default_retry_ms = 2000;
int g_sync_ms = default_sync_ms;
int g_retry_ms = default_retry_ms;

// A chained entry's body, and its check: of the check before it and the body.
QByteArray entry_body(int op, const QString& zvid, const QString& tag, const QString& value,
                      const QString* base)
{
    QByteArray body;
    QDataStream stream(&body, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_5_15);
    stream << chained_magic << qint32(op) << zvid << tag << value << qint8(base ? 1 : 0)
           << (base ? *base : QString());
    return body;
}

QByteArray chained_check(const QByteArray& before, const QByteArray& body)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(before);
    hash.addData(body);
    return hash.result();
}

// The files that the queues of this program hold, each by one of them.
QSet<QString>& held_here()
{
    static QSet<QString> paths;
    return paths;
}

// The value of a file's head: no two files start their chains alike.
QString chain_start()
{
    return QString::number(QRandomGenerator::global()->generate64(), 16);
}

// A tag's line holds a value of tag (empty: of any tag) when it is the tag, a part of it or a whole
// that the tag is a part of.
bool holds_tag(const QString& line_tag, const QString& tag)
{
    return tag.isEmpty() || line_tag == tag || line_tag.startsWith(tag + QLatin1Char('.')) ||
           tag.startsWith(line_tag + QLatin1Char('.'));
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

// The errno of an open of path for reading, 0 when it opens or is not there.
int read_refusal(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return 0;
    }
    return errno == ENOENT ? 0 : errno;
}

QString owner_of(const QString& path)
{
    const QFileInfo info(path);
    const QString owner = info.owner();
    return owner.isEmpty() ? QString::number(info.ownerId()) : owner;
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
    connect(&m_sync_timer, &QTimer::timeout, this, &zv_save_queue::start_sync);
    m_retry_timer.setSingleShot(true);
    connect(&m_retry_timer, &QTimer::timeout, this, &zv_save_queue::retry_file);
    // A quit that no window's close passes (the desktop session's end, a quit from elsewhere) writes
    // the file as the close does.
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &zv_save_queue::hold_at_end);
}

zv_save_queue::~zv_save_queue()
{
    // The page may be half gone: nothing of it is heard or called from here.
    blockSignals(true);
    m_attached.reset();
    hold_at_end();
    close_file();
    unlock_file();
}

void zv_save_queue::hold_at_end()
{
    if (m_path.isEmpty())
        return;
    sync_file();
    retry_file();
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
    unlock_file();
    m_file_failing = false;
    m_not_kept.clear();
    m_unsynced_records.clear();
    m_retry_timer.stop();
    forget_rounds();
    m_on_disk.clear();
    m_bases.clear();
    m_offered_bases.clear();
    m_lines.clear();
    m_entries = 0;
    m_end = 0;
    m_check.clear();
    m_folder = database_folder;
    m_user = user_zvid;
    m_path.clear();
    m_unusable.clear();
    QList<s_change> offered;
    if (!m_kept.isEmpty() && m_kept_folder == database_folder && m_kept_user == user_zvid)
        offered = m_kept;
    m_kept.clear();
    m_kept_names.clear();
    if (database_folder.isEmpty())
        return offered;

    // The user's identifier comes from the station: only its digest goes into the file name.
    const QByteArray digest =
        QCryptographicHash::hash(user_zvid.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    QList<QPair<QString, int>> abandoned;
    lock_file(QDir(database_folder)
                  .filePath(QStringLiteral("unsent_") + m_page_key + QLatin1Char('_') +
                            QString::fromLatin1(digest)),
              abandoned);
    const bool appendable = load_file(m_path, true);
    const QHash<QString, QHash<QString, QString>> own_held = m_on_disk;
    for (const auto& other : qAsConst(abandoned))
        load_file(other.first, false);
    m_offered_bases = m_bases;
    // What the file holds is the whole of what is unconfirmed, what memory kept included.
    QList<s_change> from_disk;
    for (auto record = m_on_disk.cbegin(); record != m_on_disk.cend(); ++record)
        for (auto tag = record.value().cbegin(); tag != record.value().cend(); ++tag)
            queue_change(from_disk, record.key(), tag.key(), tag.value());
    merge_into(from_disk, offered);
    m_queued = from_disk;
    m_unconfirmed_valid = false;
    for (const s_change& change : qAsConst(from_disk))
        for (const QString& tag : change_tags(change)) {
            const QString value = change.change_data.get_string(tag);
            const auto record = m_on_disk.constFind(change.zvid);
            if (record == m_on_disk.cend() || !record->contains(tag) || record->value(tag) != value)
                apply_entry(op_set, change.zvid, tag, value);
        }
    // Written whole: this queue's entries go on from a chain of its own.
    int error = 0;
    if (!rewrite_file(error)) {
        if ((error == EACCES || error == EPERM) && appendable && QFileInfo::exists(m_path)) {
            // A folder that takes no new file: the file there takes what it lacks at its end, as it takes
            // every entry after; what it does not take is named as not kept (file_failed).
            zv_string().log_event(
                sev_info,
                QStringLiteral("The folder of the unsent changes cannot be written; they go on "
                               "at the end of their file: ") +
                    m_path,
                event_editor);
            const QHash<QString, QHash<QString, QString>> held = m_on_disk;
            for (auto record = held.cbegin(); record != held.cend(); ++record)
                for (auto tag = record.value().cbegin(); tag != record.value().cend(); ++tag) {
                    const auto own = own_held.constFind(record.key());
                    if (own == own_held.cend() || !own->contains(tag.key()) ||
                        own->value(tag.key()) != tag.value())
                        write_entry(op_set, record.key(), tag.key(), tag.value());
                }
        } else {
            file_failed(error, QString(), QString());
            // Nothing of what memory kept or the other files held is in this file.
            for (auto record = m_on_disk.cbegin(); record != m_on_disk.cend(); ++record)
                m_not_kept.insert(record.key());
        }
    } else {
        for (const auto& other : qAsConst(abandoned))
            zv_table_files::remove_file(other.first);
    }
    for (const auto& other : qAsConst(abandoned))
        ::close(other.second);
    if (m_file_shared)
        emit file_shared_signal(m_path);
    for (const auto& unusable : qAsConst(m_unusable))
        emit file_not_owned_signal(unusable.first, owner_of(unusable.first), unusable.second, m_path);
    return from_disk;
}

void zv_save_queue::keep()
{
    // Kept once already: a second log-off's clearing leaves what the first kept.
    if (m_folder.isEmpty() && m_user.isEmpty() && m_queued.isEmpty() && m_in_flight.isEmpty())
        return;
    const QStringList lost = hold_on_disk();
    if (!lost.isEmpty() && m_attached) {
        const s_save_queue_page& page = *m_attached;
        zv_modal::warning(page.page, zv_saving::question_title(page.spec, page.connection_name),
                          page.spec.get_string(QStringLiteral("unsent_lost_names_warning"))
                              .replace(QStringLiteral("%names"), zv_saving::lost_names(lost)));
    }
    QList<s_change> kept = m_in_flight;
    merge_into(kept, m_queued);
    m_kept = kept;
    m_kept_names.clear();
    for (const s_change& change : qAsConst(m_kept)) {
        const QString name = record_name(change.zvid);
        if (!m_kept_names.contains(name))
            m_kept_names << name;
    }
    m_kept_folder = m_folder;
    m_kept_user = m_user;
    forget_rounds();
    sync_file();
    close_file();
    unlock_file();
    m_file_failing = false;
    m_not_kept.clear();
    m_unsynced_records.clear();
    m_retry_timer.stop();
    m_on_disk.clear();
    m_bases.clear();
    m_offered_bases.clear();
    m_lines.clear();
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
    m_over_stale.clear();
    m_secret_waiting.clear();
}

// ---- Queueing -------------------------------------------------------------------------------------

void zv_save_queue::queue(const QString& zvid, const QString& tag, const QString& value)
{
    // The value the change is made against: one sent and not yet brought by the feed, or the stored one.
    QString base;
    bool has_base = false;
    const auto sent = m_sent.constFind(zvid);
    if (sent != m_sent.cend() && sent->contains(tag)) {
        base = sent->value(tag);
        has_base = true;
    } else if (m_stored) {
        has_base = m_stored(zvid, tag, base);
    }
    write_entry(op_set, zvid, tag, value, has_base ? &base : nullptr);
    m_offered_bases.remove(zvid);
    queue_change(m_queued, zvid, tag, value);
    m_unconfirmed_valid = false;
    m_refused.remove(zvid);
}

void zv_save_queue::queue_over_stale(const QString& zvid, const QString& tag, const QString& value)
{
    queue(zvid, tag, value);
    m_over_stale[zvid].insert(tag);
}

bool zv_save_queue::stored_is_stale(const QString& zvid, const QString& tag, const QString& stored) const
{
    const auto record = m_sent.constFind(zvid);
    return record != m_sent.cend() && record->contains(tag) && record->value(tag) != stored;
}

void zv_save_queue::forget_over_stale(const QString& zvid, const QString& tag)
{
    const auto record = m_over_stale.find(zvid);
    if (record == m_over_stale.end())
        return;
    record->remove(tag);
    if (record->isEmpty())
        m_over_stale.erase(record);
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
    forget_over_stale(zvid, tag);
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
    m_over_stale.remove(zvid);
}

void zv_save_queue::prune(const std::function<bool(const QString&, const QString&, QString&)>& stored)
{
    const QList<s_change> queued = m_queued;
    QStringList conflicts;
    for (const s_change& change : queued) {
        const QHash<QString, QString> bases = m_offered_bases.value(change.zvid);
        for (const QString& tag : change_tags(change)) {
            QString value;
            if (!stored(change.zvid, tag, value))
                continue;
            if (m_offered_bases.contains(change.zvid)) {
                m_offered_bases[change.zvid].remove(tag);
                if (m_offered_bases.value(change.zvid).isEmpty())
                    m_offered_bases.remove(change.zvid);
            }
            if (value != change.change_data.get_string(tag)) {
                // Changed since the edit of an earlier run was made: the user decides, not the queue.
                if (bases.contains(tag) && bases.value(tag) != value && !conflicts.contains(change.zvid))
                    conflicts << change.zvid;
                continue;
            }
            if (stored_is_stale(change.zvid, tag, value) || m_over_stale.value(change.zvid).contains(tag))
                continue;
            unqueue(change.zvid, tag);
        }
    }
    conflicts.erase(std::remove_if(conflicts.begin(), conflicts.end(),
                                   [this](const QString& zvid) { return find_change(m_queued, zvid) < 0; }),
                    conflicts.end());
    if (conflicts.isEmpty())
        return;
    for (const QString& zvid : qAsConst(conflicts))
        m_refused.insert(
            zvid, m_attached ? m_attached->spec.get_string(QStringLiteral("unsent_changed_since_reason"))
                             : QString());
    emit conflict_signal(conflicts);
}

void zv_save_queue::prune(zv_table* table)
{
    if (!table)
        return;
    prune([table](const QString& zvid, const QString& tag, QString& value) {
        return zv_saving::stored_value(table, zvid, tag, value);
    });
}

void zv_save_queue::prune()
{
    if (m_stored)
        prune(m_stored);
}

bool zv_saving::stored_value(zv_table* table, const QString& zvid, const QString& tag, QString& value)
{
    const QString record = table ? table->get_record(zvid) : QString();
    if (record.isEmpty())
        return false;
    value = zv_string(record).get_string(tag);
    return true;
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
    return send_queued([](const QString&) { return true; });
}

bool zv_save_queue::send_records(const QStringList& zvids)
{
    if (!m_alone.isEmpty())
        return false;
    QSet<QString> going(zvids.cbegin(), zvids.cend());
    for (const s_change& change : qAsConst(m_in_flight))
        going.insert(change.zvid);
    requeue_in_flight();
    return send_queued([&going](const QString& zvid) { return going.contains(zvid); });
}

bool zv_save_queue::send_queued(const std::function<bool(const QString&)>& going)
{
    QList<s_change> sending;
    QList<s_change> staying;
    for (const s_change& change : qAsConst(m_queued))
        (!m_refused.contains(change.zvid) && going(change.zvid) ? sending : staying) << change;
    if (sending.isEmpty())
        return false;
    m_queued = staying;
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
    m_sent_clock.start();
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
    forget_over_stale(zvid, tag);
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

void zv_save_queue::apply_entry(e_op op, const QString& zvid, const QString& tag, const QString& value,
                                const QString* base)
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
                m_bases[zvid].remove(held.key());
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
        // A value set again keeps the value its first change was made against unless given another.
        if (base)
            m_bases[zvid].insert(tag, *base);
        break;
    }
    case op_confirm:
    case op_drop: {
        auto record = m_on_disk.find(zvid);
        if (record != m_on_disk.end() && (op == op_drop || record->value(tag) == value)) {
            record->remove(tag);
            if (m_bases.contains(zvid))
                m_bases[zvid].remove(tag);
        }
        if (record != m_on_disk.end() && record->isEmpty()) {
            m_on_disk.erase(record);
            m_bases.remove(zvid);
        }
        break;
    }
    case op_drop_record:
        m_on_disk.remove(zvid);
        m_bases.remove(zvid);
        break;
    case op_head:
        break;
    }
}

QByteArray zv_save_queue::entry_line(e_op op, const QString& zvid, const QString& tag, const QString& value,
                                     QByteArray& check)
{
    const auto base = m_bases.constFind(zvid);
    const bool has_base = op == op_set && base != m_bases.cend() && base->contains(tag);
    const QString base_value = has_base ? base->value(tag) : QString();
    const QByteArray body = entry_body(op, zvid, tag, value, has_base ? &base_value : nullptr);
    check = chained_check(check, body);
    return live_mark + m_cipher.encrypt_array(body + check) + '\n';
}

void zv_save_queue::write_entry(e_op op, const QString& zvid, const QString& tag, const QString& value,
                                const QString* base)
{
    if (m_secret_tags.contains(tag))
        return;
    apply_entry(op, zvid, tag, value, base);
    if (m_path.isEmpty() || !ensure_cipher())
        return;
    // While the file takes no new entries it keeps what it held: a value set since leaves the last one
    // on file as the nearest kept (the typing before it, say), while a value confirmed or dropped since is
    // marked void there, since offering it again would set the record back.
    const QString voided = op == op_drop_record ? QString() : tag;
    const bool stale = op != op_set;
    if (m_file_failing) {
        m_not_kept.insert(zvid);
        if (stale)
            void_on_file(zvid, voided);
        return;
    }
    if (m_on_disk.isEmpty()) {
        // Nothing unconfirmed is left: the file goes.
        if (!empty_file())
            file_failed(errno, zvid, voided, stale);
        return;
    }
    int held = 0;
    for (const auto& record : qAsConst(m_on_disk))
        held += record.size();
    int error = 0;
    // A file with nothing in it yet is written whole, its head with it; so is one with many entries beyond
    // what it holds. A folder that takes no new file still takes entries at the end of the one there (one
    // cut to nothing gets its head first).
    const bool fresh = m_end == 0;
    if (fresh || m_entries > 2 * held + compaction_slack) {
        // A file that held nothing needed is synced at the next pause, like an entry at its end.
        if (rewrite_file(error, !fresh))
            return;
        if (fresh && !QFileInfo::exists(m_path)) {
            file_failed(error, zvid, voided, stale);
            return;
        }
    }
    if (m_fd < 0 && !open_for_append(error)) {
        file_failed(error, zvid, voided, stale);
        return;
    }
    // One write per entry: an entry that was written survives a kill of the program.
    QByteArray check = m_check;
    QByteArray line;
    if (fresh)
        line = entry_line(op_head, QString(), QString(), chain_start(), check);
    const qint64 at = m_end + line.size();
    line += entry_line(op, zvid, tag, value, check);
    if (!zv_table_files::write_all(m_fd, line)) {
        file_failed(errno, zvid, voided, stale);
        return;
    }
    after_file_operation();
    if (op == op_set)
        m_lines[zvid].append({tag, at});
    m_end += line.size();
    m_check = check;
    ++m_entries;
    m_unsynced = true;
    m_unsynced_records.insert(zvid);
    sync_soon();
}

bool zv_save_queue::open_for_append(int& error)
{
    // The file was written whole at the open, and each entry since ends where the next one starts.
    m_fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CLOEXEC);
    if (m_fd < 0 || ::lseek(m_fd, off_t(m_end), SEEK_SET) < 0) {
        error = errno;
        close_file();
        return false;
    }
    after_file_operation();
    return true;
}

void zv_save_queue::file_failed(int error, const QString& zvid, const QString& tag, bool stale)
{
    const bool first = !m_file_failing;
    m_file_failing = true;
    // A torn entry goes: the file ends with its last whole entry and is read to there (cutting needs no
    // room on a full disk).
    if (m_fd >= 0) {
        zv_table_files::truncate_file(m_fd, m_end);
        if (::lseek(m_fd, off_t(m_end), SEEK_SET) < 0)
            close_file();
    }
    if (zvid.isEmpty()) {
        // A failed sync: what was written since the last one may not be on the disk.
        m_not_kept.unite(m_unsynced_records);
    } else {
        m_not_kept.insert(zvid);
        if (stale)
            void_on_file(zvid, tag);
    }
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

void zv_save_queue::void_on_file(const QString& zvid, const QString& tag)
{
    const auto lines = m_lines.find(zvid);
    if (lines == m_lines.end())
        return;
    for (auto line = lines->begin(); line != lines->end();) {
        if (!holds_tag(line->first, tag)) {
            ++line;
            continue;
        }
        // One byte over one already there: a full disk takes it where it overwrites in place. Where it
        // does not, the value is offered again and the check against the stored record guards it.
        int error = 0;
        if ((m_fd >= 0 || open_for_append(error)) && ::lseek(m_fd, off_t(line->second), SEEK_SET) >= 0 &&
            zv_table_files::write_all(m_fd, QByteArray(1, void_mark))) {
            after_file_operation();
            m_unsynced = true;
        }
        if (m_fd >= 0)
            ::lseek(m_fd, off_t(m_end), SEEK_SET);
        line = lines->erase(line);
    }
    if (lines->isEmpty())
        m_lines.erase(lines);
    if (m_unsynced)
        sync_soon();
}

bool zv_save_queue::empty_file()
{
    // Neither needs room on the disk; the file is cut in a folder that no longer takes a removal.
    if (!zv_table_files::remove_file(m_path)) {
        if (errno != ENOENT) {
            const int error = errno;
            if (m_fd < 0)
                m_fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CLOEXEC);
            if (m_fd < 0 || !zv_table_files::truncate_file(m_fd, 0)) {
                close_file();
                errno = error;
                return false;
            }
            after_file_operation();
            m_folder_unsynced = true;
        }
        close_file();
    } else {
        close_file();
        after_file_operation();
        m_folder_unsynced = true;
    }
    ++m_generation;
    m_entries = 0;
    m_end = 0;
    m_check.clear();
    m_lines.clear();
    m_unsynced = false;
    if (m_folder_unsynced)
        sync_soon();
    return true;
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
    m_not_kept.clear();
    m_unsynced_records.clear();
    m_retry_timer.stop();
    zv_string().log_event(sev_info,
                          QStringLiteral("The unsent changes are written to their file again: ") + m_path,
                          event_editor);
    emit file_kept_again_signal();
}

QStringList zv_save_queue::hold_on_disk()
{
    if (m_path.isEmpty())
        return {};
    sync_file();
    // One more try, whatever the retry's timer says: the window is going.
    retry_file();
    if (!m_file_failing)
        return {};
    QStringList names;
    for (const s_change& change : unconfirmed()) {
        if (!m_not_kept.contains(change.zvid) || !m_on_disk.contains(change.zvid))
            continue;
        names << record_name(change.zvid);
    }
    return names;
}

QString zv_save_queue::record_name(const QString& zvid) const
{
    QString name;
    if (m_attached && m_attached->record_name)
        name = m_attached->record_name(zvid);
    else if (m_record_name)
        name = m_record_name(zvid);
    return name.isEmpty() ? zvid : name;
}

void zv_save_queue::sync_soon()
{
    // When the edits pause, and at the latest a few pauses' time after the first edit not yet synced, so
    // that steady typing is synced too.
    if (!m_unsynced_clock.isValid())
        m_unsynced_clock.start();
    if (m_unsynced_clock.elapsed() > 4 * g_sync_ms)
        start_sync();
    else
        m_sync_timer.start(g_sync_ms);
}

int zv_save_queue::sync_descriptor() const
{
    if (m_fd >= 0)
        return ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
    // A file written whole without a sync and not appended to since.
    return ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
}

void zv_save_queue::start_sync()
{
    m_sync_timer.stop();
    m_unsynced_clock.invalidate();
    if (m_path.isEmpty() || (!m_unsynced && !m_folder_unsynced))
        return;
    if (m_sync_job) {
        m_sync_again = true;
        return;
    }
    auto job = std::make_shared<zv_unsent_syncs::s_job>();
    if (m_unsynced)
        job->fd = sync_descriptor();
    if (m_folder_unsynced)
        job->folder = QFileInfo(m_path).path();
    m_unsynced = false;
    m_folder_unsynced = false;
    // The records written from now on wait for the next sync.
    m_syncing_records.swap(m_unsynced_records);
    m_unsynced_records.clear();
    m_sync_generation = m_generation;
    m_sync_job = job;
    zv_unsent_syncs::start(job, this, [this] { end_sync(); });
}

void zv_save_queue::end_sync()
{
    std::shared_ptr<zv_unsent_syncs::s_job> job;
    job.swap(m_sync_job);
    if (!job)
        return;
    job->handled = true;
    zv_table_files::tell_operations(job->operations);
    if (!job->folder.isEmpty() && !job->folder_synced)
        m_folder_unsynced = true;
    // The records written since the sync started stay unsynced; those it covered are safe once it
    // succeeded (while failing they are kept, as a sync on this thread keeps them). A failed sync of a file
    // written whole since is of a file no longer there.
    QSet<QString> covered;
    covered.swap(m_syncing_records);
    const bool failed = job->error != 0 && m_sync_generation == m_generation;
    if (failed || m_file_failing)
        m_unsynced_records.unite(covered);
    if (failed && !m_file_failing)
        file_failed(job->error, QString(), QString());
    if (m_sync_again) {
        m_sync_again = false;
        if (m_unsynced || m_folder_unsynced)
            sync_soon();
    }
}

void zv_save_queue::finish_sync()
{
    if (!m_sync_job)
        return;
    zv_unsent_syncs::wait(*m_sync_job);
    end_sync();
}

void zv_save_queue::sync_file()
{
    finish_sync();
    m_sync_timer.stop();
    m_unsynced_clock.invalidate();
    if (m_path.isEmpty())
        return;
    if (m_unsynced) {
        const int fd = sync_descriptor();
        if (fd >= 0 && !zv_table_files::sync_data(fd)) {
            // What was written may not be on the disk: the file is written again whole once it can be.
            const int error = errno;
            ::close(fd);
            m_unsynced = false;
            if (!m_file_failing)
                file_failed(error, QString(), QString());
            return;
        }
        if (fd >= 0)
            ::close(fd);
    }
    m_unsynced = false;
    if (!m_file_failing)
        m_unsynced_records.clear();
    if (m_folder_unsynced && zv_table_files::sync_folder(QFileInfo(m_path).path()))
        m_folder_unsynced = false;
}

bool zv_save_queue::load_lines(const QByteArray& bytes, bool own)
{
    QByteArray check;
    qint64 at = 0;
    bool chained = false;
    bool first = true;
    while (at < bytes.size()) {
        const int end = bytes.indexOf('\n', int(at));
        // A line without its end is torn.
        if (end < 0)
            break;
        const QByteArray line = bytes.mid(int(at), int(end - at));
        const qint64 start = at;
        at = end + 1;
        if (line.isEmpty())
            continue;
        const char mark = line.at(0);
        if (first)
            chained = mark == live_mark || mark == void_mark;
        first = false;
        if (chained != (mark == live_mark || mark == void_mark))
            break;
        const QByteArray payload = m_cipher.decrypt_to_array(chained ? line.mid(1) : line);
        // A torn, damaged or (chained) out-of-order entry ends what can be trusted.
        if (payload.size() <= digest_size)
            break;
        const QByteArray body = payload.left(payload.size() - digest_size);
        const QByteArray own_check = payload.right(digest_size);
        if ((chained ? chained_check(check, body)
                     : QCryptographicHash::hash(body, QCryptographicHash::Md5)) != own_check)
            break;
        QDataStream stream(body);
        stream.setVersion(QDataStream::Qt_5_15);
        quint32 magic = 0;
        qint32 op = 0;
        QString zvid;
        QString tag;
        QString value;
        qint8 has_base = 0;
        QString base;
        stream >> magic >> op >> zvid >> tag >> value;
        if (chained)
            stream >> has_base >> base;
        if (stream.status() != QDataStream::Ok || magic != (chained ? chained_magic : entry_magic) ||
            op < op_set || op > (chained ? op_head : op_drop_record) ||
            (chained && (op == op_head) != check.isEmpty()))
            break;
        check = own_check;
        if (own) {
            m_end = at;
            m_check = check;
        }
        if (mark == void_mark || op == op_head)
            continue;
        apply_entry(e_op(op), zvid, tag, value, has_base ? &base : nullptr);
        if (own && chained && op == op_set)
            m_lines[zvid].append({tag, start});
    }
    return chained;
}

bool zv_save_queue::load_file(const QString& path, bool own)
{
    QFile file(path);
    if (!file.exists() || !ensure_cipher() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    file.close();
    // The old file's lines, to mark void while it cannot be written whole; an unchained one marks none.
    const bool chained = load_lines(bytes, own);
    if (!chained && own)
        m_lines.clear();
    return chained || bytes.isEmpty();
}

bool zv_save_queue::rewrite_file(int& error, bool sync)
{
    close_file();
    if (m_path.isEmpty() || !ensure_cipher())
        return true;
    if (m_on_disk.isEmpty()) {
        if (empty_file())
            return true;
        error = errno;
        return false;
    }
    // A head of its own starts the chain, so that no line of another file goes on from it.
    QByteArray check;
    QByteArray whole = entry_line(op_head, QString(), QString(), chain_start(), check);
    QHash<QString, QList<QPair<QString, qint64>>> lines;
    int entries = 0;
    for (auto record = m_on_disk.cbegin(); record != m_on_disk.cend(); ++record)
        for (auto tag = record.value().cbegin(); tag != record.value().cend(); ++tag) {
            lines[record.key()].append({tag.key(), qint64(whole.size())});
            whole += entry_line(op_set, record.key(), tag.key(), tag.value(), check);
            ++entries;
        }
    // Synced before it takes the old file's place: a power loss leaves the one or the other whole.
    if (!zv_table_files::replace_file(m_path, whole, sync)) {
        error = errno;
        return false;
    }
    after_file_operation();
    ++m_generation;
    m_entries = entries;
    m_end = whole.size();
    m_check = check;
    m_lines = lines;
    m_unsynced = !sync;
    if (!sync)
        for (auto record = m_on_disk.cbegin(); record != m_on_disk.cend(); ++record)
            m_unsynced_records.insert(record.key());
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

bool zv_save_queue::lock_file(const QString& base_name, QList<QPair<QString, int>>& abandoned)
{
    // The same rule as a table's lock: held while bound, by one program; a second editor on this data
    // folder takes a file of its own, and a later run reads the files that no program holds.
    for (int index = 0; index < max_files; ++index) {
        const QString path = base_name +
                             (index == 0 ? QString() : QLatin1Char('_') + QString::number(index + 1)) +
                             QStringLiteral(".zvq");
        // Another view of this program with the same user: a file of its own, without a word.
        if (held_here().contains(path))
            continue;
        // Past the file this queue takes, only files left by another run are looked at: no lock is
        // made for a file that is not there.
        if (m_lock_fd >= 0 && !QFileInfo::exists(path))
            continue;
        const QByteArray lock = QFile::encodeName(path + lock_suffix);
        int fd = ::open(lock.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        // A folder that takes no new file: its lock as it is, or none (nothing can be written there).
        if (fd < 0)
            fd = ::open(lock.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            // A lock there that this program cannot open (another user's): the file is not its to write
            // or to read, as another program's is not.
            if (QFileInfo::exists(path + lock_suffix)) {
                note_unusable(path + lock_suffix, error);
                continue;
            }
            if (m_lock_fd < 0 && index == 0) {
                if (const int refused = read_refusal(path)) {
                    note_unusable(path, refused);
                    continue;
                }
                m_path = path;
                return true;
            }
            continue;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            if (m_lock_fd < 0)
                m_file_shared = true;
            continue;
        }
        // A file that cannot be read is never written over nor removed: its changes would be lost.
        if (const int refused = read_refusal(path)) {
            ::close(fd);
            note_unusable(path, refused);
            continue;
        }
        if (m_lock_fd < 0) {
            m_lock_fd = fd;
            m_path = path;
            held_here().insert(path);
            continue;
        }
        // Left by a run that ended: read, and removed once this queue's file holds it.
        if (QFileInfo::exists(path))
            abandoned.append({path, fd});
        else
            ::close(fd);
    }
    return m_lock_fd >= 0;
}

void zv_save_queue::note_unusable(const QString& path, int error)
{
    m_unusable.append({path, error});
    zv_string().log_event(sev_warning,
                          QStringLiteral("A file of unsent changes cannot be used and is left as it is: ") +
                              path + QStringLiteral(" (owner ") + owner_of(path) + QStringLiteral("): ") +
                              QString::fromLocal8Bit(std::strerror(error)),
                          event_editor);
}

void zv_save_queue::unlock_file()
{
    if (m_lock_fd >= 0) {
        ::close(m_lock_fd);
        held_here().remove(m_path);
    }
    m_lock_fd = -1;
    m_file_shared = false;
}
