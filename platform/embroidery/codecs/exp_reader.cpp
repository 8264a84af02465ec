#include <string>

#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/exp_stream.h"
#include "platform/embroidery/codecs/record_bytes.h"
#include "platform/embroidery/format_table.h"
#include "platform/embroidery/large_buffer.h"

namespace embroidery {

// An empty file is an empty design: EXP has no header, and that is what an empty design writes.
Pattern read_exp(std::span<const std::uint8_t> data) {
  ByteCursor cursor(data);
  Pattern pattern;
  reserve_large(pattern.stitches, cursor.remaining() / 2 + 1);
  const std::optional<std::uint8_t> unknown = read_exp_stream(cursor, ExpStreamCodes{}, pattern);
  // Without a header, an unknown code before any record is all that tells another file apart.
  if (unknown && pattern.stitches.empty()) {
    throw DesignReadError("not an EXP file: unknown command 80 " + hex_byte(*unknown) +
                          " at the start");
  }
  pattern.end();
  return pattern;
}

}  // namespace embroidery
