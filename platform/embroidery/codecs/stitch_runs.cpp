#include "platform/embroidery/codecs/stitch_runs.h"

#include <algorithm>
#include <cmath>

#include "platform/embroidery/codecs/fallback_colors.h"
#include "platform/embroidery/large_buffer.h"

namespace embroidery {
namespace {

using stitch_runs_detail::clamp_coordinate;

std::uint32_t block_color(const Pattern& pattern, std::size_t block) {
  if (block < pattern.threadlist.size() && pattern.threadlist[block].color) {
    return *pattern.threadlist[block].color & 0xFFFFFF;
  }
  return fallback_thread_color(block);
}

class RunCollector {
 public:
  explicit RunCollector(const Pattern& pattern) : pattern_(pattern) {
    reserve_large(runs_.points, pattern.stitches.size());
  }

  StitchRuns collect() {
    for (std::size_t index = 0; index < pattern_.stitches.size(); ++index) {
      const Stitch& stitch = pattern_.stitches[index];
      if (!std::isfinite(stitch.x) || !std::isfinite(stitch.y)) {
        close_run();
        continue;
      }
      const RunPoint point{clamp_coordinate(stitch.x), clamp_coordinate(stitch.y)};
      extend_bounds(point);
      if (stitch.command == STITCH) {
        runs_.points.push_back(point);
        continue;
      }
      close_run();
      if (stitch.command == END) break;
      // A change closes its block; one as the very first record opens no empty block.
      if (is_change_command(stitch.command) && index > 0) ++block_;
    }
    close_run();
    runs_.block_colors.reserve(block_ + 1);
    for (std::size_t block = 0; block <= block_; ++block)
      runs_.block_colors.push_back(color_of(block));
    return std::move(runs_);
  }

 private:
  void extend_bounds(RunPoint point) {
    Bounds& bounds = runs_.bounds;
    if (!has_bounds_) {
      bounds = {point.x, point.y, point.x, point.y};
      has_bounds_ = true;
      return;
    }
    bounds.min_x = std::min(bounds.min_x, point.x);
    bounds.min_y = std::min(bounds.min_y, point.y);
    bounds.max_x = std::max(bounds.max_x, point.x);
    bounds.max_y = std::max(bounds.max_y, point.y);
  }

  void close_run() {
    const std::size_t count = runs_.points.size() - run_start_;
    if (count >= 2) {
      runs_.runs.push_back({block_, run_start_, count});
    } else {
      runs_.points.resize(run_start_);  // a single stitch draws nothing
    }
    run_start_ = runs_.points.size();
  }

  std::uint32_t color_of(std::size_t block) const { return block_color(pattern_, block); }

  const Pattern& pattern_;
  StitchRuns runs_;
  std::size_t run_start_ = 0;
  std::size_t block_ = 0;
  bool has_bounds_ = false;
};

}  // namespace

StitchRuns collect_stitch_runs(const Pattern& pattern) {
  return RunCollector(pattern).collect();
}

StitchRunOutline outline_stitch_runs(const Pattern& pattern) {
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
    if (stitch.command == END) break;
    if (is_change_command(stitch.command) && index > 0) ++blocks;
  }
  outline.block_colors.reserve(blocks);
  for (std::size_t block = 0; block < blocks; ++block) {
    outline.block_colors.push_back(block_color(pattern, block));
  }
  return outline;
}

}  // namespace embroidery
