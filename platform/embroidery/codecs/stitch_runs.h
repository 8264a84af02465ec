#pragma once
// What the picture writers (SVG, PNG) draw: the design cut into stitch runs, maximal sequences of
// consecutive STITCH records, each in the colour of its thread block. Jumps, trims, changes and
// the end break runs and are not drawn. A run of a single stitch is drawn as a dot: a stitch sewn
// right after a jump must still show, or a design of such stitches would give an empty picture.
// Records after the first END are ignored; coordinates that are not finite break a run and are
// left out, and huge ones are clamped so that sizes derived from them stay finite.
//
// The writers walk the records in place, so a large design needs no copy of its points.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/embroidery/pattern.h"

namespace embroidery {

struct RunPoint {
  double x = 0;
  double y = 0;
};

// What a picture must know before it draws, from one walk over the records.
struct StitchRunOutline {
  Bounds bounds;  // of every record up to the first END, as pattern_bounds spans them
  // 0xRRGGBB per block, counted as split_by_thread counts them; a block without a thread colour
  // gets the fixed fallback colour of its number, so blocks stay apart in the picture.
  std::vector<std::uint32_t> block_colors;
  std::size_t stitches = 0;  // sewn stitches
};

StitchRunOutline outline_stitch_runs(const Pattern& pattern);

namespace stitch_runs_detail {
// A hundred kilometres: no design is larger, and the extent of two such values stays finite.
inline constexpr double kLargestCoordinate = 1.0e9;
inline double clamp_coordinate(double value) {
  return std::clamp(value, -kLargestCoordinate, kLargestCoordinate);
}
}  // namespace stitch_runs_detail

// Calls segment(block, from, to, starts_run) for every two consecutive points of every run, in
// sewing order; `starts_run` marks the first segment of a run. A run of one point gives one
// segment of zero length from that point to itself, which the writers' line caps draw as a dot.
template <typename Segment>
void for_each_run_segment(const Pattern& pattern, Segment&& segment) {
  std::size_t block = 0;
  std::size_t run_points = 0;
  RunPoint previous;
  const auto end_run = [&] {
    if (run_points == 1) segment(block, previous, previous, true);
    run_points = 0;
  };
  for (std::size_t index = 0; index < pattern.stitches.size(); ++index) {
    const Stitch& stitch = pattern.stitches[index];
    if (!std::isfinite(stitch.x) || !std::isfinite(stitch.y)) {
      end_run();
      continue;
    }
    if (stitch.command == STITCH) {
      const RunPoint point{stitch_runs_detail::clamp_coordinate(stitch.x),
                           stitch_runs_detail::clamp_coordinate(stitch.y)};
      if (run_points > 0) segment(block, previous, point, run_points == 1);
      previous = point;
      ++run_points;
      continue;
    }
    end_run();
    if (stitch.command == END) break;
    // A change closes its block; one as the very first record opens no empty block.
    if (is_change_command(stitch.command) && index > 0) ++block;
  }
  end_run();
}

}  // namespace embroidery
