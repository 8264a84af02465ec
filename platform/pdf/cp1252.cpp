#include "platform/pdf/cp1252.h"

#include <array>
#include <cstdint>

namespace pdf {
namespace {

// The characters CP1252 puts at 0x80 to 0x9F (0 where the code is undefined). Everything from
// U+00A0 to U+00FF keeps its value, as in Latin-1.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

constexpr char32_t kInvalid = 0xFFFFFFFF;

char encode(char32_t code_point) {
  if (code_point == 0) return kUnencodable;
  if (code_point < 0x80 || (code_point >= 0xA0 && code_point <= 0xFF)) {
    return static_cast<char>(code_point);
  }
  for (std::size_t index = 0; index < kHighControls.size(); ++index) {
    if (kHighControls[index] != 0 && kHighControls[index] == code_point) {
      return static_cast<char>(0x80 + index);
    }
  }
  return kUnencodable;
}

bool is_continuation(std::uint8_t byte) {
  return (byte & 0xC0) == 0x80;
}

// Decodes the sequence at `position` and moves past it; a malformed sequence (bad lead byte,
// missing continuation, overlong form, surrogate, beyond U+10FFFF) gives kInvalid and moves one
// byte on, so the next byte is looked at afresh.
char32_t decode(std::string_view utf8, std::size_t& position) {
  const auto lead = static_cast<std::uint8_t>(utf8[position]);
  ++position;
  if (lead < 0x80) return lead;
  std::size_t length = 0;
  char32_t code_point = 0;
  char32_t smallest = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 1;
    code_point = lead & 0x1F;
    smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 2;
    code_point = lead & 0x0F;
    smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 3;
    code_point = lead & 0x07;
    smallest = 0x10000;
  } else {
    return kInvalid;
  }
  if (utf8.size() - position < length) return kInvalid;
  for (std::size_t index = 0; index < length; ++index) {
    const auto byte = static_cast<std::uint8_t>(utf8[position + index]);
    if (!is_continuation(byte)) return kInvalid;
    code_point = (code_point << 6) | (byte & 0x3F);
  }
  if (code_point < smallest || code_point > 0x10FFFF ||
      (code_point >= 0xD800 && code_point <= 0xDFFF)) {
    return kInvalid;
  }
  position += length;
  return code_point;
}

}  // namespace

std::string utf8_to_cp1252(std::string_view utf8) {
  std::string encoded;
  encoded.reserve(utf8.size());
  std::size_t position = 0;
  while (position < utf8.size()) {
    const char32_t code_point = decode(utf8, position);
    encoded.push_back(code_point == kInvalid ? kUnencodable : encode(code_point));
  }
  return encoded;
}

}  // namespace pdf
