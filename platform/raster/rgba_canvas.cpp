/*
 * Keeps RGBA pixels in one byte vector, four bytes per pixel in row order. Lines and discs are
 * drawn by letting scan_stroke or scan_disc report each row's covered span, and fill_span fills it
 * from a block that block_of builds once per shape. pixel and set_pixel ignore coordinates off the
 * canvas. fill_span checks no bounds, so the Clip of the whole canvas given to the scanners is
 * what keeps its spans on the canvas.
 */
#include "platform/raster/rgba_canvas.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/raster/run_fill.h"

namespace raster {
namespace {

constexpr std::size_t kCanvasChannels = 4;

}  // namespace

RgbaCanvas::RgbaCanvas(int width, int height, Rgba background) : width_(width), height_(height) {
  // The product is taken in size_t so two large ints cannot overflow; 20000 × 20000 = 400,000,000
  // exceeds 2^28 = 268,435,456 and is refused.
  if (width < 0 || height < 0 ||
      static_cast<std::size_t>(width) * static_cast<std::size_t>(height) > kMaxPixels) {
    throw std::length_error("canvas size out of range");
  }
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  pixels_.resize(count * kCanvasChannels);
  // resize already zeroed the bytes, so a transparent black background needs no fill.
  if (background == Rgba{}) return;
  fill_run<kCanvasChannels>(pixels_.data(), pixels_.size(), block_of(background));
}

Rgba RgbaCanvas::pixel(int column, int row) const {
  if (column < 0 || row < 0 || column >= width_ || row >= height_) return {};
  // Row 2, column 3 on a canvas 10 wide starts at byte (2 · 10 + 3) · 4 = 92.
  const std::size_t at = (static_cast<std::size_t>(row) * width_ + column) * kCanvasChannels;
  return {pixels_[at], pixels_[at + 1], pixels_[at + 2], pixels_[at + 3]};
}

void RgbaCanvas::set_pixel(int column, int row, Rgba color) {
  if (column < 0 || row < 0 || column >= width_ || row >= height_) return;
  const std::size_t at = (static_cast<std::size_t>(row) * width_ + column) * kCanvasChannels;
  pixels_[at] = color.red;
  pixels_[at + 1] = color.green;
  pixels_[at + 2] = color.blue;
  pixels_[at + 3] = color.alpha;
}

void RgbaCanvas::fill_span(int row, int first, int last, const FillBlock& block) {
  // last is inclusive, so first 3 and last 5 fill three pixels, twelve bytes.
  fill_run<kCanvasChannels>(pixels_.data() + (static_cast<std::size_t>(row) * width_ + first) * kCanvasChannels,
                      static_cast<std::size_t>(last - first + 1) * kCanvasChannels, block);
}

FillBlock RgbaCanvas::block_of(Rgba color) {
  const std::uint8_t pixel[kCanvasChannels] = {color.red, color.green, color.blue, color.alpha};
  return fill_block<kCanvasChannels>(pixel);
}

void RgbaCanvas::draw_line(double x0, double y0, double x1, double y1, double width, Rgba color,
                           LineCap cap) {
  if (!all_drawable({x0, y0, x1, y1, width})) return;
  const FillBlock block = block_of(color);
  scan_stroke(x0, y0, x1, y1, width, cap, Clip{width_, 0, height_},
              [&](int row, int first, int last) { fill_span(row, first, last, block); });
}

void RgbaCanvas::draw_point(double x, double y, double diameter, Rgba color) {
  // A finite but zero or negative diameter also draws nothing.
  if (!all_drawable({x, y, diameter}) || diameter <= 0) return;
  const FillBlock block = block_of(color);
  scan_disc(x, y, diameter, Clip{width_, 0, height_},
            [&](int row, int first, int last) { fill_span(row, first, last, block); });
}

}  // namespace raster
