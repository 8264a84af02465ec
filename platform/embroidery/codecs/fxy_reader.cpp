#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/z_record.h"

namespace embroidery {
namespace {

// Filler, extents and a record count in the files seen; nothing a reader needs.
constexpr std::size_t kFxyHeaderSize = 0x100;

}  // namespace

// Fortron FXY: a 256-byte header, then Z records in tenths of a millimetre.
Pattern read_fxy(std::span<const std::uint8_t> data) {
  return read_z_file(data, {.format = "FXY", .data_offset = kFxyHeaderSize});
}

}  // namespace embroidery
