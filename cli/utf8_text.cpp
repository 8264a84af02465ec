#include "cli/utf8_text.h"

#include <algorithm>
#include <iterator>

std::optional<std::size_t> first_invalid_utf8_offset(std::string_view text) {
  std::size_t position = 0;
  while (position < text.size()) {
    const text::DecodedCharacter character = text::decode_utf8_at(text, position);
    if (!character.valid) return position;
    position += character.length;
  }
  return std::nullopt;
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
  while (position < text.size()) {
    const text::DecodedCharacter character = text::decode_utf8_at(text, position);
    const bool white = character.valid && is_white_space(character.code_point);
    if (!white) {
      if (!seen_content) begin = position;
      seen_content = true;
      end = position + character.length;
    }
    position += character.length;
  }
  return seen_content ? text.substr(begin, end - begin) : std::string_view();
}
