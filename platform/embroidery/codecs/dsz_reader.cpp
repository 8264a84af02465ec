#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/dst_header.h"
#include "platform/embroidery/codecs/z_record.h"

namespace embroidery {

// ZSK DSZ: a DST-style text header, then Z records in tenths of a millimetre.
Pattern read_dsz(std::span<const std::uint8_t> data) {
  return read_z_file(data, {.format = "DSZ", .data_offset = kDstHeaderSize, .dst_header = true});
}

}  // namespace embroidery
