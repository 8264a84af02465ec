#include "platform/pdf/text_metrics.h"

#include <string>

#include "platform/pdf/cp1252.h"
#include "platform/pdf/font_widths.h"
#include "platform/pdf/pdf_error.h"

namespace pdf {
namespace {

constexpr double kUnitsPerEm = 1000.0;

}  // namespace

double encoded_width(std::string_view cp1252, StandardFont font, double size) {
  const GlyphWidths& widths = glyph_widths(font);
  long units = 0;
  for (const char byte : cp1252) units += widths[static_cast<unsigned char>(byte)];
  return static_cast<double>(units) * size / kUnitsPerEm;
}

double string_width(std::string_view utf8, StandardFont font, double size) {
  return encoded_width(utf8_to_cp1252(utf8), font, size);
}

double string_width(std::string_view utf8, std::string_view font_name, double size) {
  return string_width(utf8, require_font(font_name), size);
}

StandardFont require_font(std::string_view name) {
  const std::optional<StandardFont> font = find_font(name);
  if (!font) throw PdfError("unknown font \"" + std::string(name) + "\"");
  return *font;
}

}  // namespace pdf
