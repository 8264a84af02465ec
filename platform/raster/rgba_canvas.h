#pragma once
// An 8-bit RGBA image in memory with the few drawing operations the picture outputs and the
// preview need. Geometry follows spans.h: a shape covers the pixels whose centres lie inside it.
// Drawing replaces pixels (no blending) and clips at the edges; shapes that are not all_drawable
// draw nothing.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/raster/run_fill.h"
#include "platform/raster/spans.h"

namespace raster {

struct Rgba {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t alpha = 0;

  friend bool operator==(const Rgba&, const Rgba&) = default;
};

class RgbaCanvas {
 public:
  // Throws std::length_error for a negative size or one beyond kMaxPixels.
  RgbaCanvas(int width, int height, Rgba background = {});

  // A canvas this large (a gigabyte of pixels) is a mistake of the caller, never a picture.
  static constexpr std::size_t kMaxPixels = std::size_t{1} << 28;

  int width() const { return width_; }
  int height() const { return height_; }
  // Rows from the top, four bytes R, G, B, A per pixel.
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }
  // The bytes of one row, for operations that work on whole images row by row. The row must lie
  // on the canvas.
  std::uint8_t* row(int index) {
    return pixels_.data() + static_cast<std::size_t>(index) * stride();
  }
  const std::uint8_t* row(int index) const {
    return pixels_.data() + static_cast<std::size_t>(index) * stride();
  }
  std::size_t stride() const { return static_cast<std::size_t>(width_) * 4; }

  // The pixel's colour; transparent black outside the canvas.
  Rgba pixel(int column, int row) const;
  void set_pixel(int column, int row, Rgba color);

  // A straight stroke of the given width; see scan_stroke for the caps.
  void draw_line(double x0, double y0, double x1, double y1, double width, Rgba color,
                 LineCap cap = LineCap::kButt);
  // A filled disc of the given diameter, e.g. to round the joins of a polyline.
  void draw_point(double x, double y, double diameter, Rgba color);

 private:
  static FillBlock block_of(Rgba color);
  void fill_span(int row, int first, int last, const FillBlock& block);

  int width_;
  int height_;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace raster
