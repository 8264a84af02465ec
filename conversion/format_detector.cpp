/*
 * Builds the format registry from the embroidery format table and a DesignLibrary, then finds and
 * reads a design by trying readers in a fixed order. Lookups by extension or format name scan
 * vectors that the constructor builds once. Reading tries the extension-based reader first, then
 * the reader named by the extension or hint, then each probe entry in common-codec order. Every
 * attempt goes through read_through, so a DesignCache shared by detect_format and read_design
 * decodes each reader at most once per file.
 */
#include "conversion/format_detector.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <exception>

#include "conversion/path_names.h"
#include "platform/embroidery/format_table.h"
#include "platform/text/letter_case.h"

namespace conversion {
namespace {

using embroidery::Pattern;

// Every extension the tool recognises, in the table's order, which is also the order in which a
// format's first extension is chosen for output names.
std::vector<ExtensionEntry> known_extensions() {
  std::vector<ExtensionEntry> extensions;
  for (const embroidery::FormatCodec& codec : embroidery::format_codecs()) {
    // A codec with several extensions adds an entry for each. format_for_path then finds any of
    // them, while get_extension_for_format returns the first.
    for (const std::string_view extension : codec.extensions)
      extensions.push_back({std::string(extension), std::string(codec.name)});
  }
  return extensions;
}

bool contains(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// A reader's outcome: from the cache when there is one, else read now.
std::shared_ptr<const ReadOutcome> read_through(DesignCache* cache, const std::string& reader_key,
                                                const PatternReader& read,
                                                const std::string& path) {
  // Without a cache, every call runs the reader afresh, wrapped in a new shared outcome so both
  // paths return the same type.
  if (cache != nullptr) return cache->read(reader_key, read, path);
  return std::make_shared<const ReadOutcome>(run_reader(read, path));
}

}  // namespace

bool is_probe(const ReaderEntry& entry) {
  const embroidery::FormatCodec* codec = embroidery::codec_for_name(entry.format);
  // A format missing from the table is never probed, whatever its reader.
  return entry.read.has_value() && codec != nullptr && codec->has_signature;
}

bool is_usable(const std::optional<Pattern>& pattern) {
  // A pattern that parsed but has no stitch records counts the same as a failure, so the caller
  // moves on to the next reader.
  return pattern.has_value() && !pattern->stitches.empty();
}

FormatDetector::FormatDetector() : FormatDetector(embroidery_library()) {}

FormatDetector::FormatDetector(DesignLibrary library)
    : library_(std::move(library)), extension_map_(known_extensions()) {
  for (const embroidery::FormatCodec& codec : embroidery::format_codecs()) {
    if (codec.read != nullptr) read_formats_.emplace_back(codec.name);
    if (codec.write != nullptr) write_formats_.emplace_back(codec.name);
  }
  for (const embroidery::FormatCodec* codec : embroidery::common_codecs()) {
    if (codec->read == nullptr) continue;
    const std::string format(codec->name);
    const auto found = library_.read_as.find(format);
    // A readable common codec that the library lacks still gets an entry, with no reader, so
    // reader_map keeps the common-codec order. reader_for and is_probe pass such entries by.
    if (found == library_.read_as.end() || !found->second) {
      reader_map_.push_back({format, std::nullopt});
    } else {
      reader_map_.push_back({format, found->second});
    }
  }
  for (const embroidery::FormatCodec* codec : embroidery::common_codecs()) {
    if (codec->write == nullptr) continue;
    const std::string format(codec->name);
    const auto found = library_.write_as.find(format);
    if (found == library_.write_as.end() || !found->second) {
      // Unlike a missing reader, a missing writer for a writable common codec makes construction
      // throw.
      throw RegistryError("The embroidery library has no writer for " + format + " files");
    }
    writer_map_.push_back({format, found->second});
  }
}

bool FormatDetector::is_readable(const std::string& format) const {
  return contains(read_formats_, format);
}

bool FormatDetector::is_writable(const std::string& format) const {
  return contains(write_formats_, format);
}

std::optional<std::string> FormatDetector::format_for_path(const std::string& path) const {
  const std::string extension = lower_extension(path);
  if (extension.empty()) return std::nullopt;
  for (const ExtensionEntry& entry : extension_map_) {
    if (entry.extension == extension) return entry.format;
  }
  return std::nullopt;
}

std::string FormatDetector::get_extension_for_format(const std::string& format_name) const {
  // The name is upper-cased because extension_map stores formats in upper case, so "pes" and "PES"
  // find the same entry.
  const std::string wanted = text::to_upper_ascii(format_name);
  for (const ExtensionEntry& entry : extension_map_) {
    if (entry.format == wanted) return entry.extension;
  }
  return ".dst";
}

const PatternWriter* FormatDetector::writer_for(const std::string& format) const {
  for (const WriterEntry& entry : writer_map_) {
    if (entry.format == format) return &entry.write;
  }
  return nullptr;
}

const PatternReader* FormatDetector::reader_for(const std::string& format) const {
  for (const ReaderEntry& entry : reader_map_) {
    if (entry.format == format && entry.read) return &*entry.read;
  }
  return nullptr;
}

std::optional<std::string> FormatDetector::detect_format(const std::string& file_path,
                                                         DesignCache* cache) const {
  const std::optional<std::string> named = format_for_path(file_path);
  if (named && is_readable(*named)) {
    // The generic reader runs first, under the "*" key. Only when it yields nothing usable is the
    // format's own reader tried, and the named format is returned if either one succeeds.
    auto outcome = read_through(cache, kReadByExtension, library_.read_any, file_path);
    const PatternReader* named_reader = reader_for(*named);
    if (!is_usable(outcome->pattern) && named_reader != nullptr)
      outcome = read_through(cache, *named, *named_reader, file_path);
    if (is_usable(outcome->pattern)) return named;
  }
  // Probing runs in reader_map order and the first probe with stitches wins. A probe format that
  // the extension already tried is read again here, which costs only a lookup when there is a
  // cache.
  for (const ReaderEntry& entry : reader_map_) {
    if (!is_probe(entry)) continue;
    if (is_usable(read_through(cache, entry.format, *entry.read, file_path)->pattern))
      return entry.format;
  }
  return std::nullopt;
}

std::pair<std::optional<Pattern>, std::optional<std::string>> FormatDetector::read_with_fallback(
    const std::string& file_path, const std::optional<std::string>& format_hint) const {
  FallbackRead read = read_design(file_path, format_hint, nullptr);
  return {read.design->pattern, std::move(read.last_failure)};
}

FormatDetector::FallbackRead FormatDetector::read_design(
    const std::string& file_path, const std::optional<std::string>& format_hint,
    DesignCache* cache) const {
  std::optional<std::string> last_failure;
  // Each attempt overwrites last_failure, so it holds the latest failure in the chain, not the
  // first.
  const auto attempt = [&](const std::string& reader_key, const PatternReader& read) {
    auto outcome = read_through(cache, reader_key, read, file_path);
    if (outcome->failure) last_failure = outcome->failure;
    return outcome;
  };

  auto design = attempt(kReadByExtension, library_.read_any);
  // An empty hint counts as no hint, and a hint with no reader in reader_map is passed over
  // without error.
  if (!is_usable(design->pattern) && format_hint && !format_hint->empty()) {
    if (const PatternReader* hinted = reader_for(*format_hint))
      design = attempt(*format_hint, *hinted);
  }
  if (is_usable(design->pattern)) return {std::move(design), std::move(last_failure)};

  for (const ReaderEntry& entry : reader_map_) {
    if (!is_probe(entry)) continue;
    auto probed = attempt(entry.format, *entry.read);
    // A probe success reports no failure and drops any met before it. A success from the first two
    // readers keeps them.
    if (is_usable(probed->pattern)) return {std::move(probed), std::nullopt};
  }
  // When nothing is usable, the outcome returned is the generic or hinted one, not a probe's.
  return {std::move(design), std::move(last_failure)};
}

}  // namespace conversion
