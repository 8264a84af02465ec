#pragma once
// The standard fonts take text as bytes in their encoding, WinAnsiEncoding, which is CP1252.

#include <string>
#include <string_view>

namespace pdf {

inline constexpr char kUnencodable = '?';

// Converts UTF-8 to CP1252. A character CP1252 lacks, a C1 control, NUL (which libharu's C
// strings cannot carry) and every byte of malformed UTF-8 become '?'.
std::string utf8_to_cp1252(std::string_view utf8);

}  // namespace pdf
