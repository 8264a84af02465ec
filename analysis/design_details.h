#pragma once
// The analysed design that every spec-sheet page is composed from. Member names are the record's
// keys as the pages read them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/pattern_cache.h"
#include "analysis/pattern_metrics.h"
#include "analysis/spec_sheet_settings.h"
#include "platform/embroidery/pattern.h"

namespace analysis {

struct ColorEntry {
  std::string name;
  std::string hex = "#C0C0C0";
  std::int64_t stitch_count = 0;
  double thread_length_mm = 0;
  std::string catalog_number;
  std::string brand;
  std::int64_t trims_count = 0;  // trims within the block
  // The thread index the preview draws the block's stitches with (thread_map.h).
  std::size_t thread_index = 0;
};

struct ThreadUsageDisplay {
  std::string top;
  std::string bobbin;
};

using JpegBytes = std::vector<std::uint8_t>;

struct DesignDetails {
  std::string filename;
  std::string format;  // the extension in capitals, without the dot; empty when there is none
  double file_size_kb = 0;
  std::int64_t stitch_count = 0;
  double width = 0;   // millimetres
  double height = 0;  // millimetres
  std::int64_t jumps_count = 0;
  std::int64_t trims_count = 0;
  std::vector<ColorEntry> colors;
  ThreadUsageDisplay thread_usage_display;
  std::string estimated_runtime_display;
  std::string start_point_display;
  std::string end_point_display;
  std::string center_point_display;
  std::optional<std::string> recommended_hoop;
  std::int64_t color_count = 0;
  // The figures behind the displays, for totals and drawings.
  double top_thread_mm = 0;
  double runtime_minutes = 0;
  std::optional<PointMm> start_point;
  // What the design's file lacks when it says part of the design is missing ("the stitch data
  // ends 1,204 records before its end record"); the figures cover what could be read.
  std::optional<std::string> damage;

  // Added while a document's content is assembled.
  std::optional<std::string> note;
  // Present once the preview step has served the design; its value is then the preview, or
  // none when no preview could be made. Absent: the section renders the preview itself.
  std::optional<std::optional<JpegBytes>> preview_image_bytes;
  std::optional<std::string> image_alt_message;
};

// A design path with its details, in the order of the document.
using DesignEntry = std::pair<std::string, DesignDetails>;

// The details of the design read from `file_path` (which gives the name, format and file size);
// the estimates use the settings' machine speed and bobbin ratio. Throws when the file's size
// cannot be found.
DesignDetails design_details(const embroidery::Pattern& pattern, const std::string& file_path,
                             const SpecSheetSettings& settings);

// The details of the design at `file_path`, read through the cache. None when the design cannot
// be analysed: the reason goes to standard error, and into `failure` when one is given.
std::optional<DesignDetails> read_design_details(PatternCache& cache, const std::string& file_path,
                                                 const SpecSheetSettings& settings,
                                                 std::string* failure = nullptr);

}  // namespace analysis
