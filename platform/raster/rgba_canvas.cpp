#include "platform/raster/rgba_canvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace raster {
namespace {

constexpr std::size_t kChannels = 4;

bool all_finite(std::initializer_list<double> values) {
  return std::all_of(values.begin(), values.end(),
                     [](double value) { return std::isfinite(value); });
}

// The rows whose centres lie within [top, bottom], clipped to the canvas.
std::pair<int, int> covered_rows(double top, double bottom, int height) {
  const double first = std::max(std::ceil(top - 0.5), 0.0);
  const double last = std::min(std::floor(bottom - 0.5), static_cast<double>(height) - 1);
  if (first > last) return {0, -1};
  return {static_cast<int>(first), static_cast<int>(last)};
}

// A half-plane a·x + b·y <= c; the stroke is the intersection of four of them.
struct HalfPlane {
  double a;
  double b;
  double c;
};

}  // namespace

RgbaCanvas::RgbaCanvas(int width, int height, Rgba background) : width_(width), height_(height) {
  if (width < 0 || height < 0 ||
      static_cast<std::size_t>(width) * static_cast<std::size_t>(height) > kMaxPixels) {
    throw std::length_error("canvas size out of range");
  }
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  pixels_.resize(count * kChannels);
  if (background == Rgba{}) return;
  for (std::size_t index = 0; index < count; ++index) {
    pixels_[index * kChannels] = background.red;
    pixels_[index * kChannels + 1] = background.green;
    pixels_[index * kChannels + 2] = background.blue;
    pixels_[index * kChannels + 3] = background.alpha;
  }
}

Rgba RgbaCanvas::pixel(int column, int row) const {
  if (column < 0 || row < 0 || column >= width_ || row >= height_) return {};
  const std::size_t at = (static_cast<std::size_t>(row) * width_ + column) * kChannels;
  return {pixels_[at], pixels_[at + 1], pixels_[at + 2], pixels_[at + 3]};
}

void RgbaCanvas::set_pixel(int column, int row, Rgba color) {
  if (column < 0 || row < 0 || column >= width_ || row >= height_) return;
  const std::size_t at = (static_cast<std::size_t>(row) * width_ + column) * kChannels;
  pixels_[at] = color.red;
  pixels_[at + 1] = color.green;
  pixels_[at + 2] = color.blue;
  pixels_[at + 3] = color.alpha;
}

// Fills the pixels of `row` whose centres lie within [left, right].
void RgbaCanvas::fill_span(int row, double left, double right, Rgba color) {
  const double first = std::max(std::ceil(left - 0.5), 0.0);
  const double last = std::min(std::floor(right - 0.5), static_cast<double>(width_) - 1);
  if (first > last) return;
  const std::size_t row_start = static_cast<std::size_t>(row) * width_;
  for (auto column = static_cast<std::size_t>(first); column <= static_cast<std::size_t>(last);
       ++column) {
    const std::size_t at = (row_start + column) * kChannels;
    pixels_[at] = color.red;
    pixels_[at + 1] = color.green;
    pixels_[at + 2] = color.blue;
    pixels_[at + 3] = color.alpha;
  }
}

void RgbaCanvas::draw_line(double x0, double y0, double x1, double y1, double width, Rgba color) {
  if (!all_finite({x0, y0, x1, y1, width}) || width <= 0) return;
  const double length = std::hypot(x1 - x0, y1 - y0);
  if (length == 0) return;  // a stroke without length has no direction and covers nothing
  const double ux = (x1 - x0) / length;
  const double uy = (y1 - y0) / length;
  const double nx = -uy;
  const double ny = ux;
  const double half = width / 2;
  const double along = x0 * ux + y0 * uy;
  const double across = x0 * nx + y0 * ny;
  const std::array<HalfPlane, 4> sides = {{
      {-ux, -uy, -along},
      {ux, uy, along + length},
      {nx, ny, across + half},
      {-nx, -ny, half - across},
  }};
  const double reach = std::abs(ny) * half;
  const auto [first_row, last_row] =
      covered_rows(std::min(y0, y1) - reach, std::max(y0, y1) + reach, height_);
  for (int row = first_row; row <= last_row; ++row) {
    const double y = row + 0.5;
    double left = -std::numeric_limits<double>::infinity();
    double right = std::numeric_limits<double>::infinity();
    bool empty = false;
    for (const HalfPlane& side : sides) {
      const double limit = side.c - side.b * y;
      if (side.a == 0) {
        empty |= limit < 0;
      } else if (side.a > 0) {
        right = std::min(right, limit / side.a);
      } else {
        left = std::max(left, limit / side.a);
      }
    }
    if (!empty) fill_span(row, left, right, color);
  }
}

void RgbaCanvas::draw_point(double x, double y, double diameter, Rgba color) {
  if (!all_finite({x, y, diameter}) || diameter <= 0) return;
  const double radius = diameter / 2;
  const auto [first_row, last_row] = covered_rows(y - radius, y + radius, height_);
  for (int row = first_row; row <= last_row; ++row) {
    const double dy = row + 0.5 - y;
    const double half_chord = std::sqrt(std::max(radius * radius - dy * dy, 0.0));
    fill_span(row, x - half_chord, x + half_chord, color);
  }
}

}  // namespace raster
