/*
 * Composites each pixel over white in integer arithmetic, rounding by adding half the divisor
 * before dividing; each row is walked as stride bytes of 4-byte pixels.
 */
#include "platform/raster/flatten.h"

namespace raster {
namespace {

constexpr unsigned kWhite = 255;
constexpr unsigned kFlattenOpaque = 255;

}  // namespace

void flatten_on_white(RgbaCanvas& image) {
  const std::size_t stride = image.stride();
  for (int row = 0; row < image.height(); ++row) {
    std::uint8_t* const pixels = image.row(row);
    for (std::size_t at = 0; at < stride; at += 4) {
      const unsigned alpha = pixels[at + 3];
      // For alpha 128 and a channel of 200, under is 255 · 127 + 127 = 32512, and (25600 + 32512)
      // / 255 gives 227.
      const unsigned under = kWhite * (kFlattenOpaque - alpha) + kFlattenOpaque / 2;
      for (std::size_t channel = 0; channel < 3; ++channel) {
        pixels[at + channel] =
            static_cast<std::uint8_t>((pixels[at + channel] * alpha + under) / kFlattenOpaque);
      }
      pixels[at + 3] = kFlattenOpaque;
    }
  }
}

}  // namespace raster
