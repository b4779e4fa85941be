// The C library's wall-clock calls, taken over in the test program: each asks the next definition (the
// C library's, or a sanitizer's in front of it) and adds the shift the test set.
#include "zv_wall_clock.h"

#include <atomic>
#include <ctime>
#include <dlfcn.h>
#include <sys/time.h>

namespace {

std::atomic<long long> g_shift_ms{0};
// The suspends made so far: on the suspend-counting clock and on the wall clock.
std::atomic<long long> g_suspended_ms{0};

template <typename F>
F next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool wall(clockid_t clock)
{
    return clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE
#ifdef CLOCK_REALTIME_ALARM
           || clock == CLOCK_REALTIME_ALARM
#endif
#ifdef CLOCK_TAI
           || clock == CLOCK_TAI
#endif
        ;
}

void add(timespec* at, long long shift_ms)
{
    const long long nanoseconds = (long long)at->tv_sec * 1000000000LL + at->tv_nsec + shift_ms * 1000000LL;
    at->tv_sec = time_t(nanoseconds / 1000000000LL);
    at->tv_nsec = long(nanoseconds % 1000000000LL);
}

} // namespace

void zv_wall_clock::shift_ms(qint64 offset_ms)
{
    g_shift_ms.store(offset_ms);
}

qint64 zv_wall_clock::shift()
{
    return g_shift_ms.load();
}

void zv_wall_clock::suspend_ms(qint64 ms)
{
    g_suspended_ms.fetch_add(ms);
}

extern "C" {

int clock_gettime(clockid_t clock, timespec* at) __THROW
{
    static const auto real = next<int (*)(clockid_t, timespec*)>("clock_gettime");
    const int result = real(clock, at);
    const long long suspended_ms = g_suspended_ms.load();
    const long long shift_ms = g_shift_ms.load() + suspended_ms;
    if (result == 0 && at && shift_ms != 0 && wall(clock))
        add(at, shift_ms);
    if (result == 0 && at && suspended_ms != 0 && clock == CLOCK_BOOTTIME)
        add(at, suspended_ms);
    return result;
}

int gettimeofday(timeval* at, void* zone) __THROW
{
    static const auto real = next<int (*)(timeval*, void*)>("gettimeofday");
    const int result = real(at, zone);
    const long long shift_ms = g_shift_ms.load() + g_suspended_ms.load();
    if (result == 0 && at && shift_ms != 0) {
        timespec as_spec{at->tv_sec, long(at->tv_usec) * 1000};
        add(&as_spec, shift_ms);
        at->tv_sec = as_spec.tv_sec;
        at->tv_usec = as_spec.tv_nsec / 1000;
    }
    return result;
}

time_t time(time_t* out) __THROW
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (out)
        *out = now.tv_sec;
    return now.tv_sec;
}

} // extern "C"
