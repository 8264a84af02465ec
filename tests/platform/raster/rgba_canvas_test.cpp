/*
 * Exercises the RGBA canvas's storage, its line and point rasterisation, and the PNG encoder by
 * painting onto fresh canvases and measuring what changed. The coverage helper visits every pixel,
 * counts those that differ from a value-initialised Rgba{}, and tracks their bounding columns and
 * rows. The drawing tests therefore compare counts and bounds rather than whole images. The PNG
 * test decodes the encoder's output with a test decoder and compares the raw bytes.
 */
#include "platform/raster/rgba_canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "platform/raster/png_encoder.h"
#include "tests/platform/raster/decode_png.h"

namespace raster {
namespace {

constexpr Rgba kRed{255, 0, 0, 255};

// The pixels painted, as a count and the bounding columns and rows.
struct Coverage {
  int count = 0;
  // These starting values mean that nothing has been seen yet: the first painted pixel replaces
  // all four. The cases that draw nothing expect exactly these sentinels back.
  int min_column = 1 << 30, max_column = -1, min_row = 1 << 30, max_row = -1;
};

Coverage coverage(const RgbaCanvas& canvas) {
  Coverage result;
  for (int row = 0; row < canvas.height(); ++row) {
    for (int column = 0; column < canvas.width(); ++column) {
      if (canvas.pixel(column, row) == Rgba{}) continue;
      ++result.count;
      result.min_column = std::min(result.min_column, column);
      result.max_column = std::max(result.max_column, column);
      result.min_row = std::min(result.min_row, row);
      result.max_row = std::max(result.max_row, row);
    }
  }
  return result;
}

TEST(RgbaCanvas, StartsWithTheBackgroundAndRejectsAbsurdSizes) {
  const RgbaCanvas canvas(3, 2, Rgba{1, 2, 3, 4});
  // Three columns by two rows at four bytes per pixel gives 24 bytes.
  EXPECT_EQ(canvas.pixels().size(), 3u * 2 * 4);
  EXPECT_EQ(canvas.pixel(2, 1), (Rgba{1, 2, 3, 4}));
  EXPECT_EQ(canvas.pixel(3, 0), Rgba{});  // outside
  // Both a negative side and a 2^20 × 2^20 request, which is 2^42 bytes, throw length_error.
  EXPECT_THROW(RgbaCanvas(-1, 5), std::length_error);
  EXPECT_THROW(RgbaCanvas(1 << 20, 1 << 20), std::length_error);
}

// Example, "horizontal, width 3": centres from x 2.5 to 7.5 give columns 2..7, six of them.
// Centres within 1.5 of y 5.5 give rows 4..6, three of them. That makes 18 pixels, with the
// boundary distance of exactly 1.5 counted as inside.
TEST(RgbaCanvas, LinesCoverThePixelsWhoseCentresLieInTheStroke) {
  struct Case {
    const char* name;
    double x0, y0, x1, y1, width;
    int count, min_column, max_column, min_row, max_row;
  };
  // Pixel centres sit at half-integers: a stroke from x 2.5 to 7.5 covers columns 2..7.
  const Case cases[] = {
      {"horizontal, width 3", 2.5, 5.5, 7.5, 5.5, 3, 18, 2, 7, 4, 6},
      {"vertical, width 1", 4.5, 1.5, 4.5, 8.5, 1, 8, 4, 4, 1, 8},
      {"reversed direction", 7.5, 5.5, 2.5, 5.5, 3, 18, 2, 7, 4, 6},
      {"clipped at the edges", -50, 5.5, 50, 5.5, 1, 20, 0, 19, 5, 5},
      {"entirely outside", -50, -50, -10, -10, 5, 0, 1 << 30, -1, 1 << 30, -1},
      {"no length", 5.5, 5.5, 5.5, 5.5, 3, 0, 1 << 30, -1, 1 << 30, -1},
  };
  for (const Case& line : cases) {
    SCOPED_TRACE(line.name);
    // A fresh canvas for each case, so one case's coverage cannot leak into the next.
    RgbaCanvas canvas(20, 12);
    canvas.draw_line(line.x0, line.y0, line.x1, line.y1, line.width, kRed);
    const Coverage painted = coverage(canvas);
    EXPECT_EQ(painted.count, line.count);
    EXPECT_EQ(painted.min_column, line.min_column);
    EXPECT_EQ(painted.max_column, line.max_column);
    EXPECT_EQ(painted.min_row, line.min_row);
    EXPECT_EQ(painted.max_row, line.max_row);
  }
}

TEST(RgbaCanvas, DiagonalStrokeIsSymmetricAndAsWideAsAsked) {
  RgbaCanvas canvas(40, 40);
  canvas.draw_line(5.2, 5.2, 35.2, 35.2, 4, kRed);  // off the half-pixel grid: no ties
  const Coverage painted = coverage(canvas);
  // Area of a 4-wide stroke of length 30·√2, within a pixel row's worth of rounding.
  EXPECT_NEAR(painted.count, 4 * 30 * 1.41421356, 30);
  // The stroke runs along y = x, so the result must not change when column and row swap.
  for (int row = 0; row < 40; ++row) {
    for (int column = 0; column < 40; ++column) {
      ASSERT_EQ(canvas.pixel(column, row), canvas.pixel(row, column)) << column << "," << row;
    }
  }
  // (20, 20) lies on the stroke's axis, while (30, 10) is about 14 pixels from it, far past the
  // half-width of 2.
  EXPECT_EQ(canvas.pixel(20, 20), kRed);
  EXPECT_EQ(canvas.pixel(30, 10), Rgba{});
}

TEST(RgbaCanvas, PointsAreDiscsAndNonFiniteInputDrawsNothing) {
  RgbaCanvas canvas(9, 9);
  canvas.draw_point(4.5, 4.5, 3, kRed);
  const Coverage painted = coverage(canvas);
  EXPECT_EQ(painted.count, 9);  // centres within 1.5 of the middle: a 3×3 block
  EXPECT_EQ(painted.min_column, 3);
  EXPECT_EQ(painted.max_row, 5);
  RgbaCanvas untouched(9, 9);
  // A NaN centre or an infinite endpoint must leave every pixel untouched.
  untouched.draw_point(std::nan(""), 4, 3, kRed);
  untouched.draw_line(0, 0, std::numeric_limits<double>::infinity(), 4, 3, kRed);
  EXPECT_EQ(coverage(untouched).count, 0);
}

TEST(PngEncoder, EncodesExactPixelsWithAlpha) {
  RgbaCanvas canvas(5, 3);
  canvas.set_pixel(0, 0, kRed);
  canvas.set_pixel(4, 2, Rgba{10, 20, 30, 128});
  // Round-tripping through the decoder shows the encoding is exact, including the half-transparent
  // pixel. A canvas with zero width throws PngEncodeError instead.
  const testing::DecodedPng png = testing::decode_png(encode_png(canvas));
  ASSERT_EQ(png.width, 5);
  ASSERT_EQ(png.height, 3);
  EXPECT_EQ(png.pixels, canvas.pixels());
  EXPECT_THROW(encode_png(RgbaCanvas(0, 4)), PngEncodeError);
}

}  // namespace
}  // namespace raster
