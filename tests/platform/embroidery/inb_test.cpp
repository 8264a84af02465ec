/*
 * Tests the INB reader on files built by inb_file (a 0x2000-byte header holding a name and a few
 * fields, followed by three-byte records) and on samples cut at every length. Records decode as
 * running sums, and the low bits of each third byte choose the command. The header's counts are
 * not relied on, and a file must hold the whole header and at least one record.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/format_table.h"
#include "tests/platform/embroidery/prefix_reads.h"
#include "tests/platform/embroidery/sample_files.h"
#include "tests/platform/embroidery/stitch_views.h"

namespace embroidery {
namespace {

using testing::Point;
using testing::records_before_end;
using Bytes = std::vector<std::uint8_t>;

// Records start right after this header.
constexpr std::size_t kInbHeaderSize = 0x2000;

Bytes inb_file(const Bytes& records, const std::string& name = "random1-") {
  Bytes file;
  file.reserve(kInbHeaderSize + records.size());
  file.resize(kInbHeaderSize, 0);
  std::copy(name.begin(), name.end(), file.begin());
  file[0x09] = 0x01;
  file[0x0B] = static_cast<std::uint8_t>(records.size() / 3);
  file.insert(file.end(), records.begin(), records.end());
  return file;
}

TEST(InbReader, DecodesEachRecordKind) {
  struct Case {
    const char* name;
    Bytes records;
    std::vector<Point> expected;  // without the END
  };
  // Each record is the x magnitude, the y magnitude, then a byte with sign bits above and a code
  // below: 0x90 stitches, 0x91 changes colour, 0x52 jumps left, 0x94 ends and 0x93 is unknown.
  // Worked: 0xA0 sets x positive and y down, so (0xC8, 0xFF) becomes (200, 255).
  const Case cases[] = {
      // Sign bits come in pairs: x positive 0x80 or negative 0x40, y up 0x10 or down 0x20.
      {"x first, right and up", {0x03, 0x05, 0x90}, {{3, -5, STITCH}}},
      {"left and down", {0x03, 0x05, 0x60}, {{-3, 5, STITCH}}},
      {"magnitudes above 127", {0xC8, 0xFF, 0xA0}, {{200, 255, STITCH}}},
      {"jump", {0x10, 0x00, 0x52}, {{-16, 0, JUMP}}},
      {"a colour change, then a jump by its move",
       {0x01, 0x00, 0x90, 0x02, 0x00, 0x91},
       {{1, 0, STITCH}, {1, 0, COLOR_CHANGE}, {3, 0, JUMP}}},
      {"the end code with sign bits",
       {0x01, 0x00, 0x90, 0x00, 0x00, 0x94, 0x01, 0x00, 0x90},
       {{1, 0, STITCH}}},
      {"an unknown code ends the records",
       {0x01, 0x00, 0x90, 0x00, 0x00, 0x93, 0x01, 0x00, 0x90},
       {{1, 0, STITCH}}},
      {"a truncated last record", {0x01, 0x00, 0x90, 0x01, 0x00}, {{1, 0, STITCH}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Pattern pattern = read_inb(inb_file(c.records));
    EXPECT_EQ(records_before_end(pattern), c.expected);
    // INB holds no colours, so the thread list stays empty.
    EXPECT_TRUE(pattern.threadlist.empty());
  }
}

TEST(InbReader, IgnoresTheHeadersCountsAndNeedsTheWholeHeader) {
  Bytes file = inb_file({0x01, 0x00, 0x90});
  // Bytes 0x0B..0x1C become 0xFF, yet the single record still reads.
  std::fill(file.begin() + 0x0B, file.begin() + 0x1D, 0xFF);  // counts and sizes at their largest
  EXPECT_EQ(records_before_end(read_inb(file)), (std::vector<Point>{{1, 0, STITCH}}));
  EXPECT_EQ(read_inb(file).metadata.at("name"), "random1-");
  EXPECT_THROW(read_inb(Bytes{}), DesignReadError);
  // A full header with no record is refused, just like an empty file.
  EXPECT_THROW(read_inb(inb_file({})), DesignReadError);
}

TEST(InbReader, SamplesCutAnywhereReadTheStitchesBeforeTheCut) {
  for (const std::string& name : testing::sample_names("INB")) {
    SCOPED_TRACE(name);
    // The shortest readable prefix is the header plus one three-byte record.
    testing::expect_every_prefix_reads_cleanly(
        "INB", testing::sample_bytes("INB", name),
        {.shortest_readable = kInbHeaderSize + 3, .dense = kInbHeaderSize + 1024});
  }
}

}  // namespace
}  // namespace embroidery
