// What the shop-floor extras cost: a combined spec sheet of 100 real designs built as the
// generate_pdf job builds it, once as the sheets always were and once with the sewing order, the
// placement template and the run totals. Prints seconds and PDF size of each, and the difference.
//
// Usage: shop_floor_extras_bench [designs] [rounds]

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/best_time.h"
#include "bench/sample_designs.h"
#include "generation/spec_sheet_job.h"

namespace {

struct SheetFigures {
  double seconds = 0;
  std::uintmax_t bytes = 0;
  bool done = true;
};

SheetFigures measure(const analysis::SpecSheetSettings& settings,
                     const std::vector<std::string>& designs, int rounds) {
  namespace fs = std::filesystem;
  const fs::path output = fs::temp_directory_path() / "shop_floor_extras_bench.pdf";
  SheetFigures figures;
  // Every round is a new job, whose pattern cache starts empty.
  figures.seconds = best_seconds(rounds, [&] {
    figures.done =
        generation::generate_pdf(settings, designs, output.string(), false, {}, {}) && figures.done;
  });
  if (figures.done) figures.bytes = fs::file_size(output);
  fs::remove(output);
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  const std::vector<std::string> designs = sample_design_list(count);

  analysis::SpecSheetSettings plain{.overwrite_files = true, .copyright_message = "Bench Studio"};
  analysis::SpecSheetSettings extras = plain;
  extras.include_sewing_order = true;
  extras.include_placement_template = true;
  extras.include_summary_totals = true;

  const SheetFigures without = measure(plain, designs, rounds);
  const SheetFigures with = measure(extras, designs, rounds);
  if (!without.done || !with.done) {
    std::fprintf(stderr, "the combined PDF was not generated\n");
    return 1;
  }
  std::printf("combined spec sheet of %zu real designs (best of %d rounds)\n", designs.size(),
              rounds);
  std::printf("  without extras: %.3f s, PDF %.2f MB\n", without.seconds,
              static_cast<double>(without.bytes) / 1e6);
  std::printf("  with sewing order, placement template and totals: %.3f s, PDF %.2f MB\n",
              with.seconds, static_cast<double>(with.bytes) / 1e6);
  std::printf("  extras cost %+.3f s (%+.0f%%) and %+.2f MB (%+.0f%%)\n",
              with.seconds - without.seconds, 100.0 * (with.seconds / without.seconds - 1),
              static_cast<double>(with.bytes) / 1e6 - static_cast<double>(without.bytes) / 1e6,
              100.0 * (static_cast<double>(with.bytes) / static_cast<double>(without.bytes) - 1));
  return 0;
}
