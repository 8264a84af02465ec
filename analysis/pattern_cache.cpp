#include "analysis/pattern_cache.h"

#include "platform/embroidery/format_table.h"

namespace analysis {

PatternCache::PatternCache()
    : PatternCache([](const std::string& path) {
        return std::make_shared<const embroidery::Pattern>(embroidery::read_any(path));
      }) {}

PatternCache::PatternCache(CachedPatternReader reader) : reader_(std::move(reader)) {}

SharedPattern PatternCache::get(const std::string& path) {
  const std::optional<files::FileIdentity> identity = files::file_identity(path);
  {
    const std::lock_guard lock(mutex_);
    const auto found = entries_.find(path);
    if (found != entries_.end()) {
      if (found->second.identity == identity) return found->second.pattern;
      // Stale: it goes before the read, so it goes even when the read fails.
      entries_.erase(found);
    }
  }
  SharedPattern pattern = reader_(path);
  if (pattern) {
    // Two threads that missed together both read the file; the later insertion wins, which is
    // harmless because both read the same design.
    const std::lock_guard lock(mutex_);
    entries_.insert_or_assign(path, Entry{identity, pattern});
  }
  return pattern;
}

std::size_t PatternCache::size() const {
  const std::lock_guard lock(mutex_);
  return entries_.size();
}

}  // namespace analysis
