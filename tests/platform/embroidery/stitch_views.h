#pragma once
// Views of a Pattern's records that codec tests compare: positions with their commands, the sewn
// stitches only, the sequence of change commands.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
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

// The records as command and position, the order in which tables of hand-made files list them;
// the END every reader closes a pattern with is left out.
struct Record {
  int command;
  double x;
  double y;
  friend bool operator==(const Record&, const Record&) = default;
};
inline void PrintTo(const Record& record, std::ostream* out) {
  *out << "{" << record.command << ", " << record.x << ", " << record.y << "}";
}
inline std::vector<Record> command_records(const Pattern& pattern) {
  std::vector<Record> records;
  for (const Stitch& stitch : pattern.stitches) {
    if (stitch.command != END) records.push_back({stitch.command, stitch.x, stitch.y});
  }
  return records;
}

// The records of a pattern without the END every reader closes it with.
inline std::vector<Point> records_before_end(const Pattern& pattern) {
  std::vector<Point> points = records_of(pattern);
  EXPECT_FALSE(points.empty());
  if (!points.empty()) {
    EXPECT_EQ(points.back().command, END);
    points.pop_back();
  }
  return points;
}

// Positions read back are the original ones less the design's top-left corner, where the PEC
// stream starts.
inline void expect_same_sewn_positions(const Pattern& original, const Pattern& read_back) {
  const Bounds bounds = pattern_bounds(original);
  const auto expected = sewn(original);
  const auto actual = sewn(read_back);
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t index = 0; index < expected.size(); ++index) {
    ASSERT_NEAR(actual[index].x, std::round(expected[index].x) - std::round(bounds.min_x), 1e-9)
        << index;
    ASSERT_NEAR(actual[index].y, std::round(expected[index].y) - std::round(bounds.min_y), 1e-9)
        << index;
  }
}

inline std::vector<std::uint32_t> thread_colors(const Pattern& pattern) {
  std::vector<std::uint32_t> colors;
  for (const PatternThread& thread : pattern.threadlist)
    colors.push_back(thread.color.value_or(0xDEAD));
  return colors;
}

// The pattern's extents together with its start, the origin.
inline Bounds extents_from_start(const Pattern& pattern) {
  Bounds bounds = pattern_bounds(pattern);
  bounds.min_x = std::min(bounds.min_x, 0.0);
  bounds.min_y = std::min(bounds.min_y, 0.0);
  bounds.max_x = std::max(bounds.max_x, 0.0);
  bounds.max_y = std::max(bounds.max_y, 0.0);
  return bounds;
}

inline std::vector<int> changes(const Pattern& pattern) {
  std::vector<int> commands;
  for (const Stitch& stitch : pattern.stitches) {
    if (is_change_command(stitch.command)) commands.push_back(stitch.command);
  }
  return commands;
}

}  // namespace embroidery::testing
