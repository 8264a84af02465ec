/*
 * Measures text from per-font glyph width tables in thousandths of an em. text_runs splits UTF-8
 * into runs drawn in a standard CP1252 face and runs only the fallback font covers, and
 * string_width sums each run with its own metrics. Pure ASCII skips decoding and run splitting.
 * require_font maps a name to a face or throws PdfError.
 */
#include "platform/pdf/text_metrics.h"

#include <algorithm>
#include <string>

#include "platform/pdf/cp1252.h"
#include "platform/pdf/fallback_font.h"
#include "platform/pdf/font_widths.h"
#include "platform/pdf/pdf_error.h"
#include "platform/text/utf8.h"

namespace pdf {
namespace {

constexpr double kWidthUnitsPerEm = 1000.0;

}  // namespace

double encoded_width(std::string_view cp1252, StandardFont font, double size) {
  const GlyphWidths& widths = glyph_widths(font);
  long units = 0;
  // The unsigned char cast keeps bytes above 0x7F from indexing negatively.
  for (const char byte : cp1252) units += widths[static_cast<unsigned char>(byte)];
  // Width units are per mille of the size: 1500 units at size 10 give 15 points.
  return static_cast<double>(units) * size / kWidthUnitsPerEm;
}

std::vector<TextRun> text_runs(std::string_view utf8) {
  std::vector<TextRun> runs;
  std::size_t start = 0;
  bool fallback = false;
  std::size_t at = 0;
  while (at < utf8.size()) {
    const text::DecodedCharacter character = text::decode_utf8_at(utf8, at);
    // Fallback applies only to a validly decoded character CP1252 lacks and the fallback font
    // covers; invalid or uncovered characters stay in standard runs. The order of the tests means
    // the fallback font is only consulted after CP1252 lacks the character.
    const bool needs_fallback = character.valid && !cp1252_holds(character.code_point) &&
                                FallbackFont::instance() != nullptr &&
                                FallbackFont::instance()->covers(character.code_point);
    // A run is cut only when the kind changes and it holds text, so the first character never
    // emits an empty run.
    if (needs_fallback != fallback && at > start) {
      runs.push_back({utf8.substr(start, at - start), fallback});
      start = at;
    }
    fallback = needs_fallback;
    at += character.length;
  }
  // Flushes the last run; empty input gives no runs.
  if (at > start) runs.push_back({utf8.substr(start, at - start), fallback});
  return runs;
}

double string_width(std::string_view utf8, StandardFont font, double size) {
  if (std::all_of(utf8.begin(), utf8.end(), [](char byte) { return (byte & 0x80) == 0; })) {
    return encoded_width(utf8_to_cp1252(utf8), font, size);
  }
  double width = 0.0;
  for (const TextRun& run : text_runs(utf8)) {
    if (!run.fallback) {
      width += encoded_width(utf8_to_cp1252(run.text), font, size);
      continue;
    }
    // Fallback advances are summed per code point in the same per-mille units.
    long units = 0;
    for (std::size_t at = 0; at < run.text.size();) {
      const text::DecodedCharacter character = text::decode_utf8_at(run.text, at);
      units += FallbackFont::instance()->advance(character.code_point);
      at += character.length;
    }
    width += static_cast<double>(units) * size / kWidthUnitsPerEm;
  }
  return width;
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
