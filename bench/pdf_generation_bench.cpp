// A combined spec sheet of 100 real designs (previews, colour charts, summary) built as the
// generate_pdf job builds it, with every worker the machine allows. Prints seconds, designs per
// second and the peak memory of the process.
//
// Usage: pdf_generation_bench [designs] [rounds]

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/best_time.h"
#include "bench/sample_designs.h"
#include "generation/spec_sheet_job.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const std::size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  const std::vector<std::string> designs = sample_design_list(count);
  const fs::path output = fs::temp_directory_path() / "pdf_generation_bench.pdf";

  bool done = true;
  const double best = best_seconds(rounds, [&] {
    // Every round is a new job, whose pattern cache starts empty.
    const analysis::SpecSheetSettings settings{.overwrite_files = true,
                                               .copyright_message = "Bench Studio"};
    done = generation::generate_pdf(settings, designs, output.string(), false, {}, {}) && done;
  });
  if (!done) {
    std::fprintf(stderr, "the combined PDF was not generated\n");
    return 1;
  }
  const auto size = fs::file_size(output);
  fs::remove(output);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("combined spec sheet of %zu real designs (best of %d rounds)\n", designs.size(),
              rounds);
  std::printf("  %.3f s, %.1f designs/s, PDF %.1f MB, peak memory %.1f MB\n", best,
              static_cast<double>(designs.size()) / best, static_cast<double>(size) / 1e6,
              static_cast<double>(usage.ru_maxrss) / 1024.0);
  return 0;
}
