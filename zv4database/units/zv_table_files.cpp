#include "zv_table_files.h"

#include "zv_string.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace zv_table_files {

void log_table(const QString& text)
{
    zv_string log;
    log.log_event(sev_critical, text, event_shared_classes);
}

bool write_all(int fd, const QByteArray& bytes)
{
    const char* next = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, size_t(left));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        next += written;
        left -= written;
    }
    return true;
}

bool replace_file(const QString& path, const QByteArray& data, bool sync)
{
    return write_beside(path, data, sync) && put_in_place(path);
}

bool write_beside(const QString& path, const QByteArray& data, bool sync)
{
    const QFileInfo info(path);
    if (info.exists() && (!info.isFile() || !info.isWritable())) {
        return false;
    }
    const QByteArray temporary = QFile::encodeName(path + QLatin1String(temporary_suffix));
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    const bool ok = write_all(fd, data) && (!sync || ::fdatasync(fd) == 0);
    if (::close(fd) != 0 || !ok) {
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

bool put_in_place(const QString& path)
{
    const QByteArray temporary = QFile::encodeName(path + QLatin1String(temporary_suffix));
    if (std::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

void sync_file_system(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
}

void sync_folder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool read_whole_file(const QString& path, QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError;
}

// Eight bytes at a time, each step a multiply and a rotation: enough to tell one state of the index files
// from another, at the speed of reading them.
quint64 fingerprint(const QByteArray& bytes, quint64 seed)
{
    const quint64 prime = 0x9E3779B97F4A7C15ULL;
    quint64 hash = seed ^ (quint64(bytes.size()) * prime);
    const char* data = bytes.constData();
    const int words = bytes.size() / 8;
    for (int i = 0; i < words; ++i) {
        quint64 word;
        memcpy(&word, data + 8 * i, 8);
        hash = ((hash ^ word) * prime);
        hash = (hash << 31) | (hash >> 33);
    }
    quint64 tail = 0;
    memcpy(&tail, data + 8 * words, size_t(bytes.size() - 8 * words));
    hash = (hash ^ tail) * prime;
    return hash ^ (hash >> 29);
}

quint64 fingerprint_on_disk(const QString& table_path)
{
    const QString hash_path = table_path + QLatin1String(index_suffix);
    const QString free_path = table_path + QLatin1String(free_suffix);
    QByteArray index;
    QByteArray free_rows;
    const bool has_index = QFileInfo(hash_path).isFile() && read_whole_file(hash_path, index);
    const bool has_free = QFileInfo(free_path).isFile() && read_whole_file(free_path, free_rows);
    return index_files_fingerprint(has_index, index, has_free, free_rows);
}

quint64 index_files_fingerprint(bool has_index, const QByteArray& index, bool has_free,
                                const QByteArray& free_rows)
{
    quint64 hash = fingerprint(QByteArray(has_index ? "i" : "-") + QByteArray::number(index.size()));
    hash = fingerprint(index, hash);
    hash = fingerprint(QByteArray(has_free ? "f" : "-") + QByteArray::number(free_rows.size()), hash);
    return fingerprint(free_rows, hash);
}

} // namespace zv_table_files
