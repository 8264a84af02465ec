#pragma once
// Where a writer's bytes go: into a file as they come, or into one buffer in memory. Text formats
// run to tens of bytes a stitch, more than the design itself holds, and go to a file in chunks;
// binary writers build their output in one buffer and hand it over whole.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace embroidery {

class ByteSink {
 public:
  virtual ~ByteSink() = default;

  // Appends `bytes`.
  virtual void write(std::span<const std::uint8_t> bytes) = 0;
  // Appends a writer's whole output; a sink in memory takes the buffer over without a copy.
  virtual void write_all(std::vector<std::uint8_t>&& bytes) { write(bytes); }
  // A sink in memory gathers everything anyway: a writer may build its output in one buffer
  // and hand it over with write_all rather than write it in chunks.
  virtual bool in_memory() const { return false; }
};

class MemorySink final : public ByteSink {
 public:
  void write(std::span<const std::uint8_t> bytes) override;
  void write_all(std::vector<std::uint8_t>&& bytes) override;
  bool in_memory() const override { return true; }

  std::vector<std::uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Creates or truncates a file. Every failure throws DesignWriteError with the system's reason
// (no space, no permission, name too long). A path that names a descriptor this process holds
// open for writing (files::descriptor_path, how a file still without a name is reached) is
// written through that descriptor as it stands, which stays its owner's to close.
class FileSink final : public ByteSink {
 public:
  explicit FileSink(const std::string& path);
  ~FileSink() override;  // closes a file not closed yet, ignoring failures: the write failed anyway
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  void write(std::span<const std::uint8_t> bytes) override;
  // Some file systems report a full disk or a lost connection only when the file is closed.
  void close();

 private:
  int descriptor_ = -1;
  bool owns_descriptor_ = true;
};

}  // namespace embroidery
