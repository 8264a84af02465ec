#pragma once
// The spec-sheet generator: its settings are fixed at construction for the whole run.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "formats/progress.h"

using NotesMap = std::vector<std::pair<std::string, std::string>>;  // in document order

class PDFGenerator {
 public:
  PDFGenerator(std::string layout = "landscape", bool include_color_charts = true,
               std::string filename_pattern = "{original_name}_spec.pdf", bool overwrite_files = false,
               std::optional<std::string> copyright_message = std::nullopt,
               std::optional<std::string> logo_path = std::nullopt, long long machine_speed_spm = 700,
               double bobbin_ratio = 1.0, bool include_summary_page = true);

  // Builds one PDF per design (separate_files) or one combined PDF at output_path; answers
  // whether the job succeeded.
  bool generate_pdf(const std::vector<std::string>& files, const std::optional<std::string>& output_path,
                    bool separate_files, const ProgressCallback& progress_callback,
                    const NotesMap& notes_map);

  const std::string layout;
  const bool include_color_charts;
  const std::string filename_pattern;
  const bool overwrite_files;
  const std::string copyright_message;
  const std::string logo_path;
  const long long machine_speed_spm;
  const double bobbin_thread_ratio;
  const bool include_summary_page;

 private:
  NotesMap notes_map_;
  bool separate_mode_ = false;
};
