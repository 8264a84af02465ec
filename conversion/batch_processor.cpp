#include "conversion/batch_processor.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <functional>
#include <memory>

#include "conversion/damaged_design.h"
#include "conversion/output_naming.h"
#include "conversion/path_names.h"
#include "platform/text/letter_case.h"
#include "platform/text/utf8.h"

namespace conversion {
namespace {

using conversion::ConversionResult;
using embroidery::Pattern;

constexpr const char* kNoTargetFormats = "No target formats provided.";
constexpr const char* kPathHoldsNul =
    "Invalid design path: a path that contains a NUL character cannot name a file";

// Blanks around a format name are taken as typing noise: " pes" asks for PES, not for a format
// no writer knows (which would otherwise be written as DST under a ".dst" name).
std::vector<std::string> normalise_formats(const std::vector<std::optional<std::string>>& raw) {
  std::vector<std::string> formats;
  for (const std::optional<std::string>& format : raw) {
    if (!format) continue;
    std::string normalised = text::to_upper_ascii(text::trim_white_space(*format));
    if (!normalised.empty()) formats.push_back(std::move(normalised));
  }
  return formats;
}

// The design, read once for all its targets: by the extension, or, when that gives nothing to
// convert, by the format detection named, so that a file is read as the format it was detected
// (and skipped) as. Detection has usually run these readers already: `reads` hands back what
// they made of the file unless it changed since.
std::shared_ptr<const conversion::ReadOutcome> read_once(
    const conversion::FormatDetector& detector, conversion::DesignCache& reads,
    const std::string& path, const std::optional<std::string>& source_format) {
  auto outcome = reads.read(conversion::kReadByExtension, detector.library().read_any, path);
  if (conversion::is_usable(outcome->pattern) || !source_format) return outcome;
  const conversion::PatternReader* detected = detector.reader_for(*source_format);
  if (detected == nullptr) return outcome;
  auto by_detection = reads.read(*source_format, *detected, path);
  return by_detection->pattern ? by_detection : outcome;
}

std::optional<std::string> detect_quietly(const conversion::FormatDetector& detector,
                                          conversion::DesignCache& reads, const std::string& path) {
  try {
    return detector.detect_format(path, &reads);
  } catch (...) {
    return std::nullopt;
  }
}

// A naming pattern may only name a file inside the output directory: a separator in the
// generated name would place the output elsewhere (or above it, with "..").
bool names_a_plain_file(const std::string& name) {
  return name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

struct OutputName {
  std::string name;  // as the naming pattern made it, with the format's extension
  std::string path;
  bool inside_directory = true;
};

// The name a task writes to: the naming pattern's stem and the format's extension in the output
// directory, or, when that is taken and overwriting is off, the first free name after the
// input's own stem.
OutputName choose_output_name(const conversion::FormatDetector& detector,
                              conversion::UniqueNameFinder& free_names,
                              const std::string& input_path, const std::string& directory,
                              const std::string& format, const std::string& naming_pattern,
                              bool overwrite_existing) {
  const std::string stem =
      conversion::apply_file_naming_pattern(input_path, format, naming_pattern);
  const std::string extension = detector.get_extension_for_format(format);
  OutputName output{stem + extension, conversion::join_path(directory, stem + extension)};
  output.inside_directory = names_a_plain_file(output.name);
  if (output.inside_directory && !overwrite_existing && conversion::name_taken(output.path)) {
    output.path = free_names.find(output.path, input_path, extension);
  }
  return output;
}

void record(BatchResults& results, FileOutcome outcome) {
  if (outcome.status == ConversionResult::SUCCESS) {
    results.successful.push_back(std::move(outcome));
  } else if (outcome.status == ConversionResult::SKIPPED) {
    results.skipped.push_back(std::move(outcome));
  } else if (outcome.status == ConversionResult::WARNING) {
    results.warnings.push_back(std::move(outcome));
  } else {
    results.failed.push_back(std::move(outcome));
  }
}

std::string annotated(const std::string& format, const std::string& message) {
  if (message.empty()) return "[" + format + "]";
  return "[" + format + "] " + message;
}

// Every task of a design path that holds a NUL fails: the path cannot name a file, and the part
// before the NUL names another one. Nothing is detected, read or written for it.
void refuse_every_format(BatchResults& results, const std::string& input_path,
                         const std::vector<std::string>& formats,
                         const std::function<void(const std::string&)>& report_task) {
  const std::string input_name = conversion::last_path_component(input_path);
  for (const std::string& format : formats) {
    report_task("Converting " + input_name + " -> " + format);
    record(results,
           {input_path, std::string(), ConversionResult::ERROR, annotated(format, kPathHoldsNul)});
  }
}

}  // namespace

BatchProcessor::BatchProcessor() = default;

BatchProcessor::BatchProcessor(const conversion::DesignLibrary& library)
    : conversion_engine(library), format_detector(library) {}

BatchResults BatchProcessor::process_batch(
    const std::vector<std::string>& file_list, const std::string& output_directory,
    const std::vector<std::optional<std::string>>& target_formats,
    const conversion::ProgressCallback& progress_callback, bool overwrite_existing,
    const std::string& file_naming_pattern) {
  BatchResults results;
  const std::vector<std::string> formats = normalise_formats(target_formats);
  if (formats.empty()) throw BatchError(kNoTargetFormats);

  const long long total = static_cast<long long>(file_list.size() * formats.size());
  long long current = 0;
  const auto report = [&](long long done, const std::string& message) {
    if (progress_callback) progress_callback(done, total, message);
  };
  // Many designs of one name (a folder each holding design.pes) land on the same numbered names;
  // the search for the next free one resumes where the last one stopped.
  conversion::UniqueNameFinder free_names;
  // What the readers made of the design in hand; holds one design at a time.
  conversion::DesignCache reads;

  for (const std::string& input_path : file_list) {
    if (input_path.find('\0') != std::string::npos) {
      refuse_every_format(results, input_path, formats,
                          [&](const std::string& message) { report(current++, message); });
      continue;
    }
    const std::string input_name = conversion::last_path_component(input_path);
    const std::string directory =
        output_directory.empty() ? conversion::directory_part(input_path) : output_directory;
    const std::optional<std::string> source_format =
        detect_quietly(format_detector, reads, input_path);
    const std::shared_ptr<const conversion::ReadOutcome> read =
        read_once(format_detector, reads, input_path, source_format);
    const std::optional<Pattern>& pattern = read->pattern;

    for (const std::string& format : formats) {
      if (source_format && text::to_upper_ascii(*source_format) == format) {
        report(current, "Skipping " + input_name + " -> " + format + " (same format)");
        record(results, {input_path, input_path, ConversionResult::SKIPPED,
                         annotated(format, "Source and target formats are the same")});
        ++current;
        continue;
      }

      const OutputName output =
          choose_output_name(format_detector, free_names, input_path, directory, format,
                             file_naming_pattern, overwrite_existing);
      report(current, "Converting " + input_name + " -> " + format);
      FileOutcome outcome{input_path, output.path, ConversionResult::ERROR, {}};
      if (!output.inside_directory) {
        outcome.message = "Invalid output name " + output.name +
                          ": a file naming pattern must not contain a path separator";
      } else if (!pattern) {
        outcome.message = "Failed to read embroidery data from " + input_name;
      } else {
        try {
          std::string written_path;
          const auto [written, message] = conversion_engine._write_pattern(
              &*pattern, output.path, format, overwrite_existing, &written_path);
          outcome.status = written ? ConversionResult::SUCCESS : ConversionResult::ERROR;
          outcome.message = message;
          // A name taken meanwhile by another writer sends the output to the next free one.
          if (written) outcome.output_path = written_path;
          // What a damaged file held is written all the same; the user learns what was lost.
          if (written && pattern->damage) {
            outcome.status = ConversionResult::WARNING;
            outcome.message = conversion::damaged_design_message(*pattern->damage);
          }
        } catch (const std::exception& failure) {
          outcome.message = failure.what();
        }
      }
      outcome.message = annotated(format, outcome.message);
      record(results, std::move(outcome));
      ++current;
    }
  }
  report(total, "Batch processing complete.");
  return results;
}

}  // namespace conversion
