// Makes the disk under one folder fail as a full disk or a read-only file system does, for the test
// program that links this (the calls of the C library that write files are taken over in the program).
// Outside the folder, and while no failure is set, every call goes through unchanged.
#ifndef ZV_FAILING_WRITES_H
#define ZV_FAILING_WRITES_H

#include <QString>

#include <cerrno>

namespace zv_failing_writes {

// From now on, files under folder take `allowed` more bytes and then refuse every write with error:
// ENOSPC (a full disk: a write that passes the bytes left is cut there, as the kernel does, while bytes
// that overwrite what a file holds need no room; syncs fail too when syncs is set), EROFS (a read-only file
// system: besides, no file opens for writing, none is made, renamed, removed or cut, and no sync succeeds) or
// EACCES (a folder whose write permission was taken away: no file is made, renamed or removed there, while
// files that are open or opened take writes as before).
void fail_after(const QString& folder, long long allowed, int error, bool syncs = true);
// The next `count` syncs of files under folder fail with error (EIO, as a network home's one error),
// and the syncs after them work; every other call goes through. Independent of fail_after.
void fail_syncs(const QString& folder, int count, int error = EIO);
// Every open of the file at path (for reading too) fails with error, as a file of another user's with
// mode 600 refuses this one (EACCES); the test runs as root, whom no mode refuses. Independent of
// fail_after; an empty path opens everything again.
void refuse_opens(const QString& path, int error = EACCES);
// Each sync of a file or folder under folder takes ms milliseconds longer (a network home, a failing
// USB disk); 0 makes them as fast as the disk again.
void slow_syncs(const QString& folder, int ms);
// Every call goes through again.
void stop();
// How many calls were refused since the failure was set.
int refused();

// A failure for the length of a scope.
class scope
{
public:
    scope(const QString& folder, long long allowed, int error, bool syncs = true)
    {
        fail_after(folder, allowed, error, syncs);
    }
    ~scope() { stop(); }
    scope(const scope&) = delete;
    scope& operator=(const scope&) = delete;
};

} // namespace zv_failing_writes

#endif // ZV_FAILING_WRITES_H
