// Design analysis speed: the metrics walk over a 1,000,000-stitch design (with and without a
// thread list), the whole details record of that design from the pattern cache, and the details
// of every real sample design we can read (cold: parsed on first use, then warm from the cache).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/design_details.h"
#include "analysis/pattern_metrics.h"
#include "bench/best_time.h"
#include "bench/sample_designs.h"
#include "bench/synthetic_design.h"
#include "platform/embroidery/format_table.h"

namespace {

constexpr int kRepeats = 5;

}  // namespace

int main() {
  const analysis::SpecSheetSettings settings;
  analysis::PatternCache cache;
  embroidery::Pattern design = synthetic_design();
  // Every timed run adds its result into sink, and the exit code depends on sink, so each result
  // is consumed.
  std::size_t sink = 0;
  const double threads_seconds = best_seconds(
      kRepeats, [&] { sink += analysis::pattern_metrics(design).color_blocks.size(); });
  // The cleared thread list on this copy makes the second measurement the one printed as block
  // mode.
  embroidery::Pattern without_threads = design;
  without_threads.threadlist.clear();
  const double blocks_seconds = best_seconds(
      kRepeats, [&] { sink += analysis::pattern_metrics(without_threads).color_blocks.size(); });
  // Rates divide kStitches by the best time and by a million, giving millions of stitches a
  // second.
  std::printf("metrics, %zu stitches (best of %d)\n", kStitches, kRepeats);
  std::printf("  thread-list mode: %8.2f ms  %7.1f M stitches/s\n", threads_seconds * 1e3,
              kStitches / threads_seconds / 1e6);
  std::printf("  block mode:       %8.2f ms  %7.1f M stitches/s\n", blocks_seconds * 1e3,
              kStitches / blocks_seconds / 1e6);

  // The design is written to a VP3 file in the temporary folder, so the details are read from a
  // real file.
  const std::string path = (std::filesystem::temp_directory_path() / "analysis_bench.vp3").string();
  embroidery::write_as("VP3", design, path);
  // This first call is timed alone because it parses the file into cache. The repeats that follow
  // reuse that cache.
  const auto first = std::chrono::steady_clock::now();
  (void)analysis::read_design_details(cache, path, settings);
  const std::chrono::duration<double> parse_and_details = std::chrono::steady_clock::now() - first;
  const double details_seconds = best_seconds(kRepeats, [&] {
    sink += analysis::read_design_details(cache, path, settings)->colors.size();
  });
  // The file is removed before the sample pass, which uses its own cache.
  std::filesystem::remove(path);
  std::printf("details of the same design (VP3 file)\n");
  std::printf("  first, with parsing: %8.2f ms\n", parse_and_details.count() * 1e3);
  std::printf("  cached pattern:      %8.2f ms  %7.1f M stitches/s\n", details_seconds * 1e3,
              kStitches / details_seconds / 1e6);

  const std::vector<std::string> samples = readable_sample_designs();
  // A fresh, empty cache makes the loop below the cold pass over the samples.
  analysis::PatternCache cold_cache;
  std::size_t stitches = 0;
  const auto cold_start = std::chrono::steady_clock::now();
  for (const std::string& sample : samples) {
    // A sample that yields no details adds no stitches, but it still counts in samples.size() for
    // designs a second.
    if (const auto details = analysis::read_design_details(cold_cache, sample, settings)) {
      stitches += static_cast<std::size_t>(details->stitch_count);
    }
  }
  const std::chrono::duration<double> cold = std::chrono::steady_clock::now() - cold_start;
  // The warm pass reuses cold_cache, filled by the loop above, and keeps the best of kRepeats
  // passes.
  const double warm = best_seconds(kRepeats, [&] {
    for (const std::string& sample : samples)
      sink += analysis::read_design_details(cold_cache, sample, settings).has_value();
  });
  std::printf("details of %zu real sample designs (%zu counted stitches)\n", samples.size(),
              stitches);
  std::printf("  cold (parsing):   %8.2f ms  %9.0f designs/s  %7.1f M stitches/s\n",
              cold.count() * 1e3, samples.size() / cold.count(), stitches / cold.count() / 1e6);
  std::printf("  warm (cached):    %8.2f ms  %9.0f designs/s  %7.1f M stitches/s\n", warm * 1e3,
              samples.size() / warm, stitches / warm / 1e6);
  // Exits with 1 only when no measured call added anything to sink.
  return sink == 0 ? 1 : 0;
}
