#pragma once
// Decimal numbers for the text writers, from integers scaled by a power of ten: "-10.200" is
// (-10200, 3). Working on integers keeps the output exact and avoids formatting doubles, which
// dominates writing a large design otherwise. Each function writes at `out` and returns the end;
// the caller provides room for kMaxDecimalChars characters.

#include <cstddef>
#include <cstdint>

namespace embroidery {

// A sign, twenty digits and a point.
inline constexpr std::size_t kMaxDecimalChars = 22;

char* write_unsigned(char* out, std::uint64_t value);

// scaled / 10^decimals with exactly `decimals` digits after the point (none and no point for 0).
char* write_fixed(char* out, std::int64_t scaled, int decimals);

// The same without trailing zeros in the fraction, and without the point when nothing is left.
char* write_trimmed(char* out, std::int64_t scaled, int decimals);

}  // namespace embroidery
