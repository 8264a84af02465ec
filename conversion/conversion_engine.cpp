#include "conversion/conversion_engine.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <map>

#include "conversion/damaged_design.h"
#include "conversion/path_names.h"
#include "platform/text/letter_case.h"

namespace conversion {
namespace {

using embroidery::Pattern;
using embroidery::PatternThread;

}  // namespace

ConversionEngine::ConversionEngine() = default;

ConversionEngine::ConversionEngine(const DesignLibrary& library) : format_detector(library) {}

ConversionOutcome ConversionEngine::convert_file(const std::string& input_path,
                                                 const std::string& output_path,
                                                 const std::optional<std::string>& target_format,
                                                 bool overwrite_existing) {
  const std::string input_name = last_path_component(input_path);
  // The part of such a path before the NUL names some other file.
  if (input_path.find('\0') != std::string::npos || output_path.find('\0') != std::string::npos) {
    return {ConversionResult::ERROR,
            "Invalid path: a path that contains a NUL character cannot name a file"};
  }
  try {
    // Detection and reading share what each reader made of the file: it is decoded once.
    DesignCache reads;
    const std::optional<std::string> source_format =
        format_detector.detect_format(input_path, &reads);
    if (!source_format)
      return {ConversionResult::ERROR, "Unable to detect format of " + input_name};

    std::string target;
    if (target_format && !target_format->empty()) {
      target = *target_format;
    } else {
      const std::optional<std::string> named = format_detector.format_for_path(output_path);
      if (!named) {
        return {ConversionResult::ERROR,
                "Unable to determine target format for " + last_path_component(output_path)};
      }
      target = *named;
    }
    target = text::to_upper_ascii(target);
    if (!format_detector.is_writable(target)) {
      return {ConversionResult::ERROR, "Target format " + target + " is not supported for writing"};
    }
    if (*source_format == target) {
      return {ConversionResult::SKIPPED, "Source and target formats are the same"};
    }

    const std::string directory = directory_part(output_path);
    if (!directory.empty()) std::filesystem::create_directories(directory);

    const FormatDetector::FallbackRead read =
        format_detector.read_design(input_path, source_format, &reads);
    if (!read.design->pattern) {
      std::string message = "Failed to read embroidery data from " + input_name;
      if (read.last_failure) message += ": " + *read.last_failure;
      return {ConversionResult::ERROR, message};
    }
    const Pattern* pattern = &*read.design->pattern;
    // Only a file named as JEF is normalised: its thread numbers refer to the JEF palette. The
    // design read stays as the reader made it; the normalised one is a copy.
    std::optional<Pattern> normalised;
    if (lower_extension(input_path) == ".jef") {
      normalised = *pattern;
      _normalize_jef_threads_in_pattern(*normalised);
      pattern = &*normalised;
    }

    auto [written, message] = _write_pattern(pattern, output_path, target, overwrite_existing);
    if (!written) return {ConversionResult::ERROR, message};
    // What a damaged file held is written all the same; the user learns what was lost.
    if (pattern->damage)
      return {ConversionResult::WARNING, damaged_design_message(*pattern->damage)};
    return {ConversionResult::SUCCESS, "Conversion successful."};
  } catch (const std::exception& failure) {
    return {ConversionResult::ERROR,
            "Unexpected conversion error for " + input_name + ": " + failure.what()};
  } catch (...) {
    return {ConversionResult::ERROR,
            "Unexpected conversion error for " + input_name + ": unknown failure"};
  }
}

void ConversionEngine::_normalize_jef_threads_in_pattern(Pattern& pattern) const {
  try {
    const auto& catalog = format_detector.library().jef_thread_catalog;
    if (!catalog) return;
    std::vector<PatternThread> palette = catalog();
    std::erase_if(palette, [](const PatternThread& entry) { return entry.is_empty(); });

    // A later entry with the same number wins, as a map assignment in palette order gives.
    std::map<std::string, const PatternThread*> by_number;
    for (const PatternThread& entry : palette) {
      if (!entry.catalog_number.empty()) by_number[entry.catalog_number] = &entry;
    }

    for (PatternThread& thread : pattern.threadlist) {
      if (thread.is_empty()) continue;
      const PatternThread* replacement = nullptr;
      if (!thread.catalog_number.empty()) {
        const auto found = by_number.find(thread.catalog_number);
        if (found != by_number.end()) replacement = found->second;
      }
      if (replacement == nullptr) {
        try {
          const std::optional<std::size_t> nearest = thread.nearest_color_index(palette);
          if (nearest && *nearest < palette.size()) replacement = &palette[*nearest];
        } catch (...) {
          // A thread whose colour cannot be matched keeps its own.
        }
      }
      if (replacement != nullptr) thread = *replacement;
    }
  } catch (...) {
    // Normalisation only improves thread data; the design is written with what it has.
  }
}

}  // namespace conversion
