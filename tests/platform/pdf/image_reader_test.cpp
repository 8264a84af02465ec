/*
 * Feeds ImageReader bytes made by the test image helpers, or damaged copies of them, and checks
 * what it keeps. JPEG passes through as jpeg. PNG is decoded to raw RGB, with a separate alpha
 * plane only when the image is not opaque. Copies point at one shared source, and malformed,
 * unsupported or oversized input must throw PdfError.
 */
#include "platform/pdf/image_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pdf/pdf_error.h"
#include "tests/platform/pdf/test_images.h"

namespace pdf {
namespace {

std::vector<std::uint8_t> bytes_of(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

TEST(ImageReader, ReportsThePixelSizeOfJpegAndPng) {
  const ImageReader jpeg(testing::solid_jpeg(720, 360, {10, 20, 30, 255}));
  EXPECT_EQ(jpeg.width(), 720);
  EXPECT_EQ(jpeg.height(), 360);
  EXPECT_EQ(jpeg.source()->encoding, ImageEncoding::jpeg);

  const ImageReader png(testing::half_transparent_png(150, 50, {10, 20, 30, 255}));
  EXPECT_EQ(png.width(), 150);
  EXPECT_EQ(png.height(), 50);
  // Raw PNG data takes three bytes per pixel, 150 * 50 * 3 = 22500, and alpha takes one byte per
  // pixel in its own plane of 7500.
  EXPECT_EQ(png.source()->encoding, ImageEncoding::raw);
  EXPECT_EQ(png.source()->bytes.size(), 150u * 50 * 3);
  EXPECT_EQ(png.source()->alpha.size(), 150u * 50);

  // An opaque PNG needs no mask.
  const ImageReader opaque(testing::solid_png(8, 4, {1, 2, 3, 255}));
  EXPECT_TRUE(opaque.source()->alpha.empty());
  // The first byte is the red of the first pixel, so the samples are in RGB order.
  EXPECT_EQ(opaque.source()->bytes[0], 1);
}

TEST(ImageReader, CopiesShareOneImage) {
  const ImageReader original(testing::solid_jpeg(16, 16, {0, 0, 0, 255}));
  const ImageReader copy = original;
  // The copy's source pointer equals the original's, so both refer to one decoded image.
  EXPECT_EQ(copy.source(), original.source());
}

TEST(ImageReader, RefusesBytesThatAreNotAnImageItCanEmbed) {
  const std::vector<std::uint8_t> jpeg = testing::solid_jpeg(32, 16, {0, 0, 0, 255});
  const std::vector<std::uint8_t> png = testing::solid_png(32, 16, {0, 0, 0, 255});
  // The frame header of our JPEG follows the JFIF and table segments; find it to cut there.
  std::size_t frame = 2;
  while (!(jpeg[frame] == 0xFF && jpeg[frame + 1] == 0xC0)) ++frame;

  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  // The search for frame starts after SOI and stops at the 0xFF of SOF0. From there come the
  // marker, a two-byte length, the precision, the height, the width and the component count, so
  // cutting at frame + 6 keeps only the first height byte. A length of 0xFFFF runs past the seven
  // bytes given, and a length of 1 is shorter than the length field itself.
  std::vector<Case> cases = {
      {"empty", {}},
      {"text", bytes_of("this is not an image")},
      {"GIF", bytes_of("GIF89a\x01\x00\x01\x00")},
      {"JPEG marker only", {0xFF, 0xD8}},
      {"JPEG cut before its frame header", {jpeg.begin(), jpeg.begin() + frame}},
      {"JPEG cut inside its frame header", {jpeg.begin(), jpeg.begin() + frame + 6}},
      {"JPEG segment length past the end", {0xFF, 0xD8, 0xFF, 0xE0, 0xFF, 0xFF, 0x00}},
      {"JPEG segment length below two", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01, 0xFF, 0xC0}},
      {"PNG signature only", {png.begin(), png.begin() + 8}},
      {"PNG cut short", {png.begin(), png.begin() + png.size() / 2}},
  };
  // A frame header of 12-bit samples or two components is nothing a PDF can carry.
  std::vector<std::uint8_t> twelve_bit = jpeg;
  // Sets the precision byte to 12. frame + 9 is the component count, and frame + 5 and frame + 6
  // hold the height.
  twelve_bit[frame + 4] = 12;
  cases.push_back({"12-bit JPEG", twelve_bit});
  std::vector<std::uint8_t> two_components = jpeg;
  two_components[frame + 9] = 2;
  cases.push_back({"two-component JPEG", two_components});
  std::vector<std::uint8_t> no_height = jpeg;
  no_height[frame + 5] = 0;
  no_height[frame + 6] = 0;
  cases.push_back({"JPEG without height", no_height});

  for (Case& test : cases) {
    SCOPED_TRACE(test.name);
    // The bytes are moved into the constructor, which is why the loop takes cases by non-const
    // reference.
    EXPECT_THROW(ImageReader reader(std::move(test.bytes)), PdfError);
  }
}

// A tiny PNG whose header claims another size, its checksum fixed so that libpng accepts the
// header and would decode (and we would allocate) for the claim.
std::vector<std::uint8_t> png_claiming(std::uint32_t width, std::uint32_t height) {
  // Bytes 16 and 20 start the IHDR width and height, four big-endian bytes each, after the 8-byte
  // signature and the chunk's length and type.
  std::vector<std::uint8_t> png = testing::solid_png(4, 4, {0, 0, 0, 255});
  for (const auto& [offset, value] : {std::pair{16, width}, std::pair{20, height}}) {
    for (int byte = 0; byte < 4; ++byte) {
      png[offset + byte] = static_cast<std::uint8_t>(value >> (24 - 8 * byte));
    }
  }
  std::uint32_t crc = 0xFFFFFFFFu;
  // PNG's CRC-32 covers the chunk type and data, bytes 12 to 28: the four bytes of "IHDR" and its
  // 13 data bytes. The result is stored big-endian at byte 29, right after them.
  for (std::size_t index = 12; index < 29; ++index) {
    crc ^= png[index];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  crc ^= 0xFFFFFFFFu;
  for (int byte = 0; byte < 4; ++byte) {
    png[29 + byte] = static_cast<std::uint8_t>(crc >> (24 - 8 * byte));
  }
  return png;
}

TEST(ImageReader, RefusesAPngClaimingMorePixelsThanItCouldHold) {
  struct Case {
    std::uint32_t width;
    std::uint32_t height;
    const char* reason;
  };
  // 4000 x 4000 claims 16 million pixels for data that came from a 4 x 4 image. Each case's reason
  // must appear in the error message.
  const Case cases[] = {{65535, 65535, "too large"},
                        {4000, 4000, "more pixels than its data could hold"}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.reason);
    try {
      ImageReader reader(png_claiming(test.width, test.height));
      ADD_FAILURE() << "the claim was accepted";
    } catch (const PdfError& error) {
      EXPECT_NE(std::string(error.what()).find(test.reason), std::string::npos) << error.what();
    }
  }
}

}  // namespace
}  // namespace pdf
