#include "platform/files/unnamed_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>

namespace files {
namespace {

constexpr std::string_view kDescriptorFolder = "/proc/self/fd/";

// Linking an unnamed file goes through /proc; where it is not mounted, a file written unnamed
// could never be given its name. Asked once: a mount does not come and go under a running batch.
bool descriptors_reachable_by_path() {
  static const bool reachable = ::access(kDescriptorFolder.data(), X_OK) == 0;
  return reachable;
}

}  // namespace

std::string descriptor_path(int descriptor) {
  return std::string(kDescriptorFolder) + std::to_string(descriptor);
}

std::optional<int> writable_descriptor_named_by(std::string_view path) {
  if (!path.starts_with(kDescriptorFolder)) return std::nullopt;
  const std::string_view number = path.substr(kDescriptorFolder.size());
  int descriptor = -1;
  const auto [end, error] =
      std::from_chars(number.data(), number.data() + number.size(), descriptor);
  if (error != std::errc() || end != number.data() + number.size() || descriptor < 0) {
    return std::nullopt;
  }
  const int flags = ::fcntl(descriptor, F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) return std::nullopt;
  return descriptor;
}

int open_unnamed_file(const std::string& directory) {
  if (directory.find('\0') != std::string::npos) return -EINVAL;
  if (!descriptors_reachable_by_path()) return -ENOENT;
  const int descriptor =
      ::open(directory.empty() ? "." : directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  return descriptor >= 0 ? descriptor : -errno;
}

int link_unnamed_file(int descriptor, const std::string& path) {
  // A name cut short at a NUL would be some other file's.
  if (path.find('\0') != std::string::npos) return EINVAL;
  if (::linkat(AT_FDCWD, descriptor_path(descriptor).c_str(), AT_FDCWD, path.c_str(),
               AT_SYMLINK_FOLLOW) == 0) {
    return 0;
  }
  return errno;
}

}  // namespace files
