#pragma once
// A picture decoded from an image file, as RGBA, with what a caller needs to know to turn it into
// plain RGB the way a picture with transparency is usually shown.

#include <cstddef>
#include <stdexcept>

#include "platform/raster/rgba_canvas.h"

namespace image {

// How the file stored its pixels.
enum class SourceMode {
  kRgb,   // plain RGB: alpha is 255 everywhere
  kRgba,  // RGB with an alpha channel: alpha as stored, for compositing
  // Anything else (grey, palette, CMYK, grey with alpha, ...), converted straight to RGB: alpha is
  // 255 everywhere and transparency is dropped, so a transparent palette entry shows the colour
  // stored for it.
  kOther,
};

struct DecodedImage {
  raster::RgbaCanvas pixels;
  SourceMode mode = SourceMode::kRgb;
};

// Data that holds no picture we can decode, or a picture too large to hold.
class ImageDecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Decoders refuse pictures with more pixels than this (32 M, e.g. a 6500 × 5000 photograph;
// 128 MB as RGBA): a header of a few bytes can claim gigabytes, and compressed data can
// legitimately expand a thousandfold, so the bytes on hand bound nothing.
constexpr std::size_t kMaxImagePixels = std::size_t{1} << 25;

// Throws ImageDecodeError when width × height is zero or beyond kMaxImagePixels.
void check_image_size(std::size_t width, std::size_t height);

}  // namespace image
