#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/dst_reader.h"
#include "platform/embroidery/format_table.h"
#include "platform/embroidery/large_buffer.h"

namespace embroidery {
namespace {

// Advisory extents and a record count; nothing the records need.
constexpr std::size_t kExyHeaderSize = 0x100;
constexpr std::size_t kExyRecordSize = 3;

}  // namespace

// A 256-byte header, then DST records, read with DST's trim rules.
Pattern read_exy(std::span<const std::uint8_t> data) {
  ByteCursor cursor(data);
  if (!cursor.has(kExyHeaderSize + kExyRecordSize))
    throw DesignReadError("EXY file ends before its first record, after a 256-byte header");
  Pattern pattern;
  reserve_large(pattern.stitches, (data.size() - kExyHeaderSize) / kExyRecordSize + 1);
  read_dst_records(cursor.slice(kExyHeaderSize, data.size() - kExyHeaderSize), DstReadOptions{}, pattern);
  pattern.end();
  return pattern;
}

}  // namespace embroidery
