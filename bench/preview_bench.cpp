// Renders stitch previews of synthetic designs in the landscape layout and prints, per design,
// the best time of a few runs and the memory one preview needs (peak resident memory during the
// render above what the process held before it), then the time of each stage for the first one.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "platform/image/jpeg_encoder.h"
#include "platform/raster/flatten.h"
#include "platform/raster/gaussian_blur.h"
#include "platform/raster/lanczos_resampler.h"
#include "platform/raster/unsharp_mask.h"
#include "preview/color_information.h"
#include "preview/color_paths.h"
#include "preview/preview_geometry.h"
#include "preview/preview_image.h"
#include "preview/render_mode.h"
#include "preview/stitch_strokes.h"

namespace {

using embroidery::Pattern;

constexpr double kLandscapeWidth = 288;

// A fill design: each colour covers a rectangle of the field with rows 0.4 mm apart, sewn in
// 2.5 mm stitches alternately left and right, over and over until its share of the stitches is
// used; a trim, a jump and a colour change between colours. Dense designs overlap this way.
Pattern fill_design(std::size_t stitches, double width, double height, int colours) {
  Pattern pattern;
  pattern.stitches.reserve(stitches + 4 * colours + 2);
  for (int colour = 0; colour < colours; ++colour) {
    pattern.threadlist.push_back({static_cast<std::uint32_t>((0x3A71C5 * (colour + 1)) & 0xFFFFFF),
                                  "Colour " + std::to_string(colour), std::to_string(1000 + colour),
                                  "Bench"});
  }
  const std::size_t per_colour = stitches / colours;
  for (int colour = 0; colour < colours; ++colour) {
    const double left = width * 0.35 * ((colour * 37) % 10) / 10;
    const double top = height * 0.35 * ((colour * 53) % 10) / 10;
    const double right = left + width * 0.65;
    const double bottom = top + height * 0.65;
    if (colour > 0) {
      pattern.add(pattern.stitches.back().x, pattern.stitches.back().y, embroidery::TRIM);
      pattern.add(left, top, embroidery::COLOR_CHANGE);
    }
    pattern.add(left, top, embroidery::JUMP);
    double y = top;
    bool rightwards = true;
    std::size_t sewn = 0;
    while (sewn < per_colour) {
      for (double x = rightwards ? left : right; sewn < per_colour && x >= left && x <= right;
           x += rightwards ? 25 : -25) {
        pattern.add(x, y + std::fmod(x, 7.0) * 0.3);
        ++sewn;
      }
      rightwards = !rightwards;
      y += 4;
      if (y > bottom) y = top + 2 * std::fmod(y, 2.0) + 1;
    }
  }
  pattern.end();
  return pattern;
}

// A satin line 0.5 mm high along 100 mm: zigzag stitches from edge to edge.
Pattern flat_design(std::size_t stitches) {
  Pattern pattern;
  pattern.threadlist.push_back({0x204080, "Navy", "1001", "Bench"});
  for (std::size_t stitch = 0; stitch < stitches; ++stitch) {
    pattern.add(1000.0 * stitch / (stitches - 1), stitch % 2 ? 5.0 : 0.0);
  }
  pattern.end();
  return pattern;
}

long status_kilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  }
  return -1;
}

// Resets the peak resident memory to the current one, so that the next read of the peak belongs
// to what ran after it.
void reset_peak_memory() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

// Processor time of this thread: on a machine shared with other work, wall time mostly measures
// the neighbours.
double thread_milliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

template <typename Work>
double best_milliseconds(int runs, Work&& work) {
  double best = 1e18;
  for (int run = 0; run < runs; ++run) {
    const double start = thread_milliseconds();
    work();
    best = std::min(best, thread_milliseconds() - start);
  }
  return best;
}

void measure(const char* name, const Pattern& pattern, int runs) {
  const preview::PreviewRequest request{"PES", kLandscapeWidth, false};
  const preview::PreviewGeometry geometry(kLandscapeWidth, embroidery::pattern_bounds(pattern));
  reset_peak_memory();
  const long before = status_kilobytes("VmRSS:");
  std::size_t bytes = 0;
  const double milliseconds = best_milliseconds(
      runs, [&] { bytes = preview::render_preview_image(pattern, request).value().size(); });
  const long peak = status_kilobytes("VmHWM:");
  std::printf(
      "%-34s %9zu stitches  canvas %5d x %-5d -> %4d x %-4d  %8.1f ms  %6.1f MB  (%zu bytes)\n",
      name, pattern.stitches.size(), geometry.canvas_width(), geometry.canvas_height(),
      geometry.final_width(), geometry.final_height(), milliseconds, (peak - before) / 1024.0,
      bytes);
}

// The same work as render_preview_image, stage by stage.
void stages(const Pattern& pattern, int runs) {
  const preview::PreviewGeometry geometry(kLandscapeWidth, embroidery::pattern_bounds(pattern));
  const preview::RenderMode mode = preview::choose_render_mode(true, false, false);
  const preview::ThreadMap threads = preview::build_thread_map(pattern);
  std::vector<preview::ColorPath> paths;
  const double collect = best_milliseconds(
      runs, [&] { paths = preview::collect_color_paths(pattern, threads, mode.flags); });
  raster::RgbaCanvas canvas(1, 1);
  const double create = best_milliseconds(runs, [&] {
    canvas =
        raster::RgbaCanvas(geometry.canvas_width(), geometry.canvas_height(), {255, 255, 255, 0});
  });
  const double draw = best_milliseconds(
      runs, [&] { preview::draw_color_paths(canvas, pattern, paths, geometry, mode); });
  const raster::RgbaCanvas drawn = canvas;
  const double blur = best_milliseconds(runs,
                                        [&] {
                                          canvas = drawn;
                                          raster::gaussian_blur(canvas, preview::kBlurSigma);
                                        }) -
                      best_milliseconds(runs, [&] { canvas = drawn; });
  raster::RgbaCanvas image(1, 1);
  const double resample = best_milliseconds(runs, [&] {
    image = raster::resample_lanczos(canvas, geometry.final_width(), geometry.final_height(),
                                     {255, 255, 255, 0});
  });
  raster::RgbaCanvas sharpened(1, 1);
  const double sharpen = best_milliseconds(runs, [&] {
    sharpened = raster::unsharp_mask(image, {1.0, 120, 2});
  });
  const double flatten = best_milliseconds(runs, [&] {
    image = sharpened;
    raster::flatten_on_white(image);
  });
  const double encode = best_milliseconds(runs, [&] {
    image::encode_jpeg(image, {88, true, false, false});
  });
  std::printf(
      "  stages (ms): colour paths %.2f, canvas %.2f, strokes %.2f, blur %.2f, Lanczos %.2f, "
      "unsharp %.2f, flatten %.2f, JPEG %.2f\n",
      collect, create, draw, blur, resample, sharpen, flatten, encode);
}

}  // namespace

int main() {
  const Pattern typical = fill_design(50'000, 1000, 500, 8);
  const Pattern million = fill_design(1'000'000, 1000, 500, 12);
  const Pattern flat = flat_design(50'000);
  const Pattern tall = fill_design(50'000, 100, 1000, 8);
  std::printf(
      "stitch previews, landscape layout (288 pt): best processor time of several runs on one "
      "thread\n");
  measure("100 x 50 mm, 50,000 stitches", typical, 7);
  stages(typical, 7);
  measure("100 x 50 mm, 1,000,000 stitches", million, 3);
  stages(million, 2);
  measure("100 x 0.5 mm, 50,000 stitches", flat, 3);
  stages(flat, 2);
  measure("10 x 100 mm, 50,000 stitches", tall, 3);
  stages(tall, 2);
  return 0;
}
