#pragma once
// What a reader decoded from a small fixture: its records without the END every reader appends;
// and the long runs of one record that carry a design far from its start.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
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

// How many moves of `step` carry a position past the largest 32-bit int: a reader that sums in
// 32 bits overflows on such a file.
inline std::size_t moves_past_32_bits(int step) {
  return (std::size_t{1} << 31) / static_cast<std::size_t>(step) + 1;
}

// `record` `count` times, after `front`; copied in doubling runs, as the runs are long.
inline std::vector<std::uint8_t> repeated(std::vector<std::uint8_t> front,
                                          std::span<const std::uint8_t> record, std::size_t count) {
  const std::size_t start = front.size();
  const std::size_t total = record.size() * count;
  front.resize(start + total);
  const auto run = front.begin() + static_cast<std::ptrdiff_t>(start);
  if (total == 0) return front;
  std::copy(record.begin(), record.end(), run);
  for (std::size_t filled = record.size(); filled < total;) {
    const std::size_t step = std::min(filled, total - filled);
    std::copy_n(run, step, run + static_cast<std::ptrdiff_t>(filled));
    filled += step;
  }
  return front;
}

}  // namespace embroidery::testing
