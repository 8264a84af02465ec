#pragma once
// The format registry (which extension names which format, what can be read and written, which
// readers are probed in which order) and detection of a file's format by trying readers.

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "conversion/design_cache.h"
#include "conversion/design_library.h"

namespace conversion {

// The library lacks a writer the registry requires.
class RegistryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ExtensionEntry {
  std::string extension;  // lower case with the dot
  std::string format;     // upper case
};

struct ReaderEntry {
  std::string format;
  std::optional<PatternReader> read;  // no value: the library has no reader for this format
};

struct WriterEntry {
  std::string format;
  PatternWriter write;
};

// Whether probing tries this entry: it has a reader, and its format can be recognised by more
// than its extension.
bool is_probe(const ReaderEntry& entry);

// A reader result that can be converted: a pattern with at least one stitch record.
bool is_usable(const std::optional<embroidery::Pattern>& pattern);

class FormatDetector {
 public:
  FormatDetector();
  // Throws RegistryError when `library` lacks one of the writers of write_formats().
  explicit FormatDetector(DesignLibrary library);

  const std::vector<ExtensionEntry>& extension_map() const { return extension_map_; }
  const std::vector<std::string>& read_formats() const { return read_formats_; }
  const std::vector<std::string>& write_formats() const { return write_formats_; }
  const std::vector<ReaderEntry>& reader_map() const { return reader_map_; }
  const std::vector<WriterEntry>& writer_map() const { return writer_map_; }
  const DesignLibrary& library() const { return library_; }

  bool is_readable(const std::string& format) const;
  bool is_writable(const std::string& format) const;
  // The format the lower-cased extension of `path` names; no value when no entry has it.
  std::optional<std::string> format_for_path(const std::string& path) const;
  // The first extension of `format_name` (any case) in table order; ".dst" when none.
  std::string get_extension_for_format(const std::string& format_name) const;
  // The writer_map entry named exactly by `format`; null when there is none.
  const PatternWriter* writer_for(const std::string& format) const;

  // The format a file reads as, from its extension when it reads under it, else from the first
  // probing reader that finds stitches; no value when none does. Reader failures are absorbed.
  // Formats without a signature (EXP, XXX) are named only by the extension. With a cache, every
  // reader's outcome is taken from it or left in it.
  std::optional<std::string> detect_format(const std::string& file_path,
                                           DesignCache* cache = nullptr) const;

  // The reader of `format`'s reader_map entry; null when there is none.
  const PatternReader* reader_for(const std::string& format) const;

  // The design and the text of the last reader failure met on the way.
  std::pair<std::optional<embroidery::Pattern>, std::optional<std::string>> read_with_fallback(
      const std::string& file_path, const std::optional<std::string>& format_hint) const;

  struct FallbackRead {
    std::shared_ptr<const ReadOutcome> design;  // its pattern is the design read, if any
    std::optional<std::string> last_failure;
  };
  // read_with_fallback through `cache` (none: every reader runs), without copying the design.
  FallbackRead read_design(const std::string& file_path,
                           const std::optional<std::string>& format_hint, DesignCache* cache) const;

 private:
  DesignLibrary library_;
  std::vector<ExtensionEntry> extension_map_;
  std::vector<std::string> read_formats_;
  std::vector<std::string> write_formats_;
  std::vector<ReaderEntry> reader_map_;
  std::vector<WriterEntry> writer_map_;
};

}  // namespace conversion
