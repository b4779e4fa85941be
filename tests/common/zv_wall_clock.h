// Moves the wall clock of the test program that links this (the C library's clock calls are taken over
// in the program: clock_gettime of the real-time clocks, gettimeofday, time), as a person or a time
// service moving the machine's clock would. Monotonic clocks go on unchanged; a suspend moves the one
// that counts it.
#pragma once

#include <QtGlobal>

namespace zv_wall_clock {

// From now on the wall clock reads offset_ms later than it is (earlier for a negative offset).
void shift_ms(qint64 offset_ms);
qint64 shift();
// The machine as after a suspend of ms milliseconds: the clock that counts a suspend (CLOCK_BOOTTIME)
// and the wall clock move on by ms, while CLOCK_MONOTONIC does not; added to every earlier one. Undone
// only by the end of the test program.
void suspend_ms(qint64 ms);

// A shift for the length of a scope.
class scope
{
public:
    explicit scope(qint64 offset_ms) { shift_ms(offset_ms); }
    ~scope() { shift_ms(0); }
    scope(const scope&) = delete;
    scope& operator=(const scope&) = delete;
};

} // namespace zv_wall_clock
