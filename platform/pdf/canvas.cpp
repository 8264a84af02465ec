/*
 * Draws on one libharu page and, after each group of libharu calls, calls the document's check
 * with the action being done, so a failure recorded there is reported under that action. states_
 * mirrors the PDF graphics state: it starts with one default entry, save_state pushes a copy of
 * the top and restore_state pops it, so the setters can skip settings the page already holds. Text
 * is split by text_runs: standard-font runs are converted to CP1252 and shown with a font that is
 * written lazily, and the other runs are shown in the document's fallback font. Path building
 * defers its check to stroke_path.
 */
#include "platform/pdf/canvas.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/pdf/cp1252.h"
#include "platform/pdf/hpdf_document.h"
#include "platform/pdf/pdf_error.h"
#include "platform/pdf/text_metrics.h"

namespace pdf {
namespace {

HPDF_Page as_page(void* handle) {
  return static_cast<HPDF_Page>(handle);
}

HPDF_REAL real(double value) {
  return static_cast<HPDF_REAL>(value);
}

// libharu refuses a string of more than 65,535 bytes (HPDF_LIMIT_MAX_STRING_LEN). Longer text is
// shown in pieces one after another, each starting where the one before ended, which draws the
// same glyphs at the same places.
constexpr std::size_t kLongestShownPiece = 16 * 1024;

}  // namespace

// states_(1) is the base State, which restore_state never pops; state_depth counts only the
// entries above it.
Canvas::Canvas(HpdfDocument& document, void* page, double width, double height)
    : document_(document), page_(page), width_(width), height_(height), states_(1) {}

void Canvas::check(const char* action) {
  document_.check(action);
}

void Canvas::save_state() {
  HPDF_Page_GSave(as_page(page_));
  check("saving the graphics state");
  // The new level starts as a copy of the current mirror, because GSave keeps every setting; later
  // changes touch only the copy.
  states_.push_back(state());
}

void Canvas::restore_state() {
  // Without this guard the page would get an unmatched restore and states_ would empty, leaving
  // state() with no back() to return.
  if (states_.size() == 1) throw PdfError("graphics state restored more often than saved");
  HPDF_Page_GRestore(as_page(page_));
  check("restoring the graphics state");
  // Popping brings back the mirror of the settings GRestore has just put back in the PDF, so the
  // setters' skip tests stay in step with the page.
  states_.pop_back();
}

void Canvas::translate(double dx, double dy) {
  // The identity matrix with dx and dy as its offsets is a pure translation, concatenated onto the
  // current matrix and undone only by restore_state.
  HPDF_Page_Concat(as_page(page_), 1, 0, 0, 1, real(dx), real(dy));
  check("moving the origin");
}

void Canvas::transform(double a, double b, double c, double d, double e, double f) {
  HPDF_Page_Concat(as_page(page_), real(a), real(b), real(c), real(d), real(e), real(f));
  check("transforming the coordinates");
}

void Canvas::set_font(std::string_view name, double size) {
  set_font(require_font(name), size);
}

void Canvas::set_font(StandardFont font, double size) {
  // Nothing is written to the page here; show_text writes the font before the next standard-font
  // text. An unchanged font and size keep font_written as it is.
  if (font == state().font && size == state().font_size) return;
  state().font = font;
  state().font_size = size;
  state().font_written = false;
}

void Canvas::set_fill_color(const Color& color) {
  if (color == state().fill) return;
  HPDF_Page_SetRGBFill(as_page(page_), real(color.red), real(color.green), real(color.blue));
  check("setting the fill colour");
  // The mirror is updated only after check, so a failed write leaves the recorded colour
  // unchanged.
  state().fill = color;
}

void Canvas::set_stroke_color(const Color& color) {
  if (color == state().stroke) return;
  HPDF_Page_SetRGBStroke(as_page(page_), real(color.red), real(color.green), real(color.blue));
  check("setting the stroke colour");
  state().stroke = color;
}

void Canvas::set_line_width(double width) {
  if (width == state().line_width) return;
  HPDF_Page_SetLineWidth(as_page(page_), real(width));
  check("setting the line width");
  state().line_width = width;
}

void Canvas::draw_string(double x, double y, std::string_view text) {
  const std::vector<TextRun> runs = text_runs(text);
  // Each run starts where the one before ended: for the runs "ab" and a fallback character, the
  // second starts at x + string_width("ab").
  for (std::size_t index = 0; index < runs.size(); ++index) {
    if (runs[index].fallback) {
      show_fallback_text(x, y, runs[index].text);
    } else {
      show_text(x, y, utf8_to_cp1252(runs[index].text));
    }
    // The last run's width is not needed, so it is not measured.
    if (index + 1 < runs.size()) x += string_width(runs[index].text);
  }
}

void Canvas::draw_centred_string(double x, double y, std::string_view text) {
  // Text 40 pt wide centred at x = 100 starts at 80.
  draw_string(x - string_width(text) / 2, y, text);
}

double Canvas::string_width(std::string_view text) const {
  // Qualified with pdf:: so that the call reaches the free function and not this member.
  return pdf::string_width(text, state().font, state().font_size);
}

void Canvas::show_text(double x, double y, std::string_view cp1252) {
  // Empty text emits no BT/ET pair and leaves the font unwritten.
  if (cp1252.empty()) return;
  HPDF_Page_BeginText(as_page(page_));
  // The font is part of the graphics state and outlives BT/ET, so it is written only when it
  // changes.
  if (!state().font_written) {
    HPDF_Page_SetFontAndSize(as_page(page_), document_.font(state().font), real(state().font_size));
    state().font_written = true;
  }
  HPDF_Page_MoveTextPos(as_page(page_), real(x), real(y));
  // Text of 40,000 bytes goes out as pieces of 16,384, 16,384 and 7,232 bytes.
  for (std::size_t start = 0; start < cp1252.size(); start += kLongestShownPiece) {
    // libharu takes C strings; the conversion to CP1252 never leaves a NUL inside.
    const std::string piece(cp1252.substr(start, kLongestShownPiece));
    HPDF_Page_ShowText(as_page(page_), piece.c_str());
  }
  HPDF_Page_EndText(as_page(page_));
  // A single check after EndText covers every call since the last one.
  check("drawing text");
}

void Canvas::show_fallback_text(double x, double y, std::string_view utf8) {
  HPDF_Font font = document_.fallback_font(utf8);
  if (font == nullptr) return;  // the document is drawn again once it holds the characters
  // Copied so that ShowText gets a NUL-terminated string; fallback text is shown as one piece,
  // without splitting.
  const std::string text(utf8);
  HPDF_Page_BeginText(as_page(page_));
  HPDF_Page_SetFontAndSize(as_page(page_), font, real(state().font_size));
  // The PDF state now holds the fallback font, so the standard one is set again when needed.
  state().font_written = false;
  HPDF_Page_MoveTextPos(as_page(page_), real(x), real(y));
  HPDF_Page_ShowText(as_page(page_), text.c_str());
  HPDF_Page_EndText(as_page(page_));
  check("drawing text");
}

void Canvas::draw_image(const ImageReader& image, double x, double y, double width, double height) {
  // The smaller ratio makes both sides fit: an image of 200 by 100 in a box of 100 by 100 gives a
  // scale of 0.5, is drawn 100 by 50 and is placed 25 above y.
  const double scale = std::min(width / image.width(), height / image.height());
  // The negated test also rejects NaN, as from 0 / 0, besides zero and negative scales.
  if (!(scale > 0)) return;
  const double drawn_width = image.width() * scale;
  const double drawn_height = image.height() * scale;
  HPDF_Image loaded = document_.image(image.source());
  HPDF_Page_DrawImage(as_page(page_), loaded, real(x + (width - drawn_width) / 2),
                      real(y + (height - drawn_height) / 2), real(drawn_width), real(drawn_height));
  check("drawing an image");
}

void Canvas::stroke_rect(double x, double y, double width, double height) {
  HPDF_Page_Rectangle(as_page(page_), real(x), real(y), real(width), real(height));
  HPDF_Page_Stroke(as_page(page_));
  check("stroking a rectangle");
}

void Canvas::fill_rect(double x, double y, double width, double height) {
  HPDF_Page_Rectangle(as_page(page_), real(x), real(y), real(width), real(height));
  HPDF_Page_Fill(as_page(page_));
  check("filling a rectangle");
}

void Canvas::draw_line(double x1, double y1, double x2, double y2) {
  HPDF_Page_MoveTo(as_page(page_), real(x1), real(y1));
  HPDF_Page_LineTo(as_page(page_), real(x2), real(y2));
  HPDF_Page_Stroke(as_page(page_));
  check("drawing a line");
}

void Canvas::stroke_circle(double x, double y, double radius) {
  HPDF_Page_Circle(as_page(page_), real(x), real(y), real(radius));
  HPDF_Page_Stroke(as_page(page_));
  check("stroking a circle");
}

// A failure while the path is built stays recorded in the document; stroke_path reports it.
void Canvas::move_to(double x, double y) {
  // No check here; the existing comment above names where a failure surfaces.
  HPDF_Page_MoveTo(as_page(page_), real(x), real(y));
}

void Canvas::line_to(double x, double y) {
  HPDF_Page_LineTo(as_page(page_), real(x), real(y));
}

void Canvas::stroke_path() {
  // Strokes every move_to and line_to segment since the last paint.
  HPDF_Page_Stroke(as_page(page_));
  check("stroking a path");
}

}  // namespace pdf
