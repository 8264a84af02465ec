#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/codecs/barudan_stream.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/u01_record.h"
#include "platform/embroidery/format_table.h"
#include "platform/embroidery/large_buffer.h"

namespace embroidery {

Pattern read_u01(std::span<const std::uint8_t> data) {
  using namespace u01;
  ByteCursor cursor(data);
  // The header holds only advisory extents and counts (or nothing at all); it is skipped.
  if (!cursor.has(kHeaderSize + kRecordSize))
    throw DesignReadError("U01 file too short: no records after its 256-byte header");
  cursor.seek(kHeaderSize);
  Pattern pattern;
  reserve_large(pattern.stitches, cursor.remaining() / kRecordSize + 1);
  // Repeating the needle in use is a no-op on the machine, and U01 files only name needles.
  const BarudanReadOptions options{.same_needle_changes_thread = false};
  if (read_barudan_records(cursor.slice(kHeaderSize, cursor.remaining()), options, pattern) ==
      BarudanStream::NotBarudan)
    throw DesignReadError("not a U01 file: the first record is not a U01 record");
  pattern.end();
  return pattern;
}

}  // namespace embroidery
