#pragma once
// The benchmarks' design: a dense satin-like zigzag wandering over a 20 cm field, with a trim and
// a jump every 500 stitches and a colour change every 50,000, one thread per colour.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/embroidery/pattern.h"

constexpr std::size_t kStitches = 1'000'000;
constexpr std::size_t kStitchesPerColor = 50'000;

inline embroidery::Pattern synthetic_design(std::size_t stitches = kStitches) {
  embroidery::Pattern pattern;
  pattern.stitches.reserve(stitches + stitches / 100 + 64);
  for (std::size_t color = 0; color < (stitches + kStitchesPerColor - 1) / kStitchesPerColor;
       ++color) {
    pattern.threadlist.push_back({static_cast<std::uint32_t>(0x102030 * (color + 1) & 0xFFFFFF),
                                  "Colour " + std::to_string(color), std::to_string(1000 + color),
                                  "Bench"});
  }
  std::size_t sewn = 0;
  while (sewn < stitches) {
    const double t = static_cast<double>(sewn) / 997.0;
    const double x = 1000.0 * std::sin(t * 0.37) + 40.0 * ((sewn % 2) ? 1 : -1);
    const double y = 1000.0 * std::cos(t * 0.23);
    if (sewn % 500 == 0 && sewn > 0) {
      pattern.add(pattern.stitches.back().x, pattern.stitches.back().y, embroidery::TRIM);
      pattern.add(x, y, embroidery::JUMP);
    }
    if (sewn % kStitchesPerColor == 0 && sewn > 0) pattern.add(x, y, embroidery::COLOR_CHANGE);
    pattern.add(x, y);
    ++sewn;
  }
  pattern.end();
  return pattern;
}
