#pragma once
// Runs the real backend executable as a child process and captures what it writes.

#include <filesystem>
#include <string>
#include <vector>

#include "tests/scratch_directory.h"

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
