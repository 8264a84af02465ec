#pragma once
// Gold Thread GT: a DST-style text header, then Z records in a unit of its own.

#include <cstdint>
#include <span>

#include "platform/embroidery/pattern.h"

namespace embroidery {

// Tenths of a millimetre per GT unit. The GT files we have are, stitch for stitch, the same
// designs as their producer's FXY, NEW, ZXY and DST files scaled by 1.1299 (header extents
// included): a least-squares fit over all 14,922 stitches of one design gives 0.88500, with
// every position within rounding. Readers that take GT as tenths show those designs 13 % large.
inline constexpr double kGtUnit = 0.885;

// `unit` in tenths of a millimetre per file unit, for files of a producer that writes tenths.
Pattern read_gt(std::span<const std::uint8_t> data, double unit);

}  // namespace embroidery
