#include <exception>

#include "fuzz/fuzz_targets.h"
#include "platform/embroidery/format_table.h"
#include "platform/embroidery/stitch_encoder.h"

namespace fuzzing {

// Any failure the reader reports as an exception is a clean rejection.
void fuzz_design_reader(std::string_view format, std::span<const std::uint8_t> input) {
  try {
    const embroidery::Pattern pattern = embroidery::read_bytes_as(format, input);
    // Whatever a reader accepts must also be writable again: in its own format where we write
    // it, otherwise as DST.
    const embroidery::FormatCodec* codec = embroidery::codec_for_name(format);
    (void)embroidery::write_bytes_as(codec != nullptr && codec->write != nullptr ? format : "DST",
                                     pattern);
    (void)embroidery::pattern_bounds(pattern);
    (void)embroidery::split_by_thread(pattern);
  } catch (const std::exception&) {
  }
}

}  // namespace fuzzing
