#pragma once
// The design file's format as the preview rules see it: its extension without the dot, compared
// without regard to letter case.

#include <string>
#include <string_view>

namespace preview {

inline constexpr std::string_view kDstFormat = "DST";

inline std::string upper_case(std::string_view text) {
  std::string upper(text);
  for (char& letter : upper) {
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  }
  return upper;
}

inline bool is_dst_format(std::string_view format) {
  return upper_case(format) == kDstFormat;
}

}  // namespace preview
