#pragma once
// The embroidery library's operations as the conversion layer calls them. The registry is built
// from one of these; the real one wraps platform/embroidery, and tests hand in doubles to show
// what happens when a reader or writer misbehaves.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/embroidery/pattern.h"

namespace conversion {

using PatternReader = std::function<embroidery::Pattern(const std::string& path)>;
using PatternWriter =
    std::function<void(const embroidery::Pattern& pattern, const std::string& path)>;
// Writes to `path` in the format that the extension of `named_path` names. The two differ when
// a design goes to a temporary file first: the temporary name ends in its own suffix, so the
// format has to come from the name the file will finally carry.
using GenericWriter = std::function<void(const embroidery::Pattern& pattern,
                                         const std::string& path, const std::string& named_path)>;

struct DesignLibrary {
  PatternReader read_any;                         // picks the format by the path's extension
  std::map<std::string, PatternReader> read_as;   // by upper-case format name; absent: no reader
  std::map<std::string, PatternWriter> write_as;  // by upper-case format name; absent: no writer
  GenericWriter write_any;
  std::function<std::vector<embroidery::PatternThread>()> jef_thread_catalog;
};

// The library of platform/embroidery: every format it can read or write.
DesignLibrary embroidery_library();

}  // namespace conversion
