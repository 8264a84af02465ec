/*
 * Copies the image, blurs the copy in place, then overwrites each byte of the copy with either the
 * original byte or the original pushed further from its blurred value. Each output byte is read as
 * the blur just before it is replaced, so the one buffer serves as both blur and result.
 */
#include "platform/raster/unsharp_mask.h"

#include <algorithm>

#include "platform/raster/gaussian_blur.h"

namespace raster {
namespace {

constexpr int kPercent = 100;

}  // namespace

RgbaCanvas unsharp_mask(const RgbaCanvas& image, const UnsharpSettings& settings) {
  RgbaCanvas result = image;
  gaussian_blur(result, settings.radius);
  const std::size_t stride = image.stride();
  const int percent = settings.percent;
  const int threshold = settings.threshold;
  for (int row = 0; row < image.height(); ++row) {
    const std::uint8_t* const original = image.row(row);
    std::uint8_t* const out = result.row(row);
    for (std::size_t at = 0; at < stride; ++at) {
      const int value = original[at];
      const int difference = value - out[at];
      // Rounded to the nearest level, halves away from zero.
      const int boost =
          (difference * percent + (difference < 0 ? -kPercent : kPercent) / 2) / kPercent;
      // For example, with value 200, blur 190 and percent 120: difference 10 gives boost (1200 +
      // 50) / 100 = 12, so 212. A difference of -10 gives (-1200 - 50) / 100 = -12, since the
      // division truncates toward zero.
      const int sharpened = std::clamp(value + boost, 0, 255);
      out[at] = static_cast<std::uint8_t>(
          (difference > threshold || difference < -threshold) ? sharpened : value);
    }
  }
  return result;
}

}  // namespace raster
