// Opens a table folder made from the input (block files, index and free-row files cut out of it at a
// marker line), reads every row and every indexed record, and stores, replaces and deletes one record:
// nothing may crash, and a stored record must read back.
#include "zv_table.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

QTemporaryDir* g_dir = nullptr;

const char* const k_files[] = {"users0.zvdb", "users1.zvdb", "users2.zvdb", "usersdbhash", "usersdbunused"};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR "/bin"));
    static QTemporaryDir dir;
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
        QFile file(folder + QLatin1Char('/') + QLatin1String(k_files[i]));
        if (file.open(QIODevice::WriteOnly)) {
            file.write(parts.at(i));
        }
    }

    zv_table table(nullptr, folder, 4, QStringLiteral("f"), enc_cipher, size % 2 == 0);
    if (table.m_row_count < 0 || table.m_row_count > 1000000) {
        std::abort();
    }
    for (qint64 row = -1; row <= table.m_row_count + 1 && row < 64; ++row) {
        table.get_record_at(row);
    }
    const QString zvid = table.amend_record(QStringLiteral("<name>fuzz</name>"));
    if (!zvid.isEmpty() && table.get_record(zvid).isEmpty()) {
        std::abort();
    }
    table.amend_record(QStringLiteral("<zvid>") + zvid + QStringLiteral("</zvid><name>again</name>"));
    table.delete_record(zvid);
    table.delete_record(qint64(0));
    return 0;
}
