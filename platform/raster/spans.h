#pragma once
// Scan conversion shared by the canvases: a shape becomes, row by row, the run of columns whose
// pixel centres lie inside it, clipped to a window of the canvas. Pixel (column, row) covers the
// unit square from (column, row) to (column + 1, row + 1), so its centre is at
// (column + 0.5, row + 0.5).
//
// Strokes are drawn by the hundred thousand, so the per-row work is a few multiply-adds: every
// edge of a stroke is a straight line x = intercept + slope · y, set up once per stroke, and
// rounding to columns works on integers rather than calling floor and ceil.

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace raster {

// The part of a canvas that drawing may touch: columns [0, width) of rows [first_row, end_row).
// A whole canvas is {width, 0, height}; a band of rows lets two threads share one canvas.
struct Clip {
  int width = 0;
  int first_row = 0;
  int end_row = 0;
};

namespace spans_detail {

// Below this ratio of its two extents a stroke is treated as exactly horizontal or vertical:
// the edge slopes of the general case would grow without bound, and the difference is far
// below a pixel for any stroke that fits a canvas.
constexpr double kFlatRatio = 1e-9;

// The largest integer not above / the smallest not below `value`, for values already clamped
// to [-1, limit] with a whole `limit` below INT_MAX: shifted to be non-negative, truncation
// rounds down, which spares the comparisons of a general floor.
inline int floor_int(double value) {
  return static_cast<int>(value + 1) - 1;
}

inline int ceil_int(double value, int limit) {
  return limit - static_cast<int>(limit - value);
}

// Integers i with i + 0.5 within [low, high], clipped to [first, end); first > last if none.
inline void centre_range(double low, double high, int first_allowed, int end, int& first,
                         int& last) {
  const double limit = end;
  first = std::max(ceil_int(std::clamp(low - 0.5, -1.0, limit), end), first_allowed);
  last = std::min(floor_int(std::clamp(high - 0.5, -1.0, limit)), end - 1);
}

inline void column_range(double left, double right, const Clip& clip, int& first, int& last) {
  centre_range(left, right, 0, clip.width, first, last);
}

inline void row_range(double top, double bottom, const Clip& clip, int& first, int& last) {
  centre_range(top, bottom, clip.first_row, clip.end_row, first, last);
}

// One edge of a stroke as a function of the row centre y.
struct Edge {
  double intercept = 0;
  double slope = 0;

  double at(double y) const { return intercept + slope * y; }
};

}  // namespace spans_detail

// Shapes are drawn only from finite values within ±kFarthest: no canvas comes within many orders
// of magnitude of that, and beyond it the edge arithmetic of a stroke could overflow.
constexpr double kFarthest = 1e12;

inline bool all_drawable(std::initializer_list<double> values) {
  return std::all_of(values.begin(), values.end(),
                     [](double value) { return std::abs(value) <= kFarthest; });
}

// Calls fill(row, first_column, last_column) for every row in which pixels of the clip window
// have their centres in the axis-aligned box [left, right] × [top, bottom].
template <typename Fill>
void scan_box(double left, double top, double right, double bottom, const Clip& clip, Fill&& fill) {
  using namespace spans_detail;
  int first_row = 0;
  int last_row = -1;
  row_range(top, bottom, clip, first_row, last_row);
  int first = 0;
  int last = -1;
  column_range(left, right, clip, first, last);
  if (first > last) return;
  for (int row = first_row; row <= last_row; ++row) fill(row, first, last);
}

// The same for the disc of the given diameter centred on (x, y).
template <typename Fill>
void scan_disc(double x, double y, double diameter, const Clip& clip, Fill&& fill) {
  using namespace spans_detail;
  const double radius = diameter / 2;
  int first_row = 0;
  int last_row = -1;
  row_range(y - radius, y + radius, clip, first_row, last_row);
  for (int row = first_row; row <= last_row; ++row) {
    const double dy = row + 0.5 - y;
    const double half_chord = std::sqrt(std::max(radius * radius - dy * dy, 0.0));
    int first = 0;
    int last = -1;
    column_range(x - half_chord, x + half_chord, clip, first, last);
    if (first <= last) fill(row, first, last);
  }
}

// How a stroke ends: flat at its end points, or extended by half its width (so that the end
// is the side of a square centred on the end point).
enum class LineCap { kButt, kSquare };

// The same for a straight stroke of the given width from (x0, y0) to (x1, y1): the rectangle
// around the segment, extended at both ends by half the width for square caps. A stroke
// without width covers nothing, nor does one without length unless its caps are square (then it
// is the square around the point, as an SVG renderer draws it). Callers check all_drawable
// first.
template <typename Fill>
void scan_stroke(double x0, double y0, double x1, double y1, double width, LineCap cap,
                 const Clip& clip, Fill&& fill) {
  using namespace spans_detail;
  const double half = width / 2;
  if (!(width > 0)) return;
  // Most strokes of a band drawn by another thread miss this one's rows: leave them cheaply.
  // No corner reaches further from the segment than a width (half of it times √2 at most).
  if (std::max(y0, y1) + width < clip.first_row || std::min(y0, y1) - width > clip.end_row) {
    return;
  }
  if (x1 < x0) {  // the rectangle is the same either way; going right fixes the edge roles
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  const double dx = x1 - x0;
  const double dy = y1 - y0;
  const double extension = cap == LineCap::kSquare ? half : 0;
  if (dx == 0 && dy == 0 && cap == LineCap::kButt) return;
  if (std::abs(dy) <= kFlatRatio * dx || (dx == 0 && dy == 0)) {
    const double y = (y0 + y1) / 2;
    scan_box(x0 - extension, y - half, x1 + extension, y + half, clip, fill);
    return;
  }
  if (dx <= kFlatRatio * std::abs(dy)) {
    const double x = (x0 + x1) / 2;
    scan_box(x - half, std::min(y0, y1) - extension, x + half, std::max(y0, y1) + extension, clip,
             fill);
    return;
  }
  const double length = std::sqrt(dx * dx + dy * dy);
  // Square caps move the ends outwards along the segment; the edges keep their slopes. Every
  // quantity below follows from dx, dy and length alone, so they are computed side by side
  // rather than one after another.
  const double shift = extension / length;
  x0 -= dx * shift;
  y0 -= dy * shift;
  x1 += dx * shift;
  y1 += dy * shift;
  // Vertical reach of the rectangle's corners beyond the rows of its centre line.
  const double reach = half * dx / length;
  int first_row = 0;
  int last_row = -1;
  row_range(std::min(y0, y1) - reach, std::max(y0, y1) + reach, clip, first_row, last_row);
  // The ends are perpendicular to the segment (slope -dy/dx in x per y); the sides run along
  // it (slope dx/dy), half·length/|dy| to either side of the centre line.
  const double end_slope = -dy / dx;
  const double side_slope = dx / dy;
  const double side_offset = half * length / std::abs(dy);
  const Edge start{x0 - end_slope * y0, end_slope};
  const Edge end{x1 - end_slope * y1, end_slope};
  const Edge left_side{x0 - side_slope * y0 - side_offset, side_slope};
  const Edge right_side{x0 - side_slope * y0 + side_offset, side_slope};
  for (int row = first_row; row <= last_row; ++row) {
    const double y = row + 0.5;
    int first = 0;
    int last = -1;
    column_range(std::max(start.at(y), left_side.at(y)), std::min(end.at(y), right_side.at(y)),
                 clip, first, last);
    if (first <= last) fill(row, first, last);
  }
}

}  // namespace raster
