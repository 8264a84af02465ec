#pragma once
// Views of a Pattern's records that codec tests compare: positions with their commands, the sewn
// stitches only, the sequence of change commands.

#include <ostream>
#include <vector>

#include "platform/embroidery/pattern.h"

namespace embroidery::testing {

struct Point {
  double x = 0;
  double y = 0;
  int command = STITCH;
  bool operator==(const Point&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Point& point) {
  return out << "(" << point.x << ", " << point.y << ", command " << point.command << ")";
}

inline std::vector<Point> records_of(const Pattern& pattern) {
  std::vector<Point> points;
  for (const Stitch& stitch : pattern.stitches)
    points.push_back({stitch.x, stitch.y, stitch.command});
  return points;
}

inline std::vector<Point> with_command(const Pattern& pattern, int command) {
  std::vector<Point> points;
  for (const Stitch& stitch : pattern.stitches) {
    if (stitch.command == command) points.push_back({stitch.x, stitch.y, stitch.command});
  }
  return points;
}

inline StitchList sewn(const Pattern& pattern) {
  StitchList stitches;
  for (const Stitch& stitch : pattern.stitches) {
    if (stitch.command == STITCH) stitches.push_back(stitch);
  }
  return stitches;
}

inline std::vector<int> changes(const Pattern& pattern) {
  std::vector<int> commands;
  for (const Stitch& stitch : pattern.stitches) {
    if (is_change_command(stitch.command)) commands.push_back(stitch.command);
  }
  return commands;
}

}  // namespace embroidery::testing
