#pragma once
// What a reader decoded from a small fixture: its records without the END every reader appends.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/embroidery/pattern.h"
#include "tests/platform/embroidery/stitch_views.h"

namespace embroidery::testing {

// Stores a little-endian 32-bit value at `at` of a file being built.
inline void put_u32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (int index = 0; index < 4; ++index)
    bytes[at + index] = static_cast<std::uint8_t>(value >> (8 * index));
}

inline std::vector<Point> body(const Pattern& pattern) {
  std::vector<Point> points = records_of(pattern);
  EXPECT_FALSE(points.empty()) << "no END record";
  if (points.empty()) return points;
  EXPECT_EQ(points.back().command, END);
  points.pop_back();
  return points;
}

// `header` followed by `records`.
inline std::vector<std::uint8_t> joined(const std::vector<std::uint8_t>& header,
                                        const std::vector<std::uint8_t>& records) {
  std::vector<std::uint8_t> file(header);
  file.resize(header.size() + records.size());
  std::copy(records.begin(), records.end(),
            file.begin() + static_cast<std::ptrdiff_t>(header.size()));
  return file;
}

}  // namespace embroidery::testing
