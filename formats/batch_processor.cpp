/*
 * Runs a batch over every pairing of input file and target format. Absent or blank formats are
 * dropped after trimming and upper-casing, and an empty list throws BatchError. Each pair is
 * announced through the optional progress callback and recorded in the results as failed.
 */
#include "formats/batch_processor.h"

#include <algorithm>
#include <cctype>

namespace {

// Trims whitespace from both ends, then upper-cases, so " pes " becomes "PES" and all-whitespace
// text becomes empty.
std::string trimmed_upper(const std::string& text) {
  const auto first = std::find_if_not(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
  const auto last = std::find_if_not(text.rbegin(), text.rend(), [](unsigned char c) { return std::isspace(c); }).base();
  // For all-whitespace text, first reaches end while the reverse search stops at begin, so first <
  // last fails and the result is empty.
  std::string result = first < last ? std::string(first, last) : std::string();
  std::transform(result.begin(), result.end(), result.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return result;
}

}  // namespace

BatchProcessor::BatchProcessor() = default;

BatchResults BatchProcessor::process_batch(const std::vector<std::string>& file_list,
                                           const std::string& /*output_directory*/,
                                           const std::vector<std::optional<std::string>>& target_formats,
                                           const ProgressCallback& progress_callback,
                                           bool /*overwrite_existing*/,
                                           const std::string& /*file_naming_pattern*/) {
  std::vector<std::string> formats;
  for (const std::optional<std::string>& format : target_formats) {
    if (!format) continue;
    const std::string normalised = trimmed_upper(*format);
    if (!normalised.empty()) formats.push_back(normalised);
  }
  if (formats.empty()) throw BatchError("No target formats provided.");

  // Conversion itself is not wired in yet: every task is reported as failed, never as done.
  BatchResults results;
  // One task per file and format: 3 files and 2 formats give a total of 6.
  const long long total = static_cast<long long>(file_list.size() * formats.size());
  long long current = 0;
  for (const std::string& file : file_list) {
    for (const std::string& format : formats) {
      // Reported before each task, so current runs from 0 to total-1 here and reaches total only
      // in the closing call.
      if (progress_callback) progress_callback(current, total, "Converting " + file + " -> " + format);
      ++current;
      results.failed.push_back({file, "", "error", "Conversion is not available in this build."});
    }
  }
  if (progress_callback) progress_callback(total, total, "Batch processing complete.");
  return results;
}
