#pragma once
// The standard fonts take text as bytes in their encoding, WinAnsiEncoding, which is CP1252.

#include <string>
#include <string_view>

namespace pdf {

inline constexpr char kUnencodable = '?';

// Whether CP1252 holds the character (NUL, which libharu cannot carry, it does not).
bool cp1252_holds(char32_t code_point);

// Converts UTF-8 to CP1252. A character CP1252 lacks, a C1 control, NUL (which libharu's C
// strings cannot carry) and every byte of malformed UTF-8 become '?'.
std::string utf8_to_cp1252(std::string_view utf8);

}  // namespace pdf
