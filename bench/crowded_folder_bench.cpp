// A crowded output folder: the same design name listed many times (many folders each holding
// design.dst), all converted into one folder by the backend executable, as the front-end runs
// it. Every output after the first two takes a numbered name. Prints, per run size, the wall time
// and the backend's CPU time (user and system), which a busy machine does not blur; the target is
// 10,000 same-name outputs in a few seconds.
//
// Usage: crowded_folder_bench [outputs...]   (default: 2000 10000)

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/embroidery/format_table.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kStitchesPerDesign = 200;

fs::path make_scratch() {
  std::string scratch = (fs::temp_directory_path() / "crowded-bench-XXXXXX").string();
  if (::mkdtemp(scratch.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return scratch;
}

// `outputs` folders each holding the same small design.dst, and a list file naming them.
fs::path make_inputs(const fs::path& scratch, int outputs) {
  embroidery::Pattern design;
  for (int i = 0; i < kStitchesPerDesign; ++i) design.add(i % 50, 10 * (i % 2) + i / 50);
  design.end();
  const std::vector<std::uint8_t> bytes = embroidery::write_bytes_as("DST", design);
  const fs::path list = scratch / "designs.txt";
  std::ofstream names(list);
  for (int folder = 0; folder < outputs; ++folder) {
    const fs::path path = scratch / "in" / std::to_string(folder) / "design.dst";
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    names << path.string() << "\n";
  }
  return list;
}

struct Run {
  int exit_status = -1;
  double cpu_seconds = 0;  // user and system time of the backend: what a busy machine cannot blur
};

double seconds_of(const timeval& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

// Runs the backend; its output goes to `output_file`.
Run run_backend(const std::vector<std::string>& arguments, const fs::path& output_file) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output_file.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<std::string> storage = {BACKEND_EXE};
  storage.insert(storage.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : storage) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  const int error = posix_spawn(&child, BACKEND_EXE, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("cannot start " + std::string(BACKEND_EXE));
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1,
          seconds_of(usage.ru_utime) + seconds_of(usage.ru_stime)};
}

void measure(int outputs) {
  const fs::path scratch = make_scratch();
  const fs::path list = make_inputs(scratch, outputs);
  const fs::path out = scratch / "out";
  const auto start = std::chrono::steady_clock::now();
  const Run run = run_backend({"--action", "convert_batch", "--files_list", list.string(),
                               "--output_dir", out.string(), "--target_format", "PES"},
                              scratch / "result.txt");
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::size_t written = 0;
  for (const auto& entry : fs::directory_iterator(out)) written += entry.is_regular_file();
  std::printf(
      "outputs: %6d  written: %6zu  exit: %d  wall: %7.2f s  cpu: %6.2f s  cpu per output: %.3f "
      "ms\n",
      outputs, written, run.exit_status, seconds, run.cpu_seconds,
      1000 * run.cpu_seconds / outputs);
  std::error_code ignored;
  fs::remove_all(scratch, ignored);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  for (int index = 1; index < argc; ++index) sizes.push_back(std::atoi(argv[index]));
  if (sizes.empty()) sizes = {2000, 10000};
  for (const int outputs : sizes) measure(outputs);
  return 0;
}
