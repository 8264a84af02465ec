#include "platform/raster/png_encoder.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstring>
#include <new>
#include <string>

namespace raster {
namespace {

constexpr int kBitDepth = 8;
constexpr std::size_t kRgbaChannels = 4;
constexpr std::size_t kMaxPaletteSize = 256;
constexpr std::uint8_t kEncoderOpaque = 255;
// Level 1 with run-length matching only: a picture of flat strokes is mostly long runs of one
// value, which this finds nearly as well as a full search at a fraction of the time.
constexpr int kCompressionLevel = 1;
constexpr int kCompressionStrategy = Z_RLE;
// Larger IDAT chunks than libpng's default 8 KB: fewer chunk headers and write calls.
constexpr std::size_t kChunkBytes = std::size_t{1} << 16;
// Flat pictures compress well, so a fraction of the raw size is usually the whole file.
constexpr std::size_t kExpectedCompression = 8;
constexpr std::size_t kMessageSize = 200;

// What libpng is asked to write: rows of `row_bytes` each, packed, and for indexed colour the
// palette.
struct PngImage {
  int width = 0;
  int height = 0;
  int color_type = PNG_COLOR_TYPE_RGBA;
  std::size_t row_bytes = 0;
  const std::uint8_t* rows = nullptr;
  const std::vector<Rgba>* palette = nullptr;
};

struct Failure {
  std::array<char, kMessageSize> message{};

  void set(const char* text) { std::strncpy(message.data(), text, message.size() - 1); }
};

[[noreturn]] void on_error(png_structp png, png_const_charp message) {
  static_cast<Failure*>(png_get_error_ptr(png))->set(message);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void append_bytes(png_structp png, png_bytep data, std::size_t length) {
  bool stored = true;
  try {
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    bytes->insert(bytes->end(), data, data + length);
  } catch (const std::bad_alloc&) {
    stored = false;
  }
  // Raised outside the handler: libpng leaves by longjmp, which must not cross a catch.
  if (!stored) png_error(png, "out of memory");
}

void flush_nothing(png_structp) {}

void set_palette(png_structp png, png_infop info, const std::vector<Rgba>& palette) {
  std::array<png_color, kMaxPaletteSize> colors{};
  std::array<png_byte, kMaxPaletteSize> alphas{};
  int last_translucent = -1;
  for (std::size_t entry = 0; entry < palette.size(); ++entry) {
    colors[entry] = {palette[entry].red, palette[entry].green, palette[entry].blue};
    alphas[entry] = palette[entry].alpha;
    if (palette[entry].alpha != kEncoderOpaque) last_translucent = static_cast<int>(entry);
  }
  png_set_PLTE(png, info, colors.data(), static_cast<int>(palette.size()));
  // tRNS lists alphas up to the last entry that needs one; later entries are opaque.
  if (last_translucent >= 0) png_set_tRNS(png, info, alphas.data(), last_translucent + 1, nullptr);
}

// Runs libpng over the image into `bytes`. libpng reports errors by longjmp back into this
// frame, so it holds no C++ object that a jump could skip: the output lives with the caller and
// the message in `failure`.
bool write_with_libpng(const PngImage& image, std::vector<std::uint8_t>* bytes, Failure* failure) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, failure, on_error, on_warning);
  if (png == nullptr) {
    failure->set("cannot start libpng");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    failure->set("cannot start libpng");
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, bytes, append_bytes, flush_nothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), kBitDepth, image.color_type,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  if (image.palette != nullptr) set_palette(png, info, *image.palette);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, kCompressionLevel);
  png_set_compression_strategy(png, kCompressionStrategy);
  png_set_compression_buffer_size(png, kChunkBytes);
  png_write_info(png, info);
  for (int row = 0; row < image.height; ++row) {
    png_write_row(png, image.rows + static_cast<std::size_t>(row) * image.row_bytes);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

std::vector<std::uint8_t> encode(const PngImage& image) {
  if (image.width == 0 || image.height == 0) throw PngEncodeError("PNG needs at least one pixel");
  std::vector<std::uint8_t> bytes;
  bytes.reserve(image.row_bytes * static_cast<std::size_t>(image.height) / kExpectedCompression +
                kChunkBytes);
  Failure failure;
  if (!write_with_libpng(image, &bytes, &failure)) {
    throw PngEncodeError(std::string("PNG encoding failed: ") + failure.message.data());
  }
  return bytes;
}

// The largest byte, kept per lane over blocks of a fixed width so that the compiler turns the
// inner loop into vector maxima: a picture has millions of pixels and this check sees each.
std::uint8_t largest_index(const std::vector<std::uint8_t>& pixels) {
  constexpr std::size_t kLanes = 32;
  std::array<std::uint8_t, kLanes> lanes{};
  const std::uint8_t* const data = pixels.data();
  std::size_t at = 0;
  for (; at + kLanes <= pixels.size(); at += kLanes) {
    for (std::size_t lane = 0; lane < kLanes; ++lane) {
      const std::uint8_t value = data[at + lane];
      lanes[lane] = value > lanes[lane] ? value : lanes[lane];
    }
  }
  std::uint8_t largest = *std::max_element(lanes.begin(), lanes.end());
  for (; at < pixels.size(); ++at) largest = std::max(largest, data[at]);
  return largest;
}

}  // namespace

std::vector<std::uint8_t> encode_png(const RgbaCanvas& canvas) {
  return encode({canvas.width(), canvas.height(), PNG_COLOR_TYPE_RGBA,
                 static_cast<std::size_t>(canvas.width()) * kRgbaChannels, canvas.pixels().data(),
                 nullptr});
}

std::vector<std::uint8_t> encode_png(const IndexCanvas& canvas, const std::vector<Rgba>& palette) {
  if (palette.empty() || palette.size() > kMaxPaletteSize) {
    throw PngEncodeError("PNG palette needs 1 to 256 colours");
  }
  if (largest_index(canvas.pixels()) >= palette.size()) {
    throw PngEncodeError("PNG pixel index beyond the palette");
  }
  return encode({canvas.width(), canvas.height(), PNG_COLOR_TYPE_PALETTE,
                 static_cast<std::size_t>(canvas.width()), canvas.pixels().data(), &palette});
}

}  // namespace raster
