#include "analysis/number_text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace analysis {
namespace {

// Room for the 309 integer digits of the largest double, its sign and the decimals we use.
constexpr std::size_t kFixedTextRoom = 400;

}  // namespace

std::string fixed_decimals(double value, int places) {
  char text[kFixedTextRoom];
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, places);
  if (error != std::errc()) return std::isnan(value) ? "nan" : (value < 0 ? "-inf" : "inf");
  return std::string(text, end);
}

double round_decimals(double value, int places) {
  if (!std::isfinite(value)) return value;
  return std::strtod(fixed_decimals(value, places).c_str(), nullptr);
}

double round_half_even(double value) {
  // The default floating-point environment rounds to nearest with ties to even.
  return std::nearbyint(value);
}

}  // namespace analysis
