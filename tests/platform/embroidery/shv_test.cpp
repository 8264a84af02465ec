/*
 * Checks read_shv against hand-built files and against the SHV samples. shv_file lays out each
 * synthetic file: a banner, the name, a small preview, a design header, one colour record per
 * colour, then the caller's stitch bytes. Each test passes those bytes to read_shv and compares
 * the records with records_before_end, which drops the closing END. Colour changes depend on the
 * units count in each colour record, so the record layout in shv_file and the data in each test
 * must agree.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/format_table.h"
#include "tests/platform/embroidery/sample_files.h"
#include "tests/platform/embroidery/stitch_views.h"

namespace embroidery {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::Point;
using testing::records_before_end;
using testing::records_of;
using testing::sample_bytes;

// One colour record. units is how many two-byte units of stitch data the colour covers: a stitch
// is one unit, 80 02 is one, and a long jump (80 01 plus two 16-bit values) is three.
// palette_index picks the thread.
struct Color {
  std::uint32_t units;
  std::uint8_t palette_index;
};

// Writes the low size bytes of value, most significant first; value 0x0097 with size 2 gives 0x00
// then 0x97.
void append_be(Bytes& bytes, std::uint32_t value, int size) {
  for (int index = size - 1; index >= 0; --index)
    bytes.push_back(static_cast<std::uint8_t>(value >> (8 * index)));
}

// Banner, name, a 3 x 5 preview (three rows of two-pixel bytes), design header, colour records
// whose last field is a y of 0x0097, then the stitch data.
Bytes shv_file(const std::vector<Color>& colors, const Bytes& data, const std::string& name = "x") {
  // 0x56 space bytes of banner, so the name's length byte sits at offset 0x56. The length is cast
  // to one byte, so names must stay under 256 characters.
  Bytes file(0x56, ' ');
  file.push_back(static_cast<std::uint8_t>(name.size()));
  file.insert(file.end(), name.begin(), name.end());
  file.push_back(3);  // width
  file.push_back(5);  // height
  file.insert(file.end(), {1, 2, 1, 2});
  file.insert(file.end(), 3 * 3, 0x11);
  // Colour count as a single byte, so more than 255 colours would wrap.
  file.push_back(static_cast<std::uint8_t>(colors.size()));
  file.insert(file.end(), {0xC4, 0x28});
  file.insert(file.end(), 16, 0);
  // Each record is 14 bytes: 4-byte big-endian units, palette index, five zero bytes, a 2-byte x
  // of 0, then the 2-byte y of 0x0097.
  for (const Color& color : colors) {
    append_be(file, color.units, 4);
    file.push_back(color.palette_index);
    file.insert(file.end(), 5, 0);
    append_be(file, 0, 2);
    append_be(file, 0x0097, 2);
  }
  // The stitch data follows the last colour record directly, with no padding.
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

TEST(ShvReader, DecodesEachRecordKind) {
  struct Case {
    const char* name;
    Bytes data;
    std::vector<Point> expected;  // without the END the reader appends
  };
  // In the long jump, 0x012C is 300 and 0xFED4 read as a signed 16-bit value is -300. In the
  // second case 0x81 is -127, so the second stitch brings the position back to 0, 0. The escapes
  // 80 02 and 80 03 add no record of their own, and any byte pair left incomplete at the end is
  // dropped.
  const Case cases[] = {
      {"stitch, y down in the file", {0x05, 0x03}, {{5, 3, STITCH}}},
      {"negative and largest moves",
       {0x81, 0x7F, 0x7F, 0x81},
       {{-127, 127, STITCH}, {0, 0, STITCH}}},
      {"long jump, big-endian", {0x80, 0x01, 0x01, 0x2C, 0xFE, 0xD4}, {{300, -300, JUMP}}},
      {"moves after a jump are jumps until 80 02",
       {0x80, 0x01, 0x00, 0x0A, 0x00, 0x00, 0x05, 0x00, 0x80, 0x02, 0x01, 0x01},
       {{10, 0, JUMP}, {15, 0, JUMP}, {16, 1, STITCH}}},
      {"80 03 is no move", {0x01, 0x01, 0x80, 0x03, 0x01, 0x01}, {{1, 1, STITCH}, {2, 2, STITCH}}},
      {"an unknown 80 code stops reading", {0x01, 0x01, 0x80, 0x07, 0x01, 0x01}, {{1, 1, STITCH}}},
      {"a jump cut by the end of the file", {0x01, 0x01, 0x80, 0x01, 0x00, 0x0A}, {{1, 1, STITCH}}},
      {"a lone last byte", {0x01, 0x01, 0x1A}, {{1, 1, STITCH}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A single colour of 100 units is more than any case's data, so no colour change cuts in.
    EXPECT_EQ(records_before_end(read_shv(shv_file({{100, 1}}, c.data))), c.expected);
  }
}

// The bytes before the data are the last colour record's y (0x0097 here); starting two bytes early
// would sew them as a first stitch of (0, +151).
TEST(ShvReader, StitchDataStartsRightAfterTheColourRecords) {
  // The one colour's single unit is used up by the stitch 02 03, so no colour change follows it.
  const Pattern pattern = read_shv(shv_file({{1, 1}}, {0x02, 0x03}));
  EXPECT_EQ(records_before_end(pattern), (std::vector<Point>{{2, 3, STITCH}}));
}

TEST(ShvReader, ColoursChangeByCountingUnits) {
  // Colour 0: a long jump (3 units) and 80 02 (1 unit); colour 1: two stitches; colour 2: the
  // rest, whose count falls two units short of the data.
  const Bytes data = {0x80, 0x01, 0x00, 0x05, 0x00, 0x05, 0x80, 0x02,  // colour 0
                      0x01, 0x00, 0x01, 0x00,                          // colour 1
                      0x02, 0x00, 0x02, 0x00, 0x02, 0x00};             // colour 2
  // Tracing the units: the jump to (5, 5) and 80 02 use colour 0's four units, and the change is
  // laid at (5, 5) with no move. The two stitches use colour 1's two units. Colour 2 has one unit
  // but still takes all three remaining stitches. Palette indices 3, 12 and 33 give the three
  // threads checked below.
  const Pattern pattern = read_shv(shv_file({{4, 3}, {2, 12}, {1, 33}}, data));
  EXPECT_EQ(records_before_end(pattern), (std::vector<Point>{{5, 5, JUMP},
                                                             {5, 5, COLOR_CHANGE},
                                                             {6, 5, STITCH},
                                                             {7, 5, STITCH},
                                                             {7, 5, COLOR_CHANGE},
                                                             {9, 5, STITCH},
                                                             {11, 5, STITCH},
                                                             {13, 5, STITCH}}));
  ASSERT_EQ(pattern.threadlist.size(), 3u);
  EXPECT_EQ(pattern.threadlist[0].color, 0xFF0000u);
  EXPECT_EQ(pattern.threadlist[1].description, "White");
  EXPECT_EQ(pattern.threadlist[2].description, "Dark Blue");
  // The name comes from the file's length-prefixed name field, which shv_file sets to "x" by
  // default.
  EXPECT_EQ(pattern.metadata.at("name"), "x");
}

TEST(ShvReader, AColourWithoutUnitsGetsNoRecords) {
  // The zero-unit colour yields a second COLOR_CHANGE right after the first, at the same position.
  // The last colour's five units outrun the one stitch that is left.
  const Pattern pattern = read_shv(shv_file({{1, 1}, {0, 2}, {5, 3}}, {0x01, 0x00, 0x01, 0x00}));
  EXPECT_EQ(records_before_end(pattern),
            (std::vector<Point>{
                {1, 0, STITCH}, {1, 0, COLOR_CHANGE}, {1, 0, COLOR_CHANGE}, {2, 0, STITCH}}));
}

TEST(ShvReader, PaletteIndicesWrapAroundThePalette) {
  // Index 46 must name the same thread as index 3 (Red), which the threads test above also uses.
  const Pattern pattern = read_shv(shv_file({{1, 43 + 3}}, {0x01, 0x00}));
  ASSERT_EQ(pattern.threadlist.size(), 1u);
  EXPECT_EQ(pattern.threadlist[0].description, "Red");
}

// SHV has no signature; what it can refuse is a file too short for its own layout.
TEST(ShvReader, AFileEndingBeforeItsStitchDataIsRefused) {
  const Bytes file = shv_file({{1, 1}, {1, 2}}, {});
  // Every proper prefix, down to the last byte of the second colour record, must throw. The full
  // file, with no stitch data at all, must read.
  for (std::size_t size = 0; size < file.size(); ++size) {
    SCOPED_TRACE(size);
    EXPECT_THROW(read_shv(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size))),
                 DesignReadError);
  }
  EXPECT_NO_THROW(read_shv(file));
}

TEST(ShvReader, ATruncatedFileGivesTheRecordsBeforeTheCut) {
  const Bytes file = sample_bytes("SHV", "scene-wilcom.SHV");
  const std::vector<Point> whole = records_of(read_shv(file));
  std::size_t partial = 0;
  // Each cut either throws or gives records that start the whole file's record list. partial shows
  // that at least one cut got past the checks.
  for (std::size_t size = 0; size < file.size(); ++size) {
    SCOPED_TRACE(size);
    Pattern pattern;
    try {
      pattern = read_shv(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size)));
    } catch (const DesignReadError&) {
      continue;
    }
    std::vector<Point> read = records_before_end(pattern);
    // read has no END while whole does, so read is never longer than whole and std::equal stays
    // inside it.
    ASSERT_TRUE(std::equal(read.begin(), read.end(), whole.begin()));
    ++partial;
  }
  EXPECT_GT(partial, 0u);
}

// --- the real files ----------------------------------------------------------------------------

// Each colour record gives the needle position where its colour starts; counting units must
// change colours exactly there.
TEST(ShvSamples, ColoursStartWhereTheirRecordsSay) {
  // One COLOR_CHANGE between each pair of threads. The bounds limit catches stitch data read from
  // the wrong offset.
  for (const std::string& name : testing::sample_names("SHV")) {
    SCOPED_TRACE(name);
    const Pattern pattern = read_shv(sample_bytes("SHV", name));
    const std::vector<Point> changes = testing::with_command(pattern, COLOR_CHANGE);
    ASSERT_EQ(changes.size() + 1, pattern.threadlist.size());
    const Bounds bounds = pattern_bounds(pattern);
    EXPECT_LT(bounds.width(), 1200);
    EXPECT_LT(bounds.height(), 1200);
  }
  const Pattern random1 = read_shv(sample_bytes("SHV", "random1-wilcom.SHV"));
  const std::vector<Point> changes = testing::with_command(random1, COLOR_CHANGE);
  // random1 has ten colour records, so nine changes; the first and last change positions are
  // pinned.
  ASSERT_EQ(changes.size(), 9u);
  EXPECT_EQ(changes[0], (Point{368, -181, COLOR_CHANGE}));
  EXPECT_EQ(changes[8], (Point{-412, 106, COLOR_CHANGE}));
  EXPECT_EQ(random1.threadlist[0].description, "Gray");
}

}  // namespace
}  // namespace embroidery
