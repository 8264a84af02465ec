#pragma once
// The settings of a spec-sheet run, fixed before the run starts: what the pages show, how the
// PDFs are named and the figures the estimates are made from.

#include <string>
#include <string_view>

namespace analysis {

enum class PageOrientation { kLandscape, kPortrait };

// The largest bobbin ratio a sheet shows: its label "Bobbin Thread (x100.00):" still fits beside
// the other labels, and the bobbin length of even a very large design stays a number a reader
// takes in at a glance. Beyond it, a ratio is no longer an estimate of anything.
inline constexpr double kLargestBobbinRatio = 100;

struct SpecSheetSettings {
  PageOrientation layout = PageOrientation::kLandscape;
  bool include_color_charts = true;
  std::string filename_pattern = "{original_name}_spec.pdf";
  bool overwrite_files = false;
  std::string copyright_message;      // empty: no copyright line
  std::string logo_path;              // empty: no logo
  long long machine_speed_spm = 700;  // never below 1
  double bobbin_thread_ratio = 1.0;   // from 0 to kLargestBobbinRatio, never negative zero
  bool include_summary_page = true;
  // Extras for the shop floor, each off unless asked for.
  bool include_sewing_order = false;        // a table of the colour stops in sewing order
  bool include_placement_template = false;  // a page with the design at true scale
  bool include_summary_totals = false;      // a "Total" row closing the run sheet summary
};

// Exactly "landscape" selects landscape; any other text, portrait.
PageOrientation page_orientation_named(std::string_view name);

// 0 means the default speed; anything below 1 is 1.
long long machine_speed_setting(long long given);

// A ratio that is no number, negative or beyond kLargestBobbinRatio gives way to the default.
double bobbin_ratio_setting(double given);

}  // namespace analysis
