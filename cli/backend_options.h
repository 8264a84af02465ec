#pragma once
// The backend's option table and the settings read from it.

#include <optional>
#include <string>

#include "analysis/spec_sheet_settings.h"
#include "cli/option_parser.h"

namespace cli {

struct BackendOptions {
  std::string action;
  std::optional<std::string> files;
  std::optional<std::string> files_list;
  std::string output_dir;
  std::optional<std::string> target_format;
  std::optional<std::string> target_formats;
  std::optional<std::string> output_path;
  bool separate_files = false;
  bool overwrite_existing = false;
  std::string file_naming_pattern;
  std::string pdf_layout;
  bool pdf_include_color_charts = true;
  std::string pdf_filename_pattern;
  bool pdf_overwrite_files = false;
  std::optional<std::string> copyright_message;
  std::optional<std::string> logo_path;
  long long pdf_machine_speed = 0;
  double pdf_bobbin_ratio = 0;
  bool pdf_include_summary = true;
  std::optional<std::string> pdf_notes;
  bool pdf_sewing_order = false;
  bool pdf_placement_template = false;
  bool pdf_summary_totals = false;
};

// The parser with every option of the backend, its help text and its default.
OptionParser make_backend_option_parser(const std::string& program_name);

// A text switch is on exactly when its value is "true" in any letter case ("yes", "1" are off).
bool is_switch_on(const std::optional<std::string>& value);

BackendOptions backend_options_from(const ParsedOptions& parsed);

// The spec-sheet settings the options ask for, with the figures a sheet cannot show replaced.
analysis::SpecSheetSettings spec_sheet_settings_from(const BackendOptions& options);

}  // namespace cli
