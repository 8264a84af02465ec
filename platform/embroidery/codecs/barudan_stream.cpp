#include "platform/embroidery/codecs/barudan_stream.h"

#include <optional>

#include "platform/embroidery/codecs/barudan_record.h"
#include "platform/embroidery/codecs/relative_pen.h"

namespace embroidery {
namespace {

// Needle commands select threads: the first one before any stitch only picks the first thread,
// and a change that no stitch follows opens no block (one producer selects needle 1 after the
// last stitch and then only jumps home).
class BarudanStreamReader {
 public:
  BarudanStreamReader(ByteCursor cursor, const BarudanReadOptions& options, Pattern& pattern)
      : cursor_(cursor), options_(options), pattern_(pattern), pen_(pattern, YAxis::up) {}

  BarudanStream read() {
    if (!read_records()) return BarudanStream::NotBarudan;
    drop_change_without_stitches();
    return BarudanStream::Read;
  }

 private:
  // False when the first record is no Barudan record.
  bool read_records() {
    while (cursor_.has(barudan::kRecordSize)) {
      const std::size_t start = cursor_.position();
      const std::uint8_t control = cursor_.u8();
      const std::uint8_t y_magnitude = cursor_.u8();
      const std::uint8_t x_magnitude = cursor_.u8();
      const std::uint8_t code = control & barudan::kCodeMask;
      // A record without bit 7 starts the trailer machines append after the end code; before
      // it, such a record is one this reader does not know.
      if ((control & barudan::kRecordBit) == 0 || code > barudan::kEnd) {
        if (first_record_) return false;
        pattern_.damage = ReadDamage{ReadDamage::Kind::kUnknownRecord, cursor_.size() - start};
        return true;
      }
      first_record_ = false;
      if (code == barudan::kEnd) return true;
      const int dx = (control & barudan::kNegativeX) != 0 ? -x_magnitude : x_magnitude;
      const int dy = (control & barudan::kNegativeY) != 0 ? -y_magnitude : y_magnitude;
      record(code, dx, dy);
    }
    pattern_.damage = ReadDamage{ReadDamage::Kind::kNoEndRecord};
    return true;
  }

  void record(std::uint8_t code, int dx, int dy) {
    const bool moves = dx != 0 || dy != 0;
    switch (code) {
      case barudan::kStitch:
        stitch(dx, dy);
        break;
      case barudan::kJump:
        pen_.move(dx, dy, JUMP);
        break;
      case barudan::kFastStitch:
      case barudan::kSlowStitch:
        // The model keeps no speed; the record only sews when it moves.
        if (moves) stitch(dx, dy);
        break;
      case barudan::kFastJump:
      case barudan::kSlowJump:
        if (moves) pen_.move(dx, dy, JUMP);
        break;
      case barudan::kTopTrim:
      case barudan::kBobbinTrim:
        pen_.mark(TRIM);
        if (moves) pen_.move(dx, dy, JUMP);
        break;
      default:  // C00 stop or C01...C15 needle
        change(code);
        if (moves) pen_.move(dx, dy, JUMP);
        break;
    }
  }

  void stitch(int dx, int dy) {
    pen_.move(dx, dy, STITCH);
    sewn_ = true;
    pending_change_.reset();
  }

  void change(std::uint8_t code) {
    const bool stop = code == barudan::kStop;
    const int needle = stop ? current_needle_ : code - barudan::kStop;
    if (!sewn_ || pending_change_) {
      // Nothing sewn since the last change: this one only decides which thread comes next.
      current_needle_ = needle;
      return;
    }
    if (!stop && needle == current_needle_ && !options_.same_needle_changes_thread) return;
    current_needle_ = needle;
    pending_change_ = pattern_.stitches.size();
    pen_.mark(stop ? STOP : NEEDLE_SET);
  }

  void drop_change_without_stitches() {
    if (pending_change_)
      pattern_.stitches.erase(pattern_.stitches.begin() +
                              static_cast<std::ptrdiff_t>(*pending_change_));
  }

  ByteCursor cursor_;
  const BarudanReadOptions& options_;
  Pattern& pattern_;
  RelativePen pen_;
  bool first_record_ = true;
  bool sewn_ = false;
  int current_needle_ = 1;                     // needle 1 is implied when a file selects none
  std::optional<std::size_t> pending_change_;  // a change record no stitch has followed yet
};

}  // namespace

BarudanStream read_barudan_records(ByteCursor cursor, const BarudanReadOptions& options,
                                   Pattern& pattern) {
  return BarudanStreamReader(cursor, options, pattern).read();
}

}  // namespace embroidery
