/*
 * Tests render_preview_image end to end. A Pattern goes in with a format name, a target width and
 * a schematic flag, and JPEG bytes come out, which the tests decode and sample at final-image
 * pixels. The helpers build designs whose bounds are fixed by two corner jumps, and lay horizontal
 * runs of stitches. They also predict the final column for a design x and the colour of a stroke
 * over white. The last test drives the lower stages directly (render mode, thread map, colour
 * paths, drawing) to measure stroke thickness on the canvas.
 */
#include "preview/preview_image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/image/image_decoder.h"
#include "preview/color_paths.h"
#include "preview/render_mode.h"
#include "preview/stitch_strokes.h"
#include "preview/thread_map.h"
#include "tests/platform/image/jpeg_frame.h"

namespace preview {
namespace {

using embroidery::COLOR_CHANGE;
using embroidery::JUMP;
using embroidery::Pattern;
using embroidery::PatternThread;
using embroidery::STOP;
using embroidery::TRIM;
using raster::Rgba;

// For a 1000 × 500 design this width gives the 720 × 360 landscape image of the geometry tests.
constexpr double kLandscape = 288;

// A design whose bounds are (0, 0) to (width, height), set by jumps at two corners; stitches
// are added after it.
Pattern framed(double width, double height, std::vector<PatternThread> threads = {}) {
  Pattern pattern;
  pattern.threadlist = std::move(threads);
  pattern.add(0, 0, JUMP);
  // Jumps widen the bounds but draw nothing: the scattered-jumps test below shows them leaving the
  // image white.
  pattern.add(width, height, JUMP);
  return pattern;
}

// Plain stitches along y from x0 to x1 in steps of 50 (3.5 mm strokes: the full width).
void stitch_line(Pattern& pattern, double y, double x0, double x1) {
  // Without this jump the run would join the previous run's last stitch and draw a connecting
  // stroke.
  pattern.add(x0, y, JUMP);
  // The end is inclusive. For example, 100 to 900 gives 17 stitches.
  for (double x = x0; x <= x1; x += 50) pattern.add(x, y);
}

raster::RgbaCanvas render(const Pattern& pattern, std::string_view format,
                          double width = kLandscape, bool schematic = false) {
  const std::optional<std::vector<std::uint8_t>> bytes =
      render_preview_image(pattern, {format, width, schematic});
  // A missing preview becomes an exception, so the tests that expect an image fail loudly.
  if (!bytes) throw std::runtime_error("no preview");
  return image::decode_image(*bytes).pixels;
}

void expect_colour(const raster::RgbaCanvas& image, int column, int row, Rgba expected,
                   int tolerance = 12) {
  // Only the colour channels are compared; alpha is ignored.
  const Rgba actual = image.pixel(column, row);
  EXPECT_NEAR(actual.red, expected.red, tolerance) << column << "," << row;
  EXPECT_NEAR(actual.green, expected.green, tolerance) << column << "," << row;
  EXPECT_NEAR(actual.blue, expected.blue, tolerance) << column << "," << row;
}

// A stroke of alpha 220 laid on white: 220/255 of the colour.
Rgba on_white(int red, int green, int blue) {
  auto mix = [](int channel) {
    // For example, channel 255 gives (56100 + 8925) / 255 = 255, and channel 0 gives 8925 / 255 =
    // 35. So on_white(255, 0, 0) is {255, 35, 35}.
    return static_cast<std::uint8_t>((channel * 220 + 255 * 35) / 255);
  };
  return {mix(red), mix(green), mix(blue), 255};
}

constexpr Rgba kWhitePixel{255, 255, 255, 255};

// On the landscape canvas of a 1000 x 500 design, design x maps to final column
// (92 + 1.352 x) · 720 / 1536 and y 250 to final row 180.
int final_column(double x) {
  // For example, x 500 gives (92 + 676) · 720 / 1536 = 360, the middle column. x 150 gives 294.8 ·
  // 0.46875 ≈ 138.
  return static_cast<int>((92 + 1.352 * x) * 720 / 1536);
}

TEST(PreviewImage, HasTheFinalSizeOfEachLayoutAsBaselineFullResolutionJpeg) {
  struct Case {
    const char* name;
    double width, design_width, design_height;
    int final_width, final_height;
  };
  const Case cases[] = {
      {"landscape", kLandscape, 1000, 500, 720, 360},
      {"portrait", 230.4, 1000, 500, 576, 288},
      {"flat", kLandscape, 1000, 5, 720, 3},
      {"tall, capped at 1800", kLandscape, 100, 1000, 180, 1800},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    Pattern pattern;
    pattern.threadlist = {PatternThread{0x2040C0}};
    // 41 points alternate between the top and bottom edges, so the bounds span the full design
    // size.
    for (int step = 0; step <= 40; ++step) {  // a zigzag over the whole extent
      pattern.add(test.design_width * step / 40, step % 2 ? test.design_height : 0);
    }
    const std::optional<std::vector<std::uint8_t>> bytes =
        render_preview_image(pattern, {"PES", test.width, false});
    ASSERT_TRUE(bytes.has_value());
    const image::testing::JpegFrame frame = image::testing::read_jpeg_frame(*bytes);
    EXPECT_TRUE(frame.baseline);
    EXPECT_EQ(frame.width, test.final_width);
    EXPECT_EQ(frame.height, test.final_height);
    // Three components, each with 1 × 1 sampling, means the colour channels are stored at full
    // resolution.
    ASSERT_EQ(frame.components.size(), 3u);
    for (const auto& sampling : frame.components) {
      EXPECT_EQ(sampling.horizontal * sampling.vertical, 1);
    }
  }
}

TEST(PreviewImage, DrawsThreadColoursOnWhite) {
  Pattern pattern = framed(1000, 500, {PatternThread{0xFF0000}});
  stitch_line(pattern, 250, 100, 900);
  const raster::RgbaCanvas image = render(pattern, "PES");
  // Column 360 and row 180 are design point (500, 250), the middle of the red run.
  expect_colour(image, 360, 180, on_white(255, 0, 0));
  expect_colour(image, 5, 5, kWhitePixel, 3);
  expect_colour(image, 360, 300, kWhitePixel, 3);
  expect_colour(image, 360, 165, kWhitePixel, 3);  // the stroke is 12 / 2.13 ≈ 6 pixels high
}

TEST(PreviewImage, LaterColoursCoverEarlierOnesWhateverTheSewingOrder) {
  // Red, blue, red on one line: both red blocks are drawn first, then blue over them.
  Pattern pattern = framed(
      1000, 500, {PatternThread{0xFF0000}, PatternThread{0x0000FF}, PatternThread{0xFF0000}});
  stitch_line(pattern, 250, 100, 900);
  // The change moves to the next thread in the list, blue. The second change then returns to the
  // third thread, red.
  pattern.add(900, 250, COLOR_CHANGE);
  stitch_line(pattern, 250, 300, 700);
  pattern.add(700, 250, COLOR_CHANGE);
  stitch_line(pattern, 250, 100, 900);
  const raster::RgbaCanvas image = render(pattern, "PES");
  // x 500 lies inside the blue run from 300 to 700 and must show blue. x 150 is covered only by
  // red.
  expect_colour(image, final_column(500), 180, on_white(0, 0, 255));
  expect_colour(image, final_column(150), 180, on_white(255, 0, 0));
}

TEST(PreviewImage, JumpsTrimsAndChangesBreakTheLine) {
  for (const int command : {JUMP, TRIM, COLOR_CHANGE}) {
    SCOPED_TRACE(command);
    Pattern pattern = framed(1000, 500, {PatternThread{0xFF0000}, PatternThread{0xFF0000}});
    stitch_line(pattern, 250, 100, 400);
    // Each of these commands ends the run at 400. The gap up to the next stitch at 600 must stay
    // white, as checked at column final_column(500).
    pattern.add(400, 250, command);
    pattern.add(600, 250);  // the next stitch starts a new run
    pattern.add(650, 250);
    pattern.add(900, 250);
    const raster::RgbaCanvas image = render(pattern, "PES");
    expect_colour(image, final_column(250), 180, on_white(255, 0, 0));
    expect_colour(image, final_column(500), 180, kWhitePixel, 3);
    expect_colour(image, final_column(800), 180, on_white(255, 0, 0));
  }
}

TEST(PreviewImage, DstIsGreyAndOpaqueWhateverItsThreads) {
  Pattern pattern = framed(1000, 500, {PatternThread{0xFF0000}});
  stitch_line(pattern, 250, 100, 900);
  for (const char* format : {"DST", "dst"}) {
    SCOPED_TRACE(format);
    const raster::RgbaCanvas image = render(pattern, format);
    // Sampling every 7th row and every 5th column keeps the scan short while still crossing the
    // stroke.
    for (int row = 0; row < image.height(); row += 7) {
      for (int column = 0; column < image.width(); column += 5) {
        const Rgba pixel = image.pixel(column, row);
        ASSERT_NEAR(pixel.red, pixel.green, 2) << column << "," << row;
        ASSERT_NEAR(pixel.red, pixel.blue, 2) << column << "," << row;
      }
    }
    // Opaque red in BT.601 grey.
    expect_colour(image, 360, 180, {76, 76, 76, 255});
  }
}

TEST(PreviewImage, OutlineModeDrawsBlackThenDarkGrey) {
  Pattern pattern = framed(1000, 500);  // no threads, and a format that carries no colours
  stitch_line(pattern, 150, 100, 900);
  pattern.add(900, 150, COLOR_CHANGE);
  stitch_line(pattern, 350, 100, 900);
  // CSD with no threads has no sufficient colour information, as the colour tests show, so the
  // outline colours are used.
  const raster::RgbaCanvas image = render(pattern, "CSD");
  // The upper row is (46 + 202.8) · 360 / 768 ≈ 116, and the lower row is (46 + 473.2) · 360 / 768
  // ≈ 243.
  const int upper_row = static_cast<int>((46 + 1.352 * 150) * 360 / 768);
  const int lower_row = static_cast<int>((46 + 1.352 * 350) * 360 / 768);
  expect_colour(image, 360, upper_row, on_white(0, 0, 0));
  expect_colour(image, 360, lower_row, on_white(64, 64, 64));
}

TEST(PreviewImage, NoPreviewWithoutExtentAndAWhiteOneWithoutStrokes) {
  Pattern single;
  single.add(5, 5);
  Pattern horizontal;
  horizontal.add(0, 10);
  horizontal.add(100, 10);
  Pattern vertical;
  vertical.add(7, 0);
  vertical.add(7, 100);
  Pattern empty;
  // A single point, a zero-height line, a zero-width line and an empty pattern each lack a
  // two-dimensional extent, so no preview is produced.
  for (const Pattern* pattern : {&single, &horizontal, &vertical, &empty}) {
    EXPECT_FALSE(render_preview_image(*pattern, {"PES", kLandscape, false}).has_value());
  }
  // Only jumps and isolated stitches between them: no run has two points.
  Pattern scattered = framed(1000, 500);
  for (int step = 1; step < 10; ++step) {
    // The jump before each stitch leaves that stitch alone in its run, so nothing may be drawn.
    scattered.add(100 * step, 40 * step, JUMP);
    scattered.add(100 * step, 40 * step);
  }
  const raster::RgbaCanvas image = render(scattered, "PES");
  EXPECT_EQ(image.width(), 720);
  EXPECT_EQ(image.height(), 360);
  for (int row = 0; row < image.height(); row += 3) {
    for (int column = 0; column < image.width(); column += 3) {
      // 253 rather than 255 leaves room for JPEG rounding on an all-white image.
      ASSERT_GE(image.pixel(column, row).red, 253) << column << "," << row;
    }
  }
}

TEST(PreviewStrokes, WidthsFollowTheSegmentLengthOutsideOutlineAndDst) {
  // 1352 x 676 tenths in landscape: one canvas pixel per tenth, with margins of 92 and 46.
  Pattern pattern = framed(1352, 676, {PatternThread{0x00FF00}});
  // Three separate runs of 10, 20 and 40 tenths at rows 100, 300 and 500.
  const double lengths[] = {10, 20, 40};
  for (int segment = 0; segment < 3; ++segment) {
    const double y = 100 + 200 * segment;
    pattern.add(200, y, JUMP);
    pattern.add(200, y);
    pattern.add(200 + lengths[segment], y);
  }
  struct Case {
    const char* name;
    bool has_color_info, is_dst, schematic;
    int widths[3];
  };
  // Only full colour thickens the stroke with length (4, 8, 12). Schematic modes give a thinner
  // stroke, and DST and outline keep 8 throughout.
  const Case cases[] = {
      {"schematic", true, false, true, {4, 8, 4}}, {"full colour", true, false, false, {4, 8, 12}},
      {"DST", false, true, false, {8, 8, 8}},      {"schematic DST", false, true, true, {4, 4, 4}},
      {"outline", false, false, false, {8, 8, 8}},
  };
  const PreviewGeometry geometry(kLandscape, embroidery::pattern_bounds(pattern));
  // At scale 1, each design tenth is one canvas pixel, so the segment lengths can be read directly
  // as pixels.
  ASSERT_DOUBLE_EQ(geometry.scale_x(), 1.0);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const RenderMode mode = choose_render_mode(test.has_color_info, test.is_dst, test.schematic);
    const ThreadMap threads = build_thread_map(pattern);
    raster::RgbaCanvas canvas(geometry.canvas_width(), geometry.canvas_height());
    draw_color_paths(canvas, pattern, collect_color_paths(pattern, threads, mode.flags), geometry,
                     mode);
    for (int segment = 0; segment < 3; ++segment) {
      // Column 295 is 3 pixels into each segment, inside even the shortest one of 10.
      const int column = 92 + 200 + 3;
      int painted = 0;
      for (int row = 0; row < canvas.height(); ++row) {
        // Counts painted pixels within 20 rows of the segment's canvas row (146, 346 or 546): this
        // count is the stroke's thickness.
        painted +=
            canvas.pixel(column, row).alpha != 0 && std::abs(row - (46 + 100 + 200 * segment)) < 20;
      }
      EXPECT_EQ(painted, test.widths[segment]) << "segment " << segment;
    }
  }
}

}  // namespace
}  // namespace preview
