#include <string>

#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/record_bytes.h"
#include "platform/embroidery/codecs/relative_pen.h"
#include "platform/embroidery/format_table.h"
#include "platform/embroidery/large_buffer.h"

namespace embroidery {
namespace {

// One byte, then a big-endian count of the header bytes that follow it; the records come next.
constexpr std::size_t kHeaderLengthOffset = 1;
constexpr std::size_t kHeaderLengthEnd = 3;
constexpr std::size_t kZxyRecordSize = 3;

// Record: control, |dx|, |dy|.
constexpr std::uint8_t kZxyNegativeX = 0x08;
constexpr std::uint8_t kZxyNegativeY = 0x04;  // in the file's y-up sense
constexpr std::uint8_t kSignBits = kZxyNegativeX | kZxyNegativeY;

constexpr std::uint8_t kZxyStitch = 0x00;
constexpr std::uint8_t kZxyJump = 0x02;
constexpr std::uint8_t kExtended = 0x20;      // the sub-code is in the |dx| byte
constexpr std::uint8_t kSelectNeedle = 0x00;  // the needle number is in the |dy| byte
constexpr std::uint8_t kZxyTrim = 0x02;
constexpr std::uint8_t kZxyEnd = 0xFF;

// Decodes the records. Every file begins by selecting needle 1; a needle selection changes colour
// only once something was sewn since the start or the last change.
class ZxyStreamReader {
 public:
  ZxyStreamReader(ByteCursor records, Pattern& pattern)
      : cursor_(records), pattern_(pattern), pen_(pattern) {}

  void read() {
    while (cursor_.has(kZxyRecordSize)) {
      const std::size_t start = cursor_.position();
      const bool first_record = start == 0;
      const std::uint8_t control = cursor_.u8();
      const std::uint8_t x_magnitude = cursor_.u8();
      const std::uint8_t y_magnitude = cursor_.u8();
      const int dx = (control & kZxyNegativeX) != 0 ? -x_magnitude : x_magnitude;
      const int dy = (control & kZxyNegativeY) != 0 ? y_magnitude : -y_magnitude;
      const std::uint8_t command = control & ~kSignBits;
      if (command == kZxyStitch) {
        pen_.move(dx, dy, STITCH);
        sewn_since_change_ = true;
      } else if (command == kZxyJump) {
        pen_.move(dx, dy, JUMP);
      } else if (command == kExtended && x_magnitude == kZxyEnd && !first_record) {
        return;
      } else if (command != kExtended || !extended(x_magnitude)) {
        if (first_record) {
          throw DesignReadError("not a ZXY file: the first record has the unknown control byte " +
                                hex_byte(control));
        }
        pattern_.damage = ReadDamage{ReadDamage::Kind::kUnknownRecord, cursor_.size() - start};
        return;
      }
    }
    pattern_.damage = ReadDamage{ReadDamage::Kind::kNoEndRecord};
  }

 private:
  // The sub-code decides, whatever the sign bits say: a trim `20 02 00` taken for a needle
  // selection would become a change to needle 0. The needle's number (in the |dy| byte) has no
  // place in the model. False at an unknown sub-code.
  bool extended(std::uint8_t sub_code) {
    switch (sub_code) {
      case kSelectNeedle:
        if (sewn_since_change_) {
          pen_.mark(NEEDLE_SET);
          sewn_since_change_ = false;
        }
        return true;
      case kZxyTrim:
        pen_.mark(TRIM);
        return true;
      default:
        return false;  // unknown: stop rather than guess
    }
  }

  ByteCursor cursor_;
  Pattern& pattern_;
  RelativePen pen_;
  bool sewn_since_change_ = false;
};

}  // namespace

// ZSK ZXY: a header whose length is stored after its first byte, then 3-byte records in tenths
// of a millimetre. The header's name, dates and extents are not needed to read the design.
Pattern read_zxy(std::span<const std::uint8_t> data) {
  ByteCursor cursor(data);
  cursor.seek(kHeaderLengthOffset);
  const std::size_t records_offset = kHeaderLengthEnd + cursor.u16be();
  if (!cursor.ok()) throw DesignReadError("ZXY file is too short for its header length");
  if (cursor.size() < records_offset + kZxyRecordSize)
    throw DesignReadError("ZXY file ends before the first record its header announces");
  const ByteCursor records = cursor.slice(records_offset, cursor.size());
  Pattern pattern;
  reserve_large(pattern.stitches, records.remaining() / kZxyRecordSize + 1);
  ZxyStreamReader(records, pattern).read();
  pattern.end();
  return pattern;
}

}  // namespace embroidery
