/*
 * Walks the text one decoded character at a time and stops at the first byte that fails to decode.
 */
#include "cli/utf8_text.h"

#include <algorithm>
#include <iterator>

namespace cli {

std::optional<std::size_t> first_invalid_utf8_offset(std::string_view text) {
  std::size_t position = 0;
  while (position < text.size()) {
    const text::DecodedCharacter character = text::decode_utf8_at(text, position);
    if (!character.valid) return position;
    // Multi-byte characters are stepped over whole.
    position += character.length;
  }
  return std::nullopt;
}

}  // namespace cli
