#pragma once
// How the spec sheets show lengths, run times and positions.

#include <optional>
#include <string>

#include "analysis/pattern_metrics.h"

namespace analysis {

// "12.35 m" from millimetres.
std::string format_length_m(double length_mm);

// "1h 1m 1s"; hours only when there are any, minutes also when there are hours.
std::string format_duration_minutes(double minutes);

// "X: 1.0 mm, Y: -2.5 mm", or "N/A" for no position.
std::string format_position(const std::optional<PointMm>& point);

}  // namespace analysis
