#include "platform/raster/unsharp_mask.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace raster {
namespace {

// A vertical step between two grey levels in the middle of a 12 × 3 image.
RgbaCanvas step(std::uint8_t left, std::uint8_t right) {
  RgbaCanvas image(12, 3, Rgba{left, left, left, 255});
  for (int row = 0; row < 3; ++row) {
    for (int column = 6; column < 12; ++column)
      image.set_pixel(column, row, Rgba{right, right, right, 255});
  }
  return image;
}

TEST(UnsharpMask, SteepensEdgesAboveTheThresholdOnly) {
  const UnsharpSettings settings{1.0, 120, 2};
  const RgbaCanvas strong = step(100, 140);
  const RgbaCanvas sharpened = unsharp_mask(strong, settings);
  EXPECT_LT(sharpened.pixel(5, 1).red, 100);  // the dark side darkens...
  EXPECT_GT(sharpened.pixel(6, 1).red, 140);  // ...and the light side lightens
  EXPECT_EQ(sharpened.pixel(0, 1).red, 100);  // far from the edge nothing changes
  EXPECT_EQ(sharpened.pixel(5, 1).alpha, 255);
  EXPECT_EQ(strong.pixel(5, 1).red, 100);  // the source is untouched

  // A step of two levels differs from its blur by at most two: left alone.
  const RgbaCanvas faint = step(100, 102);
  EXPECT_EQ(unsharp_mask(faint, settings).pixels(), faint.pixels());
}

TEST(UnsharpMask, ClampsAndKeepsFlatImages) {
  const RgbaCanvas extreme = step(0, 255);
  const RgbaCanvas sharpened = unsharp_mask(extreme, {1.0, 120, 2});
  EXPECT_EQ(sharpened.pixel(5, 1).red, 0);
  EXPECT_EQ(sharpened.pixel(6, 1).red, 255);
  const RgbaCanvas flat(9, 9, Rgba{30, 60, 90, 200});
  EXPECT_EQ(unsharp_mask(flat, {1.0, 120, 2}).pixels(), flat.pixels());
  EXPECT_THROW(unsharp_mask(flat, {0.0, 120, 2}), std::invalid_argument);
}

}  // namespace
}  // namespace raster
