// Makes every file write of this process fail while it lives, as a full disk does; reads go on working.
#ifndef ZV_WRITE_FAILURE_H
#define ZV_WRITE_FAILURE_H

#include <csignal>
#include <sys/resource.h>

class zv_write_failure
{
public:
    zv_write_failure()
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limit = m_saved;
        limit.rlim_cur = 1;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~zv_write_failure() { setrlimit(RLIMIT_FSIZE, &m_saved); }
    zv_write_failure(const zv_write_failure&) = delete;
    zv_write_failure& operator=(const zv_write_failure&) = delete;

private:
    rlimit m_saved{};
};

#endif // ZV_WRITE_FAILURE_H
