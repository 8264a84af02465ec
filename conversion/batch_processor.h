#pragma once
// Converts a list of design files into target formats and records one outcome per task.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "conversion/conversion_engine.h"
#include "conversion/design_library.h"
#include "conversion/format_detector.h"
#include "conversion/progress.h"

// The result line names this failure by its type: it keeps its name outside the namespace.
// The one failure a batch raises instead of recording it as an outcome.
class BatchError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace conversion {

// One task's outcome: (input path, output path, status word, message).
struct FileOutcome {
  std::string input_path;
  std::string output_path;
  std::string status;
  std::string message;
};

struct BatchResults {
  std::vector<FileOutcome> successful;
  std::vector<FileOutcome> failed;
  std::vector<FileOutcome> skipped;
  std::vector<FileOutcome> warnings;
};

class BatchProcessor {
 public:
  BatchProcessor();
  explicit BatchProcessor(const conversion::DesignLibrary& library);

  // target_formats holds the raw list from the command line, where an element that is not a
  // text has no value: such elements and empty texts are dropped here. Throws
  // BatchError("No target formats provided.") when none remain.
  BatchResults process_batch(const std::vector<std::string>& file_list,
                             const std::string& output_directory,
                             const std::vector<std::optional<std::string>>& target_formats,
                             const conversion::ProgressCallback& progress_callback = nullptr,
                             bool overwrite_existing = false,
                             const std::string& file_naming_pattern = "{original_name}_{format}");

  conversion::ConversionEngine conversion_engine;
  conversion::FormatDetector format_detector;
};

}  // namespace conversion
