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

// White space as the front-end's tools understand it: the ASCII controls \t \n \v \f \r,
// the separators U+001C..U+001F, the blank, and the Unicode space characters (U+0085, U+00A0,
// U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
bool is_white_space(char32_t code_point);

// The text without leading and trailing white space. Invalid bytes are never white space.
std::string_view trim_white_space(std::string_view text);

}  // namespace text
