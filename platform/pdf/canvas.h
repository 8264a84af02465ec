#pragma once
// Drawing on one page: points, origin at the bottom-left corner, y up. Text is UTF-8 and is
// drawn in the standard fonts, save for the characters they lack, which are drawn in the fallback
// font in the same size (fallback_font.h); the default font is Helvetica 12, the default fill (also
// the text colour) and stroke black, the default line width 1 pt.
//
// save_state/restore_state bracket the PDF graphics state (font, colours, line width and the
// translation), so whatever happens between them does not leak out.

#include <string_view>
#include <vector>

#include "platform/pdf/color.h"
#include "platform/pdf/image_reader.h"
#include "platform/pdf/standard_font.h"

namespace pdf {

class HpdfDocument;

class Canvas {
 public:
  // `page` is the libharu page handle (HPDF_Page), kept opaque here so that only the adapter
  // compiles against libharu's header.
  Canvas(HpdfDocument& document, void* page, double width, double height);

  double page_width() const { return width_; }
  double page_height() const { return height_; }

  void save_state();
  void restore_state();
  // How many saved states are open.
  std::size_t state_depth() const { return states_.size() - 1; }
  // Moves the origin; what is drawn afterwards (until the state is restored) is shifted.
  void translate(double dx, double dy);
  // Maps what is drawn afterwards (until the state is restored) by x' = a x + c y + e,
  // y' = b x + d y + f; line widths are scaled with it.
  void transform(double a, double b, double c, double d, double e, double f);

  // Throws PdfError for a name that is not a standard Helvetica face.
  void set_font(std::string_view name, double size);
  void set_font(StandardFont font, double size);
  StandardFont font() const { return state().font; }
  double font_size() const { return state().font_size; }

  void set_fill_color(const Color& color);
  void set_stroke_color(const Color& color);
  void set_line_width(double width);

  // The left end of the text's baseline at (x, y).
  void draw_string(double x, double y, std::string_view text);
  // As draw_string, for text already in CP1252 (as measured by layout).
  void draw_encoded_string(double x, double y, std::string_view cp1252) { show_text(x, y, cp1252); }
  // The middle of the text's baseline at (x, y).
  void draw_centred_string(double x, double y, std::string_view text);
  // The width of the text in the current font and size.
  double string_width(std::string_view text) const;

  // Scales the image to fit the box with its aspect ratio kept and centres it there; a PNG's
  // transparency comes with it as a soft mask. A box without area draws nothing.
  void draw_image(const ImageReader& image, double x, double y, double width, double height);

  void stroke_rect(double x, double y, double width, double height);
  void fill_rect(double x, double y, double width, double height);
  void draw_line(double x1, double y1, double x2, double y2);
  void stroke_circle(double x, double y, double radius);
  // A path of open lines stroked at once, for drawings of many segments: move_to starts a line,
  // line_to extends it, stroke_path strokes every line since the last stroke.
  void move_to(double x, double y);
  void line_to(double x, double y);
  void stroke_path();

 private:
  // What we know the PDF graphics state holds, so that unchanged settings are not written again.
  struct State {
    StandardFont font = StandardFont::helvetica;
    double font_size = 12.0;
    bool font_written = false;  // whether the PDF state already holds font and font_size
    Color fill = kBlack;
    Color stroke = kBlack;
    double line_width = 1.0;
  };

  State& state() { return states_.back(); }
  const State& state() const { return states_.back(); }
  void show_text(double x, double y, std::string_view cp1252);
  void show_fallback_text(double x, double y, std::string_view utf8);
  void check(const char* action);

  HpdfDocument& document_;
  void* page_;  // HPDF_Page
  double width_;
  double height_;
  std::vector<State> states_;
};

}  // namespace pdf
