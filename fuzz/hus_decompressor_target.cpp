// An input to the HUS/VIP stream decompressor that starts like a HUS or VIP file (the seeds are the
// sample files) has its three streams cut out as the readers cut them; any other input is one
// stream. Besides crashes, hangs and undefined behaviour it checks what the readers rely on: the
// output never passes the limit, and a stream cut short decodes to a prefix of what the whole
// stream decodes to.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz/fuzz_targets.h"
#include "platform/embroidery/codecs/hus_decompressor.h"

namespace {

using embroidery::decompress_hus_stream;
using embroidery::HusStream;
using embroidery::kHusMaxExpansion;

constexpr std::size_t kHeaderSize = 0x2A;

std::uint32_t u32le(std::span<const std::uint8_t> data, std::size_t at) {
  return std::uint32_t{data[at]} | std::uint32_t{data[at + 1]} << 8 |
         std::uint32_t{data[at + 2]} << 16 | std::uint32_t{data[at + 3]} << 24;
}

std::vector<std::span<const std::uint8_t>> streams_of(std::span<const std::uint8_t> input) {
  const bool hus_or_vip = input.size() >= kHeaderSize && ((input[2] == 0xC8 && input[3] == 0x00) ||
                                                          (input[2] == 0x90 && input[3] == 0x01));
  if (!hus_or_vip) return {input};
  const std::size_t offsets[] = {std::min<std::size_t>(u32le(input, 0x14), input.size()),
                                 std::min<std::size_t>(u32le(input, 0x18), input.size()),
                                 std::min<std::size_t>(u32le(input, 0x1C), input.size()),
                                 input.size()};
  std::vector<std::span<const std::uint8_t>> streams;
  for (int stream = 0; stream < 3; ++stream) {
    if (offsets[stream + 1] < offsets[stream]) return {input};
    streams.push_back(input.subspan(offsets[stream], offsets[stream + 1] - offsets[stream]));
  }
  return streams;
}

// The readers' limit, kept to a size that decodes quickly: inputs whose tables take no bits
// reach any limit, and the code that stops there is the same at every size. At 64 KiB the
// target managed about 600 executions a second.
constexpr std::size_t kLargestLimit = std::size_t{8} << 10;

void check(std::span<const std::uint8_t> stream) {
  const std::size_t limit = std::min(stream.size() * kHusMaxExpansion, kLargestLimit);
  const HusStream whole = decompress_hus_stream(stream, limit);
  if (whole.bytes.size() > limit) __builtin_trap();
  const HusStream half = decompress_hus_stream(stream.first(stream.size() / 2), limit);
  if (half.bytes.size() > whole.bytes.size() ||
      !std::equal(half.bytes.begin(), half.bytes.end(), whole.bytes.begin())) {
    __builtin_trap();
  }
}

}  // namespace

namespace fuzzing {

void fuzz_hus_decompressor(std::span<const std::uint8_t> input) {
  for (const auto stream : streams_of(input)) check(stream);
}

}  // namespace fuzzing
