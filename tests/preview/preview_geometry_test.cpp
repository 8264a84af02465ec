/*
 * Checks PreviewGeometry, which takes a target width and design bounds and derives a working
 * canvas, its margins, a smaller final image size, and the mapping from design units to canvas
 * pixels. The table covers landscape and portrait widths, very thin and very tall designs, and the
 * cases where the final height is capped at 1800. It also covers a wide target where the canvas
 * pixel bound forces the pixel scale below one. A second test traces the coordinate mapping, and a
 * third rejects non-finite widths.
 */
#include "preview/preview_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace preview {
namespace {

TEST(PreviewGeometry, SizesCanvasMarginsAndFinalImage) {
  struct Case {
    const char* name;
    double width, design_width, design_height;
    int canvas_width, canvas_height, margin_x, margin_y, final_width, final_height;
    double pixel_scale;
  };
  // Worked landscape row: final width 720 is 288 × 2.5, and the canvas width 1536 is 720 × 384 /
  // 180. A 1000 × 500 design halves these to 768 and 360. The margins 92 and 46 are each about 6 %
  // of their side.
  const Case cases[] = {
      {"landscape 100 x 50 mm", 288, 1000, 500, 1536, 768, 92, 46, 720, 360, 1},
      {"portrait 100 x 50 mm", 230.4, 1000, 500, 1228, 614, 73, 36, 576, 288, 1},
      // The canvas is the final image at 384 pixels per 180 on each axis, however narrow.
      {"narrow target", 20, 1000, 500, 106, 53, 6, 3, 50, 25, 1},
      {"100 x 0.5 mm", 288, 1000, 5, 1536, 7, 92, 0, 720, 3, 1},
      // The final height is capped at 1800 (720 x 7200 uncapped); the canvas shrinks with it.
      {"10 x 100 mm", 288, 100, 1000, 384, 3840, 23, 230, 180, 1800, 1},
      {"15 x 252 mm", 288, 150, 2520, 228, 3839, 13, 230, 107, 1800, 1},
      {"0.1 x 100 mm", 288, 1, 1000, 3, 3840, 0, 230, 1, 1800, 1},
      {"349 x 0.3 mm", 288, 3490, 3, 1536, 1, 92, 0, 720, 1, 1},
      // Only a target much wider than the layouts' reaches the canvas bound: 3840 x 3840.
      {"100 x 100 mm at 720 pt", 720, 1000, 1000, 2896, 2896, 173, 173, 1800, 1800, 0.754247},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const PreviewGeometry geometry(test.width, {0, 0, test.design_width, test.design_height});
    EXPECT_EQ(geometry.canvas_width(), test.canvas_width);
    EXPECT_EQ(geometry.canvas_height(), test.canvas_height);
    EXPECT_EQ(geometry.margin_x(), test.margin_x);
    EXPECT_EQ(geometry.margin_y(), test.margin_y);
    EXPECT_EQ(geometry.final_width(), test.final_width);
    EXPECT_EQ(geometry.final_height(), test.final_height);
    EXPECT_NEAR(geometry.pixel_scale(), test.pixel_scale, 1e-6);
    // Every layout, including the capped and bounded ones, must stay within kMaxCanvasPixels.
    EXPECT_LE(static_cast<std::size_t>(geometry.canvas_width()) * geometry.canvas_height(),
              kMaxCanvasPixels);
  }
}

TEST(PreviewGeometry, MapsTheDesignIntoTheMarginsWithoutMirroring) {
  // The scale 1.352 is (1536 − 2 · 92) / 1000. The design's height of 500 then spans 676 rows,
  // which is 768 − 2 · 46, so both axes share one scale.
  const PreviewGeometry geometry(288, {-500, 100, 500, 600});
  EXPECT_DOUBLE_EQ(geometry.scale_x(), 1.352);
  EXPECT_DOUBLE_EQ(geometry.scale_y(), 1.352);
  const CanvasPoint top_left = geometry.to_canvas(-500, 100);
  EXPECT_EQ(top_left.x, 92);
  EXPECT_EQ(top_left.y, 46);
  const CanvasPoint lower_right = geometry.to_canvas(500, 600);
  EXPECT_EQ(lower_right.x, 1536 - 92);
  EXPECT_EQ(lower_right.y, 768 - 46);
  // −499.9 maps to 92 + 0.1 · 1.352 = 92.135, which gives 92. 100.9 maps to 46 + 0.9 · 1.352 =
  // 47.217, which gives 47.
  const CanvasPoint inside = geometry.to_canvas(-499.9, 100.9);  // cut toward zero
  EXPECT_EQ(inside.x, 92);
  EXPECT_EQ(inside.y, 47);
}

TEST(PreviewGeometry, RefusesATargetWidthThatIsNoNumber) {
  // Both NaN and infinity are rejected before any size is computed from them.
  EXPECT_THROW(PreviewGeometry(std::nan(""), {0, 0, 10, 10}), std::invalid_argument);
  EXPECT_THROW(PreviewGeometry(INFINITY, {0, 0, 10, 10}), std::invalid_argument);
}

}  // namespace
}  // namespace preview
