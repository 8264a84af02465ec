#pragma once
// What the picture writers (SVG, PNG) draw: the design cut into stitch runs, maximal sequences of
// consecutive STITCH records, each in the colour of its thread block. Jumps, trims, changes and
// the end break runs and are not drawn; a run of a single stitch draws nothing and is left out.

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

struct StitchRun {
  std::size_t block = 0;  // the colour block, counted as split_by_thread counts them
  std::size_t first = 0;  // index of the first point in StitchRuns::points
  std::size_t count = 0;  // at least two
};

struct StitchRuns {
  std::vector<RunPoint> points;
  std::vector<StitchRun> runs;              // in sewing order
  // 0xRRGGBB per block that has a run or not; a block without a thread colour gets the fixed
  // fallback colour of its number, so blocks stay apart in the picture.
  std::vector<std::uint32_t> block_colors;
  Bounds bounds;  // of every record up to the first END, as pattern_bounds spans them
};

// Records after the first END are ignored; coordinates that are not finite break a run and
// are left out, and huge ones are clamped so that sizes derived from them stay finite.
StitchRuns collect_stitch_runs(const Pattern& pattern);

// What a picture must know before it draws: the extent, the colour of every block and the
// number of sewn stitches, by the same rules, from one walk that keeps no points.
struct StitchRunOutline {
  Bounds bounds;
  std::vector<std::uint32_t> block_colors;
  std::size_t stitches = 0;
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
// sewing order, by the same rules as collect_stitch_runs but walking the records in place: a
// large design needs no copy of its points. `starts_run` marks the first segment of a run.
template <typename Segment>
void for_each_run_segment(const Pattern& pattern, Segment&& segment) {
  std::size_t block = 0;
  std::size_t run_points = 0;
  RunPoint previous;
  for (std::size_t index = 0; index < pattern.stitches.size(); ++index) {
    const Stitch& stitch = pattern.stitches[index];
    if (!std::isfinite(stitch.x) || !std::isfinite(stitch.y)) {
      run_points = 0;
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
    run_points = 0;
    if (stitch.command == END) break;
    // A change closes its block; one as the very first record opens no empty block.
    if (is_change_command(stitch.command) && index > 0) ++block;
  }
}

}  // namespace embroidery
