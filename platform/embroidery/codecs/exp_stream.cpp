/*
 * Decodes EXP's byte pairs into `pattern` through a relative pen with y up. Each pair whose first
 * byte is not the escape is a stitch; an escape pair takes two more bytes as arguments and
 * `command` dispatches them by the second byte. An unknown code records damage and ends the read;
 * a truncated command just ends it.
 */
#include "platform/embroidery/codecs/exp_stream.h"

#include "platform/embroidery/codecs/relative_pen.h"

namespace embroidery {
namespace {

// Its meaning comes from the caller through `codes_.code_02`.
constexpr std::uint8_t kCode02 = 0x02;

class ExpStreamReader {
 public:
  ExpStreamReader(ByteCursor cursor, const ExpStreamCodes& codes, Pattern& pattern)
      : cursor_(cursor), codes_(codes), pattern_(pattern), pen_(pattern, YAxis::up) {}

  std::optional<std::uint8_t> read() {
    while (cursor_.has(2)) {
      const std::size_t start = cursor_.position();
      const std::uint8_t first = cursor_.u8();
      const std::uint8_t second = cursor_.u8();
      if (first != kExpEscape) {
        pen_.move(static_cast<std::int8_t>(first), static_cast<std::int8_t>(second), STITCH);
        continue;
      }
      // The escape pair already read is dropped; this is no damage.
      if (!cursor_.has(2)) break;
      const auto dx = cursor_.s8();
      const auto dy = cursor_.s8();
      if (!command(second, dx, dy)) {
        // Counts bytes from the escape to the data's end: escape at 10 in 30 bytes gives 20.
        pattern_.damage = ReadDamage{ReadDamage::Kind::kUnknownRecord, cursor_.size() - start};
        return second;
      }
    }
    return std::nullopt;
  }

 private:
  bool command(std::uint8_t code, int dx, int dy) {
    switch (code) {
      case kExpColorChange:
        // The colour change is marked first, then its displacement is applied as a jump.
        pen_.mark_then_jump(COLOR_CHANGE, dx, dy);
        return true;
      case kCode02:
        pen_.move(dx, dy, codes_.code_02);
        return true;
      case kExpJump:
        pen_.move(dx, dy, JUMP);
        return true;
      case kExpTrim:
        // The two bytes after `80 80` are no displacement: applying them shifts the rest of
        // the design away from the same design's other files.
        pen_.mark(TRIM);
        return true;
      default:
        return false;
    }
  }

  ByteCursor cursor_;
  const ExpStreamCodes& codes_;
  Pattern& pattern_;
  RelativePen pen_;
};

}  // namespace

std::optional<std::uint8_t> read_exp_stream(ByteCursor cursor, const ExpStreamCodes& codes,
                                            Pattern& pattern) {
  return ExpStreamReader(cursor, codes, pattern).read();
}

}  // namespace embroidery
