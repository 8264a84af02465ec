/*
 * Checks the EXP reader and writer. The format is a stream of two-byte signed records with y
 * growing upward in the file; a first byte 0x80 introduces a four-byte command record, and the
 * reader appends an END that the writer never writes. Reader cases, cuts at every length, and
 * sibling files of the same designs in DST and U01 check the decoding; writer tests check exact
 * bytes and that 0x80 never appears as a displacement, and round trips check that samples survive.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/format_table.h"
#include "tests/platform/embroidery/sample_files.h"
#include "tests/platform/embroidery/stitch_views.h"

namespace embroidery {
namespace {

using testing::Point;
using testing::sample_bytes;
using testing::sample_names;
using testing::records_of;
using testing::with_command;

using Bytes = std::vector<std::uint8_t>;

// Needle penetrations, with the extra zero-length stitches some producers add on landing points
// folded into one.
std::vector<Point> penetrations(const Pattern& pattern) {
  // std::unique folds only equal points next to each other, so a point sewn twice far apart in the
  // design is kept twice.
  std::vector<Point> points = with_command(pattern, STITCH);
  points.erase(std::unique(points.begin(), points.end()), points.end());
  return points;
}

// --- reading -----------------------------------------------------------------------------------

TEST(ExpReader, DecodesEachRecordKind) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::vector<Point> expected;  // without the END the reader appends
  };
  // Traced: 0x05 0xFB is (5, -5) in the file and (5, 5) in the model; 0x80 as a second byte is a
  // dy of -128, since only a first byte of 0x80 escapes; the trim's 07 00 bytes move nothing, and
  // a lone 0x1A at the end is dropped.
  const Case cases[] = {
      {"stitch, y up in the file", {0x05, 0xFB}, {{5, 5, STITCH}}},
      {"largest stitches", {0x7F, 0x81, 0x81, 0x7F}, {{127, 127, STITCH}, {0, 0, STITCH}}},
      {"y of -128 in a stitch", {0x01, 0x80}, {{1, 128, STITCH}}},
      {"colour change",
       {0x01, 0x00, 0x80, 0x01, 0x00, 0x00},
       {{1, 0, STITCH}, {1, 0, COLOR_CHANGE}}},
      {"colour change carrying a move",
       {0x01, 0x00, 0x80, 0x01, 0x00, 0x81},
       {{1, 0, STITCH}, {1, 0, COLOR_CHANGE}, {1, 127, JUMP}}},
      {"80 02 is a jump, not a stitch",
       {0x80, 0x02, 0x7F, 0x00, 0x7F, 0x00},
       {{127, 0, JUMP}, {254, 0, STITCH}}},
      {"80 04 jump", {0x80, 0x04, 0x9C, 0x14}, {{-100, -20, JUMP}}},
      {"trim bytes are no move",
       {0x0A, 0x00, 0x80, 0x80, 0x07, 0x00, 0x01, 0x00},
       {{10, 0, STITCH}, {10, 0, TRIM}, {11, 0, STITCH}}},
      {"a lone last byte", {0x01, 0x02, 0x1A}, {{1, -2, STITCH}}},
      {"a command cut by the end of the file", {0x01, 0x02, 0x80, 0x04, 0x05}, {{1, -2, STITCH}}},
      {"unknown command ends the design",
       {0x01, 0x02, 0x80, 0x06, 0x00, 0x00, 0x01, 0x00},
       {{1, -2, STITCH}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The reader ends each read with an END, checked and removed here before comparing.
    std::vector<Point> read = records_of(read_exp(c.bytes));
    ASSERT_FALSE(read.empty());
    EXPECT_EQ(read.back().command, END);
    read.pop_back();
    EXPECT_EQ(read, c.expected);
  }
}

// After a stitch an unknown command just ends the design; before any stitch it makes the read
// throw.
TEST(ExpReader, AnUnknownCommandBeforeAnyStitchIsNoExpFile) {
  EXPECT_THROW(read_exp(Bytes{0x80, 0x33, 0x00, 0x00, 0x01, 0x01}), DesignReadError);
}

// An empty input is no error: the read holds only the END.
TEST(ExpReader, AnEmptyFileIsAnEmptyDesign) {
  const Pattern pattern = read_exp(Bytes{});
  ASSERT_EQ(pattern.stitches.size(), 1u);
  EXPECT_EQ(pattern.stitches[0].command, END);
  EXPECT_TRUE(pattern.threadlist.empty());
}

// Unlike DST there is no shortest readable size: every cut reads without throwing and gives a
// prefix of the whole file's records.
TEST(ExpReader, ATruncatedFileGivesTheRecordsBeforeTheCut) {
  const Bytes file = sample_bytes("EXP", "scene-wilcom-bernina.EXP");
  const std::vector<Point> whole = records_of(read_exp(file));
  for (std::size_t size = 0; size < file.size(); ++size) {
    SCOPED_TRACE(size);
    std::vector<Point> read =
        records_of(read_exp(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size))));
    ASSERT_EQ(read.back().command, END);
    read.pop_back();
    ASSERT_TRUE(std::equal(read.begin(), read.end(), whole.begin()));
  }
}

// --- the real files ----------------------------------------------------------------------------

// Files saved by one program in both formats sew the same stitches: a check of axes, signs and
// of which codes move the needle.
TEST(ExpSamples, SewWhatTheirDstSiblingsSew) {
  // Each pair is one design saved twice; stitches and colour changes must match point for point,
  // which fails if an axis, a sign or a moving code is decoded wrong.
  const std::pair<const char*, const char*> siblings[] = {
      {"Cake 3.exp", "Cake 3.dst"},
      {"Hopea.exp", "Hopea.DST"},
      {"fat-cat.exp", "fat-cat.dst"},
      {"heart-with-leaves.exp", "heart-with-leaves.dst"},
      {"love-bird-house.exp", "love-bird-house.dst"},
      {"random1-ew.exp", "random1-ew.dst"},
      {"random1-premier.exp", "random1-premier.dst"},
      {"scene-premier.exp", "scene-premier.dst"},
      {"spiralbox-ew.exp", "spiralbox-ew.DST.dst"},
  };
  for (const auto& [exp_name, dst_name] : siblings) {
    SCOPED_TRACE(exp_name);
    const Pattern exp = read_exp(sample_bytes("EXP", exp_name));
    const Pattern dst = read_dst(sample_bytes("DST", dst_name));
    EXPECT_EQ(with_command(exp, STITCH), with_command(dst, STITCH));
    EXPECT_EQ(with_command(exp, COLOR_CHANGE), with_command(dst, COLOR_CHANGE));
  }
}

// This file writes every move with the `80 02` lead-in; read as stitches it would have 160.
TEST(ExpSamples, JumpLeadInsOfTheEwFileAreJumps) {
  // 30 stitches and 130 jumps make up the 160 records.
  const Pattern pattern = read_exp(sample_bytes("EXP", "random1-ew.exp"));
  EXPECT_EQ(count_commands(pattern, STITCH), 30u);
  EXPECT_EQ(count_commands(pattern, JUMP), 130u);
}

// Its two `80 80 07 00` records sit where the design's DST and U01 files trim; applying the
// `07 00` as a move would shift everything after them by 0.7 mm each.
TEST(ExpSamples, TrimsOfTheBerninaFileMoveNothing) {
  // The EXP file's trims must sit where the U01 file's do, and its penetrations and end point must
  // equal the DST file's, which holds only if the trim bytes move nothing.
  const Pattern exp = read_exp(sample_bytes("EXP", "scene-wilcom-bernina.EXP"));
  const Pattern dst = read_dst(sample_bytes("DST", "scene-wilcom.DST"));
  const Pattern u01 = read_u01(sample_bytes("U01", "scene-wilcom.U01"));
  EXPECT_EQ(with_command(exp, TRIM), with_command(u01, TRIM));
  EXPECT_EQ(with_command(exp, TRIM).size(), 2u);
  EXPECT_EQ(penetrations(exp), penetrations(dst));
  EXPECT_EQ(exp.stitches.back().x, dst.stitches.back().x);
  EXPECT_EQ(exp.stitches.back().y, dst.stitches.back().y);
}

// --- writing -----------------------------------------------------------------------------------

TEST(ExpWriter, WritesEachCommandInItsForm) {
  Pattern pattern;
  pattern.add(3, -4);          // stitch
  pattern.add(-97, -4, JUMP);  // jump of -100
  pattern.add(-97, -4, TRIM);
  pattern.add(-97, -4, COLOR_CHANGE);
  pattern.add(-97, 124);  // stitch of 128 down: a jump and a stitch
  pattern.add(-97, 124, STOP);
  pattern.add(30, 124);  // stitch of 127 right: one record
  pattern.end();
  // The writer keeps 0x80 out of displacement bytes, so the move of 128, which would be file dy
  // -128 or 0x80, goes as a jump and a stitch of -64 (0xC0) each; 0x9C is the x of -100.
  const Bytes expected = {0x03, 0x04,              // y up in the file
                          0x80, 0x04, 0x9C, 0x00,  // jump
                          0x80, 0x80, 0x07, 0x00,  // trim
                          0x80, 0x01, 0x00, 0x00,  // colour change
                          0x80, 0x04, 0x00, 0xC0,  // first half of the long stitch as a jump
                          0x00, 0xC0,              // the stitch carries the rest
                          0x80, 0x01, 0x00, 0x00,  // a stop is written as a change
                          0x7F, 0x00};
  EXPECT_EQ(write_exp(pattern), expected);
}

// Steps run from -130 to 130 in x and the opposite in y, crossing the 127 limit and hitting the
// exact -128 and 128.
TEST(ExpWriter, NeverWritesTheEscapeByteAsADisplacement) {
  Pattern pattern;
  for (int step = -130; step <= 130; ++step) {
    const Stitch last = pattern.stitches.empty() ? Stitch{} : pattern.stitches.back();
    pattern.add(last.x + step, last.y - step);
  }
  const Bytes file = write_exp(pattern);
  // Walks the file record by record, four bytes after a 0x80 escape and two otherwise, checking
  // each displacement byte.
  for (std::size_t at = 0; at + 1 < file.size();) {
    if (file[at] == 0x80) {
      EXPECT_NE(file[at + 2], 0x80);
      EXPECT_NE(file[at + 3], 0x80);
      at += 4;
    } else {
      EXPECT_NE(file[at + 1], 0x80);
      at += 2;
    }
  }
  // The stitches still read back to the same points.
  EXPECT_EQ(with_command(read_exp(file), STITCH), with_command(pattern, STITCH));
}

// With no records nothing is written, not even an END.
TEST(ExpWriter, AnEmptyPatternIsAnEmptyFile) {
  EXPECT_TRUE(write_exp(Pattern{}).empty());
}

// Unlike the DST round trip, jumps must survive too.
TEST(ExpRoundTrip, SamplesKeepTheirStitchesChangesAndTrims) {
  for (const std::string& name : sample_names("EXP")) {
    SCOPED_TRACE(name);
    const Pattern original = read_exp(sample_bytes("EXP", name));
    const Pattern again = read_exp(write_exp(original));
    EXPECT_EQ(with_command(again, STITCH), with_command(original, STITCH));
    EXPECT_EQ(with_command(again, COLOR_CHANGE), with_command(original, COLOR_CHANGE));
    EXPECT_EQ(with_command(again, TRIM), with_command(original, TRIM));
    EXPECT_EQ(with_command(again, JUMP), with_command(original, JUMP));
  }
}

}  // namespace
}  // namespace embroidery
