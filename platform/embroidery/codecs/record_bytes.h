#pragma once
// Small decodings of single record bytes that several readers share.

#include <cstdint>
#include <string>

namespace embroidery {

// Two lower-case hex digits, for naming an unknown code in a message.
inline std::string hex_byte(std::uint8_t value) {
  constexpr char kDigits[] = "0123456789abcdef";
  return {kDigits[value >> 4], kDigits[value & 0x0F]};
}

// A byte whose top bit is the sign and whose other seven bits are the magnitude: 0x92 is -18,
// 0x80 is zero.
inline int sign_magnitude(std::uint8_t byte) {
  const int magnitude = byte & 0x7F;
  return (byte & 0x80) != 0 ? -magnitude : magnitude;
}

}  // namespace embroidery
