#include "platform/embroidery/stitch_encoder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace embroidery {
namespace {

// A kilometre: far beyond any hoop, and small enough that splitting a move from one end of
// this range to the other stays a bounded number of records.
constexpr double kMaxCoordinate = 1.0e7;

int round_coordinate(double value) {
  if (!std::isfinite(value)) return 0;
  const double clamped = std::clamp(value, -kMaxCoordinate, kMaxCoordinate);
  // Half away from zero, as lround does, without a library call per coordinate.
  return clamped >= 0 ? static_cast<int>(clamped + 0.5) : -static_cast<int>(-clamped + 0.5);
}

class StreamEncoder {
 public:
  StreamEncoder(const EncoderLimits& limits, std::size_t expected) : limits_(limits) {
    records_.reserve(expected + expected / 8 + 8);
  }

  void add(const Stitch& stitch) {
    const int x = round_coordinate(stitch.x - limits_.origin_x);
    const int y = round_coordinate(stitch.y - limits_.origin_y);
    switch (stitch.command) {
      case JUMP:
        move(x, y, JUMP, limits_.max_jump);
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
      default:  // STITCH and any value this library does not know sew
        sewn_ = true;
        move(x, y, STITCH, limits_.max_stitch);
        break;
    }
  }

  std::vector<EncodedRecord> finish() {
    emit(0, 0, END);
    return std::move(records_);
  }

 private:
  void emit(int dx, int dy, int command) {
    x_ += dx;
    y_ += dy;
    records_.push_back({x_, y_, dx, dy, command, thread_});
  }

  void move(int x, int y, int command, int limit) {
    const int dx = x - x_;
    const int dy = y - y_;
    const int longest = std::max(std::abs(dx), std::abs(dy));
    if (limit <= 0 || longest <= limit) {
      emit(dx, dy, command);
      return;
    }
    const int pieces = (longest + limit - 1) / limit;
    const int start_x = x_;
    const int start_y = y_;
    const int between = (command == STITCH && !limits_.split_long_stitches_as_stitches) ? JUMP : command;
    for (int piece = 1; piece < pieces; ++piece) {
      const double fraction = static_cast<double>(piece) / pieces;
      const int px = start_x + round_coordinate(fraction * dx);
      const int py = start_y + round_coordinate(fraction * dy);
      emit(px - x_, py - y_, between);
    }
    emit(x - x_, y - y_, command);
  }

  void reach(int x, int y) {
    if (x != x_ || y != y_) move(x, y, JUMP, limits_.max_jump);
  }

  void trim(int x, int y) {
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

  void stop(int x, int y) {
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

  void change(int x, int y, int command) {
    if (!sewn_) return;  // a change before anything is sewn opens no block
    reach(x, y);
    ++thread_;
    emit(0, 0, command);
  }

  const EncoderLimits& limits_;
  std::vector<EncodedRecord> records_;
  int x_ = 0;
  int y_ = 0;
  std::uint32_t thread_ = 0;
  bool sewn_ = false;
};

}  // namespace

std::vector<EncodedRecord> encode_stitches(const Pattern& pattern, const EncoderLimits& limits) {
  StreamEncoder encoder(limits, pattern.stitches.size());
  for (const Stitch& stitch : pattern.stitches) {
    if (stitch.command == END) break;
    encoder.add(stitch);
  }
  return encoder.finish();
}

std::size_t count_blocks(const std::vector<EncodedRecord>& records) {
  return records.empty() ? 1 : records.back().thread + 1;
}

}  // namespace embroidery
