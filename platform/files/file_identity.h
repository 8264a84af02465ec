#pragma once
// What makes a file on disk "the same file" for the caches that keep what was read from it: its
// device, inode, size and modification time to the nanosecond. A file replaced under the same
// name, rewritten in place or touched is another file.

#include <sys/types.h>

#include <ctime>
#include <optional>
#include <string>

namespace files {

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::timespec modified{};

  bool operator==(const FileIdentity& other) const;
};

// The identity of the file `path` names now; none when it cannot be found (no such file, no
// permission, or a path holding a NUL, which would be looked up only up to it).
std::optional<FileIdentity> file_identity(const std::string& path);

}  // namespace files
