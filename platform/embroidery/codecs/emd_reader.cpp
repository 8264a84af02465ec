#include <algorithm>
#include <iterator>

#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/relative_pen.h"
#include "platform/embroidery/format_table.h"
#include "platform/embroidery/large_buffer.h"

namespace embroidery {
namespace {

constexpr std::uint8_t kEmdMagic[] = {'J', 'E', 'M', 'D', '0', 0x00};
constexpr std::size_t kEmdHeaderSize = 0x30;  // sizes and counts, none needed to read the design

// Records: a 2-byte stitch (s8 dx, s8 dy), or the escape 0x80 and a control byte; only the jump
// carries a move, in two more bytes.
constexpr std::uint8_t kEmdEscape = 0x80;
constexpr std::uint8_t kEmdJump = 0x80;
constexpr std::uint8_t kEmdColorChange = 0x2A;
constexpr std::uint8_t kEmdTrim = 0xAD;
constexpr std::uint8_t kFinalTrim = 0x90;  // once, before the move home and the end
constexpr std::uint8_t kEmdMarker = 0x7D;     // first record of every file, meaning unknown
constexpr std::uint8_t kEmdEnd = 0xFD;

// Decodes the records after the header; the file's y grows upward.
class EmdStreamReader {
 public:
  EmdStreamReader(ByteCursor records, Pattern& pattern)
      : cursor_(records), pattern_(pattern), pen_(pattern, YAxis::up) {}

  void read() {
    while (cursor_.has(2)) {
      const std::size_t start = cursor_.position();
      const std::uint8_t first = cursor_.u8();
      const std::uint8_t second = cursor_.u8();
      if (first != kEmdEscape) {
        pen_.move(static_cast<std::int8_t>(first), static_cast<std::int8_t>(second), STITCH);
        continue;
      }
      if (second == kEmdEnd) return;
      if (!known(second)) {
        pattern_.damage = ReadDamage{ReadDamage::Kind::kUnknownRecord, cursor_.size() - start};
        return;
      }
      if (!escape(second)) break;
    }
    pattern_.damage = ReadDamage{ReadDamage::Kind::kNoEndRecord};
  }

 private:
  static bool known(std::uint8_t control) {
    return control == kEmdJump || control == kEmdColorChange || control == kEmdTrim ||
           control == kFinalTrim || control == kEmdMarker;
  }

  // A known control other than the end; false at a jump cut off by the end of the data.
  bool escape(std::uint8_t control) {
    switch (control) {
      case kEmdJump: {
        if (!cursor_.has(2)) return false;
        const int dx = cursor_.s8();
        const int dy = cursor_.s8();
        pen_.move(dx, dy, JUMP);
        return true;
      }
      case kEmdColorChange:
        pen_.mark(COLOR_CHANGE);
        return true;
      case kEmdTrim:
      case kFinalTrim:
        pen_.mark(TRIM);
        return true;
      default:  // the marker
        return true;
    }
  }

  ByteCursor cursor_;
  Pattern& pattern_;
  RelativePen pen_;
};

}  // namespace

// Elna EMD: a 48-byte header starting "JEMD0", then escape-coded records in tenths of a
// millimetre. Producers start at a corner of the design; positions are kept as the file has them.
Pattern read_emd(std::span<const std::uint8_t> data) {
  ByteCursor cursor(data);
  const auto magic = cursor.bytes(sizeof kEmdMagic);
  if (!cursor.ok() || !std::equal(magic.begin(), magic.end(), std::begin(kEmdMagic)))
    throw DesignReadError("not an EMD file: it does not start with \"JEMD0\"");
  if (!cursor.has(kEmdHeaderSize - sizeof kEmdMagic + 2)) {
    throw DesignReadError(cursor.has(kEmdHeaderSize - sizeof kEmdMagic)
                              ? "EMD file ends after its header, before any record"
                              : "EMD file is shorter than its 48-byte header");
  }
  const ByteCursor records = cursor.slice(kEmdHeaderSize, cursor.size());
  Pattern pattern;
  reserve_large(pattern.stitches, records.remaining() / 2 + 1);
  EmdStreamReader(records, pattern).read();
  pattern.end();
  return pattern;
}

}  // namespace embroidery
