#pragma once
// Widths of texts in the standard fonts, from our own AFM tables, so that layout can measure
// without a document. No kerning: PDF readers draw these fonts without it.

#include <string_view>

#include "platform/pdf/standard_font.h"

namespace pdf {

// The width in points of CP1252 bytes set in `font` at `size`.
double encoded_width(std::string_view cp1252, StandardFont font, double size);

// The width in points of a UTF-8 text, as it will be drawn (after conversion to CP1252).
double string_width(std::string_view utf8, StandardFont font, double size);

// As above with the font given by name; throws PdfError for a name that is not a standard face.
double string_width(std::string_view utf8, std::string_view font_name, double size);

// The face of that name; throws PdfError for any other name.
StandardFont require_font(std::string_view name);

}  // namespace pdf
