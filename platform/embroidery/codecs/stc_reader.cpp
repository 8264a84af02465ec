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

// "DESIGN:" and an 11-character name, a tab, "STITCHES:" and a count, then line ends.
constexpr std::size_t kHeaderSize = 0x28;
constexpr std::size_t kNameOffset = 7;
constexpr std::size_t kNameLength = 11;
constexpr std::size_t kRecordSize = 3;  // s8 dx, s8 dy (y up), control

constexpr std::uint8_t kJump = 0x00;
constexpr std::uint8_t kStitch = 0x01;
constexpr std::uint8_t kEnd = 0x19;
// Every other control names a needle: the next thread.

std::string design_name(ByteCursor header) {
  header.seek(kNameOffset);
  std::string name;
  for (const std::uint8_t byte : header.bytes(kNameLength)) {
    if (byte < 0x20 || byte > 0x7E) break;
    name.push_back(static_cast<char>(byte));
  }
  name.erase(name.find_last_not_of(' ') + 1);
  return name;
}

class StcStreamReader {
 public:
  StcStreamReader(ByteCursor cursor, Pattern& pattern)
      : cursor_(cursor), pattern_(pattern), pen_(pattern) {}

  void read() {
    while (cursor_.has(kRecordSize)) {
      const int dx = cursor_.s8();
      const int dy = -cursor_.s8();  // the file's y grows upward
      const std::uint8_t control = cursor_.u8();
      switch (control) {
        case kStitch:
          pen_.move(dx, dy, STITCH);
          sewn_ = true;
          break;
        case kJump:
          pen_.move(dx, dy, JUMP);
          break;
        case kEnd:
          return;
        default:
          needle(dx, dy);
          break;
      }
    }
    pattern_.damage = ReadDamage{ReadDamage::Kind::kNoEndRecord};
  }

 private:
  // A needle named before anything is sewn only picks the first thread.
  void needle(int dx, int dy) {
    if (sewn_) pen_.mark(NEEDLE_SET);
    if (dx != 0 || dy != 0) pen_.move(dx, dy, JUMP);
  }

  ByteCursor cursor_;
  Pattern& pattern_;
  RelativePen pen_;
  bool sewn_ = false;
};

}  // namespace

Pattern read_stc(std::span<const std::uint8_t> data) {
  ByteCursor cursor(data);
  if (!cursor.has(kHeaderSize + kRecordSize))
    throw DesignReadError("STC file ends before its first record, after a 40-byte header");
  Pattern pattern;
  reserve_large(pattern.stitches, (data.size() - kHeaderSize) / kRecordSize + 1);
  StcStreamReader(cursor.slice(kHeaderSize, data.size() - kHeaderSize), pattern).read();
  pattern.end();
  const std::string name = design_name(cursor.slice(0, kHeaderSize));
  if (!name.empty()) pattern.metadata["name"] = name;
  return pattern;
}

}  // namespace embroidery
