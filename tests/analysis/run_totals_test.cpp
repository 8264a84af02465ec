#include "analysis/run_totals.h"

#include <gtest/gtest.h>

namespace {

analysis::DesignEntry totals_entry(std::int64_t stitches, double top_mm, double minutes) {
  analysis::DesignDetails details;
  details.stitch_count = stitches;
  details.top_thread_mm = top_mm;
  details.runtime_minutes = minutes;
  return {"design", details};
}

// A reader adding up the column must get the total printed: each figure is summed as its row
// shows it (5 mm shows as 0.01 m, 2.5 s as 2s), not from the unrounded values.
TEST(RunTotals, AreTheSumsOfWhatTheRowsShow) {
  struct Case {
    const char* name;
    std::vector<analysis::DesignEntry> entries;
    analysis::RunTotals expected;
  };
  const std::vector<Case> cases = {
      {"none", {}, {0, 0, "0.00 m", "0s"}},
      {"rounded per row",
       {totals_entry(1000, 5.0, 2.5 / 60), totals_entry(234, 5.0, 2.5 / 60)},
       {2, 1234, "0.02 m", "4s"}},
      {"hours and kilometres",
       {totals_entry(700000, 1234567.0, 1000.0 / 60 * 60), totals_entry(7, 0.0, 0.01)},
       {2, 700007, "1234.57 m", "16h 40m 1s"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const analysis::RunTotals totals = analysis::run_totals(test.entries);
    EXPECT_EQ(totals.designs, test.expected.designs);
    EXPECT_EQ(totals.stitch_count, test.expected.stitch_count);
    EXPECT_EQ(totals.top_thread_display, test.expected.top_thread_display);
    EXPECT_EQ(totals.estimated_runtime_display, test.expected.estimated_runtime_display);
  }
}

}  // namespace
