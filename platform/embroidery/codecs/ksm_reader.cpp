#include <string>

#include "platform/embroidery/byte_cursor.h"
#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/record_bytes.h"
#include "platform/embroidery/codecs/relative_pen.h"
#include "platform/embroidery/format_table.h"
#include "platform/embroidery/large_buffer.h"

namespace embroidery {
namespace {

constexpr std::size_t kKsmHeaderSize = 0x200;  // blank in every file seen
constexpr std::size_t kKsmRecordSize = 3;

// Record: |dy|, |dx|, control.
constexpr std::uint8_t kKsmRecordBit = 0x80;  // set in every record
constexpr std::uint8_t kKsmNegativeX = 0x40;
constexpr std::uint8_t kKsmNegativeY = 0x20;  // in the file's y-up sense
constexpr std::uint8_t kKsmCodeMask = 0x1F;

constexpr std::uint8_t kPlain = 0x00;  // a stitch while sewing, a jump otherwise
constexpr std::uint8_t kKsmStop = 0x05;
constexpr std::uint8_t kStopSewing = 0x07;
constexpr std::uint8_t kKsmEnd = 0x08;
constexpr std::uint8_t kStopSewingAfterChange = 0x09;
constexpr std::uint8_t kMoveAfterStop = 0x0A;
constexpr std::uint8_t kKsmFirstNeedle = 0x0B;  // needle (code - 0x0A), needles 1 to 8
constexpr std::uint8_t kKsmLastNeedle = 0x12;
constexpr std::uint8_t kKsmTrim = 0x13;
constexpr std::uint8_t kJumpRunStart = 0x17;
constexpr std::uint8_t kJumpRunEnd = 0x18;  // the needle goes down again
constexpr std::uint8_t kResume = 0x19;      // sewing resumes after a trim or a change
constexpr std::uint8_t kEndOfBlock = 0x1B;
constexpr std::uint8_t kChange = 0x1C;  // colour change without a needle number
constexpr std::uint8_t kChangeSeventh = 0x1D;
constexpr std::uint8_t kChangeEighth = 0x1E;

// KSM says "sew" or "move" by state, not per record: trims and changes stop sewing, the resume
// and jump-run codes start it again, and plain records sew or move according to the state. Every
// record's displacement is applied before its command: producers put the last stitch of a block
// on the needle record and the last stitch of the design on the end record.
class KsmStreamReader {
 public:
  KsmStreamReader(ByteCursor records, Pattern& pattern)
      : cursor_(records), pattern_(pattern), pen_(pattern) {}

  void read() {
    while (cursor_.has(kKsmRecordSize)) {
      const std::size_t start = cursor_.position();
      const bool first_record = start == 0;
      const std::uint8_t y_magnitude = cursor_.u8();
      const std::uint8_t x_magnitude = cursor_.u8();
      const std::uint8_t control = cursor_.u8();
      if ((control & kKsmRecordBit) == 0 || !known(control & kKsmCodeMask)) {
        if (first_record) {
          throw DesignReadError("not a KSM file: the first record has the unknown control byte " +
                                hex_byte(control));
        }
        pattern_.damage = ReadDamage{ReadDamage::Kind::kUnknownRecord, cursor_.size() - start};
        return;
      }
      const int dx = (control & kKsmNegativeX) != 0 ? -x_magnitude : x_magnitude;
      const int dy = (control & kKsmNegativeY) != 0 ? y_magnitude : -y_magnitude;
      if (!record(control & kKsmCodeMask, dx, dy)) return;
    }
    pattern_.damage = ReadDamage{ReadDamage::Kind::kNoEndRecord};
  }

 private:
  static bool known(std::uint8_t code) {
    switch (code) {
      case kPlain:
      case kKsmStop:
      case kStopSewing:
      case kKsmEnd:
      case kStopSewingAfterChange:
      case kMoveAfterStop:
      case kKsmTrim:
      case kJumpRunStart:
      case kJumpRunEnd:
      case kResume:
      case kEndOfBlock:
      case kChange:
      case kChangeSeventh:
      case kChangeEighth:
        return true;
      default:
        return code >= kKsmFirstNeedle && code <= kKsmLastNeedle;
    }
  }

  // False at the end code.
  bool record(std::uint8_t code, int dx, int dy) {
    const bool displaced = dx != 0 || dy != 0;
    if (code == kJumpRunStart || code == kJumpRunEnd || code == kResume) sewing_ = true;
    // A resume without a move marks the first needle penetration after the move before it.
    if (code == kResume && !displaced) pen_.mark(STITCH);
    if (displaced) displacement(code, dx, dy);
    if (code == kJumpRunStart) in_jump_run_ = true;
    if (code == kJumpRunEnd) {
      in_jump_run_ = false;
      if (!displaced) pen_.mark(STITCH);  // the needle goes down at the landing point
    }
    return command(code);
  }

  // A long move inside a colour is a jump run: its first piece and middle pieces move, and its
  // last piece sews the long stitch. Sewing every piece would draw the move as a row of stitches.
  void displacement(std::uint8_t code, int dx, int dy) {
    if (code == kJumpRunStart || (code == kPlain && in_jump_run_)) {
      pen_.move(dx, dy, JUMP);
    } else if (sewing_) {
      pen_.move(dx, dy, STITCH);
      stitched_yet_ = true;
    } else {
      pen_.move(dx, dy, JUMP);
    }
  }

  // False at the end code.
  bool command(std::uint8_t code) {
    switch (code) {
      case kStopSewing:
      case kStopSewingAfterChange:
      case kKsmTrim:
        if (stitched_yet_) pen_.mark(TRIM);
        sewing_ = false;
        return true;
      case kMoveAfterStop:
        sewing_ = false;
        return true;
      case kChange:
      case kChangeSeventh:
      case kChangeEighth:
        change(COLOR_CHANGE);
        return true;
      case kKsmStop:
        pen_.mark(STOP);
        return true;
      case kEndOfBlock:
        sewing_ = true;
        return true;
      case kKsmEnd:
        return false;
      default:
        if (code >= kKsmFirstNeedle && code <= kKsmLastNeedle) change(NEEDLE_SET);
        return true;  // plain, jump-run and resume records did all they do above
    }
  }

  // Before the first stitch a needle code only picks the starting needle.
  void change(int command) {
    if (stitched_yet_) pen_.mark(command);
    sewing_ = false;
  }

  ByteCursor cursor_;
  Pattern& pattern_;
  RelativePen pen_;
  bool sewing_ = true;
  bool in_jump_run_ = false;
  bool stitched_yet_ = false;
};

}  // namespace

// Pfaff KSM: a blank 512-byte header, then 3-byte records in tenths of a millimetre.
Pattern read_ksm(std::span<const std::uint8_t> data) {
  ByteCursor cursor(data);
  if (!cursor.has(kKsmHeaderSize + kKsmRecordSize)) {
    throw DesignReadError(cursor.has(kKsmHeaderSize)
                              ? "KSM file ends after its header, before any record"
                              : "KSM file is shorter than its 512-byte header");
  }
  const ByteCursor records = cursor.slice(kKsmHeaderSize, cursor.size());
  Pattern pattern;
  reserve_large(pattern.stitches, records.remaining() / kKsmRecordSize + 1);
  KsmStreamReader(records, pattern).read();
  pattern.end();
  return pattern;
}

}  // namespace embroidery
