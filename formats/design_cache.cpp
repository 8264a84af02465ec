#include "formats/design_cache.h"

#include <sys/stat.h>

#include <exception>

namespace formats {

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

bool DesignCache::FileIdentity::operator==(const FileIdentity& other) const {
  return device == other.device && inode == other.inode && size == other.size &&
         modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

std::optional<DesignCache::FileIdentity> DesignCache::identify(const std::string& path) {
  // A path holding a NUL would be looked up only up to it, which names another file.
  if (path.find('\0') != std::string::npos) return std::nullopt;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

std::shared_ptr<const ReadOutcome> DesignCache::read(const std::string& reader_key,
                                                     const PatternReader& read,
                                                     const std::string& path) {
  const std::optional<FileIdentity> identity = identify(path);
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

}  // namespace formats
