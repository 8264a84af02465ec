#pragma once
// Runs the real backend executable as a child process and captures what it writes.

#include <sys/types.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tests/scratch_directory.h"

// The real design files the tests run the backend on.
inline const std::filesystem::path kSamples = SAMPLES_DIR;

// What the names of the backend's temporary files hold, and nothing else's.
inline constexpr const char* kTemporaryMark = ".tmp-";

// The names in a directory, sorted; none when it cannot be read.
inline std::vector<std::string> names_in(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(directory, ignored))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct BackendRun {
  int exit_status = -1;  // -1 when the process did not exit normally (killed by a signal)
  int end_signal = 0;    // the signal that ended the process, 0 when it exited
  std::string standard_output;
  std::string standard_error;

  // Standard output split at line feeds; a final line end does not add an empty line.
  std::vector<std::string> output_lines() const;
};

// BACKEND_EXE started with the arguments (program name excluded) in working_directory, for tests
// that act on the process while it runs (signals). The destructor kills a process not yet
// finished. With `unnamed_files_refused`, the process finds no file system that offers unnamed
// files (tests/unnamed_files_refused.h) and writes under temporary names instead.
class BackendProcess {
 public:
  BackendProcess(const std::vector<std::string>& arguments,
                 const std::filesystem::path& working_directory,
                 bool unnamed_files_refused = false);
  ~BackendProcess();
  BackendProcess(const BackendProcess&) = delete;
  BackendProcess& operator=(const BackendProcess&) = delete;

  pid_t pid() const { return child_; }
  // Stops the process (SIGSTOP) and waits until it is stopped; false when it ended instead.
  bool pause();
  // Lets a stopped process go on (SIGCONT).
  void resume();
  // Whether the process holds an unnamed file of `directory` open, one it is writing.
  bool holds_unnamed_file_in(const std::filesystem::path& directory) const;
  // Waits for the process to end and collects what it wrote.
  BackendRun finish();

 private:
  ScratchDirectory capture_;
  pid_t child_ = -1;
};

// Runs BACKEND_EXE with the arguments (program name excluded) in working_directory.
BackendRun run_backend_process(const std::vector<std::string>& arguments,
                               const std::filesystem::path& working_directory);
