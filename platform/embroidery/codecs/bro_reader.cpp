#include <algorithm>
#include <iterator>
#include <string>

#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/relative_pen.h"
#include "platform/embroidery/format_table.h"
#include "platform/embroidery/large_buffer.h"

namespace embroidery {
namespace {

constexpr std::uint8_t kBroMagic[] = {0x55, 0x01, 0x00};
constexpr std::size_t kBroNameOffset = 3;
constexpr std::size_t kBroNameLength = 9;  // NUL-terminated, at most 8 characters
constexpr std::size_t kBroHeaderSize = 0x100;

// Records: a 2-byte stitch (s8 dx, s8 dy), or the escape 0x80, a sub-code that does not matter,
// a control byte and, for most controls, a 16-bit move (s16 x, s16 y).
constexpr std::uint8_t kBroEscape = 0x80;
constexpr std::uint8_t kStartMove = 0x00;
constexpr std::uint8_t kBroEnd = 0x02;
constexpr std::uint8_t kLongStitch = 0x03;
constexpr std::uint8_t kLongMove = 0x7E;
constexpr std::uint8_t kEndAlternative = 0xE0;
constexpr std::uint8_t kBroFirstNeedle = 0xE1;  // needle (control - 0xE0), then the move to the block
constexpr std::uint8_t kBroLastNeedle = 0xEF;

std::string bro_design_name(ByteCursor header) {
  header.seek(kBroNameOffset);
  std::string name;
  for (std::size_t index = 0; index < kBroNameLength; ++index) {
    const std::uint8_t byte = header.u8();
    if (byte == 0) break;
    if (byte < 0x20 || byte > 0x7E) return {};  // not the text a name would be
    name.push_back(static_cast<char>(byte));
  }
  return name;
}

// Decodes the records after the header; the file's y grows upward. A needle record with nothing
// sewn since the start or the last change only picks the thread.
class BroStreamReader {
 public:
  BroStreamReader(ByteCursor records, Pattern& pattern)
      : cursor_(records), pattern_(pattern), pen_(pattern, YAxis::up) {}

  void read() {
    while (cursor_.has(2)) {
      const std::size_t start = cursor_.position();
      const std::uint8_t first = cursor_.u8();
      const std::uint8_t second = cursor_.u8();
      if (first != kBroEscape) {
        pen_.move(static_cast<std::int8_t>(first), static_cast<std::int8_t>(second), STITCH);
        sewn_since_change_ = true;
        continue;
      }
      if (!cursor_.has(1)) break;
      const std::uint8_t control = cursor_.u8();
      if (control == kBroEnd || control == kEndAlternative) return;
      if (!known(control)) {
        pattern_.damage = ReadDamage{ReadDamage::Kind::kUnknownRecord, cursor_.size() - start};
        return;
      }
      if (!cursor_.has(4)) break;
      escape(control);
    }
    pattern_.damage = ReadDamage{ReadDamage::Kind::kNoEndRecord};
  }

 private:
  static bool known(std::uint8_t control) {
    return control == kStartMove || control == kLongStitch || control == kLongMove ||
           is_needle(control);
  }

  static bool is_needle(std::uint8_t control) {
    return control >= kBroFirstNeedle && control <= kBroLastNeedle;
  }

  // A known control other than the end, with its move.
  void escape(std::uint8_t control) {
    const bool needle = is_needle(control);
    const int x = cursor_.s16le();
    const int y = cursor_.s16le();
    if (control == kLongStitch) {
      // Long stitches of the design are stored here; reading them as moves loses them.
      pen_.move(x, y, STITCH);
      sewn_since_change_ = true;
      return;
    }
    if (needle) {
      if (sewn_since_change_) pen_.mark(NEEDLE_SET);
      sewn_since_change_ = false;
      if (x == 0 && y == 0) return;
    }
    // The start move too: its four bytes are a position, not two stitches.
    pen_.move(x, y, JUMP);
  }

  ByteCursor cursor_;
  Pattern& pattern_;
  RelativePen pen_;
  bool sewn_since_change_ = false;
};

}  // namespace

// Bits & Volts BRO: a 256-byte header, then escape-coded records in tenths of a millimetre up to
// the end record (a 5-byte trailer follows it). The header's counts and extents are not needed.
Pattern read_bro(std::span<const std::uint8_t> data) {
  ByteCursor cursor(data);
  const auto magic = cursor.bytes(sizeof kBroMagic);
  if (!cursor.ok() || !std::equal(magic.begin(), magic.end(), std::begin(kBroMagic)))
    throw DesignReadError("not a BRO file: it does not start with 55 01 00");
  if (!cursor.has(kBroHeaderSize - sizeof kBroMagic + 2)) {
    throw DesignReadError(cursor.has(kBroHeaderSize - sizeof kBroMagic)
                              ? "BRO file ends after its header, before any record"
                              : "BRO file is shorter than its 256-byte header");
  }
  Pattern pattern;
  const std::string name = bro_design_name(cursor.slice(0, kBroHeaderSize));
  if (!name.empty()) pattern.metadata["name"] = name;
  const ByteCursor records = cursor.slice(kBroHeaderSize, cursor.size());
  reserve_large(pattern.stitches, records.remaining() / 2 + 1);
  BroStreamReader(records, pattern).read();
  pattern.end();
  return pattern;
}

}  // namespace embroidery
