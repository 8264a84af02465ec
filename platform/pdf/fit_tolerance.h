#pragma once
// Sums of widths and heights carry rounding error: a line or a block that overshoots its room
// by less than this still fits.

namespace pdf {

inline constexpr double kFitTolerance = 1e-6;

}  // namespace pdf
