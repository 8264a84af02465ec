#pragma once
// Turns any Pattern into the vocabulary of one machine format. Every writer states its limits
// here and then only serialises the records it gets back: long moves are already split, trims
// and stops are already in the form the format can hold, and the stream ends with one END.
//
// The records can be collected in a vector or handed one at a time to a sink; writers of large
// designs stream them and so never hold a second copy of the design.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/embroidery/pattern.h"

namespace embroidery {

enum class TrimStyle {
  Native,      // the format has a trim code: TRIM records pass through
  Drop,        // no trim: the following jumps remain
  JumpSignal,  // written as the format's run of jumps that cancel out (see `trim_signal`)
};

enum class StopStyle {
  Native,         // STOP records pass through
  AsColorChange,  // written as a change to the next block
  Drop,
};

struct EncoderLimits {
  int max_stitch = 0;  // longest |dx| or |dy| of one stitch record; 0 means no limit
  int max_jump = 0;    // the same for a jump record
  TrimStyle trim = TrimStyle::Native;
  std::vector<std::pair<int, int>> trim_signal;  // jump displacements summing to zero
  StopStyle stop = StopStyle::Native;
  // A stitch longer than max_stitch is laid as jumps followed by one stitch (the thread
  // stays one long stitch); set this to cut it into shorter sewn stitches instead.
  bool split_long_stitches_as_stitches = false;
  // Where the format's origin lies in the design's coordinates (PEC starts at the design's
  // corner, for instance); subtracted from every position before rounding.
  double origin_x = 0;
  double origin_y = 0;
};

struct EncodedRecord {
  int x = 0;  // absolute position after the record, rounded
  int y = 0;
  int dx = 0;  // displacement from the previous record
  int dy = 0;
  int command = STITCH;  // STITCH, JUMP, TRIM, STOP, COLOR_CHANGE or END
  std::uint32_t thread =
      0;  // the colour block this record belongs to (after a change: the new one)
};

namespace encoder_detail {

// A kilometre: far beyond any hoop, and small enough that splitting a move from one end of
// this range to the other stays a bounded number of records.
inline constexpr double kMaxCoordinate = 1.0e7;

inline int round_coordinate(double value) {
  // Half away from zero, as lround does, without a library call or a branch on the sign.
  if (std::abs(value) <= kMaxCoordinate) [[likely]] {
    return static_cast<int>(value + std::copysign(0.5, value));
  }
  // The rare cases behind one test: NaN and infinities count as 0, huge values are clamped.
  if (!std::isfinite(value)) return 0;
  return value > 0 ? static_cast<int>(kMaxCoordinate) : -static_cast<int>(kMaxCoordinate);
}

// A move's longest |dx| or |dy| as one unsigned comparison per axis: |d| <= limit exactly when
// d + limit, taken unsigned, is at most twice the limit. No limit (or one past any move) is a
// bound no move reaches: rounded positions stay within kMaxCoordinate, so their differences
// within twice that, and adding the bound cannot overflow.
class MoveBound {
 public:
  explicit MoveBound(int limit) : limit_(limit > 0 && limit < kNoLimit ? limit : kNoLimit) {}
  bool holds(int dx, int dy) const {
    const auto span = 2 * static_cast<unsigned>(limit_);
    return static_cast<unsigned>(dx + limit_) <= span && static_cast<unsigned>(dy + limit_) <= span;
  }

 private:
  static constexpr int kNoLimit = 1 << 30;
  static_assert(2 * kMaxCoordinate < kNoLimit);
  int limit_;
};

// The encoder proper; `Sink` is called with every record in order.
template <typename Sink>
class StreamEncoder {
 public:
  StreamEncoder(const EncoderLimits& limits, Sink& sink)
      : limits_(limits),
        sink_(sink),
        stitch_bound_(limits.max_stitch),
        jump_bound_(limits.max_jump) {}

  // Forced inline, as emit and move: called for every stitch, and out of line the encoder's
  // state goes through memory on every record.
  [[gnu::always_inline]] void add(const Stitch& stitch) {
    const int x = round_coordinate(stitch.x - limits_.origin_x);
    const int y = round_coordinate(stitch.y - limits_.origin_y);
    if (stitch.command == STITCH) [[likely]] {
      sew(x, y);
      return;
    }
    switch (stitch.command) {
      case JUMP:
        move(x, y, JUMP, jump_bound_, limits_.max_jump);
        break;
      case TRIM:
        trim(x, y);
        break;
      case STOP:
        stop(x, y);
        break;
      case COLOR_CHANGE:
      case NEEDLE_SET:
        change(x, y, COLOR_CHANGE);
        break;
      case END:
        break;
      default:  // any value this library does not know sews
        sew(x, y);
        break;
    }
  }

  void finish() { emit(0, 0, END); }

 private:
  // Where the needle is and the block it sews. The out-of-line part of the encoder gets it and
  // gives it back by value, so that no code outside the loop sees the encoder itself, and its
  // state can stay in registers.
  struct Needle {
    int x = 0;
    int y = 0;
    std::uint32_t thread = 0;
  };

  [[gnu::always_inline]] static void emit_from(Needle& needle, Sink& sink, int dx, int dy,
                                               int command) {
    needle.x += dx;
    needle.y += dy;
    sink(EncodedRecord{needle.x, needle.y, dx, dy, command, needle.thread});
  }

  [[gnu::always_inline]] void emit(int dx, int dy, int command) {
    emit_from(needle_, sink_, dx, dy, command);
  }

  [[gnu::always_inline]] void sew(int x, int y) {
    sewn_ = true;
    move(x, y, STITCH, stitch_bound_, limits_.max_stitch);
  }

  [[gnu::always_inline]] void move(int x, int y, int command, MoveBound bound, int limit) {
    const int dx = x - needle_.x;
    const int dy = y - needle_.y;
    if (bound.holds(dx, dy)) [[likely]] {
      emit(dx, dy, command);
      return;
    }
    const int between =
        (command == STITCH && !limits_.split_long_stitches_as_stitches) ? JUMP : command;
    needle_ = split_move(needle_, sink_, x, y, command, between, limit);
  }

  // Lays a move longer than `limit` as pieces of `between`, the last of `command`.
  [[gnu::noinline]] static Needle split_move(Needle needle, Sink& sink, int x, int y, int command,
                                             int between, int limit) {
    const int dx = x - needle.x;
    const int dy = y - needle.y;
    const int longest = std::max(std::abs(dx), std::abs(dy));
    const int pieces = (longest + limit - 1) / limit;
    const int start_x = needle.x;
    const int start_y = needle.y;
    for (int piece = 1; piece < pieces; ++piece) {
      const double fraction = static_cast<double>(piece) / pieces;
      const int px = start_x + round_coordinate(fraction * dx);
      const int py = start_y + round_coordinate(fraction * dy);
      emit_from(needle, sink, px - needle.x, py - needle.y, between);
    }
    emit_from(needle, sink, x - needle.x, y - needle.y, command);
    return needle;
  }

  [[gnu::always_inline]] void reach(int x, int y) {
    if (x != needle_.x || y != needle_.y) move(x, y, JUMP, jump_bound_, limits_.max_jump);
  }

  [[gnu::always_inline]] void trim(int x, int y) {
    reach(x, y);
    switch (limits_.trim) {
      case TrimStyle::Native:
        emit(0, 0, TRIM);
        break;
      case TrimStyle::JumpSignal:
        for (const auto& [dx, dy] : limits_.trim_signal) emit(dx, dy, JUMP);
        break;
      case TrimStyle::Drop:
        break;
    }
  }

  [[gnu::always_inline]] void stop(int x, int y) {
    switch (limits_.stop) {
      case StopStyle::Native:
        if (!sewn_) return;
        reach(x, y);
        emit(0, 0, STOP);
        break;
      case StopStyle::AsColorChange:
        change(x, y, COLOR_CHANGE);
        break;
      case StopStyle::Drop:
        break;
    }
  }

  [[gnu::always_inline]] void change(int x, int y, int command) {
    if (!sewn_) return;  // a change before anything is sewn opens no block
    reach(x, y);
    ++needle_.thread;
    emit(0, 0, command);
  }

  const EncoderLimits& limits_;
  Sink& sink_;
  MoveBound stitch_bound_;
  MoveBound jump_bound_;
  Needle needle_;
  bool sewn_ = false;
};

}  // namespace encoder_detail

// Rules: positions are rounded before differences are taken, so no error accumulates;
// NEEDLE_SET becomes COLOR_CHANGE; a change before the first stitch is dropped, as is every
// record after the first END; a change or trim away from the needle is preceded by the
// jumps that reach it; the result always ends with exactly one END record.
//
// Streaming form: `sink(const EncodedRecord&)` is called once per record, in order.
template <typename Sink>
void encode_stitches(const Pattern& pattern, const EncoderLimits& limits, Sink&& sink) {
  encoder_detail::StreamEncoder<std::remove_reference_t<Sink>> encoder(limits, sink);
  for (const Stitch& stitch : pattern.stitches) {
    if (stitch.command == END) break;
    encoder.add(stitch);
  }
  encoder.finish();
}

// Bytes for the records the encoder makes of `pattern` at `bytes_per_record` each: one record per
// stitch, and room for split moves and trim signals. Writers stream their records into one buffer
// reserved for the longest form of every record (memory reserved but never written takes no room
// in the process, while a buffer that outgrows its reservation is copied and held twice), of
// which they expect to fill what the usual form takes.
inline std::size_t reservation_for(const Pattern& pattern, std::size_t bytes_per_record) {
  constexpr std::size_t kSlackRecords = 1024;
  const std::size_t records = pattern.stitches.size();
  return bytes_per_record * (records + records / 8 + kSlackRecords);
}

// The same records collected in a vector.
std::vector<EncodedRecord> encode_stitches(const Pattern& pattern, const EncoderLimits& limits);

// Number of colour blocks the records sew (at least 1).
std::size_t count_blocks(const std::vector<EncodedRecord>& records);

}  // namespace embroidery
