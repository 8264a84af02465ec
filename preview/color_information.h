#pragma once
// Whether a design carries enough colour information to be drawn in its own colours; a design
// without it is previewed in outline.

#include <string_view>

#include "platform/embroidery/pattern.h"

namespace preview {

// `format` is the design file's extension without its dot, in any letter case. DST files never
// carry colours; the formats of excellent_formats and good_formats always do; any other design
// does when one of its threads has a name, a brand or a catalogue number.
bool has_sufficient_color_info(const embroidery::Pattern& pattern, std::string_view format);

}  // namespace preview
