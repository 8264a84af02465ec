#pragma once
// How a preview is drawn: outline, schematic, DST or full colour, each with its stroke widths,
// stroke alpha, blur and output colours.

#include <cstdint>

#include "preview/thread_color.h"

namespace preview {

// Standard deviation, in canvas pixels, of the blur that softens DST and full-colour previews.
inline constexpr double kBlurSigma = 0.2;

struct RenderMode {
  RenderFlags flags;
  // In pixels of the unbounded canvas (see preview_geometry.h): 1, 2 or 3 times the
  // supersampling factor.
  double base_stroke_width = 0;
  bool blur = false;
  // Every segment gets the base width (outline mode and DST files); otherwise short segments are
  // drawn thinner.
  bool fixed_widths = false;
  std::uint8_t stroke_alpha = 0;
  bool greyscale = false;
};

// The first matching mode decides the base width and the blur: outline (no colour information,
// not DST), schematic, DST, full colour. A DST file keeps fixed widths, opaque strokes, grey
// fallback colours and grey output in every mode.
RenderMode choose_render_mode(bool has_color_info, bool is_dst_format, bool schematic);

// The width of the stroke for a segment of the given length, both in pixels of the unbounded
// canvas.
double stroke_width(const RenderMode& mode, double length);

}  // namespace preview
