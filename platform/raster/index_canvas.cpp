/*
 * Draws strokes of one palette index into a canvas of one byte per pixel. The canvas owns the
 * bytes. A band holds a pointer to row 0 and a Clip of its rows, and its draw_line sends each row
 * span from scan_stroke to fill_run. The canvas's own draw_line is a band over every row.
 */
#include "platform/raster/index_canvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "platform/raster/run_fill.h"

namespace raster {
namespace {}  // namespace

void IndexBand::draw_line(double x0, double y0, double x1, double y1, double width,
                          std::uint8_t index, LineCap cap) {
  if (!all_drawable({x0, y0, x1, y1, width})) return;
  const FillBlock block = fill_block<1>(&index);
  // Rows from scan_stroke count from the top of the canvas, because pixels_ points at row 0, not
  // at the band's first row.
  const auto stride = static_cast<std::size_t>(clip_.width);
  scan_stroke(x0, y0, x1, y1, width, cap, clip_, [&](int row, int first, int last) {
    fill_run<1>(pixels_ + static_cast<std::size_t>(row) * stride + static_cast<std::size_t>(first),
                static_cast<std::size_t>(last - first + 1), block);
  });
}

IndexCanvas::IndexCanvas(int width, int height) : width_(width), height_(height) {
  if (width < 0 || height < 0 ||
      static_cast<std::size_t>(width) * static_cast<std::size_t>(height) > kMaxPixels) {
    throw std::length_error("canvas size out of range");
  }
  // resize zero-fills, which makes every pixel index 0, the background, with no separate fill.
  pixels_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
}

std::uint8_t IndexCanvas::index(int column, int row) const {
  if (column < 0 || row < 0 || column >= width_ || row >= height_) return 0;
  return pixels_[static_cast<std::size_t>(row) * width_ + column];
}

IndexBand IndexCanvas::band(int first_row, int end_row) {
  first_row = std::clamp(first_row, 0, height_);
  // Clamping end_row to at least first_row turns a reversed range into an empty band; band(5, 2)
  // on a 10-row canvas covers rows [5, 5).
  end_row = std::clamp(end_row, first_row, height_);
  return IndexBand(pixels_.data(), Clip{width_, first_row, end_row});
}

void IndexCanvas::draw_line(double x0, double y0, double x1, double y1, double width,
                            std::uint8_t index, LineCap cap) {
  band(0, height_).draw_line(x0, y0, x1, y1, width, index, cap);
}

}  // namespace raster
