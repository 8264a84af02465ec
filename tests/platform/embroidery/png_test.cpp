#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/format_table.h"
#include "tests/platform/raster/decode_png.h"

namespace embroidery {
namespace {

using raster::Rgba;
using raster::testing::decode_png;
using raster::testing::DecodedPng;

std::size_t pixels_of_colour(const DecodedPng& png, Rgba colour) {
  std::size_t count = 0;
  for (int row = 0; row < png.height; ++row) {
    for (int column = 0; column < png.width; ++column) count += png.at(column, row) == colour;
  }
  return count;
}

// 100 × 50 tenths: a red block, a blue block and a third block without a thread.
Pattern three_blocks() {
  Pattern pattern;
  pattern.threadlist = {PatternThread{0xFF0000}, PatternThread{0x0000FF}};
  pattern.add(0, 0);
  pattern.add(100, 0);
  pattern.add(100, 50);
  pattern.add(100, 50, COLOR_CHANGE);
  pattern.add(0, 50, JUMP);
  pattern.add(0, 50);
  pattern.add(50, 25);
  pattern.add(50, 25, STOP);
  pattern.add(0, 10, JUMP);
  pattern.add(0, 10);
  pattern.add(20, 10);
  pattern.end();
  return pattern;
}

TEST(PngWriter, DrawsThreadColoursOnATransparentBackgroundAtOnePixelPerTenth) {
  const DecodedPng png = decode_png(write_png(three_blocks()));
  // The design's extent plus a pixel for the far edge and a one-pixel margin on each side.
  EXPECT_EQ(png.width, 103);
  EXPECT_EQ(png.height, 53);
  EXPECT_EQ(png.at(80, 40), Rgba{});
  EXPECT_EQ(png.at(0, 26), Rgba{});
  EXPECT_EQ(png.at(51, 1), (Rgba{255, 0, 0, 255}));  // on the first red stitch
  EXPECT_EQ(png.at(101, 26), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(png.at(11, 11), (Rgba{0x0B, 0x2F, 0x84, 255}));  // block 2 has no thread: its fallback colour
  EXPECT_GT(pixels_of_colour(png, Rgba{0, 0, 255, 255}), 100u);
  // Jumps are not drawn: nothing between the end of the red block and the blue start.
  EXPECT_EQ(png.at(50, 51), Rgba{});
}

TEST(PngWriter, LargeDesignsAreScaledToTheMaximumSide) {
  Pattern huge;
  huge.threadlist = {PatternThread{0x00FF00}};
  huge.add(0, 0);
  huge.add(1'000'000, 500'000);
  huge.add(-1e300, 1e300);  // clamped, not a reason to allocate
  huge.end();
  const DecodedPng png = decode_png(write_png(huge));
  EXPECT_EQ(png.width, 4096);
  EXPECT_LE(png.height, 4096);
  EXPECT_GT(pixels_of_colour(png, Rgba{0, 255, 0, 255}), 0u);
}

TEST(PngWriter, EmptyDesignGivesASmallTransparentImage) {
  const DecodedPng png = decode_png(write_bytes_as("PNG", Pattern{}));
  EXPECT_EQ(png.width, 3);
  EXPECT_EQ(png.height, 3);
  EXPECT_EQ(pixels_of_colour(png, Rgba{}), 9u);
}

}  // namespace
}  // namespace embroidery
