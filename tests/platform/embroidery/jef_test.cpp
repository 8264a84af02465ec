/*
 * Tests the JEF codec, using a header parser and a minimal file builder written separately from
 * the reader and writer under test. Palette tests pin the 79-entry thread catalogue and its
 * nearest-colour lookup. Sample tests compare decoded stitches with the header's counts, extents
 * and colour indices, and round-trip samples through the writer. Writer tests check centring, hoop
 * choice, move splitting, trims, stops and colour indices down to the byte. Reader tests check
 * that bad headers are refused and that damaged stitch data ends reading without error.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>

#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/byte_writer.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/jef_codec.h"
#include "platform/embroidery/format_table.h"
#include "platform/embroidery/palettes.h"
#include "tests/platform/embroidery/sample_files.h"
#include "tests/platform/embroidery/stitch_views.h"

namespace embroidery {
namespace {

using testing::sample_paths;
using testing::sewn;

namespace fs = std::filesystem;

// The header fields of a JEF file, read independently of the reader under test.
struct JefHeader {
  // stitch_offset is where the stitch bytes start; points counts two-byte units of stitch data, as
  // points_of defines them.
  std::uint32_t stitch_offset, flags, colors, points, hoop;
  std::string timestamp;
  // Extents as distances from the origin, y up.
  std::int32_t left, top, right, bottom;
  // Four groups of four margins, one group per hoop as the writer tests read them.
  std::array<std::array<std::int32_t, 4>, 4> margins;
  std::vector<std::uint32_t> color_indices, thread_types;
};

// Reads the fields in file order with ByteCursor. A read past the end turns cursor.ok() false
// rather than throwing, which the loops and the final check rely on.
JefHeader parse_header(const std::vector<std::uint8_t>& bytes) {
  ByteCursor cursor(bytes);
  JefHeader header;
  header.stitch_offset = cursor.u32le();
  header.flags = cursor.u32le();
  // A 14-character timestamp and two skipped bytes put the colour count at offset 24.
  header.timestamp = cursor.text(14);
  cursor.skip(2);
  header.colors = cursor.u32le();
  header.points = cursor.u32le();
  header.hoop = cursor.u32le();
  header.left = cursor.s32le();
  header.top = cursor.s32le();
  header.right = cursor.s32le();
  header.bottom = cursor.s32le();
  for (auto& group : header.margins) {
    for (auto& margin : group) margin = cursor.s32le();
  }
  // The loop also stops once the cursor fails, so a huge colour count ends at the end of the
  // bytes.
  for (std::uint32_t i = 0; i < header.colors && cursor.ok(); ++i) {
    header.color_indices.push_back(cursor.u32le());
  }
  for (std::uint32_t i = 0; i < header.colors && cursor.ok(); ++i) {
    header.thread_types.push_back(cursor.u32le());
  }
  // Fails the calling test if the tables ran past the end.
  EXPECT_TRUE(cursor.ok());
  return header;
}

// Point count as the header defines it: 1 per stitch and end, 2 per four-byte command.
std::uint32_t points_of(const Pattern& pattern) {
  std::uint32_t points = 0;
  for (const Stitch& stitch : pattern.stitches) {
    // Worked: a stitch, a change and the end give 1 + 2 + 1 = 4 points; every command other than
    // STITCH or END counts two.
    points += (stitch.command == STITCH || stitch.command == END) ? 1 : 2;
  }
  return points;
}

// A minimal JEF file around the given stitch bytes, with the given colour indices.
std::vector<std::uint8_t> jef_file(const std::vector<std::uint8_t>& stitches,
                                   const std::vector<std::uint32_t>& colors = {1}) {
  ByteWriter out;
  // The offset is derived from the colour count, so the tables and the stitch data meet without a
  // gap.
  out.u32le(static_cast<std::uint32_t>(jef::stitch_offset_for(colors.size())));
  out.u32le(0x14);
  out.text("20240101120000");
  out.fill(0, 2);
  out.u32le(static_cast<std::uint32_t>(colors.size()));
  // Pads to the fixed header size, so that the colour indices, followed by one thread type per
  // colour, start right after it.
  out.fill(0, jef::kHeaderSize - out.size());
  for (const std::uint32_t color : colors) out.u32le(color);
  for (std::size_t i = 0; i < colors.size(); ++i) out.u32le(jef::kThreadType);
  out.append(stitches);
  return out.take();
}

// The box of the sewn stitches alone.
Bounds sewn_box(const Pattern& pattern) {
  Pattern stitches_only;
  // Only sewn stitches, so jumps and other records outside them do not widen the box.
  stitches_only.stitches = sewn(pattern);
  return pattern_bounds(stitches_only);
}

std::vector<std::uint8_t> write_with_fixed_time(const Pattern& pattern,
                                                jef::WriteOptions options = {}) {
  // A fixed timestamp keeps the written bytes identical from run to run.
  options.timestamp = "20240102030405";
  return jef::write(pattern, options);
}

TEST(JefPalette, HasTheEmptySlotAndSeventyEightJanomeThreads) {
  const auto& palette = jef_thread_catalog();
  ASSERT_EQ(palette.size(), 79u);
  // Entry 0 is the empty slot; entries 1..78 are threads.
  EXPECT_TRUE(palette[0].is_empty());
  struct Entry {
    std::size_t index;
    std::uint32_t color;
    const char* name;
    const char* number;
  };
  // Ends of the table and entries whose catalogue numbers break the numeric order.
  for (const Entry& entry :
       {Entry{1, 0x000000, "Black", "002"}, Entry{2, 0xFFFFFF, "White", "001"},
        Entry{13, 0xE4C35D, "Gold", "003"}, Entry{41, 0x540571, "Royal Purple", "243"},
        Entry{74, 0xF0331F, "Vermilion", "202"}, Entry{78, 0xE3AC81, "Bamboo", "224"}}) {
    SCOPED_TRACE(entry.index);
    EXPECT_EQ(palette[entry.index].color, entry.color);
    EXPECT_EQ(palette[entry.index].description, entry.name);
    EXPECT_EQ(palette[entry.index].catalog_number, entry.number);
  }
  std::set<std::string> numbers;
  // Starting at 1 skips the empty slot.
  for (std::size_t index = 1; index < palette.size(); ++index) {
    EXPECT_TRUE(palette[index].color.has_value()) << index;
    EXPECT_EQ(palette[index].catalog_number.size(), 3u) << index;
    numbers.insert(palette[index].catalog_number);
  }
  // The set keeps each number once, so 78 entries means no two threads share a catalogue number.
  EXPECT_EQ(numbers.size(), 78u);  // every catalogue number once
}

TEST(JefPalette, NearestColourPicksTheEntriesRealFilesStore) {
  const auto& palette = jef_thread_catalog();
  // One producer stored its threads 57 00 97 and FF 39 32 as these entries.
  EXPECT_EQ(PatternThread{0x570097}.nearest_color_index(palette), 41u);
  EXPECT_EQ(PatternThread{0xFF3932}.nearest_color_index(palette), 74u);
  for (std::size_t index = 1; index < palette.size(); ++index) {
    // Each palette colour must find its own entry.
    EXPECT_EQ(palette[index].nearest_color_index(palette), index);
  }
}

TEST(JefSamples, ReadWithHeaderCountsExtentsAndColoursAgreeing) {
  const auto& palette = jef_thread_catalog();
  for (const fs::path& path : sample_paths("JEF")) {
    SCOPED_TRACE(path.filename().string());
    const std::vector<std::uint8_t> bytes = read_file_bytes(path.string());
    const Pattern pattern = read_jef(bytes);
    const JefHeader header = parse_header(bytes);
    ASSERT_EQ(pattern.stitches.back().command, END);
    EXPECT_GT(count_commands(pattern, STITCH), 20u);
    // One block per change, plus the first.
    EXPECT_EQ(count_color_changes(pattern) + 1, header.colors);
    EXPECT_EQ(points_of(pattern), header.points);
    // Extents measure the sewn stitches (one producer leaves out jumps beyond them).
    const Bounds bounds = sewn_box(pattern);
    // The header stores left and top as positive distances, so they equal the negated minimums.
    EXPECT_EQ(-bounds.min_x, header.left);
    EXPECT_EQ(-bounds.min_y, header.top);
    EXPECT_EQ(bounds.max_x, header.right);
    EXPECT_EQ(bounds.max_y, header.bottom);
    ASSERT_EQ(pattern.threadlist.size(), header.colors);
    for (std::size_t block = 0; block < header.colors; ++block) {
      // at() throws for an index the palette lacks.
      EXPECT_EQ(pattern.threadlist[block].color, palette.at(header.color_indices[block]).color);
    }
  }
}

TEST(JefSamples, JanomeRandom1OpensWithAChangeBeforeAnyStitch) {
  const Pattern pattern =
      read_jef(read_file_bytes((fs::path(SAMPLES_DIR) / "JEF" / "random1-janome.jef").string()));
  EXPECT_EQ(count_commands(pattern, STITCH), 27u);
  EXPECT_EQ(count_color_changes(pattern), 9u);
  const auto first_change = std::find_if(pattern.stitches.begin(), pattern.stitches.end(),
                                         [](const Stitch& s) { return s.command == COLOR_CHANGE; });
  const auto first_stitch = std::find_if(pattern.stitches.begin(), pattern.stitches.end(),
                                         [](const Stitch& s) { return s.command == STITCH; });
  EXPECT_LT(first_change, first_stitch);  // so only 8 changes fall between sewn stitches
}

TEST(JefSamples, ZeroLengthJumpsAfterSewingAreTrims) {
  // The common-style files mark every trimmed move with one zero-length jump.
  const Pattern pattern =
      read_jef(read_file_bytes((fs::path(SAMPLES_DIR) / "JEF" / "fat-cat.jef").string()));
  // The default read finds 13 trims in this sample.
  EXPECT_EQ(count_commands(pattern, TRIM), 13u);
  const Pattern untrimmed =
      jef::read(read_file_bytes((fs::path(SAMPLES_DIR) / "JEF" / "fat-cat.jef").string()),
                jef::ReadOptions{.zero_jump_marks_trim = false});
  EXPECT_EQ(count_commands(untrimmed, TRIM), 0u);
  // With the option off, each of those 13 stays the jump it was, and no trim appears.
  EXPECT_EQ(count_commands(untrimmed, JUMP), count_commands(pattern, JUMP) + 13u);
}

TEST(JefSamples, RoundTripKeepsPositionsChangesAndNearestPaletteColours) {
  const auto& palette = jef_thread_catalog();
  for (const std::string format : {"JEF", "VP3"}) {
    for (const fs::path& path : sample_paths(format)) {
      SCOPED_TRACE(path.filename().string());
      // VP3 samples are written as JEF too, so designs from another format are covered.
      const Pattern source = read_bytes_as(format, read_file_bytes(path.string()));
      const std::vector<std::uint8_t> bytes = write_jef(source);
      const Pattern copy = read_jef(bytes);
      const auto expected = sewn(source);
      const auto actual = sewn(copy);
      ASSERT_EQ(actual.size(), expected.size());
      // The whole design moves so that the centre of its stitches is the origin.
      const Bounds box = sewn_box(source);
      // The shift is the rounded midpoint of the sewn box. Worked: a box from -100 to 310 gives
      // 105.
      const double shift_x = std::round((box.min_x + box.max_x) / 2);
      const double shift_y = std::round((box.min_y + box.max_y) / 2);
      for (std::size_t i = 0; i < expected.size(); ++i) {
        // Each written position is the source position moved by the shift, then rounded.
        ASSERT_EQ(actual[i].x, std::round(expected[i].x - shift_x)) << i;
        ASSERT_EQ(actual[i].y, std::round(expected[i].y - shift_y)) << i;
      }
      const Bounds written = sewn_box(copy);
      const JefHeader header = parse_header(bytes);
      EXPECT_EQ(header.left, -written.min_x);
      EXPECT_EQ(header.top, -written.min_y);
      EXPECT_EQ(header.right, written.max_x);
      EXPECT_EQ(header.bottom, written.max_y);
      // Rounding can leave one side one unit larger than the other.
      EXPECT_LE(std::abs(header.left - header.right), 1);
      EXPECT_LE(std::abs(header.top - header.bottom), 1);
      const auto source_blocks = split_by_thread(source);
      const auto copy_blocks = split_by_thread(copy);
      // Blocks that sew nothing before the first stitch are not written.
      std::size_t skipped = 0;
      // Counts the leading blocks that sew nothing; a Pattern is built from each block's stitch
      // range so that sewn can filter it.
      while (skipped < source_blocks.size() &&
             sewn(Pattern{{source_blocks[skipped].stitches.begin(),
                           source_blocks[skipped].stitches.end()}})
                 .empty()) {
        ++skipped;
      }
      // Those leading blocks are dropped, and every block after them is written.
      ASSERT_EQ(copy_blocks.size() + skipped, source_blocks.size());
      for (std::size_t block = 0; block < copy_blocks.size(); ++block) {
        const PatternThread* original = source_blocks[block + skipped].thread;
        ASSERT_NE(original, nullptr);
        ASSERT_NE(copy_blocks[block].thread, nullptr);
        // The written colour is the palette entry nearest the source thread, not the source colour
        // itself.
        const auto nearest = original->nearest_color_index(palette);
        EXPECT_EQ(copy_blocks[block].thread->color, palette.at(nearest.value()).color) << block;
      }
    }
  }
}

TEST(JefWriter, HeaderFieldsDescribeTheWrittenDesign) {
  Pattern pattern;
  pattern.add(-100, -200, JUMP);  // y down: 200 above the origin
  pattern.add(-100, -200);
  pattern.add(300, 150);  // 400 across: split into moves of at most 127
  pattern.add(300, 150, COLOR_CHANGE);
  pattern.add(310, 160);
  // 0xFF3932 and 0x570097 map to entries 74 and 41, as JefPalette checks.
  pattern.threadlist = {PatternThread{0xFF3932}, PatternThread{0x570097}};
  const std::vector<std::uint8_t> bytes = write_with_fixed_time(pattern);
  const JefHeader header = parse_header(bytes);
  // 116 plus 8 bytes per colour: one colour index and one thread type each.
  EXPECT_EQ(header.stitch_offset, 116u + 8 * 2);
  EXPECT_EQ(header.flags, 0x14u);
  EXPECT_EQ(header.timestamp, "20240102030405");
  EXPECT_EQ(header.colors, 2u);
  EXPECT_EQ(header.color_indices, (std::vector<std::uint32_t>{74, 41}));
  // Every thread is written with thread type 13.
  EXPECT_EQ(header.thread_types, (std::vector<std::uint32_t>{13, 13}));
  // Extents as distances from the origin, y up; the design (410 x 360) is centred on it.
  EXPECT_EQ(header.left, 205);
  EXPECT_EQ(header.top, 180);
  EXPECT_EQ(header.right, 205);
  EXPECT_EQ(header.bottom, 180);
  // Hoop 1 is 50 x 50 mm, half 250 in tenths of a millimetre, which holds halves of 205 and 180.
  EXPECT_EQ(header.hoop, 1u);
  // Each margin is the hoop's half size minus the design's half size, in tenths of a millimetre:
  // 110 mm gives 550, and 550 - 205 = 345, 550 - 180 = 370.
  EXPECT_EQ(header.margins[0], (std::array<std::int32_t, 4>{345, 370, 345, 370}));  // 110 x 110
  EXPECT_EQ(header.margins[1], (std::array<std::int32_t, 4>{45, 70, 45, 70}));      // 50 x 50
  // 140 x 200 mm halves to 700 and 1000: 700 - 205 = 495 and 1000 - 180 = 820.
  EXPECT_EQ(header.margins[2], (std::array<std::int32_t, 4>{495, 820, 495, 820}));  // 140 x 200
  EXPECT_EQ(header.margins[3], header.margins[2]);
  const Pattern copy = read_jef(bytes);
  EXPECT_EQ(header.points, points_of(copy));
  // Two bytes per point, from the stitch offset to the end of the file.
  EXPECT_EQ(header.stitch_offset + header.points * 2, bytes.size());
  // The file ends with the two end bytes 0x80 0x10.
  EXPECT_EQ(bytes[bytes.size() - 2], 0x80);
  EXPECT_EQ(bytes.back(), 0x10);
}

TEST(JefWriter, HoopIsTheSmallestThatHoldsTheDesignAroundTheOrigin) {
  struct Case {
    double half_width, half_height;
    std::uint32_t hoop;
  };
  // Each design spans -w..w by -h..h. 240 x 250 fits hoop 1, whose half is 250; 250 x 251 does
  // not, and gets hoop 0.
  for (const Case& c : {Case{240, 250, 1}, Case{250, 251, 0}, Case{550, 550, 0}, Case{600, 540, 3},
                        Case{650, 990, 2}, Case{990, 990, 4}, Case{1500, 100, 4}}) {
    SCOPED_TRACE(std::to_string(c.half_width) + " x " + std::to_string(c.half_height));
    Pattern pattern;
    pattern.add(-c.half_width, -c.half_height);
    pattern.add(c.half_width, c.half_height);
    EXPECT_EQ(parse_header(write_with_fixed_time(pattern)).hoop, c.hoop);
  }
}

TEST(JefWriter, EncodesEdgeMovesTrimsAndStops) {
  // The stitches span -127..127 on both axes, so the origin stays where it is.
  Pattern pattern;
  // In the file y is up, so (127, -127) is written as 0x7F 0x7F.
  pattern.add(127, -127);  // the largest single move, y up in the file
  // A trim at the needle's position becomes a zero-length jump, the four-byte mark 80 02 00 00.
  pattern.add(127, -127, TRIM);
  // From x 127 to -1 is -128, split into two jumps of -64 (0xC0).
  pattern.add(-1, -127, JUMP);  // one past the limit: two jumps
  pattern.add(-1, -127);
  // The stop is written as a colour change (80 01), so the file has two blocks and a stitch offset
  // of 116 + 8 * 2.
  pattern.add(-1, -127, STOP);
  // From (-1, -127) to (-127, 0): dx is -126 (0x82), and y moves 127 down, stored as -127 (0x81).
  pattern.add(-127, 0);  // negative moves
  pattern.add(0, 127);
  const std::vector<std::uint8_t> bytes = write_with_fixed_time(pattern);
  const std::vector<std::uint8_t> stitches(bytes.begin() + 116 + 8 * 2, bytes.end());
  const std::vector<std::uint8_t> expected{0x7F, 0x7F,              // (127, 127) with y up
                                           0x80, 0x02, 0x00, 0x00,  // the trim mark
                                           0x80, 0x02, 0xC0, 0x00,  // -64
                                           0x80, 0x02, 0xC0, 0x00,  // -64
                                           0x00, 0x00,  // the stitch on the landing point
                                           0x80, 0x01, 0x00, 0x00,  // the stop, as a change
                                           0x82, 0x81,              // (-126, -127)
                                           0x7F, 0x81,              // (127, -127)
                                           0x80, 0x10};
  EXPECT_EQ(stitches, expected);
  const Pattern copy = read_jef(bytes);
  EXPECT_EQ(count_commands(copy, TRIM), 1u);
  EXPECT_EQ(count_commands(copy, COLOR_CHANGE), 1u);
  // The last sewn y of 127 shows that the moves sum back without any shift.
  EXPECT_EQ(sewn(copy).back().y, 127);

  const std::vector<std::uint8_t> without_trims =
      write_with_fixed_time(pattern, jef::WriteOptions{.write_trims = false});
  EXPECT_EQ(count_commands(read_jef(without_trims), TRIM), 0u);
  // Only the four-byte trim mark is left out.
  EXPECT_EQ(without_trims.size(), bytes.size() - 4);
}

// A design far from the origin, with moves from and back to the origin that lie outside its
// stitches, as designs converted from other formats often are.
TEST(JefWriter, OffCentreDesignsAreCentredOnTheirStitches) {
  Pattern pattern;
  pattern.add(1020, 300, JUMP);
  pattern.add(1020, 300);
  pattern.add(1970, 300);
  pattern.add(1970, 800);
  pattern.add(1020, 800);
  pattern.add(0, 0, JUMP);
  pattern.end();
  const std::vector<std::uint8_t> bytes = write_with_fixed_time(pattern);
  const JefHeader header = parse_header(bytes);
  // 95 x 50 mm around the origin; the jumps to the origin count for nothing.
  EXPECT_EQ(header.left, 475);
  EXPECT_EQ(header.right, 475);
  EXPECT_EQ(header.top, 250);
  EXPECT_EQ(header.bottom, 250);
  // Hoop 0 (110 x 110 mm, halves 550) holds 475 x 250, with margins 550 - 475 = 75 and 550 - 250 =
  // 300.
  EXPECT_EQ(header.hoop, 0u);
  EXPECT_EQ(header.margins[0], (std::array<std::int32_t, 4>{75, 300, 75, 300}));
  const Pattern copy = read_jef(bytes);
  const Bounds box = sewn_box(copy);
  EXPECT_EQ(box.min_x, -475);
  EXPECT_EQ(box.max_x, 475);
  EXPECT_EQ(box.min_y, -250);
  EXPECT_EQ(box.max_y, 250);
  // The last jump still returns to where the design's own origin lies.
  EXPECT_EQ(copy.stitches[copy.stitches.size() - 2].x, -1495);
  EXPECT_EQ(copy.stitches[copy.stitches.size() - 2].y, -550);
}

TEST(JefWriter, ThreadsAndColourlessBlocksGetPaletteEntries) {
  Pattern pattern;
  pattern.add(0, 0, COLOR_CHANGE);  // opens the design: no empty block
  pattern.add(1, 1);
  pattern.add(1, 1, COLOR_CHANGE);
  pattern.add(2, 2);
  pattern.add(2, 2, COLOR_CHANGE);
  pattern.add(3, 3);
  pattern.threadlist = {PatternThread{0x0B2F84}};  // exactly Blue (12); the rest have none
  const JefHeader header = parse_header(write_with_fixed_time(pattern));
  // Three blocks: the opening change adds none, and the two later changes add one each.
  ASSERT_EQ(header.colors, 3u);
  EXPECT_EQ(header.color_indices[0], 12u);
  for (const std::uint32_t index : header.color_indices) {
    EXPECT_GE(index, 1u);
    EXPECT_LE(index, 78u);
  }
  // The two blocks without a thread still get different entries.
  EXPECT_NE(header.color_indices[1], header.color_indices[2]);
}

// Without a sewn stitch the box of every record, split pieces included, is the design's.
TEST(JefWriter, ADesignWithoutStitchesIsMeasuredByAllItsRecords) {
  Pattern pattern;
  // With no sewn stitch, x spans -100..100 and y spans 0..40, so the halves are 100 and 20.
  pattern.add(100, 0, JUMP);
  pattern.add(-100, 40, JUMP);
  pattern.end();
  const JefHeader header = parse_header(write_with_fixed_time(pattern));
  // Centred on (0, 20); the jump of 200 across is split at (0, 0).
  EXPECT_EQ(header.left, 100);
  EXPECT_EQ(header.right, 100);
  EXPECT_EQ(header.top, 20);
  EXPECT_EQ(header.bottom, 20);
}

TEST(JefWriter, EmptyPatternIsAValidFile) {
  // An empty pattern still writes one colour and the end record.
  const std::vector<std::uint8_t> bytes = write_with_fixed_time(Pattern{});
  const JefHeader header = parse_header(bytes);
  EXPECT_EQ(header.colors, 1u);
  EXPECT_EQ(header.points, 1u);
  const Pattern copy = read_jef(bytes);
  ASSERT_EQ(copy.stitches.size(), 1u);
  EXPECT_EQ(copy.stitches[0].command, END);
}

TEST(JefReader, RejectsFilesThatAreNotJefOrEndBeforeTheStitches) {
  // One stitch at (1, 1), then the end; each case below breaks this file in one way.
  const std::vector<std::uint8_t> valid = jef_file({0x01, 0x01, 0x80, 0x10});
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  // Copies valid and overwrites one 32-bit little-endian field.
  auto with_u32 = [&](std::size_t offset, std::uint32_t value) {
    std::vector<std::uint8_t> bytes = valid;
    ByteWriter patched;
    patched.append(bytes);
    patched.patch_u32le(offset, value);
    return patched.take();
  };
  // Offset 24 is the colour count and offset 0 the stitch offset. 124 bytes is the stitch offset
  // for one colour (116 + 8), so that case keeps all tables and no stitch bytes, and an offset of
  // 120 points inside the tables.
  const std::vector<Case> cases{
      {"empty", {}},
      {"shorter than the header", std::vector<std::uint8_t>(valid.begin(), valid.begin() + 100)},
      {"no stitch bytes", std::vector<std::uint8_t>(valid.begin(), valid.begin() + 124)},
      {"colour count 0", with_u32(24, 0)},
      {"colour count beyond any design", with_u32(24, 1001)},
      {"hostile colour count", with_u32(24, 0xFFFFFFFF)},
      {"stitch offset inside the tables", with_u32(0, 120)},
      {"stitch offset past the end", with_u32(0, 0x7FFFFFFF)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(read_jef(c.bytes), DesignReadError);
  }
  // The unpatched file reads, so each refusal comes from its own change.
  EXPECT_EQ(count_commands(read_jef(valid), STITCH), 1u);
}

TEST(JefReader, StopsCleanlyWhereTheStreamEndsOrTurnsUnknown) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> stitches;
    std::size_t sewn_count;
  };
  // Each case keeps the stitches before the break. A two-byte stitch needs both its bytes and a
  // command needs all four; 80 08 is unknown; bytes after 80 10 are ignored.
  const std::vector<Case> cases{
      {"no end marker", {0x01, 0x01, 0x02, 0x02}, 2},
      {"half a record", {0x01, 0x01, 0x02}, 1},
      {"half a command", {0x01, 0x01, 0x80, 0x02, 0x05}, 1},
      {"unknown command", {0x01, 0x01, 0x80, 0x08, 0x00, 0x00, 0x02, 0x02}, 1},
      {"bytes after the end", {0x01, 0x01, 0x80, 0x10, 0x00, 0x00, 0x02, 0x02}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Pattern pattern = read_jef(jef_file(c.stitches));
    EXPECT_EQ(count_commands(pattern, STITCH), c.sewn_count);
    // END is appended whether or not the data held one.
    EXPECT_EQ(pattern.stitches.back().command, END);
  }
}

TEST(JefReader, CommandsMoveTheNeedleAndColoursWrap) {
  // The colour indices are 0 (empty), 79 + 5 and 1.
  const Pattern pattern = read_jef(jef_file(
      {
          0x0A,
          0x14,  // stitch (10, -20) in the model
          0x80,
          0x01,
          0x05,
          0x05,  // a change that carries a move
          0x80,
          0x04,
          0x01,
          0x00,  // a move code other readers report
          0x80,
          0x03,
          0x00,
          0x00,  // odd codes change colour too
          0x00,
          0x00,
          0x80,
          0x10,
      },
      {0, 79 + 5, 1}));
  // The change at index 1 lands at (10 + 5, -20 - 5), carrying its own move with no jump first.
  // Code 80 04 then jumps by 1 to x 16, and the odd code 80 03 changes colour without moving.
  std::vector<std::pair<int, Stitch>> expected{{0, {10, -20, STITCH}},
                                               {1, {15, -25, COLOR_CHANGE}},
                                               {2, {16, -25, JUMP}},
                                               {3, {16, -25, COLOR_CHANGE}},
                                               {4, {16, -25, STITCH}}};
  for (const auto& [index, stitch] : expected) {
    SCOPED_TRACE(index);
    EXPECT_EQ(pattern.stitches[index].x, stitch.x);
    EXPECT_EQ(pattern.stitches[index].y, stitch.y);
    EXPECT_EQ(pattern.stitches[index].command, stitch.command);
  }
  ASSERT_EQ(pattern.threadlist.size(), 3u);
  EXPECT_TRUE(pattern.threadlist[0].is_empty());  // index 0 names no colour
  // Index 79 + 5 is expected to wrap to catalogue entry 5.
  EXPECT_EQ(pattern.threadlist[1].description, jef_thread_catalog()[5].description);
  EXPECT_EQ(pattern.threadlist[2].description, "Black");
}

TEST(JefReader, CanInferTrimsFromLongJumpRunsAfterSewing) {
  // A long move before any stitch, then a run of three 20-unit jumps after a stitch, then a run of
  // one.
  const std::vector<std::uint8_t> bytes = jef_file({
      0x80, 0x02, 0x64, 0x00,              // a long move before sewing: no trim
      0x01, 0x01, 0x80, 0x02, 0x14, 0x00,  // 20
      0x80, 0x02, 0x14, 0x00,              // 40 in all: past 30
      0x80, 0x02, 0x14, 0x00,              // still the same run
      0x01, 0x01, 0x80, 0x02, 0x14, 0x00,  // a short run
      0x01, 0x01, 0x80, 0x10,
  });
  // The default read infers no trims.
  EXPECT_EQ(count_commands(read_jef(bytes), TRIM), 0u);
  const Pattern pattern = jef::read(bytes, jef::ReadOptions{.trim_after_jump_length = 30});
  // Only the 60-unit run passes 30; the 100-unit move comes before any sewing, and the last run is
  // just 20.
  ASSERT_EQ(count_commands(pattern, TRIM), 1u);
  const auto trim = std::find_if(pattern.stitches.begin(), pattern.stitches.end(),
                                 [](const Stitch& s) { return s.command == TRIM; });
  EXPECT_EQ(trim->x, 121);  // placed where the run passes the length
}

}  // namespace
}  // namespace embroidery
