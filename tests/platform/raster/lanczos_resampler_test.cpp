#include "platform/raster/lanczos_resampler.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace raster {
namespace {

void expect_every_pixel(const RgbaCanvas& image, Rgba expected) {
  for (int row = 0; row < image.height(); ++row) {
    for (int column = 0; column < image.width(); ++column) {
      ASSERT_EQ(image.pixel(column, row), expected) << column << "," << row;
    }
  }
}

TEST(LanczosResampler, KeepsAConstantImageConstantAtAnySize) {
  struct Case {
    int width, height;
  };
  for (const Rgba colour : {Rgba{10, 200, 30, 255}, Rgba{90, 15, 240, 128}}) {
    const RgbaCanvas source(37, 23, colour);
    for (const Case size : {Case{11, 7}, Case{1, 1}, Case{37, 23}, Case{80, 50}, Case{3, 40}}) {
      SCOPED_TRACE(::testing::Message() << size.width << "x" << size.height);
      const RgbaCanvas result = resample_lanczos(source, size.width, size.height);
      ASSERT_EQ(result.width(), size.width);
      ASSERT_EQ(result.height(), size.height);
      expect_every_pixel(result, colour);
    }
  }
}

TEST(LanczosResampler, WeightsColoursByAlpha) {
  // Left half opaque red, right half transparent green: shrunk to one pixel, no green may show
  // (it has no coverage), and the coverage halves.
  RgbaCanvas source(40, 4, Rgba{0, 255, 0, 0});
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 20; ++column) source.set_pixel(column, row, Rgba{255, 0, 0, 255});
  }
  const Rgba pixel = resample_lanczos(source, 1, 1).pixel(0, 0);
  EXPECT_EQ(pixel.red, 255);
  EXPECT_EQ(pixel.green, 0);
  EXPECT_EQ(pixel.blue, 0);
  EXPECT_NEAR(pixel.alpha, 128, 2);
}

TEST(LanczosResampler, GivesFullyTransparentPixelsTheClearColour) {
  RgbaCanvas source(100, 10, Rgba{0, 0, 0, 0});
  for (int row = 0; row < 10; ++row) source.set_pixel(5, row, Rgba{0, 0, 255, 255});
  const RgbaCanvas result = resample_lanczos(source, 10, 1, Rgba{255, 255, 255, 0});
  EXPECT_EQ(result.pixel(9, 0), (Rgba{255, 255, 255, 0}));  // far from the blue line
  EXPECT_EQ(result.pixel(0, 0).blue, 255);
  EXPECT_GT(result.pixel(0, 0).alpha, 10);
}

TEST(LanczosResampler, ShrinksAStepSmoothlyWithoutShiftingIt) {
  // A black/white step at the middle of 64 columns, shrunk to 8: the step stays at the middle,
  // levels rise monotonically apart from the filter's small ringing next to the step.
  RgbaCanvas source(64, 2, Rgba{0, 0, 0, 255});
  for (int row = 0; row < 2; ++row) {
    for (int column = 32; column < 64; ++column)
      source.set_pixel(column, row, Rgba{255, 255, 255, 255});
  }
  const RgbaCanvas result = resample_lanczos(source, 8, 1);
  EXPECT_EQ(result.pixel(0, 0).red, 0);
  EXPECT_EQ(result.pixel(7, 0).red, 255);
  EXPECT_NEAR(result.pixel(3, 0).red + result.pixel(4, 0).red, 255, 2);  // symmetric about the step
  EXPECT_LT(result.pixel(3, 0).red, 60);
  EXPECT_GT(result.pixel(4, 0).red, 195);
}

TEST(LanczosResampler, RefusesSizesWithoutPixels) {
  const RgbaCanvas source(4, 4);
  EXPECT_THROW(resample_lanczos(source, 0, 3), std::invalid_argument);
  EXPECT_THROW(resample_lanczos(RgbaCanvas(0, 4), 2, 2), std::invalid_argument);
}

}  // namespace
}  // namespace raster
