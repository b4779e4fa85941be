// The one clock on which the client measures spans of time and keeps its deadlines, and a deadline on
// it. Moving the wall clock (by hand, by a time service, at a change of time zone) moves neither.
#pragma once

#include <QtGlobal>

#include <limits>

namespace zv_clock {

// Milliseconds on a monotonic clock that also counts the time the machine was suspended, so that a
// deadline passes while the machine sleeps, as it does for the station. Only differences mean anything.
qint64 now_ms();

} // namespace zv_clock

// A moment on zv_clock; one never set has passed long ago.
class zv_deadline
{
public:
    zv_deadline() = default;
    // Passes ms milliseconds from now (a negative ms: passed that long ago).
    static zv_deadline in_ms(qint64 ms);

    bool is_set() const { return m_at != unset; }
    bool has_passed() const { return m_at == unset || m_at < zv_clock::now_ms(); }
    // Milliseconds until it passes, at least 0.
    qint64 remaining_ms() const;

    bool operator==(const zv_deadline& other) const { return m_at == other.m_at; }
    bool operator!=(const zv_deadline& other) const { return m_at != other.m_at; }
    bool operator<(const zv_deadline& other) const { return m_at < other.m_at; }
    bool operator>(const zv_deadline& other) const { return m_at > other.m_at; }

private:
    static constexpr qint64 unset = std::numeric_limits<qint64>::min();
    qint64 m_at = unset;
};
