/*
 * Checks encode_stitches, which turns a Pattern's double positions into integer records with
 * position, delta, command and thread under EncoderLimits. The tests cover rounding without drift,
 * splitting moves longer than a limit, the trim and stop styles, dropping changes before the first
 * stitch and records after END, and bounding NaN, infinite and huge coordinates. Every result ends
 * with one END record.
 */
#include "platform/embroidery/stitch_encoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace embroidery {
namespace {

// Sets only the two move limits; trim, stop and splitting keep their defaults, which are the
// native styles used below.
EncoderLimits limits_of(int max_stitch, int max_jump) {
  EncoderLimits limits;
  limits.max_stitch = max_stitch;
  limits.max_jump = max_jump;
  return limits;
}

TEST(StitchEncoder, RoundsPositionsSoDeltasDoNotDrift) {
  Pattern pattern;
  // Positions step by 0.4 to 4.0. Each record rounds its absolute position, so x runs 0, 1, 1, 2,
  // 2, ... and the deltas sum back to it. Rounding each 0.4 step alone would give 0 every time.
  for (int step = 1; step <= 10; ++step) pattern.add(step * 0.4, step * -0.4);
  const auto records = encode_stitches(pattern, limits_of(100, 100));
  // Ten moves plus END.
  ASSERT_EQ(records.size(), 11u);
  int x = 0, y = 0;
  for (std::size_t index = 0; index + 1 < records.size(); ++index) {
    x += records[index].dx;
    y += records[index].dy;
    EXPECT_EQ(x, records[index].x);
    EXPECT_EQ(records[index].x, static_cast<int>(std::lround((index + 1) * 0.4)));
  }
  EXPECT_EQ(x, 4);
  EXPECT_EQ(y, -4);
  EXPECT_EQ(records.back().command, END);
}

// A move longer than the limit is split into pieces within it and lands exactly; a move of exactly
// the limit, either way on either axis, stays one record, as does any move under a limit beyond
// the coordinate range.
TEST(StitchEncoder, SplitsMovesOnlyBeyondTheLimitAndLandsExactly) {
  struct Case {
    int command;
    double x, y;
    int limit;
    bool whole;
  };
  // 1000 with a limit of 121 needs at least nine pieces, since eight reach only 968. A move of
  // exactly the limit, such as 127 or -2047, must stay one record.
  const Case cases[] = {{STITCH, 1000, -250, 121, false},
                        {JUMP, -127 * 3, 5, 127, false},
                        {STITCH, 128, 0, 127, false},
                        {JUMP, 2047, 2048, 2047, false},
                        {STITCH, 127, -127, 127, true},
                        {JUMP, -2047, 2047, 2047, true},
                        {STITCH, -1e7, 1e7, std::numeric_limits<int>::max(), true},
                        {JUMP, 1e7, -1e7, 1 << 30, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " limit " << c.limit);
    Pattern pattern;
    pattern.add(c.x, c.y, c.command);
    const auto records = encode_stitches(pattern, limits_of(c.limit, c.limit));
    if (c.whole) {
      ASSERT_EQ(records.size(), 2u);
    } else {
      ASSERT_GE(records.size(), 3u);
    }
    for (const auto& record : records) {
      EXPECT_LE(std::abs(record.dx), c.limit);
      EXPECT_LE(std::abs(record.dy), c.limit);
    }
    // The record just before END is the one that must land on the target.
    const auto& last_move = records[records.size() - 2];
    EXPECT_EQ(last_move.command, c.command);
    EXPECT_EQ(last_move.x, static_cast<int>(c.x));
    EXPECT_EQ(last_move.y, static_cast<int>(c.y));
    // A long stitch is laid as jumps and one stitch: only one sewn record.
    for (std::size_t index = 0; index + 2 < records.size(); ++index) EXPECT_EQ(records[index].command, JUMP);
  }
}

TEST(StitchEncoder, CanCutLongStitchesIntoSewnPieces) {
  Pattern pattern;
  // 300 under a limit of 100 becomes three sewn pieces plus END.
  pattern.add(300, 0);
  EncoderLimits limits = limits_of(100, 100);
  limits.split_long_stitches_as_stitches = true;
  const auto records = encode_stitches(pattern, limits);
  ASSERT_EQ(records.size(), 4u);
  for (int index = 0; index < 3; ++index) EXPECT_EQ(records[index].command, STITCH);
}

TEST(StitchEncoder, TrimAndStopStyles) {
  Pattern pattern;
  pattern.add(10, 10);
  pattern.add(10, 10, TRIM);
  pattern.add(20, 10, STOP);
  pattern.add(30, 10);

  // The stop sits at a new position (20, 10), so a jump to it comes before STOP.
  EncoderLimits native = limits_of(100, 100);
  auto records = encode_stitches(pattern, native);
  ASSERT_EQ(records.size(), 6u);  // stitch, trim, jump to the stop, stop, stitch, end
  EXPECT_EQ(records[1].command, TRIM);
  EXPECT_EQ(records[2].command, JUMP);
  EXPECT_EQ(records[3].command, STOP);
  EXPECT_EQ(records[3].x, 20);

  EncoderLimits signal = limits_of(100, 100);
  signal.trim = TrimStyle::JumpSignal;
  // The three signal jumps add up to zero ((2,2), (-4,-4), (2,2)), leaving the needle back at x
  // 10. The stop then becomes a change to thread 1, which splits the records into two blocks.
  signal.trim_signal = {{2, 2}, {-4, -4}, {2, 2}};
  signal.stop = StopStyle::AsColorChange;
  records = encode_stitches(pattern, signal);
  ASSERT_EQ(records.size(), 8u);
  for (int index = 1; index <= 3; ++index) EXPECT_EQ(records[index].command, JUMP);
  EXPECT_EQ(records[3].x, 10);  // the signal cancels out
  EXPECT_EQ(records[5].command, COLOR_CHANGE);
  EXPECT_EQ(records[5].thread, 1u);
  EXPECT_EQ(count_blocks(records), 2u);

  EncoderLimits dropped = limits_of(100, 100);
  dropped.trim = TrimStyle::Drop;
  dropped.stop = StopStyle::Drop;
  records = encode_stitches(pattern, dropped);
  ASSERT_EQ(records.size(), 3u);  // stitch, stitch, end: the move to the stop is folded in
  EXPECT_EQ(records[1].x, 30);
}

TEST(StitchEncoder, ChangesBeforeSewingAndRecordsAfterEndAreDropped) {
  Pattern pattern;
  pattern.add(0, 0, COLOR_CHANGE);
  pattern.add(5, 5, JUMP);
  pattern.add(5, 5, NEEDLE_SET);
  pattern.add(6, 6);
  pattern.add(6, 6, NEEDLE_SET);
  pattern.add(7, 7);
  pattern.add(7, 7, END);
  pattern.add(100, 100);
  // Limits of 0 leave these short moves unsplit. The leading COLOR_CHANGE and the NEEDLE_SET
  // before the first stitch are dropped. The later NEEDLE_SET is written as a COLOR_CHANGE, so the
  // next stitch has thread 1. The stitch after END at (100, 100) is not written.
  const auto records = encode_stitches(pattern, limits_of(0, 0));
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records[0].command, JUMP);
  EXPECT_EQ(records[1].command, STITCH);
  EXPECT_EQ(records[2].command, COLOR_CHANGE);
  EXPECT_EQ(records[3].thread, 1u);
  EXPECT_EQ(records[4].command, END);
  EXPECT_EQ(records[4].x, 7);
}

TEST(StitchEncoder, NonFiniteAndHugeCoordinatesStayBounded) {
  Pattern pattern;
  pattern.add(std::numeric_limits<double>::quiet_NaN(), 1e300);
  pattern.add(-1e300, std::numeric_limits<double>::infinity());
  // Two moves plus END. The NaN x becomes 0 and the 1e300 y is clamped to 10000000.
  const auto records = encode_stitches(pattern, limits_of(0, 0));
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].x, 0);
  EXPECT_EQ(records[0].y, 10000000);
}

}  // namespace
}  // namespace embroidery
