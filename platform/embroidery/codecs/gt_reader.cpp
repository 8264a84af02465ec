/*
 * Reads a GT file through the shared Z-record reader, skipping a DST-sized header and scaling
 * positions by a per-file unit.
 */
#include "platform/embroidery/codecs/gt_reader.h"

#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/dst_header.h"
#include "platform/embroidery/codecs/z_record.h"

namespace embroidery {

Pattern read_gt(std::span<const std::uint8_t> data, double unit) {
  // Records begin right after a header of DST size, so a shorter file leaves no records to read.
  return read_z_file(
      data, {.format = "GT", .data_offset = kDstHeaderSize, .dst_header = true, .unit = unit});
}

Pattern read_gt(std::span<const std::uint8_t> data) {
  return read_gt(data, kGtUnit);
}

}  // namespace embroidery
