#include "conversion/design_cache.h"

#include <sys/stat.h>

#include <exception>

namespace conversion {

ReadOutcome run_reader(const PatternReader& read, const std::string& path) {
  ReadOutcome outcome;
  try {
    outcome.pattern = read(path);
  } catch (const std::exception& failure) {
    outcome.failure = failure.what();
  } catch (...) {
    outcome.failure = "unknown reader failure";
  }
  return outcome;
}

std::shared_ptr<const ReadOutcome> DesignCache::read(const std::string& reader_key,
                                                     const PatternReader& read,
                                                     const std::string& path) {
  const std::optional<files::FileIdentity> identity = files::file_identity(path);
  if (!identity || path != path_ || identity != identity_) {
    // Only one design is held: whatever the last file gave is let go before this one is read.
    outcomes_.clear();
    path_.clear();
    identity_.reset();
  }
  if (!identity) return std::make_shared<const ReadOutcome>(run_reader(read, path));
  path_ = path;
  identity_ = identity;

  const auto held = outcomes_.find(reader_key);
  if (held != outcomes_.end()) return held->second;
  // Should the file change while it is read, what was read is held under the identity from
  // before: the next look-up sees a different one and reads the file again.
  auto outcome = std::make_shared<const ReadOutcome>(run_reader(read, path));
  outcomes_.emplace(reader_key, outcome);
  return outcome;
}

}  // namespace conversion
