// PNG picture of a design: every stitch run drawn as a thread-wide line in its block's colour on
// a transparent background, one pixel per tenth of a millimetre. A design too large for that is
// scaled down so that its longer side fits kMaxImageSide; the memory a picture takes is bounded
// whatever the coordinates say.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/embroidery/codecs/codecs.h"
#include "platform/embroidery/codecs/stitch_runs.h"
#include "platform/raster/index_canvas.h"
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
// An indexed PNG holds 256 colours, one of them the background.
constexpr std::size_t kMaxPaletteSize = 256;
// Below this many stitches a second drawing thread costs more to start than it saves.
constexpr std::size_t kMinStitchesForTwoBands = 50'000;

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

// Design colours as the canvas holds them: palette indices when the design has few enough
// distinct colours for an indexed PNG (a quarter of the pixel bytes to draw and compress),
// otherwise RGBA.
struct BlockInks {
  std::vector<raster::Rgba> palette;        // entry 0 is the transparent background
  std::vector<std::uint8_t> block_indices;  // palette index of each block's colour
};

// The palette of the design's distinct colours, or nothing if there are too many for one.
std::optional<BlockInks> palette_inks(const std::vector<std::uint32_t>& block_colors) {
  BlockInks inks;
  inks.palette.push_back(raster::Rgba{});
  std::unordered_map<std::uint32_t, std::uint8_t> index_of;
  inks.block_indices.reserve(block_colors.size());
  for (const std::uint32_t color : block_colors) {
    auto found = index_of.find(color);
    if (found == index_of.end()) {
      if (inks.palette.size() == kMaxPaletteSize) return std::nullopt;
      found = index_of.emplace(color, static_cast<std::uint8_t>(inks.palette.size())).first;
      inks.palette.push_back(opaque(color));
    }
    inks.block_indices.push_back(found->second);
  }
  return inks;
}

std::vector<raster::Rgba> rgba_inks(const std::vector<std::uint32_t>& block_colors) {
  std::vector<raster::Rgba> inks;
  inks.reserve(block_colors.size());
  for (const std::uint32_t color : block_colors) inks.push_back(opaque(color));
  return inks;
}

// Draws every run in sewing order, so later runs cover earlier ones. `Ink` is what the canvas
// paints with: a palette index or an RGBA colour, one per block.
template <typename Canvas, typename Ink>
void draw_design(Canvas& canvas, const Placement& placement, const Pattern& pattern,
                 const std::vector<Ink>& block_inks) {
  // The design's records are walked in place, so a large design needs no copy of its points and
  // each drawing thread walks them on its own.
  for_each_run_segment(pattern, [&](std::size_t block, const RunPoint& from, const RunPoint& to, bool) {
    // Square caps reach half a line width past each stitch point, which covers the disc a
    // round join would add there: corners show no gap, at a fraction of the drawing cost.
    canvas.draw_line(placement.x(from.x), placement.y(from.y), placement.x(to.x), placement.y(to.y),
                     kLineWidth, block_inks[block], raster::LineCap::kSquare);
  });
}

// Draws on an indexed canvas in two bands of rows, the lower one on a second thread, when the
// design is large enough to repay starting it. Each band draws every run clipped to its rows,
// so the order in which runs cover each other is the same as drawing on one thread.
void draw_in_bands(raster::IndexCanvas& canvas, const Placement& placement, const Pattern& pattern,
                   const StitchRunOutline& outline, const std::vector<std::uint8_t>& block_indices) {
  raster::IndexBand whole = canvas.band(0, canvas.height());
  if (outline.stitches < kMinStitchesForTwoBands || std::thread::hardware_concurrency() < 2) {
    draw_design(whole, placement, pattern, block_indices);
    return;
  }
  const int middle = canvas.height() / 2;
  raster::IndexBand top = canvas.band(0, middle);
  raster::IndexBand bottom = canvas.band(middle, canvas.height());
  std::jthread helper([&] { draw_design(bottom, placement, pattern, block_indices); });
  draw_design(top, placement, pattern, block_indices);
}

}  // namespace

std::vector<std::uint8_t> write_png(const Pattern& pattern) {
  const StitchRunOutline outline = outline_stitch_runs(pattern);
  const Placement placement(outline.bounds);
  if (const std::optional<BlockInks> inks = palette_inks(outline.block_colors)) {
    raster::IndexCanvas canvas(placement.width(), placement.height());
    draw_in_bands(canvas, placement, pattern, outline, inks->block_indices);
    return raster::encode_png(canvas, inks->palette);
  }
  raster::RgbaCanvas canvas(placement.width(), placement.height());
  draw_design(canvas, placement, pattern, rgba_inks(outline.block_colors));
  return raster::encode_png(canvas);
}

}  // namespace embroidery
