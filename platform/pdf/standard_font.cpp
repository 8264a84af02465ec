/*
 * Maps the four Helvetica faces to and from their PostScript names through one table indexed by
 * the enum's value, and adds bold or italic traits to a face.
 */
#include "platform/pdf/standard_font.h"

#include <array>

namespace pdf {
namespace {

// Ordered as the enumerators are, because font_name and find_font convert between enum value and
// index with a plain cast.
constexpr std::array<const char*, kStandardFontCount> kNames = {
    "Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"};

bool is_bold(StandardFont font) {
  return font == StandardFont::helvetica_bold || font == StandardFont::helvetica_bold_oblique;
}

bool is_italic(StandardFont font) {
  return font == StandardFont::helvetica_oblique || font == StandardFont::helvetica_bold_oblique;
}

}  // namespace

const char* font_name(StandardFont font) {
  return kNames[static_cast<std::size_t>(font)];
}

// Exact, case-sensitive comparison: "helvetica" finds nothing.
std::optional<StandardFont> find_font(std::string_view name) {
  for (std::size_t index = 0; index < kNames.size(); ++index) {
    if (name == kNames[index]) return static_cast<StandardFont>(index);
  }
  return std::nullopt;
}

// Traits only add: helvetica_oblique with bold true and italic false gives helvetica_bold_oblique,
// because italic is kept from the face itself.
StandardFont font_with(StandardFont font, bool bold, bool italic) {
  bold = bold || is_bold(font);
  italic = italic || is_italic(font);
  if (bold && italic) return StandardFont::helvetica_bold_oblique;
  if (bold) return StandardFont::helvetica_bold;
  if (italic) return StandardFont::helvetica_oblique;
  return StandardFont::helvetica;
}

}  // namespace pdf
