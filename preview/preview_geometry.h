#pragma once
// The sizes of a preview: the supersampled canvas the stitches are drawn on, its margins and
// scales, where a stitch lands on it, and the size of the final image.
//
// The final image has 180 pixels per inch of the target width and the design's proportions, with
// neither side above 1800 pixels. The canvas is the final image at 96 pixels per inch, four times
// supersampled, on each axis: 384 canvas pixels for every 180 final ones, whatever the design's
// proportions. Stroke widths are canvas pixels, so that ratio is what keeps a stroke as wide in
// the final image as it was designed to be. (Sizing the canvas from the target width alone, with
// a floor of 400 pixels per side, let a tall design that the 1800-pixel cap reduces, or a flat
// one whose short side the floor stretches, shrink by many times the supersampling: its strokes
// became thinner than a final pixel and faded away.) An ordinary design, which the cap does not
// reduce, gets exactly the canvas the target width gives: 1536 × 768 for 100 × 50 mm at 288 pt.
//
// A canvas beyond kMaxCanvasPixels or kMaxCanvasSide (only a target width far wider than a page
// gets near them) is drawn at a smaller supersampling factor instead: every length on it (the
// canvas itself, the margins, the stroke widths and the segment lengths that choose them) is
// multiplied by one factor
//
//   pixel_scale = min(1, sqrt(kMaxCanvasPixels / (W · H)), kMaxCanvasSide / max(W, H)),
//
// each side cut to a whole pixel and kept at one at least, so the picture keeps its proportions
// and the final image its size.

#include <cstddef>

#include "platform/embroidery/pattern.h"

namespace preview {

inline constexpr int kSupersampling = 4;
inline constexpr int kMaxPreviewSide = 1800;
inline constexpr std::size_t kMaxCanvasPixels = std::size_t{1} << 23;
// Also bounds the filter taps when the canvas is reduced along its long side.
inline constexpr double kMaxCanvasSide = 65536;

struct CanvasPoint {
  int x = 0;
  int y = 0;
};

class PreviewGeometry {
 public:
  // `width` is the target width in points; the bounds must have a positive extent both ways.
  // Throws std::invalid_argument for a width that is not a finite number.
  PreviewGeometry(double width, const embroidery::Bounds& bounds);

  int canvas_width() const { return canvas_width_; }
  int canvas_height() const { return canvas_height_; }
  int margin_x() const { return margin_x_; }
  int margin_y() const { return margin_y_; }
  double scale_x() const { return scale_x_; }
  double scale_y() const { return scale_y_; }
  // Canvas pixels per pixel of the unbounded canvas: 1, or less for a bounded one.
  double pixel_scale() const { return pixel_scale_; }
  int final_width() const { return final_width_; }
  int final_height() const { return final_height_; }

  // Where the stitch at (x, y) lands, in whole canvas pixels. Larger y lies lower.
  CanvasPoint to_canvas(double x, double y) const;

 private:
  double min_x_;
  double min_y_;
  int canvas_width_ = 0;
  int canvas_height_ = 0;
  int margin_x_ = 0;
  int margin_y_ = 0;
  double scale_x_ = 0;
  double scale_y_ = 0;
  double pixel_scale_ = 1;
  int final_width_ = 1;
  int final_height_ = 1;
};

}  // namespace preview
