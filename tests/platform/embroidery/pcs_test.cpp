// The Pfaff absolute-position family: PCS, PCD and PCQ (one little-endian layout) and PCM (its
// big-endian relative).
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/embroidery/byte_writer.h"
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
using testing::sample_bytes;
using Bytes = std::vector<std::uint8_t>;

// These are the control bytes of a record. The tests treat any other value, such as 0x08, as
// ending the design.
constexpr std::uint8_t kPcsStitch = 0x00;
constexpr std::uint8_t kPcsJump = 0x04;
constexpr std::uint8_t kPcsChange = 0x03;

// One record: raw fixed-point positions (8 fraction bits), y up.
struct Raw {
  std::int32_t x = 0;
  std::int32_t y = 0;
  // The defaults make Raw{} the all-zero record, which the reader treats as padding when it
  // trails.
  std::uint8_t control = kPcsStitch;
};

// 1/6 mm pcs_units as raw fixed point: 0.6 pcs_units, 153.6 raw steps, make a tenth of a
// millimetre.
constexpr std::int32_t pcs_units(int sixths) {
  // Six sixths are 1536 raw steps, read as 10 tenths since 1536 / 153.6 = 10.
  return sixths * 256;
}
// A colour change selecting `index`: the index sits in the low byte of x.
constexpr Raw change(std::uint8_t index) {
  return {index, 0, kPcsChange};
}

// PCS layout: the byte '2' (0x32), the byte 3, a little-endian table count, and four bytes per
// colour (red, green, blue and a zero). Then come a little-endian record count and nine-byte
// records of x, y and control. Both counts are cut to 16 bits.
Bytes pcs_file(const std::vector<std::uint32_t>& table, const std::vector<Raw>& records) {
  ByteWriter out;
  out.u8(0x32);
  out.u8(3);
  out.u16le(static_cast<std::uint16_t>(table.size()));
  for (const std::uint32_t rgb : table) {
    out.u8(static_cast<std::uint8_t>(rgb >> 16));
    out.u8(static_cast<std::uint8_t>(rgb >> 8));
    out.u8(static_cast<std::uint8_t>(rgb));
    out.u8(0);
  }
  out.u16le(static_cast<std::uint16_t>(records.size()));
  for (const Raw& record : records) {
    out.u32le(static_cast<std::uint32_t>(record.x));
    out.u32le(static_cast<std::uint32_t>(record.y));
    out.u8(record.control);
  }
  return out.take();
}

// The same layout big-endian, with a 16-bit palette index per table entry instead of an RGB
// colour.
Bytes pcm_file(const std::vector<std::uint16_t>& table, const std::vector<Raw>& records) {
  ByteWriter out;
  out.u8(0x32);
  out.u8(3);
  out.u16be(static_cast<std::uint16_t>(table.size()));
  for (const std::uint16_t index : table) out.u16be(index);
  out.u16be(static_cast<std::uint16_t>(records.size()));
  for (const Raw& record : records) {
    out.u32be(static_cast<std::uint32_t>(record.x));
    out.u32be(static_cast<std::uint32_t>(record.y));
    out.u8(record.control);
  }
  return out.take();
}

TEST(PcsReader, DecodesEachRecordKind) {
  struct Case {
    const char* name;
    std::vector<Raw> records;
    Bytes tail;  // after the records
    std::vector<Point> expected;
  };
  // Trace of the second case: x is -768 raw, or -5 tenths. y is -896 raw, about -5.83 tenths,
  // flipped to +5 + 128/153.6 because the file's y points up. In the metre cases, 6000 sixths are
  // 10000 tenths and still read, while 6001 ends the design.
  const Case cases[] = {
      {"six pcs_units are ten tenths; y up in the file",
       {{pcs_units(6), pcs_units(12), kPcsStitch}},
       {},
       {{10, -20, STITCH}}},
      {"negative positions and the fraction byte",
       {{-pcs_units(3), -(pcs_units(3) + 128), kPcsStitch}},
       {},
       {{-5, 5 + 128 / 153.6, STITCH}}},
      {"jump", {{pcs_units(60), pcs_units(0), kPcsJump}}, {}, {{100, 0, JUMP}}},
      {"a metre from the origin in each direction",
       {{pcs_units(6000), pcs_units(6000), kPcsJump},
        {-pcs_units(6000), -pcs_units(6000), kPcsStitch}},
       {},
       {{10000, -10000, JUMP}, {-10000, 10000, STITCH}}},
      {"a position beyond a metre ends the design",
       {{pcs_units(6), 0, kPcsStitch},
        {pcs_units(6001), 0, kPcsJump},
        {pcs_units(12), 0, kPcsStitch}},
       {},
       {{10, 0, STITCH}}},
      {"the format's farthest position ends the design",
       {{pcs_units(6), 0, kPcsStitch}, {INT32_MIN, INT32_MIN, kPcsStitch}},
       {},
       {{10, 0, STITCH}}},
      {"the opening change selects a colour and changes nothing",
       {change(2), {pcs_units(6), 0, kPcsStitch}},
       {},
       {{10, 0, STITCH}}},
      {"a later change stays where the needle is, not at its (0, 0)",
       {{pcs_units(6), pcs_units(6), kPcsStitch},
        change(1),
        {pcs_units(12), pcs_units(6), kPcsStitch}},
       {},
       {{10, -10, STITCH}, {10, -10, COLOR_CHANGE}, {20, -10, STITCH}}},
      {"trailing all-zero records and stray bytes are padding",
       {{pcs_units(6), 0, kPcsStitch}, {}, {}},
       {0, 0, 0, 0, 0},
       {{10, 0, STITCH}}},
      {"an all-zero record before the last is a stitch at the origin",
       {{pcs_units(6), 0, kPcsStitch}, {}, {pcs_units(6), 0, kPcsStitch}},
       {},
       {{10, 0, STITCH}, {0, 0, STITCH}, {10, 0, STITCH}}},
      {"an unknown control ends the design",
       {{pcs_units(6), 0, kPcsStitch}, {pcs_units(12), 0, 0x08}, {pcs_units(18), 0, kPcsStitch}},
       {},
       {{10, 0, STITCH}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes file = pcs_file({0xFF0000}, c.records);
    // The tail lies past the records the header counts. Five bytes are too few for another
    // nine-byte record.
    file.insert(file.end(), c.tail.begin(), c.tail.end());
    const std::vector<Point> read = records_before_end(read_pcs(file));
    // Sizes are checked first so the loop cannot index past the shorter vector. Positions carrying
    // a fraction byte need EXPECT_NEAR.
    ASSERT_EQ(read.size(), c.expected.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_NEAR(read[i].x, c.expected[i].x, 1e-9);
      EXPECT_NEAR(read[i].y, c.expected[i].y, 1e-9);
      EXPECT_EQ(read[i].command, c.expected[i].command);
    }
  }
}

// Indices name table entries, not a running count; entries past the table have no colour, and a
// table of nothing but black means the colours live in a companion file we do not read.
TEST(PcsReader, ChangeRecordsPickTableEntriesByIndex) {
  // Trace: change(2) opens the design and gives block 0 table[2] = 0x333333. change(0) then gives
  // 0x111111 and change(2) gives 0x333333 again. change(9) lies past the four entries, so its
  // block has no colour. The opening change adds no record, which leaves three changes.
  const std::vector<std::uint32_t> table = {0x111111, 0x222222, 0x333333, 0x000000};
  const Raw stitch{pcs_units(6), 0, kPcsStitch};
  const Pattern pattern = read_pcs(pcs_file(
      table, {change(2), stitch, change(0), stitch, change(2), stitch, change(9), stitch}));
  ASSERT_EQ(pattern.threadlist.size(), 4u);
  EXPECT_EQ(pattern.threadlist[0].color, 0x333333u);
  EXPECT_EQ(pattern.threadlist[1].color, 0x111111u);
  EXPECT_EQ(pattern.threadlist[2].color, 0x333333u);
  EXPECT_FALSE(pattern.threadlist[3].color);
  EXPECT_EQ(count_color_changes(pattern), 3u);

  // An all-black table and an empty table both leave the thread list empty.
  EXPECT_TRUE(read_pcs(pcs_file({0, 0, 0}, {change(1), stitch})).threadlist.empty());
  EXPECT_TRUE(read_pcs(pcs_file({}, {stitch})).threadlist.empty());
  // Without an opening change the first block has the table's first colour.
  const Pattern unopened = read_pcs(pcs_file(table, {stitch, change(1), stitch}));
  ASSERT_EQ(unopened.threadlist.size(), 2u);
  EXPECT_EQ(unopened.threadlist[0].color, 0x111111u);
  EXPECT_EQ(unopened.threadlist[1].color, 0x222222u);
}

TEST(PcsReader, RefusesOtherFilesAndHeadersCutShort) {
  const Bytes valid = pcs_file({0xFF0000}, {{pcs_units(6), 0, kPcsStitch}});
  Bytes other_version = valid;
  // Byte 0 must be '2'.
  other_version[0] = 'L';
  Bytes table_past_the_end = valid;
  // Bytes 2 and 3 hold the table count, and 0xFFFF entries of four bytes run far past the file.
  table_past_the_end[2] = 0xFF;
  table_past_the_end[3] = 0xFF;
  const std::pair<const char*, Bytes> cases[] = {
      {"empty", {}},
      {"not starting with '2'", other_version},
      {"cut inside the header", Bytes(valid.begin(), valid.begin() + 3)},
      {"a table count far past the end", table_past_the_end},
      {"no records", pcs_file({0xFF0000}, {})},
      {"only padding", pcs_file({0xFF0000}, {{}, {}})},
      {"an unknown control first", pcs_file({0xFF0000}, {{pcs_units(6), 0, 0x08}})},
      {"a first position kilometres away",
       pcs_file({0xFF0000}, {{pcs_units(6), 0x7F000000, kPcsStitch}})},
  };
  // Each case must fail in both readers, so neither the little-endian nor the big-endian reading
  // of these bytes may yield a pattern.
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    EXPECT_THROW(read_pcs(bytes), DesignReadError);
    EXPECT_THROW(read_pcm(bytes), DesignReadError);
  }
}

TEST(PcmReader, BigEndianRecordsWithTheIndexInTheLastByteOfX) {
  const std::vector<std::uint16_t> table = {12, 0, 5};
  // Trace: change(12) opens with palette index 12 (0xFFFF00). The jump of 6 and 3 sixths reads as
  // (10, -5) and the next stitch as (20, 10). Each later change stays at the needle's last
  // position.
  const Pattern pattern = read_pcm(pcm_file(table, {change(12),
                                                    {pcs_units(6), pcs_units(3), kPcsJump},
                                                    {pcs_units(12), -pcs_units(6), kPcsStitch},
                                                    change(0),
                                                    {pcs_units(12), 0, kPcsStitch},
                                                    change(20),
                                                    {pcs_units(6), 0, kPcsStitch}}));
  const std::vector<Point> expected = {{10, -5, JUMP},         {20, 10, STITCH},
                                       {20, 10, COLOR_CHANGE}, {20, 0, STITCH},
                                       {20, 0, COLOR_CHANGE},  {10, 0, STITCH}};
  EXPECT_EQ(records_before_end(pattern), expected);
  // The change records carry palette indices themselves (the table repeats them per block).
  ASSERT_EQ(pattern.threadlist.size(), 3u);
  EXPECT_EQ(pattern.threadlist[0].color, 0xFFFF00u);
  EXPECT_EQ(pattern.threadlist[1].color, 0x000000u);
  EXPECT_FALSE(pattern.threadlist[2].color);  // past the 16 colours
  // Without an opening change the first block has the table's first index.
  const Raw stitch{pcs_units(6), 0, kPcsStitch};
  EXPECT_EQ(read_pcm(pcm_file({12}, {stitch})).threadlist.at(0).color, 0xFFFF00u);
  // 0x010C has low byte 12 yet gives no colour, so the whole 16-bit entry is taken as the index.
  EXPECT_FALSE(read_pcm(pcm_file({0x010C}, {stitch})).threadlist.at(0).color);
}

// One producer writes PCM positions on a grid of exactly 150 raw steps per tenth of a millimetre;
// read in 1/6 mm its designs come out 2.34 % small. Positions off that grid are 1/6 mm.
TEST(PcmReader, PositionsOnTheProducerGridAreReadInItsUnit) {
  // Every raw value here is a multiple of 150. 37500 / 150 = 250 tenths, 15000 / 150 = 100
  // (flipped to -100), and -1050 / 150 = -7 (flipped to 7).
  const Pattern on_grid =
      read_pcm(pcm_file({}, {{150 * 250, 150 * 100, kPcsStitch}, {0, -150 * 7, kPcsStitch}}));
  EXPECT_EQ(records_before_end(on_grid), (std::vector<Point>{{250, -100, STITCH}, {0, 7, STITCH}}));
  const Pattern sixths =
      read_pcm(pcm_file({}, {{pcs_units(6), pcs_units(6), kPcsStitch}, {150, 0, kPcsStitch}}));
  const std::vector<Point> read = records_before_end(sixths);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0], (Point{10, -10, STITCH}));
  // 1536 is off the 150 grid, so the whole file reads in sixths. The lone 150, though on the grid,
  // comes out as 150 / 153.6 tenths.
  EXPECT_NEAR(read[1].x, 150 / 153.6, 1e-9);
}

TEST(PcsSamples, PcdAndPcqFilesOfOneProducerReadAsItsPcsFile) {
  for (const char* name : {"random1-wilcom", "spiralbox-wilcom-a"}) {
    SCOPED_TRACE(name);
    // Each sample is read once as PCS. Its PCD and PCQ copies must then give the same records and
    // thread count, with the metadata naming the format asked for.
    const Pattern pcs = read_as("PCS", std::string(SAMPLES_DIR) + "/PCS/" + name + ".PCS");
    for (const char* format : {"PCD", "PCQ"}) {
      const Pattern other =
          read_as(format, std::string(SAMPLES_DIR) + "/" + format + "/" + name + "." + format);
      EXPECT_EQ(records_of(other), records_of(pcs));
      EXPECT_EQ(other.threadlist.size(), pcs.threadlist.size());
      EXPECT_EQ(other.metadata.at("format"), format);
    }
  }
}

TEST(PcsSamples, EveryPrefixReadsCleanly) {
  testing::expect_prefixes_read_cleanly(sample_bytes("PCS", "random1-premier.pcs"), read_pcs);
  testing::expect_prefixes_read_cleanly(sample_bytes("PCD", "Cake 3.pcd"), read_pcs, 2048);
  // The PCM sample goes through read_pcm, since its records are big-endian.
  testing::expect_prefixes_read_cleanly(sample_bytes("PCM", "scene-wilcom.PCM"), read_pcm);
}

}  // namespace
}  // namespace embroidery
