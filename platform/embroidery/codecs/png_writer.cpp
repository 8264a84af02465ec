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
#include "platform/embroidery/codecs/fallback_colors.h"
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

// What the picture draws is what collect_stitch_runs (stitch_runs.h) describes: stitch runs,
// broken by every other record and by coordinates that are not finite, ending at the first
// END. The picture walks the records in place instead of collecting the runs: a large design
// then needs no copy of its points, and each drawing thread walks them on its own.

// As large as collect_stitch_runs lets a coordinate be, so that the extents agree.
constexpr double kLargestCoordinate = 1.0e9;

double clamp_coordinate(double value) {
  return std::clamp(value, -kLargestCoordinate, kLargestCoordinate);
}

// What drawing needs to know first: the extent of the records up to the first END, the colour
// of every block and how many stitches there are.
struct Outline {
  Bounds bounds;
  std::vector<std::uint32_t> block_colors;  // 0xRRGGBB; fallback colours for blocks without one
  std::size_t stitches = 0;
};

std::uint32_t block_color(const Pattern& pattern, std::size_t block) {
  if (block < pattern.threadlist.size() && pattern.threadlist[block].color) {
    return *pattern.threadlist[block].color & 0xFFFFFF;
  }
  return fallback_thread_color(block);
}

Outline outline_of(const Pattern& pattern) {
  Outline outline;
  bool has_bounds = false;
  std::size_t blocks = 1;
  for (std::size_t index = 0; index < pattern.stitches.size(); ++index) {
    const Stitch& stitch = pattern.stitches[index];
    if (!std::isfinite(stitch.x) || !std::isfinite(stitch.y)) continue;
    const double x = clamp_coordinate(stitch.x);
    const double y = clamp_coordinate(stitch.y);
    Bounds& bounds = outline.bounds;
    bounds = has_bounds ? Bounds{std::min(bounds.min_x, x), std::min(bounds.min_y, y),
                                 std::max(bounds.max_x, x), std::max(bounds.max_y, y)}
                        : Bounds{x, y, x, y};
    has_bounds = true;
    if (stitch.command == STITCH) ++outline.stitches;
    if (stitch.command == END) break;
    // A change closes its block; one as the very first record opens no empty block.
    if (is_change_command(stitch.command) && index > 0) ++blocks;
  }
  outline.block_colors.reserve(blocks);
  for (std::size_t block = 0; block < blocks; ++block) {
    outline.block_colors.push_back(block_color(pattern, block));
  }
  return outline;
}

// Calls segment(block, x0, y0, x1, y1) for every two consecutive stitches of a run, in sewing
// order, with design coordinates.
template <typename Segment>
void for_each_segment(const Pattern& pattern, Segment&& segment) {
  std::size_t block = 0;
  bool in_run = false;
  double previous_x = 0;
  double previous_y = 0;
  for (std::size_t index = 0; index < pattern.stitches.size(); ++index) {
    const Stitch& stitch = pattern.stitches[index];
    if (!std::isfinite(stitch.x) || !std::isfinite(stitch.y)) {
      in_run = false;
      continue;
    }
    if (stitch.command == STITCH) {
      const double x = clamp_coordinate(stitch.x);
      const double y = clamp_coordinate(stitch.y);
      if (in_run) segment(block, previous_x, previous_y, x, y);
      previous_x = x;
      previous_y = y;
      in_run = true;
      continue;
    }
    in_run = false;
    if (stitch.command == END) break;
    if (is_change_command(stitch.command) && index > 0) ++block;
  }
}

// Draws every run in sewing order, so later runs cover earlier ones. `Ink` is what the canvas
// paints with: a palette index or an RGBA colour, one per block.
template <typename Canvas, typename Ink>
void draw_design(Canvas& canvas, const Placement& placement, const Pattern& pattern,
                 const std::vector<Ink>& block_inks) {
  for_each_segment(pattern, [&](std::size_t block, double x0, double y0, double x1, double y1) {
    // Square caps reach half a line width past each stitch point, which covers the disc a
    // round join would add there: corners show no gap, at a fraction of the drawing cost.
    canvas.draw_line(placement.x(x0), placement.y(y0), placement.x(x1), placement.y(y1), kLineWidth,
                     block_inks[block], raster::LineCap::kSquare);
  });
}

// Draws on an indexed canvas in two bands of rows, the lower one on a second thread, when the
// design is large enough to repay starting it. Each band draws every run clipped to its rows,
// so the order in which runs cover each other is the same as drawing on one thread.
void draw_in_bands(raster::IndexCanvas& canvas, const Placement& placement, const Pattern& pattern,
                   const Outline& outline, const std::vector<std::uint8_t>& block_indices) {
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
  const Outline outline = outline_of(pattern);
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
