// A writer for the crash tests: applies the table changes numbered from <first> on to the table in
// <folder> and prints each change's number once its call has returned, until it is killed.
#include "zv_table_workload.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: zv_table_writer <folder> <first change> <rows per block>\n");
        return 2;
    }
    QDir::setCurrent(QStringLiteral(ZV_BINARY_DIR "/bin"));
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const qint64 first = QByteArray(argv[2]).toLongLong();
    const qint64 rows_per_block = QByteArray(argv[3]).toLongLong();
    zv_table table(nullptr, folder, rows_per_block, QStringLiteral("k"), enc_cipher, true);
    for (qint64 change = first;; ++change) {
        zv_table_workload::apply(table, change);
        // Now and then the files are brought up to date, so that kills land in checkpoints too.
        if (change % 97 == 0) {
            table.flush();
        }
        std::printf("%lld\n", static_cast<long long>(change));
        std::fflush(stdout);
    }
}
