#pragma once
// Checks shared by the tests of the formats we only read: a file cut anywhere reads cleanly, to
// the stitches before the cut, or is refused as a DesignReadError.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/embroidery/format_table.h"
#include "tests/platform/embroidery/stitch_views.h"

namespace embroidery::testing {

struct PrefixRule {
  std::size_t shortest_readable = 0;  // shorter prefixes hold no record: a DesignReadError
  bool empty_is_a_design = false;     // a headerless format reads an empty file as no stitches
  // Every prefix up to `dense` bytes is read, then every `stride`-th one: a large sample read at
  // each of its lengths would take long for no new case.
  std::size_t dense = 4096;
  std::size_t stride = 97;
};

inline void expect_every_prefix_reads_cleanly(const std::string& format,
                                              const std::vector<std::uint8_t>& file,
                                              const PrefixRule& rule) {
  const StitchList whole = sewn(read_bytes_as(format, file));
  for (std::size_t size = 0; size < file.size(); size += size < rule.dense ? 1 : rule.stride) {
    SCOPED_TRACE(format + " cut to " + std::to_string(size) + " bytes");
    const std::vector<std::uint8_t> cut(file.begin(),
                                        file.begin() + static_cast<std::ptrdiff_t>(size));
    const bool refused = size < rule.shortest_readable && !(size == 0 && rule.empty_is_a_design);
    if (refused) {
      EXPECT_THROW(read_bytes_as(format, cut), DesignReadError);
      continue;
    }
    const Pattern read = read_bytes_as(format, cut);
    ASSERT_FALSE(read.stitches.empty());
    ASSERT_EQ(read.stitches.back().command, END);
    const StitchList stitches = sewn(read);
    ASSERT_LE(stitches.size(), whole.size());
    ASSERT_TRUE(
        std::equal(stitches.begin(), stitches.end(), whole.begin(),
                   [](const Stitch& a, const Stitch& b) { return a.x == b.x && a.y == b.y; }));
  }
}

// Reading every prefix of a real file, as a file cut short by a failed copy or download would be:
// each prefix must either be refused as unreadable or read as the whole file's records up to some
// point, ended; nothing in between (no crash, no invented records).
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
