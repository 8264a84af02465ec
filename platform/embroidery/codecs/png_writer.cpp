// PNG picture of a design: every stitch run drawn as a thread-wide line in its block's colour on
// a transparent background, one pixel per tenth of a millimetre. A design too large for that is
// scaled down so that its longer side fits kMaxImageSide; the memory a picture takes is bounded
// whatever the coordinates say.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/stitch_runs.h"
#include "platform/raster/png_encoder.h"
#include "platform/raster/rgba_canvas.h"

namespace embroidery {
namespace {

// One model unit (0.1 mm) per pixel when the design fits.
constexpr double kPixelsPerUnit = 1.0;
// 409.6 mm at full scale, larger than the largest hoops; 64 MB of pixels at most.
constexpr int kMaxImageSide = 4096;
// Roughly a thread's width at full scale (0.3 mm).
constexpr double kLineWidth = 3;
// Whole pixels around the design so that a line along its edge fits.
constexpr int kMarginPixels = 1;
constexpr std::uint8_t kOpaque = 255;

raster::Rgba opaque(std::uint32_t color) {
  return {static_cast<std::uint8_t>(color >> 16), static_cast<std::uint8_t>(color >> 8),
          static_cast<std::uint8_t>(color), kOpaque};
}

// Maps design units to pixel coordinates: the design's top-left corner lands on the centre of
// the first pixel inside the margin.
class Placement {
 public:
  explicit Placement(const Bounds& bounds) : bounds_(bounds) {
    const double longest = std::max(bounds.width(), bounds.height());
    const double room = kMaxImageSide - 1 - 2 * kMarginPixels;
    scale_ = longest * kPixelsPerUnit > room ? room / longest : kPixelsPerUnit;
  }

  int width() const { return side(bounds_.width()); }
  int height() const { return side(bounds_.height()); }
  double x(double units) const { return (units - bounds_.min_x) * scale_ + kMarginPixels + 0.5; }
  double y(double units) const { return (units - bounds_.min_y) * scale_ + kMarginPixels + 0.5; }

 private:
  int side(double extent) const {
    const double pixels = std::ceil(extent * scale_) + 1 + 2 * kMarginPixels;
    return static_cast<int>(std::min(pixels, static_cast<double>(kMaxImageSide)));
  }

  Bounds bounds_;
  double scale_ = kPixelsPerUnit;
};

void draw_run(raster::RgbaCanvas& canvas, const Placement& placement, const StitchRuns& runs,
              const StitchRun& run) {
  const raster::Rgba color = opaque(runs.block_colors.at(run.block));
  for (std::size_t index = 0; index < run.count; ++index) {
    const RunPoint& point = runs.points[run.first + index];
    const double x = placement.x(point.x);
    const double y = placement.y(point.y);
    // Discs at the stitch points give the polyline round joins.
    canvas.draw_point(x, y, kLineWidth, color);
    if (index == 0) continue;
    const RunPoint& previous = runs.points[run.first + index - 1];
    canvas.draw_line(placement.x(previous.x), placement.y(previous.y), x, y, kLineWidth, color);
  }
}

}  // namespace

std::vector<std::uint8_t> write_png(const Pattern& pattern) {
  const StitchRuns runs = collect_stitch_runs(pattern);
  const Placement placement(runs.bounds);
  raster::RgbaCanvas canvas(placement.width(), placement.height());
  for (const StitchRun& run : runs.runs) draw_run(canvas, placement, runs, run);
  return raster::encode_png(canvas);
}

}  // namespace embroidery
