/*
 * Sums a run's designs, stitches, top thread length and run time. Length and time are added as
 * each row shows them, rounded to hundredths of a metre and whole seconds, and only then
 * formatted.
 */
#include "analysis/run_totals.h"

#include "analysis/value_formatting.h"

namespace analysis {
namespace {

constexpr double kMillimetresPerHundredth = 10.0;

}  // namespace

RunTotals run_totals(const std::vector<DesignEntry>& entries) {
  RunTotals totals;
  std::int64_t hundredths = 0;
  std::int64_t seconds = 0;
  for (const auto& [path, details] : entries) {
    ++totals.designs;
    totals.stitch_count += details.stitch_count;
    // Rows showing 1.23 m and 2.34 m add up to 357 hundredths, 3570 mm, printed "3.57 m".
    hundredths += shown_length_hundredths(details.top_thread_mm);
    seconds += shown_duration_seconds(details.runtime_minutes);
  }
  totals.top_thread_display =
      format_length_m(static_cast<double>(hundredths) * kMillimetresPerHundredth);
  totals.estimated_runtime_display = format_duration_seconds(seconds);
  return totals;
}

}  // namespace analysis
