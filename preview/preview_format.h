#pragma once
// The design file's format as the preview rules see it: its extension without the dot, compared
// without regard to letter case.

#include <string>
#include <string_view>

#include "platform/embroidery/format_table.h"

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

// The format of a design file named by `file_path`: its extension without the dot, upper-cased,
// or empty when it has none (a dot that begins the name does not count).
inline std::string preview_format(std::string_view file_path) {
  const std::string extension = embroidery::path_extension(file_path);
  return extension.empty() ? std::string() : upper_case(std::string_view(extension).substr(1));
}

}  // namespace preview
