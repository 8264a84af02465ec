/*
 * Encodes synthetic four-colour images with encode_jpeg and checks the result two ways:
 * read_jpeg_frame reports the frame header fields that the settings should control, and
 * decode_image shows that the pixels come back. Each test starts from preview_settings and changes
 * one field at a time, so any difference in the output is tied to that field. Refusals are told
 * apart by exception type and by the text of the message.
 */
#include "platform/image/jpeg_encoder.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/image/image_decoder.h"
#include "tests/platform/image/jpeg_frame.h"

namespace image {
namespace {

using raster::Rgba;
using raster::RgbaCanvas;
using testing::read_jpeg_frame;

// Four flat quadrants, with an alpha the encoder must ignore.
RgbaCanvas quadrants(int width, int height) {
  // Each quadrant is one flat colour, split at width / 2 and height / 2. For 48 x 32 the split
  // falls at column 24 and row 16, both multiples of 8, so every 8 x 8 block holds a single
  // colour.
  RgbaCanvas image(width, height);
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      const bool right = column >= width / 2;
      const bool lower = row >= height / 2;
      image.set_pixel(column, row,
                      lower ? (right ? Rgba{30, 60, 200, 0} : Rgba{250, 250, 250, 9})
                            : (right ? Rgba{20, 160, 40, 255} : Rgba{220, 30, 30, 128}));
    }
  }
  return image;
}

// These are the reference settings: sequential coding, full chroma resolution and optimize_coding
// on. The tests flip one of these at a time.
JpegSettings preview_settings() {
  JpegSettings settings;
  settings.quality = 88;
  settings.optimize_coding = true;
  settings.progressive = false;
  settings.chroma_subsampling = false;
  return settings;
}

TEST(JpegEncoder, WritesBaselineFullResolutionColourThatDecodesBack) {
  const RgbaCanvas image = quadrants(48, 32);
  const std::vector<std::uint8_t> bytes = encode_jpeg(image, preview_settings());
  const testing::JpegFrame frame = read_jpeg_frame(bytes);
  EXPECT_TRUE(frame.baseline);
  EXPECT_TRUE(frame.has_jfif);
  EXPECT_EQ(frame.width, 48);
  EXPECT_EQ(frame.height, 32);
  ASSERT_EQ(frame.components.size(), 3u);
  for (const auto& sampling : frame.components) {
    EXPECT_EQ(sampling.horizontal, 1);
    EXPECT_EQ(sampling.vertical, 1);
  }
  const DecodedImage decoded = decode_image(bytes);
  ASSERT_EQ(decoded.pixels.width(), 48);
  ASSERT_EQ(decoded.pixels.height(), 32);
  // Each probe sits well inside one quadrant; for example (40, 5) expects {20, 160, 40}. The
  // tolerance of 4 leaves room for quantisation.
  for (const auto& [column, row] :
       {std::pair{5, 5}, std::pair{40, 5}, std::pair{5, 28}, std::pair{40, 28}}) {
    const Rgba expected = image.pixel(column, row);
    const Rgba actual = decoded.pixels.pixel(column, row);
    EXPECT_NEAR(actual.red, expected.red, 4) << column << "," << row;
    EXPECT_NEAR(actual.green, expected.green, 4) << column << "," << row;
    EXPECT_NEAR(actual.blue, expected.blue, 4) << column << "," << row;
    // JPEG carries no alpha, so each decoded pixel comes back opaque even where the source alpha
    // was 0 or 9.
    EXPECT_EQ(actual.alpha, 255);
  }
}

TEST(JpegEncoder, HonoursSubsamplingProgressionAndOptimisation) {
  const RgbaCanvas image = quadrants(64, 64);
  JpegSettings settings = preview_settings();
  settings.chroma_subsampling = true;
  const testing::JpegFrame subsampled = read_jpeg_frame(encode_jpeg(image, settings));
  // With subsampling on, luma is sampled 2 x 2 and chroma 1, which means chroma is kept at half
  // resolution in both directions.
  EXPECT_EQ(subsampled.components[0].horizontal, 2);
  EXPECT_EQ(subsampled.components[0].vertical, 2);
  EXPECT_EQ(subsampled.components[1].horizontal, 1);

  settings = preview_settings();
  settings.progressive = true;
  const std::vector<std::uint8_t> progressive = encode_jpeg(image, settings);
  EXPECT_TRUE(read_jpeg_frame(progressive).progressive);
  EXPECT_EQ(decode_image(progressive).pixels.width(), 64);

  settings = preview_settings();
  settings.optimize_coding = false;
  // The reference settings, with optimize_coding on, must give strictly fewer bytes than the same
  // image coded with it off.
  EXPECT_LT(encode_jpeg(image, preview_settings()).size(), encode_jpeg(image, settings).size());
}

TEST(JpegEncoder, RefusesImagesJpegCannotHold) {
  EXPECT_THROW(encode_jpeg(RgbaCanvas(0, 10), preview_settings()), JpegEncodeError);
  // A width of 70000 cannot fit the two-byte width field of a JPEG frame header. Handlers are
  // tried in order, so a JpegSettingError is reported as a failure before the JpegEncodeError
  // handler is reached, and the accepted error must name JPEG in its message.
  try {
    encode_jpeg(RgbaCanvas(70000, 1), preview_settings());
    ADD_FAILURE() << "a 70000-pixel row was accepted";
  } catch (const JpegSettingError&) {
    ADD_FAILURE() << "an image failure is not a setting failure";
  } catch (const JpegEncodeError& error) {
    EXPECT_NE(std::string(error.what()).find("JPEG"), std::string::npos);
  }
}

}  // namespace
}  // namespace image
