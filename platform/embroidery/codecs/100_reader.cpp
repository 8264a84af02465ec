#include <cstddef>
#include <cstdint>

#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/record_bytes.h"
#include "platform/embroidery/codecs/relative_pen.h"
#include "platform/embroidery/format_table.h"
#include "platform/embroidery/large_buffer.h"

namespace embroidery {
namespace {

constexpr std::size_t k100RecordSize = 4;  // control, a byte always 0, x, y
constexpr std::uint8_t k100CodeMask = 0x1F;
// The control's top three bits vary between producers and are no signs (those are in the x and
// y bytes): only the low five bits name the command.
constexpr std::uint8_t k100Stitch = 0x01;
constexpr std::uint8_t k100Trim = 0x02;
constexpr std::uint8_t k100Jump = 0x03;
constexpr std::uint8_t k100ColorChange = 0x04;
constexpr std::uint8_t k100End = 0x1F;

class Toyota100Reader {
 public:
  Toyota100Reader(ByteCursor cursor, Pattern& pattern)
      : cursor_(cursor), pattern_(pattern), pen_(pattern) {}

  void read() {
    bool first = true;
    while (cursor_.has(k100RecordSize)) {
      const std::size_t start = cursor_.position();
      const std::uint8_t code = cursor_.u8() & k100CodeMask;
      cursor_.skip(1);
      const int dx = sign_magnitude(cursor_.u8());
      const int dy = -sign_magnitude(cursor_.u8());  // the file's y grows upward
      if (code == k100End) return;
      if (!record(code, dx, dy)) {
        if (first) throw DesignReadError("not a 100 file: the first record is not a 100 record");
        // An unknown code: stop rather than misplace what follows.
        pattern_.damage = ReadDamage{ReadDamage::Kind::kUnknownRecord, cursor_.size() - start};
        return;
      }
      first = false;
    }
    pattern_.damage = ReadDamage{ReadDamage::Kind::kNoEndRecord};
  }

 private:
  bool record(std::uint8_t code, int dx, int dy) {
    switch (code) {
      case k100Stitch:
        pen_.move(dx, dy, STITCH);
        return true;
      case k100Jump:
        pen_.move(dx, dy, JUMP);
        return true;
      case k100Trim:
        pen_.mark_then_jump(TRIM, dx, dy);
        return true;
      case k100ColorChange:
        pen_.mark_then_jump(COLOR_CHANGE, dx, dy);
        return true;
      default:
        return false;
    }
  }

  ByteCursor cursor_;
  Pattern& pattern_;
  RelativePen pen_;
};

}  // namespace

// Headerless 4-byte Toyota records without colours. An empty file is an empty design.
Pattern read_100(std::span<const std::uint8_t> data) {
  ByteCursor cursor(data);
  Pattern pattern;
  reserve_large(pattern.stitches, cursor.remaining() / k100RecordSize + 1);
  Toyota100Reader(cursor, pattern).read();
  pattern.end();
  return pattern;
}

}  // namespace embroidery
