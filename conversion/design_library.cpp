/*
 * Builds the DesignLibrary that wraps platform/embroidery. Each codec in the format table gets a
 * named reader or writer when it has one. The library also holds the extension-based reader, a
 * writer that takes its format from a separate name, and the JEF thread catalog.
 */
#include "conversion/design_library.h"

#include "platform/embroidery/format_table.h"
#include "platform/embroidery/palettes.h"

namespace conversion {
namespace {

void write_by_named_extension(const embroidery::Pattern& pattern, const std::string& path,
                              const std::string& named_path) {
  const std::string extension = embroidery::path_extension(named_path);
  const embroidery::FormatCodec* codec = embroidery::codec_for_extension(extension);
  // An unknown extension and a codec with no writer both throw UnsupportedFormatError before
  // anything is written to path.
  if (codec == nullptr) {
    throw embroidery::UnsupportedFormatError("no design format uses the extension '" + extension +
                                             "'");
  }
  if (codec->write == nullptr) {
    throw embroidery::UnsupportedFormatError(std::string(codec->name) + " files cannot be written");
  }
  embroidery::write_as(codec->name, pattern, path);
}

}  // namespace

DesignLibrary embroidery_library() {
  DesignLibrary library;
  library.read_any = [](const std::string& path) { return embroidery::read_any(path); };
  for (const embroidery::FormatCodec& codec : embroidery::format_codecs()) {
    const std::string name(codec.name);
    if (codec.read != nullptr) {
      // The name is captured by value because the loop's string is gone once the pass ends.
      library.read_as[name] = [name](const std::string& path) {
        return embroidery::read_as(name, path);
      };
    }
    if (codec.write != nullptr) {
      library.write_as[name] = [name](const embroidery::Pattern& pattern, const std::string& path) {
        embroidery::write_as(name, pattern, path);
      };
    }
  }
  library.write_any = write_by_named_extension;
  library.jef_thread_catalog = [] { return embroidery::jef_thread_catalog(); };
  return library;
}

}  // namespace conversion
