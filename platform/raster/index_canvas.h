#pragma once
// An image of palette indices, one byte per pixel, for pictures drawn in a few flat colours:
// a quarter of the memory of RGBA, and a stroke's row is one run of equal bytes. Index 0 is the
// background. Geometry follows spans.h: a shape covers the pixels whose centres lie inside it;
// drawing replaces pixels and clips at the edges; shapes that are not all_drawable draw nothing.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/raster/spans.h"

namespace raster {

// Drawing confined to a band of rows of an IndexCanvas. Bands of disjoint rows touch disjoint
// bytes, so different threads may draw on one canvas through them.
class IndexBand {
 public:
  // A straight stroke of the given width; see scan_stroke for the caps.
  void draw_line(double x0, double y0, double x1, double y1, double width, std::uint8_t index,
                 LineCap cap = LineCap::kButt);

 private:
  friend class IndexCanvas;
  IndexBand(std::uint8_t* pixels, Clip clip) : pixels_(pixels), clip_(clip) {}

  std::uint8_t* pixels_;  // row 0 of the canvas
  Clip clip_;
};

class IndexCanvas {
 public:
  // Every pixel starts as index 0. Throws std::length_error for a negative size or one beyond
  // kMaxPixels.
  IndexCanvas(int width, int height);

  // A canvas this large is a mistake of the caller, never a picture.
  static constexpr std::size_t kMaxPixels = std::size_t{1} << 28;

  int width() const { return width_; }
  int height() const { return height_; }
  // Rows from the top, one index per pixel.
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }

  // The pixel's index; 0 outside the canvas.
  std::uint8_t index(int column, int row) const;

  // Rows [first_row, end_row), clipped to the canvas. The band is valid while the canvas lives.
  IndexBand band(int first_row, int end_row);

  // A straight stroke of the given width; see scan_stroke for the caps.
  void draw_line(double x0, double y0, double x1, double y1, double width, std::uint8_t index,
                 LineCap cap = LineCap::kButt);

 private:
  int width_;
  int height_;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace raster
