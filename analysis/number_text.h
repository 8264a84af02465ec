#pragma once
// Numbers as the spec sheets show them: fixed decimals rounded from the exact binary value of a
// double, exact ties going to the even digit (12.25 → "12.2", while 1.05, stored just above,
// gives "1.1"), and a negative value that rounds to zero keeping its sign ("-0.0").

#include <cstdint>
#include <string>

#include "platform/text/digit_groups.h"

namespace analysis {

std::string fixed_decimals(double value, int places);

// The double nearest to the value rounded to `places` decimals as above (1536 / 1024 = 1.5
// stays 1.5; 0.125 becomes 0.12).
double round_decimals(double value, int places);

// The nearest integer, exact ties to the even one.
double round_half_even(double value);

// "12,345,678": a comma every three digits.
using text::with_thousands_separators;

}  // namespace analysis
