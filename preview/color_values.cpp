/*
 * Turns the readings of a thread's colour value into Rgb. A packed integer is split into bytes. A
 * hex text is trimmed and parsed with from_chars, then handed on as such an integer. A component
 * list is truncated and clamped channel by channel.
 */
#include "preview/color_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace preview {
namespace {

constexpr std::size_t kHexDigits = 6;
constexpr std::string_view kWhiteSpace = " \t\n\r\v\f";

// For example, 0x12345678 with shift 16 gives 0x1234, masked to 0x34.
std::uint8_t byte_at(std::int64_t value, int shift) {
  return static_cast<std::uint8_t>((static_cast<std::uint64_t>(value) >> shift) & 0xFF);
}

}  // namespace

Rgb color_from_number(std::int64_t value) {
  return {byte_at(value, 16), byte_at(value, 8), byte_at(value, 0)};
}

std::optional<Rgb> color_from_text(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kWhiteSpace);
  if (first == std::string_view::npos) return std::nullopt;
  // find_last_not_of cannot miss here, since a non-blank character exists. For example, "  #ff0000
  // " becomes "#ff0000".
  text = text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
  if (text.starts_with('#')) text.remove_prefix(1);
  if (text.size() != kHexDigits) return std::nullopt;
  // Unsigned, so no sign is taken as part of the number.
  std::uint32_t value = 0;
  const char* end = text.data() + text.size();
  // Base 16 accepts either letter case but no "0x" prefix: "0x1234" stops at the x and is rejected
  // by the stop check.
  const auto [stop, error] = std::from_chars(text.data(), end, value, 16);
  if (error != std::errc() || stop != end) return std::nullopt;
  return color_from_number(value);
}

std::optional<Rgb> color_from_components(std::span<const double> components) {
  if (components.size() < 3) return std::nullopt;
  std::uint8_t channels[3];
  for (std::size_t index = 0; index < 3; ++index) {
    // Infinities and NaN are rejected before clamping.
    if (!std::isfinite(components[index])) return std::nullopt;
    // For example, 255.9 gives 255, -3.7 truncates to -3 and clamps to 0, and 300 gives 255.
    channels[index] =
        static_cast<std::uint8_t>(std::clamp(std::trunc(components[index]), 0.0, 255.0));
  }
  return Rgb{channels[0], channels[1], channels[2]};
}

}  // namespace preview
