// PNG decoding through libpng's progressive reader, which hands over every row as soon as its
// bytes have arrived: data that ends early leaves the missing rows at zero instead of losing the
// picture. (The simplified API and most other decoders refuse such a file outright.)
#include <png.h>

#include <array>
#include <cstring>
#include <string>

#include "platform/image/image_decoder.h"

namespace image {
namespace {

constexpr std::size_t kPngChannels = 4;
constexpr std::size_t kMessageSize = 200;
constexpr png_byte kPngOpaque = 255;

// What the callbacks share. libpng reports errors by longjmp out of any callback, so this holds
// no C++ object with a destructor except the image, which the caller owns.
struct Reading {
  std::array<char, kMessageSize> message{};
  DecodedImage* decoded = nullptr;  // set up by on_header
  bool failed_allocation = false;
  bool too_large = false;
};

Reading* reading_of(png_structp png) {
  return static_cast<Reading*>(png_get_progressive_ptr(png));
}

[[noreturn]] void on_error(png_structp png, png_const_charp message) {
  auto* reading = static_cast<Reading*>(png_get_error_ptr(png));
  std::strncpy(reading->message.data(), message, reading->message.size() - 1);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

SourceMode mode_of(int color_type) {
  switch (color_type) {
    case PNG_COLOR_TYPE_RGB:
      return SourceMode::kRgb;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return SourceMode::kRgba;
    default:
      return SourceMode::kOther;
  }
}

// Every kind of PNG arrives as 8-bit RGBA: palettes and grey expanded, 16 bits cut to 8, an
// opaque alpha added where the file has none. Alpha that a palette or grey image carries is
// dropped afterwards (see decode_png).
void request_rgba(png_structp png, int color_type, int bit_depth) {
  if (color_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (color_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_GRAY_ALPHA) {
    png_set_gray_to_rgb(png);
  }
  if (bit_depth == 16) png_set_strip_16(png);
  png_set_filler(png, kPngOpaque, PNG_FILLER_AFTER);
}

// The image is allocated here, where the size is first known; a failure is raised to libpng only
// after the handler has finished, since its error path jumps and must not leave a catch block.
void on_header(png_structp png, png_infop info) {
  Reading* const reading = reading_of(png);
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bit_depth = 0;
  int color_type = 0;
  png_get_IHDR(png, info, &width, &height, &bit_depth, &color_type, nullptr, nullptr, nullptr);
  try {
    check_image_size(width, height);
    reading->decoded->pixels =
        raster::RgbaCanvas(static_cast<int>(width), static_cast<int>(height));
  } catch (const ImageDecodeError&) {
    reading->too_large = true;
  } catch (...) {  // nothing may leave through libpng
    reading->failed_allocation = true;
  }
  if (reading->too_large) png_error(png, "image too large");
  if (reading->failed_allocation) png_error(png, "out of memory");
  reading->decoded->mode = mode_of(color_type);
  request_rgba(png, color_type, bit_depth);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != kPngChannels * width) png_error(png, "unexpected row layout");
}

// Interlaced images arrive in seven passes over partial rows; combining merges each pass into the
// row already there (for other images it is a copy).
void on_row(png_structp png, png_bytep new_row, png_uint_32 row, int) {
  raster::RgbaCanvas& pixels = reading_of(png)->decoded->pixels;
  if (new_row == nullptr || row >= static_cast<png_uint_32>(pixels.height())) return;
  png_progressive_combine_row(png, pixels.row(static_cast<int>(row)), new_row);
}

bool read_with_libpng(std::span<const std::uint8_t> bytes, Reading* reading) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, reading, on_error, on_warning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_progressive_read_fn(png, reading, on_header, on_row, nullptr);
  png_process_data(png, info, const_cast<png_bytep>(bytes.data()), bytes.size());
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

DecodedImage decode_png(std::span<const std::uint8_t> bytes) {
  DecodedImage decoded{raster::RgbaCanvas(0, 0), SourceMode::kRgb};
  Reading reading;
  reading.decoded = &decoded;
  if (!read_with_libpng(bytes, &reading)) {
    throw ImageDecodeError(std::string("PNG decoding failed: ") + reading.message.data());
  }
  if (decoded.pixels.width() == 0) throw ImageDecodeError("PNG data ends before the image header");
  if (decoded.mode != SourceMode::kRgba) {
    // Transparency of palette and grey images is dropped, and rows that never arrived are black
    // rather than transparent, as for any other opaque image.
    for (int row = 0; row < decoded.pixels.height(); ++row) {
      std::uint8_t* const pixels = decoded.pixels.row(row);
      for (std::size_t at = 3; at < decoded.pixels.stride(); at += kPngChannels) pixels[at] = kPngOpaque;
    }
  }
  return decoded;
}

}  // namespace image
