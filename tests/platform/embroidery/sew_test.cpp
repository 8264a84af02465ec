// Janome SEW: Janome palette indices in a fixed-size header and the Janome stitch stream at a
// fixed offset.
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
using testing::records_before_end;
using testing::records_of;
using testing::sample_bytes;
using Bytes = std::vector<std::uint8_t>;

// The stitch stream begins at this offset in every file these tests build; everything before it is
// the colour header and zero padding.
constexpr std::size_t kStitchOffset = 0x1D78;

// Writes the colour count as 16-bit little endian, then one 16-bit Janome palette index per
// colour, then zeros up to kStitchOffset, then the stream. For a single colour the header takes 4
// bytes, so 0x1D74 zero bytes follow before the stream.
Bytes sew_file(const std::vector<std::uint16_t>& colors, const Bytes& stream) {
  ByteWriter out;
  out.u16le(static_cast<std::uint16_t>(colors.size()));
  for (const std::uint16_t index : colors) out.u16le(index);
  out.fill(0, kStitchOffset - out.size());
  out.append(stream);
  return out.take();
}

// Each stream follows a one-colour header, and the expected records leave out the END the reader
// appends. The cases show y negated and positions summed: 0x9C is -100 as a signed byte and reads
// as y 100; 0x01 0x01 gives (1, -1), and a following 0x02 0x02 moves it to (3, -3).
TEST(SewReader, DecodesEachRecordKind) {
  struct Case {
    const char* name;
    Bytes stream;
    std::vector<Point> expected;
  };
  const Case cases[] = {
      {"stitch, y up in the file", {0x00, 0x9C}, {{0, 100, STITCH}}},
      {"jump", {0x80, 0x02, 0x0E, 0xDF}, {{14, 33, JUMP}}},
      {"jump by 80 04", {0x80, 0x04, 0x0E, 0xDF}, {{14, 33, JUMP}}},
      {"colour change",
       {0x01, 0x01, 0x80, 0x01, 0x00, 0x00},
       {{1, -1, STITCH}, {1, -1, COLOR_CHANGE}}},
      {"a zero jump after a stitch is the trim mark",
       {0x01, 0x01, 0x80, 0x02, 0x00, 0x00, 0x80, 0x02, 0x10, 0x00},
       {{1, -1, STITCH}, {1, -1, TRIM}, {17, -1, JUMP}}},
      // 80 10 has no payload: what follows is not read as a stitch.
      {"end", {0x01, 0x01, 0x80, 0x10, 0x05, 0x05}, {{1, -1, STITCH}}},
      {"end as the last two bytes", {0x01, 0x01, 0x80, 0x10}, {{1, -1, STITCH}}},
      {"no end: the end of the file", {0x01, 0x01, 0x02, 0x02}, {{1, -1, STITCH}, {3, -3, STITCH}}},
      {"an unknown command ends the design",
       {0x01, 0x01, 0x80, 0x20, 0x05, 0x05, 0x01, 0x01},
       {{1, -1, STITCH}}},
      {"a command cut by the end of the file", {0x01, 0x01, 0x80, 0x02, 0x05}, {{1, -1, STITCH}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(records_before_end(read_sew(sew_file({1}, c.stream))), c.expected);
  }
}

// Indices name Janome palette entries; 0 and indices past the 78 colours give no colour.
TEST(SewReader, ColoursComeFromTheJanomePalette) {
  // Four indices give four threads: indices 0 and 79 keep their place in the thread list but carry
  // no colour, so later threads keep their positions.
  const Pattern pattern = read_sew(sew_file({33, 0, 79, 2}, {0x01, 0x01}));
  ASSERT_EQ(pattern.threadlist.size(), 4u);
  EXPECT_EQ(pattern.threadlist[0].color, 0xE3311Fu);  // Burnt Orange
  EXPECT_EQ(pattern.threadlist[0].catalog_number, jef_thread_catalog()[33].catalog_number);
  EXPECT_FALSE(pattern.threadlist[1].color);
  EXPECT_FALSE(pattern.threadlist[2].color);
  EXPECT_EQ(pattern.threadlist[3].color, 0xFFFFFFu);
}

TEST(SewReader, RefusesFilesWithoutStitchDataAndHostileCounts) {
  Bytes hostile = sew_file({1}, {0x01, 0x01});
  // A count of 0xFFFF asks for 65,535 indices, 131,072 header bytes in all, which runs far past
  // kStitchOffset; the reader must refuse it rather than read indices out of the stitch data.
  hostile[0] = 0xFF;
  hostile[1] = 0xFF;
  const std::pair<const char*, Bytes> cases[] = {
      {"empty", {}},
      {"header only", sew_file({1}, {})},
      {"cut before the stitch data", Bytes(kStitchOffset - 10, 0)},
      {"a colour count running into the stitches", hostile},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    EXPECT_THROW(read_sew(bytes), DesignReadError);
  }
}

TEST(SewSamples, EndAtTheEndRecordBeforeThePadding) {
  // This file pads 80 bytes of zeros after its end record: read on, they would be 40 stitches.
  const Pattern pattern = read_sew(sample_bytes("SEW", "heart-with-leaves.sew"));
  // Reading the 80 padding bytes as stitches would add 40 more to this count.
  EXPECT_EQ(count_commands(pattern, STITCH), 1358u);
  ASSERT_EQ(pattern.threadlist.size(), 2u);
  EXPECT_EQ(pattern.threadlist[0].color, jef_thread_catalog()[0x38].color);
  EXPECT_EQ(pattern.threadlist[1].color, jef_thread_catalog()[0x16].color);
}

TEST(SewSamples, EveryPrefixReadsCleanly) {
  // Every prefix through the header and the first 600 stream bytes is read, then every 61st, as
  // the same record loop runs beyond.
  testing::expect_prefixes_read_cleanly(sample_bytes("SEW", "random1-wilcom.SEW"), read_sew,
                                        kStitchOffset + 600);
}

}  // namespace
}  // namespace embroidery
