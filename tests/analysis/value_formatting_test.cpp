/*
 * Tests the text formatting used on spec pages: fixed-decimal rounding of the exact binary value
 * with exact ties going to the even digit, thousands separators, metres from millimetres,
 * durations from minutes, positions, and the hoop recommendation drawn from kHoopLibrary. The
 * length and position cases show the same binary-value rounding as fixed_decimals, so its edge
 * cases carry through to them.
 */
#include "analysis/value_formatting.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "analysis/hoop.h"
#include "analysis/number_text.h"

namespace {

using analysis::PointMm;

TEST(FixedDecimals, RoundsTheExactBinaryValueWithExactTiesToEven) {
  struct Case {
    double value;
    int places;
    const char* expected;
  };
  const Case cases[] = {
      {12.25, 1, "12.2"},  // an exact tie goes to the even digit
      {1.05, 1, "1.1"},    // stored just above 1.05
      {0.125, 2, "0.12"},  // exact tie
      {0.375, 2, "0.38"},  // exact tie, even digit above
      {2.5, 0, "2"},      {3.5, 0, "4"},    {-0.04, 1, "-0.0"},
      {-3.35, 1, "-3.4"}, {0.0, 2, "0.00"}, {1e20, 1, "100000000000000000000.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(analysis::fixed_decimals(c.value, c.places), c.expected);
  }
}

TEST(FixedDecimals, RoundDecimalsGivesTheNearestDoubleOfTheRoundedText) {
  EXPECT_EQ(analysis::round_decimals(1536.0 / 1024, 2), 1.5);
  // 0.125 is an exact tie and goes to 0.12, and the double returned is the one nearest to 0.12.
  EXPECT_EQ(analysis::round_decimals(128.0 / 1024, 2), 0.12);
  EXPECT_EQ(analysis::round_decimals(2.675, 2), 2.67);  // stored just below the tie
}

TEST(ThousandsSeparators, EveryThreeDigitsFromTheRight) {
  EXPECT_EQ(analysis::with_thousands_separators(0), "0");
  EXPECT_EQ(analysis::with_thousands_separators(999), "999");
  EXPECT_EQ(analysis::with_thousands_separators(1200), "1,200");
  EXPECT_EQ(analysis::with_thousands_separators(12345678), "12,345,678");
  // The minus sign stays outside the grouping: -1234 gives "-1,234", not "-,1,234".
  EXPECT_EQ(analysis::with_thousands_separators(-1234), "-1,234");
}

TEST(FormatLength, MetresWithTwoDecimalsFromMillimetres) {
  // As doubles, 0.005 and 0.025 m lie just above their ties and 0.015 just below, giving 0.01,
  // 0.03 and 0.01 m.
  const std::pair<double, const char*> cases[] = {
      {12345.0, "12.35 m"}, {4.0, "0.00 m"},  {0.0, "0.00 m"},
      {5.0, "0.01 m"},      {15.0, "0.01 m"}, {25.0, "0.03 m"},
  };
  for (const auto& [millimetres, expected] : cases) {
    SCOPED_TRACE(millimetres);
    EXPECT_EQ(analysis::format_length_m(millimetres), expected);
  }
}

TEST(FormatDuration, HoursMinutesSecondsFromRoundedSeconds) {
  // Minutes become rounded seconds first: 61.0125 min is 3660.75 s, which becomes 3661 s, or 1h 1m
  // 1s. 8.57 min is 514.2 s, which becomes 8m 34s. 59.999 min rounds up to a full hour. Negative
  // and NaN inputs show as 0s.
  const std::pair<double, const char*> cases[] = {
      {0.0, "0s"},        {0.5, "30s"},          {1.5, "1m 30s"},
      {60.0, "1h 0m 0s"}, {61.0125, "1h 1m 1s"}, {8.57, "8m 34s"},
      {2.5 / 60, "2s"},  // 2.5 s: exact tie to even
      {3.5 / 60, "4s"},   {0.24 / 60, "0s"},     {59.999, "1h 0m 0s"},
      {-3.0, "0s"},       {10.0, "10m 0s"},      {std::numeric_limits<double>::quiet_NaN(), "0s"},
  };
  for (const auto& [minutes, expected] : cases) {
    SCOPED_TRACE(minutes);
    EXPECT_EQ(analysis::format_duration_minutes(minutes), expected);
  }
}

TEST(FormatPosition, OneDecimalMillimetresOrNotAvailable) {
  EXPECT_EQ(analysis::format_position(std::nullopt), "N/A");
  EXPECT_EQ(analysis::format_position(PointMm{0, 0}), "X: 0.0 mm, Y: 0.0 mm");
  // A value that rounds to zero keeps its sign, so -0.04 shows as -0.0.
  EXPECT_EQ(analysis::format_position(PointMm{-0.04, 0.05}), "X: -0.0 mm, Y: 0.1 mm");
  EXPECT_EQ(analysis::format_position(PointMm{12.25, -3.35}), "X: 12.2 mm, Y: -3.4 mm");
}

TEST(RecommendHoop, SmallestFittingHoopSquareForSquareishDesigns) {
  // Builds the expected text from a library row, counting rows from 1, with its usable size in
  // whole millimetres.
  auto row = [](int number) {
    const analysis::Hoop& hoop = analysis::kHoopLibrary[number - 1];
    return std::string(hoop.name) + " (usable " + analysis::fixed_decimals(hoop.width, 0) + " x " +
           analysis::fixed_decimals(hoop.height, 0) + " mm)";
  };
  struct Case {
    double width;
    double height;
    int expected_row;  // 0: no hoop fits
  };
  const Case cases[] = {
      {0, 0, 1},     {95, 95, 1},    {95.1, 95, 5},  // rows 2 and 3 fit but are oblong
      {112, 118, 5}, {112, 150, 2},  {150, 112, 2},  // turned
      {180, 250, 9}, {355, 355, 10}, {355.1, 100, 0}, {94, 104, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    // Width and height are tried in both orientations, so 112 x 150 and 150 x 112 both pick row 2.
    const auto hoop = analysis::recommend_hoop(c.width, c.height);
    if (c.expected_row == 0) {
      EXPECT_FALSE(hoop.has_value());
    } else {
      EXPECT_EQ(hoop, row(c.expected_row));
    }
  }
  // The full text for the 200 x 200 hoop, as the row lambda would build it.
  EXPECT_EQ(analysis::recommend_hoop(195, 195),
            std::string("200 x 200 mm (8\" x 8\") (usable 200 x 200 mm)"));
}

}  // namespace
