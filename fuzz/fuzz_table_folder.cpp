// Opens a table folder made from the input: block files, index and free-row files and a journal, cut out
// of it at \x01 bytes. The journal part is written as a table would frame it (header and entry checks
// made right), so that its entries are replayed: its first byte chooses what the header says, the
// second the row count it starts from, and the rest are entry payloads cut at \x02 bytes. The table
// reads every row and every indexed record, and stores, replaces and deletes one record; once closed,
// it opens again with the stored record. Nothing may crash, and a file kept aside is still there.
#include "zv_table.h"
#include "zv_table_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir* g_dir = nullptr;

const char* const k_files[] = {"users0.zvdb", "users1.zvdb", "users2.zvdb", "usersdbhash", "usersdbunused"};
const qint64 k_rows_per_block = 4;

enum e_journal_choice
{
    // The header as a table writes it, else the bytes as they are.
    choice_framed = 1,
    // The header names the index files written, else a mark of no files.
    choice_base_matches = 2,
    // Checkpoint entries name the index files written.
    choice_mark_matches = 4,
    choice_other_rows_per_block = 8,
    choice_newer_version = 16,
    // The last entry is cut short, as a kill in its write would leave it.
    choice_torn_tail = 32
};

void write_file(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
    }
}

QByteArray frame(const QByteArray& payload)
{
    QByteArray bytes(8, '\0');
    qToLittleEndian(quint32(payload.size()), bytes.data());
    qToLittleEndian(zv_table_files::journal_check(payload.constData(), payload.size()), bytes.data() + 4);
    return bytes + payload;
}

QByteArray journal_of(const QByteArray& spec, quint64 files_mark)
{
    const uchar choices = spec.isEmpty() ? 0 : uchar(spec.at(0));
    if (!(choices & choice_framed)) {
        return spec.mid(1);
    }
    QByteArray header(36, '\0');
    memcpy(header.data(), "ZVJ1", 4);
    qToLittleEndian(quint32(choices & choice_newer_version ? 2 : 1), header.data() + 4);
    qToLittleEndian(qint64(spec.size() > 1 ? uchar(spec.at(1)) : 0), header.data() + 8);
    qToLittleEndian(choices & choice_base_matches ? files_mark : quint64(0), header.data() + 16);
    qToLittleEndian(choices & choice_other_rows_per_block ? qint64(16) : k_rows_per_block,
                    header.data() + 24);
    qToLittleEndian(zv_table_files::journal_check(header.constData(), 32), header.data() + 32);
    QByteArray journal = header;
    for (QByteArray payload : spec.mid(2).split('\x02')) {
        if (payload.isEmpty()) {
            continue;
        }
        if (payload.at(0) == 3 && payload.size() >= 9 && (choices & choice_mark_matches)) {
            qToLittleEndian(files_mark, payload.data() + 1);
        }
        journal += frame(payload);
    }
    if ((choices & choice_torn_tail) && journal.size() > 36) {
        journal.chop(1);
    }
    return journal;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR "/bin"));
    // In memory where the machine has it: the table's syncs then cost nothing.
    static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                 ? QStringLiteral("/dev/shm/fuzz_table_folder-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/fuzz_table_folder-XXXXXX"));
    g_dir = &dir;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = g_dir->path() + QStringLiteral("/users");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QList<QByteArray> parts = QByteArray(reinterpret_cast<const char*>(data), int(size)).split('\x01');
    for (int i = 0; i < parts.size() && i < 5; ++i) {
        write_file(folder + QLatin1Char('/') + QLatin1String(k_files[i]), parts.at(i));
    }
    if (parts.size() > 5) {
        const QString table_path = folder + QStringLiteral("/users");
        write_file(table_path + QStringLiteral("dbjournal"),
                   journal_of(parts.at(5), zv_table_files::fingerprint_on_disk(table_path)));
    }

    QString zvid;
    {
        zv_table table(nullptr, folder, k_rows_per_block, QStringLiteral("f"), enc_cipher, size % 2 == 0);
        if (table.m_row_count < 0 || table.m_row_count > 1000000) {
            std::abort();
        }
        for (const QString& aside : table.set_aside_files()) {
            if (!QFileInfo::exists(aside)) {
                std::abort();
            }
        }
        for (qint64 row = -1; row <= table.m_row_count + 1 && row < 64; ++row) {
            table.get_record_at(row);
        }
        zvid = table.amend_record(QStringLiteral("<name>fuzz</name>"));
        if (!zvid.isEmpty() && table.get_record(zvid).isEmpty()) {
            std::abort();
        }
        table.amend_record(QStringLiteral("<zvid>") + zvid + QStringLiteral("</zvid><name>again</name>"));
    }
    zv_table table(nullptr, folder, k_rows_per_block, QStringLiteral("f"), enc_cipher, false);
    if (!zvid.isEmpty() && !table.get_record(zvid).contains(QStringLiteral("<name>again</name>"))) {
        std::abort();
    }
    table.delete_record(zvid);
    table.delete_record(qint64(0));
    return 0;
}
