// Whole-process conversion of one 100,000-stitch design, as the desktop front-end runs it: the
// backend converts a DST into PES, and that PES back into DST, one convert_batch process a run.
// Prints the median, minimum and maximum from process start to exit, and the same for a cp of
// each output: the floor any process that writes such a file pays on this machine.
//
//   conversion_bench [RUNS]          writes the designs to a temporary folder and times them
//   conversion_bench --prepare DIR   only writes DIR/design100k.dst and DIR/design100k.pes and
//                                    prints the command lines, for timing with other tools

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/synthetic_design.h"
#include "platform/embroidery/format_table.h"

extern char** environ;

namespace {

constexpr std::size_t kDesignStitches = 100'000;
constexpr int kDefaultRuns = 15;
constexpr int kWarmUpRuns = 2;
constexpr double kTargetMilliseconds = 6.0;

using Clock = std::chrono::steady_clock;

struct Conversion {
  std::string label;
  std::vector<std::string> arguments;  // without the program
  std::string program = BACKEND_EXE;
};

// The DST written by our writer, and the PES our converter makes of it.
void write_designs(const std::filesystem::path& directory) {
  std::filesystem::create_directories(directory);
  const std::string dst = (directory / "design100k.dst").string();
  embroidery::write_as("DST", synthetic_design(kDesignStitches), dst);
  embroidery::write_as("PES", embroidery::read_as("DST", dst),
                       (directory / "design100k.pes").string());
}

std::vector<Conversion> conversions(const std::filesystem::path& directory) {
  const std::string output = (directory / "out").string();
  const auto batch = [&](const std::string& input, const std::string& target) {
    return std::vector<std::string>{"--action",
                                    "convert_batch",
                                    "--files",
                                    "[\"" + (directory / input).string() + "\"]",
                                    "--target_format",
                                    target,
                                    "--output_dir",
                                    output,
                                    "--overwrite_existing",
                                    "true"};
  };
  return {{"100k DST -> PES", batch("design100k.dst", "PES")},
          {"100k PES -> DST", batch("design100k.pes", "DST")}};
}

// The floor under those figures on this machine: a process that only copies each finished
// output over its copy of the run before, as the backend writes over its own output.
std::vector<Conversion> copies(const std::filesystem::path& directory) {
  const std::filesystem::path output = directory / "out";
  const auto copy = [&](const std::string& name) {
    return std::vector<std::string>{(output / name).string(), (output / ("copy." + name)).string()};
  };
  return {{"cp of the PES output", copy("design100k_pes.pes"), "/bin/cp"},
          {"cp of the DST output", copy("design100k_dst.dst"), "/bin/cp"}};
}

std::string quoted(const std::string& text) {
  std::string result = "'";
  for (const char c : text) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return result + "'";
}

// Milliseconds from starting the backend to reaping it; its output goes to /dev/null.
double time_one_run(const Conversion& conversion) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> words = {conversion.program};
  words.insert(words.end(), conversion.arguments.begin(), conversion.arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  const Clock::time_point start = Clock::now();
  pid_t child = 0;
  const int spawn_error =
      posix_spawn(&child, conversion.program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawn_error != 0) throw std::runtime_error("cannot start " + conversion.program);
  int status = 0;
  waitpid(child, &status, 0);
  const Clock::time_point end = Clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(conversion.label + ": " + conversion.program + " failed");
  }
  return std::chrono::duration<double, std::milli>(end - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc > 2 && std::string(argv[1]) == "--prepare") {
      const std::filesystem::path directory = argv[2];
      write_designs(directory);
      for (const Conversion& conversion : conversions(directory)) {
        std::string line = BACKEND_EXE;
        for (const std::string& word : conversion.arguments) line += " " + quoted(word);
        std::printf("%s:\n  %s\n", conversion.label.c_str(), line.c_str());
      }
      return 0;
    }
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultRuns;
    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() / ("conversion_bench." + std::to_string(getpid()));
    write_designs(directory);
    const auto median_of = [runs](const Conversion& conversion) {
      for (int i = 0; i < kWarmUpRuns; ++i) time_one_run(conversion);
      std::vector<double> times;
      for (int i = 0; i < runs; ++i) times.push_back(time_one_run(conversion));
      std::sort(times.begin(), times.end());
      return times;
    };
    for (const Conversion& conversion : conversions(directory)) {
      const std::vector<double> times = median_of(conversion);
      std::printf(
          "%s, whole process, %d runs: median %.2f ms (min %.2f, max %.2f; target %.0f ms)\n",
          conversion.label.c_str(), runs, times[times.size() / 2], times.front(), times.back(),
          kTargetMilliseconds);
    }
    for (const Conversion& copy : copies(directory)) {
      const std::vector<double> times = median_of(copy);
      std::printf("floor: %s, whole process, %d runs: median %.2f ms (min %.2f, max %.2f)\n",
                  copy.label.c_str(), runs, times[times.size() / 2], times.front(), times.back());
    }
    std::filesystem::remove_all(directory);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "conversion_bench: %s\n", error.what());
    return 1;
  }
  return 0;
}
