/*
 * Produces the label and value lines of a design's information list from its details and two
 * settings. Counts are given thousands separators and sizes fixed decimals, and the run-time and
 * bobbin labels carry the settings' speed and ratio. The date line is taken from the local clock
 * each time the list is made.
 */
#include "pages/information_list.h"

#include <ctime>

#include "analysis/number_text.h"

using analysis::fixed_decimals;
using analysis::with_thousands_separators;

namespace {

// localtime_r fills a local copy instead of shared static storage; the 16-byte buffer holds the
// ten characters of the date and its terminator.
std::string local_date_today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

}  // namespace

namespace pages {

std::vector<InfoPair> information_list(const analysis::DesignDetails& details,
                                       long long machine_speed_spm, double bobbin_thread_ratio) {
  // The order of this list is the order of the lines on the page. An absent hoop and an empty one
  // both show "N/A" through value_or(""), so the dereference only runs when a value is present.
  return {
      {"Format:", details.format},
      {"File Size:", fixed_decimals(details.file_size_kb, 2) + " KB"},
      {"Stitch Count:", with_thousands_separators(details.stitch_count)},
      {"Color Count:", std::to_string(details.color_count)},
      {"Jump Stitches:", with_thousands_separators(details.jumps_count)},
      {"Trim Commands:", with_thousands_separators(details.trims_count)},
      {"Dimensions:",
       fixed_decimals(details.width, 1) + " x " + fixed_decimals(details.height, 1) + " mm"},
      {"Run Time (@ " + with_thousands_separators(machine_speed_spm) + " spm):",
       details.estimated_runtime_display},
      {"Top Thread:", details.thread_usage_display.top},
      {"Bobbin Thread (x" + fixed_decimals(bobbin_thread_ratio, 2) + "):",
       details.thread_usage_display.bobbin},
      {"Suggested Hoop:",
       details.recommended_hoop.value_or("").empty() ? "N/A" : *details.recommended_hoop},
      {"Start Position:", details.start_point_display},
      {"End Position:", details.end_point_display},
      {"Design Center:", details.center_point_display},
      {"Date generated:", local_date_today()},
  };
}

}  // namespace pages
