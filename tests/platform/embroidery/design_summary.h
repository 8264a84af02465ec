#pragma once
// What two files of the same design should agree on, whatever their formats: how many needle
// penetrations, colour changes and trims they hold, and the extent of the sewn stitches. Used to
// check a reader against the same design saved in formats we already read.

#include <algorithm>
#include <cstddef>
#include <limits>
#include <ostream>
#include <string>

#include "platform/embroidery/format_table.h"
#include "platform/embroidery/pattern.h"

namespace embroidery::testing {

// How far two files of the same design may differ in extents, in millimetres.
inline constexpr double kExtentToleranceMm = 1.0;

struct DesignSummary {
  std::size_t stitches = 0;
  std::size_t color_changes = 0;
  std::size_t trims = 0;
  double width_mm = 0;  // of the sewn stitches only: jumps may leave the design
  double height_mm = 0;
};

inline std::ostream& operator<<(std::ostream& out, const DesignSummary& summary) {
  return out << summary.stitches << " stitches, " << summary.color_changes << " changes, "
             << summary.trims << " trims, " << summary.width_mm << " x " << summary.height_mm
             << " mm";
}

inline DesignSummary summarize(const Pattern& pattern) {
  DesignSummary summary;
  double min_x = std::numeric_limits<double>::max(), min_y = min_x;
  double max_x = std::numeric_limits<double>::lowest(), max_y = max_x;
  for (const Stitch& stitch : pattern.stitches) {
    if (is_change_command(stitch.command)) ++summary.color_changes;
    if (stitch.command == TRIM) ++summary.trims;
    if (stitch.command != STITCH) continue;
    ++summary.stitches;
    min_x = std::min(min_x, stitch.x);
    max_x = std::max(max_x, stitch.x);
    min_y = std::min(min_y, stitch.y);
    max_y = std::max(max_y, stitch.y);
  }
  if (summary.stitches > 0) {
    summary.width_mm = (max_x - min_x) / 10.0;
    summary.height_mm = (max_y - min_y) / 10.0;
  }
  return summary;
}

// A sample read by its folder's format, e.g. summarize_sample("DST", "Cake 3.dst").
inline DesignSummary summarize_sample(const std::string& format, const std::string& name) {
  const std::string path = std::string(SAMPLES_DIR) + "/" + format + "/" + name;
  return summarize(read_as(format, path));
}

}  // namespace embroidery::testing
