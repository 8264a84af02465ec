/*
 * Tests the readers of two record formats, 10O and 100, by feeding them hand-built records and
 * sample files and comparing the decoded absolute positions and commands in the model's sense,
 * with y down. Each case lists the points expected before the END that closes every read here;
 * records_before_end drops that END before comparing. In both readers an end code, an unknown code
 * or a truncated record ends the design quietly. A first record the format does not know throws
 * DesignReadError instead. The prefix tests cut files at every length and expect each cut to read.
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

// One decoding case: a label for SCOPED_TRACE, the raw records, and the absolute position and
// command expected after each record.
struct ToyotaCase {
  const char* name;
  Bytes records;
  std::vector<Point> expected;  // without the END
};

// --- 10O: (control, |dy|, |dx|), signs in the control -----------------------------------------

TEST(TenOReader, DecodesEachRecordKind) {
  // Worked case: in the format's example, 0x8A opens and adds no point. 0xE0 sets both sign bits,
  // but dx is 0, so only the y magnitude 0x64 = 100 counts, downward, giving (0, 100); 0x87 ends.
  // In the jump case the four records move (+2,-1), (-2,-1), (+2,+1), (-2,+1), returning to the
  // origin.
  const ToyotaCase cases[] = {
      {"stitch right and up: y magnitude first", {0x80, 0x05, 0x03}, {{3, -5, STITCH}}},
      {"0x20 makes x negative", {0xA0, 0x05, 0x03}, {{-3, -5, STITCH}}},
      {"0x40 is a negative y up, so downward", {0xC0, 0x05, 0x03}, {{3, 5, STITCH}}},
      {"the example of the format: 10 mm down",
       {0x8A, 0x00, 0x00, 0xE0, 0x64, 0x00, 0x87, 0x00, 0x00},
       {{0, 100, STITCH}}},
      {"magnitudes above 127", {0x80, 0xFF, 0xC8}, {{200, -255, STITCH}}},
      {"jumps in all four sign combinations",
       {0x90, 0x01, 0x02, 0xB0, 0x01, 0x02, 0xD0, 0x01, 0x02, 0xF0, 0x01, 0x02},
       {{2, -1, JUMP}, {0, -2, JUMP}, {2, -1, JUMP}, {0, 0, JUMP}}},
      {"the start marker is no colour change",
       {0x8A, 0x00, 0x00, 0x80, 0x00, 0x01},
       {{1, 0, STITCH}}},
      {"trim, stop and colour change",
       {0x80, 0x00, 0x01, 0x81, 0x00, 0x00, 0x82, 0x00, 0x00, 0x85, 0x00, 0x00},
       {{1, 0, STITCH}, {1, 0, TRIM}, {1, 0, STOP}, {1, 0, COLOR_CHANGE}}},
      {"a command that moves is followed by a jump",
       {0x85, 0x02, 0x01},
       {{0, 0, COLOR_CHANGE}, {1, -2, JUMP}}},
      {"nothing after the end code",
       {0x80, 0x00, 0x01, 0x87, 0x00, 0x00, 0x80, 0x00, 0x01},
       {{1, 0, STITCH}}},
      {"an unknown code ends the records",
       {0x80, 0x00, 0x01, 0x83, 0x00, 0x00, 0x80, 0x00, 0x01},
       {{1, 0, STITCH}}},
      {"a record without bit 7 is unknown", {0x80, 0x00, 0x01, 0x00, 0x00, 0x01}, {{1, 0, STITCH}}},
      {"a truncated last record", {0x80, 0x00, 0x01, 0x80, 0x00}, {{1, 0, STITCH}}},
  };
  for (const ToyotaCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Pattern pattern = read_10o(c.records);
    EXPECT_EQ(records_before_end(pattern), c.expected);
    // 10O records carry no colours, so no thread list is produced.
    EXPECT_TRUE(pattern.threadlist.empty());
  }
}

TEST(TenOReader, ReadsAnEmptyFileAsAnEmptyDesignAndRefusesForeignData) {
  // An empty file is not an error: it reads as a lone END at the origin.
  EXPECT_EQ(records_of(read_10o(Bytes{})), (std::vector<Point>{{0, 0, END}}));
  // Text data and a first record with the unknown code 0x86 both throw, while the same kind of
  // unknown code after a stitch only ends the records.
  EXPECT_THROW(read_10o(Bytes{'L', 'A', ':', ' '}), DesignReadError);
  EXPECT_THROW(read_10o(Bytes{0x85 + 1, 0x00, 0x00}), DesignReadError);
}

TEST(TenOReader, SamplesCutAnywhereReadTheStitchesBeforeTheCut) {
  for (const std::string& name : testing::sample_names("10O")) {
    SCOPED_TRACE(name);
    // With shortest_readable at 0, even the empty prefix of a sample is expected to read, as an
    // empty file does.
    testing::expect_every_prefix_reads_cleanly("10O", testing::sample_bytes("10O", name),
                                               {.shortest_readable = 0});
  }
}

// --- 100: (control, 0, x, y) with sign-magnitude x and y ----------------------------------------

TEST(Toyota100Reader, DecodesEachRecordKind) {
  // Worked case: 0x12 is +18 and 0x92 is -18 in sign-magnitude; y is stored up, so -18 becomes +18
  // in the model. For the jumps, 0xFF is x -127 and 0x7F is y +127, read as -127; the next record
  // adds (+1, +1 up), reaching (-126, -128).
  const ToyotaCase cases[] = {
      {"sign-magnitude bytes, y up", {0x61, 0x00, 0x12, 0x92}, {{18, 18, STITCH}}},
      {"minus zero is zero", {0x61, 0x00, 0x80, 0x85}, {{0, 5, STITCH}}},
      // A reader matching only 0x61 turns a whole producer's stitches into jumps.
      {"every control with code 1 is a stitch",
       {0x01, 0x00, 0x01, 0x00, 0x81, 0x00, 0x01, 0x00, 0xA1, 0x00,
        0x01, 0x00, 0xC1, 0x00, 0x01, 0x00, 0xE1, 0x00, 0x01, 0x00},
       {{1, 0, STITCH}, {2, 0, STITCH}, {3, 0, STITCH}, {4, 0, STITCH}, {5, 0, STITCH}}},
      {"jumps",
       {0x03, 0x00, 0xFF, 0x7F, 0x83, 0x00, 0x01, 0x01},
       {{-127, -127, JUMP}, {-126, -128, JUMP}}},
      {"trim and colour change, one moving",
       {0x61, 0x00, 0x01, 0x00, 0x82, 0x00, 0x00, 0x00, 0x84, 0x00, 0x02, 0x00},
       {{1, 0, STITCH}, {1, 0, TRIM}, {1, 0, COLOR_CHANGE}, {3, 0, JUMP}}},
      {"nothing after the end code",
       {0x61, 0x00, 0x01, 0x00, 0x1F, 0x00, 0x00, 0x00, 0x61, 0x00, 0x01, 0x00},
       {{1, 0, STITCH}}},
      {"an unknown code ends the records",
       {0x61, 0x00, 0x01, 0x00, 0x65, 0x00, 0x01, 0x00, 0x61, 0x00, 0x01, 0x00},
       {{1, 0, STITCH}}},
      {"a truncated last record", {0x61, 0x00, 0x01, 0x00, 0x61, 0x00, 0x01}, {{1, 0, STITCH}}},
  };
  for (const ToyotaCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(records_before_end(read_100(c.records)), c.expected);
  }
}

TEST(Toyota100Reader, ReadsAnEmptyFileAsAnEmptyDesignAndRefusesForeignData) {
  EXPECT_EQ(records_of(read_100(Bytes{})), (std::vector<Point>{{0, 0, END}}));
  EXPECT_THROW(read_100(Bytes{0x65, 0x00, 0x00, 0x00}), DesignReadError);
}

// No 100 file was available: a small design in the layout one producer writes (a run of jumps
// from the origin, stitches, a colour change, more stitches, the end) stands in for one.
TEST(Toyota100Reader, AFileCutAnywhereReadsTheStitchesBeforeTheCut) {
  Bytes file;
  // Three jumps of x 0x14 = 20 and y 0x94 = -20 up, which is +20 in the model; the odd stitch
  // bytes below alternate x between -5 (0x85) and +5.
  for (int jump = 0; jump < 3; ++jump) file.insert(file.end(), {0x83, 0x00, 0x14, 0x94});
  for (int stitch = 0; stitch < 20; ++stitch)
    file.insert(file.end(),
                {0x61, 0x00, static_cast<std::uint8_t>(stitch % 2 ? 0x05 : 0x85), 0x02});
  file.insert(file.end(), {0x84, 0x00, 0x00, 0x00});
  // 0xA1 also has code 1, so these ten are stitches too, each moving (+3, +3 down).
  for (int stitch = 0; stitch < 10; ++stitch) file.insert(file.end(), {0xA1, 0x00, 0x03, 0x83});
  file.insert(file.end(), {0x1F, 0x00, 0x00, 0x00});
  testing::expect_every_prefix_reads_cleanly("100", file, {.shortest_readable = 0});
  const Pattern pattern = read_100(file);
  // 20 stitches before the change and 10 after; the opening jumps sew nothing.
  EXPECT_EQ(testing::sewn(pattern).size(), 30u);
  EXPECT_EQ(count_color_changes(pattern), 1u);
}

}  // namespace
}  // namespace embroidery
