#pragma once
// Text in PES files: single-byte strings (read as Latin-1) before version 11, UTF-16LE strings in
// thread records from version 11 on; the design model holds UTF-8.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace embroidery {

std::string latin1_to_utf8(std::span<const std::uint8_t> text);
std::string utf16le_to_utf8(std::span<const std::uint8_t> text);
// Characters beyond Latin-1, and malformed UTF-8, become '?'.
std::string utf8_to_latin1(std::string_view text);

}  // namespace embroidery
