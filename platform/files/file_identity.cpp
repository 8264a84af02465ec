/*
 * Reads a path's identity with stat, which follows symbolic links, and compares identities field
 * by field, down to nanoseconds.
 */
#include "platform/files/file_identity.h"

#include <sys/stat.h>

namespace files {

bool FileIdentity::operator==(const FileIdentity& other) const {
  return device == other.device && inode == other.inode && size == other.size &&
         modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

std::optional<FileIdentity> file_identity(const std::string& path) {
  // c_str would end at an embedded NUL, so stat would look up a different, shorter path.
  if (path.find('\0') != std::string::npos) return std::nullopt;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

}  // namespace files
