/*
 * Checks read_ksm against hand-built files: 512 spaces, then three-byte records of |dy|, |dx| and
 * a control byte. In the control byte, bit 7 marks a record, bit 6 negates x, bit 5 negates the
 * stored y, and the low five bits give the code. The first table walks the sewing state through
 * trims, resumes, jump runs, needle, colour-change and end codes. The second lists inputs that
 * must throw DesignReadError.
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

// Records are |dy|, |dx|, control, behind a blank 512-byte header.
Bytes ksm_file(const Bytes& records) {
  // Records begin at byte 512, right after the space-filled header.
  return joined(Bytes(0x200, ' '), records);
}

TEST(KsmReader, FollowsTheSewingState) {
  struct Case {
    const char* name;
    // Three bytes per record; one or two trailing bytes are a cut record and are dropped.
    Bytes records;
    // Expected positions are absolute, accumulated from the origin.
    std::vector<Point> expected;
  };
  // For {3, 5, 0xC0}, bit 6 makes dx -5 and the positive stored y is flipped to -3. 0xB9 is code
  // 19 with bit 5 set, so its 17 becomes +17.
  const Case cases[] = {
      {"a file starts sewing; the file's y grows upward", {3, 5, 0x80}, {{5, -3, STITCH}}},
      {"x negative", {3, 5, 0xC0}, {{-5, -3, STITCH}}},
      {"stored y negative", {3, 5, 0xA0}, {{5, 3, STITCH}}},
      {"a zero plain record while sewing adds nothing", {0, 0, 0x80}, {}},
      {"the opening stop-sewing record trims nothing; plain records then move",
       {0, 0, 0x87, 0, 0, 0x8B, 0, 20, 0x80},
       {{20, 0, JUMP}}},
      {"stop-sewing after a stitch trims",
       {0, 1, 0x80, 0, 0, 0x87, 0, 2, 0x80},
       {{1, 0, STITCH}, {1, 0, TRIM}, {3, 0, JUMP}}},
      {"09 trims and stops sewing; the 0A after it moves",
       {0, 1, 0x80, 0, 0, 0x89, 0, 5, 0x8A, 0, 1, 0x80},
       {{1, 0, STITCH}, {1, 0, TRIM}, {6, 0, JUMP}, {7, 0, JUMP}}},
      {"13 is a trim", {0, 1, 0x80, 0, 0, 0x93}, {{1, 0, STITCH}, {1, 0, TRIM}}},
      // The common reader applies this move as a jump and loses the block's first stitch.
      {"a resume record's move is a stitch",
       {0, 0, 0x87, 0, 20, 0x80, 0, 0, 0x80, 17, 10, 0xB9, 0, 5, 0x80},
       {{20, 0, JUMP}, {30, 17, STITCH}, {35, 17, STITCH}}},
      {"a resume without a move is a needle-down stitch",
       {0, 0, 0x87, 0, 20, 0x80, 0, 0, 0x99},
       {{20, 0, JUMP}, {20, 0, STITCH}}},
      {"a jump run moves and its last piece sews",
       {0, 1, 0x80, 0, 100, 0x97, 0, 100, 0x80, 0, 50, 0x98, 0, 1, 0x80},
       {{1, 0, STITCH}, {101, 0, JUMP}, {201, 0, JUMP}, {251, 0, STITCH}, {252, 0, STITCH}}},
      {"a jump run whose last piece does not move puts the needle down",
       {0, 1, 0x80, 0, 100, 0x97, 0, 0, 0x98},
       {{1, 0, STITCH}, {101, 0, JUMP}, {101, 0, STITCH}}},
      {"a jump run starts sewing again after a trim",
       {0, 1, 0x80, 0, 0, 0x87, 0, 100, 0x97, 0, 50, 0x98, 0, 1, 0x80},
       {{1, 0, STITCH}, {1, 0, TRIM}, {101, 0, JUMP}, {151, 0, STITCH}, {152, 0, STITCH}}},
      {"the needle record carries the block's last stitch",
       {0, 1, 0x80, 0, 100, 0xCC, 0, 5, 0x80},
       {{1, 0, STITCH}, {-99, 0, STITCH}, {-99, 0, NEEDLE_SET}, {-94, 0, JUMP}}},
      {"the end record carries the design's last stitch",
       {0, 1, 0x80, 0x26, 0x5C, 0xE8, 0, 1, 0x80},
       {{1, 0, STITCH}, {-91, 38, STITCH}}},
      // The common reader takes 1D for a trim and stops at 1E.
      {"1D and 1E are colour changes",
       {0, 1, 0x80, 0, 0, 0x9D, 0, 1, 0x99, 0, 0, 0x9E},
       {{1, 0, STITCH}, {1, 0, COLOR_CHANGE}, {2, 0, STITCH}, {2, 0, COLOR_CHANGE}}},
      {"1B starts sewing; a 1C after it changes colour",
       {0, 1, 0x80, 0, 0, 0x87, 0, 0, 0x9B, 0, 1, 0x80, 0, 0, 0x9C},
       {{1, 0, STITCH}, {1, 0, TRIM}, {2, 0, STITCH}, {2, 0, COLOR_CHANGE}}},
      {"the highest numbered needle",
       {0, 1, 0x80, 0, 0, 0x92},
       {{1, 0, STITCH}, {1, 0, NEEDLE_SET}}},
      {"stop", {0, 1, 0x80, 0, 0, 0x85}, {{1, 0, STITCH}, {1, 0, STOP}}},
      {"nothing after the end is read", {0, 1, 0x80, 0, 0, 0x88, 0, 1, 0x80}, {{1, 0, STITCH}}},
      {"an unknown code ends the design", {0, 1, 0x80, 0, 1, 0x81, 0, 1, 0x80}, {{1, 0, STITCH}}},
      {"a record without bit 7 ends the design", {0, 1, 0x80, 0, 1, 0x00}, {{1, 0, STITCH}}},
      {"a cut last record", {0, 1, 0x80, 0, 1}, {{1, 0, STITCH}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case is wrapped in the same blank header, so only the record bytes differ.
    const Pattern pattern = read_ksm(ksm_file(c.records));
    EXPECT_EQ(body(pattern), c.expected);
    // None of these inputs yields threads; the reader fills no thread list.
    EXPECT_TRUE(pattern.threadlist.empty());
  }
}

TEST(KsmReader, RejectsWhatIsNoKsmFile) {
  // Empty input and 511 bytes are cut inside the header, and 512 bytes hold no record. 'c' (0x63)
  // lacks bit 7 in the first control byte, and 0x81 is an unknown first code. After a stitch those
  // last two would just end the design, but as the first record they are refused.
  const Bytes cases[] = {
      {},
      Bytes(0x1FF, ' '),
      Bytes(0x200, ' '),          // a header and no record
      ksm_file({'a', 'b', 'c'}),  // text where the records start
      ksm_file({0, 0, 0x81}),     // a first record this reader does not know
  };
  for (const Bytes& bytes : cases) {
    // The cases carry no names, so the byte count labels each failure.
    SCOPED_TRACE(bytes.size());
    EXPECT_THROW(read_ksm(bytes), DesignReadError);
  }
}

}  // namespace
}  // namespace embroidery
