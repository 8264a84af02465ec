/*
 * Tests the G-code reader and writer. Each stitch is a move line followed by a Z "needle cycle"
 * line, and model units are tenths of a millimetre. By default both axes are negated on the way
 * out and again on the way in. Sample files are checked against their own comment headers and
 * against DST extents. Small programs cover the accepted dialects and what gets rejected.
 * demo_pattern gives the exact writer output and a round trip, and thread comment lines are
 * checked in both directions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/gcode_options.h"
#include "platform/embroidery/format_table.h"
#include "platform/embroidery/thread_text.h"
#include "tests/platform/embroidery/stitch_views.h"

namespace embroidery {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::command_records;
using testing::Record;

Bytes gcode_bytes(std::string_view text) {
  return Bytes(text.begin(), text.end());
}
std::string text_of(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// The number after "(NAME: " in a file's comment header.
double header_value(const std::string& text, const std::string& name) {
  // The value starts right after "(", the name and ": ", which is three characters plus the name.
  // For "(EXTENTS_LEFT: -0.500)", stod reads -0.5 and stops at the ")". A missing name gives 0, so
  // a file without a COMMAND_STOP line adds nothing to the colour-change total below.
  const std::size_t at = text.find("(" + name + ": ");
  if (at == std::string::npos) return 0;
  return std::stod(text.substr(at + name.size() + 3));
}

std::size_t occurrences(const std::string& text, std::string_view needle) {
  std::size_t count = 0;
  // Searching again from at + 1 counts every start position, overlapping ones included.
  for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
    ++count;
  return count;
}

TEST(GcodeSamples, ReadAsTheirOwnCommentHeadersDescribe) {
  for (const char* name : {"random1.gcode", "scene.gcode", "spiralbox.gcode"}) {
    SCOPED_TRACE(name);
    const Bytes bytes = read_file_bytes(std::string(SAMPLES_DIR) + "/GCODE/" + name);
    const std::string text = text_of(bytes);
    const Pattern pattern = read_gcode(bytes);
    EXPECT_EQ(count_commands(pattern, STITCH), header_value(text, "COMMAND_STITCH"));
    // Stops are written as the same pause as colour changes.
    EXPECT_EQ(count_color_changes(pattern),
              header_value(text, "COMMAND_COLOR_CHANGE") + header_value(text, "COMMAND_STOP"));
    // One thread is expected per "(Thread" comment in the file.
    EXPECT_EQ(pattern.threadlist.size(), occurrences(text, "(Thread"));
    // The extents describe the coordinates as written, which negate both model axes.
    const Bounds bounds = pattern_bounds(pattern);
    // Millimetres become tenths and the sign flips, so the right extent gives the smallest x.
    // EXTENTS_RIGHT 10.2 means min_x -102.
    EXPECT_DOUBLE_EQ(bounds.min_x, -10 * header_value(text, "EXTENTS_RIGHT"));
    EXPECT_DOUBLE_EQ(bounds.max_x, -10 * header_value(text, "EXTENTS_LEFT"));
    EXPECT_DOUBLE_EQ(bounds.min_y, -10 * header_value(text, "EXTENTS_BOTTOM"));
    EXPECT_DOUBLE_EQ(bounds.max_y, -10 * header_value(text, "EXTENTS_TOP"));
  }
}

TEST(GcodeSamples, DefaultAxisFlipsMatchTheSameDesignsInDst) {
  // DST header extents (+X, −X, +Y, −Y with y up) of the same test patterns.
  struct Case {
    const char* gcode;
    Bounds dst;
  };
  const Case cases[] = {
      {"random1.gcode", {-479, -499, 469, 469}},
      {"spiralbox.gcode", {-257, -131, 106, 231}},
  };
  for (const Case& sample : cases) {
    SCOPED_TRACE(sample.gcode);
    const Bounds bounds =
        pattern_bounds(read_as("GCODE", std::string(SAMPLES_DIR) + "/GCODE/" + sample.gcode));
    // A tolerance of one unit allows for rounding between the two formats' coordinates.
    EXPECT_NEAR(bounds.min_x, sample.dst.min_x, 1.0);
    EXPECT_NEAR(bounds.min_y, sample.dst.min_y, 1.0);
    EXPECT_NEAR(bounds.max_x, sample.dst.max_x, 1.0);
    EXPECT_NEAR(bounds.max_y, sample.dst.max_y, 1.0);
  }
}

TEST(GcodeSamples, ThreadCommentsGiveColoursAndFields) {
  const Pattern pattern = read_as("GCODE", std::string(SAMPLES_DIR) + "/GCODE/scene.gcode");
  ASSERT_EQ(pattern.threadlist.size(), 3u);
  EXPECT_EQ(pattern.threadlist[0].color, 0x9BA88Du);
  EXPECT_EQ(pattern.threadlist[0].description, "Random");
  // A brand written as "None" reads back as an empty string.
  EXPECT_EQ(pattern.threadlist[0].brand, "");  // "None"
  EXPECT_EQ(pattern.threadlist[2].color, 0x1FA07Bu);
}

TEST(GcodeReader, ReadsTheDialectsInUse) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<Record> expected;
  };
  // Expected records are in tenths with both axes negated, so X1 Y2 gives -10, -20. A stitch is
  // recorded at the Z line, at the position of the move before it. In inches, X1 is 25.4 mm, which
  // gives -254. In relative mode, X1 Y-1 from (1, 1) lands at (2, 0). Moves to the origin, such as
  // the leading G0 X0.0 Y0.0 and the return before M30, produce no record, and nothing after M30
  // or M02 is read.
  const Case cases[] = {
      {"move then needle cycle", "G0 X1 Y2\nG0 Z1\n", {{STITCH, -10, -20}}},
      {"CRLF and pause",
       "G0 X1 Y2\r\nG0 Z1\r\nM00\r\nG0 X2 Y2\r\nG0 Z2\r\n",
       {{STITCH, -10, -20}, {COLOR_CHANGE, -10, -20}, {STITCH, -20, -20}}},
      {"CR only", "G0 X1 Y2\rG0 Z1\rG0 X1 Y3\rG0 Z2", {{STITCH, -10, -20}, {STITCH, -10, -30}}},
      {"comments", "G0 X1 (X9 Y9) Y2 ; X7 Y7\n(Z5)\nG0 Z1\n", {{STITCH, -10, -20}}},
      {"lower case, spaces and plus", "g0 x 1.5 y +2\ng0 z1\n", {{STITCH, -15, -20}}},
      {"block delete", "/G0 X1 Y1\nG0 Z1\n", {{STITCH, -10, -10}}},
      {"modal motion", "G1 X1 Y1\nZ1\nX2 Y2\nZ2\n", {{STITCH, -10, -10}, {STITCH, -20, -20}}},
      {"one axis keeps the other",
       "G0 X1 Y1\nG0 Z1\nG0 X3\nG0 Z2\n",
       {{STITCH, -10, -10}, {STITCH, -30, -10}}},
      {"relative",
       "G91\nG0 X1 Y1\nG0 Z1\nG0 X1 Y-1\nG0 Z1\n",
       {{STITCH, -10, -10}, {STITCH, -20, 0}}},
      {"inches", "G20\nG0 X1 Y0.5\nG0 Z1\n", {{STITCH, -254, -127}}},
      {"move without a cycle is a jump",
       "G0 X1 Y1\nG0 X2 Y2\nG0 Z1\n",
       {{JUMP, -10, -10}, {STITCH, -20, -20}}},
      {"without any Z every move sews",
       "G1 X1 Y1\nG1 X2 Y2\nG1 X3 Y3\n",
       {{STITCH, -10, -10}, {STITCH, -20, -20}, {STITCH, -30, -30}}},
      {"return before the end is dropped, nothing after it read",
       "G0 X0.0 Y0.0\nG0 X1 Y1\nG0 Z1\nG0 X0 Y0\nM30\nG0 X5 Y5\nG0 Z2\n",
       {{STITCH, -10, -10}}},
      {"homing is no move",
       "G0 X1 Y1\nG0 Z1\nG28 X0 Y0\nG0 X2 Y2\nG0 Z2\n",
       {{STITCH, -10, -10}, {STITCH, -20, -20}}},
      {"optional stop and program end",
       "G0 X1 Y1 Z1\nM01\nG0 X2 Y2 Z2\nM02\nG0 X3 Y3 Z3\n",
       {{STITCH, -10, -10}, {COLOR_CHANGE, -10, -10}, {STITCH, -20, -20}}},
      {"absurd coordinates are ignored",
       "G0 X1 Y1\nG0 Z1\nG0 X99999999999999999 Y1\nG0 Z2\n",
       {{STITCH, -10, -10}}},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    const Pattern pattern = read_gcode(gcode_bytes(test_case.text));
    EXPECT_EQ(command_records(pattern), test_case.expected);
    // Each read ends with END, even when the program has no end command.
    EXPECT_EQ(pattern.stitches.back().command, END);
  }
}

TEST(GcodeReader, FlipOptionsAreUndone) {
  const Pattern pattern =
      read_gcode(gcode_bytes("G0 X1 Y2\nG0 Z1\n"), GcodeOptions{.flip_x = false, .flip_y = true});
  EXPECT_EQ(command_records(pattern), (std::vector<Record>{{STITCH, 10, -20}}));
}

// Plain move and needle lines take a direct path; a trailing comment sends the same line through
// the general one. Both must give bit-identical coordinates, in millimetres and inches, absolute
// and relative, for numbers near the limits of the direct path.
TEST(GcodeReader, PlainLinesReadExactlyAsTheGeneralPathReadsThem) {
  const std::vector<std::string> numbers = {
      "0",          "-0",          "0.0005",           "-1.2345",
      "10.200",     "-10.2",       "0.00049",          "123.45678",
      ".5",         "-.001",       "99999.9999",       "100000000",
      "1e3",        "12345678901", "1.23456789012345", "1234567890123456",
      "00012.5000", "7."};
  // Keeps the file readable where both moves are too large to be kept.
  const std::string kSewnAnyway = "G0 X1 Y1\nG0 Z3\n";
  // Each pair is tried in absolute and relative mode, and in millimetres and inches.
  for (const std::string prefix : {"", "G91\n", "G20\n", "G91\nG20\n"}) {
    for (std::size_t index = 0; index < numbers.size(); ++index) {
      const std::string& x = numbers[index];
      // Because 7 and 18 share no factor, y visits every number exactly once while x does too,
      // each time with a different partner. Index 0 pairs "0" with "-1.2345".
      const std::string& y = numbers[(index * 7 + 3) % numbers.size()];
      SCOPED_TRACE(prefix + "X" + x + " Y" + y);
      // The plain form also mixes G0, G01, G1 and G00 spellings and one CRLF ending. Trailing " ;"
      // comments are the only difference between this form and the general one.
      const std::string plain = prefix + "G0 X" + x + " Y" + y + "\nG01 Z1\nG1 X" + y + " Y" + x +
                                "\r\nG00 Z2\n" + kSewnAnyway;
      const std::string general = prefix + "G0 X" + x + " Y" + y + " ;\nG01 Z1 ;\nG1 X" + y + " Y" +
                                  x + " ;\r\nG00 Z2 ;\n" + kSewnAnyway;
      // Both forms must give identical records, however large or odd the numbers are.
      EXPECT_EQ(command_records(read_gcode(gcode_bytes(plain))),
                command_records(read_gcode(gcode_bytes(general))));
    }
  }
}

TEST(GcodeReader, RejectsWhatIsNotGcode) {
  EXPECT_THROW(read_gcode(Bytes{}), DesignReadError);
  EXPECT_THROW(read_gcode(Bytes{0x00, 0x01, 0xFF, 0x80, 0x7F}), DesignReadError);
  EXPECT_THROW(read_gcode(gcode_bytes("hello, world\n")), DesignReadError);
  // Axis words without a single G or M command: the start of some other file.
  EXPECT_THROW(read_gcode(gcode_bytes("STX1")), DesignReadError);
  // The same words are accepted in "modal motion" only because a G1 came first.
  EXPECT_THROW(read_gcode(gcode_bytes("X1 Y2\nZ1\n")), DesignReadError);
  // A thread comment with no moves after it is not enough to count as a program.
  EXPECT_THROW(read_gcode(gcode_bytes("(Thread0: #ff0000 None None None)\n")), DesignReadError);
  // Binary data is no program, however many letter-digit pairs it happens to hold.
  EXPECT_THROW(read_gcode(gcode_bytes(std::string("G0 X1 Y2\nG0 Z1\n\0\x93M30\n", 21))),
               DesignReadError);
}

Pattern demo_pattern() {
  Pattern pattern;
  pattern.metadata["name"] = "Demo";
  // The second thread has no fields at all, so it is written as "None" and reads back without a
  // colour.
  pattern.threadlist = {PatternThread{0xFF0000, "Red", "1234", "Acme Threads"}, PatternThread{}};
  pattern.add(100, 50, JUMP);
  pattern.add(100, 50);
  pattern.add(102, 57);
  // The trim and the two jumps produce no lines of their own in the writer's expected output.
  pattern.add(102, 57, TRIM);
  pattern.add(-5, 0, JUMP);
  pattern.add(-5, 0);
  pattern.add(-5, 0, COLOR_CHANGE);
  pattern.add(10, -20);
  pattern.end();
  return pattern;
}

TEST(GcodeWriter, WritesHeaderPreambleAndOneMoveAndCyclePerStitch) {
  // The header counts nine commands, including END, and four of them are stitches. X runs from -5
  // to 102 and y from -20 to 57, so the extents are -0.5 to 10.2 and -2.0 to 5.7 mm. In the body,
  // each stitch is a negated move in millimetres followed by Z rising by 10. The colour change is
  // an M00. The program ends with a return to the origin and M30.
  const std::string expected =
      "(STITCH_COUNT: 9)\n"
      "(THREAD_COUNT: 1)\n"
      "(EXTENTS_LEFT: -0.500)\n"
      "(EXTENTS_TOP: -2.000)\n"
      "(EXTENTS_RIGHT: 10.200)\n"
      "(EXTENTS_BOTTOM: 5.700)\n"
      "(EXTENTS_WIDTH: 10.700)\n"
      "(EXTENTS_HEIGHT: 7.700)\n"
      "(COMMAND_STITCH: 4)\n"
      "(COMMAND_JUMP: 2)\n"
      "(COMMAND_COLOR_CHANGE: 1)\n"
      "(COMMAND_TRIM: 1)\n"
      "(COMMAND_END: 1)\n"
      "(name: Demo)\n"
      "(Thread0: #ff0000 Red Acme_Threads 1234)\n"
      "(Thread1: None)\n"
      "G90 (use absolute coordinates)\n"
      "G21 (coordinates in millimetres)\n"
      "G0 X0.0 Y0.0\n"
      "\n"
      "G0 X-10.000 Y-5.000\n"
      "G0 Z10.0\n"
      "G0 X-10.200 Y-5.700\n"
      "G0 Z20.0\n"
      "G0 X0.500 Y0.000\n"
      "G0 Z30.0\n"
      "M00\n"
      "G0 X-1.000 Y2.000\n"
      "G0 Z40.0\n"
      "G0 X0.0 Y0.0\n"
      "M30\n";
  // The whole text is compared, so any change in spacing or number format fails this test.
  EXPECT_EQ(text_of(write_gcode(demo_pattern())), expected);
}

TEST(GcodeWriter, ExtentsDescribeTheDesignAsItIsSeenWhateverTheAxisFlips) {
  Pattern pattern;
  pattern.add(100, 50, JUMP);
  pattern.add(100, 50);
  pattern.add(300, 150);
  pattern.add(120, 60);
  pattern.end();
  const std::string header =
      "(EXTENTS_LEFT: 10.000)\n"
      "(EXTENTS_TOP: 5.000)\n"
      "(EXTENTS_RIGHT: 30.000)\n"
      "(EXTENTS_BOTTOM: 15.000)\n"
      "(EXTENTS_WIDTH: 20.000)\n"
      "(EXTENTS_HEIGHT: 10.000)\n";
  // The header is the same under every flip, because it follows the model coordinates: x 100..300
  // gives 10 to 30 mm.
  for (const GcodeOptions& options : {GcodeOptions{}, GcodeOptions{.flip_x = false},
                                      GcodeOptions{.flip_x = false, .flip_y = false}}) {
    SCOPED_TRACE(std::to_string(options.flip_x) + std::to_string(options.flip_y));
    EXPECT_NE(text_of(write_gcode(pattern, options)).find(header), std::string::npos);
  }
}

TEST(GcodeWriter, ThreadLinesHoldOnlyTheFieldsAThreadHas) {
  const struct {
    PatternThread thread;
    const char* line;
    // Fields missing at the end are left out, and the reader infers from the word count which
    // fields are present.
    bool reads_back;  // the reader can tell from the number of words which fields are there
  } cases[] = {
      {{0xFF0000}, "(Thread0: #ff0000)", true},
      {{0xFF0000, "Light Blue"}, "(Thread0: #ff0000 Light_Blue)", true},
      {{0xFF0000, "Olive Green", "219"}, "(Thread0: #ff0000 Olive_Green 219)", true},
      {{0xFF0000, "Red", "1234", "Acme Threads"}, "(Thread0: #ff0000 Red Acme_Threads 1234)", true},
      {{std::nullopt, "Red"}, "(Thread0: None Red)", true},
      {{}, "(Thread0: None)", true},
      // A brand without a catalogue number reads back as one.
      {{0xFF0000, "Red", "", "Acme"}, "(Thread0: #ff0000 Red Acme)", false},
      // Texts from damaged files: no control bytes, nothing that ends the comment.
      {{0x00FF00, std::string("\x01\x02(Gr\teen)\r\n", 12), "\x7F"},
       "(Thread0: #00ff00 Gr_een)",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Pattern pattern;
    pattern.add(0, 0);
    pattern.threadlist = {c.thread};
    const Bytes bytes = write_gcode(pattern);
    const std::string text = text_of(bytes);
    EXPECT_NE(text.find(std::string(c.line) + "\n"), std::string::npos) << text;
    // The last two cases are known to read back differently, so only their written line is
    // checked.
    if (!c.reads_back) continue;
    const Pattern back = read_gcode(bytes);
    ASSERT_EQ(back.threadlist.size(), 1u);
    EXPECT_EQ(back.threadlist[0].color, c.thread.color);
    EXPECT_EQ(back.threadlist[0].description, c.thread.description);
    EXPECT_EQ(back.threadlist[0].brand, c.thread.brand);
    EXPECT_EQ(back.threadlist[0].catalog_number, c.thread.catalog_number);
  }
}

TEST(GcodeReader, ThreadLinesOfEitherConvention) {
  const struct {
    const char* line;
    PatternThread thread;
  } cases[] = {
      {"(Thread0: #ff0000 Light Blue Madeira 1800)", {0xFF0000, "Light Blue", "1800", "Madeira"}},
      {"(Thread0: #ff0000 Random None None)", {0xFF0000, "Random"}},
      {"(Thread0: #ff0000 None None None)", {0xFF0000}},
      {"(Thread0: #000000 Black 002)", {0x000000, "Black", "002"}},
      {"(Thread0: #000000 Dark_Brown)", {0x000000, "Dark Brown"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const Pattern pattern = read_gcode(gcode_bytes(std::string(c.line) + "\nG0 X1 Y1\nG0 Z1\n"));
    ASSERT_EQ(pattern.threadlist.size(), 1u);
    EXPECT_EQ(pattern.threadlist[0].color, c.thread.color);
    EXPECT_EQ(pattern.threadlist[0].description, c.thread.description);
    EXPECT_EQ(pattern.threadlist[0].brand, c.thread.brand);
    EXPECT_EQ(pattern.threadlist[0].catalog_number, c.thread.catalog_number);
  }
}

TEST(GcodeWriter, ThreadNamesOfAnyLengthBecomeShortPrintableComments) {
  Pattern pattern;
  pattern.add(0, 0);
  std::string binary;
  // Since 37 shares no factor with 256, the text cycles through every byte value, control bytes
  // and ")" included.
  for (int i = 0; i < 3000; ++i) binary.push_back(static_cast<char>(i * 37 % 256));
  pattern.threadlist = {PatternThread{0x123456, binary, binary, binary}};
  const std::string text = text_of(write_gcode(pattern));
  const std::size_t start = text.find("(Thread0:");
  const std::size_t end = text.find('\n', start);
  ASSERT_NE(start, std::string::npos);
  const std::string line = text.substr(start, end - start);
  // The line is expected to stay under this bound no matter how long the three text fields are.
  EXPECT_LT(line.size(), 3 * 4 * kMaxThreadTextCharacters);
  // The cast stops bytes at 0x80 and above from comparing as negative.
  for (const char c : line) EXPECT_GE(static_cast<unsigned char>(c), 0x20);
  // A single ")" at the very end means that no thread text can close the comment early.
  EXPECT_EQ(std::count(line.begin(), line.end(), ')'), 1);
  EXPECT_EQ(line.back(), ')');
}

TEST(GcodeWriter, RoundTripKeepsSewnStitchesChangesThreadsAndName) {
  const Pattern back = read_gcode(write_gcode(demo_pattern()));
  // The jumps and the trim are not written, so they cannot come back; sewn stitches, the colour
  // change, the name and both threads can.
  const std::vector<Record> expected = {{STITCH, 100, 50},
                                        {STITCH, 102, 57},
                                        {STITCH, -5, 0},
                                        {COLOR_CHANGE, -5, 0},
                                        {STITCH, 10, -20}};
  EXPECT_EQ(command_records(back), expected);
  EXPECT_EQ(back.metadata.at("name"), "Demo");
  ASSERT_EQ(back.threadlist.size(), 2u);
  EXPECT_EQ(back.threadlist[0].color, 0xFF0000u);
  EXPECT_EQ(back.threadlist[0].description, "Red");
  EXPECT_EQ(back.threadlist[0].catalog_number, "1234");
  EXPECT_EQ(back.threadlist[0].brand, "Acme Threads");
  EXPECT_FALSE(back.threadlist[1].color);
}

TEST(GcodeWriter, OptionsChooseAxesAndZConvention) {
  Pattern pattern;
  pattern.add(100, 200);
  pattern.add(110, 200);
  pattern.add(120, 200, STOP);
  pattern.add(130, 200);
  pattern.end();
  // With no flips, coordinates are written as they are. With alternate_z, Z toggles between 1.0
  // and 0.0 instead of rising.
  const GcodeOptions options{.flip_x = false, .flip_y = false, .alternate_z = true};
  const std::string text = text_of(write_gcode(pattern, options));
  // The STOP point itself writes no move, only an M00 after the last stitch.
  EXPECT_NE(text.find("G0 X10.000 Y20.000\nG0 Z1.0\nG0 X11.000 Y20.000\nG0 Z0.0\nM00\n"
                      "G0 X13.000 Y20.000\nG0 Z1.0\n"),
            std::string::npos)
      << text;
  // The reader gets the same options, so the coordinates come back unflipped. The stop reads back
  // as a colour change at the last sewn position, 110, 200.
  const Pattern back = read_gcode(gcode_bytes(text), options);
  EXPECT_EQ(
      command_records(back),
      (std::vector<Record>{
          {STITCH, 100, 200}, {STITCH, 110, 200}, {COLOR_CHANGE, 110, 200}, {STITCH, 130, 200}}));
}

TEST(GcodeWriter, EmptyPatternGivesAnEmptyProgram) {
  // An empty pattern must still write a program that reads back as a lone END.
  const Pattern back = read_gcode(write_gcode(Pattern{}));
  ASSERT_EQ(back.stitches.size(), 1u);
  EXPECT_EQ(back.stitches[0].command, END);
}

}  // namespace
}  // namespace embroidery
