// DSZ, FXY, GT and NEW: one record decoder behind four headers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/gt_reader.h"
#include "platform/embroidery/format_table.h"
#include "tests/platform/embroidery/record_body.h"
#include "tests/platform/embroidery/sample_files.h"
#include "tests/platform/embroidery/stitch_views.h"

namespace embroidery {
namespace {

using testing::body;
using testing::joined;
using testing::Point;
using testing::sample_bytes;
using testing::sewn;

using Bytes = std::vector<std::uint8_t>;

// Puts two zero bytes, the count the reject cases below refer to, before the records; the cases
// here read their records whatever that count says.
Bytes new_file(const Bytes& records) {
  return joined({0x00, 0x00}, records);
}
// FXY records start after a 256-byte header: 0xFF bytes are rejected below as a header cut short,
// so 0x100 zero bytes is the smallest that holds records.
Bytes fxy_file(const Bytes& records) {
  return joined(Bytes(0x100, 0x00), records);
}

// The label goes in the LA field, which DSZ and GT readers return as the design name; the text is
// padded with spaces to 512 bytes, and the reject cases show 512 spaces alone do not pass as this
// header.
Bytes dst_style_header(const std::string& label) {
  std::string text = "LA:" + label + "\rST:      1\rCO:  0\r+X:    0\r-X:    0\r\x1a";
  Bytes header(text.begin(), text.end());
  header.resize(512, ' ');
  return header;
}

// Records in NEW's order: |dx|, |dy|, control.
TEST(ZRecords, DecodeEachCommandSignAndTheEndRules) {
  // Each expected Point is an absolute position: deltas add up, so in the needle cases x goes 1,
  // then 1 + 1 = 2. Bit 0x40 negates x and bit 0x20 negates the stored y, which is then flipped:
  // 5, 3, 0xA0 gives y = +3.
  struct Case {
    const char* name;
    Bytes records;
    std::vector<Point> expected;
  };
  const Case cases[] = {
      {"stitch; the file's y grows upward", {5, 3, 0x80}, {{5, -3, STITCH}}},
      {"x negative", {5, 3, 0xC0}, {{-5, -3, STITCH}}},
      {"stored y negative", {5, 3, 0xA0}, {{5, 3, STITCH}}},
      {"both negative", {5, 3, 0xE0}, {{-5, 3, STITCH}}},
      {"magnitudes are whole bytes", {0xFF, 0x80, 0x80}, {{255, -128, STITCH}}},
      {"jump", {0x7F, 0x7F, 0xE1}, {{-127, 127, JUMP}}},
      {"stop", {1, 0, 0x80, 0, 0, 0x82}, {{1, 0, STITCH}, {1, 0, STOP}}},
      {"a needle before the first stitch only selects it",
       {0, 0, 0x83, 1, 0, 0x80},
       {{1, 0, STITCH}}},
      {"a needle after sewing changes colour",
       {1, 0, 0x80, 0, 0, 0x87, 1, 0, 0x80},
       {{1, 0, STITCH}, {1, 0, NEEDLE_SET}, {2, 0, STITCH}}},
      {"two needles with nothing sewn between make one change",
       {1, 0, 0x80, 0, 0, 0x93, 0, 0, 0x85, 1, 0, 0x80},
       {{1, 0, STITCH}, {1, 0, NEEDLE_SET}, {2, 0, STITCH}}},
      {"the highest needle code", {1, 0, 0x80, 0, 0, 0x99}, {{1, 0, STITCH}, {1, 0, NEEDLE_SET}}},
      {"9B is a trim, not a colour change",
       {1, 0, 0x80, 0, 0, 0x9B, 1, 0, 0x80},
       {{1, 0, STITCH}, {1, 0, TRIM}, {2, 0, STITCH}}},
      {"a command that moves moves as a jump",
       {1, 0, 0x80, 2, 0, 0x9B},
       {{1, 0, STITCH}, {1, 0, TRIM}, {3, 0, JUMP}}},
      {"90 ends; the 1A 00 00 after it is no stitch",
       {1, 0, 0x80, 0, 0, 0x90, 0x1A, 0, 0, 1, 0, 0x80},
       {{1, 0, STITCH}}},
      {"91 as the last record ends", {1, 0, 0x80, 0, 0, 0x91}, {{1, 0, STITCH}}},
      {"91 twice at the end", {1, 0, 0x80, 0, 0, 0x91, 0, 0, 0x91}, {{1, 0, STITCH}}},
      {"91 before an EOF byte and padding",
       {1, 0, 0x80, 0, 0, 0x91, 0x1A, 0, 0, 0},
       {{1, 0, STITCH}}},
      {"91 that more stitches follow is needle 7",
       {1, 0, 0x80, 0, 0, 0x91, 1, 0, 0x80},
       {{1, 0, STITCH}, {1, 0, NEEDLE_SET}, {2, 0, STITCH}}},
      {"a run of 91 records before more stitches",
       {1, 0, 0x80, 0, 0, 0x91, 0, 0, 0x91, 1, 0, 0x80},
       {{1, 0, STITCH}, {1, 0, NEEDLE_SET}, {2, 0, STITCH}}},
      {"an unknown code ends the design", {1, 0, 0x80, 0, 0, 0x84, 1, 0, 0x80}, {{1, 0, STITCH}}},
      {"a record without bit 7 ends the design", {1, 0, 0x80, 1, 0, 0x00}, {{1, 0, STITCH}}},
      {"no end code, a cut last record", {1, 0, 0x80, 1, 0}, {{1, 0, STITCH}}},
  };
  // The same record table runs through NEW alone; FXY differs only in which magnitude comes first,
  // as the next test shows.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(body(read_new(new_file(c.records))), c.expected);
  }
}

// The same bytes in FXY's order are |dy| first: NEW is the odd one out.
TEST(ZRecords, OnlyNewStoresXFirst) {
  // Stitch 5, 3 reads as x 5, y -3 in NEW but as x 3, y -5 in FXY, whose first byte is |dy|.
  const Bytes records = {5, 3, 0x80};
  EXPECT_EQ(body(read_new(new_file(records))), (std::vector<Point>{{5, -3, STITCH}}));
  EXPECT_EQ(body(read_fxy(fxy_file(records))), (std::vector<Point>{{3, -5, STITCH}}));
}

TEST(ZFiles, RejectWhatIsNotTheirFormat) {
  const Bytes stitch = {1, 0, 0x80};
  struct Case {
    const char* name;
    Reader read;
    Bytes bytes;
  };
  // Each case must throw DesignReadError rather than give back an empty pattern, including a DSZ
  // header with no records after it.
  const Case cases[] = {
      {"empty NEW", read_new, {}},
      {"NEW with only its count", read_new, {0x01, 0x00}},
      {"NEW starting with an unknown record", read_new, new_file({0, 0, 0x84})},
      {"NEW starting with text", read_new, new_file({'A', 'B', 'C'})},
      {"empty FXY", read_fxy, {}},
      {"FXY cut in its header", read_fxy, Bytes(0xFF, 0)},
      {"FXY starting with zero bytes", read_fxy, fxy_file({0, 0, 0})},
      {"DSZ without a DST-style header", read_dsz, joined(Bytes(512, ' '), stitch)},
      {"DSZ cut in its header", read_dsz, Bytes(300, ' ')},
      {"DSZ with only its header", read_dsz, dst_style_header("x")},
      {"GT without a DST-style header", read_gt, joined(Bytes(512, 0), stitch)},
      {"empty GT", read_gt, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(c.read(c.bytes), DesignReadError);
  }
}

TEST(ZFiles, DstStyleHeadersGiveTheDesignName) {
  // Record 1, 0, 0x80 becomes (0, -1): DSZ, like FXY, stores |dy| first. The DST-style header
  // names the design but gives no threads, so the thread list stays empty.
  const Pattern dsz = read_dsz(joined(dst_style_header("rose"), {1, 0, 0x80}));
  EXPECT_EQ(dsz.metadata.at("name"), "rose");
  EXPECT_EQ(body(dsz), (std::vector<Point>{{0, -1, STITCH}}));
  EXPECT_TRUE(dsz.threadlist.empty());
  // Reaching GT through read_bytes_as checks that the format table sends it to the same header
  // parsing.
  EXPECT_EQ(read_bytes_as("GT", joined(dst_style_header("rose"), {1, 0, 0x80})).metadata.at("name"),
            "rose");
}

// The GT files we have are their producer's FXY design scaled by 1.13, stitch for stitch: read
// in the GT unit they land on the FXY positions within rounding; read as tenths they would not.
TEST(GtUnit, PutsTheGtFileOnItsFxySibling) {
  const Bytes gt = sample_bytes("GT", "Cake 3.gt");
  const StitchList fxy = sewn(read_fxy(sample_bytes("FXY", "Cake 3.fxy")));
  const StitchList scaled = sewn(read_gt(gt));
  // The second argument sets the unit; 1.0 reads the raw values as tenths of a millimetre, the
  // default uses kGtUnit.
  const StitchList tenths = sewn(read_gt(gt, 1.0));
  ASSERT_EQ(scaled.size(), fxy.size());
  ASSERT_EQ(tenths.size(), fxy.size());
  // Largest deviation on either axis over all stitches, paired by index, which the equal counts
  // above make valid.
  double scaled_error = 0;
  double tenths_error = 0;
  for (std::size_t index = 0; index < fxy.size(); ++index) {
    scaled_error = std::max({scaled_error, std::abs(scaled[index].x - fxy[index].x),
                             std::abs(scaled[index].y - fxy[index].y)});
    tenths_error = std::max({tenths_error, std::abs(tenths[index].x - fxy[index].x),
                             std::abs(tenths[index].y - fxy[index].y)});
  }
  // Within half a unit means the GT design lands on the FXY one up to rounding; read as tenths it
  // drifts by more than 50 units, 5 mm.
  EXPECT_LE(scaled_error, 0.5);
  EXPECT_GT(tenths_error, 50);
  // Stitch 100 read in tenths and multiplied by kGtUnit equals the default read exactly, so the
  // default unit only scales positions.
  EXPECT_DOUBLE_EQ(tenths[100].x * kGtUnit, scaled[100].x);
}

// NEW, FXY and GT files of this producer mark trims with 9B and end with 91 (NEW twice); a reader
// taking 9B for a colour change finds 61 changes instead of 18.
TEST(ZSamples, TrimsAndChangesOfTheCakeFiles) {
  // Three files of one design; each must give the same counts, so all three decode 9B and 91 the
  // same way.
  const std::pair<const char*, const char*> files[] = {
      {"NEW", "Cake 3.new"}, {"FXY", "Cake 3.fxy"}, {"GT", "Cake 3.gt"}};
  for (const auto& [format, name] : files) {
    SCOPED_TRACE(format);
    const Pattern pattern = read_bytes_as(format, sample_bytes(format, name));
    EXPECT_EQ(count_commands(pattern, STITCH), 14922u);
    EXPECT_EQ(count_commands(pattern, TRIM), 43u);
    // 18 changes where reading 9B as a change would give 61; the 43 trims come from 9B records.
    EXPECT_EQ(count_color_changes(pattern), 18u);
  }
}

}  // namespace
}  // namespace embroidery
