/*
 * Checks read_zhs against files built byte by byte and against a sample file. zhs_file assembles a
 * header, a thread block and the stitch data from records made by record. The tests compare the
 * decoded points, threads and bounds with what those bytes hold. Expected points are absolute
 * positions with y negated, because the file's y grows upward, and records_before_end drops the
 * END the reader appends. A broken header must throw DesignReadError, while damage inside the
 * stitch data only shortens the design.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/format_table.h"
#include "tests/platform/embroidery/record_body.h"
#include "tests/platform/embroidery/sample_files.h"
#include "tests/platform/embroidery/stitch_views.h"

namespace embroidery {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::Point;
using testing::put_u32;
using testing::records_before_end;
using testing::records_of;
using testing::sample_bytes;

// A carry record holds a move that is added to the next stitch instead of being sewn. A change
// record drops that move. Nothing after an end record is read.
constexpr std::uint8_t kZhsJump = 0x01, kZhsStitch = 0x02, kZhsChange = 0x04, kZhsChecksum = 0x10,
                       kZhsCarry = 0x41, kZhsEnd = 0x80;

// A record moving by (dx, dy) (y up), its bits interleaved over the two data bytes.
Bytes record(std::uint8_t command, int dx, int dy) {
  const auto x = static_cast<std::uint8_t>(dx);
  const auto y = static_cast<std::uint8_t>(dy);
  // For (5, 3) the first byte is 0x05 | 0x02 = 0x07 and the second is 0x00 | 0x01 = 0x01. The
  // uint8 casts keep two's complement, so -128 is stored as 0x80.
  return {command, static_cast<std::uint8_t>((x & 0x55) | (y & 0xAA)),
          static_cast<std::uint8_t>((x & 0xAA) | (y & 0x55))};
}

// Joins whole or hand-written partial records, so one case can hold several.
Bytes records(std::initializer_list<Bytes> parts) {
  Bytes bytes;
  for (const Bytes& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
  return bytes;
}

// Header, thread block (colours and their text), then the records.
Bytes zhs_file(const Bytes& data, const std::vector<std::uint32_t>& colors = {0x112233},
               const std::string& text = "&$&#&#&%") {
  // The header is 0x2C zero bytes with the signature at 0 and four more tag bytes at 0x28. The
  // thread block starts right after the header, and its offset is written at 0x13.
  Bytes file(0x2C, 0);
  const std::string signature = "HSING11";
  std::copy(signature.begin(), signature.end(), file.begin());
  std::copy_n("HR50", 4, file.begin() + 0x28);
  put_u32(file, 0x13, static_cast<std::uint32_t>(file.size()));
  // One count byte, then each colour as three bytes with red first, so 0x112233 is stored as 11 22
  // 33.
  file.push_back(static_cast<std::uint8_t>(colors.size()));
  for (const std::uint32_t color : colors) {
    file.insert(file.end(),
                {static_cast<std::uint8_t>(color >> 16), static_cast<std::uint8_t>(color >> 8),
                 static_cast<std::uint8_t>(color)});
  }
  // The text length takes two bytes, low byte first. In the text, &$ opens a thread's entry, &#
  // separates its fields and &% closes it, so the default is one entry whose fields are empty.
  file.push_back(static_cast<std::uint8_t>(text.size()));
  file.push_back(static_cast<std::uint8_t>(text.size() >> 8));
  file.insert(file.end(), text.begin(), text.end());
  // The stitch data offset at 0x0F can only be written once the thread block's size is known. The
  // records follow at that offset.
  put_u32(file, 0x0F, static_cast<std::uint32_t>(file.size()));
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

TEST(ZhsReader, DecodesEachRecordKind) {
  struct Case {
    const char* name;
    Bytes data;
    std::vector<Point> expected;  // without the END the reader appends
  };
  // Positions accumulate from record to record. In the edge values case x goes from -128 to -128 +
  // 127 = -1, and y goes from -127 to -127 + 128 = 1.
  const Case cases[] = {
      {"stitch, y up in the file", record(kZhsStitch, 5, 3), {{5, -3, STITCH}}},
      {"bit 1 of the first data byte belongs to dy", {kZhsStitch, 0x02, 0x00}, {{0, -2, STITCH}}},
      {"bit 0 of the second data byte belongs to dy", {kZhsStitch, 0x00, 0x01}, {{0, -1, STITCH}}},
      {"bit 1 of the second data byte belongs to dx", {kZhsStitch, 0x00, 0x02}, {{2, 0, STITCH}}},
      {"edge values",
       records({record(kZhsStitch, -128, 127), record(kZhsStitch, 127, -128)}),
       {{-128, -127, STITCH}, {-1, 1, STITCH}}},
      // A common reader moves values of 63 and more one step further; the files say otherwise.
      {"values from 63 up are plain",
       records({record(kZhsStitch, 63, -63), record(kZhsStitch, 100, 0)}),
       {{63, 63, STITCH}, {163, 63, STITCH}}},
      {"jump", record(kZhsJump, -20, 10), {{-20, -10, JUMP}}},
      {"checksum records move nothing",
       records({record(kZhsStitch, 1, 1), {kZhsChecksum, 0x55, 0xAA}, record(kZhsStitch, 1, 1)}),
       {{1, -1, STITCH}, {2, -2, STITCH}}},
      {"a colour change drops its bytes and any carried move",
       records({record(kZhsStitch, 1, 1),
                record(kZhsCarry, 5, 5),
                {kZhsChange, 0x01, 0x00},
                record(kZhsStitch, 1, 1)}),
       {{1, -1, STITCH}, {1, -1, COLOR_CHANGE}, {2, -2, STITCH}}},
      {"a carried move joins the next stitch",
       records({record(kZhsCarry, 3, 0), record(kZhsStitch, 1, 0)}),
       {{4, 0, STITCH}}},
      {"nothing after the end",
       records({record(kZhsStitch, 1, 1),
                {kZhsEnd, 0, 0},
                {kZhsChecksum, 0x3B, 0x38},
                record(kZhsStitch, 1, 1)}),
       {{1, -1, STITCH}}},
      {"an unknown code stops reading",
       records({record(kZhsStitch, 1, 1), record(0x08, 1, 1)}),
       {{1, -1, STITCH}}},
      {"a cut last record",
       records({record(kZhsStitch, 1, 1), {kZhsStitch, 0x01}}),
       {{1, -1, STITCH}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case shares the default single-thread block, so only the records differ.
    EXPECT_EQ(records_before_end(read_zhs(zhs_file(c.data))), c.expected);
  }
}

TEST(ZhsReader, ThreadsCarryColourChartNameAndNumber) {
  const Pattern pattern =
      read_zhs(zhs_file(record(kZhsStitch, 1, 1), {0xE5E5E5, 0x6231BD, 0xFF0000},
                        "&$Madeira&#Silver&#1011&%&$&#&#&%&$Isacord&#Red"));
  // The first entry is complete, the second has only empty fields, and the third lacks its closing
  // &%. So only the first thread gets a chart, a description and a number.
  ASSERT_EQ(pattern.threadlist.size(), 3u);
  EXPECT_EQ(pattern.threadlist[0].color, 0xE5E5E5u);
  EXPECT_EQ(pattern.threadlist[0].chart, "Madeira");
  EXPECT_EQ(pattern.threadlist[0].description, "Silver");
  EXPECT_EQ(pattern.threadlist[0].catalog_number, "1011");
  EXPECT_EQ(pattern.threadlist[1].color, 0x6231BDu);
  EXPECT_TRUE(pattern.threadlist[1].description.empty());
  EXPECT_EQ(pattern.threadlist[2].color, 0xFF0000u);  // its text is cut short: colour only
  EXPECT_TRUE(pattern.threadlist[2].chart.empty());
}

TEST(ZhsReader, RefusesFilesThatAreNotZhs) {
  const Bytes good = zhs_file(record(kZhsStitch, 1, 1));
  Bytes other_signature = good;
  // Byte 5 lies inside the signature, so the file no longer begins with it.
  other_signature[5] = '2';
  Bytes offset_past_end = good;
  // One past the file's end; the next case points at 0x10, inside the 0x2C-byte header and before
  // the thread block.
  put_u32(offset_past_end, 0x0F, static_cast<std::uint32_t>(good.size() + 1));
  Bytes offset_in_header = good;
  put_u32(offset_in_header, 0x0F, 0x10);
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Case cases[] = {
      {"empty file", {}},
      {"only the signature", Bytes(good.begin(), good.begin() + 7)},
      {"another signature", other_signature},
      {"stitch data past the end", offset_past_end},
      {"stitch data inside the header", offset_in_header},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(read_zhs(c.bytes), DesignReadError);
  }
}

TEST(ZhsReader, AHugeColourCountReadsTheColoursPresent) {
  Bytes file = zhs_file(record(kZhsStitch, 1, 1), {0x010203});
  // 0x2C is where zhs_file puts the colour count.
  file[0x2C] = 0xFF;  // claims 255 colours; the block holds one and its text
  const Pattern pattern = read_zhs(file);
  EXPECT_FALSE(pattern.threadlist.empty());
  // Each colour takes three bytes, so no more colours can be read than the bytes after the header
  // divided by three.
  EXPECT_LE(pattern.threadlist.size(), (file.size() - 0x2C) / 3);
}

// A file of the longest stitches, under the input size limit, carries x past 2^31.
TEST(ZhsReader, SumsPositionsBeyondThe32BitRange) {
  constexpr int kLongest = 127;
  const std::size_t count = testing::moves_past_32_bits(kLongest);
  Bytes data = testing::repeated({}, record(kZhsStitch, kLongest, 0), count);
  // A lone end byte without its two data bytes still closes the data.
  data.push_back(kZhsEnd);
  const Pattern pattern = read_zhs(zhs_file(data));
  // count stitches plus the END the reader appends. The last x is count times 127.
  ASSERT_EQ(pattern.stitches.size(), count + 1);
  EXPECT_EQ(pattern.stitches.back().x, static_cast<double>(count) * kLongest);
  EXPECT_EQ(pattern.stitches.back().y, 0);
}

// Every prefix in the header, the thread block and the start and end of the stitch data, and a
// spread of the prefixes between: each reads as the records before the cut, or is refused.
TEST(ZhsReader, ATruncatedFileGivesTheRecordsBeforeTheCut) {
  const Bytes file = sample_bytes("ZHS", "Cake 3.zhs");
  // The stitch data offset, read low byte first from 0x0F and 0x10.
  const std::size_t stitch_offset = file[0x0F] | file[0x10] << 8;
  const std::vector<Point> whole = records_of(read_zhs(file));
  std::size_t partial = 0;
  for (std::size_t size = 0; size < file.size(); ++size) {
    // Every size up to 3000 bytes past the start of the stitch data and within the last 300 bytes
    // is tried; between them, only sizes divisible by 97 are.
    const bool near_an_edge = size < stitch_offset + 3000 || size + 300 > file.size();
    if (!near_an_edge && size % 97 != 0) continue;
    SCOPED_TRACE(size);
    Pattern pattern;
    try {
      pattern = read_zhs(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size)));
    } catch (const DesignReadError&) {
      // Only a cut before the stitch data may be refused. Once the records begin, a shorter file
      // must still read.
      ASSERT_LT(size, stitch_offset);
      continue;
    }
    std::vector<Point> read = records_before_end(pattern);
    ASSERT_LE(read.size(), whole.size());
    // What a cut file yields must be a prefix of the whole file's records.
    ASSERT_TRUE(std::equal(read.begin(), read.end(), whole.begin()));
    ++partial;
  }
  EXPECT_GT(partial, 0u);
}

TEST(ZhsSamples, CakeHasItsHeadersCountsAndThreads) {
  const Bytes file = sample_bytes("ZHS", "Cake 3.zhs");
  const Pattern pattern = read_zhs(file);
  // The header's 24-bit stitch count at 0x0B, read low byte first, must equal the number of STITCH
  // commands decoded.
  const std::uint32_t stitches = file[0x0B] | file[0x0C] << 8 | file[0x0D] << 16;
  EXPECT_EQ(count_commands(pattern, STITCH), stitches);
  ASSERT_EQ(pattern.threadlist.size(), 18u);
  EXPECT_EQ(pattern.threadlist[0].color, 0xE5E5E5u);
  // Header extents, y up: max x, min x at 0x1C, max y, min y at 0x22.
  auto s16 = [&](std::size_t at) {
    return static_cast<std::int16_t>(file[at] | file[at + 1] << 8);
  };
  const Bounds bounds = pattern_bounds(pattern);
  EXPECT_EQ(bounds.max_x, s16(0x1C));
  EXPECT_EQ(bounds.min_x, s16(0x1E));
  // y is negated because the file's y grows upward, so the header's largest y becomes the
  // pattern's min_y.
  EXPECT_EQ(bounds.min_y, -s16(0x22));
  EXPECT_EQ(bounds.max_y, -s16(0x24));
}

}  // namespace
}  // namespace embroidery
