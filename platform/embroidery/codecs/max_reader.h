#pragma once
// Pfaff MAX: a 0xD5-byte header, a record count and 8-byte records of absolute positions, all of
// them stitches. The unit and the orientation rest on the only design we have in MAX and in other
// formats (see MaxReadOptions).

#include <cstdint>
#include <span>

#include "platform/embroidery/pattern.h"

namespace embroidery {

struct MaxReadOptions {
  // Tenths of a millimetre per file unit. The MAX file of the one design we have in other formats
  // too is that design's stitches in the same order (thinned), and a least-squares fit over 8,519
  // of its stitches matched to the DST file's gives 1.4046 on both axes, every match within
  // 0.3 mm. The factor 1.235 that some readers use makes that design 12 % small; reading the
  // values as tenths makes it 29 % small.
  double unit = 1.4046;
  // In that file the design lies a quarter turn anticlockwise: the file's x runs down the
  // design and its y runs right to left (a rotation, not a mirror image). Turning it back gives
  // the orientation of every other file of the design.
  bool quarter_turn = true;
};

Pattern read_max(std::span<const std::uint8_t> data, const MaxReadOptions& options);

}  // namespace embroidery
