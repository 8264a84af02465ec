#include "platform/pdf/color.h"

#include <charconv>
#include <cstdint>

namespace pdf {
namespace {

constexpr std::size_t kHexColorLength = 7;

}  // namespace

std::optional<Color> parse_hex_color(std::string_view text) {
  if (text.size() != kHexColorLength || text[0] != '#') return std::nullopt;
  // Unsigned, so no sign is taken as part of the number.
  std::uint32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data() + 1, end, value, 16);
  if (error != std::errc() || stop != end) return std::nullopt;
  return rgb8(static_cast<int>(value >> 16), static_cast<int>((value >> 8) & 0xFF),
              static_cast<int>(value & 0xFF));
}

}  // namespace pdf
