/*
 * Converts text between the encodings PES files use and UTF-8, each function walking its input
 * once into a string reserved at the input's size. The Latin-1 and UTF-16LE readers both encode
 * code points through append_utf8. Lone surrogates become U+FFFD; going back to Latin-1, anything
 * outside it or malformed becomes '?'.
 */
#include "platform/embroidery/codecs/pes_text.h"

namespace embroidery {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Picks 1 to 4 bytes by the code point's range, e.g. 0xE9 gives C3 A9.
void append_utf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | code >> 6));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | code >> 12));
    out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | code >> 18));
    out.push_back(static_cast<char>(0x80 | (code >> 12 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

bool is_high_surrogate(char32_t unit) {
  return unit >= 0xD800 && unit < 0xDC00;
}
bool is_low_surrogate(char32_t unit) {
  return unit >= 0xDC00 && unit < 0xE000;
}

}  // namespace

std::string latin1_to_utf8(std::span<const std::uint8_t> text) {
  std::string out;
  out.reserve(text.size());
  // Each Latin-1 byte equals its code point, so it is encoded as is.
  for (const std::uint8_t byte : text) append_utf8(out, byte);
  return out;
}

std::string utf16le_to_utf8(std::span<const std::uint8_t> text) {
  std::string out;
  out.reserve(text.size());
  // A trailing odd byte is dropped.
  for (std::size_t at = 0; at + 1 < text.size(); at += 2) {
    const char32_t unit = text[at] | char32_t{text[at + 1]} << 8;
    if (is_high_surrogate(unit) && at + 3 < text.size()) {
      const char32_t low = text[at + 2] | char32_t{text[at + 3]} << 8;
      if (is_low_surrogate(low)) {
        // Combines a surrogate pair, e.g. D83D DE00 gives 0x1F600.
        append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        at += 2;
        continue;
      }
    }
    append_utf8(out, (is_high_surrogate(unit) || is_low_surrogate(unit)) ? kReplacement : unit);
  }
  return out;
}

std::string utf8_to_latin1(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
      out.push_back(static_cast<char>(lead));
      ++at;
      continue;
    }
    // A stray continuation byte counts as a one-byte character.
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // Only two-byte forms can decode to Latin-1; C4 80 decodes to 0x100 and becomes '?'.
    if (length == 2 && at + 1 < text.size() &&
        (static_cast<unsigned char>(text[at + 1]) & 0xC0) == 0x80) {
      const unsigned code = (lead & 0x1F) << 6 | (static_cast<unsigned char>(text[at + 1]) & 0x3F);
      out.push_back(code < 0x100 ? static_cast<char>(code) : '?');
    } else {
      out.push_back('?');
    }
    // Skip the continuation bytes of this character, whatever they are.
    ++at;
    // Stops at a non-continuation byte so the next character is not swallowed.
    while (--length > 0 && at < text.size() &&
           (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
      ++at;
  }
  return out;
}

}  // namespace embroidery
