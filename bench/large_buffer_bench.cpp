// First touch of a fresh 2.4 MB stitch buffer (100,000 stitches), the memory a large design's
// conversion writes first: reserved and written in full, with the default allocator page by
// page, with today's reservation (prefault in one call), and 2 MB-aligned in huge pages. Prints
// the median of many runs and how much of the buffer the kernel gave huge pages.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/embroidery/large_buffer.h"
#include "platform/embroidery/pattern.h"

namespace {

using embroidery::Stitch;
using embroidery::StitchList;

constexpr std::size_t kStitches = 100'000;
constexpr int kRuns = 41;

// Kibibytes of anonymous memory the process holds in huge pages.
long huge_page_kib() {
  std::ifstream rollup("/proc/self/smaps_rollup");
  const std::string key = "AnonHugePages:";
  for (std::string line; std::getline(rollup, line);) {
    if (line.starts_with(key)) return std::stol(line.substr(key.size()));
  }
  return -1;
}

template <typename Buffer>
void fill(Buffer& stitches) {
  for (std::size_t i = 0; i < kStitches; ++i) {
    stitches.push_back({static_cast<double>(i % 500), static_cast<double>(i / 500), 0});
  }
}

// Median milliseconds to reserve and write a fresh buffer; `reserve` reserves it.
template <typename Buffer, typename Reserve>
double median_ms(Reserve&& reserve, long* huge_kib) {
  std::vector<double> times;
  for (int run = 0; run < kRuns; ++run) {
    Buffer stitches;
    const auto start = std::chrono::steady_clock::now();
    reserve(stitches);
    fill(stitches);
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - start;
    times.push_back(elapsed.count());
    if (run == 0) *huge_kib = huge_page_kib();
  }
  std::nth_element(times.begin(), times.begin() + kRuns / 2, times.end());
  return times[kRuns / 2];
}

void report(const char* way, double ms, long huge_kib) {
  std::printf("%-48s %7.3f ms   huge pages: %ld KiB\n", way, ms, huge_kib);
}

}  // namespace

int main() {
  // A fixed threshold: every buffer of the default allocator is then a fresh mapping, as the
  // first large buffer of a process is, rather than heap memory touched by the run before.
  ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  std::printf("%zu stitches, %.1f MB, median of %d runs\n", kStitches,
              kStitches * sizeof(Stitch) / 1e6, kRuns);
  long huge_kib = 0;
  double ms = median_ms<std::vector<Stitch>>(
      [](std::vector<Stitch>& stitches) { stitches.reserve(kStitches); }, &huge_kib);
  report("default allocator, faulted page by page", ms, huge_kib);
  ms = median_ms<std::vector<Stitch>>(
      [](std::vector<Stitch>& stitches) { embroidery::reserve_large(stitches, kStitches); },
      &huge_kib);
  report("default allocator, prefaulted in one call", ms, huge_kib);
  ms = median_ms<StitchList>([](StitchList& stitches) { stitches.reserve(kStitches); }, &huge_kib);
  report("2 MB-aligned, huge pages advised", ms, huge_kib);
  ms = median_ms<StitchList>(
      [](StitchList& stitches) { embroidery::reserve_large(stitches, kStitches); }, &huge_kib);
  report("2 MB-aligned, huge pages advised, prefaulted", ms, huge_kib);
  return 0;
}
