// Whole numbers of tagged texts brought into the range of the types that take them: a record may hold
// any number, and the controls and lists of the client count in int. Free helpers of the core library.
#ifndef ZV_NUMBERS_H
#define ZV_NUMBERS_H

#include <QString>

#include <algorithm>
#include <limits>

namespace zv_numbers {

// The value, or the nearest end of the range of int.
inline int clamp_to_int(long long value)
{
    return static_cast<int>(
        std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The share of the mark range [minimum, maximum] that mark reached, in hundredths of a percent,
// truncated toward zero; 0 when the range is empty. Formed in 64 bits: marks times 10000 pass 32 bits.
inline long long percent_hundredths(long long mark, long long minimum, long long maximum)
{
    if (maximum == minimum)
        return 0;
    return (mark - minimum) * 10000 / (maximum - minimum);
}

// Marks typed as a decimal number, in whole hundredths truncated toward zero. The decimal is taken as
// typed: 1.15 is 115, although 1.15 * 100 is 114.99999999999999 in binary floating point.
inline long long truncated_hundredths(double marks)
{
    const double scaled = marks * 100.0;
    if (!(scaled == scaled))
        return 0;
    const double nudged = scaled + (scaled < 0 ? -1e-7 : 1e-7);
    return static_cast<long long>(std::clamp(nudged, -9.0e18, 9.0e18));
}

// A decimal number typed with either mark before its decimals: a lone comma, with no point anywhere, is
// the decimal point ("2,5" is 2.5); otherwise commas stay as typed (thousands in "1,234.5"). The page's
// marking engine reads a typed answer by the same rule.
inline QString decimal_point_text(const QString& typed)
{
    if (typed.count(QLatin1Char(',')) != 1 || typed.contains(QLatin1Char('.')))
        return typed;
    QString text = typed;
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return text;
}

} // namespace zv_numbers

#endif // ZV_NUMBERS_H
