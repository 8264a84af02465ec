#include "platform/embroidery/codecs/jef_stream.h"

#include <cmath>
#include <optional>

#include "platform/embroidery/codecs/relative_pen.h"
#include "platform/embroidery/large_buffer.h"
#include "platform/embroidery/palettes.h"

namespace embroidery::jef {
namespace {

// Second bytes after the escape that earlier readers report as further moves.
bool is_move_code(std::uint8_t code) {
  return code == kMove || code == 0x04 || code == 0x06;
}

// One pass over the records; positions are model coordinates (y down, JEF's y up negated).
class StitchDecoder {
 public:
  StitchDecoder(const ReadOptions& options, Pattern& pattern)
      : options_(options), pattern_(pattern), pen_(pattern) {}

  void decode(ByteCursor& cursor) {
    reserve_large(pattern_.stitches, pattern_.stitches.size() + cursor.remaining() / 2 + 1);
    pattern_.damage = decode_records(cursor);
    pattern_.end();
  }

 private:
  // What the data tells is missing when the records stop before `80 10`.
  std::optional<ReadDamage> decode_records(ByteCursor& cursor) {
    while (cursor.has(2)) {
      const std::size_t start = cursor.position();
      const std::uint8_t first = cursor.u8();
      const std::uint8_t second = cursor.u8();
      if (first != kEscape) {
        stitch(static_cast<std::int8_t>(first), -static_cast<std::int8_t>(second));
        continue;
      }
      if (second == kEnd) return std::nullopt;
      if (!cursor.has(2)) break;
      const int dx = cursor.s8();
      const int dy = -cursor.s8();
      if (is_move_code(second)) {
        jump(dx, dy);
      } else if (second & 1) {
        change(dx, dy);
      } else {
        // An unknown command: stop rather than guess.
        return ReadDamage{ReadDamage::Kind::kUnknownRecord, cursor.size() - start};
      }
    }
    return ReadDamage{ReadDamage::Kind::kNoEndRecord};
  }

  void stitch(int dx, int dy) {
    pen_.move(dx, dy, STITCH);
    after_stitch_ = true;
    in_sewing_run_ = true;
    run_length_ = 0;
    run_trimmed_ = false;
  }

  void jump(int dx, int dy) {
    const bool follows_stitch = after_stitch_;
    after_stitch_ = false;
    if (dx == 0 && dy == 0 && follows_stitch && options_.zero_jump_marks_trim) {
      pen_.mark(TRIM);
      run_trimmed_ = true;
      return;
    }
    if (options_.trim_after_jump_length > 0 && in_sewing_run_ && !run_trimmed_) {
      run_length_ += std::hypot(dx, dy);
      if (run_length_ > options_.trim_after_jump_length) {
        pen_.mark(TRIM);
        run_trimmed_ = true;
      }
    }
    pen_.move(dx, dy, JUMP);
  }

  // A change record may carry a displacement (one library writes one); the needle follows it.
  void change(int dx, int dy) {
    pen_.move(dx, dy, COLOR_CHANGE);
    after_stitch_ = false;
    in_sewing_run_ = false;
  }

  const ReadOptions& options_;
  Pattern& pattern_;
  RelativePen pen_;
  bool after_stitch_ = false;
  // Jumps since the last stitch, for inferring trims from the length they travel.
  bool in_sewing_run_ = false;
  bool run_trimmed_ = false;
  double run_length_ = 0;
};

}  // namespace

void read_stitch_stream(ByteCursor& cursor, const ReadOptions& options, Pattern& pattern) {
  StitchDecoder(options, pattern).decode(cursor);
}

PatternThread palette_thread(std::uint32_t index) {
  const std::vector<PatternThread>& palette = jef_thread_catalog();
  return index < palette.size() ? palette[index] : PatternThread{};
}

}  // namespace embroidery::jef
