#pragma once
// Reading every prefix of a real file, as a file cut short by a failed copy or download would be:
// each prefix must either be refused as unreadable or read as the whole file's records up to some
// point, ended; nothing in between (no crash, no invented records).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/embroidery/format_table.h"
#include "tests/platform/embroidery/stitch_views.h"

namespace embroidery::testing {

// Every prefix up to `every_byte_up_to` bytes, then every `stride`-th one: the files' headers and
// chains of offsets sit at the start, and beyond them the same record loop runs on.
inline void expect_prefixes_read_cleanly(const std::vector<std::uint8_t>& file, Reader read,
                                         std::size_t every_byte_up_to = 4096,
                                         std::size_t stride = 61) {
  std::vector<Point> whole = records_of(read(file));
  ASSERT_EQ(whole.back().command, END);
  whole.pop_back();
  for (std::size_t size = 0; size < file.size(); size += size < every_byte_up_to ? 1 : stride) {
    SCOPED_TRACE(size);
    const std::span<const std::uint8_t> prefix(file.data(), size);
    try {
      std::vector<Point> part = records_of(read(prefix));
      ASSERT_FALSE(part.empty());
      ASSERT_EQ(part.back().command, END);
      part.pop_back();
      ASSERT_LE(part.size(), whole.size());
      ASSERT_TRUE(std::equal(part.begin(), part.end(), whole.begin()));
    } catch (const DesignReadError&) {
    }
  }
}

}  // namespace embroidery::testing
