// The C library's file-writing calls, taken over in the test program: each goes to the next definition
// (the C library's, or a sanitizer's in front of it) unless the failure set for its folder refuses it.
#include "zv_failing_writes.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<bool> g_armed{false};
std::mutex g_mutex;
std::string g_folder;
long long g_left = 0;
int g_error = 0;
bool g_syncs = true;
std::atomic<int> g_refused{0};
// Syncs to fail once each, under their own folder.
std::atomic<int> g_sync_failures{0};
std::string g_sync_folder;
int g_sync_error = 0;
// Paths no open may open, each with its error.
std::atomic<bool> g_refusing_opens{false};
std::vector<std::pair<std::string, int>> g_refused_opens;
// Syncs under their folder made slower.
std::atomic<int> g_slow_sync_ms{0};
std::string g_slow_folder;

template <typename F>
F next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

std::string fd_path(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t length = ::readlink(link, target, sizeof target);
    return length > 0 ? std::string(target, size_t(length)) : std::string();
}

// Empty while no failure is set: nothing is looked up then.
std::string absolute(int dirfd, const char* path)
{
    if (!path || !g_armed.load())
        return std::string();
    if (path[0] == '/')
        return path;
    std::string base;
    if (dirfd == AT_FDCWD) {
        char cwd[4096];
        if (::getcwd(cwd, sizeof cwd))
            base = cwd;
    } else {
        base = fd_path(dirfd);
    }
    return base + "/" + path;
}

bool under(const std::string& path)
{
    return path == g_folder || path.compare(0, g_folder.size() + 1, g_folder + "/") == 0;
}

// The error to fail with when the disk refuses this path now, else 0. Only the read-only kinds refuse
// what is not a write; a folder without write permission refuses only changes of its names.
int refusal(const std::string& path, bool read_only_only, bool names_only = false)
{
    if (!g_armed.load())
        return 0;
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_left > 0 || !under(path) || (read_only_only && g_error != EROFS && g_error != EACCES) ||
        (!names_only && g_error == EACCES))
        return 0;
    ++g_refused;
    return g_error;
}

// Sets errno; true, so that a refusal reads as one.
bool refuse(int error)
{
    errno = error;
    return true;
}

// How many of count bytes a write to fd at offset (-1: where the file stands) may make, or -1 with errno
// set when it is refused. A full disk takes the bytes that overwrite what the file holds, as a file system
// that writes in place does: only those beyond its end need room.
ssize_t allowed_bytes(int fd, size_t count, off_t offset = -1)
{
    if (!g_armed.load())
        return ssize_t(count);
    const std::string path = fd_path(fd);
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!under(path) || g_error == EACCES)
        return ssize_t(count);
    long long within = 0;
    struct stat info;
    if (g_error == ENOSPC && ::fstat(fd, &info) == 0) {
        const bool appends = (::fcntl(fd, F_GETFL) & O_APPEND) != 0;
        const long long at = appends ? info.st_size : offset >= 0 ? offset : ::lseek(fd, 0, SEEK_CUR);
        within = std::max<long long>(0, std::min<long long>((long long)count, info.st_size - at));
    }
    if ((g_left <= 0 && within == 0) || count == 0) {
        if (count == 0)
            return 0;
        ++g_refused;
        errno = g_error;
        return -1;
    }
    const long long granted =
        within + std::min<long long>(std::max<long long>(g_left, 0), (long long)count - within);
    g_left -= granted - within;
    return ssize_t(granted);
}

bool writes_mode(int flags)
{
    return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

// The refusal of an open: a folder without write permission refuses one that makes a file.
int open_refusal(const std::string& path, int flags)
{
    if (path.empty() || !writes_mode(flags))
        return 0;
    const bool makes =
        (flags & O_TMPFILE) == O_TMPFILE || ((flags & O_CREAT) && ::access(path.c_str(), F_OK) != 0);
    return refusal(path, true, makes);
}

mode_t mode_of(int flags, va_list& arguments)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(arguments, int)) : 0;
}

// Each refusal below sets errno and returns true when the call is refused.
bool sync_refusal(int fd)
{
    if (g_sync_failures.load() > 0) {
        const std::string path = fd_path(fd);
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_sync_failures.load() > 0 &&
            (path.compare(0, g_sync_folder.size() + 1, g_sync_folder + "/") == 0)) {
            --g_sync_failures;
            ++g_refused;
            return refuse(g_sync_error);
        }
    }
    if (!g_armed.load() || !g_syncs)
        return false;
    const int error = refusal(fd_path(fd), false);
    return error != 0 && refuse(error);
}

bool cut_refusal(int fd)
{
    if (!g_armed.load())
        return false;
    const int error = refusal(fd_path(fd), true);
    return error != 0 && refuse(error);
}

// A change of names: from (and to, when given) made, renamed or removed.
bool names_refusal(int from_dir, const char* from, int to_dir, const char* to)
{
    int error = refusal(absolute(from_dir, from), true, true);
    if (error == 0 && to)
        error = refusal(absolute(to_dir, to), true, true);
    return error != 0 && refuse(error);
}

// The error of a path that no open may open, else 0.
int refused_open(int dirfd, const char* path)
{
    if (!g_refusing_opens.load() || !path)
        return 0;
    std::string whole = path[0] == '/' ? std::string(path) : std::string();
    if (whole.empty()) {
        char cwd[4096];
        whole = (dirfd == AT_FDCWD ? std::string(::getcwd(cwd, sizeof cwd) ? cwd : "") : fd_path(dirfd)) +
                "/" + path;
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    for (const auto& refused : g_refused_opens)
        if (refused.first == whole) {
            ++g_refused;
            return refused.second;
        }
    return 0;
}

void slow_sync(int fd)
{
    const int ms = g_slow_sync_ms.load();
    if (ms <= 0)
        return;
    const std::string path = fd_path(fd);
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!(path == g_slow_folder || path.compare(0, g_slow_folder.size() + 1, g_slow_folder + "/") == 0))
            return;
    }
    ::usleep(useconds_t(ms) * 1000);
}

int open_at(int dirfd, const char* path, int flags, mode_t mode)
{
    static const auto real = next<int (*)(int, const char*, int, ...)>("openat");
    if (const int error = refused_open(dirfd, path)) {
        refuse(error);
        return -1;
    }
    if (const int error = open_refusal(absolute(dirfd, path), flags)) {
        refuse(error);
        return -1;
    }
    return real(dirfd, path, flags, mode);
}

// The ways to open a file take the same optional mode.
#define ZV_TAKE_MODE(flags, mode)                                                                            \
    va_list arguments;                                                                                       \
    va_start(arguments, flags);                                                                              \
    const mode_t mode = mode_of(flags, arguments);                                                           \
    va_end(arguments)

// The folder as the paths of open files name it.
std::string resolved(const QString& folder)
{
    char real[4096];
    const QByteArray name = QFile::encodeName(folder);
    return ::realpath(name.constData(), real) ? std::string(real) : std::string(name.constData());
}

} // namespace

void zv_failing_writes::fail_after(const QString& folder, long long allowed, int error, bool syncs)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_folder = resolved(folder);
    g_left = allowed;
    g_error = error;
    g_syncs = syncs;
    g_refused = 0;
    g_armed = true;
}

void zv_failing_writes::fail_syncs(const QString& folder, int count, int error)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_sync_folder = resolved(folder);
    g_sync_error = error;
    g_refused = 0;
    g_sync_failures = count;
}

void zv_failing_writes::refuse_opens(const QString& path, int error)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (path.isEmpty()) {
        g_refused_opens.clear();
    } else {
        const QFileInfo info(path);
        // The folder as open files name it, the name as given.
        g_refused_opens.emplace_back(resolved(info.path()) + "/" + info.fileName().toStdString(), error);
    }
    g_refusing_opens = !g_refused_opens.empty();
}

void zv_failing_writes::slow_syncs(const QString& folder, int ms)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_slow_folder = resolved(folder);
    g_slow_sync_ms = ms;
}

void zv_failing_writes::stop()
{
    g_armed = false;
    g_sync_failures = 0;
    g_slow_sync_ms = 0;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_refused_opens.clear();
    g_refusing_opens = false;
}

int zv_failing_writes::refused()
{
    return g_refused.load();
}

extern "C" {

ssize_t write(int fd, const void* data, size_t count)
{
    static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    const ssize_t granted = allowed_bytes(fd, count);
    return granted < 0 ? -1 : real(fd, data, size_t(granted));
}

ssize_t pwrite(int fd, const void* data, size_t count, off_t offset)
{
    static const auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    const ssize_t granted = allowed_bytes(fd, count, offset);
    return granted < 0 ? -1 : real(fd, data, size_t(granted), offset);
}

ssize_t pwrite64(int fd, const void* data, size_t count, off64_t offset)
{
    static const auto real = next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    const ssize_t granted = allowed_bytes(fd, count, off_t(offset));
    return granted < 0 ? -1 : real(fd, data, size_t(granted), offset);
}

ssize_t writev(int fd, const struct iovec* parts, int count)
{
    static const auto real = next<ssize_t (*)(int, const struct iovec*, int)>("writev");
    size_t total = 0;
    for (int i = 0; i < count; ++i)
        total += parts[i].iov_len;
    const ssize_t granted = allowed_bytes(fd, total);
    if (granted < 0)
        return -1;
    if (size_t(granted) == total)
        return real(fd, parts, count);
    // Cut where the disk is full: the whole parts that fit, then the part that is cut.
    std::vector<iovec> cut;
    size_t left = size_t(granted);
    for (int i = 0; i < count && left > 0; ++i) {
        iovec part = parts[i];
        part.iov_len = std::min(part.iov_len, left);
        left -= part.iov_len;
        cut.push_back(part);
    }
    return real(fd, cut.data(), int(cut.size()));
}

int fsync(int fd)
{
    static const auto real = next<int (*)(int)>("fsync");
    slow_sync(fd);
    return sync_refusal(fd) ? -1 : real(fd);
}

int fdatasync(int fd)
{
    static const auto real = next<int (*)(int)>("fdatasync");
    slow_sync(fd);
    return sync_refusal(fd) ? -1 : real(fd);
}

int open(const char* path, int flags, ...)
{
    ZV_TAKE_MODE(flags, mode);
    return open_at(AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    ZV_TAKE_MODE(flags, mode);
    return open_at(AT_FDCWD, path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...)
{
    ZV_TAKE_MODE(flags, mode);
    return open_at(dirfd, path, flags, mode);
}

int openat64(int dirfd, const char* path, int flags, ...)
{
    ZV_TAKE_MODE(flags, mode);
    return open_at(dirfd, path, flags, mode);
}

int creat(const char* path, mode_t mode)
{
    return open_at(AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC, mode);
}

int creat64(const char* path, mode_t mode)
{
    return open_at(AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC, mode);
}

int ftruncate(int fd, off_t size) __THROW
{
    static const auto real = next<int (*)(int, off_t)>("ftruncate");
    return cut_refusal(fd) ? -1 : real(fd, size);
}

int ftruncate64(int fd, off64_t size) __THROW
{
    static const auto real = next<int (*)(int, off64_t)>("ftruncate64");
    return cut_refusal(fd) ? -1 : real(fd, size);
}

int rename(const char* from, const char* to) __THROW
{
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    return names_refusal(AT_FDCWD, from, AT_FDCWD, to) ? -1 : real(from, to);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) __THROW
{
    static const auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
    return names_refusal(from_dir, from, to_dir, to) ? -1 : real(from_dir, from, to_dir, to);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned int flags) __THROW
{
    static const auto real = next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    return names_refusal(from_dir, from, to_dir, to) ? -1 : real(from_dir, from, to_dir, to, flags);
}

int unlink(const char* path) __THROW
{
    static const auto real = next<int (*)(const char*)>("unlink");
    return names_refusal(AT_FDCWD, path, AT_FDCWD, nullptr) ? -1 : real(path);
}

int unlinkat(int dirfd, const char* path, int flags) __THROW
{
    static const auto real = next<int (*)(int, const char*, int)>("unlinkat");
    return names_refusal(dirfd, path, AT_FDCWD, nullptr) ? -1 : real(dirfd, path, flags);
}

int link(const char* from, const char* to) __THROW
{
    static const auto real = next<int (*)(const char*, const char*)>("link");
    return names_refusal(AT_FDCWD, to, AT_FDCWD, nullptr) ? -1 : real(from, to);
}

int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) __THROW
{
    static const auto real = next<int (*)(int, const char*, int, const char*, int)>("linkat");
    return names_refusal(to_dir, to, AT_FDCWD, nullptr) ? -1 : real(from_dir, from, to_dir, to, flags);
}

int mkdir(const char* path, mode_t mode) __THROW
{
    static const auto real = next<int (*)(const char*, mode_t)>("mkdir");
    return names_refusal(AT_FDCWD, path, AT_FDCWD, nullptr) ? -1 : real(path, mode);
}

} // extern "C"
