#include <cstddef>
#include <cstdint>

#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/relative_pen.h"
#include "platform/embroidery/format_table.h"
#include "platform/embroidery/large_buffer.h"

namespace embroidery {
namespace {

// Each byte: sign in bit 7, two bits of the control code in bits 6-5, a magnitude in bits 4-0.
// The first byte is x with the code's high pair, the second y (up) with its low pair.
constexpr std::size_t kMitRecordSize = 2;
constexpr std::uint8_t kSignBit = 0x80;
constexpr std::uint8_t kCodeBits = 0x60;
constexpr std::uint8_t kMagnitude = 0x1F;
constexpr int kTenthsPerUnit = 2;  // 0.2 mm per count

constexpr int kMitEnd = 0x0;
constexpr int kStartSewing = 0x4;  // `20 00` after every run of jumps: no move, no stitch
// `40 00` stands before every run of jumps, within one colour as well as between colours: a
// trim. The files hold no colour changes.
constexpr int kMitTrim = 0x8;
constexpr int kMitJump = 0xC;
// 0x7 is the stitch, 0x5 the tie-in stitches after kStartSewing; every other code sews too.

int signed_magnitude(std::uint8_t byte) {
  const int magnitude = (byte & kMagnitude) * kTenthsPerUnit;
  return (byte & kSignBit) != 0 ? -magnitude : magnitude;
}

}  // namespace

// Headerless 2-byte records without colours. An empty file is an empty design.
Pattern read_mit(std::span<const std::uint8_t> data) {
  ByteCursor cursor(data);
  Pattern pattern;
  reserve_large(pattern.stitches, data.size() / kMitRecordSize + 1);
  RelativePen pen(pattern, YAxis::up);
  while (cursor.has(kMitRecordSize)) {
    const std::uint8_t first = cursor.u8();
    const std::uint8_t second = cursor.u8();
    const int code = (first & kCodeBits) >> 3 | (second & kCodeBits) >> 5;
    if (code == kMitEnd) {
      pattern.end();
      return pattern;
    }
    const int dx = signed_magnitude(first);
    const int dy = signed_magnitude(second);
    int command = code == kMitJump ? JUMP : STITCH;
    if (code == kMitTrim || code == kStartSewing) {
      // Both come without a move in known files; one that moves does so without sewing.
      if (code == kMitTrim) pen.mark(TRIM);
      if (dx == 0 && dy == 0) continue;
      command = JUMP;
    }
    pen.move(dx, dy, command);
  }
  pattern.damage = ReadDamage{ReadDamage::Kind::kNoEndRecord};
  pattern.end();
  return pattern;
}

}  // namespace embroidery
