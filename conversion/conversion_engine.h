#pragma once
// Converts one design file into one output file, and writes a design safely: under a reserved
// or final name that never shows a half-written file.

#include <optional>
#include <string>
#include <utility>

#include "conversion/design_library.h"
#include "conversion/format_detector.h"

namespace conversion {

// The status words of every conversion outcome.
struct ConversionResult {
  static constexpr const char* SUCCESS = "success";
  static constexpr const char* ERROR = "error";
  static constexpr const char* SKIPPED = "skipped";
  static constexpr const char* WARNING = "warning";
};

// (ok, message) of one write.
using WriteOutcome = std::pair<bool, std::string>;
// (status word, message) of one conversion.
using ConversionOutcome = std::pair<std::string, std::string>;

class ConversionEngine {
 public:
  ConversionEngine();
  explicit ConversionEngine(const DesignLibrary& library);

  // Detects, reads (with fallback readers), normalises JEF threads and writes. A design whose
  // file says part of it is missing is written all the same and reported as a warning that says
  // what was lost. Never throws.
  ConversionOutcome convert_file(const std::string& input_path, const std::string& output_path,
                                 const std::optional<std::string>& target_format = std::nullopt,
                                 bool overwrite_existing = true);

  // Gives each thread the JEF palette's own entry: same catalogue number, else nearest colour.
  // Never throws; a failure part-way keeps the replacements made so far.
  void _normalize_jef_threads_in_pattern(embroidery::Pattern& pattern) const;

  // Writes `pattern` as `target_format` (upper case) to a temporary file beside the final name
  // and renames it into place. With overwriting off, the final name is first reserved by an
  // exclusively created empty placeholder ("name (n).ext" when taken). A design without any
  // needle penetration is refused. Never throws and leaves no temporary file behind; should the
  // process be ended by a termination signal meanwhile, the placeholder and the temporary file
  // are removed too. On success `written_path`, when given, receives the path that holds the
  // output, which differs from `output_path` when the name was taken. Called by the batch as
  // well as by convert_file.
  WriteOutcome _write_pattern(const embroidery::Pattern* pattern, const std::string& output_path,
                              const std::string& target_format, bool overwrite_existing,
                              std::string* written_path = nullptr) const;

  FormatDetector format_detector;
};

}  // namespace conversion
