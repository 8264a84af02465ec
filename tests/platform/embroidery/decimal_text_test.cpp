/*
 * Tests the decimal writers. write_fixed and write_trimmed render an integer scaled by 10 to the
 * power Decimals, the first with exactly Decimals fraction digits and the second with trailing
 * fraction zeros and a bare point dropped; write_unsigned renders a uint64_t. Each writer fills a
 * buffer of kMaxDecimalChars and returns a value that marks where the text ends.
 */
#include "platform/embroidery/decimal_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <initializer_list>
#include <string>

namespace embroidery {
namespace {

// One scaled value with its expected fixed and trimmed texts.
struct DecimalCase {
  std::int64_t scaled;
  std::string fixed;
  std::string trimmed;
};

template <int Decimals>
void expect_texts(const DecimalCase& test_case) {
  SCOPED_TRACE(test_case.fixed);
  char buffer[kMaxDecimalChars];
  EXPECT_EQ(std::string(buffer, write_fixed<Decimals>(buffer, test_case.scaled)), test_case.fixed);
  EXPECT_EQ(std::string(buffer, write_trimmed<Decimals>(buffer, test_case.scaled)), test_case.trimmed);
}

TEST(DecimalText, WritesScaledIntegersExactly) {
  for (const DecimalCase& test_case : std::initializer_list<DecimalCase>{
           {0, "0.000", "0"},
           {-10200, "-10.200", "-10.2"},
           {5, "0.005", "0.005"},
           {-120, "-0.120", "-0.12"},
           {100000, "100.000", "100"},
           {999999, "999.999", "999.999"},
       }) {
    expect_texts<3>(test_case);
  }
  expect_texts<1>({-5, "-0.5", "-0.5"});
  expect_texts<2>({-99999, "-999.99", "-999.99"});
  expect_texts<0>({123456, "123456", "123456"});
  // The int64 minimum has no positive counterpart in int64, so its sign and digits must come out
  // without negating it; at the maximum with 9 decimals, 10 integer digits remain.
  expect_texts<0>({std::numeric_limits<std::int64_t>::min(), "-9223372036854775808", "-9223372036854775808"});
  expect_texts<9>({std::numeric_limits<std::int64_t>::max(), "9223372036.854775807", "9223372036.854775807"});
  // Each power of ten from 1 to 10^18 and the number before it sit on a change in digit count (9
  // and 10, 99 and 100), and 1 - 1 also covers 0.
  for (std::uint64_t power = 1; power != 0 && power <= 1'000'000'000'000'000'000ULL; power *= 10) {
    char buffer[kMaxDecimalChars];
    EXPECT_EQ(std::string(buffer, write_unsigned(buffer, power - 1)), std::to_string(power - 1));
    EXPECT_EQ(std::string(buffer, write_unsigned(buffer, power)), std::to_string(power));
  }
  char buffer[kMaxDecimalChars];
  EXPECT_EQ(std::string(buffer, write_unsigned(buffer, std::numeric_limits<std::uint64_t>::max())),
            "18446744073709551615");
  EXPECT_EQ(std::string(buffer, write_unsigned(buffer, 0)), "0");
}

}  // namespace
}  // namespace embroidery
