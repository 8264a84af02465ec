#include "platform/embroidery/codecs/exp_stream.h"

namespace embroidery {
namespace {

constexpr std::uint8_t kEscape = 0x80;
constexpr std::uint8_t kColorChange = 0x01;
constexpr std::uint8_t kCode02 = 0x02;
constexpr std::uint8_t kJump = 0x04;
constexpr std::uint8_t kTrim = 0x80;

class ExpStreamReader {
 public:
  ExpStreamReader(ByteCursor cursor, const ExpStreamCodes& codes, Pattern& pattern)
      : cursor_(cursor), codes_(codes), pattern_(pattern) {}

  std::optional<std::uint8_t> read() {
    while (cursor_.has(2)) {
      const std::uint8_t first = cursor_.u8();
      const std::uint8_t second = cursor_.u8();
      if (first != kEscape) {
        move(static_cast<std::int8_t>(first), static_cast<std::int8_t>(second), STITCH);
        continue;
      }
      if (!cursor_.has(2)) break;
      const auto dx = cursor_.s8();
      const auto dy = cursor_.s8();
      if (!command(second, dx, dy)) return second;
    }
    return std::nullopt;
  }

 private:
  bool command(std::uint8_t code, int dx, int dy) {
    switch (code) {
      case kColorChange:
        pattern_.add(x_, y_, COLOR_CHANGE);
        if (dx != 0 || dy != 0) move(dx, dy, JUMP);
        return true;
      case kCode02:
        move(dx, dy, codes_.code_02);
        return true;
      case kJump:
        move(dx, dy, JUMP);
        return true;
      case kTrim:
        // The two bytes after `80 80` are no displacement: applying them shifts the rest of
        // the design away from the same design's other files.
        pattern_.add(x_, y_, TRIM);
        return true;
      default:
        return false;
    }
  }

  void move(int dx, int dy, int command) {
    x_ += dx;
    y_ -= dy;  // the file's y grows upward
    pattern_.add(x_, y_, command);
  }

  ByteCursor cursor_;
  const ExpStreamCodes& codes_;
  Pattern& pattern_;
  int x_ = 0;
  int y_ = 0;
};

}  // namespace

std::optional<std::uint8_t> read_exp_stream(ByteCursor cursor, const ExpStreamCodes& codes,
                                            Pattern& pattern) {
  return ExpStreamReader(cursor, codes, pattern).read();
}

}  // namespace embroidery
