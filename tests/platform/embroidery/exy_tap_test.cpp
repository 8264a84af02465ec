/*
 * Checks the TAP and EXY readers, which both decode DST-style three-byte records; EXY puts a
 * 256-byte header in front of them and TAP does not. The first test reads each record list twice:
 * once bare as TAP, and once wrapped by exy_file as EXY. Both reads must give the same points. The
 * other tests cover empty and headerless input, and cover sample files cut at every length.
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
using testing::records_of;
using Bytes = std::vector<std::uint8_t>;

// EXY records start at this offset; exy_file pads every file to it, and the prefix test adds it to
// the shortest readable EXY length.
constexpr std::size_t kExyHeaderSize = 256;

// The header as the files seen have it: ASCII '0', extents, a count, zeros.
Bytes exy_file(const Bytes& records) {
  Bytes file;
  file.reserve(kExyHeaderSize + records.size());
  // Fills the first 0x80 bytes with ASCII '0' and the rest of the header with zero bytes.
  file.resize(0x80, '0');
  file.resize(kExyHeaderSize, 0);
  // Only whole three-byte records are counted, in one byte. For the five-byte "truncated last
  // record" case, 5 / 3 = 1, so the file is 261 bytes with a count of 1.
  file[0x8C] = static_cast<std::uint8_t>(records.size() / 3);
  file.insert(file.end(), records.begin(), records.end());
  return file;
}

// The records are DST's; the DST tests cover their bits. These cases fix what the two formats
// add around them.
TEST(ExyTapReaders, ReadDstRecordsAfterTheirHeaders) {
  struct Case {
    const char* name;
    Bytes records;
    std::vector<Point> expected;  // without the END
  };
  const Case cases[] = {
      {"the example of the format: bits 0, 5 and 7", {0xA1, 0x00, 0x03}, {{1, -10, STITCH}}},
      {"zero stitches at the start are stitches",
       {0x00, 0x00, 0x03, 0x00, 0x00, 0x03, 0x00, 0x00, 0x83},
       {{0, 0, STITCH}, {0, 0, STITCH}, {0, 0, JUMP}}},
      {"a colour change",
       {0x01, 0x00, 0x03, 0x00, 0x00, 0xC3, 0x01, 0x00, 0x03},
       {{1, 0, STITCH}, {1, 0, COLOR_CHANGE}, {2, 0, STITCH}}},
      {"nothing after the end record",
       {0x01, 0x00, 0x03, 0x00, 0x00, 0xF3, 0x01, 0x00, 0x03, 0x1A},
       {{1, 0, STITCH}}},
      // DST's trim mark: two jumps that cancel out after sewing.
      {"cancelling jumps after sewing are a trim",
       {0x01, 0x00, 0x03, 0x01, 0x00, 0x83, 0x02, 0x00, 0x83, 0x04, 0x00, 0x83, 0x01, 0x00, 0x03},
       {{1, 0, STITCH}, {1, 0, TRIM}, {10, 0, JUMP}, {11, 0, STITCH}}},
      {"a truncated last record", {0x01, 0x00, 0x03, 0x01, 0x00}, {{1, 0, STITCH}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The two reads run the same DST record decoding, so they must agree case by case once the END
    // is stripped.
    EXPECT_EQ(records_before_end(read_tap(c.records)), c.expected);
    EXPECT_EQ(records_before_end(read_exy(exy_file(c.records))), c.expected);
  }
}

TEST(ExyTapReaders, AnEmptyTapFileIsAnEmptyDesignAndAnExyFileNeedsItsHeader) {
  // No bytes at all is still a TAP design: just the END at the origin.
  EXPECT_EQ(records_of(read_tap(Bytes{})), (std::vector<Point>{{0, 0, END}}));
  EXPECT_THROW(read_exy(Bytes{}), DesignReadError);
  // A full header with no records throws, as does a 200-byte file shorter than the header.
  EXPECT_THROW(read_exy(exy_file({})), DesignReadError);
  EXPECT_THROW(read_exy(Bytes(200, '0')), DesignReadError);
}

TEST(ExyTapReaders, SamplesCutAnywhereReadTheStitchesBeforeTheCut) {
  for (const std::string& name : testing::sample_names("TAP")) {
    SCOPED_TRACE(name);
    // Every TAP prefix down to zero bytes must read. EXY prefixes must read only from 259 bytes,
    // the header plus one whole record, because a bare header throws above.
    testing::expect_every_prefix_reads_cleanly("TAP", testing::sample_bytes("TAP", name),
                                               {.shortest_readable = 0});
  }
  for (const std::string& name : testing::sample_names("EXY")) {
    SCOPED_TRACE(name);
    testing::expect_every_prefix_reads_cleanly("EXY", testing::sample_bytes("EXY", name),
                                               {.shortest_readable = kExyHeaderSize + 3});
  }
}

}  // namespace
}  // namespace embroidery
