#pragma once
// UTF-8 checks for the command line's inputs: option values and the design list arrive as bytes
// that may not be valid UTF-8, and the output protocol must stay pure ASCII whatever they hold.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/text/utf8.h"

namespace cli {

// The offset of the first byte that is not part of valid UTF-8, or no value when all is valid.
std::optional<std::size_t> first_invalid_utf8_offset(std::string_view text);

}  // namespace cli
