#include "preview/preview_geometry.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace preview {
namespace {

constexpr double kPointsPerInch = 72;
constexpr double kScreenPixelsPerInch = 96;
constexpr double kPreviewPixelsPerInch = 180;
constexpr double kMarginFraction = 0.06;
// Sizes beyond this come only from absurd coordinates; holding them here keeps every product
// below finite and every conversion to int defined.
constexpr double kHuge = 1e15;

constexpr double kFarthestPixel = 1e9;

// Within [-limit, limit]; not-a-number (from absurd coordinates) goes to the low end.
double held(double value, double limit) {
  if (!(value > -limit)) return -limit;
  return std::min(value, limit);
}

// Cut toward zero, as every size in the rules is.
double cut(double value) {
  return std::trunc(held(value, kHuge));
}

int whole_pixels(double value) {
  return static_cast<int>(held(value, kFarthestPixel));
}

}  // namespace

PreviewGeometry::PreviewGeometry(double width, const embroidery::Bounds& bounds)
    : min_x_(bounds.min_x), min_y_(bounds.min_y) {
  if (!std::isfinite(width)) throw std::invalid_argument("preview width is not a number");
  const double design_width = bounds.width();
  const double design_height = bounds.height();

  // The final image, from the target width and the design's own proportions.
  double final_width = cut(width / kPointsPerInch * kPreviewPixelsPerInch);
  double final_height = cut(final_width * design_height / design_width);
  double cap = 1.0;
  if (final_width > kMaxPreviewSide || final_height > kMaxPreviewSide) {
    cap = kMaxPreviewSide / std::max(final_width, final_height);
    final_width = cut(final_width * cap);
    final_height = cut(final_height * cap);
  }
  final_width_ = whole_pixels(std::max(1.0, final_width));
  final_height_ = whole_pixels(std::max(1.0, final_height));

  // The supersampled canvas: the target width's, reduced as the final image was.
  double canvas_width = cut(width * kScreenPixelsPerInch / kPointsPerInch * kSupersampling);
  double canvas_height = cut(canvas_width * design_height / design_width);
  if (cap < 1) {
    canvas_width = cut(canvas_width * cap);
    canvas_height = cut(canvas_height * cap);
  }
  canvas_width = std::max(1.0, canvas_width);
  canvas_height = std::max(1.0, canvas_height);

  // The bound described in the header.
  pixel_scale_ = std::min({1.0,
                           std::sqrt(static_cast<double>(kMaxCanvasPixels)) /
                               std::sqrt(canvas_width) / std::sqrt(canvas_height),
                           kMaxCanvasSide / std::max(canvas_width, canvas_height)});
  if (pixel_scale_ < 1) {
    canvas_width = std::max(1.0, cut(canvas_width * pixel_scale_));
    canvas_height = std::max(1.0, cut(canvas_height * pixel_scale_));
  }
  canvas_width_ = whole_pixels(canvas_width);
  canvas_height_ = whole_pixels(canvas_height);

  margin_x_ = whole_pixels(cut(canvas_width_ * kMarginFraction));
  margin_y_ = whole_pixels(cut(canvas_height_ * kMarginFraction));
  scale_x_ = (canvas_width_ - 2.0 * margin_x_) / design_width;
  scale_y_ = (canvas_height_ - 2.0 * margin_y_) / design_height;
}

CanvasPoint PreviewGeometry::to_canvas(double x, double y) const {
  return {whole_pixels(cut((x - min_x_) * scale_x_)) + margin_x_,
          whole_pixels(cut((y - min_y_) * scale_y_)) + margin_y_};
}

}  // namespace preview
