#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/z_record.h"

namespace embroidery {
namespace {

// A record count, which the reader does not need: the records run to their end code.
constexpr std::size_t kNewHeaderSize = 2;

}  // namespace

// Ameco NEW: Z records behind a 2-byte count, each with |dx| before |dy|. Every code is decoded
// from the table the family shares: reading "any code with bit 1 set" as a colour change would
// turn each trim (0x9B) into one.
Pattern read_new(std::span<const std::uint8_t> data) {
  return read_z_file(data, {.format = "NEW", .data_offset = kNewHeaderSize, .x_first = true});
}

}  // namespace embroidery
