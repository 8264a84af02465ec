#include "platform/files/whole_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

namespace files {
namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

// Closes the descriptor when it goes out of scope, for the paths that fail before the checked
// close.
class Descriptor {
 public:
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  ~Descriptor() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return descriptor_; }
  // Closes now; returns 0 or the errno the close reported.
  int close() {
    const int result = ::close(std::exchange(descriptor_, -1));
    return result == 0 ? 0 : errno;
  }

 private:
  int descriptor_;
};

[[noreturn]] void refuse(FileReadError::Reason reason, int error_number,
                         const std::string& message) {
  throw FileReadError(reason, error_number, message);
}

// Reads until `bytes` holds `until` bytes or the file ends; answers false at the end of the file.
// A read fills the room already reserved before the vector grows by a chunk, so a file read into
// a vector reserved for its size is never moved.
bool read_until(int descriptor, std::vector<std::uint8_t>& bytes, std::size_t until,
                const std::string& path) {
  while (bytes.size() < until) {
    const std::size_t before = bytes.size();
    const std::size_t room = bytes.capacity() > before ? bytes.capacity() : before + kReadChunk;
    bytes.resize(std::min(until, room));
    const ::ssize_t count = ::read(descriptor, bytes.data() + before, bytes.size() - before);
    if (count < 0 && errno == EINTR) {
      bytes.resize(before);
      continue;
    }
    if (count < 0) {
      const int error = errno;
      refuse(FileReadError::Reason::kUnreadable, error,
             "cannot read " + path + ": " + std::strerror(error));
    }
    bytes.resize(before + static_cast<std::size_t>(count));
    if (count == 0) return false;
  }
  return true;
}

}  // namespace

int write_all(int descriptor, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  std::size_t written = 0;
  while (written < size) {
    const ::ssize_t count = ::write(descriptor, bytes + written, size - written);
    if (count < 0 && errno == EINTR) continue;
    // A write that stores nothing without an error cannot go on either: the device is full.
    if (count <= 0) return count < 0 ? errno : ENOSPC;
    written += static_cast<std::size_t>(count);
  }
  return 0;
}

std::vector<std::uint8_t> read_regular_file(const std::string& path, std::size_t largest,
                                            const FirstBytesCheck& check) {
  using Reason = FileReadError::Reason;
  if (path.find('\0') != std::string::npos) refuse(Reason::kMissing, ENOENT, path + " not found");
  // Without blocking: opening a pipe that no one writes to would wait for ever.
  Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) refuse(Reason::kMissing, error, path + " not found");
    refuse(Reason::kUnopenable, error, "cannot open " + path + ": " + std::strerror(error));
  }
  struct stat info {};
  if (::fstat(file.get(), &info) != 0) {
    const int error = errno;
    refuse(Reason::kUnopenable, error, "cannot examine " + path + ": " + std::strerror(error));
  }
  if (!S_ISREG(info.st_mode)) refuse(Reason::kNotRegular, 0, path + " is not a regular file");
  const auto size = static_cast<std::uintmax_t>(info.st_size);
  if (size > largest) refuse(Reason::kTooLarge, 0, path + " is too large");

  // One byte past the limit tells a file that grew past it from one that ends there, and one
  // byte past the size lets the read that finds the end land in the same buffer.
  const std::size_t ceiling =
      largest < std::numeric_limits<std::size_t>::max() ? largest + 1 : largest;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(std::min<std::uintmax_t>(size + 1, ceiling)));
  const bool more = read_until(file.get(), bytes, std::min(kFirstBytes, ceiling), path);
  if (check) check(std::span<const std::uint8_t>(bytes.data(), std::min(bytes.size(), largest)));
  if (more) read_until(file.get(), bytes, ceiling, path);
  if (bytes.size() > largest) refuse(Reason::kTooLarge, 0, path + " is too large");
  return bytes;
}

}  // namespace files
