/*
 * Checks two in-place pixel transforms on one-row canvases, with one pixel per case.
 * flatten_on_white blends each pixel over white by its alpha and makes it opaque. to_greyscale
 * sets all three channels to a weighted, rounded luminance and keeps the pixel's alpha.
 */
#include <gtest/gtest.h>

#include "platform/raster/flatten.h"
#include "platform/raster/greyscale.h"

namespace raster {
namespace {

TEST(FlattenOnWhite, MixesEachColourWithWhiteByItsAlpha) {
  struct Case {
    Rgba before, after;
  };
  const Case cases[] = {
      {{200, 100, 0, 220}, {208, 121, 35, 255}},  // (c·a + 255·(255 − a) + 127) / 255
      {{10, 20, 30, 0}, {255, 255, 255, 255}},
      {{10, 20, 30, 255}, {10, 20, 30, 255}},
      {{0, 0, 0, 128}, {127, 127, 127, 255}},
  };
  RgbaCanvas image(4, 1);
  for (int column = 0; column < 4; ++column) image.set_pixel(column, 0, cases[column].before);
  flatten_on_white(image);
  for (int column = 0; column < 4; ++column) EXPECT_EQ(image.pixel(column, 0), cases[column].after);
}

TEST(Greyscale, UsesTheBt601WeightsInAllThreeChannels) {
  struct Case {
    Rgba before;
    std::uint8_t level;
  };
  const Case cases[] = {
      {{255, 0, 0, 255}, 76},    {{0, 255, 0, 255}, 150},     {{0, 0, 255, 255}, 29},
      {{255, 255, 255, 7}, 255}, {{100, 100, 100, 255}, 100}, {{0, 0, 0, 0}, 0},
  };
  RgbaCanvas image(6, 1);
  for (int column = 0; column < 6; ++column) image.set_pixel(column, 0, cases[column].before);
  to_greyscale(image);
  for (int column = 0; column < 6; ++column) {
    const std::uint8_t level = cases[column].level;
    // Alpha passes through unchanged, so the fully transparent black pixel stays (0, 0, 0, 0).
    EXPECT_EQ(image.pixel(column, 0), (Rgba{level, level, level, cases[column].before.alpha}));
  }
}

}  // namespace
}  // namespace raster
