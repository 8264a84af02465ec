#include "platform/embroidery/thread_text.h"

namespace embroidery {
namespace {

// The length of the well-formed UTF-8 character at the start of `text` and its code point, or a
// length of 0 when the bytes there are not one.
struct Character {
  std::size_t length = 0;
  char32_t code = 0;
};

Character next_character(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  if (lead < 0x80) return {1, lead};
  std::size_t length = 0;
  char32_t code = 0;
  if (lead >= 0xC2 && lead < 0xE0) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead < 0xF5) {
    length = 4;
    code = lead & 0x07;
  } else {
    return {};
  }
  if (text.size() < length) return {};
  for (std::size_t at = 1; at < length; ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if ((byte & 0xC0) != 0x80) return {};
    code = code << 6 | (byte & 0x3F);
  }
  // Overlong forms, surrogates and values past Unicode are not characters.
  const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < smallest[length] || (code >= 0xD800 && code < 0xE000) || code > 0x10FFFF) return {};
  return {length, code};
}

bool is_control(char32_t code) {
  return code < 0x20 || (code >= 0x7F && code < 0xA0);
}

}  // namespace

std::string printable_thread_text(std::string_view text) {
  std::string result;
  std::size_t characters = 0;
  bool space_pending = false;
  while (!text.empty() && characters < kMaxThreadTextCharacters) {
    const Character character = next_character(text);
    if (character.length == 0) {  // a stray byte: dropped
      text.remove_prefix(1);
      continue;
    }
    const std::string_view bytes = text.substr(0, character.length);
    text.remove_prefix(character.length);
    if (character.code == ' ' || is_control(character.code)) {
      space_pending = !result.empty();
      continue;
    }
    if (space_pending) {
      if (++characters == kMaxThreadTextCharacters) break;
      result += ' ';
      space_pending = false;
    }
    result += bytes;
    ++characters;
  }
  return result;
}

}  // namespace embroidery
