#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/format_table.h"
#include "tests/platform/embroidery/sample_files.h"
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
Pattern three_block_design() {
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
  const DecodedPng png = decode_png(write_png(three_block_design()));
  // The design's extent plus a pixel for the far edge and a one-pixel margin on each side.
  EXPECT_EQ(png.width, 103);
  EXPECT_EQ(png.height, 53);
  EXPECT_EQ(png.at(80, 40), Rgba{});
  EXPECT_EQ(png.at(0, 26), Rgba{});
  EXPECT_EQ(png.at(51, 1), (Rgba{255, 0, 0, 255}));  // on the first red stitch
  EXPECT_EQ(png.at(101, 26), (Rgba{255, 0, 0, 255}));
  EXPECT_EQ(png.at(11, 11),
            (Rgba{0x0B, 0x2F, 0x84, 255}));  // block 2 has no thread: its fallback colour
  EXPECT_GT(pixels_of_colour(png, Rgba{0, 0, 255, 255}), 100u);
  // Jumps are not drawn: nothing between the end of the red block and the blue start.
  EXPECT_EQ(png.at(50, 51), Rgba{});
}

TEST(PngWriter, StitchesThatEachFollowAJumpShowAsSquaresOfTheLineWidth) {
  Pattern pattern;
  pattern.threadlist = {PatternThread{0xFF0000}, PatternThread{0x0000FF}};
  pattern.add(0, 0, JUMP);
  pattern.add(10, 10);
  pattern.add(40, 30, JUMP);
  pattern.add(40, 30, COLOR_CHANGE);
  pattern.add(40, 30);
  pattern.end();
  const DecodedPng png = decode_png(write_png(pattern));
  // Three by three pixels around each stitch (one margin pixel, then one pixel per tenth).
  EXPECT_EQ(pixels_of_colour(png, Rgba{255, 0, 0, 255}), 9u);
  EXPECT_EQ(pixels_of_colour(png, Rgba{0, 0, 255, 255}), 9u);
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      EXPECT_EQ(png.at(11 + dx, 11 + dy), (Rgba{255, 0, 0, 255}));
      EXPECT_EQ(png.at(41 + dx, 31 + dy), (Rgba{0, 0, 255, 255}));
    }
  }
}

TEST(PngWriter, EverySampleWithStitchesGivesAPicture) {
  for (const testing::SampleFile& file : testing::readable_sample_files()) {
    SCOPED_TRACE(file.path.filename().string());
    const Pattern pattern = read_bytes_as(file.format, read_file_bytes(file.path.string()));
    if (count_commands(pattern, STITCH) == 0) continue;
    const DecodedPng png = decode_png(write_png(pattern));
    EXPECT_LT(pixels_of_colour(png, Rgba{}), static_cast<std::size_t>(png.width) * png.height);
  }
}

TEST(PngWriter, SharpCornersShowNoGap) {
  // A hairpin turn and a right angle: everything within half a line width of each corner is
  // painted, as round joins would paint it.
  Pattern pattern;
  pattern.threadlist = {PatternThread{0x00FF00}};
  pattern.add(0, 0);
  pattern.add(60, 3);
  pattern.add(0, 6);
  pattern.add(0, 40);
  pattern.end();
  const DecodedPng png = decode_png(write_png(pattern));
  struct Corner {
    double x, y;  // pixel coordinates: one margin pixel plus half a pixel past the design units
  };
  for (const Corner corner : {Corner{61.5, 4.5}, Corner{1.5, 7.5}}) {
    for (int row = 0; row < png.height; ++row) {
      for (int column = 0; column < png.width; ++column) {
        if (std::hypot(column + 0.5 - corner.x, row + 0.5 - corner.y) > 1.5) continue;
        EXPECT_EQ(png.at(column, row), (Rgba{0, 255, 0, 255})) << column << "," << row;
      }
    }
  }
}

TEST(PngWriter, DesignsWithMoreColoursThanAPaletteHoldsKeepEveryColour) {
  // 300 blocks of distinct colours, one short horizontal run each on its own row.
  constexpr int kBlocks = 300;
  Pattern pattern;
  for (int block = 0; block < kBlocks; ++block) {
    pattern.threadlist.push_back(PatternThread{static_cast<std::uint32_t>(0x010203 * block + 7)});
    if (block > 0) pattern.add(0, 4 * block, COLOR_CHANGE);
    pattern.add(0, 4 * block, JUMP);
    pattern.add(0, 4 * block);
    pattern.add(20, 4 * block);
  }
  pattern.end();
  const std::vector<std::uint8_t> bytes = write_png(pattern);
  constexpr std::size_t kColourTypeOffset = 25;
  EXPECT_EQ(bytes.at(kColourTypeOffset), 6);  // RGBA: an indexed PNG has room for 255 colours
  const DecodedPng png = decode_png(bytes);
  for (int block = 0; block < kBlocks; block += 37) {
    SCOPED_TRACE(block);
    const std::uint32_t colour = 0x010203 * block + 7;
    EXPECT_EQ(png.at(11, 4 * block + 1),
              (Rgba{static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                    static_cast<std::uint8_t>(colour), 255}));
  }
}

TEST(PngWriter, LargeDesignsKeepSewingOrderAcrossTheWholePicture) {
  // Enough stitches to be drawn in bands on two threads: a red fill sewn first, then a blue
  // line across every row, which must lie on top of the red in every band.
  constexpr int kFillStitches = 60'000;
  constexpr double kSide = 200;
  Pattern pattern;
  pattern.threadlist = {PatternThread{0xFF0000}, PatternThread{0x0000FF}};
  for (int stitch = 0; stitch < kFillStitches; ++stitch) {
    pattern.add(stitch % 2 == 0 ? 0 : kSide, kSide * stitch / (kFillStitches - 1));
  }
  pattern.add(kSide, kSide, COLOR_CHANGE);
  pattern.add(100, 0, JUMP);
  pattern.add(100, 0);
  pattern.add(100, kSide);
  pattern.end();
  const DecodedPng png = decode_png(write_png(pattern));
  ASSERT_EQ(png.height, 203);
  for (int row = 1; row <= 201; ++row) {
    EXPECT_EQ(png.at(101, row), (Rgba{0, 0, 255, 255})) << row;
    EXPECT_EQ(png.at(50, row), (Rgba{255, 0, 0, 255})) << row;
  }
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
