/*
 * Tests read_design_details and color_entry. The unit cases build patterns in memory, write them
 * to a scratch file through write_any, read them back, and compare every field with hand-worked
 * values. The sample cases compare the details with the extents in DST headers and with the thread
 * tables of PES, JEF and VP3 files. Each read goes through a fresh PatternCache, so no cached
 * pattern carries over between calls or tests.
 */
#include "analysis/design_details.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "analysis/color_entry.h"
#include "platform/embroidery/codecs/dst_header.h"
#include "platform/embroidery/format_table.h"
#include "tests/platform/embroidery/sample_files.h"
#include "tests/scratch_directory.h"

namespace {

using analysis::ColorBlock;
using analysis::ColorEntry;
using analysis::DesignDetails;
using embroidery::Pattern;
using embroidery::PatternThread;
using namespace embroidery;  // command codes

// The details of a design file as a run with this machine speed and bobbin ratio sees them.
std::optional<DesignDetails> details_of(const std::string& path, long long machine_speed = 700,
                                        double bobbin_ratio = 1.0) {
  analysis::PatternCache cache;
  return analysis::read_design_details(
      cache, path, {.machine_speed_spm = machine_speed, .bobbin_thread_ratio = bobbin_ratio});
}

// Covers how each field is resolved: the name falls back to "Color N" from the block index, and
// the hex comes in lower case from the thread's colour. A missing colour keeps "#C0C0C0". The
// brand comes from the format metadata, whatever its letter case, and is "Unknown" for other
// formats or no metadata. Without a thread, the brand is empty.
TEST(ColorEntry, ResolvesNameColourCatalogueAndBrand) {
  Pattern jef_design;
  jef_design.metadata["format"] = "jef";
  Pattern xxx_design;
  xxx_design.metadata["format"] = "XXX";
  const Pattern no_metadata;
  const PatternThread full{0xFF8000, "Orange", "1078", "Madeira"};
  const PatternThread nameless{0x0000FF, "", "", ""};
  const PatternThread colourless{std::nullopt, "Mystery", "", ""};
  struct Case {
    const char* what;
    const PatternThread* thread;
    const Pattern* pattern;
    int index;
    ColorEntry expected;
  };
  // The two zeros in each expected entry are never compared; stitch count and length are checked
  // against the block's 12 and 3.5 instead.
  const Case cases[] = {
      {"every field", &full, &jef_design, 1, {"Orange", "#ff8000", 0, 0, "1078", "Madeira"}},
      {"brand from a lower-case format",
       &nameless,
       &jef_design,
       3,
       {"Color 3", "#0000ff", 0, 0, "", "Janome"}},
      {"other formats' brand",
       &nameless,
       &xxx_design,
       2,
       {"Color 2", "#0000ff", 0, 0, "", "Unknown"}},
      {"no metadata", &nameless, &no_metadata, 2, {"Color 2", "#0000ff", 0, 0, "", "Unknown"}},
      {"no colour keeps the grey",
       &colourless,
       &jef_design,
       1,
       {"Mystery", "#C0C0C0", 0, 0, "", "Janome"}},
      {"no thread", nullptr, &jef_design, 4, {"Color 4", "#C0C0C0", 0, 0, "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same 12 stitches and 3.5 mm go into every block, so each case checks that both pass
    // through unchanged.
    const ColorBlock block{c.index, c.thread, 12, 3.5};
    const ColorEntry entry = analysis::color_entry(block, *c.pattern);
    EXPECT_EQ(entry.name, c.expected.name);
    EXPECT_EQ(entry.hex, c.expected.hex);
    EXPECT_EQ(entry.catalog_number, c.expected.catalog_number);
    EXPECT_EQ(entry.brand, c.expected.brand);
    EXPECT_EQ(entry.stitch_count, 12);
    EXPECT_EQ(entry.thread_length_mm, 3.5);
  }
}

class DesignDetailsTest : public ::testing::Test {
 protected:
  std::string write(const std::string& name, const Pattern& pattern) {
    const std::string path = scratch_.file(name);
    embroidery::write_any(pattern, path);
    return path;
  }
  ScratchDirectory scratch_;
};

// Every value worked out by hand from the stitches: block 1 sews three stitches 5 mm apart and
// ends with a change (counted, no length); block 2 measures 1 mm from the jump's end, and the
// stitch after the trim adds no length.
TEST_F(DesignDetailsTest, HandComputedDesignWithoutThreads) {
  // Coordinates are in tenths of a millimetre: (0,0) to (30,40) is 50 units, which is 5 mm.
  Pattern pattern;
  for (const Stitch& stitch : std::initializer_list<Stitch>{{0, 0, STITCH},
                                                            {30, 40, STITCH},
                                                            {60, 80, STITCH},
                                                            {60, 80, COLOR_CHANGE},
                                                            {100, 100, JUMP},
                                                            {100, 110, STITCH},
                                                            {100, 110, TRIM},
                                                            {200, 200, STITCH}}) {
    pattern.stitches.push_back(stitch);
  }
  pattern.end();
  const std::string path = write("hand.exp", pattern);
  const auto details = details_of(path, 700, 1.5);
  ASSERT_TRUE(details.has_value());
  EXPECT_EQ(details->filename, "hand.exp");
  EXPECT_EQ(details->format, "EXP");
  EXPECT_EQ(details->file_size_kb,
            std::round(std::filesystem::file_size(path) / 1024.0 * 100) / 100);
  // Five STITCH entries plus the counted colour change make 6. The jump, the trim and the end are
  // not counted.
  EXPECT_EQ(details->stitch_count, 6);
  // The extent runs from 0 to 200 units on both axes, which is 20 mm each way.
  EXPECT_DOUBLE_EQ(details->width, 20.0);
  EXPECT_DOUBLE_EQ(details->height, 20.0);
  EXPECT_EQ(details->jumps_count, 1);
  EXPECT_EQ(details->trims_count, 1);
  // Top thread: 10 mm in block 1 plus 1 mm in block 2 is 11 mm. Bobbin: 11 × 1.5 = 16.5 mm. Both
  // are shown in metres with two decimals.
  EXPECT_EQ(details->thread_usage_display.top, "0.01 m");     // 11 mm
  EXPECT_EQ(details->thread_usage_display.bobbin, "0.02 m");  // 16.5 mm
  EXPECT_EQ(details->estimated_runtime_display, "1s");        // 6 / 700 min = 0.51 s
  EXPECT_EQ(details->start_point_display, "X: 0.0 mm, Y: 0.0 mm");
  EXPECT_EQ(details->end_point_display, "X: 20.0 mm, Y: 20.0 mm");
  EXPECT_EQ(details->center_point_display, "X: 10.0 mm, Y: 10.0 mm");
  EXPECT_EQ(details->recommended_hoop, "100 x 100 mm (4\" x 4\") (usable 100 x 100 mm)");
  ASSERT_EQ(details->colors.size(), 2u);
  EXPECT_EQ(details->colors[0].name, "Color 1");
  EXPECT_EQ(details->colors[0].stitch_count, 4);
  EXPECT_DOUBLE_EQ(details->colors[0].thread_length_mm, 10.0);
  EXPECT_EQ(details->colors[1].name, "Color 2");
  EXPECT_EQ(details->colors[1].stitch_count, 2);
  EXPECT_DOUBLE_EQ(details->colors[1].thread_length_mm, 1.0);
  EXPECT_EQ(details->colors[1].brand, "");
  // Both blocks resolve to the same default grey, so the count of distinct colours is 1 even
  // though there are two entries.
  EXPECT_EQ(details->color_count, 1);  // both blocks show the default grey
}

TEST_F(DesignDetailsTest, RunTimeAtTheConfiguredSpeed) {
  Pattern pattern;
  // 7000 stitches alternating between x = 0 and x = 10. At 700 per minute that is exactly 10
  // minutes. At 1200 per minute it is 7000 / 1200 min = 350 s, shown as "5m 50s".
  for (int i = 0; i < 7000; ++i) pattern.add(i % 2 * 10, 0);
  pattern.end();
  const std::string path = write("many.exp", pattern);
  EXPECT_EQ(details_of(path)->estimated_runtime_display, "10m 0s");
  EXPECT_EQ(details_of(path, 1200)->estimated_runtime_display, "5m 50s");
}

// 100 stitches on one spot and a jump 10 mm away: nothing measured, so the top thread is taken
// from the area, 100 × √(10 × 10 / 100) = 100 mm.
TEST_F(DesignDetailsTest, ThreadEstimateFromTheAreaWhenNothingIsMeasured) {
  Pattern pattern;
  for (int i = 0; i < 100; ++i) pattern.add(0, 0);
  pattern.add(100, 100, JUMP);
  pattern.end();
  const std::string path = write("spot.exp", pattern);
  const auto details = details_of(path, 700, 1.5);
  ASSERT_TRUE(details.has_value());
  EXPECT_EQ(details->thread_usage_display.top, "0.10 m");
  // The bobbin value is the 100 mm area estimate times the ratio of 1.5.
  EXPECT_EQ(details->thread_usage_display.bobbin, "0.15 m");
}

TEST_F(DesignDetailsTest, ThreadsOfTheFileNameTheColours) {
  Pattern pattern;
  // The second thread has no brand, so the entry takes the brand the .vp3 format gives.
  pattern.threadlist = {{0xCC0000, "Cherry", "1147", "Madeira"}, {0x00AA00, "Leaf", "5233", ""}};
  for (int i = 0; i < 10; ++i) pattern.add(i * 10, 0);
  pattern.add(90, 0, COLOR_CHANGE);
  for (int i = 0; i < 5; ++i) pattern.add(90, i * 20);
  pattern.end();
  const std::string path = write("leaf.vp3", pattern);
  const auto details = details_of(path);
  ASSERT_TRUE(details.has_value());
  ASSERT_EQ(details->colors.size(), 2u);
  EXPECT_EQ(details->colors[0].name, "Cherry");
  EXPECT_EQ(details->colors[0].hex, "#cc0000");
  EXPECT_EQ(details->colors[0].catalog_number, "1147");
  EXPECT_EQ(details->colors[0].brand, "Madeira");
  EXPECT_EQ(details->colors[0].stitch_count, 10);
  // Block 1 runs from x = 0 to 90 in nine steps of 1 mm. Block 2 climbs from y = 0 to 80 in four 2
  // mm steps, which is 8 mm.
  EXPECT_DOUBLE_EQ(details->colors[0].thread_length_mm, 9.0);
  EXPECT_EQ(details->colors[1].name, "Leaf");
  EXPECT_EQ(details->colors[1].brand, "Husqvarna Viking");
  EXPECT_EQ(details->colors[1].stitch_count, 5);
  EXPECT_DOUBLE_EQ(details->colors[1].thread_length_mm, 8.0);
  EXPECT_EQ(details->stitch_count, 15);
  EXPECT_EQ(details->color_count, 2);
}

TEST_F(DesignDetailsTest, UnreadableDesignGivesNothingAndOneDiagnostic) {
  // Text content under a .pes name must fail to read.
  const std::string path = scratch_.write_file("broken.pes", "not a design").string();
  ::testing::internal::CaptureStderr();
  const auto details = details_of(path);
  const std::string diagnostics = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(details.has_value());
  // rfind with position 0 tests only whether the captured text starts with the prefix. The newline
  // count then requires exactly one diagnostic line.
  EXPECT_EQ(diagnostics.rfind("Error reading embroidery file " + path + " for details: ", 0), 0u);
  EXPECT_EQ(std::count(diagnostics.begin(), diagnostics.end(), '\n'), 1);
}

// The DST header states the extents of the design it holds; our details must agree with it.
TEST(DesignDetailsSamples, DstSizesAgreeWithTheirHeaders) {
  const auto samples = embroidery::testing::sample_files("DST");
  // With no DST samples the test fails rather than passing with nothing checked.
  ASSERT_FALSE(samples.empty());
  for (const auto& sample : samples) {
    SCOPED_TRACE(sample.path.filename().string());
    const auto bytes = embroidery::read_file_bytes(sample.path.string());
    // The header is taken from the first 512 bytes. Its extents are divided by ten to compare them
    // with the details' millimetres, within 0.1 mm.
    const auto header = embroidery::parse_dst_header(embroidery::ByteCursor(bytes).slice(0, 512));
    auto field = [&](const char* label) { return std::stod(header.fields.at(label)); };
    const auto details = details_of(sample.path.string());
    ASSERT_TRUE(details.has_value());
    // The details must still be read before a sample with all-zero extents is skipped. For such
    // samples, the format, stitch and colour checks are skipped as well.
    if (field("+X") + field("-X") + field("+Y") + field("-Y") == 0) continue;  // not filled in
    EXPECT_NEAR(details->width, (field("+X") + field("-X")) / 10.0, 0.1);
    EXPECT_NEAR(details->height, (field("+Y") + field("-Y")) / 10.0, 0.1);
    EXPECT_EQ(details->format, "DST");
    EXPECT_GT(details->stitch_count, 0);
    EXPECT_FALSE(details->colors.empty());
  }
}

// Files that carry their own thread tables get one entry per thread, with the thread's colour.
TEST(DesignDetailsSamples, ThreadTablesBecomeColourEntries) {
  for (const std::string format : {"PES", "JEF", "VP3"}) {
    for (const auto& sample : embroidery::testing::sample_files(format)) {
      SCOPED_TRACE(sample.path.filename().string());
      const Pattern pattern = embroidery::read_any(sample.path.string());
      const auto details = details_of(sample.path.string());
      ASSERT_TRUE(details.has_value());
      // A sample without a thread list is only required to give details. For the others, hex
      // values are compared only where the thread has a colour.
      if (pattern.threadlist.empty()) continue;
      ASSERT_EQ(details->colors.size(), pattern.threadlist.size());
      for (std::size_t i = 0; i < pattern.threadlist.size(); ++i) {
        if (pattern.threadlist[i].color) {
          EXPECT_EQ(details->colors[i].hex, pattern.threadlist[i].color_hex());
        }
      }
    }
  }
}

}  // namespace
