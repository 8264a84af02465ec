#pragma once
// Moves the system's temporary location (TMPDIR) to a folder of the test's own while this lives,
// for the code under test and for the processes it starts, so that what a run leaves there can
// be seen and goes with the test's scratch directory.

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

class TemporaryLocation {
 public:
  explicit TemporaryLocation(const std::filesystem::path& path) : path_(path) {
    std::filesystem::create_directories(path_);
    if (const char* old = ::getenv("TMPDIR")) old_ = old;
    ::setenv("TMPDIR", path_.c_str(), 1);
  }
  ~TemporaryLocation() {
    if (old_) {
      ::setenv("TMPDIR", old_->c_str(), 1);
    } else {
      ::unsetenv("TMPDIR");
    }
  }
  TemporaryLocation(const TemporaryLocation&) = delete;
  TemporaryLocation& operator=(const TemporaryLocation&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::optional<std::string> old_;
};
