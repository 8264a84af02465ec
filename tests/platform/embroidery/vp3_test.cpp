/*
 * Tests the VP3 reader and writer against a separate parser. walk steps through a file's nested
 * tagged blocks (a summary, a design, then one colour block per thread holding its stitch run),
 * checks each declared length against the bytes, and returns what it finds as a Vp3Layout. The
 * sample tests compare walk's findings with read_vp3's Pattern, and the writer tests check header
 * values and exact stitch-run bytes. The reader tests build files with vp3_file from raw stitch
 * runs, including blocks whose declared length falls short. Positions pass through vp3_units and a
 * sign flip, so they compare directly with the model.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/byte_writer.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/format_table.h"
#include "tests/platform/embroidery/sample_files.h"
#include "tests/platform/embroidery/stitch_views.h"

namespace embroidery {
namespace {

using testing::sample_paths;
using testing::sewn;

namespace fs = std::filesystem;

// What an independent walk over a VP3 file's nested blocks finds, checking every length on
// the way (lengths in tenths of a millimetre with y down, as the model has them).
struct ColorBlock {
  // start is the block's first position relative to the design centre, so start plus centre gives
  // the absolute position; shift is how far the block's stitches move from start, so start plus
  // shift equals the next block's start.
  double start_x, start_y, shift_x, shift_y;
  std::uint32_t rgb;
  std::string catalog, description, brand;
  // The stitch bytes between the run's three-byte prefix and the block's trailing byte.
  std::vector<std::uint8_t> stitch_bytes;
};

struct Vp3Layout {
  // The four extents in the order the file stores them.
  double right, top, left, bottom;  // summary extents, model sense
  std::uint32_t stitch_count;
  std::uint16_t block_count;
  double centre_x, centre_y;
  std::vector<ColorBlock> blocks;
};

// Divides by 100 to get the model's units: 1000 µm becomes 10.
double vp3_units(std::int32_t micrometres) {
  return micrometres / 100.0;
}

// Both kinds of string start with a u16be byte count. Only the narrow ones are kept as text; the
// wide ones are skipped by that count.
std::string narrow(ByteCursor& cursor) {
  return cursor.text(cursor.u16be());
}
void skip_wide(ByteCursor& cursor) {
  cursor.skip(cursor.u16be());
}

// Each tag is three bytes: zero, the tag value, zero.
void expect_tag(ByteCursor& cursor, std::uint8_t middle) {
  EXPECT_EQ(cursor.u8(), 0);
  EXPECT_EQ(cursor.u8(), middle);
  EXPECT_EQ(cursor.u8(), 0);
}

// Each EXPECT records a mismatch but lets the walk go on. The block loop stops early once the
// cursor is no longer ok, so a damaged file cannot drive it past the end.
Vp3Layout walk(const std::vector<std::uint8_t>& bytes) {
  ByteCursor cursor(bytes);
  Vp3Layout layout{};
  EXPECT_EQ(cursor.text(6), std::string("%vsm%\0", 6));
  skip_wide(cursor);
  expect_tag(cursor, 2);
  const std::uint32_t summary_length = cursor.u32be();
  // The summary length runs to the end of the file, so the file holds exactly one summary.
  EXPECT_EQ(summary_length, cursor.remaining()) << "summary length runs to the end";
  skip_wide(cursor);
  layout.right = vp3_units(cursor.s32be());
  layout.top = -vp3_units(cursor.s32be());
  layout.left = vp3_units(cursor.s32be());
  layout.bottom = -vp3_units(cursor.s32be());
  layout.stitch_count = cursor.u32be();
  layout.block_count = cursor.u16be();
  EXPECT_EQ(cursor.u8(), 0x0C);
  EXPECT_EQ(cursor.u16be(), 1);
  expect_tag(cursor, 3);
  const std::uint32_t design_length = cursor.u32be();
  EXPECT_EQ(design_length, cursor.remaining()) << "one design runs to the end";
  layout.centre_x = vp3_units(cursor.s32be());
  layout.centre_y = -vp3_units(cursor.s32be());
  // These skipped bytes are not checked; vp3_file writes zeros there.
  cursor.skip(3 + 24);
  skip_wide(cursor);
  cursor.skip(2 + 16 + 6);
  skip_wide(cursor);
  EXPECT_EQ(cursor.u16be(), layout.block_count);
  for (std::uint16_t index = 0; index < layout.block_count && cursor.ok(); ++index) {
    ColorBlock block;
    expect_tag(cursor, 5);
    const std::uint32_t length = cursor.u32be();
    // The length counts from just after its own field, so block_end is where the next block's tag
    // must begin.
    const std::size_t block_end = cursor.position() + length;
    block.start_x = vp3_units(cursor.s32be());
    block.start_y = -vp3_units(cursor.s32be());
    const std::uint8_t colors = cursor.u8();
    cursor.skip(1);
    block.rgb = cursor.u8() << 16;
    block.rgb |= cursor.u8() << 8;
    block.rgb |= cursor.u8();
    // Skips three bytes, six more for each colour after the first, and two before the strings.
    cursor.skip(3 + 6 * (colors - 1) + 2);
    block.catalog = narrow(cursor);
    block.description = narrow(cursor);
    block.brand = narrow(cursor);
    block.shift_x = vp3_units(cursor.s32be());
    block.shift_y = -vp3_units(cursor.s32be());
    expect_tag(cursor, 1);
    const std::uint32_t run_length = cursor.u32be();
    // The run length covers its three-byte prefix and the stitch bytes; the +1 is the block's
    // trailing zero byte.
    EXPECT_EQ(cursor.position() + run_length + 1, block_end) << "run ends one byte before block";
    EXPECT_EQ(cursor.u8(), 0x0A);
    EXPECT_EQ(cursor.u8(), 0xF6);
    EXPECT_EQ(cursor.u8(), 0x00);
    // The run length includes the 0x0A 0xF6 0x00 prefix already read, hence the 3 subtracted.
    const auto stitches = cursor.bytes(run_length - 3);
    block.stitch_bytes.assign(stitches.begin(), stitches.end());
    EXPECT_EQ(cursor.u8(), 0) << "trailing byte of block " << index;
    EXPECT_EQ(cursor.position(), block_end);
    layout.blocks.push_back(std::move(block));
  }
  EXPECT_TRUE(cursor.ok());
  EXPECT_TRUE(cursor.at_end());
  return layout;
}

TEST(Vp3Samples, ReadWithTheirOwnLengthsExtentsAndThreadRecords) {
  for (const fs::path& path : sample_paths("VP3")) {
    SCOPED_TRACE(path.filename().string());
    const std::vector<std::uint8_t> bytes = read_file_bytes(path.string());
    // The independent walk and the library reader run on the same bytes so their results can be
    // compared.
    const Vp3Layout layout = walk(bytes);
    const Pattern pattern = read_vp3(bytes);
    ASSERT_EQ(pattern.stitches.back().command, END);
    EXPECT_GT(sewn(pattern).size(), 20u);
    EXPECT_EQ(count_color_changes(pattern) + 1, layout.block_count);
    // The summary gives the extents of the sewn design, from the origin.
    Pattern stitches_only;
    // Only sewn points count toward the bounds; jumps and colour-change points may lie outside the
    // sewn extents.
    stitches_only.stitches = sewn(pattern);
    const Bounds bounds = pattern_bounds(stitches_only);
    EXPECT_NEAR(bounds.min_x, layout.left, 1.0);
    EXPECT_NEAR(bounds.max_x, layout.right, 1.0);
    EXPECT_NEAR(bounds.min_y, layout.top, 1.0);
    EXPECT_NEAR(bounds.max_y, layout.bottom, 1.0);
    // One thread per colour block, in file order.
    ASSERT_EQ(pattern.threadlist.size(), layout.blocks.size());
    for (std::size_t k = 0; k < layout.blocks.size(); ++k) {
      EXPECT_EQ(pattern.threadlist[k].color, layout.blocks[k].rgb);
      EXPECT_EQ(pattern.threadlist[k].catalog_number, layout.blocks[k].catalog);
      EXPECT_EQ(pattern.threadlist[k].description, layout.blocks[k].description);
      EXPECT_EQ(pattern.threadlist[k].brand, layout.blocks[k].brand);
    }
  }
}

TEST(Vp3Samples, OffCentreDesignKeepsItsPlace) {
  // This file's design centre is (175, -424.5): every position is relative to it.
  const Pattern pattern =
      read_vp3(read_file_bytes((fs::path(SAMPLES_DIR) / "VP3" / "scene-premier.vp3").string()));
  const Bounds bounds = pattern_bounds(pattern);
  EXPECT_EQ(bounds.min_x, -400);
  EXPECT_EQ(bounds.max_x, 750);
  EXPECT_EQ(bounds.min_y, -987);
  EXPECT_EQ(bounds.max_y, 138);
  EXPECT_EQ(pattern.threadlist[0].description, "Random");
}

TEST(Vp3Samples, RoundTripKeepsPositionsChangesAndThreadsExactly) {
  for (const std::string format : {"VP3", "JEF"}) {
    for (const fs::path& path : sample_paths(format)) {
      SCOPED_TRACE(path.filename().string());
      // JEF sources exercise the writer on designs that did not start as VP3.
      const Pattern source = read_bytes_as(format, read_file_bytes(path.string()));
      const std::vector<std::uint8_t> bytes = write_vp3(source);
      const Vp3Layout layout = walk(bytes);
      const Pattern copy = read_vp3(bytes);
      const auto expected = sewn(source);
      const auto actual = sewn(copy);
      ASSERT_EQ(actual.size(), expected.size());
      for (std::size_t i = 0; i < expected.size(); ++i) {
        // Written positions are whole units, so the copy matches the source rounded.
        ASSERT_EQ(actual[i].x, std::round(expected[i].x)) << i;
        ASSERT_EQ(actual[i].y, std::round(expected[i].y)) << i;
      }
      EXPECT_EQ(layout.stitch_count, actual.size());
      // Each block starts where the one before ended.
      for (std::size_t k = 0; k + 1 < layout.blocks.size(); ++k) {
        EXPECT_EQ(layout.blocks[k].start_x + layout.blocks[k].shift_x,
                  layout.blocks[k + 1].start_x);
        EXPECT_EQ(layout.blocks[k].start_y + layout.blocks[k].shift_y,
                  layout.blocks[k + 1].start_y);
      }
      const auto source_blocks = split_by_thread(source);
      const auto copy_blocks = split_by_thread(copy);
      // Blocks that sew nothing before the first stitch are not written.
      const std::size_t skipped = source_blocks.size() - copy_blocks.size();
      ASSERT_LE(skipped, 1u);
      for (std::size_t block = 0; block < copy_blocks.size(); ++block) {
        SCOPED_TRACE(block);
        const PatternThread* original = source_blocks[block + skipped].thread;
        const PatternThread* kept = copy_blocks[block].thread;
        ASSERT_TRUE(original != nullptr && kept != nullptr);
        EXPECT_EQ(kept->color, original->color);
        EXPECT_EQ(kept->description, original->description);
        EXPECT_EQ(kept->catalog_number, original->catalog_number);
        EXPECT_EQ(kept->brand, original->brand);
      }
      const Bounds bounds = pattern_bounds(copy);
      // The written centre is the middle of the copy's box, within 0.5 because halves round toward
      // zero.
      EXPECT_NEAR(layout.centre_x, (bounds.min_x + bounds.max_x) / 2, 0.5);
      EXPECT_NEAR(layout.centre_y, (bounds.min_y + bounds.max_y) / 2, 0.5);
    }
  }
}

TEST(Vp3Writer, WritesMovesLandingsTrimsAndThreadRecords) {
  Pattern pattern;
  // The jump and the first stitch both go to (10,20): one long move plus a landing.
  pattern.add(10, 20, JUMP);
  pattern.add(10, 20);
  pattern.add(137, -107);  // the largest short stitch: (127, -127)
  pattern.add(137, -107, TRIM);
  // The jump to (-200,0) is not written on its own; one long move goes straight from (137,-107) to
  // (-190,5).
  pattern.add(-200, 0, JUMP);
  pattern.add(-190, 5);  // lands by one long move straight to the stitch
  pattern.add(-190, 5, COLOR_CHANGE);
  pattern.add(-490, 5);  // a long sewn stitch: still one penetration
  pattern.add(-490, 5, STOP);
  pattern.add(-491, 4);
  PatternThread red{0xFF0000, "Red", "1147", "Madeira Rayon 40"};
  PatternThread blue{0x0000FF, "Blue \xC3\xA9", "", "Isacord"};
  // Three threads, one per block: the block after the colour change and the block after the stop
  // both use blue.
  pattern.threadlist = {red, blue, blue};

  const std::vector<std::uint8_t> bytes = write_vp3(pattern);
  const Vp3Layout layout = walk(bytes);
  ASSERT_EQ(layout.blocks.size(), 3u);
  EXPECT_EQ(layout.block_count, 3);
  EXPECT_EQ(layout.stitch_count, 5u);
  // The design centre is the middle of the stitches' box.
  EXPECT_EQ(layout.centre_x, -177);
  EXPECT_EQ(layout.centre_y, -43);  // halves round toward zero
  EXPECT_EQ(layout.left, -491);     // the extents of the stitches, from the origin
  EXPECT_EQ(layout.right, 137);
  EXPECT_EQ(layout.top, -107);
  EXPECT_EQ(layout.bottom, 20);

  // Encoding: 0x80 0x01, then s16be dx and dy, then 0x80 0x02 is a long move; 0x00 0x00 is the
  // zero stitch that lands it; a short stitch is two signed bytes; 0x80 0x03 is a trim. The second
  // move is (-190 - 137, 5 + 107) = (-327, 112), stored as 0xFEB9 and 0x0070.
  const std::vector<std::uint8_t> first_run{
      0x80, 0x01, 0x00, 0x0A, 0x00, 0x14, 0x80, 0x02,  // move (10, 20)
      0x00, 0x00,                                      // landing
      0x7F, 0x81,                                      // (127, -127)
      0x80, 0x03,                                      // trim
      0x80, 0x01, 0xFE, 0xB9, 0x00, 0x70, 0x80, 0x02,  // move (-327, 112)
      0x00, 0x00};
  EXPECT_EQ(layout.blocks[0].stitch_bytes, first_run);
  // The sewn stitch of -300 in x is too long for a short stitch, so it is written as a move of
  // 0xFED4 plus a landing: one penetration.
  const std::vector<std::uint8_t> second_run{0x80, 0x01, 0xFE, 0xD4, 0x00,
                                             0x00, 0x80, 0x02, 0x00, 0x00};
  EXPECT_EQ(layout.blocks[1].stitch_bytes, second_run);
  // The block after the stop holds the single short stitch (-1,-1) to (-491,4), followed by the
  // closing trim.
  const std::vector<std::uint8_t> last_run{0xFF, 0xFF, 0x80, 0x03};  // ends with a trim
  EXPECT_EQ(layout.blocks[2].stitch_bytes, last_run);
  // Block 0 starts at the origin; block 1 starts at -190, where block 0's shift of (-190, 5) ends.
  EXPECT_EQ(layout.blocks[0].start_x + layout.centre_x, 0);
  EXPECT_EQ(layout.blocks[1].start_x + layout.centre_x, -190);
  EXPECT_EQ(layout.blocks[0].shift_x, -190);
  EXPECT_EQ(layout.blocks[0].shift_y, 5);
  EXPECT_EQ(layout.blocks[0].rgb, 0xFF0000u);
  EXPECT_EQ(layout.blocks[0].catalog, "1147");
  EXPECT_EQ(layout.blocks[0].brand, "Madeira Rayon 40");

  const Pattern copy = read_vp3(bytes);
  ASSERT_EQ(copy.threadlist.size(), 3u);
  EXPECT_EQ(copy.threadlist[1].description, "Blue \xC3\xA9");
  EXPECT_EQ(copy.threadlist[2].color, 0x0000FFu);  // the stop became a block with its thread
  // One trim comes from the pattern and one is the closing trim of the last block.
  EXPECT_EQ(count_commands(copy, TRIM), 2u);
  EXPECT_EQ(sewn(copy).size(), 5u);
  EXPECT_EQ(sewn(read_vp3(write_vp3(copy))).size(), 5u);
  // Writing the read copy reproduces the bytes exactly, so the closing trim read back does not
  // become a second one.
  EXPECT_EQ(write_vp3(copy), bytes);  // the closing trim is not doubled
}

TEST(Vp3Writer, JumpsLongerThanOneMoveReadBackAsOneMoveWithoutPenetrations) {
  const struct {
    const char* name;
    double dx;
    double dy;
  } cases[] = {
      {"3 m", 30000, 0},
      {"the longest single move", 32767, 0},
      {"two full pieces", 65534, 0},
      {"10 m", 100000, 0},
      {"10 m back", -100000, 0},
      {"10 m diagonally", 70000, -71000},
      {"1 km upwards", 0, -1e7},
  };
  // 32767 is the largest value one s16 move holds; the longer cases need several pieces.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Pattern pattern;
    pattern.add(0, 0);
    pattern.add(10, 5);
    pattern.add(10 + c.dx, 5 + c.dy, JUMP);
    pattern.add(10 + c.dx, 5 + c.dy);
    pattern.add(20 + c.dx, 5 + c.dy);
    const Pattern copy = read_vp3(write_vp3(pattern));
    const std::vector<testing::Point> expected = {{0, 0, STITCH},
                                                  {10, 5, STITCH},
                                                  {10 + c.dx, 5 + c.dy, JUMP},
                                                  {10 + c.dx, 5 + c.dy, STITCH},
                                                  {20 + c.dx, 5 + c.dy, STITCH},
                                                  {20 + c.dx, 5 + c.dy, TRIM},
                                                  {20 + c.dx, 5 + c.dy, END}};
    // However many pieces the writer emits, the reader gives back one JUMP, then the landing
    // stitch, and the closing TRIM that the writer adds.
    EXPECT_EQ(testing::records_of(copy), expected);
  }
}

TEST(Vp3Writer, ColourlessDesignAndEmptyDesignStillGiveValidFiles) {
  Pattern colourless;
  colourless.add(1, 1);
  colourless.add(2, 2, COLOR_CHANGE);
  colourless.add(3, 3);
  // The pattern has no threads, yet the writer still gives its two blocks different colours.
  const Vp3Layout layout = walk(write_vp3(colourless));
  ASSERT_EQ(layout.blocks.size(), 2u);
  EXPECT_NE(layout.blocks[0].rgb, layout.blocks[1].rgb);

  const std::vector<std::uint8_t> empty = write_vp3(Pattern{});
  const Vp3Layout empty_layout = walk(empty);
  // Even an empty pattern is written with one colour block.
  EXPECT_EQ(empty_layout.blocks.size(), 1u);
  EXPECT_EQ(empty_layout.stitch_count, 0u);
  // No stitches, no extent: the box is at the origin.
  EXPECT_EQ(empty_layout.left, 0);
  EXPECT_EQ(empty_layout.right, 0);
  EXPECT_EQ(empty_layout.top, 0);
  EXPECT_EQ(empty_layout.bottom, 0);
  EXPECT_TRUE(sewn(read_vp3(empty)).empty());
}

// A file with one design of one colour block per stitch run; the blocks' declared lengths fall
// `block_shortfall` bytes short of their content, as one producer writes them.
std::vector<std::uint8_t> vp3_file(const std::vector<std::vector<std::uint8_t>>& runs,
                                   std::size_t block_shortfall = 0) {
  ByteWriter out;
  // Writes a tag with a zero length placeholder and returns the position just after the length
  // field.
  auto open = [&](std::uint8_t tag) {
    out.u8(0);
    out.u8(tag);
    out.u8(0);
    out.u32be(0);
    return out.size();
  };
  // Patches the length four bytes before after_length with the byte count written since then,
  // minus shortfall.
  auto close = [&](std::size_t after_length, std::size_t shortfall = 0) {
    out.patch_u32be(after_length - 4,
                    static_cast<std::uint32_t>(out.size() - after_length - shortfall));
  };
  out.text(std::string("%vsm%\0", 6));
  out.u16be(0);  // producer
  const std::size_t summary = open(2);
  out.u16be(0);
  // Zero extents and zero stitch count.
  out.fill(0, 16 + 4);
  out.u16be(static_cast<std::uint16_t>(runs.size()));
  out.u8(0x0C);
  out.u16be(1);
  const std::size_t design = open(3);
  // The centre is zero, so every block's positions are absolute.
  out.fill(0, 8 + 3 + 24);
  out.u16be(0);
  out.fill(0, 2 + 16 + 6);
  out.u16be(0);
  out.u16be(static_cast<std::uint16_t>(runs.size()));
  for (std::size_t index = 0; index < runs.size(); ++index) {
    const std::size_t block = open(5);
    out.fill(0, 8);
    const auto blue = static_cast<std::uint8_t>(0x33 + index);
    // Colour count 1, a skipped byte, the colour 0x11 0x22 then a blue that differs per block, and
    // the five bytes walk skips for one colour.
    out.append(std::vector<std::uint8_t>{1, 0, 0x11, 0x22, blue, 0, 0, 0, 5, 0x28});
    // Three empty narrow strings: catalog, description, brand.
    for (int text = 0; text < 3; ++text) out.u16be(0);
    // A zero shift.
    out.fill(0, 8);
    const std::size_t run = open(1);
    out.append(std::vector<std::uint8_t>{0x0A, 0xF6, 0x00});
    out.append(runs[index]);
    // The run's length covers the 0x0A 0xF6 0x00 prefix and the stitch bytes, matching what walk
    // expects.
    close(run);
    out.u8(0);
    // Each block's declared length falls short of its real content by block_shortfall.
    close(block, block_shortfall);
  }
  close(design);
  close(summary);
  return out.take();
}

std::vector<std::uint8_t> vp3_file(const std::vector<std::uint8_t>& stitches) {
  return vp3_file(std::vector<std::vector<std::uint8_t>>{stitches});
}

TEST(Vp3Reader, LongMovesEndInAPenetrationUnlessAStitchLandsThere) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> stitches;
    std::vector<Stitch> expected;
  };
  // Worked cases: after the move (200,0) the short stitch (5,5) needs a penetration at (200,0)
  // first. At the limit, 0x7FFF = 32767 plus a following move of 16 gives a single jump to 32783.
  // In the negative case the y pieces -32768, -32767 and -1 sum to -65536, and with no landing
  // stitch the reader adds the penetration itself.
  const std::vector<Case> cases{
      {"landing stitch",
       {0x80, 0x01, 0x00, 0xC8, 0xFF, 0x38, 0x80, 0x02, 0x00, 0x00},
       {{200, -200, JUMP}, {200, -200, STITCH}}},
      {"stitch away from the end",
       {0x80, 0x01, 0x00, 0xC8, 0x00, 0x00, 0x80, 0x02, 0x05, 0x05},
       {{200, 0, JUMP}, {200, 0, STITCH}, {205, 5, STITCH}}},
      {"two moves in a row",
       {0x80, 0x01, 0x00, 0x10, 0x00, 0x00, 0x80, 0x02, 0x80, 0x01, 0x00, 0x10, 0x00, 0x00, 0x80,
        0x02},
       {{16, 0, JUMP}, {16, 0, STITCH}, {32, 0, JUMP}, {32, 0, STITCH}}},
      {"trim after a move, null ignored",
       {0x80, 0x01, 0x00, 0x10, 0x00, 0x00, 0x80, 0x02, 0x80, 0x00, 0x80, 0x03},
       {{16, 0, JUMP}, {16, 0, STITCH}, {16, 0, TRIM}}},
      // A move at the format's limit is a piece of a longer move: the next move goes on with it.
      {"move at the limit, then the rest, then the landing",
       {0x80, 0x01, 0x7F, 0xFF, 0x00, 0x40, 0x80, 0x02, 0x80, 0x01, 0x00, 0x10, 0x00, 0x00, 0x80,
        0x02, 0x00, 0x00},
       {{32783, 64, JUMP}, {32783, 64, STITCH}}},
      {"moves at the negative limit without a landing stitch",
       {0x80, 0x01, 0x00, 0x00, 0x80, 0x00, 0x80, 0x02, 0x80, 0x01, 0x00, 0x00,
        0x80, 0x01, 0x80, 0x02, 0x80, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0x80, 0x02},
       {{0, -65536, JUMP}, {0, -65536, STITCH}}},
      {"a stitch after a move at the limit ends the move",
       {0x80, 0x01, 0x7F, 0xFF, 0x00, 0x00, 0x80, 0x02, 0x01, 0x00, 0x80, 0x01, 0x00, 0x10, 0x00,
        0x00, 0x80, 0x02},
       {{32767, 0, JUMP},
        {32767, 0, STITCH},
        {32768, 0, STITCH},
        {32784, 0, JUMP},
        {32784, 0, STITCH}}},
      {"unknown command stops", {0x01, 0x02, 0x80, 0x07, 0x01, 0x02}, {{1, 2, STITCH}}},
      {"half a move", {0x01, 0x02, 0x80, 0x01, 0x00}, {{1, 2, STITCH}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Pattern pattern = read_vp3(vp3_file(c.stitches));
    // One more record than expected: the END that every read ends with.
    ASSERT_EQ(pattern.stitches.size(), c.expected.size() + 1);
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(pattern.stitches[i].x, c.expected[i].x);
      EXPECT_EQ(pattern.stitches[i].y, c.expected[i].y);
      EXPECT_EQ(pattern.stitches[i].command, c.expected[i].command);
    }
    EXPECT_EQ(pattern.stitches.back().command, END);
  }
}

TEST(Vp3Reader, RejectsOtherFilesAndSurvivesTruncationAndHostileLengths) {
  const std::vector<std::uint8_t> valid =
      read_file_bytes((fs::path(SAMPLES_DIR) / "VP3" / "heart-with-leaves.vp3").string());
  const std::size_t full = sewn(read_vp3(valid)).size();
  // Empty data and a changed magic string both throw.
  EXPECT_THROW(read_vp3({}), DesignReadError);
  std::vector<std::uint8_t> wrong_magic = valid;
  wrong_magic[1] = 'x';
  EXPECT_THROW(read_vp3(wrong_magic), DesignReadError);
  // Cut before the first stitch run: nothing to show.
  for (const std::size_t size : {std::size_t{10}, std::size_t{100}, std::size_t{0x120}}) {
    SCOPED_TRACE(size);
    EXPECT_THROW(read_vp3(std::span(valid).first(size)), DesignReadError);
  }
  // Cut inside the stitches: what was read, ended.
  const Pattern partial = read_vp3(std::span(valid).first(valid.size() / 2));
  EXPECT_GT(sewn(partial).size(), 100u);
  EXPECT_LT(sewn(partial).size(), full);
  EXPECT_EQ(partial.stitches.back().command, END);
  // Lengths and counts claiming far more than the file holds.
  // The summary, design and first colour block lengths, and the colour block count.
  for (const std::size_t at :
       {std::size_t{0x43}, std::size_t{0x63}, std::size_t{0xE7}, std::size_t{0xE2}}) {
    SCOPED_TRACE(at);
    std::vector<std::uint8_t> hostile = valid;
    // Four bytes at each offset become 0xFF; at 0xE2 this covers the u16 count and the two bytes
    // after it.
    for (std::size_t i = 0; i < 4; ++i) hostile[at + i] = 0xFF;
    // Either a DesignReadError or an END-terminated design with at most one more sewn stitch than
    // the intact file passes.
    try {
      const Pattern pattern = read_vp3(hostile);
      EXPECT_EQ(pattern.stitches.back().command, END);
      EXPECT_LE(sewn(pattern).size(), full + 1);
    } catch (const DesignReadError&) {
    }
  }
}

// One producer declares each colour block 25 bytes shorter than it is; its stitch runs' own
// lengths are right. Every stitch of every block is read, and the next block is found.
TEST(Vp3Reader, ReadsStitchRunsByTheirOwnLengthWhenTheBlockLengthFallsShort) {
  std::vector<std::uint8_t> first_run;
  std::vector<std::uint8_t> second_run;
  for (int stitch = 0; stitch < 20; ++stitch) {
    first_run.insert(first_run.end(), {0x01, 0x02});
    second_run.insert(second_run.end(), {0x02, 0x01});
  }
  // The same runs with correct block lengths and with each block declared 25 bytes short.
  const Pattern whole = read_vp3(vp3_file({first_run, second_run}));
  const Pattern short_blocks = read_vp3(vp3_file({first_run, second_run}, 25));
  EXPECT_EQ(sewn(whole).size(), 40u);
  ASSERT_EQ(short_blocks.stitches.size(), whole.stitches.size());
  for (std::size_t i = 0; i < whole.stitches.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(short_blocks.stitches[i].x, whole.stitches[i].x);
    EXPECT_EQ(short_blocks.stitches[i].y, whole.stitches[i].y);
    EXPECT_EQ(short_blocks.stitches[i].command, whole.stitches[i].command);
  }
  ASSERT_EQ(short_blocks.threadlist.size(), 2u);
  // Colour 0x112233 plus index 1, showing that the second block was found at its real start.
  EXPECT_EQ(short_blocks.threadlist[1].color, 0x112234u);
  // Both blocks start at the design's centre.
  EXPECT_EQ(short_blocks.stitches.back().x, 40);
  EXPECT_EQ(short_blocks.stitches.back().y, 20);
}

}  // namespace
}  // namespace embroidery
