/*
 * Walks the records once to gather what a picture needs before it draws: the bounds of every
 * finite record up to the first END (clamped as the run walk clamps them), the count of sewn
 * stitches, and one 0xRRGGBB colour per block.
 */
#include "platform/embroidery/codecs/stitch_runs.h"

#include "platform/embroidery/codecs/fallback_colors.h"

namespace embroidery {
namespace {

std::uint32_t block_color(const Pattern& pattern, std::size_t block) {
  // A block beyond the thread list, or one whose thread has no colour, takes the fallback colour
  // of its number; bits above the low 24 are dropped.
  if (block < pattern.threadlist.size() && pattern.threadlist[block].color) {
    return *pattern.threadlist[block].color & 0xFFFFFF;
  }
  return fallback_thread_color(block);
}

}  // namespace

StitchRunOutline outline_stitch_runs(const Pattern& pattern) {
  using stitch_runs_detail::clamp_coordinate;
  StitchRunOutline outline;
  bool has_bounds = false;
  std::size_t blocks = 1;
  for (std::size_t index = 0; index < pattern.stitches.size(); ++index) {
    const Stitch& stitch = pattern.stitches[index];
    if (!std::isfinite(stitch.x) || !std::isfinite(stitch.y)) continue;
    const double x = clamp_coordinate(stitch.x);
    const double y = clamp_coordinate(stitch.y);
    Bounds& bounds = outline.bounds;
    bounds = has_bounds ? Bounds{std::min(bounds.min_x, x), std::min(bounds.min_y, y),
                                 std::max(bounds.max_x, x), std::max(bounds.max_y, y)}
                        : Bounds{x, y, x, y};
    has_bounds = true;
    if (stitch.command == STITCH) ++outline.stitches;
    // The END record's own point is already in the bounds.
    if (stitch.command == END) break;
    // Counted as for_each_run_segment counts them.
    if (is_change_command(stitch.command) && index > 0) ++blocks;
  }
  outline.block_colors.reserve(blocks);
  for (std::size_t block = 0; block < blocks; ++block) {
    outline.block_colors.push_back(block_color(pattern, block));
  }
  return outline;
}

}  // namespace embroidery
