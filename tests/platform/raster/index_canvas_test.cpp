#include "platform/raster/index_canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

#include "platform/raster/png_encoder.h"
#include "tests/platform/raster/decode_png.h"

namespace raster {
namespace {

constexpr std::uint8_t kInk = 7;

// Pixels painted by a shape drawn with `ink` on a blank canvas, row-major.
std::vector<std::uint8_t> painted(const IndexCanvas& canvas) {
  return canvas.pixels();
}

int count_ink(const IndexCanvas& canvas) {
  int count = 0;
  for (const std::uint8_t index : canvas.pixels()) count += index == kInk;
  return count;
}

TEST(IndexCanvas, HorizontalRunsOfEveryLengthStopExactlyAtTheirEnds) {
  // Runs are filled in whole 16-byte blocks; each length must still paint exactly its pixels.
  constexpr int kWidth = 300;
  for (int length = 1; length <= 200; ++length) {
    SCOPED_TRACE(length);
    IndexCanvas canvas(kWidth, 3);
    canvas.draw_line(50, 1.5, 50 + length, 1.5, 1, kInk);  // centres 50.5 .. 49.5 + length
    EXPECT_EQ(count_ink(canvas), length);
    EXPECT_EQ(canvas.index(49, 1), 0);
    EXPECT_EQ(canvas.index(50, 1), kInk);
    EXPECT_EQ(canvas.index(50 + length - 1, 1), kInk);
    EXPECT_EQ(canvas.index(50 + length, 1), 0);
  }
}

TEST(IndexCanvas, SquareCapsExtendStrokesByHalfTheirWidth) {
  struct Case {
    const char* name;
    double x0, y0, x1, y1;
    LineCap cap;
    int count;
  };
  // A 3-wide horizontal stroke from x 4.5 to 9.5: columns 4..9 with butt ends, 3..10 with
  // square ones; a point with square caps is the 3×3 square around it.
  const Case cases[] = {
      {"butt", 4.5, 5.5, 9.5, 5.5, LineCap::kButt, 18},
      {"square", 4.5, 5.5, 9.5, 5.5, LineCap::kSquare, 24},
      {"square, vertical", 5.5, 4.5, 5.5, 9.5, LineCap::kSquare, 24},
      {"square, no length", 5.5, 5.5, 5.5, 5.5, LineCap::kSquare, 9},
      {"butt, no length", 5.5, 5.5, 5.5, 5.5, LineCap::kButt, 0},
  };
  for (const Case& line : cases) {
    SCOPED_TRACE(line.name);
    IndexCanvas canvas(16, 16);
    canvas.draw_line(line.x0, line.y0, line.x1, line.y1, 3, kInk, line.cap);
    EXPECT_EQ(count_ink(canvas), line.count);
  }
}

TEST(IndexCanvas, SquareCapsCoverTheRoundJoinAtEveryAngle) {
  // Two strokes meeting at a point, at angles from a gentle bend to a full reversal: every
  // pixel within half the width of the joint (what a round join paints) is painted.
  const double joint_x = 20.3;
  const double joint_y = 20.7;
  for (int degrees = 0; degrees < 360; degrees += 15) {
    SCOPED_TRACE(degrees);
    const double angle = degrees * M_PI / 180;
    IndexCanvas canvas(41, 41);
    canvas.draw_line(5.1, 20.2, joint_x, joint_y, 3, kInk, LineCap::kSquare);
    canvas.draw_line(joint_x, joint_y, joint_x + 12 * std::cos(angle),
                     joint_y + 12 * std::sin(angle), 3, kInk, LineCap::kSquare);
    for (int row = 0; row < 41; ++row) {
      for (int column = 0; column < 41; ++column) {
        if (std::hypot(column + 0.5 - joint_x, row + 0.5 - joint_y) > 1.5) continue;
        EXPECT_EQ(canvas.index(column, row), kInk) << column << "," << row;
      }
    }
  }
}

TEST(IndexCanvas, BandsTogetherDrawWhatTheWholeCanvasDraws) {
  IndexCanvas whole(60, 50);
  IndexCanvas split(60, 50);
  IndexBand top = split.band(0, 23);
  IndexBand bottom = split.band(23, 50);
  struct Stroke {
    double x0, y0, x1, y1;
    std::uint8_t index;
  };
  // Later strokes cross earlier ones on and around the band boundary (row 23).
  const Stroke strokes[] = {{2, 2, 57, 47, 1},
                            {57, 3, 3, 44, 2},
                            {30, 0, 31, 49, 3},
                            {0, 22.6, 59, 23.4, 4},
                            {-10, 30, 80, 10, 5}};
  for (const Stroke& stroke : strokes) {
    whole.draw_line(stroke.x0, stroke.y0, stroke.x1, stroke.y1, 3, stroke.index, LineCap::kSquare);
    bottom.draw_line(stroke.x0, stroke.y0, stroke.x1, stroke.y1, 3, stroke.index, LineCap::kSquare);
    top.draw_line(stroke.x0, stroke.y0, stroke.x1, stroke.y1, 3, stroke.index, LineCap::kSquare);
  }
  EXPECT_EQ(painted(split), painted(whole));
}

TEST(IndexCanvas, MatchesTheRgbaCanvasStrokeForStroke) {
  // Both canvases scan shapes the same way; only the pixel format differs.
  IndexCanvas indexed(40, 30);
  RgbaCanvas rgba(40, 30);
  const Rgba red{255, 0, 0, 255};
  indexed.draw_line(3.2, 4.9, 36.7, 25.1, 3, kInk, LineCap::kSquare);
  rgba.draw_line(3.2, 4.9, 36.7, 25.1, 3, red, LineCap::kSquare);
  for (int row = 0; row < 30; ++row) {
    for (int column = 0; column < 40; ++column) {
      EXPECT_EQ(indexed.index(column, row) == kInk, rgba.pixel(column, row) == red)
          << column << "," << row;
    }
  }
}

TEST(IndexCanvas, IgnoresUndrawableInputAndRejectsAbsurdSizes) {
  IndexCanvas canvas(9, 9);
  canvas.draw_line(std::nan(""), 4, 5, 5, 3, kInk, LineCap::kSquare);
  canvas.draw_line(0, 0, 4, 4, std::numeric_limits<double>::infinity(), kInk);
  canvas.draw_line(-1e300, -1e300, 1e300, 1e300, 3, kInk);  // beyond any canvas: nothing
  EXPECT_EQ(count_ink(canvas), 0);
  canvas.draw_line(-1e9, 4.5, 1e9, 4.5, 1, kInk);  // far ends, clipped to the canvas
  EXPECT_EQ(count_ink(canvas), 9);
  EXPECT_THROW(IndexCanvas(-1, 5), std::length_error);
  EXPECT_THROW(IndexCanvas(1 << 20, 1 << 20), std::length_error);
}

TEST(PngEncoder, EncodesIndexedPixelsThroughTheirPalette) {
  IndexCanvas canvas(5, 3);
  canvas.draw_line(0.5, 0.5, 2.5, 0.5, 1, 1);
  canvas.draw_line(4.5, 2.5, 4.5, 2.5, 1, 2, LineCap::kSquare);
  const std::vector<Rgba> palette = {Rgba{}, Rgba{255, 0, 0, 255}, Rgba{10, 20, 30, 128}};
  const std::vector<std::uint8_t> bytes = encode_png(canvas, palette);
  constexpr std::size_t kColourTypeOffset = 25;  // signature, IHDR length and type, size, depth
  EXPECT_EQ(bytes.at(kColourTypeOffset), 3);     // indexed colour
  const testing::DecodedPng png = testing::decode_png(bytes);
  ASSERT_EQ(png.width, 5);
  ASSERT_EQ(png.height, 3);
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 5; ++column) {
      EXPECT_EQ(png.at(column, row), palette.at(canvas.index(column, row))) << column << "," << row;
    }
  }
  EXPECT_EQ(png.at(1, 0), palette[1]);
  EXPECT_EQ(png.at(4, 2), palette[2]);
}

TEST(PngEncoder, RefusesPalettesThatDoNotCoverTheCanvas) {
  IndexCanvas canvas(4, 4);
  canvas.draw_line(0.5, 0.5, 3.5, 0.5, 1, 3);
  EXPECT_THROW(encode_png(canvas, {Rgba{}, Rgba{1, 2, 3, 255}}), PngEncodeError);
  EXPECT_THROW(encode_png(canvas, {}), PngEncodeError);
  EXPECT_THROW(encode_png(canvas, std::vector<Rgba>(257)), PngEncodeError);
  EXPECT_THROW(encode_png(IndexCanvas(0, 3), {Rgba{}}), PngEncodeError);
}

}  // namespace
}  // namespace raster
