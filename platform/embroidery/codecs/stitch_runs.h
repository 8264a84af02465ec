#pragma once
// What the picture writers (SVG, PNG) draw: the design cut into stitch runs, maximal sequences of
// consecutive STITCH records, each in the colour of its thread block. Jumps, trims, changes and
// the end break runs and are not drawn; a run of a single stitch draws nothing and is left out.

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

}  // namespace embroidery
