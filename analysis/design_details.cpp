// The details record of one design: counts, size, thread and run-time estimates, positions,
// the suggested hoop and one resolved colour entry per colour block.
#include "analysis/design_details.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>

#include "analysis/color_entry.h"
#include "analysis/hoop.h"
#include "analysis/number_text.h"
#include "analysis/pattern_metrics.h"
#include "analysis/value_formatting.h"
#include "conversion/damaged_design.h"
#include "conversion/path_names.h"
#include "platform/diagnostics.h"
#include "platform/failure_chain.h"

namespace analysis {
namespace {

using embroidery::kUnitsPerMillimetre;
// The file size in bytes is divided by this and rounded to two decimals, so 1536 bytes gives 1.5.
constexpr double kBytesPerKilobyte = 1024.0;
// Goes into `failure` when the cache reports that its reader found no design.
constexpr const char* kNoDesignFound = "no design was found in the file";

// The first and last plain stitch, in millimetres; none when the design sews no plain stitch.
std::optional<std::pair<PointMm, PointMm>> plain_stitch_ends(const embroidery::Pattern& pattern) {
  // Only plain stitches count; jumps, trims and change commands are skipped.
  auto is_plain = [](const embroidery::Stitch& stitch) {
    return stitch.command == embroidery::STITCH;
  };
  const auto first = std::find_if(pattern.stitches.begin(), pattern.stitches.end(), is_plain);
  if (first == pattern.stitches.end()) return std::nullopt;
  // Searching backwards finds the last plain stitch; one exists because the forward search found
  // one.
  const auto last = std::find_if(pattern.stitches.rbegin(), pattern.stitches.rend(), is_plain);
  return std::pair{PointMm{first->x / kUnitsPerMillimetre, first->y / kUnitsPerMillimetre},
                   PointMm{last->x / kUnitsPerMillimetre, last->y / kUnitsPerMillimetre}};
}

// Without a measured length, the stitches are taken to cover the design's area evenly.
double top_thread_length_mm(double measured_mm, std::int64_t stitch_count, double width,
                            double height) {
  // A measured length above zero always wins over the estimate.
  if (measured_mm > 0) return measured_mm;
  // With no stitches there is nothing to spread over the area, and the division below would be by
  // zero.
  if (stitch_count <= 0) return 0.0;
  const double count = static_cast<double>(stitch_count);
  // Each stitch is given the spacing sqrt(area / count): 400 stitches over 100 x 100 mm are 5 mm
  // apart, for 2000 mm in all.
  return count * std::sqrt(width * height / count);
}

}  // namespace

DesignDetails design_details(const embroidery::Pattern& pattern, const std::string& file_path,
                             const SpecSheetSettings& settings) {
  const embroidery::Bounds bounds = embroidery::pattern_bounds(pattern);
  const double width = bounds.width() / kUnitsPerMillimetre;
  const double height = bounds.height() / kUnitsPerMillimetre;
  const PatternMetrics metrics = pattern_metrics(pattern);
  // This is the sum of the blocks' counts, so it counts only what pattern_metrics counts, not
  // every stitch record.
  std::int64_t stitch_count = 0;
  for (const ColorBlock& block : metrics.color_blocks) {
    stitch_count += static_cast<std::int64_t>(block.stitch_count);
  }
  const double top_mm = top_thread_length_mm(metrics.total_length_mm, stitch_count, width, height);
  const double bobbin_mm = top_mm * settings.bobbin_thread_ratio;
  // For example, 7000 stitches at 700 stitches per minute give 10 minutes.
  const double runtime_minutes =
      static_cast<double>(stitch_count) / static_cast<double>(settings.machine_speed_spm);

  DesignDetails details;
  details.filename = conversion::last_path_component(file_path);
  details.format = conversion::upper_extension_name(file_path);
  // std::filesystem::file_size throws when the size cannot be found; read_design_details catches
  // it.
  details.file_size_kb = round_decimals(
      static_cast<double>(std::filesystem::file_size(file_path)) / kBytesPerKilobyte, 2);
  details.stitch_count = stitch_count;
  details.width = width;
  details.height = height;
  details.jumps_count =
      static_cast<std::int64_t>(embroidery::count_commands(pattern, embroidery::JUMP));
  details.trims_count =
      static_cast<std::int64_t>(embroidery::count_commands(pattern, embroidery::TRIM));
  details.thread_usage_display = {format_length_m(top_mm), format_length_m(bobbin_mm)};
  details.estimated_runtime_display = format_duration_minutes(runtime_minutes);

  // The metrics set these only when the blocks come from the stitches themselves. The first and
  // last plain stitches replace them whenever the design sews one.
  std::optional<PointMm> start = metrics.start_point;
  std::optional<PointMm> end = metrics.end_point;
  if (const auto ends = plain_stitch_ends(pattern)) {
    start = ends->first;
    end = ends->second;
  }
  // The centre is the middle of the bounding box, not the average stitch position.
  const PointMm centre{(bounds.min_x + bounds.max_x) / 2 / kUnitsPerMillimetre,
                       (bounds.min_y + bounds.max_y) / 2 / kUnitsPerMillimetre};
  details.top_thread_mm = top_mm;
  details.runtime_minutes = runtime_minutes;
  details.start_point = start;
  details.start_point_display = format_position(start);
  details.end_point_display = format_position(end);
  details.center_point_display = format_position(centre);
  details.recommended_hoop = recommend_hoop(width, height);

  // The colour count is the number of distinct hex texts. Blocks sharing a colour count once, and
  // blocks without a thread share the default grey.
  std::set<std::string> distinct_hex;
  for (const ColorBlock& block : metrics.color_blocks) {
    details.colors.push_back(color_entry(block, pattern));
    distinct_hex.insert(details.colors.back().hex);
  }
  details.color_count = static_cast<std::int64_t>(distinct_hex.size());
  if (pattern.damage) details.damage = conversion::damage_description(*pattern.damage);
  return details;
}

std::optional<DesignDetails> read_design_details(PatternCache& cache, const std::string& file_path,
                                                 const SpecSheetSettings& settings,
                                                 std::string* failure) {
  try {
    const SharedPattern pattern = cache.get(file_path);
    if (!pattern) {
      if (failure != nullptr) *failure = kNoDesignFound;
      return std::nullopt;
    }
    return design_details(*pattern, file_path, settings);
  } catch (...) {
    const std::string message = platform::describe_failure(std::current_exception()).message;
    platform::write_diagnostic("Error reading embroidery file " + file_path +
                               " for details: " + message);
    if (failure != nullptr) *failure = message;
    return std::nullopt;
  }
}

}  // namespace analysis
