/*
 * Converts UTF-8 to CP1252 one decoded character at a time. encode keeps code points below 0x80
 * and from 0xA0 to 0xFF as the same byte, looks every other one up in the 32-entry table for 0x80
 * to 0x9F, and gives '?' when it finds nothing.
 */
#include "platform/pdf/cp1252.h"

#include <array>
#include <cstdint>

#include "platform/text/utf8.h"

namespace pdf {
namespace {

// The characters CP1252 puts at 0x80 to 0x9F (0 where the code is undefined). Everything from
// U+00A0 to U+00FF keeps its value, as in Latin-1.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char encode(char32_t code_point) {
  // NUL would otherwise pass the test below 0x80 and end libharu's C string early.
  if (code_point == 0) return kUnencodable;
  if (code_point < 0x80 || (code_point >= 0xA0 && code_point <= 0xFF)) {
    return static_cast<char>(code_point);
  }
  for (std::size_t index = 0; index < kHighControls.size(); ++index) {
    // Zero entries mark undefined slots and never match; a match at index 0 gives byte 0x80.
    if (kHighControls[index] != 0 && kHighControls[index] == code_point) {
      return static_cast<char>(0x80 + index);
    }
  }
  return kUnencodable;
}

}  // namespace

bool cp1252_holds(char32_t code_point) {
  // encode also returns '?' for '?' itself, so that character is counted as held separately.
  return encode(code_point) != kUnencodable || code_point == kUnencodable;
}

std::string utf8_to_cp1252(std::string_view utf8) {
  std::string encoded;
  encoded.reserve(utf8.size());
  std::size_t position = 0;
  while (position < utf8.size()) {
    const text::DecodedCharacter character = text::decode_utf8_at(utf8, position);
    // Each decoded character, valid or not, gives exactly one byte: "é", two bytes of UTF-8,
    // becomes one.
    encoded.push_back(character.valid ? encode(character.code_point) : kUnencodable);
    position += character.length;
  }
  return encoded;
}

}  // namespace pdf
