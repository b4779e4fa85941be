// Where each zvid's row lies, as a file beside the index file: open-addressed slots in checked pages, so
// that an opening finds a record by reading one page instead of the whole index. Made at a checkpoint.
//
// The file is derived data. It names the index file it was made from by that file's identity (inode,
// size, change time) and the free-row file by its fingerprint; a file that names other ones, or whose
// header or a page fails its check, is not used, and the table reads the index file as before.
#ifndef ZV_TABLE_PLACES_H
#define ZV_TABLE_PLACES_H

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

namespace zv_table_places {

const char* const places_suffix = "dbplaces";

struct s_identity
{
    quint64 inode = 0;
    qint64 size = -1;
    qint64 changed_ns = 0;
    bool operator==(const s_identity& other) const
    {
        return inode == other.inode && size == other.size && changed_ns == other.changed_ns;
    }
    bool operator!=(const s_identity& other) const { return !(*this == other); }
};
// False when path is not a file that can be looked at.
bool identity_of(const QString& path, s_identity& identity);

// What the blocks held when the file was made: the row count is good while the last block is the file
// named here (rows -1: not known).
struct s_blocks
{
    qint64 rows_per_block = 0;
    qint64 blocks = 0;
    qint64 rows = -1;
    s_identity last_block;
    quint64 free_rows_fingerprint = 0;
};

// A hash of a zvid's bytes as the index file holds them (UTF-16, high byte first), eight bytes a step.
quint64 zvid_hash(const uchar* data, quint32 length);
// The fingerprint of the free-row file's bytes, or of its absence.
quint64 free_rows_fingerprint(bool present, const QByteArray& bytes);

// A row's line in its block file: the offset in the high half, the length in the low one; 0 when not known.
inline quint64 line_place(qint64 start, qint32 length)
{
    return start >= 0 && start <= 0xffffffffLL && length > 0 ? (quint64(start) << 32) | quint32(length) : 0;
}

// The places of every entry of an index file's bytes (found sound when they were written), with the
// line of each row from lines where known; empty when the bytes are not whole or name a row past what a
// slot can hold.
QByteArray make_places(const QByteArray& index, const s_identity& index_identity, const s_blocks& blocks,
                       const std::vector<quint64>& lines);

// Makes the places file of the index file now at hash_path, blocks' last one at last_block_path, and
// puts it in place unsynced: a file lost or torn is found by its checks. False when it was not written.
bool write_places(const QString& places_path, const QString& hash_path, const QString& last_block_path,
                  const QByteArray& index, s_blocks blocks, const std::vector<quint64>& lines);

struct s_place
{
    qint64 row = -1;
    quint64 line = 0;
};

// Reads a places file a page at a time, each page checked once and then kept.
class zv_places_reader
{
public:
    zv_places_reader() = default;
    ~zv_places_reader();
    zv_places_reader(const zv_places_reader&) = delete;
    zv_places_reader& operator=(const zv_places_reader&) = delete;

    // False when there is no such file, it fails its header's check (damaged is then set) or it names
    // another index file.
    bool open(const QString& path, const s_identity& index_identity, bool& damaged);
    const s_blocks& blocks() const { return m_blocks; }
    const s_identity& index_identity() const { return m_index_identity; }
    quint32 count() const { return m_count; }
    // The rows of the slots whose tag is the zvid's, in the order met; false when a page fails its check.
    bool candidates(const uchar* key, quint32 length, std::vector<s_place>& rows);

private:
    const quint64* page(quint64 number);

    int m_fd = -1;
    quint32 m_slot_bits = 0;
    quint32 m_count = 0;
    quint64 m_header_check = 0;
    s_blocks m_blocks;
    s_identity m_index_identity;
    // By page number: a page's slots and check once read and checked, else null.
    std::vector<std::unique_ptr<quint64[]>> m_pages;
};

} // namespace zv_table_places

#endif // ZV_TABLE_PLACES_H
