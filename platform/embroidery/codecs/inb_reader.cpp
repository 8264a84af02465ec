#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/relative_pen.h"
#include "platform/embroidery/format_table.h"
#include "platform/embroidery/large_buffer.h"

namespace embroidery {
namespace {

// Name, counts and extents in the first few hundred bytes, zeros to 8 KiB. The record count and
// extents are advisory and not used.
constexpr std::size_t kInbHeaderSize = 0x2000;
constexpr std::size_t kInbNameLength = 8;
constexpr std::size_t kInbRecordSize = 3;  // |dx|, |dy|, control

// The control holds sign bits in complementary pairs (x positive 0x80 / negative 0x40, y up
// 0x10 / down 0x20); one of each pair suffices.
constexpr std::uint8_t kInbNegativeX = 0x40;
constexpr std::uint8_t kDownwardY = 0x20;
constexpr std::uint8_t kInbCodeMask = 0x0F;
constexpr std::uint8_t kInbStitch = 0x0;
constexpr std::uint8_t kInbColorChange = 0x1;
constexpr std::uint8_t kInbJump = 0x2;
constexpr std::uint8_t kInbEnd = 0x4;  // seen as 0x04 and 0x94: only the low bits count

std::string inb_design_name(ByteCursor header) {
  std::string name;
  for (const std::uint8_t byte : header.bytes(kInbNameLength)) {
    if (byte < 0x20 || byte > 0x7E) break;
    name.push_back(static_cast<char>(byte));
  }
  name.erase(name.find_last_not_of(' ') + 1);
  return name;
}

class InbStreamReader {
 public:
  InbStreamReader(ByteCursor cursor, Pattern& pattern)
      : cursor_(cursor), pattern_(pattern), pen_(pattern) {}

  void read() {
    while (cursor_.has(kInbRecordSize)) {
      const std::size_t start = cursor_.position();
      const std::uint8_t x_magnitude = cursor_.u8();
      const std::uint8_t y_magnitude = cursor_.u8();
      const std::uint8_t control = cursor_.u8();
      const int dx = (control & kInbNegativeX) != 0 ? -x_magnitude : x_magnitude;
      const int dy = (control & kDownwardY) != 0 ? y_magnitude : -y_magnitude;
      switch (control & kInbCodeMask) {
        case kInbStitch:
          pen_.move(dx, dy, STITCH);
          break;
        case kInbJump:
          pen_.move(dx, dy, JUMP);
          break;
        case kInbColorChange:
          pen_.mark_then_jump(COLOR_CHANGE, dx, dy);
          break;
        case kInbEnd:
          return;
        default:  // a code not understood: stop rather than misplace what follows
          pattern_.damage = ReadDamage{ReadDamage::Kind::kUnknownRecord, cursor_.size() - start};
          return;
      }
    }
    pattern_.damage = ReadDamage{ReadDamage::Kind::kNoEndRecord};
  }

 private:
  ByteCursor cursor_;
  Pattern& pattern_;
  RelativePen pen_;
};

}  // namespace

Pattern read_inb(std::span<const std::uint8_t> data) {
  ByteCursor cursor(data);
  if (!cursor.has(kInbHeaderSize + kInbRecordSize))
    throw DesignReadError("INB file ends before its first record, after an 8 KiB header");
  Pattern pattern;
  reserve_large(pattern.stitches, (data.size() - kInbHeaderSize) / kInbRecordSize + 1);
  InbStreamReader(cursor.slice(kInbHeaderSize, data.size() - kInbHeaderSize), pattern).read();
  pattern.end();
  const std::string name = inb_design_name(cursor.slice(0, kInbNameLength));
  if (!name.empty()) pattern.metadata["name"] = name;
  return pattern;
}

}  // namespace embroidery
