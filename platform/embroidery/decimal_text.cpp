/*
 * Formats integers as decimal text with the number of decimals chosen at run time. write_fixed
 * keeps every decimal, and write_trimmed drops trailing zeros. Both go through write_signed, which
 * peels the fraction digits off before writing the whole part. Decimals are clamped to 0..9 first,
 * which also bounds the fraction buffer.
 */
#include "platform/embroidery/decimal_text.h"

#include <cstring>

namespace embroidery {
namespace {

// Characters 2n and 2n+1 spell n for each n below 100, so one lookup writes two digits.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

constexpr std::uint64_t kPowersOfTen[] = {1ULL,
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
// Caps digit_count so it never indexes past the last power of ten; 2^64 - 1 has twenty digits.
constexpr int kLargestCountedDigits = 20;
constexpr int kMaxDecimals = 9;

// The digits of `value`, exactly `width` of them with leading zeros, ending at `end`.
void write_digits_backwards(char* end, std::uint64_t value, int width) {
  char* out = end;
  while (width >= 2) {
    out -= 2;
    std::memcpy(out, kDigitPairs + 2 * (value % 100), 2);
    value /= 100;
    width -= 2;
  }
  // An odd width leaves one leading digit, written last because the output grows leftward from
  // `end`.
  if (width == 1) *--out = static_cast<char>('0' + value % 10);
}

int digit_count(std::uint64_t value) {
  // Starting at 1 gives zero one digit.
  int count = 1;
  while (count < kLargestCountedDigits && value >= kPowersOfTen[count]) ++count;
  return count;
}

std::uint64_t magnitude(std::int64_t value) {
  // Negating in unsigned arithmetic keeps the most negative int64 exact, where -value would
  // overflow.
  return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

int clamp_decimals(int decimals) {
  return decimals < 0 ? 0 : (decimals > kMaxDecimals ? kMaxDecimals : decimals);
}

char* write_unsigned_digits(char* out, std::uint64_t value) {
  const int width = digit_count(value);
  write_digits_backwards(out + width, value, width);
  return out + width;
}

// Division by a constant compiles to a multiplication; a 64-bit division by a variable power
// of ten would cost more than the rest of the number.
char* write_signed(char* out, bool negative, std::uint64_t whole, int decimals) {
  if (negative) *out++ = '-';
  char fraction[kMaxDecimals];
  // Fills the fraction from its last digit. For write_fixed(out, -10200, 3), this puts 200 here
  // and leaves 10 for the whole part, giving -10.200.
  for (int index = decimals - 1; index >= 0; --index) {
    fraction[index] = static_cast<char>('0' + whole % 10);
    whole /= 10;
  }
  out = write_unsigned_digits(out, whole);
  if (decimals == 0) return out;
  *out++ = '.';
  std::memcpy(out, fraction, static_cast<std::size_t>(decimals));
  return out + decimals;
}

}  // namespace

char* write_unsigned(char* out, std::uint64_t value) { return write_unsigned_digits(out, value); }

char* write_fixed(char* out, std::int64_t scaled, int decimals) {
  return write_signed(out, scaled < 0, magnitude(scaled), clamp_decimals(decimals));
}

char* write_trimmed(char* out, std::int64_t scaled, int decimals) {
  decimals = clamp_decimals(decimals);
  std::uint64_t whole = magnitude(scaled);
  // Each stripped zero lowers the decimals by one: 10200 with 3 becomes 102 with 1, so -10200
  // prints as -10.2. Zero strips down to no decimals and prints as 0.
  while (decimals > 0 && whole % 10 == 0) {
    whole /= 10;
    --decimals;
  }
  return write_signed(out, scaled < 0, whole, decimals);
}

}  // namespace embroidery
