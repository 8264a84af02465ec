// ConversionEngine::_write_pattern: one design to one file, never visible half-written.

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

#include "conversion/conversion_engine.h"
#include "conversion/path_names.h"
#include "platform/embroidery/format_table.h"
#include "platform/files/staged_file.h"

namespace conversion {
namespace {

using embroidery::Pattern;

constexpr const char* kValidationFailed = "Pattern validation failed - no stitches found";

// Writes a design to `path`; `final_path` is the name it will carry once renamed.
using PathWriter =
    std::function<void(const Pattern&, const std::string& path, const std::string& final_path)>;

// A writer registered under the exact format name wins. Otherwise the library's generic writer
// takes the format from the final name.
PathWriter choose_writer(const FormatDetector& detector, const std::string& target_format) {
  if (const PatternWriter* writer = detector.writer_for(target_format)) {
    // The pointer refers into the detector's writer_map, so the returned writer is valid only
    // while the detector lives.
    return [writer](const Pattern& pattern, const std::string& path, const std::string&) {
      (*writer)(pattern, path);
    };
  }
  const GenericWriter& generic = detector.library().write_any;
  // An empty generic writer throws here, and the caller's catch turns that into a failed outcome.
  if (!generic) throw embroidery::UnsupportedFormatError("no generic writer is available");
  return generic;
}

void create_directory_for(const std::string& output_path) {
  const std::string directory = directory_part(output_path);
  // A bare file name has no directory part, so nothing is created for it.
  if (!directory.empty()) std::filesystem::create_directories(directory);
}

// A design without a single needle penetration would be written as an empty file in every
// format: there is nothing to convert.
bool has_needle_penetration(const Pattern* pattern) {
  // Null, and a design of only jumps, trims or colour changes, both fail this test.
  return pattern != nullptr && std::any_of(pattern->stitches.begin(), pattern->stitches.end(),
                                           [](const embroidery::Stitch& stitch) {
                                             return stitch.command == embroidery::STITCH;
                                           });
}

std::string written_message(const std::string& final_path) {
  return "File written successfully to " + last_path_component(final_path);
}

}  // namespace

WriteOutcome ConversionEngine::_write_pattern(const Pattern* pattern,
                                              const std::string& output_path,
                                              const std::string& target_format,
                                              bool overwrite_existing,
                                              std::string* written_path) const {
  // Validation comes before the staged file is constructed, so a rejected design never reaches it.
  if (!has_needle_penetration(pattern)) return {false, kValidationFailed};

  // Its placeholder and temporary file are removed should the process be ended by a signal.
  files::StagedFile output(output_path,
                           {.replace_existing = overwrite_existing, .reserve_name = true});
  const auto written = [&](const std::string& final_path) -> WriteOutcome {
    if (written_path != nullptr) *written_path = final_path;
    return {true, written_message(final_path)};
  };

  try {
    const PathWriter write = choose_writer(format_detector, target_format);
    create_directory_for(output_path);

    // The final name is fixed before writing because a generic writer takes its format from that
    // name.
    if (!output.choose_final_name()) {
      return {false, "Could not allocate unique filename for " + last_path_component(output_path)};
    }
    const std::string final_path = output.final_path();
    // The design goes to the temporary file. The final path is passed along only for a generic
    // writer to read its extension.
    write(*pattern, output.create_temporary(), final_path);

    // A writer that returns without error but leaves zero bytes counts as a failure, and its
    // temporary is discarded.
    if (output.written_size() == 0) {
      output.discard();
      return {false, "Failed to write to " + last_path_component(final_path) +
                         ". File is missing or empty."};
    }
    // Publishing has its own catch, so a system error here is reported with its message against
    // the final name.
    try {
      return written(output.publish());
    } catch (const std::system_error& failure) {
      return {false, "Error finalizing file " + last_path_component(final_path) + ": " +
                         failure.code().message()};
    }
  } catch (const std::exception& failure) {
    // Any other exception discards the staged file and is reported against the name asked for.
    output.discard();
    return {false,
            "Error writing pattern to " + last_path_component(output_path) + ": " + failure.what()};
  } catch (...) {
    output.discard();
    return {false,
            "Error writing pattern to " + last_path_component(output_path) + ": unknown failure"};
  }
}

}  // namespace conversion
