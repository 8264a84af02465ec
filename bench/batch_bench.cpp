// Converts 1,000 designs (the real samples, repeated) into three formats with one batch, as the
// command line does, and prints tasks per second and the process's peak memory.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "conversion/batch_processor.h"
#include "platform/embroidery/format_table.h"

namespace {

constexpr std::size_t kDesigns = 1000;
// Subfolders of SAMPLES_DIR searched for inputs. A missing folder is skipped.
const std::vector<std::string> kSourceFolders = {"DST", "EXP", "JEF", "PES",  "VP3",
                                                 "XXX", "U01", "PEC", "GCODE"};
// Every design is converted into each of these three formats.
const std::vector<std::optional<std::string>> kTargets = {"DST", "PES", "JEF"};

std::vector<std::string> sample_designs() {
  std::vector<std::string> samples;
  for (const std::string& folder : kSourceFolders) {
    const std::filesystem::path path = std::filesystem::path(SAMPLES_DIR) / folder;
    if (!std::filesystem::is_directory(path)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
      if (entry.is_regular_file()) samples.push_back(entry.path().string());
    }
  }
  // Sorting fixes the order, so the 1,000-design list is the same from run to run, whatever order
  // the directory listing gives.
  std::sort(samples.begin(), samples.end());
  return samples;
}

long peak_memory_kib() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  // The process's peak so far, which includes the whole batch.
  return usage.ru_maxrss;  // kibibytes on Linux
}

}  // namespace

int main() {
  const std::vector<std::string> samples = sample_designs();
  if (samples.empty()) {
    std::fprintf(stderr, "no sample designs under %s\n", SAMPLES_DIR);
    return 1;
  }
  std::vector<std::string> designs;
  designs.reserve(kDesigns);
  // With 7 samples, design i is sample i % 7: the first six appear 143 times and the last 142.
  for (std::size_t i = 0; i < kDesigns; ++i) designs.push_back(samples[i % samples.size()]);

  // mkdtemp creates the folder and replaces the trailing XXXXXX in scratch with its unique name.
  std::string scratch = (std::filesystem::temp_directory_path() / "batch-bench-XXXXXX").string();
  if (::mkdtemp(scratch.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }

  conversion::BatchProcessor processor;
  const auto start = std::chrono::steady_clock::now();
  // Only this call is timed.
  const conversion::BatchResults results = processor.process_batch(designs, scratch, kTargets);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  // Tasks count every design and format pair, 1000 × 3 = 3000, whatever their outcome.
  const std::size_t tasks = designs.size() * kTargets.size();
  std::printf("designs: %zu (%zu distinct samples), formats: %zu, tasks: %zu\n", designs.size(),
              samples.size(), kTargets.size(), tasks);
  std::printf("successful: %zu, failed: %zu, skipped: %zu\n", results.successful.size(),
              results.failed.size(), results.skipped.size());
  if (!results.failed.empty())
    std::printf("first failure: %s\n", results.failed.front().message.c_str());
  std::printf("time: %.3f s, tasks per second: %.0f\n", seconds,
              static_cast<double>(tasks) / seconds);
  // Kibibytes divided by 1024, so the printed MB are mebibytes.
  std::printf("peak memory: %.1f MB\n", static_cast<double>(peak_memory_kib()) / 1024.0);

  // A removal error goes into ignored, so a leftover folder does not change the exit status.
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
  return 0;
}
