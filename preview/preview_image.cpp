#include "preview/preview_image.h"

#include <exception>

#include "platform/image/jpeg_encoder.h"
#include "platform/raster/flatten.h"
#include "platform/raster/gaussian_blur.h"
#include "platform/raster/greyscale.h"
#include "platform/raster/lanczos_resampler.h"
#include "platform/raster/unsharp_mask.h"
#include "preview/color_information.h"
#include "preview/color_paths.h"
#include "preview/preview_format.h"
#include "preview/preview_geometry.h"
#include "preview/render_mode.h"
#include "preview/stitch_strokes.h"
#include "preview/thread_map.h"

namespace preview {
namespace {

// The canvas is transparent white. Pixels the strokes never reach stay white after resampling
// too, so that sharpening next to a stroke pulls against white, the colour they end up as.
constexpr raster::Rgba kTransparentWhite{255, 255, 255, 0};

constexpr raster::UnsharpSettings kSharpening{1.0, 120, 2};
constexpr int kJpegQuality = 88;

// The supersampled canvas with every stitch drawn on it, softened where the mode asks for it.
raster::RgbaCanvas draw_canvas(const embroidery::Pattern& pattern, const PreviewGeometry& geometry,
                               const RenderMode& mode) {
  raster::RgbaCanvas canvas(geometry.canvas_width(), geometry.canvas_height(), kTransparentWhite);
  const ThreadMap threads = build_thread_map(pattern);
  const std::vector<ColorPath> paths = collect_color_paths(pattern, threads, mode.flags);
  draw_color_paths(canvas, pattern, paths, geometry, mode);
  if (mode.blur) raster::gaussian_blur(canvas, kBlurSigma);
  return canvas;
}

// A failed sharpening is no reason to lose the preview: the unsharpened image is kept.
void sharpen(raster::RgbaCanvas& image) {
  try {
    image = raster::unsharp_mask(image, kSharpening);
  } catch (const std::exception&) {
  }
}

// Baseline, optimised tables, every channel at full resolution; an encoder that refuses the
// sampling setting gets one more try with its own.
std::vector<std::uint8_t> encode(const raster::RgbaCanvas& image) {
  image::JpegSettings settings;
  settings.quality = kJpegQuality;
  settings.optimize_coding = true;
  settings.progressive = false;
  settings.chroma_subsampling = false;
  try {
    return image::encode_jpeg(image, settings);
  } catch (const image::JpegSettingError&) {
    settings.chroma_subsampling = true;
    return image::encode_jpeg(image, settings);
  }
}

}  // namespace

std::optional<std::vector<std::uint8_t>> render_preview_image(const embroidery::Pattern& pattern,
                                                              const PreviewRequest& request) {
  const embroidery::Bounds bounds = embroidery::pattern_bounds(pattern);
  if (!(bounds.width() > 0) || !(bounds.height() > 0)) return std::nullopt;
  const bool has_color_info = has_sufficient_color_info(pattern, request.format);
  const bool is_dst = is_dst_format(request.format);
  const PreviewGeometry geometry(request.width, bounds);
  const RenderMode mode = choose_render_mode(has_color_info, is_dst, request.schematic);
  raster::RgbaCanvas image =
      raster::resample_lanczos(draw_canvas(pattern, geometry, mode), geometry.final_width(),
                               geometry.final_height(), kTransparentWhite);
  sharpen(image);
  raster::flatten_on_white(image);
  if (mode.greyscale) raster::to_greyscale(image);
  return encode(image);
}

}  // namespace preview
