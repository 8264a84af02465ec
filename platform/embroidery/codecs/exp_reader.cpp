#include <string>

#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/format_table.h"
#include "platform/embroidery/large_buffer.h"

namespace embroidery {
namespace {

constexpr std::uint8_t kEscape = 0x80;
constexpr std::uint8_t kColorChange = 0x01;
constexpr std::uint8_t kJumpLeadIn = 0x02;  // the vendor's original jump; never a stitch
constexpr std::uint8_t kJump = 0x04;
constexpr std::uint8_t kTrim = 0x80;

std::string hex_byte(std::uint8_t value) {
  constexpr char kDigits[] = "0123456789abcdef";
  return {kDigits[value >> 4], kDigits[value & 0x0F]};
}

// A stream of 2-byte stitches and 4-byte `80 cc dx dy` commands to the end of the file; there is
// no header and no end record.
class ExpStreamReader {
 public:
  ExpStreamReader(ByteCursor cursor, Pattern& pattern) : cursor_(cursor), pattern_(pattern) {}

  void read() {
    // A lone last byte (some writers append 0x1A) is no record.
    while (cursor_.has(2)) {
      const std::uint8_t first = cursor_.u8();
      const std::uint8_t second = cursor_.u8();
      if (first != kEscape) {
        move(static_cast<std::int8_t>(first), static_cast<std::int8_t>(second), STITCH);
        continue;
      }
      if (!cursor_.has(2)) break;  // a command cut off by the end of the file
      const auto dx = cursor_.s8();
      const auto dy = cursor_.s8();
      if (!command(second, dx, dy)) break;
    }
  }

 private:
  // Returns false for a code this reader does not know: guessing would misplace every later
  // stitch, so reading stops there.
  bool command(std::uint8_t code, int dx, int dy) {
    switch (code) {
      case kColorChange:
        pattern_.add(x_, y_, COLOR_CHANGE);
        if (dx != 0 || dy != 0) move(dx, dy, JUMP);
        return true;
      case kJumpLeadIn:
      case kJump:
        move(dx, dy, JUMP);
        return true;
      case kTrim:
        // The two bytes after `80 80` are no displacement: applying them shifts the rest of
        // the design away from the same design's other files.
        pattern_.add(x_, y_, TRIM);
        return true;
      default:
        if (pattern_.stitches.empty()) {
          throw DesignReadError("not an EXP file: unknown command 80 " + hex_byte(code) +
                                " at the start");
        }
        return false;
    }
  }

  void move(int dx, int dy, int command) {
    x_ += dx;
    y_ -= dy;  // the file's y grows upward
    pattern_.add(x_, y_, command);
  }

  ByteCursor cursor_;
  Pattern& pattern_;
  int x_ = 0;
  int y_ = 0;
};

}  // namespace

// An empty file is an empty design: EXP has no header, and that is what an empty design writes.
Pattern read_exp(std::span<const std::uint8_t> data) {
  ByteCursor cursor(data);
  Pattern pattern;
  reserve_large(pattern.stitches, cursor.remaining() / 2 + 1);
  ExpStreamReader(cursor, pattern).read();
  pattern.end();
  return pattern;
}

}  // namespace embroidery
