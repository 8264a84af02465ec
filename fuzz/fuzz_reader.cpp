// libFuzzer target for one reader; FUZZ_FORMAT names the format at compile time. Any failure the
// reader reports as an exception is a clean rejection; crashes, hangs, leaks and undefined
// behaviour are what the fuzzer looks for.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>

#include "platform/embroidery/format_table.h"
#include "platform/embroidery/stitch_encoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const embroidery::Pattern pattern = embroidery::read_bytes_as(FUZZ_FORMAT, std::span(data, size));
    // Whatever a reader accepts must also be writable again: in its own format where we write
    // it, otherwise as DST.
    const embroidery::FormatCodec* codec = embroidery::codec_for_name(FUZZ_FORMAT);
    (void)embroidery::write_bytes_as(codec != nullptr && codec->write != nullptr ? FUZZ_FORMAT : "DST",
                                     pattern);
    (void)embroidery::pattern_bounds(pattern);
    (void)embroidery::split_by_thread(pattern);
  } catch (const std::exception&) {
  }
  return 0;
}
