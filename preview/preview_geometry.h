#pragma once
// The sizes of a preview: the supersampled canvas the stitches are drawn on, its margins and
// scales, where a stitch lands on it, and the size of the final image.
//
// The canvas is drawn at 96 pixels per inch of the target width times a supersampling factor of
// 4, with neither side below 400 pixels. That leaves no upper bound: a 100 × 0.5 mm design gets an
// 80000 × 400 canvas (128 MB), a 10 × 100 mm one 1536 × 15360 (94 MB), and a hostile design
// anything at all. So the canvas is bounded, and a canvas beyond the bound is drawn at a smaller
// supersampling factor instead: every length on it (the canvas itself, the margins, the stroke
// widths and the segment lengths that choose them) is multiplied by one factor
//
//   pixel_scale = min(1, sqrt(kMaxCanvasPixels / (W · H)), kMaxCanvasSide / max(W, H)),
//
// each side cut to a whole pixel and kept at one at least. The picture keeps its proportions and
// looks as it would at full size, only with less supersampling; the final image keeps exactly the
// size the unbounded rules give, since that size depends only on the target width and the
// design. The canvas then holds at most kMaxCanvasPixels pixels (32 MB): the flat design above
// becomes 40960 × 204, still 57 times the height of its 3-pixel-high final image, and the tall one
// 915 × 9154, five times its 1800-pixel final height. Designs up to about 1:3.5 in the layouts'
// widths are not affected.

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
