/*
 * Tests the U01 reader and writer. A 256-byte header is followed by three-byte records (control,
 * |dy|, |dx|), with the sign bits and the low five-bit code in the control. u01_file builds inputs
 * from raw records, and u01_header_of parses the header fields on its own, so that sample and
 * written headers can be checked against the decoded stitches. The reading tests cover each
 * control code, needle selection, foreign data and truncation. The sample tests compare against
 * DST files of the same designs, and the writer tests check exact bytes, needle cycling, the
 * splitting of long moves and round trips of every sample.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/format_table.h"
#include "tests/platform/embroidery/sample_files.h"
#include "tests/platform/embroidery/stitch_views.h"

namespace embroidery {
namespace {

using testing::extents_from_start;
using testing::Point;
using testing::records_of;
using testing::sample_bytes;
using testing::sample_names;
using testing::with_command;

using Bytes = std::vector<std::uint8_t>;
// Records start right after this fixed header; the file builder, the truncation limits and the
// record scans all count from it.
constexpr std::size_t kU01HeaderSize = 256;

// Lists in order the positions of the commands that is_change_command accepts, so that the tests
// compare where changes happen, not which change command marks them.
std::vector<std::pair<double, double>> change_positions(const Pattern& pattern) {
  std::vector<std::pair<double, double>> positions;
  for (const Stitch& stitch : pattern.stitches) {
    if (is_change_command(stitch.command)) positions.emplace_back(stitch.x, stitch.y);
  }
  return positions;
}

// A header of ASCII '0' and zeros, as one producer writes it, then the given records.
Bytes u01_file(const Bytes& records) {
  Bytes file(kU01HeaderSize, 0);
  std::fill(file.begin(), file.begin() + 128, '0');
  file.insert(file.end(), records.begin(), records.end());
  return file;
}

// --- reading -----------------------------------------------------------------------------------

TEST(U01Reader, DecodesEachRecordKind) {
  struct Case {
    const char* name;
    Bytes records;
    std::vector<Point> expected;  // without the END
  };
  // Worked case: the magnitude byte is unsigned, so 0xFF is a dy of 255 up, giving -255, and 0x81
  // is a dx of 129. Among the speed codes, 0x82 with dx 4 sews to (4,0) and 0x85 with dx 4 jumps
  // to (8,0); the zero-move 0x82 and 0xA3 add no point.
  const Case cases[] = {
      {"stitch north-east: y magnitude first", {0x80, 0x05, 0x03}, {{3, -5, STITCH}}},
      {"both sign bits", {0xE0, 0x05, 0x03}, {{-3, 5, STITCH}}},
      {"magnitudes above 127", {0x80, 0xFF, 0x81}, {{129, -255, STITCH}}},
      {"sign of a zero magnitude means nothing",
       {0xE0, 0x00, 0x00, 0x80, 0x00, 0x00},
       {{0, 0, STITCH}, {0, 0, STITCH}}},
      {"jump", {0x81, 0x10, 0x00}, {{0, -16, JUMP}}},
      {"speed codes sew or jump only when they move",
       {0x82, 0x00, 0x00, 0x82, 0x00, 0x04, 0x85, 0x00, 0x04, 0xA3, 0x00, 0x00},
       {{4, 0, STITCH}, {8, 0, JUMP}}},
      {"both trim codes, the second carrying a move",
       {0x80, 0x00, 0x01, 0x86, 0x00, 0x00, 0x87, 0x01, 0x02},
       {{1, 0, STITCH}, {1, 0, TRIM}, {1, 0, TRIM}, {3, -1, JUMP}}},
      {"nothing after the end code",
       {0x80, 0x00, 0x01, 0xF8, 0x00, 0x00, 0x80, 0x00, 0x01},
       {{1, 0, STITCH}}},
      {"a trailer without bit 7 ends the records",
       {0x80, 0x00, 0x01, 0x2B, 0x00, 0x01},
       {{1, 0, STITCH}}},
      {"an unknown code ends the records", {0x80, 0x00, 0x01, 0x99, 0x00, 0x01}, {{1, 0, STITCH}}},
      {"a truncated last record", {0x80, 0x00, 0x01, 0x80, 0x00}, {{1, 0, STITCH}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // records_of includes the END, which is checked and then removed, since the cases list none.
    std::vector<Point> read = records_of(read_u01(u01_file(c.records)));
    ASSERT_EQ(read.back().command, END);
    read.pop_back();
    EXPECT_EQ(read, c.expected);
  }
}

TEST(U01Reader, NeedleCommandsChangeThreadsOnlyBetweenStitches) {
  const Bytes records = {
      0xE9, 0x00, 0x00,  // needle 1 before any stitch: selects the first thread
      0x80, 0x00, 0x01,  // stitch
      0xE9, 0x00, 0x00,  // the needle in use again: nothing happens
      0x80, 0x00, 0x01,  // stitch
      0xEA, 0x00, 0x00,  // needle 2: a change
      0xEB, 0x00, 0x00,  // needle 3 before any stitch: still that one change
      0x81, 0x00, 0x05,  // jump
      0x80, 0x00, 0x01,  // stitch
      0xE8, 0x00, 0x00,  // C00: stop
      0x80, 0x00, 0x01,  // stitch
      0xE9, 0x00, 0x00,  // needle 1 after the last stitch, then only the way home
      0xE1, 0x00, 0x09,  // jump
      0xF8, 0x00, 0x00,  // end
  };
  // The only change is one NEEDLE_SET at (2,0), where needles 2 and 3 were both selected before
  // the next stitch. 0xE8 gives a STOP, and the final needle 1 adds nothing. The 0xE1 jump has the
  // x sign set with magnitude 9, so it goes from (9,0) back to the origin.
  const std::vector<Point> expected = {{1, 0, STITCH}, {2, 0, STITCH}, {2, 0, NEEDLE_SET},
                                       {7, 0, JUMP},   {8, 0, STITCH}, {8, 0, STOP},
                                       {9, 0, STITCH}, {0, 0, JUMP},   {0, 0, END}};
  const Pattern pattern = read_u01(u01_file(records));
  EXPECT_EQ(records_of(pattern), expected);
  // Needle codes select needles, but no colours come from the file.
  EXPECT_TRUE(pattern.threadlist.empty());
}

TEST(U01Reader, RejectsShortOrForeignDataButReadsAnEmptyDesign) {
  // 258 bytes hold a header but not one whole three-byte record.
  EXPECT_THROW(read_u01(Bytes(kU01HeaderSize + 2, '0')), DesignReadError);
  // A first record without bit 7, or with the unknown code 0x9F, is foreign data; after a stitch,
  // either one only ends the records.
  EXPECT_THROW(read_u01(u01_file({0x2B, 0x00, 0x00})), DesignReadError);
  EXPECT_THROW(read_u01(u01_file({0x9F, 0x00, 0x00})), DesignReadError);
  // An end code alone is a valid empty design.
  EXPECT_EQ(records_of(read_u01(u01_file({0xF8, 0x00, 0x00}))), (std::vector<Point>{{0, 0, END}}));
}

TEST(U01Reader, IgnoresTheHeadersCountAndExtents) {
  Bytes file = u01_file({0x80, 0x02, 0x01, 0xF8, 0x00, 0x00});
  // The range 0x80..0x93 covers the four extents, the four unread bytes, the count and the end
  // point, so every header field becomes -1 or 0xFFFFFFFF. The single record still reads at
  // (1,-2).
  std::fill(file.begin() + 0x80, file.begin() + 0x94, 0xFF);  // extents -1, count 0xFFFFFFFF
  EXPECT_EQ(records_of(read_u01(file)), (std::vector<Point>{{1, -2, STITCH}, {1, -2, END}}));
}

TEST(U01Reader, ATruncatedFileGivesTheStitchesBeforeTheCut) {
  const Bytes file = sample_bytes("U01", "spiralbox-wilcom.U01");
  const std::vector<Point> whole = with_command(read_u01(file), STITCH);
  for (std::size_t size = 0; size < file.size(); ++size) {
    SCOPED_TRACE(size);
    const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
    // Below 259 bytes not one record is complete, so the cut throws. From there on the reader
    // returns an END-terminated design whose stitches must be a prefix of the whole file's.
    if (size < kU01HeaderSize + 3) {
      EXPECT_THROW(read_u01(cut), DesignReadError);
      continue;
    }
    const Pattern read = read_u01(cut);
    ASSERT_EQ(read.stitches.back().command, END);
    const std::vector<Point> stitches = with_command(read, STITCH);
    ASSERT_TRUE(std::equal(stitches.begin(), stitches.end(), whole.begin()));
  }
}

// --- the real files ----------------------------------------------------------------------------

struct U01Header {
  // The header stores y up; the comparisons negate the model's y to match it.
  int left, bottom, right, top;  // y up
  std::uint32_t record_count;
  int end_x, end_y;
};

// Layout as read here: four s16le extents at 0x80, four unread bytes, the u32le record count at
// 0x8C and the s16le end point at 0x90.
U01Header u01_header_of(const Bytes& file) {
  ByteCursor cursor(file);
  cursor.seek(0x80);
  U01Header header{};
  header.left = cursor.s16le();
  header.bottom = cursor.s16le();
  header.right = cursor.s16le();
  header.top = cursor.s16le();
  cursor.skip(4);
  header.record_count = cursor.u32le();
  header.end_x = cursor.s16le();
  header.end_y = cursor.s16le();
  return header;
}

TEST(U01Samples, HeadersAgreeWithTheDecodedRecords) {
  for (const std::string& name : sample_names("U01")) {
    SCOPED_TRACE(name);
    const Bytes file = sample_bytes("U01", name);
    const Pattern pattern = read_u01(file);
    const U01Header header = u01_header_of(file);
    const Bounds bounds = extents_from_start(pattern);
    // Each field may differ from the decoded value by one unit. The header's bottom is the lowest
    // point, which is the model's largest y, hence the negation.
    EXPECT_NEAR(header.left, bounds.min_x, 1);
    EXPECT_NEAR(header.right, bounds.max_x, 1);
    EXPECT_NEAR(header.bottom, -bounds.max_y, 1);
    EXPECT_NEAR(header.top, -bounds.min_y, 1);
    // Exact in the commercial program's files; the library-written one is a unit off here and
    // there.
    EXPECT_NEAR(header.end_x, pattern.stitches.back().x, 1);
    EXPECT_NEAR(header.end_y, -pattern.stitches.back().y, 1);
    // Counts whole records after the header; the header's count may equal it or be one more.
    const std::size_t file_records =
        (file.size() - kU01HeaderSize) / 3;  // every sample ends at its end code
    EXPECT_TRUE(header.record_count == file_records || header.record_count == file_records + 1);
  }
}

TEST(U01Samples, SewWhatTheirDstSiblingsSewAndChangeWhereTheyChange) {
  // The same designs also saved as DST must sew the same positions and change at the same places
  // when read from U01.
  for (const char* name : {"random1-wilcom", "scene-wilcom"}) {
    SCOPED_TRACE(name);
    const Pattern u01 = read_u01(sample_bytes("U01", std::string(name) + ".U01"));
    const Pattern dst = read_dst(sample_bytes("DST", std::string(name) + ".DST"));
    EXPECT_EQ(with_command(u01, STITCH), with_command(dst, STITCH));
    EXPECT_EQ(change_positions(u01), change_positions(dst));
  }
  // The library-written file selects a needle after its last stitch; that opens no block.
  EXPECT_EQ(count_color_changes(read_u01(sample_bytes("U01", "random1.u01"))), 9u);
}

// --- writing -----------------------------------------------------------------------------------

TEST(U01Writer, WritesTheHeaderAndEveryKindOfRecord) {
  // Worked header: x spans -30..10 and the model's y -20..40 becomes bottom -40 and top 20, stored
  // as 0xFFE2, 0xFFD8, 0x0A, 0x14. The count of 10 includes the opening needle record and the end
  // record, and the end point is (5,0).
  Pattern pattern;
  pattern.add(10, -20);
  pattern.add(10, -20, TRIM);
  pattern.add(-30, 40, JUMP);
  pattern.add(-30, 40);
  pattern.add(-30, 40, COLOR_CHANGE);
  pattern.add(0, 0);
  pattern.add(0, 0, STOP);
  pattern.add(5, 0);
  pattern.end();

  Bytes expected(128, '0');
  const Bytes fields = {0xE2, 0xFF, 0xD8, 0xFF, 0x0A, 0x00, 0x14, 0x00,  // left, bottom, right, top
                        0x00, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00,  // 0, record count
                        0x05, 0x00, 0x00, 0x00};                         // end point
  expected.insert(expected.end(), fields.begin(), fields.end());
  expected.resize(kU01HeaderSize, 0);
  // The trim, stop and needle records carry 0x60 like the zero stitch: a zero magnitude gets its
  // sign bit set.
  const Bytes records = {
      0xE9, 0x00, 0x00,  // needle 1 for the first block
      0x80, 0x14, 0x0A,  // stitch (+10, +20 north)
      0xE7, 0x00, 0x00,  // trim
      0xE1, 0x3C, 0x28,  // jump (-40, -60 south)
      0xE0, 0x00, 0x00,  // zero stitch: both sign bits set
      0xEA, 0x00, 0x00,  // change: needle 2
      0x80, 0x28, 0x1E,  // stitch (+30, +40)
      0xE8, 0x00, 0x00,  // stop, keeping the needle
      0xC0, 0x00, 0x05,  // stitch (+5, 0): a zero dy counts as negative
      0xF8, 0x00, 0x00,  // end
  };
  expected.insert(expected.end(), records.begin(), records.end());
  EXPECT_EQ(write_u01(pattern), expected);
}

TEST(U01Writer, CyclesThroughSevenNeedlesSoEveryChangeStaysVisible) {
  Pattern pattern;
  for (int block = 0; block < 9; ++block) {
    // Nine blocks separated by eight colour changes, one stitch each.
    if (block > 0) pattern.add(block, 0, COLOR_CHANGE);
    pattern.add(block + 1, 0);
  }
  const Bytes file = write_u01(pattern);
  std::vector<int> needles;
  // Steps through the records three bytes at a time and reads control codes 0x09..0x17 as needles
  // 1..15.
  for (std::size_t at = kU01HeaderSize; at + 2 < file.size(); at += 3) {
    const int code = file[at] & 0x1F;
    if (code >= 0x09 && code <= 0x17) needles.push_back(code - 0x08);
  }
  // After needle 7 the writer wraps to 1, so no change reselects the needle in use, and reading
  // back gives all eight changes.
  EXPECT_EQ(needles, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 1, 2}));
  EXPECT_EQ(count_color_changes(read_u01(file)), 8u);
}

TEST(U01Writer, SplitsMovesBeyond127) {
  Pattern pattern;
  // The stitch (127,-127) fits in one record. The next stitch has dx -128, so it needs two
  // records, the first written as a jump. The jump's dy of 300 needs at least three records of at
  // most 127 each.
  pattern.add(127, -127);
  pattern.add(-1, 0);
  pattern.add(-1, 300, JUMP);
  pattern.add(-1, 300);
  const Pattern read = read_u01(write_u01(pattern));
  EXPECT_EQ(with_command(read, STITCH), with_command(pattern, STITCH));
  EXPECT_EQ(count_commands(read, JUMP),
            1u + 3u);  // the long stitch's first half, the long jump's three
}

TEST(U01Writer, AnEmptyPatternIsAValidEmptyFile) {
  const Bytes file = write_u01(Pattern{});
  // An empty pattern gives the header plus two records.
  ASSERT_EQ(file.size(), kU01HeaderSize + 2 * 3);
  EXPECT_EQ(records_of(read_u01(file)), (std::vector<Point>{{0, 0, END}}));
}

TEST(U01RoundTrip, SamplesKeepTheirStitchesChangesAndTrims) {
  for (const std::string& name : sample_names("U01")) {
    SCOPED_TRACE(name);
    const Pattern original = read_u01(sample_bytes("U01", name));
    const Bytes file = write_u01(original);
    const Pattern again = read_u01(file);
    EXPECT_EQ(with_command(again, STITCH), with_command(original, STITCH));
    EXPECT_EQ(change_positions(again), change_positions(original));
    EXPECT_EQ(with_command(again, TRIM), with_command(original, TRIM));
    // A written header counts exactly the records in the file, without the one extra that the
    // samples allow.
    EXPECT_EQ(u01_header_of(file).record_count, (file.size() - kU01HeaderSize) / 3);
  }
}

}  // namespace
}  // namespace embroidery
