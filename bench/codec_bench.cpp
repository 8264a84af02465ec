// Reads and writes a synthetic 1,000,000-stitch design in every format this library writes and
// prints millions of stitches per second for each direction. Format names given as arguments
// limit the run to those formats.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

#include "bench/best_time.h"
#include "bench/read_only_inputs/inputs.h"
#include "bench/synthetic_design.h"
#include "platform/embroidery/format_table.h"

namespace {

// The best of ten runs: on a shared machine three often hold no undisturbed one.
constexpr int kRepeats = 10;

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
      const double write_seconds =
          best_seconds(kRepeats, [&] { bytes = embroidery::write_bytes_as(codec.name, design); });
      const double write_rate = kStitches / write_seconds / 1e6;
      if (codec.read == nullptr) {
        std::printf("%-6s %12zu %14.1f %14s\n", std::string(codec.name).c_str(), bytes.size(),
                    write_rate, "-");
        continue;
      }
      std::size_t records = 0;
      const double read_seconds =
          best_seconds(kRepeats, [&] { records = codec.read(bytes).stitches.size(); });
      std::printf("%-6s %12zu %14.1f %14.1f   (%zu records read back)\n",
                  std::string(codec.name).c_str(), bytes.size(), write_rate,
                  kStitches / read_seconds / 1e6, records);
    } catch (const std::exception& error) {
      std::printf("%-6s not available: %s\n", std::string(codec.name).c_str(), error.what());
    }
  }
  // Formats we only read: each has a file made for the bench from the same design.
  for (const ReadOnlyInput& input : read_only_inputs(design)) {
    if (!only.empty() && std::find(only.begin(), only.end(), input.format) == only.end()) continue;
    try {
      std::size_t records = 0;
      const double read_seconds = best_seconds(kRepeats, [&] {
        records = embroidery::read_bytes_as(input.format, input.bytes).stitches.size();
      });
      std::printf("%-6s %12zu %14s %14.1f   (%zu records read back)\n", input.format.c_str(),
                  input.bytes.size(), "-", kStitches / read_seconds / 1e6, records);
    } catch (const std::exception& error) {
      std::printf("%-6s not available: %s\n", input.format.c_str(), error.what());
    }
  }
  return 0;
}
