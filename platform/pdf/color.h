#pragma once
// RGB colours for fills, strokes and text, each component from 0 to 1 as PDF has them.

#include <optional>
#include <string_view>

namespace pdf {

struct Color {
  double red = 0.0;
  double green = 0.0;
  double blue = 0.0;

  friend bool operator==(const Color&, const Color&) = default;
};

inline constexpr Color kBlack{0.0, 0.0, 0.0};
inline constexpr Color kWhite{1.0, 1.0, 1.0};

// A colour from 8-bit components.
constexpr Color rgb8(int red, int green, int blue) {
  return {red / 255.0, green / 255.0, blue / 255.0};
}

inline constexpr Color kLightGrey = rgb8(0xD3, 0xD3, 0xD3);

// Reads "#RRGGBB" (hex digits in either case); anything else, including surrounding spaces or a
// missing "#", is not a colour and gives nothing.
std::optional<Color> parse_hex_color(std::string_view text);

}  // namespace pdf
