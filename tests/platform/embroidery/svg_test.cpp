/*
 * Checks write_svg, which draws a Pattern as SVG text. It writes one <path> per colour block,
 * stroked in the thread's colour, with each run of sewn stitches starting with an M and
 * coordinates converted from tenths of a millimetre to millimetres. Jumps and trims split runs;
 * colour changes and stops start new blocks. attribute and path_positions read the output by plain
 * string search, so they depend on the exact spacing and quoting the writer emits. Further tests
 * cover the viewBox and size, the escaped title, finite output for empty or hostile input, and the
 * route through the format table.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/format_table.h"
#include "tests/platform/embroidery/sample_files.h"

namespace embroidery {
namespace {

std::string svg_of(const Pattern& pattern) {
  const std::vector<std::uint8_t> bytes = write_svg(pattern);
  return std::string(bytes.begin(), bytes.end());
}

// The value of `name="…"` in the first element that has it, from `from` on.
std::string attribute(const std::string& text, const std::string& name, std::size_t from = 0) {
  // The leading space and the trailing =" keep "d" from matching inside "id" and keep "stroke"
  // from matching "stroke-linecap". An absent attribute gives an empty string.
  const std::string key = " " + name + "=\"";
  const std::size_t start = text.find(key, from);
  if (start == std::string::npos) return {};
  const std::size_t value = start + key.size();
  return text.substr(value, text.find('"', value) - value);
}

std::vector<std::size_t> path_positions(const std::string& text) {
  std::vector<std::size_t> positions;
  // Restarting at at + 1 finds each "<path" once.
  for (std::size_t at = text.find("<path"); at != std::string::npos;
       at = text.find("<path", at + 1)) {
    positions.push_back(at);
  }
  return positions;
}

// Three blocks: the first cut into three runs by a jump and a trim, the second one run, the
// third (after a stop) without a thread.
Pattern three_blocks() {
  Pattern pattern;
  // Only two threads for three blocks, so the block after the stop has none.
  pattern.threadlist = {PatternThread{0xFF0000}, PatternThread{0x00AA00}};
  pattern.add(0, 0);
  pattern.add(100, 0);
  pattern.add(200, 0, JUMP);
  pattern.add(200, 0);
  pattern.add(200, 100);
  pattern.add(200, 100, TRIM);
  pattern.add(0, 100, JUMP);
  pattern.add(0, 100);
  pattern.add(0, 150);
  pattern.add(0, 150, COLOR_CHANGE);
  pattern.add(10, 10);
  pattern.add(20, 20);
  pattern.add(30, 10);
  pattern.add(30, 10, STOP);
  pattern.add(50, 50);
  pattern.add(60, -30);
  pattern.add(70, 70, JUMP);
  // This lone stitch, and the final jump after it, test how a one-stitch run and a trailing jump
  // are drawn.
  pattern.add(70, 70);  // a single stitch between jumps: a dot
  pattern.add(80, 80, JUMP);
  pattern.end();
  return pattern;
}

TEST(SvgWriter, OnePathPerColourBlockInItsThreadColour) {
  const std::string svg = svg_of(three_blocks());
  const std::vector<std::size_t> paths = path_positions(svg);
  ASSERT_EQ(paths.size(), 3u);
  // The first block has three runs, split by the jump and by the trim plus jump. The second has
  // one. The third has two: (50,50) to (60,-30), then the dot. The last colour is what a block
  // without a thread gets.
  const std::vector<std::string> colours = {"#ff0000", "#00aa00", "#0b2f84"};  // last: no thread
  const std::vector<int> runs = {3, 1, 2};
  for (std::size_t index = 0; index < paths.size(); ++index) {
    SCOPED_TRACE(index);
    EXPECT_EQ(attribute(svg, "stroke", paths[index]), colours[index]);
    EXPECT_EQ(attribute(svg, "fill", paths[index]), "none");
    const std::string d = attribute(svg, "d", paths[index]);
    EXPECT_EQ(static_cast<int>(std::count(d.begin(), d.end(), 'M')), runs[index]);
  }
  // Millimetres, each run starting with a move-to.
  EXPECT_EQ(attribute(svg, "d", paths[0]), "M0,0 10,0 M20,0 20,10 M0,10 0,15");
  // The final jump to (80, 80) adds nothing, and the lone stitch is a zero-length segment.
  EXPECT_EQ(attribute(svg, "d", paths[2]), "M5,5 6,-3 M7,7 7,7");
}

TEST(SvgWriter, StitchesThatEachFollowAJumpShowAsDots) {
  // Every sewn stitch starts a run of its own, as in the random1 test designs.
  Pattern pattern;
  pattern.threadlist = {PatternThread{0xFF0000}, PatternThread{0x0000FF}};
  pattern.add(0, 0, JUMP);
  pattern.add(50, 20);
  pattern.add(100, 100, JUMP);
  pattern.add(100, 100);
  pattern.add(100, 100, COLOR_CHANGE);
  pattern.add(0, 100, JUMP);
  pattern.add(30, 80);
  pattern.end();
  const std::string svg = svg_of(pattern);
  const std::vector<std::size_t> paths = path_positions(svg);
  ASSERT_EQ(paths.size(), 2u);
  // A zero-length segment with round caps: a dot as wide as the stroke.
  EXPECT_EQ(attribute(svg, "d", paths[0]), "M5,2 5,2 M10,10 10,10");
  EXPECT_EQ(attribute(svg, "d", paths[1]), "M3,8 3,8");
  EXPECT_EQ(attribute(svg, "stroke-linecap", paths[0]), "round");
}

TEST(SvgWriter, EverySampleWithStitchesGivesAPicture) {
  for (const testing::SampleFile& file : testing::readable_sample_files()) {
    SCOPED_TRACE(file.path.filename().string());
    const Pattern pattern = read_bytes_as(file.format, read_file_bytes(file.path.string()));
    // Samples with no sewn stitch are skipped; any sample with stitches must give at least one
    // path.
    if (count_commands(pattern, STITCH) == 0) continue;
    EXPECT_FALSE(path_positions(svg_of(pattern)).empty());
  }
}

TEST(SvgWriter, ViewBoxAndSizeAreTheDesignInMillimetres) {
  const std::string svg = svg_of(three_blocks());
  // Design bounds 0..200 × −30..150 tenths, plus half a 0.3 mm stroke on every side.
  EXPECT_EQ(attribute(svg, "viewBox"), "-0.15 -3.15 20.3 18.3");
  EXPECT_EQ(attribute(svg, "width"), "20.3mm");
  EXPECT_EQ(attribute(svg, "height"), "18.3mm");
  EXPECT_EQ(attribute(svg, "xmlns"), "http://www.w3.org/2000/svg");
  // The document must end with "</svg>" and a newline.
  EXPECT_EQ(svg.rfind("</svg>\n"), svg.size() - 7);
}

TEST(SvgWriter, NameIsEscapedIntoTheTitle) {
  Pattern pattern = three_blocks();
  pattern.metadata["name"] = "Tom & \"Jerry\" <3";
  EXPECT_NE(svg_of(pattern).find("<title>Tom &amp; &quot;Jerry&quot; &lt;3</title>"),
            std::string::npos);
}

TEST(SvgWriter, EmptyAndHostileDesignsGiveValidFiniteDocuments) {
  const std::string empty = svg_of(Pattern{});
  EXPECT_EQ(path_positions(empty).size(), 0u);
  // No stitches leave only the stroke margin: 0.15 on each side of the origin.
  EXPECT_EQ(attribute(empty, "viewBox"), "-0.15 -0.15 0.3 0.3");

  Pattern hostile;
  hostile.add(std::nan(""), 5);
  hostile.add(1e300, -1e300);
  hostile.add(0, 0);
  hostile.add(std::numeric_limits<double>::infinity(), 0);
  // NaN, infinite and 1e300 coordinates must not reach the text as nan or inf, and the four
  // stitches still form one path.
  const std::string svg = svg_of(hostile);
  EXPECT_EQ(svg.find("nan"), std::string::npos);
  EXPECT_EQ(svg.find("inf"), std::string::npos);
  EXPECT_EQ(path_positions(svg).size(), 1u);
}

TEST(SvgWriter, IsReachableThroughTheFormatTable) {
  const std::vector<std::uint8_t> bytes = write_bytes_as("svg", three_blocks());
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), svg_of(three_blocks()));
  // SVG is only written; reading it through the table must throw UnsupportedFormatError.
  EXPECT_THROW(read_bytes_as("svg", bytes), UnsupportedFormatError);
}

}  // namespace
}  // namespace embroidery
