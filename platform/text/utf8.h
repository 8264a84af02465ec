#pragma once
// UTF-8 decoding, one character at a time, for text that arrives as bytes and may not be valid
// UTF-8.

#include <cstddef>
#include <string_view>

namespace text {

// One decoded character, or (valid == false) one byte that starts no valid UTF-8 sequence.
struct DecodedCharacter {
  char32_t code_point = 0;
  std::size_t length = 1;  // bytes consumed; always 1 for an invalid byte
  bool valid = false;
};

// Decodes the character that starts at position (which must be inside text). Overlong forms,
// UTF-16 surrogates and values beyond U+10FFFF are invalid, as are truncated sequences.
DecodedCharacter decode_utf8_at(std::string_view text, std::size_t position);

}  // namespace text
