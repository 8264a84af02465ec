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
constexpr std::size_t kStcHeaderSize = 0x28;
constexpr std::size_t kStcNameOffset = 7;
constexpr std::size_t kStcNameLength = 11;
constexpr std::size_t kStcRecordSize = 3;  // s8 dx, s8 dy (y up), control

constexpr std::uint8_t kStcJump = 0x00;
constexpr std::uint8_t kStcStitch = 0x01;
constexpr std::uint8_t kStcEnd = 0x19;
// Every other control names a needle: the next thread.

std::string stc_design_name(ByteCursor header) {
  header.seek(kStcNameOffset);
  std::string name;
  for (const std::uint8_t byte : header.bytes(kStcNameLength)) {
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
    while (cursor_.has(kStcRecordSize)) {
      const int dx = cursor_.s8();
      const int dy = -cursor_.s8();  // the file's y grows upward
      const std::uint8_t control = cursor_.u8();
      switch (control) {
        case kStcStitch:
          pen_.move(dx, dy, STITCH);
          sewn_ = true;
          break;
        case kStcJump:
          pen_.move(dx, dy, JUMP);
          break;
        case kStcEnd:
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
  if (!cursor.has(kStcHeaderSize + kStcRecordSize))
    throw DesignReadError("STC file ends before its first record, after a 40-byte header");
  Pattern pattern;
  reserve_large(pattern.stitches, (data.size() - kStcHeaderSize) / kStcRecordSize + 1);
  StcStreamReader(cursor.slice(kStcHeaderSize, data.size() - kStcHeaderSize), pattern).read();
  pattern.end();
  const std::string name = stc_design_name(cursor.slice(0, kStcHeaderSize));
  if (!name.empty()) pattern.metadata["name"] = name;
  return pattern;
}

}  // namespace embroidery
