/*
 * Tests the HUS and VIP readers against files built in memory, then against sample files. header()
 * lays down the 42-byte header. hus_file or vip_file appends that format's colour table (palette
 * indices for HUS; chained RGB bytes, one value per colour and a UTF-16 name for VIP). add_streams
 * then appends the compressed command, x and y streams and records their offsets in the header.
 * The tests check how records decode, how colours resolve, that malformed or truncated files are
 * refused or cut short, and that samples agree with their headers and with each other.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/format_table.h"
#include "platform/embroidery/palettes.h"
#include "tests/platform/embroidery/hus_stream_writer.h"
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
using testing::sample_names;

// One record as its streams hold it: add_streams splits the command, dx and dy bytes into three
// separate streams, so the three always have equal length.
struct RawRecord {
  std::uint8_t command;
  std::int8_t dx;
  std::int8_t dy;  // y up, as stored
};

// The command bytes these tests write; other values, such as 0x82 and 0x12 below, serve as unknown
// commands.
constexpr std::uint8_t kHusStitch = 0x80, kHusJump = 0x81, kHusChange = 0x84, kHusTrim = 0x88,
                       kHusEnd = 0x90;

// Little-endian and in place: it never grows the vector, so `at + 1` must already lie inside it.
void put_u16(Bytes& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void append_u32(Bytes& bytes, std::uint32_t value) {
  // Grows by four first, so that put_u32 overwrites the new tail rather than writing past the end.
  bytes.resize(bytes.size() + 4);
  put_u32(bytes, bytes.size() - 4, value);
}

// The 42-byte header with the record and colour counts; offsets are filled in by add_streams.
Bytes header(std::uint16_t magic, std::size_t records, std::size_t colors) {
  // Zero-filled, so the extents at 0x0C..0x13 stay 0, and the stream offsets at 0x14, 0x18 and
  // 0x1C stay 0 until add_streams writes them.
  Bytes bytes(0x2A, 0);
  put_u16(bytes, 0, 0xFC5D);
  // The magic at offset 2 tells the formats apart: hus_file passes 0x00C8 and vip_file 0x0190, and
  // RefusesFilesThatAreNotHus relies on read_hus refusing the second.
  put_u16(bytes, 2, magic);
  put_u32(bytes, 4, static_cast<std::uint32_t>(records));
  put_u32(bytes, 8, static_cast<std::uint32_t>(colors));
  return bytes;
}

// Must run last: each offset is the file's size at the moment its stream is appended, so the
// colour table and name have to be in place already. Worked: a HUS file with one colour is 0x2C
// bytes long, so the command stream's offset is 0x2C.
void add_streams(Bytes& file, const std::vector<RawRecord>& records) {
  Bytes commands, xs, ys;
  for (const RawRecord& record : records) {
    commands.push_back(record.command);
    // dx and dy go in as their two's-complement bytes, so -128 is stored as 0x80 and 127 as 0x7F.
    xs.push_back(static_cast<std::uint8_t>(record.dx));
    ys.push_back(static_cast<std::uint8_t>(record.dy));
  }
  // Commands, x and y in that order, giving offsets that rise from field 0x14 to 0x1C; each stream
  // is compressed on its own by compress_hus_stream.
  for (std::size_t stream = 0; stream < 3; ++stream) {
    put_u32(file, 0x14 + 4 * stream, static_cast<std::uint32_t>(file.size()));
    const Bytes compressed = testing::compress_hus_stream(stream == 0   ? commands
                                                          : stream == 1 ? xs
                                                                        : ys);
    file.insert(file.end(), compressed.begin(), compressed.end());
  }
}

// HUS colours follow the header directly as 16-bit little-endian palette indices; an empty list
// writes none and a colour count of 0.
Bytes hus_file(const std::vector<RawRecord>& records,
               const std::vector<std::uint16_t>& colors = {0}) {
  Bytes file = header(0x00C8, records.size(), colors.size());
  for (const std::uint16_t color : colors) {
    file.push_back(static_cast<std::uint8_t>(color));
    file.push_back(static_cast<std::uint8_t>(color >> 8));
  }
  add_streams(file, records);
  return file;
}

// The first eight bytes of the colour key: enough for two colours.
constexpr std::uint8_t kKeyStart[] = {0x2E, 0x82, 0xE4, 0x6F, 0x38, 0xA9, 0xDC, 0xC6};

Bytes vip_file(const std::vector<RawRecord>& records, const std::vector<std::uint32_t>& colors,
               const std::u16string& name) {
  Bytes file = header(0x0190, records.size(), colors.size());
  // Offset of the name-length field: 0x2A header bytes, this 4-byte field, then 8 bytes per colour
  // (4 stored colour bytes and one 4-byte value). With two colours it is 0x2E + 16 = 0x3E.
  append_u32(file, static_cast<std::uint32_t>(0x2E + 8 * colors.size()));
  // The running value chains across colour boundaries: each stored byte is its plain byte XOR the
  // key byte XOR the previously stored byte, starting from 0.
  std::uint8_t previous = 0;
  for (std::size_t color = 0; color < colors.size(); ++color) {
    // Red, green, blue, then a zero byte.
    const std::uint8_t plain[] = {static_cast<std::uint8_t>(colors[color] >> 16),
                                  static_cast<std::uint8_t>(colors[color] >> 8),
                                  static_cast<std::uint8_t>(colors[color]), 0};
    for (int byte = 0; byte < 4; ++byte) {
      // kKeyStart holds eight bytes, so 4 * color + byte stays inside it only for the first two
      // colours.
      previous = plain[byte] ^ kKeyStart[4 * color + byte] ^ previous;
      file.push_back(previous);
    }
  }
  // A 32-bit 1 for each colour, filling the space between the colour bytes and the name length.
  for (std::size_t color = 0; color < colors.size(); ++color) append_u32(file, 1);
  append_u32(file, static_cast<std::uint32_t>(name.size() + 1));
  // Each unit is written little-endian; appending u'\0' writes the terminator that the length
  // counted.
  for (const char16_t unit : name + u'\0') {
    file.push_back(static_cast<std::uint8_t>(unit));
    file.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  add_streams(file, records);
  return file;
}

// --- records -----------------------------------------------------------------------------------

TEST(HusReader, DecodesEachRecordKind) {
  struct Case {
    const char* name;
    std::vector<RawRecord> records;
    std::vector<Point> expected;  // without the END the reader appends
  };
  // Expected points are running sums in the model's y-down space. For "largest moves": x is -128 +
  // 127 = -1, and y is -127, then -127 + 128 = 1. For "trim with a move", the move becomes a jump
  // to (2 + 10, -2 + 10) = (12, 8) and the trim sits there, just as a change with a move gives a
  // jump and then the change.
  const Case cases[] = {
      {"stitch, y up in the file", {{kHusStitch, 5, 3}, {kHusEnd, 0, 0}}, {{5, -3, STITCH}}},
      {"largest moves",
       {{kHusStitch, -128, 127}, {kHusStitch, 127, -128}, {kHusEnd, 0, 0}},
       {{-128, -127, STITCH}, {-1, 1, STITCH}}},
      {"jump", {{kHusJump, -10, -20}, {kHusEnd, 0, 0}}, {{-10, 20, JUMP}}},
      {"colour change in place",
       {{kHusStitch, 1, 0}, {kHusChange, 0, 0}, {kHusEnd, 0, 0}},
       {{1, 0, STITCH}, {1, 0, COLOR_CHANGE}}},
      {"colour change with a move",
       {{kHusChange, 3, 4}, {kHusStitch, 1, 1}, {kHusEnd, 0, 0}},
       {{3, -4, JUMP}, {3, -4, COLOR_CHANGE}, {4, -5, STITCH}}},
      {"trim with a move",
       {{kHusStitch, 2, 2}, {kHusTrim, 10, -10}, {kHusEnd, 0, 0}},
       {{2, -2, STITCH}, {12, 8, JUMP}, {12, 8, TRIM}}},
      {"nothing after the end record",
       {{kHusStitch, 1, 1}, {kHusEnd, 0, 0}, {kHusStitch, 9, 9}},
       {{1, -1, STITCH}}},
      {"no end record",
       {{kHusStitch, 1, 1}, {kHusStitch, 1, 1}},
       {{1, -1, STITCH}, {2, -2, STITCH}}},
      {"an unknown command stops reading",
       {{kHusStitch, 1, 1}, {0x82, 5, 5}, {kHusStitch, 1, 1}},
       {{1, -1, STITCH}}},
  };
  // SCOPED_TRACE attaches the case name to any failure inside this iteration.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // records_before_end leaves out the END that every read appends.
    EXPECT_EQ(records_before_end(read_hus(hus_file(c.records))), c.expected);
  }
}

TEST(HusReader, ColoursComeFromTheHusPalette) {
  // Index 29 + 11 is meant to lie past the palette and wrap to entry 11, as the last expectation
  // checks.
  const Pattern pattern =
      read_hus(hus_file({{kHusStitch, 1, 1}, {kHusEnd, 0, 0}}, {3, 12, 19, 29 + 11}));
  const auto& palette = hus_thread_palette();
  ASSERT_EQ(pattern.threadlist.size(), 4u);
  EXPECT_EQ(pattern.threadlist[0].color, 0xFF0000u);
  EXPECT_EQ(pattern.threadlist[0].description, "Red");
  EXPECT_EQ(pattern.threadlist[1].description, "White");
  EXPECT_EQ(pattern.threadlist[2].description, "Dark Yellow");
  EXPECT_EQ(pattern.threadlist[2].catalog_number, "019");
  EXPECT_EQ(pattern.threadlist[3].color, palette[11].color);  // past the palette: wraps
}

TEST(VipReader, DecodesTheObfuscatedColoursAndTheName) {
  // The second colour's stored bytes chain onto the last stored byte of the first, so reading it
  // back checks that the reader carries the chain across colours.
  const Bytes file =
      vip_file({{kHusStitch, 1, 1}, {kHusChange, 0, 0}, {kHusStitch, 1, 1}, {kHusEnd, 0, 0}},
               {0x123456, 0xE3311F}, u"Rose\u00e9");
  // The note's worked example: 12 34 56 as first colour is stored as 3C 8A 38 57.
  EXPECT_EQ(Bytes(file.begin() + 0x2E, file.begin() + 0x32), (Bytes{0x3C, 0x8A, 0x38, 0x57}));
  const Pattern pattern = read_vip(file);
  ASSERT_EQ(pattern.threadlist.size(), 2u);
  EXPECT_EQ(pattern.threadlist[0].color, 0x123456u);
  EXPECT_EQ(pattern.threadlist[1].color, 0xE3311Fu);
  // The UTF-16 name comes back as UTF-8: U+00E9 becomes the two bytes C3 A9.
  EXPECT_EQ(pattern.metadata.at("name"), "Rose\xc3\xa9");
  EXPECT_EQ(records_before_end(pattern),
            (std::vector<Point>{{1, -1, STITCH}, {1, -1, COLOR_CHANGE}, {2, -2, STITCH}}));
}

// The key covers 100 colours; blocks past them get no thread rather than a made-up colour.
TEST(VipReader, ColoursBeyondTheKeyGetNoThread) {
  constexpr std::size_t kColors = 101;
  // Two records and 101 colours, built by hand because vip_file's key covers only two colours.
  Bytes file = header(0x0190, 2, kColors);
  append_u32(file, static_cast<std::uint32_t>(0x2E + 8 * kColors));
  // All-zero colour bytes and values, 8 per colour, 808 bytes in all.
  file.resize(file.size() + 8 * kColors, 0);
  // Name length 1, just the terminator, whose two zero bytes follow.
  append_u32(file, 1);
  file.insert(file.end(), {0, 0});
  add_streams(file, {{kHusStitch, 1, 1}, {kHusEnd, 0, 0}});
  const Pattern pattern = read_vip(file);
  // Blocks past the 100th get no thread, so the list stops at 100 rather than 101.
  EXPECT_EQ(pattern.threadlist.size(), 100u);
  EXPECT_EQ(records_before_end(pattern), (std::vector<Point>{{1, -1, STITCH}}));
}

// --- files that are not HUS or VIP, damaged and hostile ones -----------------------------------

TEST(HusReader, RefusesFilesThatAreNotHus) {
  const Bytes hus = hus_file({{kHusStitch, 1, 1}, {kHusEnd, 0, 0}});
  const Bytes vip = vip_file({{kHusStitch, 1, 1}, {kHusEnd, 0, 0}}, {0}, u"");
  Bytes unordered = hus;
  // The command stream's offset is larger than 0x2A, so a dx offset of 0x2A puts the streams out
  // of order.
  put_u32(unordered, 0x18, 0x2A);  // the dx stream before the command stream
  Bytes colors_over_streams = hus;
  // 0x10000000 two-byte indices would reach far past the offset of the first stream.
  put_u32(colors_over_streams, 0x08, 0x10000000);
  Bytes colors_past_the_file = hus;  // with offsets that leave room for them
  // Every offset is set to its largest value so the streams cannot fail first; only the file's end
  // limits the colour list.
  put_u32(colors_past_the_file, 0x08, 0x7FFFFFFF);
  for (const std::size_t field : {0x14, 0x18, 0x1C})
    put_u32(colors_past_the_file, field, 0xFFFFFFFF);
  Bytes garbage_streams = hus;
  // 0x2C is the header plus the one default colour, so every byte from the first stream onward
  // becomes 0xFF.
  std::fill(garbage_streams.begin() + 0x2C, garbage_streams.end(), 0xFF);
  // An unknown command as the very first record is refused, while one after a known record only
  // stops reading, as the last DecodesEachRecordKind case shows.
  Bytes unknown_first = hus_file({{0x12, 1, 1}, {kHusEnd, 0, 0}});
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Case cases[] = {
      {"empty file", {}},
      {"shorter than the header", Bytes(hus.begin(), hus.begin() + 41)},
      {"a VIP file", vip},
      {"text", Bytes(100, 'a')},
      {"stream offsets out of order", unordered},
      {"a colour list running into the streams", colors_over_streams},
      {"a colour list running past the end of the file", colors_past_the_file},
      {"streams that do not decode", garbage_streams},
      {"an unknown first command", unknown_first},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(read_hus(c.bytes), DesignReadError);
  }
  // The HUS magic also makes read_vip refuse the file.
  EXPECT_THROW(read_vip(hus), DesignReadError);
}

// A header may claim any count; the reader decodes no more than the streams hold, and each
// stream no more than it could expand to.
TEST(HusReader, AHugeRecordCountReadsWhatTheStreamsHold) {
  // Two stitches and no END record; the expected list shows that the reader stops where the
  // streams end, whatever the count says.
  Bytes file = hus_file({{kHusStitch, 1, 1}, {kHusStitch, 2, 2}});
  put_u32(file, 0x04, 0xFFFFFFFF);
  EXPECT_EQ(records_before_end(read_hus(file)),
            (std::vector<Point>{{1, -1, STITCH}, {3, -3, STITCH}}));
}

// Streams of the longest stitches compress to little; the records they hold carry x past 2^31.
TEST(HusReader, SumsPositionsBeyondThe32BitRange) {
  constexpr int kLongest = 127;
  const std::size_t count = testing::moves_past_32_bits(kLongest);
  Bytes file;
  {
    // Each x byte repeats the one before, so compress_hus_stream turns the x stream into runs of
    // matches. The enclosing block frees this vector before the read.
    std::vector<RawRecord> records(count, {kHusStitch, kLongest, 0});
    records.push_back({kHusEnd, 0, 0});
    file = hus_file(records);
  }
  const Pattern pattern = read_hus(file);
  // One point per record, plus the END.
  ASSERT_EQ(pattern.stitches.size(), count + 1);
  // The count times 127 is compared as a double, which holds such a product exactly.
  EXPECT_EQ(pattern.stitches.back().x, static_cast<double>(count) * kLongest);
  EXPECT_EQ(pattern.stitches.back().y, 0);
}

TEST(HusReader, AnEmptyDesignHasNoStitches) {
  // No records and no colours: each stream holds only its end token.
  const Pattern pattern = read_hus(hus_file({}, {}));
  ASSERT_EQ(pattern.stitches.size(), 1u);
  EXPECT_EQ(pattern.stitches[0].command, END);
}

TEST(HusReader, HufFilesAreReadAsHusAfterCheckingTheMagic) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("hus_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  auto write = [&](const std::string& name, const Bytes& bytes) {
    std::ofstream out(folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return (folder / name).string();
  };
  // The extension is upper case here and lower case for the VIP file; both names must still be
  // taken as HUF.
  const std::string hus = write("design.HUF", hus_file({{kHusStitch, 4, 4}, {kHusEnd, 0, 0}}));
  const std::string vip =
      write("other.huf", vip_file({{kHusStitch, 4, 4}, {kHusEnd, 0, 0}}, {0}, u""));
  const Pattern pattern = read_any(hus);
  EXPECT_EQ(pattern.metadata.at("format"), "HUS");
  EXPECT_EQ(records_before_end(pattern), (std::vector<Point>{{4, -4, STITCH}}));
  // A .huf file holding the VIP magic is refused rather than read as VIP.
  EXPECT_THROW(read_any(vip), DesignReadError);
  std::filesystem::remove_all(folder);
}

// Every prefix of a real file reads as the records its streams still hold whole, or fails as a
// file that is not HUS or VIP; nothing is made up from the missing bytes.
TEST(HusReader, ATruncatedFileGivesTheRecordsBeforeTheCut) {
  const std::pair<const char*, const char*> files[] = {{"HUS", "heart-with-leaves.hus"},
                                                       {"VIP", "random1-premier.vip"}};
  for (const auto& [format, name] : files) {
    const Bytes file = sample_bytes(format, name);
    const std::vector<Point> whole = records_of(read_bytes_as(format, file));
    std::size_t partial = 0;
    // Every length from 0 up to one byte short of the whole file.
    for (std::size_t size = 0; size < file.size(); ++size) {
      SCOPED_TRACE(std::string(name) + " cut at " + std::to_string(size));
      Pattern pattern;
      try {
        pattern = read_bytes_as(
            format, Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size)));
      } catch (const DesignReadError&) {
        continue;
      }
      std::vector<Point> read = records_of(pattern);
      ASSERT_EQ(read.back().command, END);
      read.pop_back();
      ASSERT_LE(read.size(), whole.size());
      // The records read must be a prefix of the whole file's records.
      ASSERT_TRUE(std::equal(read.begin(), read.end(), whole.begin()));
      ++partial;
    }
    // At least one cut must read, so a reader that refused every prefix could not pass.
    EXPECT_GT(partial, 0u) << name;
  }
}

// --- the real files ----------------------------------------------------------------------------

// The header's extents (y up) are those of the running sums of all records.
TEST(HusVipSamples, ReachTheExtentsTheirHeadersGive) {
  for (const std::string format : {"HUS", "VIP"}) {
    for (const std::string& name : sample_names(format)) {
      SCOPED_TRACE(name);
      const Bytes file = sample_bytes(format, name);
      // Signed 16-bit little-endian value at the given offset.
      auto s16 = [&](std::size_t at) {
        return static_cast<std::int16_t>(file[at] | file[at + 1] << 8);
      };
      const Bounds bounds = pattern_bounds(read_bytes_as(format, file));
      EXPECT_EQ(bounds.max_x, s16(0x0C));
      // The header stores y up, so its largest y (at 0x0E), negated, is the model's smallest y,
      // and its smallest y (at 0x12) gives the model's largest.
      EXPECT_EQ(bounds.min_y, -s16(0x0E));
      EXPECT_EQ(bounds.min_x, s16(0x10));
      EXPECT_EQ(bounds.max_y, -s16(0x12));
    }
  }
}

// One program saved the same design in both formats: the records must be the same.
TEST(HusVipSamples, HusAndVipOfOneProducerSewTheSame) {
  for (const std::string name : {"heart-with-leaves", "random1-premier"}) {
    SCOPED_TRACE(name);
    const Pattern hus = read_hus(sample_bytes("HUS", name + ".hus"));
    const Pattern vip = read_vip(sample_bytes("VIP", name + ".vip"));
    EXPECT_EQ(records_of(hus), records_of(vip));
    EXPECT_EQ(hus.threadlist.size(), vip.threadlist.size());
  }
}

TEST(HusVipSamples, ColoursAndNamesAreRead) {
  const Pattern hus = read_hus(sample_bytes("HUS", "heart-with-leaves.hus"));
  ASSERT_EQ(hus.threadlist.size(), 2u);
  EXPECT_EQ(hus.threadlist[0].description, "Brown");
  EXPECT_EQ(hus.threadlist[1].description, "Green");
  // The HUS name here holds only eight characters, while VIP keeps the full name.
  EXPECT_EQ(hus.metadata.at("name"), "heart-wi");
  const Pattern vip = read_vip(sample_bytes("VIP", "heart-with-leaves.vip"));
  EXPECT_EQ(vip.metadata.at("name"), "heart-with-leaves");
  for (const std::string& name : sample_names("VIP")) {
    SCOPED_TRACE(name);
    const Pattern pattern = read_vip(sample_bytes("VIP", name));
    // Each colour change opens one more block, so every VIP sample has one thread per block.
    EXPECT_EQ(pattern.threadlist.size(), count_color_changes(pattern) + 1);
  }
}

}  // namespace
}  // namespace embroidery
