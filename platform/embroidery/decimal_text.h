#pragma once
// Decimal numbers for the text writers, from integers scaled by a power of ten: "-10.200" is
// write_fixed<3>(-10200). Working on integers keeps the output exact and avoids formatting
// doubles, which otherwise dominates writing a large design; the number of decimals is a
// template argument so that every division is by a constant (a multiplication). Each function
// writes at `out` and returns the end; the caller provides room for kMaxDecimalChars characters.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace embroidery {

// A sign, twenty digits and a point.
inline constexpr std::size_t kMaxDecimalChars = 22;

namespace decimal_detail {

inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline constexpr std::uint64_t kPowersOfTen[] = {1ULL,
                                                 10ULL,
                                                 100ULL,
                                                 1000ULL,
                                                 10000ULL,
                                                 100000ULL,
                                                 1000000ULL,
                                                 10000000ULL,
                                                 100000000ULL,
                                                 1000000000ULL,
                                                 10000000000ULL,
                                                 100000000000ULL,
                                                 1000000000000ULL,
                                                 10000000000000ULL,
                                                 100000000000000ULL,
                                                 1000000000000000ULL,
                                                 10000000000000000ULL,
                                                 100000000000000000ULL,
                                                 1000000000000000000ULL,
                                                 10000000000000000000ULL};

inline int digit_count(std::uint64_t value) {
  // log10 from the highest set bit (1233/4096 ≈ log10 2), then one correction.
  const int bits = 64 - __builtin_clzll(value | 1);
  const int estimate = (bits * 1233) >> 12;
  return estimate + 1 - ((value | 1) < kPowersOfTen[estimate] ? 1 : 0);
}

// All digits of `value`, ending at `end`. Most numbers in a design file fit 32 bits, whose
// divisions by constants are cheaper.
template <typename Unsigned>
void put_digits_backwards(char* end, Unsigned value) {
  while (value >= 100) {
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * (value % 100), 2);
    value /= 100;
  }
  if (value >= 10) {
    std::memcpy(end - 2, kDigitPairs + 2 * value, 2);
  } else {
    end[-1] = static_cast<char>('0' + value);
  }
}

// Exactly `Width` digits of `value` (less than 10^Width) with leading zeros.
template <int Width>
char* put_padded(char* out, std::uint64_t value) {
  for (int index = Width - 1; index >= 0; --index) {
    out[index] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return out + Width;
}

// The two characters of a number below 100, as they lie in memory.
inline std::uint64_t digit_pair(std::uint32_t value) {
  std::uint16_t pair = 0;
  std::memcpy(&pair, kDigitPairs + 2 * value, sizeof pair);
  return pair;
}

// Trailing zeros of a nonzero fraction of `Decimals` digits.
template <int Decimals>
int trailing_zeros(std::uint64_t fraction) {
  int zeros = 0;
  while (zeros < Decimals - 1 && fraction % 10 == 0) {
    fraction /= 10;
    ++zeros;
  }
  return zeros;
}

inline std::uint64_t magnitude(std::int64_t value) {
  return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

}  // namespace decimal_detail

inline char* write_unsigned(char* out, std::uint64_t value) {
  const int width = decimal_detail::digit_count(value);
  if (std::endian::native == std::endian::little && value < decimal_detail::kPowersOfTen[8]) {
    // The usual case, without a branch per digit: all eight places are formatted into one word
    // (first digit in the lowest byte), the leading zeros shifted out, and the word stored
    // whole. The store takes eight bytes whatever the width; the caller's room for a number
    // covers the spare ones, which the next characters overwrite.
    const auto small = static_cast<std::uint32_t>(value);
    const std::uint64_t digits = decimal_detail::digit_pair(small / 1000000) |
                                 decimal_detail::digit_pair(small / 10000 % 100) << 16 |
                                 decimal_detail::digit_pair(small / 100 % 100) << 32 |
                                 decimal_detail::digit_pair(small % 100) << 48;
    const std::uint64_t significant = digits >> (8 * (8 - width));
    std::memcpy(out, &significant, sizeof significant);
  } else {
    decimal_detail::put_digits_backwards(out + width, value);
  }
  return out + width;
}

namespace decimal_detail {

// Writes the sign and the whole part of scaled / 10^Decimals; returns the end and the fraction.
template <int Decimals>
char* write_whole_part(char* out, std::int64_t scaled, std::uint64_t& fraction) {
  static_assert(Decimals >= 0 && Decimals < 19);
  if (scaled < 0) *out++ = '-';
  const std::uint64_t whole = magnitude(scaled);
  constexpr std::uint64_t kPower = kPowersOfTen[Decimals];
  fraction = whole % kPower;
  return write_unsigned(out, whole / kPower);
}

}  // namespace decimal_detail

// scaled / 10^Decimals with exactly `Decimals` digits after the point.
template <int Decimals>
char* write_fixed(char* out, std::int64_t scaled) {
  std::uint64_t fraction = 0;
  out = decimal_detail::write_whole_part<Decimals>(out, scaled, fraction);
  if constexpr (Decimals > 0) {
    *out++ = '.';
    out = decimal_detail::put_padded<Decimals>(out, fraction);
  }
  return out;
}

// The same without trailing zeros in the fraction, and without the point when nothing is left.
template <int Decimals>
char* write_trimmed(char* out, std::int64_t scaled) {
  std::uint64_t fraction = 0;
  out = decimal_detail::write_whole_part<Decimals>(out, scaled, fraction);
  if (fraction == 0) return out;
  *out = '.';
  char* const end = decimal_detail::put_padded<Decimals>(out + 1, fraction);
  return end - decimal_detail::trailing_zeros<Decimals>(fraction);
}

}  // namespace embroidery
