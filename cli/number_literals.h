#pragma once
// Number values of options, read the way the front-end's scripting tools read them: surrounding
// white space is ignored, a sign may lead, "_" may separate digits ("1_000"), and nothing else is
// allowed (no "0x10", no "3.0" for a whole number, no trailing text).

#include <optional>
#include <string_view>

namespace cli {

// Decimal whole number; no value when the text is not one or does not fit in long long.
std::optional<long long> parse_whole_number(std::string_view text);

// Decimal real number with optional fraction and exponent, or "inf", "infinity", "nan" in any
// letter case. Magnitudes beyond double become infinity.
std::optional<double> parse_real_number(std::string_view text);

}  // namespace cli
