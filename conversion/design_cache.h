#pragma once
// What the readers made of the design file in hand, kept so that detecting a file's format,
// reading it with fallbacks and converting it into several formats decode it only once.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "conversion/design_library.h"
#include "platform/files/file_identity.h"

namespace conversion {

// One reader's result for one file: the design, or the text of the reader's failure.
struct ReadOutcome {
  std::optional<embroidery::Pattern> pattern;  // no value: the reader failed
  std::optional<std::string> failure;          // the failure's text when it failed
};

// Runs `read` on `path`; never throws.
ReadOutcome run_reader(const PatternReader& read, const std::string& path);

// The reader key of DesignLibrary::read_any; the format readers are keyed by their format name.
inline constexpr const char* kReadByExtension = "*";

// Holds the outcomes of the readers run on one file at a time. A file counts as the one held
// while its path (as given) and identity (files::FileIdentity) are those it had when it was
// first read here; any other path, or the file changed meanwhile,
// drops everything held and reads afresh. A file that cannot be identified is never held.
class DesignCache {
 public:
  // The outcome of `read` (keyed `reader_key`) on `path`: the one held, or read now.
  std::shared_ptr<const ReadOutcome> read(const std::string& reader_key, const PatternReader& read,
                                          const std::string& path);

 private:
  std::string path_;
  std::optional<files::FileIdentity> identity_;
  std::map<std::string, std::shared_ptr<const ReadOutcome>, std::less<>> outcomes_;
};

}  // namespace conversion
