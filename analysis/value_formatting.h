#pragma once
// How the spec sheets show lengths, run times and positions.

#include <cstdint>
#include <optional>
#include <string>

#include "analysis/pattern_metrics.h"

namespace analysis {

// "12.35 m" from millimetres.
std::string format_length_m(double length_mm);

// A length as format_length_m shows it, in hundredths of a metre.
std::int64_t shown_length_hundredths(double length_mm);

// "1h 1m 1s"; hours only when there are any, minutes also when there are hours.
std::string format_duration_minutes(double minutes);

// A run time as format_duration_minutes shows it, in whole seconds (never negative).
std::int64_t shown_duration_seconds(double minutes);

// "1h 1m 1s" from whole seconds.
std::string format_duration_seconds(std::int64_t seconds);

// "X: 1.0 mm, Y: -2.5 mm", or "N/A" for no position.
std::string format_position(const std::optional<PointMm>& point);

}  // namespace analysis
