#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/toyota_stream.h"
#include "platform/embroidery/format_table.h"
#include "platform/embroidery/large_buffer.h"

namespace embroidery {

// Toyota records from the first byte: no header, no colours (they lived in a companion file).
// An empty file is an empty design.
Pattern read_10o(std::span<const std::uint8_t> data) {
  ByteCursor cursor(data);
  Pattern pattern;
  reserve_large(pattern.stitches, cursor.remaining() / 3 + 1);
  if (read_toyota_records(cursor, pattern) == ToyotaStream::NotToyota)
    throw DesignReadError("not a 10O file: the first record is not a 10O record");
  pattern.end();
  return pattern;
}

}  // namespace embroidery
