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

}  // namespace

std::vector<std::uint8_t> solid_jpeg(int width, int height, raster::Rgba color) {
  jpeg_compress_struct compressor{};
  jpeg_error_mgr errors{};
  compressor.err = jpeg_std_error(&errors);
  jpeg_create_compress(&compressor);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&compressor, &buffer, &size);
  compressor.image_width = static_cast<JDIMENSION>(width);
  compressor.image_height = static_cast<JDIMENSION>(height);
  compressor.input_components = 3;
  compressor.in_color_space = JCS_RGB;
  jpeg_set_defaults(&compressor);
  jpeg_set_quality(&compressor, kQuality, TRUE);
  jpeg_start_compress(&compressor, TRUE);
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
    for (int column = 0; column < width / 2; ++column) canvas.set_pixel(column, row, {});
  }
  return raster::encode_png(canvas);
}

std::vector<std::uint8_t> solid_png(int width, int height, raster::Rgba color) {
  return raster::encode_png(raster::RgbaCanvas(width, height, color));
}

}  // namespace pdf::testing
