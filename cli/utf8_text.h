#pragma once
// UTF-8 checks for the command line's inputs: option values and the design list arrive as bytes
// that may not be valid UTF-8, and the output protocol must stay pure ASCII whatever they hold.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text/utf8.h"

// The offset of the first byte that is not part of valid UTF-8, or no value when all is valid.
std::optional<std::size_t> first_invalid_utf8_offset(std::string_view text);

// White space as the front-end's tools understand it: the ASCII controls \t \n \v \f \r,
// the separators U+001C..U+001F, the blank, and the Unicode space characters (U+0085, U+00A0,
// U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
bool is_white_space(char32_t code_point);

// The text without leading and trailing white space. Invalid bytes are never white space.
std::string_view trim_white_space(std::string_view text);
