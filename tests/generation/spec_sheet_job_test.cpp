/*
 * Checks SpecSheetJob::summary_only_content on a mix of design paths. A file with unreadable
 * content and a missing file are both left out of the run-time table and named in one sentence
 * under it, in input order. A list with no readable design gives empty content.
 */
#include "generation/spec_sheet_job.h"

#include <gtest/gtest.h>

#include "tests/pages/spec_sheet_fixture.h"

namespace {

using pages::testing::block_design;
using pages::testing::contains;
using pages::testing::page_text;
using pages::testing::SpecSheetFixture;
using pdf::testing::placed_words;

TEST(RunSheetSummary, SummaryOnlyContentNamesUnreadableDesignsUnderTheTable) {
  SpecSheetFixture fixture;
  const std::string readable = fixture.design("good.pes", block_design({0xCC0000}, 10));
  const std::string broken = fixture.scratch().write_file("broken.pes", "nothing").string();
  generation::SpecSheetJob job({}, {}, false);
  ::testing::internal::CaptureStderr();
  auto one_row = job.summary_only_content({broken, readable, fixture.scratch().file("gone.pes")});
  auto none = job.summary_only_content({broken});
  ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(none.empty());
  const std::string text =
      page_text(placed_words(fixture.build(job.layout(), std::move(one_row))), 1);
  EXPECT_TRUE(contains(text, "Run Time good.pes PES")) << text;
  EXPECT_TRUE(contains(text,
                       "configured machine speed. Left out, as they could not be read: "
                       "broken.pes, gone.pes"))
      << text;
}

}  // namespace
