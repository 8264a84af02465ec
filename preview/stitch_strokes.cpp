/*
 * Draws each colour path's runs in order, turning each pair of consecutive stitches into one
 * canvas line. The stitches are placed through PreviewGeometry, and each line's width comes from
 * stroke_width. The geometry's pixel_scale is divided out before the width is chosen and
 * multiplied back afterwards. This lets the length thresholds see the same numbers whatever bound
 * the canvas was given.
 */
#include "preview/stitch_strokes.h"

#include <cmath>

namespace preview {
namespace {

void draw_run(raster::RgbaCanvas& canvas, const embroidery::StitchList& stitches,
              const StitchRun& run, raster::Rgba color, const PreviewGeometry& geometry,
              const RenderMode& mode) {
  const double pixel_scale = geometry.pixel_scale();
  CanvasPoint from = geometry.to_canvas(stitches[run.first].x, stitches[run.first].y);
  // run.end is one past the last stitch, and each segment starts where the previous one ended,
  // carried in `from`.
  for (std::size_t at = run.first + 1; at < run.end; ++at) {
    const CanvasPoint to = geometry.to_canvas(stitches[at].x, stitches[at].y);
    const double dx = static_cast<double>(to.x) - from.x;
    const double dy = static_cast<double>(to.y) - from.y;
    // Widths follow the segment's length on the unbounded canvas, and shrink with the canvas.
    const double length = std::sqrt(dx * dx + dy * dy) / pixel_scale;
    const double width = stroke_width(mode, length) * pixel_scale;
    canvas.draw_line(from.x, from.y, to.x, to.y, width, color, raster::LineCap::kButt);
    from = to;
  }
}

}  // namespace

void draw_color_paths(raster::RgbaCanvas& canvas, const embroidery::Pattern& pattern,
                      const std::vector<ColorPath>& paths, const PreviewGeometry& geometry,
                      const RenderMode& mode) {
  for (const ColorPath& path : paths) {
    const raster::Rgba color{path.color.red, path.color.green, path.color.blue, mode.stroke_alpha};
    for (const StitchRun& run : path.runs) {
      // A run of fewer than two stitches has no pair to join, so skipping it also keeps draw_run
      // from reading its first stitch.
      if (run.size() < 2) continue;
      draw_run(canvas, pattern.stitches, run, color, geometry, mode);
    }
  }
}

}  // namespace preview
