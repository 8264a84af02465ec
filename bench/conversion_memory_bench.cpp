// Peak memory of whole-process conversions of one large design, as the desktop front-end runs
// them: the backend converts a DST of the benchmarks' synthetic design (20,000,000 stitches, about
// 60 MB) into six formats in one batch, and then into each writable format on its own. Prints the
// peak resident set of every run and that peak per stitch of the design; the target is below 32
// bytes a stitch.
//
//   conversion_memory_bench [STITCHES]               writes the design to a temporary folder and
//                                                    measures the runs
//   conversion_memory_bench --prepare DIR [STITCHES] only writes DIR/design.dst and prints the
//                                                    command line of the six-format batch

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

constexpr std::size_t kDefaultStitches = 20'000'000;
constexpr double kTargetBytesPerStitch = 32;
constexpr const char* kSixFormats = "PES,JEF,EXP,U01,VP3,XXX";
const std::vector<std::string> kWritableFormats = {"EXP", "JEF", "PEC",   "PES", "U01",
                                                   "VP3", "XXX", "GCODE", "SVG", "PNG"};

struct Run {
  std::string label;
  std::vector<std::string> arguments;  // the backend's, without the program
};

Run batch(const std::filesystem::path& design, const std::filesystem::path& output,
          const std::string& formats) {
  return {
      formats,
      {"--action", "convert_batch", "--files", "[\"" + design.string() + "\"]", "--target_formats",
       formats, "--output_dir", output.string(), "--overwrite_existing", "true"}};
}

// The child's peak resident set in bytes, from the kernel's account of it when it is reaped.
long long peak_bytes(const Run& run) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> words = {BACKEND_EXE};
  words.insert(words.end(), run.arguments.begin(), run.arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawn_error = posix_spawn(&child, BACKEND_EXE, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawn_error != 0) throw std::runtime_error("cannot start " + std::string(BACKEND_EXE));
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(run.label + ": the backend failed");
  }
  return static_cast<long long>(usage.ru_maxrss) * 1024;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const bool prepare_only = argc > 2 && std::string(argv[1]) == "--prepare";
    const char* count_argument =
        prepare_only ? (argc > 3 ? argv[3] : nullptr) : (argc > 1 ? argv[1] : nullptr);
    const std::size_t stitches =
        count_argument ? std::strtoull(count_argument, nullptr, 10) : kDefaultStitches;
    const std::filesystem::path directory =
        prepare_only ? std::filesystem::path(argv[2])
                     : std::filesystem::temp_directory_path() /
                           ("conversion_memory_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(directory);
    const std::filesystem::path design = directory / "design.dst";
    embroidery::write_as("DST", synthetic_design(stitches), design.string());
    const double megabytes = static_cast<double>(std::filesystem::file_size(design)) / 1e6;
    const Run six = batch(design, directory / "out", kSixFormats);
    if (prepare_only) {
      std::printf("%s (%.1f MB):\n  %s", design.c_str(), megabytes, BACKEND_EXE);
      for (const std::string& word : six.arguments) std::printf(" '%s'", word.c_str());
      std::printf("\n");
      return 0;
    }

    std::printf(
        "%zu-stitch DST (%.1f MB), peak resident set per run (target below %.0f bytes "
        "a stitch):\n",
        stitches, megabytes, kTargetBytesPerStitch);
    std::vector<Run> runs = {six};
    for (const std::string& format : kWritableFormats) {
      runs.push_back(batch(design, directory / "out", format));
    }
    for (const Run& run : runs) {
      const long long peak = peak_bytes(run);
      std::printf("  DST -> %-24s %7.1f MB  %5.1f bytes a stitch\n", run.label.c_str(),
                  static_cast<double>(peak) / 1e6,
                  static_cast<double>(peak) / static_cast<double>(stitches));
      std::fflush(stdout);
    }
    std::filesystem::remove_all(directory);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "conversion_memory_bench: %s\n", error.what());
    return 1;
  }
  return 0;
}
