#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/format_table.h"
#include "tests/platform/embroidery/stitch_views.h"

namespace embroidery {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::command_records;
using testing::Record;
using testing::thread_colors;

Bytes xxx_sample(const std::string& name) {
  return read_file_bytes(std::string(SAMPLES_DIR) + "/XXX/" + name);
}

std::uint32_t u32le_at(const Bytes& bytes, std::size_t at) {
  return bytes.at(at) | bytes.at(at + 1) << 8 | bytes.at(at + 2) << 16 |
         std::uint32_t{bytes.at(at + 3)} << 24;
}
int u16le_at(const Bytes& bytes, std::size_t at) {
  return bytes.at(at) | bytes.at(at + 1) << 8;
}
int s16le_at(const Bytes& bytes, std::size_t at) {
  return static_cast<std::int16_t>(u16le_at(bytes, at));
}

// The colour table as the file stores it: 21 slots `00 R G B` after the marker and `00 00`.
std::vector<std::uint32_t> table_slots(const Bytes& bytes, std::size_t marker) {
  std::vector<std::uint32_t> slots;
  for (std::size_t slot = 0; slot < 21; ++slot) {
    const std::size_t at = marker + 6 + 4 * slot;
    slots.push_back(std::uint32_t{bytes.at(at + 1)} << 16 | bytes.at(at + 2) << 8 |
                    bytes.at(at + 3));
  }
  return slots;
}

std::size_t find_marker(const Bytes& bytes) {
  for (std::size_t at = 0x100; at + 1 < bytes.size(); ++at) {
    if (bytes[at] == 0x7F && bytes[at + 1] == 0x7F) return at;
  }
  return 0;
}

Bytes header_with_records(std::initializer_list<std::uint8_t> records) {
  Bytes bytes(0x100, 0);
  bytes.insert(bytes.end(), records);
  return bytes;
}

void append_table(Bytes& bytes, std::initializer_list<std::uint32_t> colors) {
  bytes.insert(bytes.end(), {0x7F, 0x7F, 0x02, 0x14, 0x00, 0x00});
  std::size_t slot = 0;
  for (const std::uint32_t color : colors) {
    bytes.insert(bytes.end(),
                 {0, std::uint8_t(color >> 16), std::uint8_t(color >> 8), std::uint8_t(color)});
    ++slot;
  }
  for (; slot < 21; ++slot) bytes.insert(bytes.end(), {0, 0, 0, 0});
  bytes.insert(bytes.end(), {0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x01});
}

// The extents come from the DST files the same programs wrote for the same designs (their
// +X/-X/+Y/-Y header fields), an independent check of the y flip and of every record size.
struct SampleCase {
  const char* name;
  Bounds dst_extents;
  std::size_t blocks;
  std::size_t trims;
};

TEST(XxxSamples, ReadWithTheExtentsOfTheSameDesignsDstAndTheirOwnHeaderSizes) {
  const SampleCase cases[] = {
      {"heart-with-leaves.xxx", {-240, -211, 240, 213}, 2, 10},
      {"random1-premier.xxx", {-479, -499, 469, 469}, 10, 1},
      {"random1-wilcom-c.XXX", {-479, -500, 468, 469}, 10, 0},
  };
  for (const SampleCase& sample_case : cases) {
    SCOPED_TRACE(sample_case.name);
    const Bytes bytes = xxx_sample(sample_case.name);
    const Pattern pattern = read_xxx(bytes);
    const Bounds bounds = pattern_bounds(pattern);
    EXPECT_EQ(bounds.min_x, sample_case.dst_extents.min_x);
    EXPECT_EQ(bounds.min_y, sample_case.dst_extents.min_y);
    EXPECT_EQ(bounds.max_x, sample_case.dst_extents.max_x);
    EXPECT_EQ(bounds.max_y, sample_case.dst_extents.max_y);
    EXPECT_EQ(u16le_at(bytes, 0x2D), bounds.width());
    EXPECT_EQ(u16le_at(bytes, 0x2F), bounds.height());
    EXPECT_EQ(count_color_changes(pattern) + 1, sample_case.blocks);
    EXPECT_EQ(pattern.threadlist.size(), sample_case.blocks);
    EXPECT_EQ(count_commands(pattern, TRIM), sample_case.trims);
    EXPECT_GT(count_commands(pattern, STITCH), 30u);
    EXPECT_EQ(pattern.stitches.back().command, END);
    const std::uint32_t end_offset = u32le_at(bytes, 0xFC);
    if (end_offset != 0) {
      EXPECT_EQ(end_offset, find_marker(bytes));
    }
  }
}

TEST(XxxSamples, SlotSelectionGivesBlocksTheColoursOfTheSlotsTheyChoose) {
  // Changes 7F 09, 7F 08 ×4, 7F 0B, 7F 0E, 7F 08 ×2 select slots 1,1,2,3,4,5,3,6,7,8.
  const Bytes bytes = xxx_sample("random1-premier.xxx");
  const std::vector<std::uint32_t> slots = table_slots(bytes, find_marker(bytes));
  const std::vector<int> expected_slots = {1, 1, 2, 3, 4, 5, 3, 6, 7, 8};
  std::vector<std::uint32_t> expected;
  for (const int slot : expected_slots) expected.push_back(slots[slot - 1]);
  EXPECT_EQ(thread_colors(read_xxx(bytes)), expected);
}

TEST(XxxSamples, ColoursAreFoundWithoutTheEndOffsetAndTheHeaderFieldsAgree) {
  // This producer writes 0 at 0xFC; the reader walks the records to the marker instead.
  const Bytes bytes = xxx_sample("random1-wilcom-c.XXX");
  ASSERT_EQ(u32le_at(bytes, 0xFC), 0u);
  const Pattern pattern = read_xxx(bytes);
  std::vector<std::uint32_t> slots = table_slots(bytes, find_marker(bytes));
  slots.resize(10);
  EXPECT_EQ(thread_colors(pattern), slots);
  EXPECT_EQ(u32le_at(bytes, 0x27), 10u);
  const Stitch& last = pattern.stitches.back();
  EXPECT_EQ(s16le_at(bytes, 0x31), last.x);
  EXPECT_EQ(s16le_at(bytes, 0x33), -last.y);
  EXPECT_EQ(s16le_at(bytes, 0x35), -pattern_bounds(pattern).min_x);
  EXPECT_EQ(s16le_at(bytes, 0x37), pattern_bounds(pattern).max_y);
}

TEST(XxxSamples, EndCodeBeforeTheMarkerStillReachesTheColourTable) {
  // This file ends its stitches with 7F 18 00 00 and then the marker; the VP3 of the same design
  // names its first thread "Terra Cotta", #bf4b00.
  const Pattern pattern = read_xxx(xxx_sample("heart-with-leaves.xxx"));
  EXPECT_EQ(thread_colors(pattern), (std::vector<std::uint32_t>{0xBF4B00, 0xA7E700}));
}

TEST(XxxReader, DecodesEveryRecordFormWithYFlipped) {
  Bytes bytes = header_with_records({
      0x0A, 0x14,                    // stitch +10, up 20
      0xF6, 0xEC,                    // stitch −10, down 20
      0x7D, 0x2C, 0x01, 0x38, 0xFF,  // long stitch +300, down 200
      0x7E, 0x18, 0xFC, 0xE8, 0x03,  // long jump −1000, up 1000
      0x7F, 0x01, 0x05, 0xFB,        // jump +5, down 5
      0x7F, 0x03, 0x00, 0x00,        // trim
      0x7F, 0x08, 0x00, 0x00,        // next slot (2)
      0x00, 0x00,                    // stitch in place
      0x7F, 0x0B, 0x00, 0x00,        // slot 3
      0x01, 0x01,                    //
      0x7F, 0x18, 0x00, 0x00,        // end
  });
  append_table(bytes, {0x110000, 0x220000, 0x330000});
  const Pattern pattern = read_xxx(bytes);
  const std::vector<Record> expected = {
      {STITCH, 10, -20},          {STITCH, 0, 0},       {STITCH, 300, 200},
      {JUMP, -700, -800},         {JUMP, -695, -795},   {TRIM, -695, -795},
      {COLOR_CHANGE, -695, -795}, {STITCH, -695, -795}, {COLOR_CHANGE, -695, -795},
      {STITCH, -694, -796},
  };
  EXPECT_EQ(command_records(pattern), expected);
  EXPECT_EQ(thread_colors(pattern), (std::vector<std::uint32_t>{0x110000, 0x220000, 0x330000}));
}

// Zero is black: a design sewn only in black keeps one black thread per block, whatever fills
// the slots it does not use.
TEST(XxxReader, ZeroSlotsAreBlackThreads) {
  Bytes bytes = header_with_records({0x0A, 0x0A, 0x7F, 0x08, 0x00, 0x00, 0x0A, 0x0A});
  append_table(bytes, {0x000000, 0x000000});
  const Pattern black = read_xxx(bytes);
  EXPECT_EQ(thread_colors(black), (std::vector<std::uint32_t>{0x000000, 0x000000}));
  // Converted, the design stays black rather than taking the other format's default colours.
  EXPECT_EQ(thread_colors(read_pes(write_pes(black))),
            (std::vector<std::uint32_t>{0x000000, 0x000000}));
  Bytes repeated_filler = header_with_records({0x0A, 0x0A});
  append_table(repeated_filler, {0x000000, 0xFFFFFF, 0xFFFFFF});
  EXPECT_EQ(thread_colors(read_xxx(repeated_filler)), (std::vector<std::uint32_t>{0x000000}));
}

TEST(XxxReader, RecordsMayStartAtTheEndOffsetField) {
  // One writer omits the end offset; its first record, a jump, sits at 0xFC.
  const std::initializer_list<std::uint8_t> records = {0x7F, 0x01, 0x28, 0xD8, 0x0A,
                                                       0x0A, 0x7F, 0x18, 0x00, 0x00};
  Bytes shifted(0xFC, 0);
  shifted.insert(shifted.end(), records);
  append_table(shifted, {0x123456});
  const std::vector<Record> expected = {{JUMP, 40, 40}, {STITCH, 50, 30}};
  EXPECT_EQ(command_records(read_xxx(shifted)), expected);

  // With the offset present and pointing at the marker, the same bytes at 0xFC are the offset.
  Bytes regular = header_with_records(records);
  append_table(regular, {0x123456});
  const std::uint32_t marker = 0x100 + 10;
  for (int byte = 0; byte < 4; ++byte) regular[0xFC + byte] = std::uint8_t(marker >> (8 * byte));
  EXPECT_EQ(command_records(read_xxx(regular)), expected);
}

TEST(XxxReader, StopsAtAnUnknownCommandAndIgnoresHostileHeaderFields) {
  Bytes bytes = header_with_records({0x05, 0x05, 0x7F, 0x42, 0x00, 0x00, 0x05, 0x05});
  for (std::size_t at : {0x17, 0x27, 0xFC}) {
    for (int byte = 0; byte < 4; ++byte) bytes[at + byte] = 0xFF;
  }
  const Pattern pattern = read_xxx(bytes);
  EXPECT_EQ(command_records(pattern), (std::vector<Record>{{STITCH, 5, -5}}));
  EXPECT_TRUE(pattern.threadlist.empty());  // no table reached: no colours invented
}

TEST(XxxReader, RejectsFilesWithoutRecordsAndTruncatedFilesGiveWhatWasRead) {
  EXPECT_THROW(read_xxx(Bytes(10, 0)), DesignReadError);
  EXPECT_THROW(read_xxx(Bytes(0x100, 0)), DesignReadError);
  EXPECT_THROW(read_xxx(header_with_records({0x7F, 0x55, 0x00, 0x00})), DesignReadError);

  // Every prefix of a real file either fails cleanly or reads the records it holds.
  const Bytes whole = xxx_sample("heart-with-leaves.xxx");
  const std::vector<Record> all = command_records(read_xxx(whole));
  for (std::size_t size = 0; size < whole.size(); ++size) {
    const Bytes prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
    try {
      const Pattern pattern = read_xxx(prefix);
      const std::vector<Record> records = command_records(pattern);
      ASSERT_LE(records.size(), all.size()) << size;
      ASSERT_TRUE(std::equal(records.begin(), records.end(), all.begin())) << size;
      ASSERT_EQ(pattern.stitches.back().command, END);
    } catch (const DesignReadError&) {
      ASSERT_LE(size, 0x103u);
    }
  }
}

// Only the sewn stitches, their positions and the block they belong to.
std::vector<Record> sewn_by_block(const Pattern& pattern) {
  std::vector<Record> result;
  int block = 0;
  for (const Stitch& stitch : pattern.stitches) {
    if (is_change_command(stitch.command)) ++block;
    if (stitch.command == STITCH) result.push_back({block, stitch.x, stitch.y});
  }
  return result;
}

TEST(XxxWriter, RoundTripKeepsStitchesTrimsChangesAndColours) {
  Pattern pattern;
  pattern.add(0, 0, JUMP);
  pattern.add(3, 4);
  pattern.add(127, -120);    // just past the short form on x
  pattern.add(127, 4);       // exactly the short limit on y
  pattern.add(-2000, 5000);  // a long stitch: short jumps, then one stitch
  pattern.add(-2000, 5000, TRIM);
  pattern.add(40000, -40000, JUMP);  // beyond an s16: split
  pattern.add(40001, -39999);
  pattern.add(40001, -39999, COLOR_CHANGE);
  pattern.add(39990, -39990);
  pattern.add(39990, -39990, STOP);
  pattern.add(39980, -39980);
  pattern.end();
  pattern.threadlist = {PatternThread{0xFF0000}, PatternThread{0x00FF00}, PatternThread{0x00FF00}};

  const Pattern back = read_xxx(write_xxx(pattern));
  EXPECT_EQ(sewn_by_block(back), sewn_by_block(pattern));
  EXPECT_EQ(count_commands(back, TRIM), 1u);
  EXPECT_EQ(count_color_changes(back), 2u);
  EXPECT_EQ(thread_colors(back), thread_colors(pattern));
  const Bounds bounds = pattern_bounds(back);
  EXPECT_EQ(bounds.max_x, 40001);
  EXPECT_EQ(bounds.min_y, -40000);
}

TEST(XxxWriter, UsesShortFormsUpTo124AndLongFormsOnlyForJumps) {
  Pattern pattern;
  pattern.add(124, -124);     // short stitch: 7C 7C (y up)
  pattern.add(249, -124);     // +125: a jump of 63, then a stitch of 62
  pattern.add(125, 0, JUMP);  // jump −124, down 124: 7F 01 84 84
  pattern.add(0, 0, JUMP);    // jump −125: long jump
  pattern.end();
  const Bytes bytes = write_xxx(pattern);
  const Bytes expected_body = {0x7C, 0x7C, 0x7F, 0x01, 0x3F, 0x00, 0x3E, 0x00, 0x7F, 0x01,
                               0x84, 0x84, 0x7E, 0x83, 0xFF, 0x00, 0x00, 0x7F, 0x7F};
  EXPECT_EQ(Bytes(bytes.begin() + 0x100, bytes.begin() + 0x100 + expected_body.size()),
            expected_body);
}

// What a reader that knows only the two-byte stitch sees in a file: its sewn stitches, counted
// without our reader.
struct RecordForms {
  std::size_t short_stitches = 0;
  std::size_t long_stitches = 0;  // 7D
  std::size_t long_jumps = 0;     // 7E
};

RecordForms record_forms(const Bytes& bytes) {
  RecordForms forms;
  for (std::size_t at = 0x100; at + 1 < bytes.size();) {
    if (bytes[at] == 0x7F) {
      if (bytes[at + 1] == 0x7F) break;
      at += 4;
    } else if (bytes[at] == 0x7D || bytes[at] == 0x7E) {
      ++(bytes[at] == 0x7D ? forms.long_stitches : forms.long_jumps);
      at += 5;
    } else {
      ++forms.short_stitches;
      at += 2;
    }
  }
  return forms;
}

TEST(XxxWriter, LongStitchesAreWrittenAsShortJumpsAndOneShortStitch) {
  // A satin column 40 mm wide: every stitch is longer than the short form holds.
  Pattern pattern;
  for (int stitch = 0; stitch < 30; ++stitch) pattern.add(stitch % 2 == 0 ? 0 : 400, 3 * stitch);
  pattern.add(5000, 5000, JUMP);  // a long jump keeps its long form
  pattern.add(5000, 5000);
  pattern.end();
  const Bytes bytes = write_xxx(pattern);
  const RecordForms forms = record_forms(bytes);
  EXPECT_EQ(forms.long_stitches, 0u);
  EXPECT_EQ(forms.short_stitches, 31u);
  EXPECT_EQ(forms.long_jumps, 1u);
  const Pattern back = read_xxx(bytes);
  EXPECT_EQ(sewn_by_block(back), sewn_by_block(pattern));
  EXPECT_EQ(count_commands(back, STITCH), 31u);
}

TEST(XxxWriter, HeaderAndTableFollowTheLayout) {
  Pattern pattern;
  pattern.add(-50, 20);
  pattern.add(100, -30);
  pattern.add(100, -30, COLOR_CHANGE);
  pattern.add(80, 60);
  pattern.end();
  pattern.threadlist = {PatternThread{0xA1B2C3}, PatternThread{0x0D0E0F}};
  const Bytes bytes = write_xxx(pattern);

  const std::size_t marker = find_marker(bytes);
  EXPECT_EQ(u32le_at(bytes, 0xFC), marker);
  EXPECT_EQ(bytes.size(), marker + 4 + 92);
  EXPECT_EQ(u32le_at(bytes, 0x17), 5u);  // records before the marker: the long stitch is two
  EXPECT_EQ(u32le_at(bytes, 0x27), 2u);
  EXPECT_EQ(u16le_at(bytes, 0x2D), 150);
  EXPECT_EQ(u16le_at(bytes, 0x2F), 90);
  EXPECT_EQ(s16le_at(bytes, 0x31), 80);
  EXPECT_EQ(s16le_at(bytes, 0x33), -60);
  EXPECT_EQ(s16le_at(bytes, 0x35), 50);
  EXPECT_EQ(s16le_at(bytes, 0x37), 60);
  std::vector<std::uint32_t> expected_slots(21, 0);
  expected_slots[0] = 0xA1B2C3;
  expected_slots[1] = 0x0D0E0F;
  EXPECT_EQ(table_slots(bytes, marker), expected_slots);
  EXPECT_EQ(Bytes(bytes.end() - 6, bytes.end()), (Bytes{0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x01}));
}

TEST(XxxWriter, MoreBlocksThanSlotsSelectSlotsByColour) {
  const std::uint32_t palette[] = {0xFF0000, 0x00FF00, 0x0000FF, 0x808000};
  Pattern many_repeats;
  Pattern all_distinct;
  for (int block = 0; block < 30; ++block) {
    for (Pattern* pattern : {&many_repeats, &all_distinct}) {
      if (block > 0) pattern->add(block * 10, 0, COLOR_CHANGE);
      pattern->add(block * 10 + 5, 5);
    }
    many_repeats.threadlist.push_back(PatternThread{palette[block % 4]});
    all_distinct.threadlist.push_back(
        PatternThread{static_cast<std::uint32_t>(0x010203 * (block + 1))});
  }
  many_repeats.end();
  all_distinct.end();

  const Pattern repeats_back = read_xxx(write_xxx(many_repeats));
  EXPECT_EQ(thread_colors(repeats_back), thread_colors(many_repeats));
  EXPECT_EQ(sewn_by_block(repeats_back), sewn_by_block(many_repeats));

  // Only 21 slots exist: every block still sews, the first 21 keep their exact colours.
  const Pattern distinct_back = read_xxx(write_xxx(all_distinct));
  EXPECT_EQ(sewn_by_block(distinct_back), sewn_by_block(all_distinct));
  const std::vector<std::uint32_t> colors = thread_colors(distinct_back);
  ASSERT_EQ(colors.size(), 30u);
  EXPECT_TRUE(std::equal(colors.begin(), colors.begin() + 21, thread_colors(all_distinct).begin()));
}

// The colour table has no mark for "no colour": a block without one is written, and read back,
// as black.
TEST(XxxWriter, DesignWithoutColoursReadsBackBlack) {
  Pattern pattern;
  pattern.add(10, 10);
  pattern.add(20, 10, COLOR_CHANGE);
  pattern.add(30, 10);
  pattern.end();
  const Pattern back = read_xxx(write_xxx(pattern));
  EXPECT_EQ(count_color_changes(back), 1u);
  EXPECT_EQ(thread_colors(back), (std::vector<std::uint32_t>{0x000000, 0x000000}));
  pattern.threadlist = {PatternThread{0x000000}, PatternThread{0x0000FF}};
  EXPECT_EQ(thread_colors(read_xxx(write_xxx(pattern))),
            (std::vector<std::uint32_t>{0x000000, 0x0000FF}));
}

TEST(XxxWriter, EmptyPatternGivesAValidEmptyFile) {
  const Bytes bytes = write_xxx(Pattern{});
  EXPECT_EQ(bytes.size(), 0x100u + 4 + 92);
  const Pattern back = read_xxx(bytes);
  ASSERT_EQ(back.stitches.size(), 1u);
  EXPECT_EQ(back.stitches[0].command, END);
}

}  // namespace
}  // namespace embroidery
