/*
 * Picks a decoder by comparing the data's opening bytes with each known signature in turn, and
 * holds the size check each decoder calls before allocating pixels. has_image_signature uses the
 * same signatures, so a prefix alone can be judged.
 */
#include "platform/image/image_decoder.h"

#include <algorithm>
#include <array>
#include <string>

namespace image {
namespace {

// Data shorter than the signature never matches, so empty input falls through to kNotAnImage.
bool starts_with(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> magic) {
  return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

constexpr std::array<std::uint8_t, 3> kJpegMagic{0xFF, 0xD8, 0xFF};
constexpr std::array<std::uint8_t, 8> kPngMagic{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::array<std::uint8_t, 4> kGifMagic{'G', 'I', 'F', '8'};
constexpr std::array<std::uint8_t, 2> kBmpMagic{'B', 'M'};

}  // namespace

void check_image_size(std::size_t width, std::size_t height) {
  if (width == 0 || height == 0) throw ImageDecodeError("image has no pixels");
  // Dividing instead of multiplying cannot overflow, and zero was refused above. Example: 8000 ×
  // 5000 gives a limit of 33554432 / 5000 = 6710, and 8000 > 6710, so it is refused.
  if (width > kMaxImagePixels / height) {
    throw ImageDecodeError("image of " + std::to_string(width) + " x " + std::to_string(height) +
                           " pixels is too large");
  }
}

DecodedImage decode_image(std::span<const std::uint8_t> bytes) {
  if (starts_with(bytes, kJpegMagic)) return decode_jpeg(bytes);
  if (starts_with(bytes, kPngMagic)) return decode_png(bytes);
  if (starts_with(bytes, kGifMagic)) return decode_gif(bytes);
  if (starts_with(bytes, kBmpMagic)) return decode_bmp(bytes);
  throw ImageDecodeError(kNotAnImage);
}

bool has_image_signature(std::span<const std::uint8_t> first_bytes) {
  return starts_with(first_bytes, kJpegMagic) || starts_with(first_bytes, kPngMagic) ||
         starts_with(first_bytes, kGifMagic) || starts_with(first_bytes, kBmpMagic);
}

}  // namespace image
