#include "platform/raster/png_encoder.h"

#include <png.h>

#include <string>

namespace raster {
namespace {

png_image describe(const RgbaCanvas& canvas) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(canvas.width());
  image.height = static_cast<png_uint_32>(canvas.height());
  image.format = PNG_FORMAT_RGBA;
  return image;
}

[[noreturn]] void fail(png_image& image) {
  const std::string message = image.message[0] != '\0' ? image.message : "unknown libpng error";
  png_image_free(&image);
  throw PngEncodeError("PNG encoding failed: " + message);
}

}  // namespace

std::vector<std::uint8_t> encode_png(const RgbaCanvas& canvas) {
  if (canvas.width() == 0 || canvas.height() == 0) throw PngEncodeError("PNG needs at least one pixel");
  const void* pixels = canvas.pixels().data();
  const png_int_32 row_stride = 0;  // rows are packed
  // The first call only measures; the second writes into a buffer of that size.
  png_image image = describe(canvas);
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels, row_stride, nullptr)) fail(image);
  std::vector<std::uint8_t> bytes(size);
  image = describe(canvas);
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels, row_stride, nullptr)) {
    fail(image);
  }
  bytes.resize(size);
  return bytes;
}

}  // namespace raster
