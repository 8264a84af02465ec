// Every writer refuses a design whose fields would not fit their width, or that its own reader
// would not accept, with a clear message, instead of writing a file that reads back as something
// else. The largest designs that do fit are written and read back whole.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/embroidery/format_table.h"
#include "tests/platform/embroidery/stitch_views.h"

namespace embroidery {
namespace {

using testing::sewn;

// 4.2 million stitches of 10 mm along both axes: each takes the four-byte long form in a PEC
// stream, 16.8 MB in all, past the 24-bit length of the stitch section.
const Pattern& many_long_stitches() {
  static const Pattern pattern = [] {
    constexpr int kStitches = 4'200'000;
    Pattern built;
    built.stitches.reserve(kStitches + 1);
    for (int i = 0; i < kStitches; ++i) built.add(100 * (i % 2), 100 * (i % 2));
    built.end();
    return built;
  }();
  return pattern;
}

// Sewn stitches `blocks` colour blocks apart.
Pattern colour_blocks(int blocks) {
  Pattern pattern;
  for (int block = 0; block < blocks; ++block) {
    if (block > 0) pattern.add(block, 0, COLOR_CHANGE);
    pattern.add(block, 0);
    pattern.add(block, 5);
  }
  pattern.end();
  return pattern;
}

// Two stitches `dx`, `dy` apart.
Pattern spanning(double dx, double dy) {
  Pattern pattern;
  pattern.add(0, 0);
  pattern.add(dx, dy);
  pattern.end();
  return pattern;
}

// Stitches each reached by a jump: every jump and every run is a segment of the PES stitch
// object.
Pattern jumps_between_stitches(int stitches) {
  Pattern pattern;
  for (int i = 0; i < stitches; ++i) {
    pattern.add(10 * (i % 100), 0, JUMP);
    pattern.add(10 * (i % 100), 0);
  }
  pattern.end();
  return pattern;
}

TEST(WriterLimits, DesignsPastAFieldsWidthAreRefusedWithTheReason) {
  const Pattern too_many_blocks = colour_blocks(1001);
  const Pattern too_wide = spanning(32768, 0);
  const Pattern too_tall = spanning(0, -32769);
  const Pattern too_many_segments = jumps_between_stitches(33000);
  const struct {
    const char* name;
    const char* format;
    const Pattern& design;
    std::string message;  // a prefix when it ends in "needs "
  } cases[] = {
      {"PEC stitch section past 24 bits", "PEC", many_long_stitches(),
       "a PEC stitch section holds at most 16777215 bytes, the design needs "},
      {"PES stitch section past 24 bits", "PES", many_long_stitches(),
       "a PEC stitch section holds at most 16777215 bytes, the design needs "},
      {"JEF with more colour blocks than its readers take", "JEF", too_many_blocks,
       "a JEF file holds at most 1000 colour blocks, the design has 1001"},
      {"PES wider than its 16-bit positions", "PES", too_wide,
       "a PES stitch object holds positions up to 32767 units (3276.7 mm) from the design's "
       "corner, the design spans 32768 x 0 units"},
      {"PES taller than its 16-bit positions", "PES", too_tall,
       "a PES stitch object holds positions up to 32767 units (3276.7 mm) from the design's "
       "corner, the design spans 0 x 32769 units"},
      {"PES with more segments than its count holds", "PES", too_many_segments,
       "a PES stitch object holds at most 65535 segments, the design needs "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      (void)write_bytes_as(c.format, c.design);
      ADD_FAILURE() << "written";
    } catch (const DesignWriteError& refusal) {
      const std::string message = refusal.what();
      if (c.message.ends_with("needs ")) {
        EXPECT_TRUE(message.starts_with(c.message)) << message;
      } else {
        EXPECT_EQ(message, c.message);
      }
    }
  }
}

TEST(WriterLimits, TheLargestDesignsThatFitReadBackWhole) {
  const struct {
    const char* name;
    const char* format;
    Pattern design;
  } cases[] = {
      {"JEF with 1000 colour blocks", "JEF", colour_blocks(1000)},
      {"PES 3276.7 mm wide", "PES", spanning(32767, 0)},
      {"PES 3276.8 mm tall", "PES", spanning(0, 32768)},
      {"PES with 32000 jumps", "PES", jumps_between_stitches(32000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Pattern copy = read_bytes_as(c.format, write_bytes_as(c.format, c.design));
    EXPECT_EQ(sewn(copy).size(), sewn(c.design).size());
    EXPECT_EQ(count_color_changes(copy), count_color_changes(c.design));
    const Bounds written = pattern_bounds(c.design);
    const Bounds read = pattern_bounds(copy);
    EXPECT_EQ(read.width(), written.width());
    EXPECT_EQ(read.height(), written.height());
  }
}

}  // namespace
}  // namespace embroidery
