#pragma once
// Thread names, brands and catalogue numbers come from design files and hold whatever a damaged
// file holds. Writers put them into their outputs through this filter, so that what another
// program shows as a thread's name is printable text of a sane length.

#include <cstddef>
#include <string>
#include <string_view>

namespace embroidery {

// Longer than any thread name, chart or catalogue number seen in real files.
inline constexpr std::size_t kMaxThreadTextCharacters = 64;

// `text` (UTF-8) without control characters (each becomes a space) and without malformed
// sequences, with runs of spaces made one, no spaces at either end, and at most
// kMaxThreadTextCharacters characters.
std::string printable_thread_text(std::string_view text);

}  // namespace embroidery
