/*
 * Checks the free helpers over Pattern and PatternThread: bounds over all records, splitting into
 * per-thread blocks, counting one command, colour formatting and nearest-palette lookup.
 */
#include "platform/embroidery/pattern.h"

#include <gtest/gtest.h>

namespace embroidery {
namespace {

// Only the plain stitch is at (10, -5). The extremes -20 and 30 come from the colour change, so
// bounds take every command, not just stitches.
TEST(PatternBounds, SpansEveryRecordIncludingJumpsAndChanges) {
  Pattern pattern;
  pattern.add(0, 0, JUMP);
  pattern.add(10, -5);
  pattern.add(-20, 30, COLOR_CHANGE);
  pattern.add(5, 5, TRIM);
  const Bounds bounds = pattern_bounds(pattern);
  EXPECT_EQ(bounds.min_x, -20);
  EXPECT_EQ(bounds.min_y, -5);
  EXPECT_EQ(bounds.max_x, 10);
  EXPECT_EQ(bounds.max_y, 30);
}

// With no records the bounds stay at zero rather than forming an inverted range.
TEST(PatternBounds, EmptyPatternIsAllZero) {
  const Bounds bounds = pattern_bounds(Pattern{});
  EXPECT_EQ(bounds.width(), 0);
  EXPECT_EQ(bounds.height(), 0);
}

// STOP and NEEDLE_SET close a block just as COLOR_CHANGE does. (3,3) ends with the STOP, the
// NEEDLE_SET alone forms the third block, and (6,6) forms the fourth. Blocks point into
// pattern.threadlist: each gets the thread of its own index, or null past the list's end.
TEST(SplitByThread, CutsAfterEveryChangeAndGivesNoThreadPastTheList) {
  Pattern pattern;
  pattern.add(0, 0, COLOR_CHANGE);  // leading change: no empty block
  pattern.add(1, 1);
  pattern.add(2, 2, COLOR_CHANGE);
  pattern.add(3, 3);
  pattern.add(4, 4, STOP);
  pattern.add(5, 5, NEEDLE_SET);
  pattern.add(6, 6);
  pattern.threadlist.push_back({0xFF0000, "red"});
  pattern.threadlist.push_back({0x00FF00, "green"});

  const auto blocks = split_by_thread(pattern);
  ASSERT_EQ(blocks.size(), 4u);
  EXPECT_EQ(blocks[0].stitches.size(), 2u);  // (1,1) and the change that closes it
  EXPECT_EQ(blocks[0].stitches.back().command, COLOR_CHANGE);
  EXPECT_EQ(blocks[0].thread, &pattern.threadlist[0]);
  EXPECT_EQ(blocks[1].stitches.size(), 2u);
  EXPECT_EQ(blocks[1].thread, &pattern.threadlist[1]);
  EXPECT_EQ(blocks[2].stitches.size(), 1u);  // a change right after a change
  EXPECT_EQ(blocks[2].thread, nullptr);
  EXPECT_EQ(blocks[3].stitches.size(), 1u);
}

TEST(CountCommands, CountsOnlyTheGivenCommand) {
  Pattern pattern;
  pattern.add(0, 0, JUMP);
  pattern.add(1, 0, JUMP);
  pattern.add(2, 0);
  pattern.add(2, 0, TRIM);
  EXPECT_EQ(count_commands(pattern, JUMP), 2u);
  EXPECT_EQ(count_commands(pattern, TRIM), 1u);
  // STITCH counts only the plain stitch at (2, 0), not the jumps or the trim.
  EXPECT_EQ(count_commands(pattern, STITCH), 1u);
}

TEST(ThreadColor, HexAndComponentsAndMissingColour) {
  PatternThread thread{0x0A0B0C};
  EXPECT_EQ(thread.color_hex(), "#0a0b0c");
  EXPECT_EQ(thread.color_components(), (std::array<std::uint8_t, 3>{10, 11, 12}));
  // A default-built thread has no colour, and both accessors throw on it instead of returning a
  // value.
  PatternThread colourless;
  EXPECT_THROW(colourless.color_hex(), ThreadColorError);
  EXPECT_THROW(colourless.color_components(), ThreadColorError);
}

TEST(NearestColorIndex, SkipsEmptySlotsAndPicksTheClosest) {
  const std::vector<PatternThread> palette = {
      PatternThread{}, PatternThread{0x000000}, PatternThread{0xFFFFFF}, PatternThread{0xF01010}};
  // 0xE00000 is 16 off 0xF01010 in each channel but 224 off black in red, so index 3 wins. The
  // empty slot 0 is skipped.
  EXPECT_EQ(PatternThread{0xE00000}.nearest_color_index(palette), 3u);
  EXPECT_EQ(PatternThread{0x101010}.nearest_color_index(palette), 1u);
  EXPECT_EQ(PatternThread{}.nearest_color_index(palette), std::nullopt);
  EXPECT_EQ(PatternThread{0x123456}.nearest_color_index({PatternThread{}}), std::nullopt);
}

}  // namespace
}  // namespace embroidery
