#pragma once
// The totals of a run of designs as the run sheet summary shows them: each figure is the sum of
// the figures the rows show, so that a reader adding up the column gets the total printed.

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/design_details.h"

namespace analysis {

struct RunTotals {
  std::int64_t designs = 0;
  std::int64_t stitch_count = 0;
  std::string top_thread_display;         // as format_length_m shows a length
  std::string estimated_runtime_display;  // as format_duration_minutes shows a run time
};

RunTotals run_totals(const std::vector<DesignEntry>& entries);

}  // namespace analysis
