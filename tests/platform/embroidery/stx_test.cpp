// Data Stitch STX: offsets to a 6-bit colour table, a colour sequence and EXP-style records.
#include <gtest/gtest.h>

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

// One table entry, each channel in 0..63.
struct Rgb6 {
  std::uint8_t red, green, blue;
};

// Layout: "STX1.10" and a zero byte, the table's byte size as u32le at 8, three u32le offsets at
// 0x0C (table), 0x10 (sequence) and 0x14 (stitches), padding to 0x40, then the 3-byte table
// entries, the big-endian u16 sequence and the stream. Each offset is patched once the part before
// it is written, so the table always starts at 0x40.
Bytes stx_file(const std::vector<Rgb6>& table, const std::vector<std::uint16_t>& sequence,
               const Bytes& stream) {
  ByteWriter out;
  for (const char byte : std::string_view("STX1.10")) out.u8(static_cast<std::uint8_t>(byte));
  out.u8(0);
  out.u32le(static_cast<std::uint32_t>(table.size() * 3));
  out.fill(0, 12);  // offsets, patched below
  out.fill(0, 0x40 - out.size());
  out.patch_u32le(0x0C, static_cast<std::uint32_t>(out.size()));
  for (const Rgb6& entry : table) {
    out.u8(entry.red);
    out.u8(entry.green);
    out.u8(entry.blue);
  }
  out.patch_u32le(0x10, static_cast<std::uint32_t>(out.size()));
  for (const std::uint16_t index : sequence) out.u16be(index);
  out.patch_u32le(0x14, static_cast<std::uint32_t>(out.size()));
  out.append(stream);
  return out.take();
}

TEST(StxReader, DecodesEachRecordKind) {
  struct Case {
    const char* name;
    Bytes stream;
    std::vector<Point> expected;
  };
  // y is negated: 0xFB (-5) reads as 5, and 9C, 14 after 80 04 give a jump of -100, -20. 80 01 is
  // a colour change whose following pair, if nonzero, becomes a jump. After 80 80 the pair 07 00
  // is skipped. 80 10 stops reading, and a lone trailing byte is ignored.
  const Case cases[] = {
      {"stitch, y up in the file", {0x05, 0xFB}, {{5, 5, STITCH}}},
      {"jump", {0x80, 0x04, 0x9C, 0x14}, {{-100, -20, JUMP}}},
      {"80 02 is a stitch here", {0x80, 0x02, 0x7F, 0x81}, {{127, 127, STITCH}}},
      {"colour change",
       {0x01, 0x00, 0x80, 0x01, 0x00, 0x00},
       {{1, 0, STITCH}, {1, 0, COLOR_CHANGE}}},
      {"colour change carrying a move",
       {0x01, 0x00, 0x80, 0x01, 0x02, 0x00},
       {{1, 0, STITCH}, {1, 0, COLOR_CHANGE}, {3, 0, JUMP}}},
      {"trim bytes are no move",
       {0x0A, 0x00, 0x80, 0x80, 0x07, 0x00, 0x01, 0x00},
       {{10, 0, STITCH}, {10, 0, TRIM}, {11, 0, STITCH}}},
      // No end record: 80 10 is no end here but an unknown command.
      {"an unknown command ends the design",
       {0x01, 0x00, 0x80, 0x10, 0x01, 0x00, 0x01, 0x00},
       {{1, 0, STITCH}}},
      {"a trailing odd byte", {0x01, 0x00, 0x1A}, {{1, 0, STITCH}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empty table and sequence, so only the records are compared.
    EXPECT_EQ(records_before_end(read_stx(stx_file({}, {}, c.stream))), c.expected);
  }
}

// Block b has the table entry that sequence entry b names; channels are 6-bit.
TEST(StxReader, ColoursFollowTheSequenceThroughTheTable) {
  const Bytes two_changes = {0x01, 0x00, 0x80, 0x01, 0x00, 0x00, 0x01,
                             0x00, 0x80, 0x01, 0x00, 0x00, 0x01, 0x00};
  // Channel 63 becomes 0xFF and 31 becomes 0x7D, so entry 2 gives 0x007DFF.
  const std::vector<Rgb6> table = {{63, 63, 63}, {63, 0, 0}, {0, 31, 63}};
  // Two changes make three blocks. They take sequence entries 1, 2 and 7, and entry 7 is past the
  // three-entry table, so that block gets a thread with no colour. The last two sequence entries
  // are unused.
  const Pattern pattern = read_stx(stx_file(table, {1, 2, 7, 1, 1}, two_changes));
  ASSERT_EQ(pattern.threadlist.size(), 3u);  // one per block, not per sequence entry
  EXPECT_EQ(pattern.threadlist[0].color, 0xFF0000u);
  EXPECT_EQ(pattern.threadlist[1].color, 0x007DFFu);
  EXPECT_FALSE(pattern.threadlist[2].color);  // past the table
  // With an empty table, no thread is kept even though the sequence names entries.
  EXPECT_TRUE(read_stx(stx_file({}, {1, 2}, two_changes)).threadlist.empty());
}

TEST(StxReader, RefusesOtherFilesAndOffsetsOutsideTheFile) {
  const Bytes valid = stx_file({{1, 2, 3}}, {0}, {0x01, 0x00});
  Bytes other = valid;
  other[0] = 'S';
  other[1] = 'T';
  other[2] = 'Y';
  Bytes stitches_past_end = valid;
  // 0x17 is the top byte of the stitch offset at 0x14. Setting it to 0x10 moves the offset far
  // beyond the file. In the same way, 0x0F is the top byte of the table offset at 0x0C.
  stitches_past_end[0x17] = 0x10;
  Bytes table_past_end = valid;
  table_past_end[0x0F] = 0x10;
  // An unknown command as the first record is refused, while one after a stitch only ends the
  // design.
  Bytes unknown_first = stx_file({}, {}, {0x80, 0x33, 0x00, 0x00});
  const std::pair<const char*, Bytes> cases[] = {
      {"empty", {}},
      {"another signature", other},
      {"cut inside the header", Bytes(valid.begin(), valid.begin() + 0x12)},
      {"stitch offset past the end", stitches_past_end},
      {"no stitch data", stx_file({}, {}, {})},
      {"an unknown command first", unknown_first},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    EXPECT_THROW(read_stx(bytes), DesignReadError);
  }
  // A table beyond the file only loses the colours.
  EXPECT_TRUE(read_stx(table_past_end).threadlist.empty());
}

TEST(StxSamples, EveryPrefixReadsCleanly) {
  // Uses the random1 sample as the file whose prefixes are read.
  testing::expect_prefixes_read_cleanly(sample_bytes("STX", "random1-wilcom.STX"), read_stx);
}

}  // namespace
}  // namespace embroidery
