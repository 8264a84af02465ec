/*
 * Decodes UTF-8 one character at a time with strict validity checks, classifies code points as
 * white space, and trims text by walking it with the decoder. An invalid byte decodes as one byte
 * that is never white space. Trimming therefore keeps malformed bytes as content and cuts only at
 * character boundaries.
 */
#include "platform/text/utf8.h"

#include <algorithm>
#include <iterator>

namespace text {
namespace {

constexpr char32_t kLargestCodePoint = 0x10FFFF;
constexpr char32_t kFirstSurrogate = 0xD800;
constexpr char32_t kLastSurrogate = 0xDFFF;

bool is_continuation_byte(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

}  // namespace

DecodedCharacter decode_utf8_at(std::string_view text, std::size_t position) {
  const auto lead = static_cast<unsigned char>(text[position]);
  // An ASCII byte is its own code point.
  if (lead < 0x80) return {lead, 1, true};

  std::size_t length = 0;
  char32_t code_point = 0;
  char32_t smallest = 0;  // below this the sequence is an overlong form
  // The lead byte's form gives the sequence length, and its low bits start the code point.
  if ((lead & 0xE0) == 0xC0) {
    length = 2, code_point = lead & 0x1F, smallest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code_point = lead & 0x0F, smallest = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code_point = lead & 0x07, smallest = 0x10000;
  } else {
    // A continuation byte or any other byte that starts no sequence is invalid and consumes one
    // byte.
    return {};
  }
  // Position is inside text, so this cannot underflow; a truncated sequence is invalid with length
  // 1.
  if (text.size() - position < length) return {};
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[position + i]);
    if (!is_continuation_byte(byte)) return {};
    // Each continuation byte adds six bits. For example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9,
    // valid with length 2. C0 80 gives 0, which is below 0x80, an overlong form.
    code_point = (code_point << 6) | (byte & 0x3F);
  }
  if (code_point < smallest || code_point > kLargestCodePoint) return {};
  if (code_point >= kFirstSurrogate && code_point <= kLastSurrogate) return {};
  return {code_point, length, true};
}

bool is_white_space(char32_t code_point) {
  constexpr char32_t kSingleSpaces[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x1C,
                                        0x1D,   0x1E,   0x1F,   0x20,   0x85,   0xA0,
                                        0x1680, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  constexpr char32_t kFirstWideSpace = 0x2000;
  constexpr char32_t kLastWideSpace = 0x200A;
  if (code_point >= kFirstWideSpace && code_point <= kLastWideSpace) return true;
  return std::find(std::begin(kSingleSpaces), std::end(kSingleSpaces), code_point) !=
         std::end(kSingleSpaces);
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = 0;  // one past the last character that is not white space
  bool seen_content = false;
  std::size_t position = 0;
  // Every step advances at least one byte, since an invalid result still has length 1.
  while (position < text.size()) {
    const DecodedCharacter character = decode_utf8_at(text, position);
    const bool white = character.valid && is_white_space(character.code_point);
    if (!white) {
      if (!seen_content) begin = position;
      seen_content = true;
      end = position + character.length;
    }
    position += character.length;
  }
  // For example, " a" followed by U+00A0 gives begin 1 and end 2, so "a". Empty or all-white text
  // gives an empty view rather than a substring of text.
  return seen_content ? text.substr(begin, end - begin) : std::string_view();
}

}  // namespace text
