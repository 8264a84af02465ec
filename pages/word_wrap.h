#pragma once
// Greedy word wrap for text drawn straight on the canvas: words are split at runs of white space
// and never broken, so a word wider than the limit stands alone on its line and runs past it.

#include <string>
#include <string_view>
#include <vector>

#include "platform/pdf/standard_font.h"

namespace pages {

// The lines, each the words joined by single spaces; no words give no lines.
std::vector<std::string> wrap_words(std::string_view text, double width_limit,
                                    pdf::StandardFont font, double font_size);

}  // namespace pages
