#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/dst_reader.h"
#include "platform/embroidery/format_table.h"
#include "platform/embroidery/large_buffer.h"

namespace embroidery {

// DST records from the first byte, without DST's header, read with DST's trim rules. An empty
// file is an empty design.
Pattern read_tap(std::span<const std::uint8_t> data) {
  Pattern pattern;
  reserve_large(pattern.stitches, data.size() / 3 + 1);
  read_dst_records(ByteCursor(data), DstReadOptions{}, pattern);
  pattern.end();
  return pattern;
}

}  // namespace embroidery
