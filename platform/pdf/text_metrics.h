#pragma once
// Widths of texts in the standard fonts, from our own AFM tables, so that layout can measure
// without a document. No kerning: PDF readers draw these fonts without it. Characters the
// standard fonts lack are drawn in the fallback font (fallback_font.h) and measured in it.

#include <string_view>
#include <vector>

#include "platform/pdf/standard_font.h"

namespace pdf {

// The width in points of CP1252 bytes set in `font` at `size`.
double encoded_width(std::string_view cp1252, StandardFont font, double size);

// A piece of text drawn in one kind of font: a standard face, or the fallback font.
struct TextRun {
  std::string_view text;  // UTF-8
  bool fallback = false;
};

// The text cut where it changes between characters the standard fonts hold (with those no font
// holds, which show as '?') and characters only the fallback font holds. Text the standard fonts
// hold is one run, and never loads the fallback font.
std::vector<TextRun> text_runs(std::string_view utf8);

// The width in points of a UTF-8 text, as it will be drawn: CP1252 in the standard font, and
// the characters it lacks in the fallback font.
double string_width(std::string_view utf8, StandardFont font, double size);

// As above with the font given by name; throws PdfError for a name that is not a standard face.
double string_width(std::string_view utf8, std::string_view font_name, double size);

// The face of that name; throws PdfError for any other name.
StandardFont require_font(std::string_view name);

}  // namespace pdf
