#include "platform/embroidery/decimal_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace embroidery {
namespace {

struct DecimalCase {
  std::int64_t scaled;
  int decimals;
  std::string fixed;
  std::string trimmed;
};

TEST(DecimalText, WritesScaledIntegersExactly) {
  const DecimalCase cases[] = {
      {0, 3, "0.000", "0"},
      {-10200, 3, "-10.200", "-10.2"},
      {5, 3, "0.005", "0.005"},
      {-5, 1, "-0.5", "-0.5"},
      {123456, 0, "123456", "123456"},
      {100000, 3, "100.000", "100"},
      {-99999, 2, "-999.99", "-999.99"},
      {std::numeric_limits<std::int64_t>::min(), 0, "-9223372036854775808", "-9223372036854775808"},
      {std::numeric_limits<std::int64_t>::max(), 9, "9223372036.854775807", "9223372036.854775807"},
  };
  for (const DecimalCase& test_case : cases) {
    SCOPED_TRACE(test_case.fixed);
    char buffer[kMaxDecimalChars];
    EXPECT_EQ(std::string(buffer, write_fixed(buffer, test_case.scaled, test_case.decimals)), test_case.fixed);
    EXPECT_EQ(std::string(buffer, write_trimmed(buffer, test_case.scaled, test_case.decimals)),
              test_case.trimmed);
  }
  char buffer[kMaxDecimalChars];
  EXPECT_EQ(std::string(buffer, write_unsigned(buffer, std::numeric_limits<std::uint64_t>::max())),
            "18446744073709551615");
  EXPECT_EQ(std::string(buffer, write_unsigned(buffer, 0)), "0");
}

}  // namespace
}  // namespace embroidery
