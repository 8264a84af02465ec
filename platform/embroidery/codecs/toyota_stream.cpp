#include "platform/embroidery/codecs/toyota_stream.h"

#include <cstddef>
#include <cstdint>

#include "platform/embroidery/codecs/relative_pen.h"

namespace embroidery {
namespace {

constexpr std::size_t kToyotaRecordSize = 3;

constexpr std::uint8_t kToyotaNegativeY = 0x40;  // in the file's y-up sense
constexpr std::uint8_t kToyotaNegativeX = 0x20;
// A move is told by bit 7 and the low five bits; bits 6 and 5 are its signs.
constexpr std::uint8_t kMoveMask = 0x9F;
constexpr std::uint8_t kToyotaStitch = 0x80;
constexpr std::uint8_t kToyotaJump = 0x90;
// Commands are whole bytes. Matching them exactly matters for the start marker: a test on
// single bits would take it for a colour change and shift every colour by one.
constexpr std::uint8_t kToyotaTrim = 0x81;
constexpr std::uint8_t kToyotaStop = 0x82;
constexpr std::uint8_t kToyotaColorChange = 0x85;
constexpr std::uint8_t kToyotaEnd = 0x87;
constexpr std::uint8_t kStartMarker = 0x8A;

class ToyotaStreamReader {
 public:
  ToyotaStreamReader(ByteCursor cursor, Pattern& pattern)
      : cursor_(cursor), pattern_(pattern), pen_(pattern) {}

  ToyotaStream read() {
    bool first = true;
    while (cursor_.has(kToyotaRecordSize)) {
      const std::size_t start = cursor_.position();
      const std::uint8_t control = cursor_.u8();
      const std::uint8_t y_magnitude = cursor_.u8();
      const std::uint8_t x_magnitude = cursor_.u8();
      if (control == kToyotaEnd) return ToyotaStream::Read;
      const int dx = (control & kToyotaNegativeX) != 0 ? -x_magnitude : x_magnitude;
      const int dy = (control & kToyotaNegativeY) != 0 ? y_magnitude : -y_magnitude;  // y down
      if (!record(control, dx, dy)) {
        // Guessing at an unknown code would misplace everything after it.
        if (first) return ToyotaStream::NotToyota;
        pattern_.damage = ReadDamage{ReadDamage::Kind::kUnknownRecord, cursor_.size() - start};
        return ToyotaStream::Read;
      }
      first = false;
    }
    pattern_.damage = ReadDamage{ReadDamage::Kind::kNoEndRecord};
    return ToyotaStream::Read;
  }

 private:
  bool record(std::uint8_t control, int dx, int dy) {
    switch (control & kMoveMask) {
      case kToyotaStitch:
        pen_.move(dx, dy, STITCH);
        return true;
      case kToyotaJump:
        pen_.move(dx, dy, JUMP);
        return true;
      default:
        break;
    }
    switch (control) {
      case kStartMarker:
        return true;
      case kToyotaTrim:
        pen_.mark_then_jump(TRIM, dx, dy);
        return true;
      case kToyotaStop:
        pen_.mark_then_jump(STOP, dx, dy);
        return true;
      case kToyotaColorChange:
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

ToyotaStream read_toyota_records(ByteCursor cursor, Pattern& pattern) {
  return ToyotaStreamReader(cursor, pattern).read();
}

}  // namespace embroidery
