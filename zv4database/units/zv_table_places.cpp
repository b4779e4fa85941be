// The places file. Little-endian. A header page of 4096 bytes: "ZVP1", version, the number of slots as a
// power of two, the number of entries, the index file's identity, the block count, the row count, the
// last block's identity, the free-row file's fingerprint, the rows per block, and a check of these. Then
// pages of 4096 bytes: 255 slots and a check of the page that also covers the header's check and the
// page's number. A slot is two words: 0 when empty, else the top 24 bits of the zvid's hash over the
// row + 1 (40 bits); and where the row's line lay in its block file when the file was made (offset over
// length, 0 when not known). A zvid's probe starts at its hash's low bits and goes on slot by slot.
#include "zv_table_places.h"

#include "zv_table_files.h"

#include <QFile>
#include <QtEndian>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zv_table_places {

namespace {

const char k_magic[] = "ZVP1";
const quint32 k_version = 1;
const qint64 k_page = 4096;
// 255 slots of 16 bytes fill 4080 bytes and the check takes the next 8; the last 8 bytes of a page
// stay zero and are never read.
const quint64 k_slots_a_page = 255;
const int k_header_fields = 96;
const int k_header_check_at = 120;
// Serves both as the mask of a slot's low 40 bits and as the bound on rows. The largest row
// accepted is 2^40 - 2, stored as 2^40 - 1, so adding one never carries into the tag.
const quint64 k_row_limit = (quint64(1) << 40) - 1;
const quint64 k_prime = 0x9E3779B97F4A7C15ULL;

// The number goes in as number + 1 so that page 0 is mixed too. With the header's check in the
// same argument, a page taken from another position or another places file does not pass for this
// one.
quint64 page_check(const char* cells, quint64 header_check, quint64 number)
{
    return zv_table_files::fingerprint(cells, qint64(k_slots_a_page * 16),
                                       header_check ^ ((number + 1) * k_prime));
}

// Rounds up: 16 slots need one page, 256 slots need (256 + 254) / 255 = 2.
quint64 page_count(quint32 slot_bits)
{
    return ((quint64(1) << slot_bits) + k_slots_a_page - 1) / k_slots_a_page;
}

void put_identity(char* at, const s_identity& identity)
{
    qToLittleEndian(identity.inode, at);
    qToLittleEndian(identity.size, at + 8);
    qToLittleEndian(identity.changed_ns, at + 16);
}

s_identity get_identity(const char* at)
{
    s_identity identity;
    identity.inode = qFromLittleEndian<quint64>(at);
    identity.size = qFromLittleEndian<qint64>(at + 8);
    identity.changed_ns = qFromLittleEndian<qint64>(at + 16);
    return identity;
}

// pread may return fewer bytes than asked, so the loop goes on from what it has. An end of file
// before size bytes counts as failure, the same as an error.
bool read_exactly(int fd, qint64 offset, char* into, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t got = ::pread(fd, into + done, size_t(size - done), off_t(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        done += got;
    }
    return true;
}

} // namespace

// The time kept is that of the last modification (st_mtim). On false, identity is left as it was.
bool identity_of(const QString& path, s_identity& identity)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return false;
    }
    identity.inode = quint64(info.st_ino);
    identity.size = qint64(info.st_size);
    identity.changed_ns = qint64(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    return true;
}

quint64 zvid_hash(const uchar* data, quint32 length)
{
    // The length is mixed in first because the last step pads with zeros: without it, a short key
    // and the same key with zero bytes added could go through the same words.
    quint64 hash = 0x2545F4914F6CDD1DULL ^ (quint64(length) * k_prime);
    quint32 at = 0;
    for (; at + 8 <= length; at += 8) {
        quint64 word;
        memcpy(&word, data + at, 8);
        hash = (hash ^ word) * k_prime;
        hash ^= hash >> 29;
    }
    if (at < length) {
        quint64 word = 0;
        memcpy(&word, data + at, length - at);
        hash = (hash ^ word) * k_prime;
        hash ^= hash >> 29;
    }
    hash *= k_prime;
    // Folds the high half into the low one, since the low bits choose the slot. The top 24 bits,
    // used as the tag, are not changed by this.
    return hash ^ (hash >> 32);
}

// 0 stands for no file; a file that is present but empty still goes through the fingerprint.
quint64 free_rows_fingerprint(bool present, const QByteArray& bytes)
{
    return present ? zv_table_files::fingerprint(bytes, 0x51A7E5ULL) : 0;
}

QByteArray make_places(const QByteArray& index, const s_identity& index_identity, const s_blocks& blocks,
                       const std::vector<quint64>& lines)
{
    const auto* data = reinterpret_cast<const uchar*>(index.constData());
    const qint64 size = index.size();
    if (size < 4) {
        return QByteArray();
    }
    const quint32 count = qFromBigEndian<quint32>(data);
    // An entry takes at least 12 bytes, 4 of length and 8 of row, so 28 bytes can hold two at
    // most. Checking this first keeps a wrong count from sizing the table below.
    if (qint64(count) > (size - 4) / 12) {
        return QByteArray();
    }
    quint32 slot_bits = 4;
    // Keeps the table at most two thirds full with at least one empty slot, which the probes rely
    // on to end. 10 entries need 16 and get 16 slots; 11 need 17 and get 32.
    while ((quint64(1) << slot_bits) < quint64(count) + quint64(count) / 2 + 1) {
        ++slot_bits;
    }
    const quint64 cells = quint64(1) << slot_bits;
    const quint64 mask = cells - 1;
    const quint64 pages = page_count(slot_bits);
    // The whole file is built in one QByteArray, whose size here is an int. The largest table that
    // passes has 2^26 slots.
    if (k_page * qint64(pages + 1) > qint64(0x7fffffff)) {
        return QByteArray();
    }
    std::vector<quint64> table(2 * cells, 0);
    qint64 at = 4;
    for (quint32 i = 0; i < count; ++i) {
        if (at + 4 > size) {
            return QByteArray();
        }
        const quint32 length = qFromBigEndian<quint32>(data + at);
        // The sum is made in 64 bits, so a huge length cannot wrap round and pass. This check also
        // keeps the 32-bit sum that advances at, further down, from overflowing.
        if (length == 0xffffffffU || at + 4 + qint64(length) + 8 > size) {
            return QByteArray();
        }
        const quint64 hash = zvid_hash(data + at + 4, length);
        const qint64 row = qFromBigEndian<qint64>(data + at + 4 + length);
        if (row < 0 || quint64(row) >= k_row_limit) {
            return QByteArray();
        }
        // Row + 1 keeps the word from being 0, which means empty, even for row 0 with a zero tag.
        // Tag 0xABCDEF and row 5 give 0xABCDEF0000000006.
        const quint64 value = ((hash >> 40) << 40) | quint64(row + 1);
        quint64 slot = hash & mask;
        // A zvid that occurs twice is not merged: each entry takes its own slot, and a lookup
        // returns both.
        while (table[2 * slot] != 0) {
            slot = (slot + 1) & mask;
        }
        table[2 * slot] = value;
        table[2 * slot + 1] = size_t(row) < lines.size() ? lines[size_t(row)] : 0;
        at += 4 + length + 8;
    }

    QByteArray bytes(int(k_page * qint64(pages + 1)), '\0');
    char* out = bytes.data();
    memcpy(out, k_magic, 4);
    qToLittleEndian(k_version, out + 4);
    qToLittleEndian(slot_bits, out + 8);
    qToLittleEndian(count, out + 12);
    put_identity(out + 16, index_identity);
    qToLittleEndian(blocks.blocks, out + 40);
    qToLittleEndian(blocks.rows, out + 48);
    put_identity(out + 56, blocks.last_block);
    qToLittleEndian(blocks.free_rows_fingerprint, out + 80);
    qToLittleEndian(blocks.rows_per_block, out + 88);
    // Taken after every header field is in place and before the pages, because each page's check
    // mixes it in. It also covers the zero bytes between the last field and itself.
    const quint64 header_check = zv_table_files::fingerprint(out, k_header_check_at);
    qToLittleEndian(header_check, out + k_header_check_at);
    for (quint64 p = 0; p < pages; ++p) {
        char* page = out + k_page * qint64(p + 1);
        for (quint64 s = 0; s < k_slots_a_page; ++s) {
            const quint64 slot = p * k_slots_a_page + s;
            // Slots past the table's end, in the last page, are written as empty; with 16 slots,
            // that is 16 to 254 of page 0.
            qToLittleEndian(slot < cells ? table[2 * slot] : quint64(0), page + 16 * s);
            qToLittleEndian(slot < cells ? table[2 * slot + 1] : quint64(0), page + 16 * s + 8);
        }
        qToLittleEndian(page_check(page, header_check, p), page + 16 * k_slots_a_page);
    }
    static_assert(k_header_fields <= k_header_check_at, "header fields overlap its check");
    return bytes;
}

// The index file must already be in place at hash_path and hold these same bytes, since its
// identity is read from disk while the slots come from index.
bool write_places(const QString& places_path, const QString& hash_path, const QString& last_block_path,
                  const QByteArray& index, s_blocks blocks, const std::vector<quint64>& lines)
{
    s_identity index_identity;
    if (!identity_of(hash_path, index_identity)) {
        return false;
    }
    if (!identity_of(last_block_path, blocks.last_block)) {
        // Without the last block's identity the row count could not be checked later, so it is
        // marked unknown; the slots are still written.
        blocks.rows = -1;
    }
    const QByteArray bytes = make_places(index, index_identity, blocks, lines);
    return !bytes.isEmpty() && zv_table_files::replace_file(places_path, bytes, false);
}

zv_places_reader::~zv_places_reader()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

// To be called once per reader: m_fd is set without closing an earlier one. After a failure the
// descriptor stays there until the destructor closes it.
bool zv_places_reader::open(const QString& path, const s_identity& index_identity, bool& damaged)
{
    damaged = false;
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) {
        return false;
    }
    char header[k_header_check_at + 8];
    struct stat info;
    if (::fstat(m_fd, &info) != 0 || !read_exactly(m_fd, 0, header, sizeof header) ||
        memcmp(header, k_magic, 4) != 0 || qFromLittleEndian<quint32>(header + 4) != k_version) {
        damaged = true;
        return false;
    }
    m_header_check = qFromLittleEndian<quint64>(header + k_header_check_at);
    m_slot_bits = qFromLittleEndian<quint32>(header + 8);
    m_count = qFromLittleEndian<quint32>(header + 12);
    // The order matters: the slot bits are used in a shift only once the check and the range have
    // passed. The size must match exactly; 4 slot bits mean one page and the header, 8192 bytes.
    if (m_header_check != zv_table_files::fingerprint(header, k_header_check_at) || m_slot_bits < 4 ||
        m_slot_bits > 34 || qint64(info.st_size) != k_page * qint64(page_count(m_slot_bits) + 1)) {
        damaged = true;
        return false;
    }
    m_blocks.blocks = qFromLittleEndian<qint64>(header + 40);
    m_blocks.rows = qFromLittleEndian<qint64>(header + 48);
    m_blocks.last_block = get_identity(header + 56);
    m_blocks.free_rows_fingerprint = qFromLittleEndian<quint64>(header + 80);
    m_blocks.rows_per_block = qFromLittleEndian<qint64>(header + 88);
    m_index_identity = index_identity;
    m_pages.clear();
    m_pages.resize(size_t(page_count(m_slot_bits)));
    // False here with damaged unset means a sound file made from another index file.
    return get_identity(header + 16) == index_identity;
}

// The pointer stays good until open clears the pages or the reader goes. A page that fails is not
// kept, so the next call reads it again.
const quint64* zv_places_reader::page(quint64 number)
{
    if (number >= m_pages.size()) {
        return nullptr;
    }
    std::unique_ptr<quint64[]>& kept = m_pages[size_t(number)];
    if (kept) {
        return kept.get();
    }
    const size_t size = 2 * k_slots_a_page + 1;
    std::unique_ptr<quint64[]> cells(new quint64[size]);
    char* bytes = reinterpret_cast<char*>(cells.get());
    if (!read_exactly(m_fd, k_page * qint64(number + 1), bytes, qint64(8 * size)) ||
        qFromLittleEndian<quint64>(bytes + 16 * k_slots_a_page) !=
            page_check(bytes, m_header_check, number)) {
        return nullptr;
    }
    for (size_t i = 0; i < size; ++i) {
        // Converted only after the check, which is computed over the little-endian bytes as they
        // were written.
        cells[i] = qFromLittleEndian(cells[i]);
    }
    kept = std::move(cells);
    return kept.get();
}

// A tag is only 24 bits, so a row returned may belong to another zvid and the caller has to check
// the record. True with no rows means the zvid is not in the file; on false, rows may hold only
// part of the matches.
bool zv_places_reader::candidates(const uchar* key, quint32 length, std::vector<s_place>& rows)
{
    rows.clear();
    const quint64 hash = zvid_hash(key, length);
    const quint64 mask = (quint64(1) << m_slot_bits) - 1;
    const quint64 tag = hash >> 40;
    // At most every slot once: a file whose cells are all taken ends the probe there.
    for (quint64 slot = hash & mask, tried = 0; tried <= mask; slot = (slot + 1) & mask, ++tried) {
        // Slot 300 lies in page 1 as its slot 45, so its two words are at 90 and 91.
        const quint64* cells = page(slot / k_slots_a_page);
        if (!cells) {
            return false;
        }
        const quint64* cell = cells + 2 * (slot % k_slots_a_page);
        const quint64 value = cell[0];
        // An entry is put in the first empty slot of its probe and none is removed afterwards, so
        // nothing for this zvid can lie beyond an empty one.
        if (value == 0) {
            return true;
        }
        if ((value >> 40) == tag) {
            rows.push_back(s_place{qint64(value & k_row_limit) - 1, cell[1]});
        }
    }
    return true;
}

} // namespace zv_table_places
