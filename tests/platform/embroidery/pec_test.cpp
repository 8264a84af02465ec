/*
 * Exercises the PEC codec from both sides. Hand-made files from pec_file test how the reader
 * decodes the stitch stream, stops at the section end and handles damaged headers. write_pec's
 * output is checked against the raw header fields that raw_pec_block reads straight from the
 * bytes, against exact stream bytes and thumbnail bits, and by reading it back to compare
 * positions, changes, trims and palette colours. PEC and PES sample files add real-world inputs to
 * both directions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/pec_block.h"
#include "platform/embroidery/codecs/pec_colors.h"
#include "platform/embroidery/codecs/pec_thumbnail.h"
#include "platform/embroidery/format_table.h"
#include "platform/embroidery/palettes.h"
#include "tests/platform/embroidery/pec_raw_block.h"
#include "tests/platform/embroidery/record_body.h"
#include "tests/platform/embroidery/stitch_views.h"

namespace embroidery {
namespace {

using testing::changes;
using testing::expect_same_sewn_positions;
using testing::sewn;

using testing::raw_pec_block;
using testing::Record;
using testing::sample_paths;

// A .pec file around a hand-made stream: the given colour list, the stream and its end byte, and
// the thumbnails that follow the section.
std::vector<std::uint8_t> pec_file(const std::vector<std::uint8_t>& colors,
                                   const std::vector<std::uint8_t>& stream) {
  // Layout built here: the 8-byte magic, then at offset 8 the header with 'LA:' and the label. The
  // colour count minus one sits at 8 + 48 and the palette indices start at 8 + 49, with spaces up
  // to 8 + 512. A 16-byte section header and the stream follow, then 228 zero bytes per thumbnail
  // (one overall plus one per colour).
  std::vector<std::uint8_t> file = {'#', 'P', 'E', 'C', '0', '0', '0', '1', 'L', 'A', ':'};
  const std::string label = "fixture";
  file.insert(file.end(), label.begin(), label.end());
  file.resize(8 + 48, 0x20);
  // An empty list wraps to 0xFF, the value the writer also stores for no colours.
  file.push_back(static_cast<std::uint8_t>(colors.size() - 1));
  file.insert(file.end(), colors.begin(), colors.end());
  file.resize(8 + 512, 0x20);
  // The length counts the 16-byte section header too, so raw_pec_block finds the thumbnails at 8 +
  // 512 + length. Only its two low bytes are filled; the third stays zero.
  const std::size_t length = 16 + stream.size();
  // The width and height fields read as 0x64 = 100 whatever the stream holds.
  const std::vector<std::uint8_t> section = {0x00,
                                             0x00,
                                             static_cast<std::uint8_t>(length),
                                             static_cast<std::uint8_t>(length >> 8),
                                             0x00,
                                             0x31,
                                             0xFF,
                                             0xF0,
                                             0x64,
                                             0x00,
                                             0x64,
                                             0x00,
                                             0xE0,
                                             0x01,
                                             0xB0,
                                             0x01};
  file.insert(file.end(), section.begin(), section.end());
  file.insert(file.end(), stream.begin(), stream.end());
  file.resize(file.size() + 228 * (1 + colors.size()), 0x00);
  return file;
}

// Keeps every record, END included, so expected lists must end with it.
std::vector<Record> records_with_end(const Pattern& pattern) {
  std::vector<Record> records;
  for (const Stitch& stitch : pattern.stitches)
    records.push_back({stitch.command, stitch.x, stitch.y});
  return records;
}

void expect_records(const Pattern& pattern, const std::vector<Record>& expected) {
  const auto actual = records_with_end(pattern);
  // ASSERT stops the test on a size mismatch before the loop could index past actual.
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t index = 0; index < expected.size(); ++index) {
    SCOPED_TRACE("record " + std::to_string(index));
    EXPECT_EQ(actual[index].command, expected[index].command);
    EXPECT_EQ(actual[index].x, expected[index].x);
    EXPECT_EQ(actual[index].y, expected[index].y);
  }
}

// Gives the writer a name with a space and punctuation, and a 3150-unit move wider than a long
// record's 2047. It also has a trim before a jump, a colour change, a stop and three threads, the
// last two of them black.
Pattern three_colour_design() {
  Pattern pattern;
  pattern.metadata["name"] = "My design-1!";
  pattern.add(-300, 200, JUMP);
  pattern.add(-300, 200);
  pattern.add(-250, 240);
  pattern.add(2900, 240);  // longer than one record can move
  pattern.add(2900, 240, TRIM);
  pattern.add(100, -400, JUMP);
  pattern.add(100, -400);
  pattern.add(163, -464);
  pattern.add(163, -464, COLOR_CHANGE);
  pattern.add(101, -401);
  pattern.add(101, -401, STOP);
  pattern.add(40, -340);
  pattern.end();
  pattern.threadlist = {PatternThread{0xED171F, "Red"}, PatternThread{0x000000, "Black"},
                        PatternThread{0x000000, "Black"}};
  return pattern;
}

PecThumbnail thumbnail_at(const std::vector<std::uint8_t>& file, std::size_t offset) {
  PecThumbnail image{};
  // The caller must pass an offset with kPecThumbnailBytes left in the file, because the copy
  // checks no bounds.
  std::copy(file.begin() + offset, file.begin() + offset + kPecThumbnailBytes, image.begin());
  return image;
}

TEST(PecPalette, HoldsSixtyFourColoursAfterAnEmptySlot) {
  const auto& palette = pec_thread_palette();
  // Slot 0 is the empty entry, so indices 1 to 64 line up with the catalogue numbers checked
  // below.
  ASSERT_EQ(palette.size(), 65u);
  EXPECT_TRUE(palette[0].is_empty());
  struct Entry {
    std::size_t index;
    std::uint32_t color;
    const char* name;
  };
  // Among them the colours the vendor's own thread records confirm.
  for (const Entry& entry :
       {Entry{1, 0x0E1F7C, "Prussian Blue"}, Entry{5, 0xED171F, "Red"},
        Entry{13, 0xFFFF00, "Yellow"}, Entry{20, 0x000000, "Black"},
        Entry{25, 0xF64A8A, "Deep Rose"}, Entry{37, 0x66BA49, "Leaf Green"},
        Entry{59, 0x095BA6, "Electric Blue"}, Entry{64, 0xFFC8C8, "Applique"}}) {
    SCOPED_TRACE(entry.index);
    EXPECT_EQ(palette[entry.index].color, entry.color);
    EXPECT_EQ(palette[entry.index].description, entry.name);
  }
  for (std::size_t index = 1; index < palette.size(); ++index) {
    EXPECT_EQ(palette[index].catalog_number, std::to_string(index));
    // No two entries share a colour, so every entry is its own nearest match.
    EXPECT_EQ(palette[index].nearest_color_index(palette), index);
  }
}

TEST(PecColors, DistinctThreadsReserveEntriesAndEqualThreadsShareThem) {
  const PatternThread red{0xED171F, "Red"};
  const PatternThread red_again{0xED171F, "Red"};
  const PatternThread near_red{0xEE1820, "Scarlet"};  // nearest entry is Red's too
  const PatternThread black{0x000000, "Black"};
  // Each entry is a block's thread, or null, with a flag that the comments below treat as a stop.
  // Red reserves 5 and black 20. near_red cannot take 5 once red holds it, while red_again shares
  // 5 because the threads are equal. A null thread takes the first free index, 1.
  const auto indices = assign_pec_color_indices(
      {{&red}, {&black}, {&near_red}, {&red_again}, {nullptr}, {nullptr, true}, {&black, true}});
  ASSERT_EQ(indices.size(), 7u);
  EXPECT_EQ(indices[0], 5);   // Red
  EXPECT_EQ(indices[1], 20);  // Black
  EXPECT_NE(indices[2], 5);   // Red is taken: the next nearest
  // A palette copy with slot 5 emptied yields the second-nearest entry, since nearest_color_index
  // skips empty slots.
  EXPECT_EQ(indices[2], near_red.nearest_color_index([] {
    auto palette = pec_thread_palette();
    palette[5] = PatternThread{};
    return palette;
  }()));
  EXPECT_EQ(indices[3], 5);  // the same thread again
  EXPECT_EQ(indices[4], 1);  // no thread: the first free entry
  EXPECT_EQ(indices[5], 1);  // a stop keeps the thread
  EXPECT_EQ(indices[6], 20);
}

struct StreamCase {
  const char* name;
  std::vector<std::uint8_t> stream;
  std::vector<Record> expected;
};

TEST(PecStream, DecodesShortAndLongValuesFlagsAndChanges) {
  // The long form sets bit 7 and carries a 12-bit two's-complement value: 0x87FF is 2047, 0x8800
  // is -2048 and 0x8FFF is -1. Within it, 0x10 marks a jump and 0x20 a trim. The short form is one
  // 7-bit byte: 0x3F is 63, 0x40 is -64 and 0x7E is -2. A trim gives a TRIM at the current
  // position, then a JUMP for the move. FE B0 plus one byte is a colour change, while FE 00 ends
  // the read.
  const std::vector<StreamCase> cases = {
      {"jump flag", {0x90, 0xBB, 0x90, 0x05, 0xFF}, {{JUMP, 187, 5}, {END, 187, 5}}},
      {"trim flag", {0xA0, 0x0A, 0xA0, 0x00, 0xFF}, {{TRIM, 0, 0}, {JUMP, 10, 0}, {END, 10, 0}}},
      {"short extremes",
       {0x3F, 0x40, 0x7E, 0x00, 0xFF},
       {{STITCH, 63, -64}, {STITCH, 61, -64}, {END, 61, -64}}},
      {"long extremes",
       {0x87, 0xFF, 0x88, 0x00, 0x8F, 0xFF, 0x01, 0xFF},
       {{STITCH, 2047, -2048}, {STITCH, 2046, -2047}, {END, 2046, -2047}}},
      {"flag on y only", {0x05, 0x90, 0x10, 0xFF}, {{JUMP, 5, 16}, {END, 5, 16}}},
      {"colour change",
       {0x01, 0x01, 0xFE, 0xB0, 0x02, 0x02, 0x02, 0xFF},
       {{STITCH, 1, 1}, {COLOR_CHANGE, 1, 1}, {STITCH, 3, 3}, {END, 3, 3}}},
      {"unknown code stops",
       {0x01, 0x01, 0xFE, 0x00, 0x05, 0x05, 0xFF},
       {{STITCH, 1, 1}, {END, 1, 1}}},
      {"record cut by the section end", {0x01, 0x01, 0x90}, {{STITCH, 1, 1}, {END, 1, 1}}},
  };
  for (const StreamCase& test : cases) {
    SCOPED_TRACE(test.name);
    expect_records(read_pec(pec_file({5, 13}, test.stream)), test.expected);
  }
}

TEST(PecStream, StopsAtTheSectionEndEvenWithoutAnEndByte) {
  auto file = pec_file({5}, {0x01, 0x01, 0x02, 0x02, 0xFF});
  // Length 18 is the 16-byte section header plus two stream bytes, so the second stitch and the FF
  // lie outside the section.
  file[8 + 514] = 16 + 2;  // the section holds only the first record
  expect_records(read_pec(file), {{STITCH, 1, 1}, {END, 1, 1}});
}

// A stream of the longest long-form stitches (+2047 in x) fits the section's 24-bit length and
// carries x past 2^31.
TEST(PecStream, SumsPositionsBeyondThe32BitRange) {
  constexpr int kLongest = 2047;
  const std::size_t count = testing::moves_past_32_bits(kLongest);
  // 0x87FF is a long x of 2047, and 0x00 is a short y of 0.
  const std::uint8_t longest[] = {0x87, 0xFF, 0x00};
  std::vector<std::uint8_t> stream = testing::repeated({}, longest, count);
  stream.push_back(0xFF);
  std::vector<std::uint8_t> file = pec_file({5}, stream);
  const std::size_t section_length = 16 + stream.size();
  // Past 65535 bytes the length needs its third byte, which pec_file leaves zero, so all three
  // bytes are rewritten.
  for (std::size_t byte = 0; byte < 3; ++byte)
    file[8 + 514 + byte] = static_cast<std::uint8_t>(section_length >> (8 * byte));
  const Pattern pattern = read_pec(file);
  ASSERT_EQ(pattern.stitches.size(), count + 1);
  EXPECT_EQ(pattern.stitches.back().x, static_cast<double>(count) * kLongest);
  EXPECT_EQ(pattern.stitches.back().y, 0);
}

TEST(PecReader, ChangeToTheSameEntryIsAStopAndKeepsOneThreadPerBlock) {
  // Colours 5, 5, 13: the first change leads to 5 again and reads as a STOP, and the second leads
  // to 13 as a COLOR_CHANGE. The thread list still holds one thread per block: red twice, then
  // yellow.
  const Pattern pattern = read_pec(pec_file(
      {5, 5, 13}, {0x01, 0x01, 0xFE, 0xB0, 0x02, 0x01, 0x01, 0xFE, 0xB0, 0x01, 0x01, 0x01, 0xFF}));
  EXPECT_EQ(changes(pattern), (std::vector<int>{STOP, COLOR_CHANGE}));
  ASSERT_EQ(pattern.threadlist.size(), 3u);
  EXPECT_EQ(pattern.threadlist[1].color, 0xED171Fu);
  EXPECT_EQ(pattern.threadlist[2].color, 0xFFFF00u);
  EXPECT_EQ(pattern.metadata.at("name"), "fixture");
}

TEST(PecReader, RejectsFilesThatAreNotPecOrEndBeforeTheStream) {
  const auto good = pec_file({5}, {0x01, 0x01, 0xFF});
  std::vector<std::uint8_t> wrong_label = good;
  wrong_label[8] = 'X';
  // In order: an empty file, the magic alone, a cut at 8 + 520 inside the section header, a label
  // not starting with 'L', and a PES magic with nothing after it.
  for (const auto& data :
       {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>(good.begin(), good.begin() + 8),
        std::vector<std::uint8_t>(good.begin(), good.begin() + 8 + 520), wrong_label,
        std::vector<std::uint8_t>{'#', 'P', 'E', 'S', '0', '0', '0', '1'}}) {
    EXPECT_THROW(read_pec(data), DesignReadError) << data.size();
  }
}

TEST(PecReader, HostileCountsAndLengthsStayWithinTheFile) {
  auto file = pec_file({5}, {0x01, 0x01, 0x02, 0x02, 0xFF});
  file[8 + 48] = 254;  // a colour list longer than the header can hold
  file[8 + 514] = file[8 + 515] = file[8 + 516] = 0xFF;  // a section far past the end
  // Neither count leads the reader outside the file: the two stitches still read and at most one
  // thread is made.
  const Pattern pattern = read_pec(file);
  EXPECT_EQ(sewn(pattern).size(), 2u);
  EXPECT_LE(pattern.threadlist.size(), 1u);
}

TEST(PecReader, EveryTruncationFailsCleanlyOrKeepsTheStitchesRead) {
  const auto file = write_pec(three_colour_design());
  const std::size_t full = sewn(read_pec(file)).size();
  // Every prefix is read, from empty up to one byte short of the whole file.
  for (std::size_t length = 0; length < file.size(); ++length) {
    const std::vector<std::uint8_t> prefix(file.begin(), file.begin() + length);
    try {
      const Pattern pattern = read_pec(prefix);
      EXPECT_LE(sewn(pattern).size(), full);
      ASSERT_FALSE(pattern.stitches.empty());
      EXPECT_EQ(pattern.stitches.back().command, END);
    } catch (const DesignReadError&) {
      // 8 + 528 covers the magic, the 512-byte header and the 16-byte section header.
      EXPECT_LT(length, 8u + 528) << "a file with its whole header must not fail";
    }
  }
}

TEST(PecSamples, ReadWithTheColoursCountsAndExtentsOfTheirHeaders) {
  for (const auto& path : sample_paths("PEC")) {
    SCOPED_TRACE(path.filename().string());
    const auto data = read_file_bytes(path.string());
    const auto raw = raw_pec_block(data);
    const Pattern pattern = read_pec(data);
    EXPECT_GT(sewn(pattern).size(), 20u);
    // raw_pec_block adds one back to the stored count, so the number of blocks must equal the
    // number of changes plus one.
    EXPECT_EQ(count_color_changes(pattern) + 1, raw.colors.size());
    ASSERT_EQ(pattern.threadlist.size(), raw.colors.size());
    for (std::size_t block = 0; block < raw.colors.size(); ++block) {
      EXPECT_EQ(pattern.threadlist[block].color, pec_thread_palette()[raw.colors[block]].color);
    }
    // These producers place the stream origin at the design's corner and store its size.
    const Bounds bounds = pattern_bounds(pattern);
    EXPECT_EQ(bounds.min_x, 0);
    EXPECT_EQ(bounds.min_y, 0);
    EXPECT_EQ(bounds.width(), raw.width);
    EXPECT_EQ(bounds.height(), raw.height);
  }
}

TEST(PecWriter, WritesTheHeaderSectionAndThumbnailsTheNotesRequire) {
  const Pattern design = three_colour_design();
  const auto file = write_pec(design);
  const auto raw = raw_pec_block(file);
  const std::size_t p = 8;
  EXPECT_EQ(std::string(file.begin(), file.begin() + 8), "#PEC0001");
  // 'My design-1!' loses its space, hyphen, digit and '!' to become 'Mydesign', padded with spaces
  // to 16 characters after 'LA:'.
  EXPECT_EQ(std::string(file.begin() + p, file.begin() + p + 19), "LA:Mydesign        ");
  EXPECT_EQ(file[p + 19], 0x0D);
  EXPECT_EQ(file[p + 34], 6);
  EXPECT_EQ(file[p + 35], 38);
  // Black twice: the STOP repeats its entry.
  EXPECT_EQ(raw.colors, (std::vector<std::uint8_t>{5, 20, 20}));
  // After the three colour indices, the rest of the 512-byte header is spaces.
  for (std::size_t at = p + 49 + 3; at < p + 512; ++at) ASSERT_EQ(file[at], 0x20) << at;
  EXPECT_EQ(file[raw.thumbnails_offset - 1], 0xFF);
  // Four thumbnails: the overall one plus one per colour block.
  EXPECT_EQ(file.size(), raw.thumbnails_offset + 228 * 4);
  EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + p + 517, file.begin() + p + 520),
            (std::vector<std::uint8_t>{0x31, 0xFF, 0xF0}));
  // Width and height are the extents: 2900 - (-300) = 3200 and 240 - (-464) = 704.
  EXPECT_EQ(raw.width, 2900 - -300);
  EXPECT_EQ(raw.height, 240 - -464);
  EXPECT_EQ(file[p + 524] | file[p + 525] << 8, 0x01E0);
  EXPECT_EQ(file[p + 526] | file[p + 527] << 8, 0x01B0);
  // The stream opens with a long-form jump on both values.
  EXPECT_EQ(file[p + 528] & 0xF0, 0x90);
  EXPECT_EQ(file[p + 530] & 0xF0, 0x90);
  // Change marks alternate 2, 1.
  std::vector<std::uint8_t> marks;
  // Scans the stream for FE B0 and collects the byte after each pair.
  for (std::size_t at = p + 528; at + 2 < raw.thumbnails_offset; ++at) {
    if (file[at] == 0xFE && file[at + 1] == 0xB0) marks.push_back(file[at + 2]);
  }
  EXPECT_EQ(marks, (std::vector<std::uint8_t>{2, 1}));
}

// The writers foresee the stream's extent from the stitches; a change dropped before the first
// stitch still sets the origin, so the first move is split far from any stitch and the extent
// must come from the records themselves.
TEST(PecWriter, StoredSizeSpansEveryRecordWhenTheFirstMoveIsSplit) {
  Pattern design;
  // The change at (-10000, -8000) comes before any stitch, while the stitches sit near (5000,
  // 6000).
  design.add(-10000, -8000, COLOR_CHANGE);
  design.add(5000, 6000);
  design.add(5010, 6000);
  design.add(5020, 6010, STOP);
  design.add(5030, 6000);
  // Function pointers let the PEC and PES writers share one loop. raw_pec_block finds the PEC
  // block inside a PES file through the offset stored at byte 8.
  struct Codec {
    const char* name;
    std::vector<std::uint8_t> (*write)(const Pattern&);
    Pattern (*read)(std::span<const std::uint8_t>);
  };
  for (const Codec& codec :
       {Codec{"pec", write_pec, read_pec}, Codec{"pes", write_pes, read_pes}}) {
    SCOPED_TRACE(codec.name);
    const auto file = codec.write(design);
    const Bounds bounds = pattern_bounds(codec.read(file));
    const auto raw = raw_pec_block(file);
    EXPECT_LT(bounds.min_x, 15000);  // the pieces of the first move are records too
    EXPECT_EQ(bounds.width(), raw.width);
    EXPECT_EQ(bounds.height(), raw.height);
  }
}

// The facts foreseen from the stitches are the ones the walk over the records finds, for changes
// and stops anywhere in a long design (runs of them around every multiple of 4096 stitches, and
// at the end) and for records after END, which neither counts: a miss would only cost a second
// walk, so the foresight is checked here rather than through the file.
TEST(PecWriter, ForeseenFactsMatchTheWalkForChangesAnywhere) {
  // Record index i gets offset (i + 3) % 4096, so offsets 0 to 5 (alternating STOP and
  // COLOR_CHANGE) fall on indices 4093 to 4098 and every 4096 after. Near the start they fall on
  // indices 1 and 2. The last record is forced to a change; for 12291 the run ends at index 12290,
  // the last one.
  for (const std::size_t length : {std::size_t{4096}, std::size_t{12291}}) {
    Pattern design;
    for (std::size_t index = 0; index < length; ++index) {
      const std::size_t offset = (index + 3) % 4096;
      int command = STITCH;
      if (index > 0 && offset < 6) command = offset % 2 == 0 ? STOP : COLOR_CHANGE;
      if (index + 1 == length) command = COLOR_CHANGE;
      design.add(static_cast<double>(index % 300), static_cast<double>(index % 170), command);
    }
    design.end();
    // A stitch after END, closed by a second END, which neither the foresight nor the walk may
    // count.
    design.add(5000, 5000);
    design.end();
    SCOPED_TRACE(length);
    const PecDesign foreseen = prepare_pec_design(design);
    // The no-op sink discards the records, so only the facts the walk returns are compared.
    const PecStreamFacts walked =
        walk_pec_records(design, foreseen, [](std::span<const PecRecord>) {});
    EXPECT_EQ(foreseen.facts.opened_by_stop, walked.opened_by_stop);
    EXPECT_EQ(foreseen.facts.extent, walked.extent);
    EXPECT_TRUE(foreseen.facts == walked);
  }
}

TEST(PecWriter, RoundTripKeepsPositionsTrimsStopsAndChanges) {
  const Pattern design = three_colour_design();
  const Pattern read_back = read_pec(write_pec(design));
  expect_same_sewn_positions(design, read_back);
  // The change from red to black reads back as COLOR_CHANGE. The stop reads back as STOP because
  // its block repeats black's index.
  EXPECT_EQ(changes(read_back), (std::vector<int>{COLOR_CHANGE, STOP}));
  EXPECT_EQ(count_commands(read_back, TRIM), 1u);
  ASSERT_EQ(read_back.threadlist.size(), 3u);
  // Red and black are palette colours, so they come back exactly.
  EXPECT_EQ(read_back.threadlist[0].color, 0xED171Fu);
  EXPECT_EQ(read_back.threadlist[2].color, 0x000000u);
}

TEST(PecWriter, EncodesEdgeMovesInTheirShortestSafeForm) {
  struct MoveCase {
    int dx;
    int dy;
    std::vector<std::uint8_t> bytes;  // the stitch record after the leading jump
  };
  // 62 and -63 fit the short form (0x41 is -63 in seven bits). 63 and -64 are written long
  // (0x803F, 0x8FC0), although the reader accepts them short. -1 is 0x7F, and 2047 and -2047 are
  // 0x87FF and 0x8801.
  const std::vector<MoveCase> cases = {
      {62, -63, {0x3E, 0x41}},
      {63, -64, {0x80, 0x3F, 0x8F, 0xC0}},
      {-1, 0, {0x7F, 0x00}},
      {2047, -2047, {0x87, 0xFF, 0x88, 0x01}},
  };
  for (const MoveCase& test : cases) {
    SCOPED_TRACE(std::to_string(test.dx) + "," + std::to_string(test.dy));
    Pattern pattern;
    pattern.add(0, 0);
    pattern.add(test.dx, test.dy);
    const auto file = write_pec(pattern);
    // Leading jump (4 bytes), the zero stitch at the first point (2 bytes), then the move.
    const std::size_t at = 8 + 528 + 4 + 2;
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + at, file.begin() + at + test.bytes.size()),
              test.bytes);
    // The END byte must follow the move directly.
    EXPECT_EQ(file[at + test.bytes.size()], 0xFF);
    expect_same_sewn_positions(pattern, read_pec(file));
  }
}

TEST(PecWriter, TrimIsTheFlagOfTheNextMoveOrAMoveOfNothing) {
  Pattern pattern;
  pattern.add(0, 0);
  pattern.add(10, 10);
  pattern.add(10, 10, TRIM);
  pattern.add(500, 10, JUMP);
  pattern.add(500, 20);
  pattern.add(500, 20, TRIM);  // straight before a change
  pattern.add(500, 20, COLOR_CHANGE);
  pattern.add(510, 30);
  const auto file = write_pec(pattern);
  const std::size_t at = 8 + 528 + 4 + 2 + 2;  // after the leading jump and two stitches
  // The trim rides on the next move as flag 0x20. 0xA1EA is a long x of 0x1EA = 490 with the trim
  // flag, and A0 00 is a trimmed y of 0.
  EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + at, file.begin() + at + 4),
            (std::vector<std::uint8_t>{0xA1, 0xEA, 0xA0, 0x00}));
  // A trim just before a change has no move to ride on. It is written as a trimmed move of
  // nothing, A0 00 A0 00, before FE B0 02.
  EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + at + 6, file.begin() + at + 13),
            (std::vector<std::uint8_t>{0xA0, 0x00, 0xA0, 0x00, 0xFE, 0xB0, 0x02}));
  const Pattern read_back = read_pec(file);
  EXPECT_EQ(count_commands(read_back, TRIM), 2u);
  expect_same_sewn_positions(pattern, read_back);
}

TEST(PecWriter, EmptyDesignIsTheVendorsEmptyBlock) {
  const auto file = write_pec(Pattern{});
  // 8 + 512 + 13 + 228: the magic, the header, a 13-byte section and one framed thumbnail.
  ASSERT_EQ(file.size(), 8u + 512 + 13 + 228);
  // 0xFF in the count byte means no colours.
  EXPECT_EQ(file[8 + 48], 0xFF);
  // The section's length field holds 13 and its size fields 0x03E8 = 1000. FF then ends an empty
  // stream.
  EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + 8 + 512, file.begin() + 8 + 525),
            (std::vector<std::uint8_t>{0x00, 0x00, 0x0D, 0x00, 0x00, 0x31, 0xFF, 0xF0, 0xE8, 0x03,
                                       0xE8, 0x03, 0xFF}));
  EXPECT_EQ(thumbnail_at(file, 8 + 525), framed_thumbnail());
  const Pattern read_back = read_pec(file);
  EXPECT_TRUE(sewn(read_back).empty());
  EXPECT_TRUE(read_back.threadlist.empty());
}

TEST(PecWriter, RefusesMoreColourBlocksThanTheListHolds) {
  Pattern pattern;
  // 256 changes make 257 blocks. The one-byte count holds blocks minus one, so 256 does not fit.
  for (int block = 0; block < 256; ++block) {
    pattern.add(block, 0);
    pattern.add(block, 0, COLOR_CHANGE);
  }
  pattern.add(0, 0);
  EXPECT_THROW(write_pec(pattern), DesignWriteError);
}

TEST(PecThumbnails, FrameMatchesTheVendorRowsByteByByte) {
  const PecThumbnail frame = framed_thumbnail();
  // Each row is 6 bytes, or 48 pixels, and the frame has 38 rows.
  const auto row = [&](int y) {
    return std::vector<std::uint8_t>(frame.begin() + y * 6, frame.begin() + y * 6 + 6);
  };
  using Bytes = std::vector<std::uint8_t>;
  EXPECT_EQ(row(0), Bytes(6, 0x00));
  EXPECT_EQ(row(1), (Bytes{0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}));
  EXPECT_EQ(row(2), (Bytes{0x08, 0, 0, 0, 0, 0x10}));
  EXPECT_EQ(row(3), (Bytes{0x04, 0, 0, 0, 0, 0x20}));
  for (int y = 4; y <= 33; ++y) EXPECT_EQ(row(y), (Bytes{0x02, 0, 0, 0, 0, 0x40})) << y;
  EXPECT_EQ(row(34), (Bytes{0x04, 0, 0, 0, 0, 0x20}));
  EXPECT_EQ(row(35), (Bytes{0x08, 0, 0, 0, 0, 0x10}));
  EXPECT_EQ(row(36), (Bytes{0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}));
  EXPECT_EQ(row(37), Bytes(6, 0x00));
}

TEST(PecThumbnails, ShowTheDesignAndEachColourBitByBit) {
  // Two horizontal lines 10 mm long and 5 mm apart, one per colour: scaled by 39/100 into the
  // 40 x 30 pixel area from (4, 4) and centred, they fall on rows 9 and 28, columns 4 to 43.
  Pattern pattern;
  for (int x = 0; x <= 100; x += 20) pattern.add(x, 0);
  pattern.add(100, 0, COLOR_CHANGE);
  pattern.add(0, 50, JUMP);
  for (int x = 0; x <= 100; x += 20) pattern.add(x, 50);
  pattern.threadlist = {PatternThread{0xED171F}, PatternThread{0x000000}};
  const auto file = write_pec(pattern);
  const auto raw = raw_pec_block(file);
  ASSERT_EQ(file.size(), raw.thumbnails_offset + 3 * kPecThumbnailBytes);

  const PecThumbnail frame = framed_thumbnail();
  const std::vector<std::vector<int>> rows_per_image = {{9, 28}, {9}, {28}};
  // Image 0 is the whole design with both lines; images 1 and 2 each show one colour.
  for (std::size_t image = 0; image < rows_per_image.size(); ++image) {
    SCOPED_TRACE("image " + std::to_string(image));
    const PecThumbnail thumbnail =
        thumbnail_at(file, raw.thumbnails_offset + image * kPecThumbnailBytes);
    for (int y = 0; y < kPecThumbnailHeight; ++y) {
      for (int x = 0; x < kPecThumbnailWidth; ++x) {
        const auto& rows = rows_per_image[image];
        const bool on_line =
            x >= 4 && x <= 43 && std::find(rows.begin(), rows.end(), y) != rows.end();
        // Every pixel must be set exactly when it lies on a line or in the frame, so stray bits
        // fail too.
        ASSERT_EQ(thumbnail_pixel(thumbnail, x, y), on_line || thumbnail_pixel(frame, x, y))
            << "pixel " << x << "," << y;
      }
    }
  }
}

TEST(PecRoundTrip, EverySampleKeepsPositionsChangesAndNearestPaletteColours) {
  auto files = sample_paths("PEC");
  const auto pes = sample_paths("PES");
  files.insert(files.end(), pes.begin(), pes.end());
  for (const auto& path : files) {
    SCOPED_TRACE(path.filename().string());
    // PEC and PES samples are both read with read_any, then written as PEC and read back.
    const Pattern original = read_any(path.string());
    const Pattern read_back = read_pec(write_pec(original));
    expect_same_sewn_positions(original, read_back);
    EXPECT_EQ(changes(read_back), changes(original));
    EXPECT_EQ(count_commands(read_back, TRIM), count_commands(original, TRIM));
    ASSERT_EQ(read_back.threadlist.size(), original.threadlist.size());
    for (std::size_t block = 0; block < original.threadlist.size(); ++block) {
      // The writer maps each thread to its nearest palette entry, so the read-back colour is that
      // entry's colour, not the original.
      const auto nearest = original.threadlist[block].nearest_color_index(pec_thread_palette());
      ASSERT_TRUE(nearest);
      EXPECT_EQ(read_back.threadlist[block].color, pec_thread_palette()[*nearest].color) << block;
    }
  }
}

}  // namespace
}  // namespace embroidery
