#include "platform/raster/png_encoder.h"

#include <png.h>

#include <string>

namespace raster {
namespace {

constexpr std::size_t kExpectedCompression = 8;
constexpr std::size_t kMinimumBuffer = 4096;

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
  if (canvas.width() == 0 || canvas.height() == 0)
    throw PngEncodeError("PNG needs at least one pixel");
  const void* pixels = canvas.pixels().data();
  const png_int_32 row_stride = 0;  // rows are packed
  // Pictures of designs are mostly background and compress well, so a buffer of a fraction of
  // the raw size usually takes the whole file in one pass; when it does not, libpng reports the
  // size it needs and the image is compressed once more into a buffer of that size.
  png_alloc_size_t size = canvas.pixels().size() / kExpectedCompression + kMinimumBuffer;
  std::vector<std::uint8_t> bytes(size);
  png_image image = describe(canvas);
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels, row_stride, nullptr)) {
    if (size <= bytes.size()) fail(image);
    png_image_free(&image);
    bytes.resize(size);
    image = describe(canvas);
    if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels, row_stride, nullptr)) {
      fail(image);
    }
  }
  bytes.resize(size);
  return bytes;
}

}  // namespace raster
