#pragma once
// Colours as the preview draws them, and the readings of a thread's colour value that the colour
// cascade (thread_color.h) tries in turn. A reading without a value leaves the colour undecided.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace preview {

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;

  friend bool operator==(const Rgb&, const Rgb&) = default;
};

constexpr Rgb kBlack{0, 0, 0};

// A whole number packing 0xRRGGBB: red from bits 16 to 23, green 8 to 15, blue 0 to 7 (higher
// bits are ignored).
Rgb color_from_number(std::int64_t value);

// A text such as "#FF0000" or " ff0000 ": trimmed of white space, one leading "#" dropped, and
// then exactly six hexadecimal digits. Anything else has no value.
std::optional<Rgb> color_from_text(std::string_view text);

// The first three of a sequence of components, each cut toward zero and clamped to 0 to 255;
// further elements are ignored. Fewer than three elements, or one that is not a finite number,
// give no value.
std::optional<Rgb> color_from_components(std::span<const double> components);

}  // namespace preview
