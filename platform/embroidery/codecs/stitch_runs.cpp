#include "platform/embroidery/codecs/stitch_runs.h"

#include <algorithm>
#include <cmath>

#include "platform/embroidery/codecs/fallback_colors.h"
#include "platform/embroidery/large_buffer.h"

namespace embroidery {
namespace {

// A hundred kilometres: no design is larger, and the extent of two such values stays finite.
constexpr double kLargestCoordinate = 1.0e9;

double clamp_coordinate(double value) {
  return std::clamp(value, -kLargestCoordinate, kLargestCoordinate);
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

  std::uint32_t color_of(std::size_t block) const {
    if (block < pattern_.threadlist.size() && pattern_.threadlist[block].color) {
      return *pattern_.threadlist[block].color & 0xFFFFFF;
    }
    return fallback_thread_color(block);
  }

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

}  // namespace embroidery
