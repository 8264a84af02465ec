// Previews of every real sample design that our readers can read.
#include <gtest/gtest.h>

#include <exception>
#include <string>

#include "platform/image/image_decoder.h"
#include "preview/preview_format.h"
#include "preview/preview_geometry.h"
#include "preview/preview_image.h"
#include "tests/platform/embroidery/sample_files.h"
#include "tests/preview/change_commands.h"

namespace preview {
namespace {

using testing::kChanges;

// Two consecutive plain stitches at different places: the design has something to draw.
bool has_a_stroke(const embroidery::Pattern& pattern) {
  // A jump, trim or change between two points breaks the run, so only two consecutive STITCH
  // commands at distinct positions count.
  for (std::size_t at = 1; at < pattern.stitches.size(); ++at) {
    const embroidery::Stitch& before = pattern.stitches[at - 1];
    const embroidery::Stitch& stitch = pattern.stitches[at];
    if (before.command == embroidery::STITCH && stitch.command == embroidery::STITCH &&
        (before.x != stitch.x || before.y != stitch.y)) {
      return true;
    }
  }
  return false;
}

bool has_ink(const raster::RgbaCanvas& image) {
  for (int row = 0; row < image.height(); ++row) {
    for (int column = 0; column < image.width(); ++column) {
      const raster::Rgba pixel = image.pixel(column, row);
      // A channel sum below 3 · 245 marks a pixel clearly darker than white, beyond JPEG noise.
      if (pixel.red + pixel.green + pixel.blue < 3 * 245) return true;
    }
  }
  return false;
}

TEST(SamplePreviews, EveryReadableSampleRendersAtItsFinalSize) {
  int rendered = 0;
  for (const embroidery::testing::SampleFile& file : embroidery::testing::readable_sample_files()) {
    SCOPED_TRACE(file.path.string());
    embroidery::Pattern pattern;
    // A file the readers throw on is skipped rather than failed.
    try {
      pattern = embroidery::read_any(file.path.string());
    } catch (const std::exception&) {
      continue;  // what cannot be read is the readers' tests' business
    }
    const std::string format = preview_format(file.path.string());
    const std::optional<std::vector<std::uint8_t>> bytes =
        render_preview_image(pattern, {format, 288, false, kChanges});
    const embroidery::Bounds bounds = embroidery::pattern_bounds(pattern);
    // A zero or NaN width or height must yield no preview, matching the single-point and flat-line
    // cases in the image tests.
    if (!(bounds.width() > 0 && bounds.height() > 0)) {
      EXPECT_FALSE(bytes.has_value());
      continue;
    }
    ASSERT_TRUE(bytes.has_value());
    // The geometry is recomputed independently from the same width and bounds to predict the final
    // size.
    const PreviewGeometry geometry(288, bounds);
    const image::DecodedImage decoded = image::decode_image(*bytes);
    EXPECT_EQ(decoded.pixels.width(), geometry.final_width());
    EXPECT_EQ(decoded.pixels.height(), geometry.final_height());
    // Designs with only jumps or isolated stitches may render blank, so ink is required only when
    // a stroke exists.
    if (has_a_stroke(pattern)) {
      EXPECT_TRUE(has_ink(decoded.pixels));
    }
    ++rendered;
  }
  // Requiring over 50 renders keeps the test from passing merely because every file was skipped.
  EXPECT_GT(rendered, 50);
}

}  // namespace
}  // namespace preview
