// Janome JPX: the stitch offset and Janome palette indices in the header, the Janome stitch
// stream where the offset points.
#include <gtest/gtest.h>

#include <vector>

#include "platform/embroidery/byte_writer.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/format_table.h"
#include "platform/embroidery/palettes.h"
#include "tests/platform/embroidery/prefix_reads.h"
#include "tests/platform/embroidery/sample_files.h"
#include "tests/platform/embroidery/stitch_views.h"

namespace embroidery {
namespace {

using testing::Point;
using testing::records_of;
using testing::sample_bytes;
using Bytes = std::vector<std::uint8_t>;

// The header, the index list, `gap` bytes of thread records, then the stream.
Bytes jpx_file(const std::vector<std::uint32_t>& colors, const Bytes& stream,
               std::size_t gap = 20) {
  // Lays out the header: the stitch offset at 0, the word 1 at 4, the colour count at 0x20 and the
  // palette indices from 0x3C, four bytes each. With three colours and the default gap, the
  // indices end at 0x48 and the 0x5A filler ends at 0x5C, so 92 is written back as the offset.
  ByteWriter out;
  out.u32le(0);  // stitch offset, patched below
  out.u32le(1);
  out.fill(0, 0x20 - out.size());
  out.u32le(static_cast<std::uint32_t>(colors.size()));
  out.fill(0, 0x3C - out.size());
  for (const std::uint32_t index : colors) out.u32le(index);
  out.fill(0x5A, gap);
  // Patched only after the filler, so the offset names the first stream byte; a larger gap moves
  // the stream without changing the colour count.
  out.patch_u32le(0, static_cast<std::uint32_t>(out.size()));
  out.append(stream);
  return out.take();
}

TEST(JpxReader, ReadsTheStreamWhereTheHeaderPointsWithJanomeColours) {
  // 0x80 0x02 takes two move bytes as a jump, 0x80 0x01 takes two as a colour change, and 0x80
  // 0x10 ends; other pairs are dx, dy with dy negated, so 05 FB sews at (5, 5).
  const Bytes stream = {0x05, 0xFB, 0x80, 0x02, 0x10, 0x00, 0x80, 0x01, 0x00, 0x00,
                        0x01, 0x01, 0x80, 0x01, 0x03, 0x00, 0x01, 0x01, 0x80, 0x10};
  const Pattern pattern = read_jpx(jpx_file({59, 23, 100}, stream));
  // A change carrying a move takes the needle along, whichever axis moves.
  const std::vector<Point> expected = {
      {5, 5, STITCH},        {21, 5, JUMP},   {21, 5, COLOR_CHANGE}, {22, 4, STITCH},
      {25, 4, COLOR_CHANGE}, {26, 3, STITCH}, {26, 3, END}};
  EXPECT_EQ(records_of(pattern), expected);
  ASSERT_EQ(pattern.threadlist.size(), 3u);
  EXPECT_EQ(pattern.threadlist[0].description, "Violet Blue");
  EXPECT_EQ(pattern.threadlist[1].color, jef_thread_catalog()[23].color);
  // Index 100 gives a thread without a colour.
  EXPECT_FALSE(pattern.threadlist[2].color);
  // The offset is followed, not computed from the colour count.
  EXPECT_EQ(records_of(read_jpx(jpx_file({59, 23, 100}, stream, 300))), expected);
}

TEST(JpxReader, RefusesHeadersThatDoNotFit) {
  const Bytes valid = jpx_file({1}, {0x01, 0x01});
  // Setting the high byte of the little-endian offset sends it far past the end. Setting its low
  // byte to 0x10 puts it inside the header. Setting the high byte of the count at 0x20 makes the
  // index list reach past the offset.
  Bytes offset_past_end = valid;
  offset_past_end[3] = 0x40;
  Bytes offset_inside_header = valid;
  offset_inside_header[0] = 0x10;
  Bytes hostile_count = valid;
  hostile_count[0x23] = 0x40;
  const std::pair<const char*, Bytes> cases[] = {
      {"empty", {}},
      {"cut inside the header", Bytes(valid.begin(), valid.begin() + 0x30)},
      {"stitch offset past the end", offset_past_end},
      {"stitch offset inside the header", offset_inside_header},
      {"colour list running into the stitches", hostile_count},
      {"more colours than a Janome file holds",
       jpx_file(std::vector<std::uint32_t>(1001, 1), {0x01, 0x01})},
      {"no stitch data", jpx_file({1}, {})},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    EXPECT_THROW(read_jpx(bytes), DesignReadError);
  }
}

TEST(JpxSamples, TheCakeDesignEndsAtItsEndRecordWithNineteenColours) {
  const Pattern pattern = read_jpx(sample_bytes("JPX", "Cake 3.jpx"));
  EXPECT_EQ(count_commands(pattern, STITCH), 14944u);
  EXPECT_EQ(count_color_changes(pattern), 18u);
  ASSERT_EQ(pattern.threadlist.size(), 19u);
  EXPECT_EQ(pattern.threadlist[0].description, "Silver Gray");
  EXPECT_EQ(pattern.threadlist[1].description, "Violet Blue");
}

TEST(JpxSamples, EveryPrefixReadsCleanly) {
  // Runs the shared truncation check over the same sample.
  testing::expect_prefixes_read_cleanly(sample_bytes("JPX", "Cake 3.jpx"), read_jpx, 3000, 97);
}

}  // namespace
}  // namespace embroidery
