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
using testing::records_of;
using testing::sample_bytes;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kStitch = 0x00;
constexpr std::uint8_t kJump = 0x04;
constexpr std::uint8_t kChange = 0x03;

// One record: raw fixed-point positions (8 fraction bits), y up.
struct Raw {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint8_t control = kStitch;
};

// 1/6 mm units as raw fixed point: 0.6 units, 153.6 raw steps, make a tenth of a millimetre.
constexpr std::int32_t units(int sixths) {
  return sixths * 256;
}
// A colour change selecting `index`: the index sits in the low byte of x.
constexpr Raw change(std::uint8_t index) {
  return {index, 0, kChange};
}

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

std::vector<Point> without_end(const Pattern& pattern) {
  std::vector<Point> points = records_of(pattern);
  EXPECT_EQ(points.back().command, END);
  points.pop_back();
  return points;
}

TEST(PcsReader, DecodesEachRecordKind) {
  struct Case {
    const char* name;
    std::vector<Raw> records;
    Bytes tail;  // after the records
    std::vector<Point> expected;
  };
  const Case cases[] = {
      {"six units are ten tenths; y up in the file",
       {{units(6), units(12), kStitch}},
       {},
       {{10, -20, STITCH}}},
      {"negative positions and the fraction byte",
       {{-units(3), -(units(3) + 128), kStitch}},
       {},
       {{-5, 5 + 128 / 153.6, STITCH}}},
      {"jump", {{units(60), units(0), kJump}}, {}, {{100, 0, JUMP}}},
      {"a metre from the origin in each direction",
       {{units(6000), units(6000), kJump}, {-units(6000), -units(6000), kStitch}},
       {},
       {{10000, -10000, JUMP}, {-10000, 10000, STITCH}}},
      {"a position beyond a metre ends the design",
       {{units(6), 0, kStitch}, {units(6001), 0, kJump}, {units(12), 0, kStitch}},
       {},
       {{10, 0, STITCH}}},
      {"the format's farthest position ends the design",
       {{units(6), 0, kStitch}, {INT32_MIN, INT32_MIN, kStitch}},
       {},
       {{10, 0, STITCH}}},
      {"the opening change selects a colour and changes nothing",
       {change(2), {units(6), 0, kStitch}},
       {},
       {{10, 0, STITCH}}},
      {"a later change stays where the needle is, not at its (0, 0)",
       {{units(6), units(6), kStitch}, change(1), {units(12), units(6), kStitch}},
       {},
       {{10, -10, STITCH}, {10, -10, COLOR_CHANGE}, {20, -10, STITCH}}},
      {"trailing all-zero records and stray bytes are padding",
       {{units(6), 0, kStitch}, {}, {}},
       {0, 0, 0, 0, 0},
       {{10, 0, STITCH}}},
      {"an all-zero record before the last is a stitch at the origin",
       {{units(6), 0, kStitch}, {}, {units(6), 0, kStitch}},
       {},
       {{10, 0, STITCH}, {0, 0, STITCH}, {10, 0, STITCH}}},
      {"an unknown control ends the design",
       {{units(6), 0, kStitch}, {units(12), 0, 0x08}, {units(18), 0, kStitch}},
       {},
       {{10, 0, STITCH}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes file = pcs_file({0xFF0000}, c.records);
    file.insert(file.end(), c.tail.begin(), c.tail.end());
    const std::vector<Point> read = without_end(read_pcs(file));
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
  const std::vector<std::uint32_t> table = {0x111111, 0x222222, 0x333333, 0x000000};
  const Raw stitch{units(6), 0, kStitch};
  const Pattern pattern = read_pcs(pcs_file(
      table, {change(2), stitch, change(0), stitch, change(2), stitch, change(9), stitch}));
  ASSERT_EQ(pattern.threadlist.size(), 4u);
  EXPECT_EQ(pattern.threadlist[0].color, 0x333333u);
  EXPECT_EQ(pattern.threadlist[1].color, 0x111111u);
  EXPECT_EQ(pattern.threadlist[2].color, 0x333333u);
  EXPECT_FALSE(pattern.threadlist[3].color);
  EXPECT_EQ(count_color_changes(pattern), 3u);

  EXPECT_TRUE(read_pcs(pcs_file({0, 0, 0}, {change(1), stitch})).threadlist.empty());
  EXPECT_TRUE(read_pcs(pcs_file({}, {stitch})).threadlist.empty());
  // Without an opening change the first block has the table's first colour.
  const Pattern unopened = read_pcs(pcs_file(table, {stitch, change(1), stitch}));
  ASSERT_EQ(unopened.threadlist.size(), 2u);
  EXPECT_EQ(unopened.threadlist[0].color, 0x111111u);
  EXPECT_EQ(unopened.threadlist[1].color, 0x222222u);
}

TEST(PcsReader, RefusesOtherFilesAndHeadersCutShort) {
  const Bytes valid = pcs_file({0xFF0000}, {{units(6), 0, kStitch}});
  Bytes other_version = valid;
  other_version[0] = 'L';
  Bytes table_past_the_end = valid;
  table_past_the_end[2] = 0xFF;
  table_past_the_end[3] = 0xFF;
  const std::pair<const char*, Bytes> cases[] = {
      {"empty", {}},
      {"not starting with '2'", other_version},
      {"cut inside the header", Bytes(valid.begin(), valid.begin() + 3)},
      {"a table count far past the end", table_past_the_end},
      {"no records", pcs_file({0xFF0000}, {})},
      {"only padding", pcs_file({0xFF0000}, {{}, {}})},
      {"an unknown control first", pcs_file({0xFF0000}, {{units(6), 0, 0x08}})},
      {"a first position kilometres away", pcs_file({0xFF0000}, {{units(6), 0x7F000000, kStitch}})},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    EXPECT_THROW(read_pcs(bytes), DesignReadError);
    EXPECT_THROW(read_pcm(bytes), DesignReadError);
  }
}

TEST(PcmReader, BigEndianRecordsWithTheIndexInTheLastByteOfX) {
  const std::vector<std::uint16_t> table = {12, 0, 5};
  const Pattern pattern = read_pcm(pcm_file(table, {change(12),
                                                    {units(6), units(3), kJump},
                                                    {units(12), -units(6), kStitch},
                                                    change(0),
                                                    {units(12), 0, kStitch},
                                                    change(20),
                                                    {units(6), 0, kStitch}}));
  const std::vector<Point> expected = {{10, -5, JUMP},         {20, 10, STITCH},
                                       {20, 10, COLOR_CHANGE}, {20, 0, STITCH},
                                       {20, 0, COLOR_CHANGE},  {10, 0, STITCH}};
  EXPECT_EQ(without_end(pattern), expected);
  // The change records carry palette indices themselves (the table repeats them per block).
  ASSERT_EQ(pattern.threadlist.size(), 3u);
  EXPECT_EQ(pattern.threadlist[0].color, 0xFFFF00u);
  EXPECT_EQ(pattern.threadlist[1].color, 0x000000u);
  EXPECT_FALSE(pattern.threadlist[2].color);  // past the 16 colours
  // Without an opening change the first block has the table's first index.
  const Raw stitch{units(6), 0, kStitch};
  EXPECT_EQ(read_pcm(pcm_file({12}, {stitch})).threadlist.at(0).color, 0xFFFF00u);
  EXPECT_FALSE(read_pcm(pcm_file({0x010C}, {stitch})).threadlist.at(0).color);
}

// One producer writes PCM positions on a grid of exactly 150 raw steps per tenth of a millimetre;
// read in 1/6 mm its designs come out 2.34 % small. Positions off that grid are 1/6 mm.
TEST(PcmReader, PositionsOnTheProducerGridAreReadInItsUnit) {
  const Pattern on_grid =
      read_pcm(pcm_file({}, {{150 * 250, 150 * 100, kStitch}, {0, -150 * 7, kStitch}}));
  EXPECT_EQ(without_end(on_grid), (std::vector<Point>{{250, -100, STITCH}, {0, 7, STITCH}}));
  const Pattern sixths = read_pcm(pcm_file({}, {{units(6), units(6), kStitch}, {150, 0, kStitch}}));
  const std::vector<Point> read = without_end(sixths);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0], (Point{10, -10, STITCH}));
  EXPECT_NEAR(read[1].x, 150 / 153.6, 1e-9);
}

TEST(PcsSamples, PcdAndPcqFilesOfOneProducerReadAsItsPcsFile) {
  for (const char* name : {"random1-wilcom", "spiralbox-wilcom-a"}) {
    SCOPED_TRACE(name);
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
  testing::expect_prefixes_read_cleanly(sample_bytes("PCM", "scene-wilcom.PCM"), read_pcm);
}

}  // namespace
}  // namespace embroidery
