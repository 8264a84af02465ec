/*
 * Checks read_zxy on files made by zxy_file: a header whose stored length decides where records
 * start, then three-byte records of a control byte and two magnitudes. The cases cover signs,
 * jumps, the extended 0x20 records for needles, trims and the end, and cut or unknown input. None
 * of them yields threads, and bad headers or a bad first record are refused.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/format_table.h"
#include "tests/platform/embroidery/record_body.h"
#include "tests/platform/embroidery/stitch_views.h"

namespace embroidery {
namespace {

using testing::body;
using testing::joined;
using testing::Point;

using Bytes = std::vector<std::uint8_t>;

// A first byte, a big-endian count of the header bytes after it, those bytes, the records
// (control, |dx|, |dy|).
Bytes zxy_file(const Bytes& records, std::size_t header_length = 4) {
  // The length is stored high byte first; 458 becomes 0x01, 0xCA, so the test with 458 exercises
  // both bytes. The remaining header bytes are filled with spaces.
  Bytes header = {0xF0, static_cast<std::uint8_t>(header_length >> 8),
                  static_cast<std::uint8_t>(header_length)};
  header.resize(3 + header_length, ' ');
  return joined(header, records);
}

TEST(ZxyReader, DecodesEachRecordKind) {
  struct Case {
    const char* name;
    Bytes records;
    std::vector<Point> expected;
  };
  // Control bit 0x08 negates x, 0x04 negates the stored y, and 0x02 marks a jump. In a 0x20 record
  // the second byte is a sub-code: 00 selects the needle given in the third byte, 02 trims, and FF
  // or any other value ends the design.
  const Case cases[] = {
      {"stitch; the file's y grows upward", {0x00, 5, 3}, {{5, -3, STITCH}}},
      {"x negative", {0x08, 5, 3}, {{-5, -3, STITCH}}},
      {"stored y negative", {0x04, 5, 3}, {{5, 3, STITCH}}},
      {"largest magnitudes", {0x0C, 0xFF, 0xFF}, {{-255, 255, STITCH}}},
      {"jump", {0x02, 0x7F, 0}, {{127, 0, JUMP}}},
      {"the opening needle selection is no colour change",
       {0x20, 0x00, 0x01, 0x00, 1, 0},
       {{1, 0, STITCH}}},
      {"a needle selection after sewing is a colour change",
       {0x20, 0x00, 0x01, 0x00, 1, 0, 0x20, 0x00, 0x02, 0x00, 1, 0},
       {{1, 0, STITCH}, {1, 0, NEEDLE_SET}, {2, 0, STITCH}}},
      // The common reader turns this record into a change to needle 0.
      {"20 02 00 is a trim",
       {0x00, 1, 0, 0x20, 0x02, 0x00, 0x02, 5, 0},
       {{1, 0, STITCH}, {1, 0, TRIM}, {6, 0, JUMP}}},
      {"sign bits do not change an extended record",
       {0x00, 1, 0, 0x2C, 0x02, 0x00},
       {{1, 0, STITCH}, {1, 0, TRIM}}},
      {"20 FF 00 ends the design", {0x00, 1, 0, 0x20, 0xFF, 0x00, 0x00, 1, 0}, {{1, 0, STITCH}}},
      {"an unknown sub-code ends the design",
       {0x00, 1, 0, 0x20, 0x05, 0x00, 0x00, 1, 0},
       {{1, 0, STITCH}}},
      {"an unknown command ends the design", {0x00, 1, 0, 0x40, 1, 0}, {{1, 0, STITCH}}},
      {"no end code, a cut last record", {0x00, 1, 0, 0x00, 1}, {{1, 0, STITCH}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Pattern pattern = read_zxy(zxy_file(c.records));
    EXPECT_EQ(body(pattern), c.expected);
    // This format carries no thread colours, so the list stays empty.
    EXPECT_TRUE(pattern.threadlist.empty());
  }
}

TEST(ZxyReader, RecordsStartWhereTheHeaderLengthSays) {
  EXPECT_EQ(body(read_zxy(zxy_file({0x00, 1, 2}, 0))), (std::vector<Point>{{1, -2, STITCH}}));
  EXPECT_EQ(body(read_zxy(zxy_file({0x00, 1, 2}, 458))), (std::vector<Point>{{1, -2, STITCH}}));
}

TEST(ZxyReader, RejectsWhatIsNoZxyFile) {
  Bytes beyond = zxy_file({0x00, 1, 2}, 4);
  beyond[1] = 0xFF;  // a header longer than the file
  // An unknown command is refused only as the first record; later, as the cases above show, it
  // just ends the design. A file with no records at all is refused too.
  const Bytes cases[] = {
      {},     {0xF0, 0x00},           zxy_file({}, 4),
      beyond, zxy_file({0x40, 1, 2}),  // a first record this reader does not know
  };
  for (const Bytes& bytes : cases) {
    SCOPED_TRACE(bytes.size());
    EXPECT_THROW(read_zxy(bytes), DesignReadError);
  }
}

}  // namespace
}  // namespace embroidery
