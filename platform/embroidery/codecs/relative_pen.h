#pragma once
// The needle of a stream of relative moves: each move adds its offsets to the position and
// records the position with its command. The position is summed in 64 bits, so no file we accept
// can carry it past its range. The model's y grows downward; a stream whose y grows upward says
// so once, when its pen is made.

#include <cstdint>

#include "platform/embroidery/pattern.h"

namespace embroidery {

enum class YAxis { down, up };

class RelativePen {
 public:
  explicit RelativePen(Pattern& pattern, YAxis y_axis = YAxis::down)
      : pattern_(pattern), y_sign_(y_axis == YAxis::up ? -1 : 1) {}

  void move(std::int64_t dx, std::int64_t dy, int command) {
    x_ += dx;
    y_ += y_sign_ * dy;
    pattern_.add(static_cast<double>(x_), static_cast<double>(y_), command);
  }

  // A command where the needle stands.
  void mark(int command) {
    pattern_.add(static_cast<double>(x_), static_cast<double>(y_), command);
  }

  // A command record that also carries a move: the command where the needle stands, then the
  // move without sewing.
  void mark_then_jump(int command, std::int64_t dx, std::int64_t dy) {
    mark(command);
    if (dx != 0 || dy != 0) move(dx, dy, JUMP);
  }

 private:
  Pattern& pattern_;
  std::int64_t x_ = 0;
  std::int64_t y_ = 0;
  std::int64_t y_sign_;
};

}  // namespace embroidery
