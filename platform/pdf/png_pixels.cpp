#include "platform/pdf/png_pixels.h"

#include <png.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/embroidery/byte_cursor.h"
#include "platform/pdf/pdf_error.h"

namespace pdf {
namespace {

constexpr std::uint8_t kOpaque = 255;
constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Where the header's bit depth sits: signature, chunk length and type, width and height.
constexpr std::size_t kBitDepthOffset = 8 + 8 + 8;
// Deflate shrinks data by at most this much.
constexpr std::uint64_t kDeflateMaxRatio = 1032;

int channels_of_color_type(int color_type) {
  switch (color_type) {
    case 2:
      return 3;  // RGB
    case 4:
      return 2;  // grey and alpha
    case 6:
      return 4;  // RGBA
    default:
      return 1;  // grey, palette
  }
}

// Whether the file is large enough to hold the image its header claims: its rows (each with a
// filter byte) cannot be more than kDeflateMaxRatio times the compressed data. A header claiming
// more is a lie we must not allocate for. libpng has already checked that the header comes first.
bool could_hold(std::span<const std::uint8_t> bytes, std::uint64_t width, std::uint64_t height) {
  embroidery::ByteCursor cursor(bytes);
  cursor.seek(kBitDepthOffset);
  const int bit_depth = cursor.u8();
  const int channels = channels_of_color_type(cursor.u8());
  if (!cursor.ok()) return false;
  const std::uint64_t row_bytes = (width * channels * bit_depth + 7) / 8 + 1;
  return row_bytes * height <= kDeflateMaxRatio * bytes.size();
}

// Frees libpng's reader state on every way out, including an exception.
class PngImage {
 public:
  PngImage() { image_.version = PNG_IMAGE_VERSION; }
  ~PngImage() { png_image_free(&image_); }
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;

  png_image& get() { return image_; }

  [[noreturn]] void fail(const char* what) {
    throw PdfError(std::string(what) + ": " + image_.message);
  }

 private:
  png_image image_{};
};

// Splits interleaved pixels with a trailing alpha byte into colour rows and an alpha plane.
void split_alpha(const std::vector<std::uint8_t>& pixels, int colour_components,
                 ImageSource& source) {
  const std::size_t pixel_count = pixels.size() / (colour_components + 1);
  source.bytes.resize(pixel_count * colour_components);
  source.alpha.resize(pixel_count);
  const std::uint8_t* in = pixels.data();
  std::uint8_t* colour = source.bytes.data();
  for (std::size_t pixel = 0; pixel < pixel_count; ++pixel) {
    for (int component = 0; component < colour_components; ++component) *colour++ = *in++;
    source.alpha[pixel] = *in++;
  }
  const bool opaque = std::all_of(source.alpha.begin(), source.alpha.end(),
                                  [](std::uint8_t alpha) { return alpha == kOpaque; });
  if (opaque) source.alpha.clear();
}

}  // namespace

bool looks_like_png(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= sizeof kSignature &&
         std::equal(kSignature, kSignature + sizeof kSignature, bytes.begin());
}

ImageSource decode_png(std::span<const std::uint8_t> bytes) {
  PngImage png;
  if (!png_image_begin_read_from_memory(&png.get(), bytes.data(), bytes.size())) {
    png.fail("cannot read PNG");
  }
  const png_uint_32 file_format = png.get().format;
  const bool colour = (file_format & PNG_FORMAT_FLAG_COLOR) != 0;
  const bool alpha = (file_format & PNG_FORMAT_FLAG_ALPHA) != 0;
  const std::uint64_t pixel_count = std::uint64_t{png.get().width} * png.get().height;
  if (pixel_count == 0 || pixel_count > kMaxPngPixels) throw PdfError("PNG is too large");
  if (!could_hold(bytes, png.get().width, png.get().height)) {
    throw PdfError("PNG claims more pixels than its data could hold");
  }

  // Read 8 bits per channel, keeping grey as grey; libpng expands palettes and tRNS colour keys
  // into an alpha channel.
  png.get().format =
      (colour ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY) | (alpha ? PNG_FORMAT_FLAG_ALPHA : 0);
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(png.get()));
  if (!png_image_finish_read(&png.get(), nullptr, pixels.data(), 0, nullptr)) {
    png.fail("cannot decode PNG");
  }

  ImageSource source;
  source.encoding = ImageEncoding::raw;
  source.width = static_cast<int>(png.get().width);
  source.height = static_cast<int>(png.get().height);
  source.components = colour ? 3 : 1;
  if (alpha) {
    split_alpha(pixels, source.components, source);
  } else {
    source.bytes = std::move(pixels);
  }
  return source;
}

}  // namespace pdf
