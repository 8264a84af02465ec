#pragma once
// Pfaff MAX: a 0xD5-byte header, a record count and 8-byte records of absolute positions, all of
// them stitches, in tenths of a millimetre with y growing downward.

#include <cstdint>
#include <span>

#include "platform/embroidery/pattern.h"

namespace embroidery {

struct MaxReadOptions {
  // Tenths of a millimetre per file unit. A MAX file that has a DST sibling from the same source
  // matches it record for record at one tenth of a millimetre per unit, unturned, and the headers
  // of the MAX files we know agree byte for byte over their first 0xD4 bytes: nothing in them
  // tells another scale. (Readers that take 1.235 or 1.4046 were fitted to one resized file.)
  double unit = 1.0;
};

Pattern read_max(std::span<const std::uint8_t> data, const MaxReadOptions& options);

}  // namespace embroidery
