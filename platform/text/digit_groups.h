#pragma once
// Whole numbers as people read them: "12,345,678", a comma every three digits.

#include <cstdint>
#include <string>

namespace text {

inline std::string with_thousands_separators(std::int64_t value) {
  const std::string digits = std::to_string(value < 0 ? -static_cast<std::uint64_t>(value)
                                                      : static_cast<std::uint64_t>(value));
  std::string text = value < 0 ? "-" : "";
  for (std::size_t index = 0; index < digits.size(); ++index) {
    if (index > 0 && (digits.size() - index) % 3 == 0) text += ',';
    text += digits[index];
  }
  return text;
}

}  // namespace text
