#include "platform/raster/gaussian_blur.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/raster/gaussian_kernel.h"

namespace raster {
namespace {

constexpr Rgba kClear{0, 0, 0, 0};
constexpr Rgba kWhite{255, 255, 255, 255};

double variance_of(const GaussianKernel& kernel) {
  double sum = 0;
  for (int offset = 1; offset <= kernel.radius; ++offset) {
    sum += 2.0 * offset * offset * kernel.weights[offset];
  }
  return sum / GaussianKernel::kOne;
}

TEST(GaussianKernel, HasTheAskedVarianceAndSumsToOne) {
  for (const double sigma : {0.2, 0.5, 1.0, 3.0}) {
    SCOPED_TRACE(sigma);
    const GaussianKernel kernel = discrete_gaussian(sigma);
    std::uint32_t total = kernel.weights[0];
    for (int offset = 1; offset <= kernel.radius; ++offset) total += 2 * kernel.weights[offset];
    EXPECT_EQ(total, GaussianKernel::kOne);
    EXPECT_NEAR(variance_of(kernel), sigma * sigma, 0.01 * sigma * sigma + 0.001);
  }
  // A sampled Gaussian of 0.2 would give its neighbours 4e-6 of the weight; the grid's own
  // Gaussian gives them 1.9 %.
  const GaussianKernel small = discrete_gaussian(0.2);
  EXPECT_EQ(small.radius, 2);
  EXPECT_NEAR(small.weights[1] / double{GaussianKernel::kOne}, 0.0192, 0.0005);
  for (const double bad : {0.0, -1.0, 100.0}) {
    EXPECT_THROW(discrete_gaussian(bad), std::invalid_argument) << bad;
  }
}

TEST(GaussianBlur, SoftensAStepEdgeByFiveLevelsAtTwoTenths) {
  RgbaCanvas image(8, 3, kClear);
  for (int row = 0; row < 3; ++row) {
    for (int column = 4; column < 8; ++column) image.set_pixel(column, row, kWhite);
  }
  gaussian_blur(image, 0.2);
  const std::uint8_t expected[8] = {0, 0, 0, 5, 250, 255, 255, 255};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 8; ++column) {
      const std::uint8_t level = expected[column];
      EXPECT_EQ(image.pixel(column, row), (Rgba{level, level, level, level}))
          << column << "," << row;
    }
  }
}

TEST(GaussianBlur, BlursColumnsExactlyAsRows) {
  // An edge across rows must come out as the transpose of the same edge across columns; the
  // column pass keeps the rows it has overwritten in a ring, which this exercises.
  constexpr int kLength = 14;
  RgbaCanvas across_columns(kLength, 3, kClear);
  RgbaCanvas across_rows(3, kLength, kClear);
  for (int at = 6; at < kLength; ++at) {
    for (int side = 0; side < 3; ++side) {
      across_columns.set_pixel(at, side, Rgba{200, 40, 90, 255});
      across_rows.set_pixel(side, at, Rgba{200, 40, 90, 255});
    }
  }
  across_rows.set_pixel(1, 0, kWhite);  // a spot at the top edge, where rows repeat
  across_columns.set_pixel(0, 1, kWhite);
  gaussian_blur(across_columns, 1.0);
  gaussian_blur(across_rows, 1.0);
  for (int at = 0; at < kLength; ++at) {
    for (int side = 0; side < 3; ++side) {
      EXPECT_EQ(across_rows.pixel(side, at), across_columns.pixel(at, side)) << at << "," << side;
    }
  }
  EXPECT_LT(across_columns.pixel(5, 1).alpha, 128);  // the edge did soften
  EXPECT_GT(across_columns.pixel(5, 1).alpha, 30);
}

TEST(GaussianBlur, LeavesFlatImagesExactlyFlat) {
  RgbaCanvas image(31, 17, Rgba{255, 255, 255, 0});
  const RgbaCanvas before = image;
  gaussian_blur(image, 1.0);
  EXPECT_EQ(image.pixels(), before.pixels());
  RgbaCanvas empty(0, 5);
  gaussian_blur(empty, 0.2);  // nothing to do, and no failure
}

}  // namespace
}  // namespace raster
