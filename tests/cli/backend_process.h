#pragma once
// Runs the real backend executable as a child process and captures what it writes.

#include <filesystem>
#include <string>
#include <vector>

struct BackendRun {
  int exit_status = -1;  // -1 when the process did not exit normally (killed by a signal)
  std::string standard_output;
  std::string standard_error;

  // Standard output split at line feeds; a final line end does not add an empty line.
  std::vector<std::string> output_lines() const;
};

// Runs BACKEND_EXE with the arguments (program name excluded) in working_directory.
BackendRun run_backend_process(const std::vector<std::string>& arguments,
                               const std::filesystem::path& working_directory);

// A fresh, empty directory under the system's temporary location, removed on destruction.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes bytes to a file inside the directory and answers its path.
  std::filesystem::path write_file(const std::string& name, const std::string& bytes) const;

 private:
  std::filesystem::path path_;
};
