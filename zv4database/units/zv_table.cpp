#include "zv_table.h"

#include "zv_string.h"
#include "zv_string_search.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include <cstdio>

namespace {

const QString k_separator = QStringLiteral("zvv66qk\n\n");
const QString k_marker = QStringLiteral("zv8e334bjn");
const QString k_id_tag = QStringLiteral("<zvid>");
const QString k_zvid = QStringLiteral("zvid");
const QString k_index_suffix = QStringLiteral("dbhash");
const QString k_free_suffix = QStringLiteral("dbunused");
const qint64 k_max_blocks = 1000000;
const int k_logged_line_length = 200;

// Up to this many records the index is written after every change, as the files' readers expect; beyond
// it, once for every so many changes per entry, which keeps a stream of changes linear.
const int k_index_saved_each_change = 256;
const int k_index_entries_per_change = 64;
const int k_index_save_delay_ms = 1000;

void log_table(const QString& text)
{
    zv_string log;
    log.log_event(sev_critical, text, event_shared_classes);
}

// Replaces a file whole: a crash leaves either the old file or the new one, never a part. No sync to disk
// per change, so that applying a stream of changes does not hold up the event loop.
bool replace_file(const QString& path, const QByteArray& data)
{
    const QFileInfo info(path);
    if (info.exists() && (!info.isFile() || !info.isWritable())) {
        return false;
    }
    const QString temporary = path + QStringLiteral(".zvtmp");
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    const bool written = file.write(data) == data.size() && file.flush();
    file.close();
    if (!written || file.error() != QFileDevice::NoError ||
        std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

QString file_state(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        return QString();
    }
    return QString::number(info.size()) + QLatin1Char('/') +
           QString::number(info.lastModified().toMSecsSinceEpoch());
}

// The table object that last opened each folder. A table replaced by a newer one on the same folder (the
// connection releases it with deferred deletion) never writes again on its own.
QMutex g_owner_mutex;
QHash<QString, const zv_table*> g_owners;

QString owner_key(const QString& table_path)
{
    return QFileInfo(table_path).absoluteFilePath();
}

} // namespace

zv_table::zv_table(QObject* parent, const QString folder, const qint64 rows_per_block,
                   const QString id_prefix, const e_encryption_type encryption_type,
                   const bool keep_plain_cache)
    : QObject(parent), m_table_path(folder), m_extension(QStringLiteral(".zvdb")), m_id_prefix(id_prefix),
      m_rows_per_block(rows_per_block), m_encryption_type(encryption_type),
      m_keep_plain_cache(keep_plain_cache)
{
    m_cipher.initialize();
    m_id_tag_matcher.setPattern(k_id_tag);
    m_marker_matcher.setPattern(k_marker);
    if (m_rows_per_block < 1) {
        log_table(QStringLiteral("Table given a number of rows per block that is not positive: ") + folder);
        m_rows_per_block = 1;
    }
    m_save_timer.setSingleShot(true);
    m_save_timer.setInterval(k_index_save_delay_ms);
    connect(&m_save_timer, &QTimer::timeout, this, [this]() {
        if (may_save_later()) {
            save_hash();
        }
    });

    while (m_table_path.size() > 1 && m_table_path.endsWith(QLatin1Char('/'))) {
        m_table_path.chop(1);
    }
    if (!QFileInfo(m_table_path).isDir()) {
        QDir().mkpath(m_table_path);
    }
    if (!QFileInfo(m_table_path).isDir()) {
        zv_string log;
        log.log_event(sev_fatal,
                      QStringLiteral("Database table does not exist, and cannot be created ") + folder,
                      event_shared_classes);
        qFatal("Database stopped because table does not exist");
    }
    m_table_path += QLatin1Char('/') + QFileInfo(m_table_path).fileName();
    {
        QMutexLocker lock(&g_owner_mutex);
        g_owners.insert(owner_key(m_table_path), this);
    }

    while (m_block_count < k_max_blocks && QFileInfo::exists(block_path(m_block_count))) {
        ++m_block_count;
    }
    if (m_block_count > 0) {
        const qint64 last = m_block_count - 1;
        read_block(last);
        if (m_block_number == last) {
            m_row_count = last * m_rows_per_block + qMin<qint64>(m_block.size(), m_rows_per_block);
        } else {
            // New records go to a block of their own rather than near lines that could not be read.
            m_row_count = m_block_count * m_rows_per_block;
        }
    }

    if (load_index() && !m_index.isEmpty()) {
        m_index_saved = true;
        m_free_file_state = file_state(m_table_path + k_free_suffix);
        return;
    }
    m_index.clear();
    m_free_rows.clear();
    if (m_block_count > 0) {
        rebuild_index();
    }
    save_hash();
}

zv_table::~zv_table()
{
    if (!m_index_saved && may_save_later()) {
        save_hash();
    }
    QMutexLocker lock(&g_owner_mutex);
    const QString key = owner_key(m_table_path);
    if (g_owners.value(key) == this) {
        g_owners.remove(key);
    }
}

QString zv_table::block_path(qint64 block) const
{
    return m_table_path + QString::number(block) + m_extension;
}

// Reads the index and the free rows; false when they cannot be trusted and must be rebuilt.
bool zv_table::load_index()
{
    const QString hash_path = m_table_path + k_index_suffix;
    if (QFileInfo::exists(hash_path)) {
        QFile file(hash_path);
        if (file.open(QIODevice::ReadOnly)) {
            QDataStream stream(&file);
            quint32 count = 0;
            stream >> count;
            for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
                QString zvid;
                qint64 row = 0;
                stream >> zvid >> row;
                if (stream.status() == QDataStream::Ok) {
                    m_index.insert(zvid, row);
                }
            }
            // A file cut short, or one that names a zvid twice, gives no index.
            if (stream.status() != QDataStream::Ok || quint32(m_index.size()) != count) {
                m_index.clear();
            }
        } else {
            log_table(QStringLiteral("The hash file was found but could not be read: ") + m_table_path);
        }
    }

    const QString free_path = m_table_path + k_free_suffix;
    if (QFileInfo::exists(free_path)) {
        QFile file(free_path);
        if (file.open(QIODevice::ReadOnly)) {
            QDataStream stream(&file);
            qint32 count = 0;
            stream >> count;
            for (qint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
                qint64 row = 0;
                stream >> row;
                if (stream.status() == QDataStream::Ok) {
                    m_free_rows.append(row);
                }
            }
        } else {
            log_table(QStringLiteral("The unused file was found but could not be read: ") + m_table_path);
        }
    }

    for (const qint64 row : qAsConst(m_free_rows)) {
        if (row >= (m_block_count + 1) * m_rows_per_block) {
            log_table(QStringLiteral("The hash file failed a check of unused rows and has been recreated: ") +
                      m_table_path);
            return false;
        }
    }
    if (!m_index.isEmpty() && !index_is_sound()) {
        log_table(QStringLiteral("The hash file failed a check of its rows and has been recreated: ") +
                  m_table_path);
        return false;
    }
    return true;
}

// Every row named once, inside the table, and no row both indexed and free.
bool zv_table::index_is_sound() const
{
    QSet<qint64> rows;
    rows.reserve(m_index.size() + m_free_rows.size());
    for (auto it = m_index.constBegin(); it != m_index.constEnd(); ++it) {
        if (it.key().isEmpty() || it.value() < 0 || it.value() >= m_row_count || rows.contains(it.value())) {
            return false;
        }
        rows.insert(it.value());
    }
    for (const qint64 row : m_free_rows) {
        if (row < 0 || rows.contains(row)) {
            return false;
        }
        rows.insert(row);
    }
    return true;
}

void zv_table::rebuild_index()
{
    m_index.clear();
    m_free_rows.clear();
    m_index_incomplete = false;
    for (qint64 b = 0; b < m_block_count; ++b) {
        read_block(b);
        if (m_block_number != b) {
            // Never rewritten or freed: the lines stay in their file until it can be read again.
            m_index_incomplete = true;
            continue;
        }
        const bool last = b == m_block_count - 1;
        if ((!last && m_block.size() != m_rows_per_block) || m_block.size() > m_rows_per_block) {
            log_table(QStringLiteral("Chunk ") + QString::number(b) + QStringLiteral(" in table: ") +
                      m_table_path + QStringLiteral(" is not the correct size. It should be: ") +
                      QString::number(m_rows_per_block) + QStringLiteral(", but it is: ") +
                      QString::number(m_block.size()));
            if (!last && m_block.size() < m_rows_per_block) {
                while (m_block.size() < m_rows_per_block) {
                    m_block.append(QString());
                }
                write_block_file();
            }
        }
        match_plain_cache();
        // Lines beyond the rows of their block would take the numbers of the next block's rows.
        const int lines = int(qMin<qint64>(m_block.size(), m_rows_per_block));
        for (int i = 0; i < lines; ++i) {
            const qint64 row = b * m_rows_per_block + i;
            const QString& line = m_block.at(i);
            if (line.isEmpty()) {
                m_free_rows.append(row);
                continue;
            }
            const QString text = decrypt(line);
            if (text.isEmpty()) {
                if (line == k_marker) {
                    m_free_rows.append(row);
                } else {
                    // Kept as it stands: its row is neither indexed nor reused.
                    log_table(QStringLiteral("Line in table could not be decoded and has been kept. Path: ") +
                              m_table_path + QStringLiteral(" Row: ") + QString::number(row));
                }
                continue;
            }
            const QString zvid = zv_string(text).get_string(k_zvid);
            if (zvid.isEmpty()) {
                log_table(QStringLiteral("Line in table found without zvid. Path: ") + m_table_path +
                          QStringLiteral(" Row: ") + QString::number(row) + QStringLiteral(" Line: ") +
                          text.left(k_logged_line_length));
                continue;
            }
            m_index.insert(zvid, row);
            if (m_keep_plain_cache) {
                m_plain_block[i] = text;
            }
        }
    }
    if (m_index_incomplete) {
        m_index_saved = false;
        QFile::remove(m_table_path + k_index_suffix);
    }
}

void zv_table::read_block(qint64 block)
{
    if (block == m_block_number) {
        return;
    }
    m_block_number = -1;
    m_block.clear();
    m_plain_block.clear();
    const QString path = block_path(block);
    if (!QFileInfo::exists(path)) {
        m_block_number = block;
        return;
    }
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly)) {
        bytes = file.readAll();
    }
    if (!file.isOpen() || file.error() != QFileDevice::NoError) {
        log_table(QStringLiteral("Table read_file asked to read a file that could not be read ") +
                  m_table_path + QString::number(block));
        return;
    }
    file.close();
    if (bytes.contains('\r')) {
        bytes.replace("\r", "");
    }
    m_block = zv_text::utf8_until_zero(bytes).split(k_separator, Qt::KeepEmptyParts);
    match_plain_cache();
    m_block_number = block;
}

bool zv_table::write_block_file()
{
    if (m_block_number == -1) {
        return false;
    }
    if (!replace_file(block_path(m_block_number), m_block.join(k_separator).toUtf8())) {
        log_table(QStringLiteral("Table write_block asked to write a file that could not be written: ") +
                  m_table_path + QString::number(m_block_number));
        return false;
    }
    return true;
}

bool zv_table::write_block()
{
    return write_block_file() && save_hash();
}

bool zv_table::save_hash()
{
    if (m_index_incomplete) {
        return false;
    }
    // The free rows go first: an index on disk is only ever beside the free rows that belong to it.
    QByteArray free_rows;
    {
        QDataStream stream(&free_rows, QIODevice::WriteOnly);
        stream << qint32(m_free_rows.size());
        for (const qint64 row : qAsConst(m_free_rows)) {
            stream << row;
        }
    }
    const QString free_path = m_table_path + k_free_suffix;
    if (!replace_file(free_path, free_rows)) {
        log_table(
            QStringLiteral("Table save_hash asked to write an unused rows file that could not be written ") +
            free_path);
        return false;
    }
    m_free_file_state = file_state(free_path);
    QByteArray index;
    {
        QDataStream stream(&index, QIODevice::WriteOnly);
        stream << m_index;
    }
    const QString hash_path = m_table_path + k_index_suffix;
    if (!replace_file(hash_path, index)) {
        log_table(QStringLiteral("Table save_hash asked to write a hash file that could not be written ") +
                  hash_path);
        return false;
    }
    m_index_saved = true;
    m_pending_changes = 0;
    m_save_timer.stop();
    return true;
}

// Before a block file changes, the index on disk stops being true: it goes, and a crash from here on
// leads to a rebuild from the blocks.
void zv_table::begin_change()
{
    if (!m_index_saved) {
        return;
    }
    const QString hash_path = m_table_path + k_index_suffix;
    if (QFileInfo::exists(hash_path) && !QFile::remove(hash_path)) {
        m_save_every_change = true;
    }
    m_index_saved = false;
}

void zv_table::end_change()
{
    ++m_pending_changes;
    if (m_save_every_change || m_index.size() <= k_index_saved_each_change ||
        m_pending_changes * k_index_entries_per_change >= m_index.size()) {
        save_hash();
    } else {
        save_later();
    }
}

void zv_table::save_later()
{
    if (!m_save_timer.isActive()) {
        m_save_timer.start();
    }
}

// A save outside an operation (timer, destructor) is made only while nobody else has touched the table's
// files: no newer table object on the folder, no index written by another, and the free-row file as this
// table left it (a whole-table download deletes it).
bool zv_table::may_save_later() const
{
    {
        QMutexLocker lock(&g_owner_mutex);
        if (g_owners.value(owner_key(m_table_path)) != this) {
            return false;
        }
    }
    const QString free_path = m_table_path + k_free_suffix;
    return !m_free_file_state.isEmpty() && !QFileInfo::exists(m_table_path + k_index_suffix) &&
           file_state(free_path) == m_free_file_state;
}

QString zv_table::encrypt(QString record)
{
    switch (m_encryption_type) {
    case enc_plain:
        return record;
    case enc_cipher:
        return k_marker + m_cipher.encrypt_string(record);
    case enc_base64:
        break;
    }
    return QString::fromLatin1(record.toUtf8().toBase64());
}

QString zv_table::decrypt(QString line)
{
    if (m_marker_matcher.indexIn(line) >= 0) {
        return m_cipher.decrypt_to_string(line.mid(k_marker.size()).toUtf8());
    }
    if (m_id_tag_matcher.indexIn(line) >= 0) {
        return line;
    }
    return zv_text::utf8_until_zero(QByteArray::fromBase64(line.toUtf8()));
}

// The plain cache holds one entry per line of the block, empty until the line is decoded.
void zv_table::match_plain_cache()
{
    if (!m_keep_plain_cache) {
        return;
    }
    while (m_plain_block.size() < m_block.size()) {
        m_plain_block.append(QString());
    }
}

QString zv_table::decoded_line(int line)
{
    if (!m_keep_plain_cache) {
        return decrypt(m_block.at(line));
    }
    match_plain_cache();
    if (m_plain_block.at(line).isEmpty()) {
        m_plain_block[line] = decrypt(m_block.at(line));
    }
    return m_plain_block.at(line);
}

QString zv_table::stored_zvid(int line)
{
    return zv_string(decoded_line(line)).get_string(k_zvid);
}

// False when the index sends the zvid to a row that holds no record of that zvid. A block that cannot be
// read proves nothing either way.
bool zv_table::index_entry_holds(const QString& zvid)
{
    const qint64 row = m_index.value(zvid, -1);
    const qint64 block = row / m_rows_per_block;
    const qint64 line = row - block * m_rows_per_block;
    read_block(block);
    if (m_block_number != block) {
        return true;
    }
    return line < m_block.size() && stored_zvid(int(line)) == zvid;
}

void zv_table::repair_index()
{
    log_table(QStringLiteral("The hash file named a row that holds another record and has been recreated: ") +
              m_table_path);
    rebuild_index();
    save_hash();
}

QString zv_table::get_record(QString zvid)
{
    const auto it = m_index.constFind(zvid);
    if (it == m_index.constEnd()) {
        return QString();
    }
    const qint64 row = it.value();
    QString record = get_record_at(row);
    if (m_block_number == row / m_rows_per_block && zv_string(record).get_string(k_zvid) != zvid) {
        repair_index();
        record = m_index.contains(zvid) ? get_record_at(m_index.value(zvid)) : QString();
    }
    return record;
}

QString zv_table::get_record_at(qint64 row)
{
    if (row < 0) {
        return QString();
    }
    if (row > m_row_count) {
        log_table(QStringLiteral("Table asked for a record beyond the maximum number of records: ") +
                  m_table_path + QStringLiteral(" Row: ") + QString::number(row));
        return QString();
    }
    const qint64 block = row / m_rows_per_block;
    const qint64 line = row - block * m_rows_per_block;
    read_block(block);
    if (m_block_number != block) {
        return QString();
    }
    if (line >= m_block.size()) {
        log_table(QStringLiteral("Table asked for a record beyond the number of lines in the block: ") +
                  m_table_path + QStringLiteral(" Line number: ") + QString::number(line) +
                  QStringLiteral(" Block number: ") + QString::number(block) +
                  QStringLiteral(" Row number: ") + QString::number(row));
        return QString();
    }
    return decoded_line(int(line));
}

QString zv_table::amend_record(QString record)
{
    zv_string parsed(record);
    QString zvid = parsed.get_string(k_zvid);
    if (zvid.isEmpty()) {
        zvid = parsed.generate_unique_id(m_id_prefix);
        record.prepend(QStringLiteral("\n<zvid>") + zvid + QStringLiteral("</zvid>\n"));
    }
    QString stored = encrypt(record);
    // A plain line must not hold what would split the block or read as another encoding.
    if (m_encryption_type == enc_plain &&
        (stored.contains(k_separator) || m_marker_matcher.indexIn(stored) >= 0 ||
         stored.contains(QChar(0)))) {
        stored = QString::fromLatin1(record.toUtf8().toBase64());
    }

    enum e_place
    {
        place_replace,
        place_reuse,
        place_append
    };
    qint64 row = -1;
    qint64 block = 0;
    qint64 line = 0;
    e_place place = place_append;
    if (m_index.contains(zvid) && !index_entry_holds(zvid)) {
        repair_index();
    }
    for (;;) {
        if (m_index.contains(zvid)) {
            row = m_index.value(zvid);
            place = place_replace;
        } else if (!m_free_rows.isEmpty()) {
            row = m_free_rows.first();
            place = place_reuse;
        } else {
            row = m_row_count;
            place = place_append;
        }
        block = row / m_rows_per_block;
        line = row - block * m_rows_per_block;
        read_block(block);
        if (m_block_number != block) {
            log_table(QStringLiteral("Table could not store a record because its block could not be read: ") +
                      m_table_path + QString::number(block));
            return QString();
        }
        const bool inside = place == place_append ? line == m_block.size() && row == m_row_count
                                                  : line < m_block.size() && row < m_row_count;
        if (!inside) {
            log_table(QStringLiteral("Table attempted to write to a block beyond its current size: ") +
                      m_table_path);
            if (place == place_append) {
                return QString();
            }
            // A row that lies beyond its block can never hold a record; the next choice is tried.
            if (place == place_replace) {
                m_index.remove(zvid);
            } else {
                m_free_rows.removeFirst();
            }
            continue;
        }
        break;
    }

    begin_change();
    const QString old_line = place == place_append ? QString() : m_block.at(int(line));
    const QString old_plain =
        m_keep_plain_cache && line < m_plain_block.size() ? m_plain_block.at(int(line)) : QString();
    match_plain_cache();
    if (place == place_append) {
        m_block.append(stored);
        if (m_keep_plain_cache) {
            m_plain_block.append(record);
        }
    } else {
        m_block[int(line)] = stored;
        if (m_keep_plain_cache) {
            m_plain_block[int(line)] = record;
        }
    }
    if (!write_block_file()) {
        // Nothing changed on disk, so nothing changes in memory either.
        if (place == place_append) {
            m_block.removeLast();
            if (m_keep_plain_cache) {
                m_plain_block.removeLast();
            }
        } else {
            m_block[int(line)] = old_line;
            if (m_keep_plain_cache) {
                m_plain_block[int(line)] = old_plain;
            }
        }
        return QString();
    }
    m_index.insert(zvid, row);
    if (place == place_reuse) {
        m_free_rows.removeFirst();
    } else if (place == place_append) {
        ++m_row_count;
    }
    end_change();
    return zvid;
}

bool zv_table::delete_record(qint64 row)
{
    return delete_record(row, QString());
}

bool zv_table::delete_record(QString zvid)
{
    if (!m_index.contains(zvid)) {
        return false;
    }
    if (!index_entry_holds(zvid)) {
        repair_index();
        if (!m_index.contains(zvid)) {
            return false;
        }
    }
    return delete_record(m_index.value(zvid), zvid);
}

bool zv_table::delete_record(qint64 row, QString zvid)
{
    if (row < 0) {
        return false;
    }
    if (row >= m_row_count) {
        log_table(QStringLiteral("Table asked to delete a record beyond the maximum number of records: ") +
                  m_table_path);
        return false;
    }
    const qint64 block = row / m_rows_per_block;
    const int line = int(row - block * m_rows_per_block);
    read_block(block);
    if (m_block_number != block) {
        return false;
    }
    if (line >= m_block.size()) {
        log_table(QStringLiteral("Table asked for a record beyond the number of lines in the block: ") +
                  m_table_path);
        return false;
    }
    const QString record = decoded_line(line);
    if (record.isEmpty()) {
        // Freeing a free row twice would later give two records the same row.
        log_table(QStringLiteral("Table asked to delete a row that holds no record: ") + m_table_path +
                  QStringLiteral(" Row: ") + QString::number(row));
        return false;
    }
    const QString own_zvid = zv_string(record).get_string(k_zvid);
    if (zvid.isEmpty()) {
        zvid = own_zvid;
    }

    begin_change();
    const QString old_line = m_block.at(line);
    m_block[line] = QString();
    if (!write_block_file()) {
        m_block[line] = old_line;
        return false;
    }
    if (m_keep_plain_cache) {
        m_plain_block[line] = QString();
    }
    // Only entries that point at this row go: a zvid that lives elsewhere keeps its record.
    for (const QString& name : {zvid, own_zvid}) {
        if (m_index.value(name, -1) == row) {
            m_index.remove(name);
        }
    }
    m_free_rows.append(row);
    end_change();
    return true;
}

qint64 zv_table::find_row_number(QString zvid) const
{
    return m_index.value(zvid, -1);
}
