#pragma once
// Files in and out with every step checked: a write that stores less than it was given, a file
// that is no regular file or larger than its reader will hold.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace files {

// Writes every byte to the descriptor, going on after interruptions and short writes. Returns 0,
// or the errno of the failed write (ENOSPC for a write that stores nothing without an error).
int write_all(int descriptor, const void* data, std::size_t size);

class FileReadError : public std::runtime_error {
 public:
  enum class Reason {
    kMissing,     // nothing at the path
    kNotRegular,  // a directory, device, pipe, socket ...
    kTooLarge,    // more bytes than the reader holds
    kUnopenable,  // opening or examining it failed: error_number() says why
    kUnreadable,  // reading failed: error_number() says why
  };
  FileReadError(Reason reason, int error_number, const std::string& message)
      : std::runtime_error(message), reason_(reason), error_number_(error_number) {}
  Reason reason() const { return reason_; }
  int error_number() const { return error_number_; }

 private:
  Reason reason_;
  int error_number_;
};

// Sees the first bytes of a file (up to kFirstBytes, fewer when the file is shorter) before the
// rest is read, and throws to refuse the file.
using FirstBytesCheck = std::function<void(std::span<const std::uint8_t> first_bytes)>;
inline constexpr std::size_t kFirstBytes = 64 * 1024;

// The bytes of the regular file at `path` (symbolic links followed), at most `largest` of them.
// Never waits on a pipe or device: anything but a regular file is refused before a byte is read.
// Throws FileReadError, or whatever `check` throws.
std::vector<std::uint8_t> read_regular_file(const std::string& path, std::size_t largest,
                                            const FirstBytesCheck& check = {});

}  // namespace files
