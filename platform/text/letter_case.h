#pragma once
// Letter case of ASCII letters only, whatever the locale: format names, extensions and switches
// are ASCII, and the bytes of other scripts pass through unchanged.

#include <string>
#include <string_view>

namespace text {

inline std::string to_upper_ascii(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return result;
}

inline std::string to_lower_ascii(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return result;
}

}  // namespace text
