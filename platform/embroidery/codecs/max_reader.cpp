#include "platform/embroidery/codecs/max_reader.h"

#include <algorithm>
#include <cmath>

#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/format_table.h"
#include "platform/embroidery/large_buffer.h"

namespace embroidery {
namespace {

// The header holds a thread description in the files seen; no reader needs it. Its "VCSM" start
// is not checked: it is known from one producer only.
constexpr std::size_t kCountOffset = 0xD5;
constexpr std::size_t kPfaffRecordsOffset = 0xD9;
constexpr std::size_t kPfaffRecordSize = 8;  // s24 x, a flag byte, s24 y, a flag byte
// Positions are absolute and reach 1.2 km; no hoop is a metre wide. A position beyond a metre
// from the origin ends the design: taken as read, one 8-byte record would ask every writer for
// a kilometre of moves.
constexpr double kPfaffLargestCoordinate = 10000;

std::int32_t signed_24(std::uint32_t value) {
  return static_cast<std::int32_t>(value << 8) >> 8;
}

}  // namespace

Pattern read_max(std::span<const std::uint8_t> data, const MaxReadOptions& options) {
  ByteCursor cursor(data);
  if (!cursor.has(kPfaffRecordsOffset)) throw DesignReadError("MAX file is too short for its header");
  cursor.seek(kCountOffset);
  const std::uint32_t stored_count = cursor.u32le();
  // A count beyond the data claims records the file does not hold: read what is there, and say
  // that the rest is missing.
  const std::size_t count = std::min<std::size_t>(stored_count, cursor.remaining() / kPfaffRecordSize);
  Pattern pattern;
  if (count < stored_count)
    pattern.damage = ReadDamage{ReadDamage::Kind::kRecordsMissing, stored_count - count};
  reserve_large(pattern.stitches, count + 1);
  for (std::size_t index = 0; index < count; ++index) {
    const double x = signed_24(cursor.u24le()) * options.unit;
    cursor.skip(1);  // flag, zero in every file seen
    const double y = signed_24(cursor.u24le()) * options.unit;
    cursor.skip(1);
    if (std::abs(x) > kPfaffLargestCoordinate || std::abs(y) > kPfaffLargestCoordinate) {
      pattern.damage = ReadDamage{ReadDamage::Kind::kUnknownRecord, (count - index) * kPfaffRecordSize};
      break;
    }
    pattern.add(x, y);  // the file's y grows downward, as the model's does
  }
  pattern.end();
  return pattern;
}

Pattern read_max(std::span<const std::uint8_t> data) {
  return read_max(data, MaxReadOptions{});
}

}  // namespace embroidery
