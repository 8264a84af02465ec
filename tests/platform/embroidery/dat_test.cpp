/*
 * Tests read_dat on the three DAT kinds it tells apart: headerless Barudan records, Sunstar files
 * with a 256-byte header and (x, y, control) records, and a headerless kind of signed (a, b,
 * control) records with the axes exchanged. The records of each kind are built by hand and checked
 * through expect_cases. Further tests pin how far into a file its kind is detected, what ends the
 * records, and that an empty file reads as an empty design while short or textual input is
 * refused.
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

// One hand-built file and the records it must read as; END is left out because expect_cases
// compares records_before_end.
struct DatCase {
  const char* name;
  Bytes file;
  std::vector<Point> expected;  // without the END
};

void expect_cases(const std::vector<DatCase>& cases) {
  for (const DatCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Pattern pattern = read_dat(c.file);
    EXPECT_EQ(records_before_end(pattern), c.expected);
    // No DAT kind here supplies thread colours, so every case must leave the thread list empty.
    EXPECT_TRUE(pattern.threadlist.empty());
  }
}

// --- Barudan: headerless Barudan records ---------------------------------------------------------

TEST(DatReader, ReadsHeaderlessBarudanRecords) {
  // The second byte is the y magnitude and the third the x magnitude; 0x20 negates x and 0x40
  // makes y positive, so E0 05 03 undoes the first move. In the needle case the first E9 comes
  // before any sewing and adds no record, the second adds NEEDLE_SET, and E1 00 02 jumps x from 1
  // to -1.
  expect_cases({
      {"signs and the y magnitude first",
       {0x80, 0x05, 0x03, 0xE0, 0x05, 0x03, 0xC2, 0x01, 0x00},
       {{3, -5, STITCH}, {0, 0, STITCH}, {0, 1, STITCH}}},
      {"needles change threads after sewing, also the needle in use",
       {0xE9, 0x00, 0x00, 0x80, 0x00, 0x01, 0xE9, 0x00, 0x00, 0xE7, 0x00,
        0x00, 0xE1, 0x00, 0x02, 0x80, 0x00, 0x01, 0xF8, 0x00, 0x00},
       {{1, 0, STITCH}, {1, 0, NEEDLE_SET}, {1, 0, TRIM}, {-1, 0, JUMP}, {0, 0, STITCH}}},
      // Some machines append data starting with 0x2B after the end code.
      {"nothing after the end code",
       {0x80, 0x00, 0x01, 0x98, 0x00, 0x00, 0x2B, 0x10, 0x00, 0x80, 0x00, 0x01},
       {{1, 0, STITCH}}},
  });
}

TEST(DatReader, TellsBarudanRecordsByBit7OfTheirFirstSixtyFourRecords) {
  // 64 records with bit 7 set, then one without it: the clear record lies past the 64 inspected,
  // so it ends the design after 64 stitches.
  Bytes late_clear;
  for (int record = 0; record < 64; ++record)
    late_clear.insert(late_clear.end(), {0x80, 0x00, 0x03});
  late_clear.insert(late_clear.end(), {0x00, 0x00, 0x03, 0x80, 0x00, 0x03});
  // Past the records looked at, a record without bit 7 ends the design like a trailer.
  EXPECT_EQ(testing::sewn(read_dat(late_clear)).size(), 64u);

  // The first 30 bytes are 10 records, so here the clear record is the eleventh and falls inside
  // the inspected ones; the file is then not Barudan and is refused.
  Bytes early_clear(late_clear.begin(), late_clear.begin() + 30);
  early_clear.insert(early_clear.end(), {0x00, 0x00, 0x03});
  EXPECT_THROW(read_dat(early_clear), DesignReadError);
}

// --- Sunstar: 256-byte header, (x, y, control) ------------------------------------------------

Bytes sunstar_file(const Bytes& records) {
  Bytes file;
  file.reserve(0x100 + records.size());
  file.resize(0x100, 0);
  // Byte 2 holds the record count, records.size() / 3 cast to 8 bits: a 5-byte tail counts as 1
  // record, and more than 255 records would wrap.
  file[0x02] = static_cast<std::uint8_t>(records.size() / 3);
  file[0x08] = 100;
  file[0x0A] = 100;
  file[0x0C] = 25;
  file[0x12] = 0x10;
  file[0x13] = 0x27;
  file[0x18] = 8;
  file[0x1A] = 0xAA;
  file[0x1B] = 0x55;
  file[0x24] = 0x0D;
  file[0x25] = 0x06;
  file.insert(file.end(), records.begin(), records.end());
  return file;
}

TEST(DatReader, ReadsSunstarRecords) {
  // Bit 7 of x or y is its sign and positive raw y moves down, so 83 85 returns to (0, 0) and 80
  // 80 is a zero move. In the second case the 0x04 jumps add 127 and then (16, +1): (3, -1) to
  // (130, -1) to (146, 0), and 0x84 stitches to (146, -2).
  expect_cases({
      {"sign-magnitude x and y, y up",
       sunstar_file({0x03, 0x05, 0x07, 0x83, 0x85, 0x07, 0x80, 0x80, 0x07}),
       {{3, -5, STITCH}, {0, 0, STITCH}, {0, 0, STITCH}}},
      // 0x87 carries a stitch's move at every change from sewing to jumps, also within one
      // colour: it sews and changes no colour.
      {"the stitch before a run of jumps, a trim, jumps and the stitch that resumes",
       sunstar_file({0x01, 0x00, 0x07, 0x02, 0x01, 0x87, 0x00, 0x00, 0x80, 0x7F, 0x00, 0x04,
                     0x10, 0x81, 0x04, 0x00, 0x02, 0x84, 0x01, 0x00, 0x07, 0x00, 0x00, 0x00}),
       {{1, 0, STITCH},
        {3, -1, STITCH},
        {3, -1, TRIM},
        {130, -1, JUMP},
        {146, 0, JUMP},
        {146, -2, STITCH},
        {147, -2, STITCH}}},
      {"a trim that moves is followed by a jump",
       sunstar_file({0x01, 0x00, 0x07, 0x05, 0x00, 0x80}),
       {{1, 0, STITCH}, {1, 0, TRIM}, {6, 0, JUMP}}},
      {"nothing after the end code",
       sunstar_file({0x01, 0x00, 0x07, 0x00, 0x00, 0x00, 0x01, 0x00, 0x07}),
       {{1, 0, STITCH}}},
      {"a truncated last record", sunstar_file({0x01, 0x00, 0x07, 0x01, 0x00}), {{1, 0, STITCH}}},
  });
}

TEST(DatReader, ASunstarFileHasOnlyKnownControlsInItsFirstRecords) {
  Bytes records;
  for (int record = 0; record < 70; ++record) records.insert(records.end(), {0x01, 0x00, 0x07});
  EXPECT_EQ(testing::sewn(read_dat(sunstar_file(records))).size(), 70u);
  // An unknown control among the first records: no Sunstar file (nor any other DAT kind).
  records[3 * 10 + 2] = 0x33;
  EXPECT_THROW(read_dat(sunstar_file(records)), DesignReadError);
  // Further on, an unknown control ends the records.
  records[3 * 10 + 2] = 0x07;
  // Record 65 lies past the inspected records, so its unknown control ends reading after 65
  // stitches.
  records[3 * 65 + 2] = 0x33;
  EXPECT_EQ(testing::sewn(read_dat(sunstar_file(records))).size(), 65u);
}

// --- the third kind: headerless (s8 a, s8 b, control), axes exchanged -------------------------

TEST(DatReader, ReadsTheHeaderlessKindWithExchangedAxes) {
  // x is minus b and y is a, so 05 03 gives (-3, 5). In the second case 0x00 jumps, 0x08 trims,
  // 0x09 changes colour and 0x10 ends, so the record after it is not read; 00 FE moves x by +2
  // back to 0.
  expect_cases({
      {"a moves down, b moves left",
       {0x05, 0x03, 0x01, 0xFB, 0xFD, 0x01},
       {{-3, 5, STITCH}, {0, 0, STITCH}}},
      {"jump, trim, colour change and end",
       {0x00, 0x02, 0x01, 0x10, 0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00,
        0x09, 0x00, 0xFE, 0x01, 0x00, 0x00, 0x10, 0x00, 0x01, 0x01},
       {{-2, 0, STITCH}, {-2, 16, JUMP}, {-2, 16, TRIM}, {-2, 16, COLOR_CHANGE}, {0, 16, STITCH}}},
      {"a command that moves is followed by a jump",
       {0x00, 0x01, 0x01, 0x01, 0x00, 0x09},
       {{-1, 0, STITCH}, {-1, 0, COLOR_CHANGE}, {-1, 1, JUMP}}},
  });
}

// --- all kinds ---------------------------------------------------------------------------------

TEST(DatReader, ReadsAnEmptyFileAsAnEmptyDesignAndRefusesUnknownKinds) {
  // Only the empty file is accepted, as a design holding just END; two bytes, one 3-byte record
  // and text are all refused.
  EXPECT_EQ(records_of(read_dat(Bytes{})), (std::vector<Point>{{0, 0, END}}));
  EXPECT_THROW(read_dat(Bytes{0x01, 0x02}), DesignReadError);
  EXPECT_THROW(read_dat(Bytes{0x01, 0x02, 0x03}), DesignReadError);
  const std::string text = "DESIGN:not a stitch file at all";
  EXPECT_THROW(read_dat(Bytes(text.begin(), text.end())), DesignReadError);
}

TEST(DatReader, SamplesCutAnywhereReadTheStitchesBeforeTheCut) {
  for (const std::string& name : testing::sample_names("DAT")) {
    SCOPED_TRACE(name);
    // The empty prefix counts as a design, matching the empty-file test, and 3 bytes is one whole
    // record.
    testing::expect_every_prefix_reads_cleanly("DAT", testing::sample_bytes("DAT", name),
                                               {.shortest_readable = 3, .empty_is_a_design = true});
  }
}

}  // namespace
}  // namespace embroidery
