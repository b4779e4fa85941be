// A program run through bin/zv_bench_child: its own processor time and peak memory, read once it ended.
#ifndef ZV_BENCH_CHILD_H
#define ZV_BENCH_CHILD_H

#include <QFile>
#include <QStringList>

struct s_child_figures
{
    bool ok = false;
    double user_ms = 0;
    double system_ms = 0;
    double peak_mib = 0;

    double cpu_ms() const { return user_ms + system_ms; }
};

// The helper and its arguments that run `program` with `arguments` and write its figures to `figures`.
inline QString zv_bench_child_program()
{
    return QStringLiteral(ZV_BINARY_DIR "/bench/bin/zv_bench_child");
}

inline QStringList zv_bench_child_arguments(const QString& figures, const QString& program,
                                            const QStringList& arguments)
{
    return QStringList{figures, program} + arguments;
}

inline s_child_figures zv_bench_read_child(const QString& figures)
{
    s_child_figures read;
    QFile file(figures);
    if (!file.open(QIODevice::ReadOnly))
        return read;
    const QList<QByteArray> parts = file.readAll().simplified().split(' ');
    if (parts.size() == 3) {
        read.user_ms = parts.at(0).toDouble();
        read.system_ms = parts.at(1).toDouble();
        read.peak_mib = parts.at(2).toDouble() / 1024.0;
        read.ok = true;
    }
    file.remove();
    return read;
}

#endif // ZV_BENCH_CHILD_H
