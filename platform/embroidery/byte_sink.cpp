/*
 * Provides sinks for written design bytes: one collects them in memory, and one writes them to a
 * file descriptor and turns each failure into a DesignWriteError carrying the system's reason.
 */
#include "platform/embroidery/byte_sink.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "platform/embroidery/format_table.h"
#include "platform/files/unnamed_files.h"
#include "platform/files/whole_files.h"

namespace embroidery {
namespace {

// "what: the system's reason", e.g. "cannot write the file: No space left on device".
std::string failure_text(const std::string& what, int error_number) {
  return what + ": " + std::generic_category().message(error_number);
}

}  // namespace

void MemorySink::write(std::span<const std::uint8_t> bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void MemorySink::write_all(std::vector<std::uint8_t>&& bytes) {
  if (bytes_.empty()) {
    // Taking over the vector avoids a copy when nothing has been written yet.
    bytes_ = std::move(bytes);
  } else {
    write(bytes);
  }
}

FileSink::FileSink(const std::string& path) {
  // c_str() would end the name at the first NUL, so such a path would open a different file.
  if (path.find('\0') != std::string::npos) {
    throw DesignWriteError("cannot open the file for writing: its name holds a NUL character");
  }
  // Opening the file again by that name would cost a file-system call for every output.
  if (const std::optional<int> open = files::writable_descriptor_named_by(path)) {
    descriptor_ = *open;
    // A descriptor found this way is used but not owned, so neither the destructor nor close()
    // closes it.
    owns_descriptor_ = false;
    return;
  }
  descriptor_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (descriptor_ < 0) {
    throw DesignWriteError(failure_text("cannot open the file for writing", errno));
  }
}

FileSink::~FileSink() {
  if (descriptor_ >= 0 && owns_descriptor_) ::close(descriptor_);
}

void FileSink::write(std::span<const std::uint8_t> bytes) {
  if (const int error = files::write_all(descriptor_, bytes.data(), bytes.size()))
    throw DesignWriteError(failure_text("cannot write the file", error));
}

void FileSink::close() {
  const int descriptor = descriptor_;
  descriptor_ = -1;
  // The descriptor is cleared before closing, so the destructor never closes it a second time,
  // even when this throws.
  if (!owns_descriptor_) return;
  if (::close(descriptor) != 0)
    throw DesignWriteError(failure_text("cannot write the file", errno));
}

}  // namespace embroidery
