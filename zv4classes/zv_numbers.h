// Whole numbers of tagged texts brought into the range of the types that take them: a record may hold
// any number, and the controls and lists of the client count in int. Free helpers of the core library.
#ifndef ZV_NUMBERS_H
#define ZV_NUMBERS_H

#include <algorithm>
#include <limits>

namespace zv_numbers {

// The value, or the nearest end of the range of int.
inline int clamp_to_int(long long value)
{
    return static_cast<int>(
        std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace zv_numbers

#endif // ZV_NUMBERS_H
