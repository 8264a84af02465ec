/*
 * Decodes PNG bytes to 8-bit RGBA with libpng's simplified API: begin_read parses the header, the
 * format is set to RGBA, and finish_read fills a tightly packed buffer. Failures throw
 * std::runtime_error with libpng's message. DecodedPng::at reads one pixel from that buffer.
 */
#pragma once
// Decodes a PNG with libpng's simplified read API, independently of our encoder, for tests.

#include <png.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/raster/rgba_canvas.h"

namespace raster::testing {

struct DecodedPng {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // RGBA rows

  Rgba at(int column, int row) const {
    // Four bytes per pixel in row-major order; with width 5, pixel (1, 2) starts at (2 × 5 + 1) ×
    // 4 = 44, and at() throws if the index is out of range.
    const std::size_t index = (static_cast<std::size_t>(row) * width + column) * 4;
    return {pixels.at(index), pixels.at(index + 1), pixels.at(index + 2), pixels.at(index + 3)};
  }
};

inline DecodedPng decode_png(const std::vector<std::uint8_t>& bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    throw std::runtime_error(std::string("not a PNG: ") + image.message);
  }
  // Setting the format after begin_read asks libpng to convert whatever the file stores into 8-bit
  // RGBA.
  image.format = PNG_FORMAT_RGBA;
  DecodedPng decoded;
  decoded.width = static_cast<int>(image.width);
  decoded.height = static_cast<int>(image.height);
  // PNG_IMAGE_SIZE assumes a row stride of width × 4, which matches the 0 stride passed to
  // finish_read.
  decoded.pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, decoded.pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    throw std::runtime_error(std::string("PNG decode failed: ") + image.message);
  }
  return decoded;
}

}  // namespace raster::testing
