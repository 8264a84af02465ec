#pragma once
// The designs read during a spec-sheet run, each kept under its path exactly as passed and the
// file's identity (files::FileIdentity: device, inode, size, modification time), so a file is
// parsed once however many pages ask for it, and read again when it changes on disk. Safe to use
// from many threads: one lock guards the map and is never held while a file is read, so different
// designs are read in parallel.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/embroidery/pattern.h"
#include "platform/files/file_identity.h"

namespace analysis {

using SharedPattern = std::shared_ptr<const embroidery::Pattern>;

// Reads a design; a null result means the reader found no design. Failures are thrown.
using CachedPatternReader = std::function<SharedPattern(const std::string& path)>;

class PatternCache {
 public:
  // The reader defaults to the embroidery library's generic reader (format by extension).
  PatternCache();
  explicit PatternCache(CachedPatternReader reader);

  // The cached pattern when the file has not changed since it was read; otherwise drops the
  // stale entry, reads the file (a reader failure passes to the caller) and keeps a non-null
  // result. Null when the reader found no design.
  SharedPattern get(const std::string& path);

  std::size_t size() const;

 private:
  struct Entry {
    std::optional<files::FileIdentity> identity;
    SharedPattern pattern;
  };

  CachedPatternReader reader_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;  // at most one entry per path
};

}  // namespace analysis
