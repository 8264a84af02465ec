/*
 * Tests pattern_metrics, which splits a design's stitch records into colour blocks and measures
 * each block's stitch count and sewn length, the design total and, in one mode, its start and end
 * points. Coordinates are in tenths of a millimetre: a step from (0, 0) to (30, 40) is 50 units,
 * or 5.0 mm. With a thread list there is one block per thread, and change commands step to the
 * next thread. With no threads, blocks are cut at change commands and a block that sews nothing is
 * dropped. pattern_of builds a pattern with a given number of threads, and expect_blocks compares
 * each block's index, count and length.
 */
#include "analysis/pattern_metrics.h"

#include <gtest/gtest.h>

namespace {

using analysis::PatternMetrics;
using analysis::PointMm;
using embroidery::Pattern;
using embroidery::PatternThread;
using namespace embroidery;  // command codes

struct ExpectedBlock {
  int index;
  std::size_t stitch_count;
  double length_mm;
};

Pattern pattern_of(std::initializer_list<Stitch> stitches, std::size_t threads) {
  Pattern pattern;
  pattern.stitches = stitches;
  // The colour values only make the threads differ; the tests compare counts and thread addresses.
  for (std::size_t i = 0; i < threads; ++i) pattern.threadlist.push_back({0x102030 * (i + 1)});
  return pattern;
}

void expect_blocks(const PatternMetrics& metrics, const std::vector<ExpectedBlock>& expected) {
  ASSERT_EQ(metrics.color_blocks.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("block " + std::to_string(i + 1));
    EXPECT_EQ(metrics.color_blocks[i].index, expected[i].index);
    EXPECT_EQ(metrics.color_blocks[i].stitch_count, expected[i].stitch_count);
    EXPECT_DOUBLE_EQ(metrics.color_blocks[i].length_mm, expected[i].length_mm);
  }
}

class PatternMetricsTest : public ::testing::Test {
 protected:
  // The fixture only forwards to the free function, so each test reads as metrics_of(pattern).
  PatternMetrics metrics_of(const Pattern& pattern) { return analysis::pattern_metrics(pattern); }
};

TEST_F(PatternMetricsTest, ThreadListModeMeasuresFromJumpsAndNotAcrossTrims) {
  const Pattern pattern = pattern_of({{0, 0, STITCH},
                                      {30, 40, STITCH},
                                      {0, 0, COLOR_CHANGE},
                                      {100, 100, JUMP},
                                      {100, 110, STITCH},
                                      {0, 0, TRIM},
                                      {200, 200, STITCH}},
                                     2);
  const PatternMetrics metrics = metrics_of(pattern);
  // Block 1 is (0,0) to (30,40): 50 tenths, 5.0 mm. Block 2 jumps to (100,100) and sews to
  // (100,110): 1.0 mm. After the trim, the stitch at (200,200) is counted but adds no length.
  expect_blocks(metrics, {{1, 2, 5.0}, {2, 2, 1.0}});
  EXPECT_DOUBLE_EQ(metrics.total_length_mm, 6.0);
  // Thread-list mode leaves both the start and the end point unset.
  EXPECT_FALSE(metrics.start_point.has_value());
  EXPECT_FALSE(metrics.end_point.has_value());
  // The block points into the pattern's own thread list, so the pattern must outlive the metrics.
  EXPECT_EQ(metrics.color_blocks[1].thread, &pattern.threadlist[1]);
}

TEST_F(PatternMetricsTest, ThreadListModeIgnoresStitchesAfterMoreChangesThanThreads) {
  const Pattern pattern = pattern_of(
      {{0, 0, STITCH}, {10, 0, STITCH}, {10, 0, COLOR_CHANGE}, {20, 0, STITCH}, {30, 0, STITCH}},
      1);
  const PatternMetrics metrics = metrics_of(pattern);
  // With one thread, the two stitches after the change have no block; only (0,0) to (10,0), 1.0
  // mm, remains.
  expect_blocks(metrics, {{1, 2, 1.0}});
  EXPECT_DOUBLE_EQ(metrics.total_length_mm, 1.0);
}

TEST_F(PatternMetricsTest, ThreadListModeKeepsEveryThreadsBlockAlsoWhenUnused) {
  const Pattern pattern = pattern_of(
      {{0, 0, COLOR_CHANGE}, {0, 0, STITCH}, {0, 50, STITCH}, {0, 50, END}, {0, 90, STITCH}}, 3);
  // END is none of the known commands: ignored, and the previous position stays (0, 50).
  expect_blocks(metrics_of(pattern), {{1, 0, 0.0}, {2, 3, 9.0}, {3, 0, 0.0}});
}

TEST_F(PatternMetricsTest, EmptyStitchListGivesZeroBlocksPerThreadOrNone) {
  const PatternMetrics with_threads = metrics_of(pattern_of({}, 2));
  // With threads, each thread gets a zero block even when there are no stitches at all.
  expect_blocks(with_threads, {{1, 0, 0.0}, {2, 0, 0.0}});
  const PatternMetrics without_threads = metrics_of(pattern_of({}, 0));
  EXPECT_TRUE(without_threads.color_blocks.empty());
  EXPECT_EQ(without_threads.total_length_mm, 0.0);
  EXPECT_FALSE(without_threads.start_point.has_value());
}

TEST_F(PatternMetricsTest, BlockModeCountsChangesDropsEmptyBlocksAndFindsEnds) {
  const Pattern pattern = pattern_of({{0, 0, STITCH},  // block 1
                                      {0, 30, STITCH},
                                      {0, 70, COLOR_CHANGE},  // counted, with its 4 mm
                                      {5, 5, JUMP},           // block 2
                                      {5, 5, STITCH},
                                      {8, 5, END},  // not counted, but the previous position
                                      {8, 9, STITCH},
                                      {8, 9, NEEDLE_SET},
                                      {100, 100, JUMP},  // block 3 sews nothing: dropped
                                      {100, 100, TRIM}},
                                     0);
  const PatternMetrics metrics = metrics_of(pattern);
  // Block 1: 3 mm to (0,30) plus 4 mm to the change at (0,70), so 7 mm in 3 records. Block 2
  // counts (5,5), then (8,9) measured from the END at (8,5), 0.4 mm, and the NEEDLE_SET, which
  // closes it with no length.
  expect_blocks(metrics, {{1, 3, 7.0}, {2, 3, 0.4}});
  EXPECT_DOUBLE_EQ(metrics.total_length_mm, 7.4);
  // The end point is the last sewn point of the last kept block, (8, 9) tenths, given in
  // millimetres.
  EXPECT_EQ(metrics.start_point, (PointMm{0.0, 0.0}));
  EXPECT_EQ(metrics.end_point, (PointMm{0.8, 0.9}));
  // With no thread list, a block's thread pointer is null.
  EXPECT_EQ(metrics.color_blocks[0].thread, nullptr);
}

// The trims sewn within each block, and the thread index its stitches are drawn with: the
// number of change commands before the block, the leading change that opens no block included.
TEST_F(PatternMetricsTest, BlocksCountTheirTrimsAndKnowTheirThreadIndex) {
  struct Case {
    const char* name;
    Pattern pattern;
    std::vector<std::size_t> trims;
    std::vector<std::size_t> thread_indexes;
  };
  // Thread list: block 1 holds two trims and block 2 none, and the trim after the second change
  // falls past thread 2. Blocks: the leading change makes the thread indexes start at 1, and the
  // blocks hold 1, 1 and 2 trims before their changes.
  const std::vector<Case> cases = {
      {"thread list",
       pattern_of({{0, 0, STITCH},
                   {0, 0, TRIM},
                   {5, 0, STITCH},
                   {5, 0, TRIM},
                   {5, 0, COLOR_CHANGE},
                   {9, 0, STITCH},
                   {9, 0, COLOR_CHANGE},
                   {9, 0, TRIM},  // beyond the last thread: counted nowhere
                   {9, 0, STITCH}},
                  2),
       {2, 0},
       {0, 1}},
      {"blocks",
       pattern_of({{0, 0, COLOR_CHANGE},  // opens no block, yet counts
                   {0, 0, STITCH},
                   {0, 0, TRIM},
                   {1, 0, STITCH},
                   {1, 0, COLOR_CHANGE},
                   {2, 0, TRIM},
                   {2, 0, COLOR_CHANGE},  // the block's only counted record
                   {3, 0, STITCH},
                   {3, 0, TRIM},
                   {4, 0, TRIM},
                   {4, 0, COLOR_CHANGE},
                   {5, 0, JUMP},  // a last block that sews nothing: dropped with its trim
                   {5, 0, TRIM}},
                  0),
       {1, 1, 2},
       {1, 2, 3}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const PatternMetrics metrics = metrics_of(test.pattern);
    ASSERT_EQ(metrics.color_blocks.size(), test.trims.size());
    for (std::size_t i = 0; i < test.trims.size(); ++i) {
      EXPECT_EQ(metrics.color_blocks[i].trim_count, test.trims[i]) << "block " << i + 1;
      EXPECT_EQ(metrics.color_blocks[i].thread_index, test.thread_indexes[i]) << "block " << i + 1;
    }
  }
}

TEST_F(PatternMetricsTest, BlockModeSamePointStitchesHaveNoLength) {
  // Records given only coordinates are counted as stitches here: three of them, all at one point,
  // so 0 mm.
  const PatternMetrics metrics = metrics_of(pattern_of({{7, 7}, {7, 7}, {7, 7}}, 0));
  expect_blocks(metrics, {{1, 3, 0.0}});
}

}  // namespace
