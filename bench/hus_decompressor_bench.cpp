// Decompresses the stitch streams of HUS and VIP files and prints megabytes of output per second:
// the three streams of each real sample file (written by the vendors' programs), and those of a
// synthetic 1,000,000-record design written by the simple compressor of the tests. Small files
// spend most of their time on the code tables each block sends, large ones on the tokens.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/embroidery/codecs/hus_decompressor.h"
#include "platform/embroidery/format_table.h"
#include "tests/platform/embroidery/hus_stream_writer.h"

namespace {

constexpr int kRepeats = 5;
// Small files are decoded many times over for a measurable time.
constexpr std::size_t kOutputPerRun = 16u << 20;

struct Stream {
  std::vector<std::uint8_t> bytes;
  std::size_t records = 0;
};

std::uint32_t u32le(const std::vector<std::uint8_t>& file, std::size_t at) {
  return std::uint32_t{file[at]} | std::uint32_t{file[at + 1]} << 8 |
         std::uint32_t{file[at + 2]} << 16 | std::uint32_t{file[at + 3]} << 24;
}

// The three streams of a HUS or VIP file, cut at the offsets of its header.
std::vector<Stream> streams_of(const std::vector<std::uint8_t>& file) {
  const std::size_t offsets[] = {u32le(file, 0x14), u32le(file, 0x18), u32le(file, 0x1C),
                                 file.size()};
  std::vector<Stream> streams;
  for (int stream = 0; stream < 3; ++stream) {
    streams.push_back(
        {std::vector<std::uint8_t>(file.begin() + static_cast<std::ptrdiff_t>(offsets[stream]),
                                   file.begin() + static_cast<std::ptrdiff_t>(offsets[stream + 1])),
         u32le(file, 0x04)});
  }
  return streams;
}

struct NamedStreams {
  std::string name;
  std::vector<Stream> streams;
};

std::vector<NamedStreams> sample_files() {
  std::vector<NamedStreams> files;
  for (const char* format : {"HUS", "VIP"}) {
    const std::filesystem::path folder = std::filesystem::path(SAMPLES_DIR) / format;
    if (!std::filesystem::is_directory(folder)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      files.push_back({entry.path().filename().string(),
                       streams_of(embroidery::read_file_bytes(entry.path().string()))});
    }
  }
  std::sort(files.begin(), files.end(),
            [](const NamedStreams& a, const NamedStreams& b) { return a.name < b.name; });
  return files;
}

// A dense zigzag like the codec bench's: commands mostly stitches, moves of varying size.
std::vector<Stream> synthetic_streams() {
  constexpr std::size_t kRecords = 1'000'000;
  std::vector<std::uint8_t> commands, xs, ys;
  for (std::size_t record = 0; record < kRecords; ++record) {
    const double t = static_cast<double>(record) / 997.0;
    commands.push_back(record % 500 == 0 ? 0x81 : 0x80);
    xs.push_back(static_cast<std::uint8_t>(
        std::lround(80 * ((record % 2) ? 1 : -1) + 6 * std::cos(t * 0.37))));
    ys.push_back(static_cast<std::uint8_t>(std::lround(3 * std::sin(t * 0.23))));
  }
  std::vector<Stream> streams;
  for (const auto* data : {&commands, &xs, &ys})
    streams.push_back({embroidery::testing::compress_hus_stream(*data), kRecords});
  return streams;
}

struct Rates {
  double wall = 0;  // MB of output per second of elapsed time
  double cpu = 0;   // per second of processor time, which other work on the machine disturbs less
};

// Best of the repeats, enough passes for each to decode about kOutputPerRun bytes.
Rates output_rates(const std::vector<Stream>& streams) {
  std::size_t output_per_pass = 0;
  for (const Stream& stream : streams) output_per_pass += stream.records;
  const std::size_t passes =
      std::max<std::size_t>(1, kOutputPerRun / std::max<std::size_t>(1, output_per_pass));
  Rates best;
  for (int repeat = 0; repeat < kRepeats; ++repeat) {
    std::size_t output = 0;
    const std::clock_t cpu_start = std::clock();
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t pass = 0; pass < passes; ++pass) {
      for (const Stream& stream : streams)
        output += embroidery::decompress_hus_stream(stream.bytes, stream.records).bytes.size();
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const double cpu = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
    best.wall = std::max(best.wall, static_cast<double>(output) / elapsed.count() / 1e6);
    if (cpu > 0) best.cpu = std::max(best.cpu, static_cast<double>(output) / cpu / 1e6);
  }
  return best;
}

void report(const std::string& name, const std::vector<Stream>& streams) {
  std::size_t input = 0, output = 0;
  for (const Stream& stream : streams) {
    input += stream.bytes.size();
    output += stream.records;
  }
  const Rates rates = output_rates(streams);
  std::printf("%-26s %10zu %10zu %10.1f %10.1f\n", name.c_str(), input, output, rates.wall,
              rates.cpu);
}

}  // namespace

int main() {
  std::printf("%-26s %10s %10s %10s %10s\n", "streams of", "bytes in", "bytes out", "MB/s out",
              "(cpu)");
  for (const NamedStreams& file : sample_files()) report(file.name, file.streams);
  report("synthetic, 1M records", synthetic_streams());
  return 0;
}
