// Reads and writes a synthetic 1,000,000-stitch design in every format this library writes and
// prints millions of stitches per second for each direction. Format names given as arguments
// limit the run to those formats.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

#include "bench/read_only_inputs/inputs.h"
#include "platform/embroidery/format_table.h"

namespace {

constexpr std::size_t kStitches = 1'000'000;
constexpr std::size_t kStitchesPerColor = 50'000;
constexpr int kRepeats = 3;

// A dense satin-like zigzag wandering over a 20 cm field, with a jump and a trim every few
// hundred stitches and a colour change every 50,000.
embroidery::Pattern synthetic_design() {
  embroidery::Pattern pattern;
  pattern.stitches.reserve(kStitches + kStitches / 100 + 64);
  for (std::size_t color = 0; color < kStitches / kStitchesPerColor; ++color) {
    pattern.threadlist.push_back({static_cast<std::uint32_t>(0x102030 * (color + 1) & 0xFFFFFF),
                                  "Colour " + std::to_string(color), std::to_string(1000 + color), "Bench"});
  }
  std::size_t sewn = 0;
  while (sewn < kStitches) {
    const double t = static_cast<double>(sewn) / 997.0;
    const double x = 1000.0 * std::sin(t * 0.37) + 40.0 * ((sewn % 2) ? 1 : -1);
    const double y = 1000.0 * std::cos(t * 0.23);
    if (sewn % 500 == 0 && sewn > 0) {
      pattern.add(pattern.stitches.back().x, pattern.stitches.back().y, embroidery::TRIM);
      pattern.add(x, y, embroidery::JUMP);
    }
    if (sewn % kStitchesPerColor == 0 && sewn > 0) pattern.add(x, y, embroidery::COLOR_CHANGE);
    pattern.add(x, y);
    ++sewn;
  }
  pattern.end();
  return pattern;
}

template <typename Work>
double best_seconds(Work&& work) {
  double best = 1e9;
  for (int repeat = 0; repeat < kRepeats; ++repeat) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    best = std::min(best, elapsed.count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> only(argv + 1, argv + argc);
  const embroidery::Pattern design = synthetic_design();
  std::printf("design: %zu records, %zu sewn stitches, %zu colours (best of %d runs)\n",
              design.stitches.size(), kStitches, design.threadlist.size(), kRepeats);
  std::printf("%-6s %12s %14s %14s\n", "format", "bytes", "write Mst/s", "read Mst/s");
  for (const embroidery::FormatCodec& codec : embroidery::format_codecs()) {
    if (codec.write == nullptr) continue;
    if (!only.empty() && std::find(only.begin(), only.end(), codec.name) == only.end()) continue;
    try {
      std::vector<std::uint8_t> bytes;
      const double write_seconds = best_seconds([&] { bytes = codec.write(design); });
      const double write_rate = kStitches / write_seconds / 1e6;
      if (codec.read == nullptr) {
        std::printf("%-6s %12zu %14.1f %14s\n", std::string(codec.name).c_str(), bytes.size(), write_rate, "-");
        continue;
      }
      std::size_t records = 0;
      const double read_seconds = best_seconds([&] { records = codec.read(bytes).stitches.size(); });
      std::printf("%-6s %12zu %14.1f %14.1f   (%zu records read back)\n", std::string(codec.name).c_str(),
                  bytes.size(), write_rate, kStitches / read_seconds / 1e6, records);
    } catch (const std::exception& error) {
      std::printf("%-6s not available: %s\n", std::string(codec.name).c_str(), error.what());
    }
  }
  // Formats we only read: each has a file made for the bench from the same design.
  for (const ReadOnlyInput& input : read_only_inputs(design)) {
    if (!only.empty() && std::find(only.begin(), only.end(), input.format) == only.end()) continue;
    try {
      std::size_t records = 0;
      const double read_seconds = best_seconds(
          [&] { records = embroidery::read_bytes_as(input.format, input.bytes).stitches.size(); });
      std::printf("%-6s %12zu %14s %14.1f   (%zu records read back)\n", input.format.c_str(),
                  input.bytes.size(), "-", kStitches / read_seconds / 1e6, records);
    } catch (const std::exception& error) {
      std::printf("%-6s not available: %s\n", input.format.c_str(), error.what());
    }
  }
  return 0;
}
