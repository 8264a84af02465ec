#pragma once
// The four standard Helvetica faces every PDF reader has built in. We never embed them and always
// use them with WinAnsiEncoding, so a text is drawn and measured as CP1252 bytes.

#include <optional>
#include <string_view>

namespace pdf {

enum class StandardFont { helvetica, helvetica_bold, helvetica_oblique, helvetica_bold_oblique };

inline constexpr int kStandardFontCount = 4;

// The PostScript name, e.g. "Helvetica-BoldOblique".
const char* font_name(StandardFont font);

// The face of that exact PostScript name, or nothing for any other name.
std::optional<StandardFont> find_font(std::string_view name);

// `font` with bold and/or italic added: Helvetica with both gives
// Helvetica-BoldOblique, and a face that already has a trait keeps it.
StandardFont font_with(StandardFont font, bool bold, bool italic);

}  // namespace pdf
