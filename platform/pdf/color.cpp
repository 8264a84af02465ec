#include "platform/pdf/color.h"

namespace pdf {
namespace {

constexpr std::size_t kHexColorLength = 7;

int hex_digit(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<Color> parse_hex_color(std::string_view text) {
  if (text.size() != kHexColorLength || text[0] != '#') return std::nullopt;
  int components[3] = {};
  for (int component = 0; component < 3; ++component) {
    const int high = hex_digit(text[1 + 2 * component]);
    const int low = hex_digit(text[2 + 2 * component]);
    if (high < 0 || low < 0) return std::nullopt;
    components[component] = high * 16 + low;
  }
  return rgb8(components[0], components[1], components[2]);
}

}  // namespace pdf
