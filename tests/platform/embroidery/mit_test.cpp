/*
 * Feeds hand-made MIT byte pairs and real samples to the MIT reader. Each two-byte record is an x
 * byte and a y byte. The two code bits of each, x's first, form a four-bit code that picks a
 * stitch, jump, trim, end or a marker that does nothing. The tests cover each kind, sums past the
 * 32-bit range and files cut at every length.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/format_table.h"
#include "tests/platform/embroidery/prefix_reads.h"
#include "tests/platform/embroidery/record_body.h"
#include "tests/platform/embroidery/sample_files.h"
#include "tests/platform/embroidery/stitch_views.h"

namespace embroidery {
namespace {

using testing::Point;
using testing::records_before_end;
using testing::records_of;
using Bytes = std::vector<std::uint8_t>;

// Byte: sign (bit 7), two bits of the code (6-5), magnitude (4-0) in 0.2 mm.
TEST(MitReader, DecodesEachRecordKind) {
  struct Case {
    const char* name;
    Bytes records;
    std::vector<Point> expected;  // without the END
  };
  // Traced: 0x23 has sign 0, code bits 01 and magnitude 3, so x = 6. 0x65 has code bits 11 and
  // magnitude 5, which is 10 tenths that y-up turns into -10. Together the code is 0111.
  const Case cases[] = {
      {"stitch (code 0111): counts of 0.2 mm, y up", {0x23, 0x65}, {{6, -10, STITCH}}},
      {"both signs and the largest magnitude", {0xBF, 0xFF}, {{-62, 62, STITCH}}},
      {"jump (code 1100)", {0xE4, 0x0B}, {{-8, -22, JUMP}}},
      {"the marker that resumes sewing does nothing, tie-ins (0101) sew",
       {0x20, 0x00, 0x20, 0x20, 0xA3, 0x20},
       {{0, 0, STITCH}, {-6, 0, STITCH}}},
      // `40 00` stands before every run of jumps, also within one colour: a trim.
      {"trim (code 1000)",
       {0x21, 0x60, 0x40, 0x00, 0xE1, 0x01},
       {{2, 0, STITCH}, {2, 0, TRIM}, {0, -2, JUMP}}},
      {"a trim that moves is followed by a jump", {0x41, 0x01}, {{0, 0, TRIM}, {2, -2, JUMP}}},
      {"codes without a meaning of their own sew",
       {0x61, 0x40, 0x01, 0x20},
       {{2, 0, STITCH}, {4, 0, STITCH}}},
      {"nothing after the end record", {0x21, 0x60, 0x00, 0x00, 0x21, 0x60}, {{2, 0, STITCH}}},
      {"the end code moving", {0x21, 0x60, 0x05, 0x03, 0x21, 0x60}, {{2, 0, STITCH}}},
      {"a lone last byte", {0x21, 0x60, 0x21}, {{2, 0, STITCH}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Pattern pattern = read_mit(c.records);
    // The END the reader appends is left out of the comparison, and no case yields a thread list.
    EXPECT_EQ(records_before_end(pattern), c.expected);
    EXPECT_TRUE(pattern.threadlist.empty());
  }
}

// A file of the longest stitches (+62 in x, code 0111), under the input size limit, carries x
// past 2^31.
TEST(MitReader, SumsPositionsBeyondThe32BitRange) {
  constexpr int kLongest = 62;
  const std::size_t count = testing::moves_past_32_bits(kLongest);
  // 0x3F is code bits 01 with magnitude 31 (62 tenths), and 0x60 is code bits 11 with magnitude 0,
  // so each copy is a stitch of +62 in x.
  const std::uint8_t longest[] = {0x3F, 0x60};
  const Pattern pattern = read_mit(testing::repeated({}, longest, count));
  // One stitch per copy, plus the closing END.
  ASSERT_EQ(pattern.stitches.size(), count + 1);
  EXPECT_EQ(pattern.stitches.back().x, static_cast<double>(count) * kLongest);
  EXPECT_EQ(pattern.stitches.back().y, 0);
}

TEST(MitReader, SamplesCutAnywhereReadTheStitchesBeforeTheCut) {
  // An empty input reads as a lone END rather than throwing, which is why prefixes as short as
  // zero bytes must read.
  EXPECT_EQ(records_of(read_mit(Bytes{})), (std::vector<Point>{{0, 0, END}}));
  for (const std::string& name : testing::sample_names("MIT")) {
    SCOPED_TRACE(name);
    testing::expect_every_prefix_reads_cleanly("MIT", testing::sample_bytes("MIT", name),
                                               {.shortest_readable = 0});
  }
}

}  // namespace
}  // namespace embroidery
