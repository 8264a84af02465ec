/*
 * Turns millimetre lengths, minute run times and optional positions into spec-sheet text. The
 * shown_ functions give the same rounded figures as integers, so totals can be summed from what
 * rows display. format_duration_minutes goes through shown_duration_seconds, so a single time and
 * a summed time print alike.
 */
#include "analysis/value_formatting.h"

#include <cmath>
#include <cstdint>

#include "analysis/number_text.h"

namespace analysis {
namespace {

constexpr double kMillimetresPerMetre = 1000.0;
constexpr double kSecondsPerMinute = 60.0;
constexpr double kHundredthsPerMetre = 100.0;
// Far beyond any run time; keeps the conversion to an integer defined.
constexpr double kLongestShownSeconds = 1e15;

}  // namespace

std::string format_length_m(double length_mm) {
  return fixed_decimals(length_mm / kMillimetresPerMetre, 2) + " m";
}

std::int64_t shown_length_hundredths(double length_mm) {
  // Rounding to two decimals and then llround gives an exact integer, for example 1235 for 12.35
  // m, even when the scaled double lands just below it.
  return std::llround(round_decimals(length_mm / kMillimetresPerMetre, 2) * kHundredthsPerMetre);
}

std::int64_t shown_duration_seconds(double minutes) {
  double rounded = round_half_even(minutes * kSecondsPerMinute);
  if (!(rounded > 0)) rounded = 0;  // negative, or not a number
  return static_cast<std::int64_t>(std::fmin(rounded, kLongestShownSeconds));
}

std::string format_duration_minutes(double minutes) {
  return format_duration_seconds(shown_duration_seconds(minutes));
}

std::string format_duration_seconds(std::int64_t total) {
  // A negative total prints as "0s".
  if (total < 0) total = 0;
  const std::int64_t hours = total / 3600;
  const std::int64_t whole_minutes = total % 3600 / 60;
  const std::int64_t seconds = total % 60;
  // 3661 seconds gives "1h 1m 1s", 3600 gives "1h 0m 0s" and 59 gives "59s".
  std::string text;
  if (hours != 0) text += std::to_string(hours) + "h ";
  if (whole_minutes != 0 || hours != 0) text += std::to_string(whole_minutes) + "m ";
  return text + std::to_string(seconds) + "s";
}

std::string format_position(const std::optional<PointMm>& point) {
  if (!point) return "N/A";
  return "X: " + fixed_decimals(point->x, 1) + " mm, Y: " + fixed_decimals(point->y, 1) + " mm";
}

}  // namespace analysis
