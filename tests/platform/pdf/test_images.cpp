/*
 * Produces small image files for tests. solid_jpeg compresses a single-colour RGB image with
 * libjpeg into memory. The three damaged-JPEG builders start from that output, find a marker
 * segment by scanning for its FF code pair, and then either cut the file short or overwrite fixed
 * offsets inside the segment. The PNG builders fill a raster canvas and hand it to the project's
 * PNG encoder.
 */
#include "tests/platform/pdf/test_images.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

// jpeglib.h uses size_t and FILE without declaring them.
#include <jpeglib.h>

#include "platform/raster/png_encoder.h"

namespace pdf::testing {
namespace {

constexpr int kQuality = 90;

// Where the marker FF `code` begins in the JPEG; fails the caller when there is none.
std::size_t marker_at(const std::vector<std::uint8_t>& jpeg, std::uint8_t code) {
  // The search starts at 2 to skip the two-byte start-of-image marker, and it returns the first
  // match.
  for (std::size_t at = 2; at + 1 < jpeg.size(); ++at)
    if (jpeg[at] == 0xFF && jpeg[at + 1] == code) return at;
  throw std::runtime_error("marker not found");
}

constexpr std::uint8_t kStartOfFrame = 0xC0;
constexpr std::uint8_t kHuffmanTable = 0xC4;
constexpr std::uint8_t kStartOfScan = 0xDA;

}  // namespace

std::vector<std::uint8_t> jpeg_without_scan_data() {
  std::vector<std::uint8_t> jpeg = solid_jpeg(40, 30, {200, 30, 30, 255});
  // Cutting at the start-of-scan marker removes the scan header and all entropy-coded data; the
  // end-of-image marker FF D9 is then appended so the file still ends properly.
  jpeg.resize(marker_at(jpeg, kStartOfScan));
  jpeg.insert(jpeg.end(), {0xFF, 0xD9});
  return jpeg;
}

std::vector<std::uint8_t> jpeg_claiming_huge_size() {
  std::vector<std::uint8_t> jpeg = solid_jpeg(40, 30, {200, 30, 30, 255});
  // FF C0, length (2), precision (1), then height and width, big-endian.
  const std::size_t size_at = marker_at(jpeg, kStartOfFrame) + 5;
  // The first pass writes height, the second width, each as 30000 in big-endian.
  for (std::size_t offset = 0; offset < 4; offset += 2) {
    jpeg[size_at + offset] = 30000 >> 8;
    jpeg[size_at + offset + 1] = 30000 & 0xFF;
  }
  return jpeg;
}

std::vector<std::uint8_t> jpeg_with_broken_huffman_table() {
  std::vector<std::uint8_t> jpeg = solid_jpeg(40, 30, {200, 30, 30, 255});
  // FF C4, length (2), class and number (1), then 16 code counts.
  const std::size_t counts_at = marker_at(jpeg, kHuffmanTable) + 5;
  // Sixteen counts of 255 add up to 4080 codes, far more than a table's 256 symbols.
  for (std::size_t index = 0; index < 16; ++index) jpeg[counts_at + index] = 0xFF;
  return jpeg;
}

std::vector<std::uint8_t> solid_jpeg(int width, int height, raster::Rgba color) {
  jpeg_compress_struct compressor{};
  jpeg_error_mgr errors{};
  compressor.err = jpeg_std_error(&errors);
  jpeg_create_compress(&compressor);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates the output buffer with malloc, so it is copied into a vector and freed with
  // std::free.
  jpeg_mem_dest(&compressor, &buffer, &size);
  compressor.image_width = static_cast<JDIMENSION>(width);
  compressor.image_height = static_cast<JDIMENSION>(height);
  compressor.input_components = 3;
  compressor.in_color_space = JCS_RGB;
  // jpeg_set_defaults reads in_color_space, so the colour space must be set before this call.
  jpeg_set_defaults(&compressor);
  jpeg_set_quality(&compressor, kQuality, TRUE);
  jpeg_start_compress(&compressor, TRUE);
  // Because the colour is uniform, this one row is written for every scanline.
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
  for (int column = 0; column < width; ++column) {
    row[column * 3] = color.red;
    row[column * 3 + 1] = color.green;
    row[column * 3 + 2] = color.blue;
  }
  while (compressor.next_scanline < compressor.image_height) {
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&compressor, rows, 1);
  }
  jpeg_finish_compress(&compressor);
  jpeg_destroy_compress(&compressor);
  std::vector<std::uint8_t> bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

std::vector<std::uint8_t> half_transparent_png(int width, int height, raster::Rgba color) {
  raster::RgbaCanvas canvas(width, height, color);
  for (int row = 0; row < height; ++row) {
    // Clears the left width / 2 columns to all-zero RGBA; for an odd width such as 5, only columns
    // 0 and 1 are cleared.
    for (int column = 0; column < width / 2; ++column) canvas.set_pixel(column, row, {});
  }
  return raster::encode_png(canvas);
}

std::vector<std::uint8_t> solid_png(int width, int height, raster::Rgba color) {
  return raster::encode_png(raster::RgbaCanvas(width, height, color));
}

}  // namespace pdf::testing
