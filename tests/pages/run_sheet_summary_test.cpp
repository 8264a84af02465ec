/*
 * Checks the run sheet summary page. Three designs' details are built into a PDF through the
 * fixture, and the first page's words are read back in reading order. The test then looks for the
 * heading row, the first design's formatted row, the order of the designs and the closing note
 * about estimates.
 */
#include "pages/run_sheet_summary.h"

#include <gtest/gtest.h>

#include "tests/pages/spec_sheet_fixture.h"

namespace {

using pages::testing::contains;
using pages::testing::page_text;
using pages::testing::SpecSheetFixture;
using pdf::testing::placed_words;

// Every design gets the same format, colour, stitch, thread and runtime values, so the rows differ
// only in name and size.
analysis::DesignDetails details_named(const std::string& name, double width, double height) {
  analysis::DesignDetails details;
  details.filename = name;
  details.format = "PES";
  details.width = width;
  details.height = height;
  details.color_count = 3;
  details.stitch_count = 12345;
  details.thread_usage_display.top = "1.23 m";
  details.estimated_runtime_display = "17m 38s";
  return details;
}

TEST(RunSheetSummary, OneRowPerDesignInOrder) {
  SpecSheetFixture fixture;
  const pages::PageLayout layout({});
  const std::vector<analysis::DesignEntry> entries = {
      {"a/b & c.pes", details_named("b & c.pes", 95, 80.26)},
      {"a/alpha.pes", details_named("alpha.pes", 10, 10)},
      {"a/zeta.pes", details_named("zeta.pes", 1, 2)}};
  const auto words = placed_words(fixture.build(layout, pages::summary_section(layout, entries)));
  const std::string text = page_text(words, 1);
  EXPECT_TRUE(contains(
      text, "Run Sheet Summary Design Format Size (mm) Colors Stitches Thread (m) Run Time"))
      << text;
  // The size is shown to one decimal, so 80.26 becomes 80.3, and the stitch count is grouped, so
  // 12345 becomes 12,345. The next design's name follows this row directly.
  EXPECT_TRUE(contains(text, "b & c.pes PES 95.0 x 80.3 3 12,345 1.23 m 17m 38s alpha.pes"))
      << text;
  // The rows keep the input order rather than sorting by name: "b & c.pes" stays ahead of
  // "alpha.pes", and alpha comes before zeta.
  EXPECT_LT(text.find("alpha.pes"), text.find("zeta.pes"));
  EXPECT_TRUE(contains(text,
                       "Thread usage and runtime values are approximate estimates based on the "
                       "configured machine speed."));
  EXPECT_EQ(pdf::testing::find_word(words, "Thread").text, "Thread");
}

}  // namespace
