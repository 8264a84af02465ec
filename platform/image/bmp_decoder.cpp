// BMP decoding through stb_image (the packaged library holds the implementation, so it is not
// compiled here). stb tolerates data that ends early and leaves the missing pixels black.
#include <stb_image.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "platform/image/image_decoder.h"

namespace image {
namespace {

constexpr int kBmpChannels = 4;

struct FreeStb {
  void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

}  // namespace

DecodedImage decode_bmp(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M')
    throw ImageDecodeError("not a BMP image");
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX))
    throw ImageDecodeError("BMP data too large");
  const auto length = static_cast<int>(bytes.size());
  int width = 0;
  int height = 0;
  int channels = 0;
  // The size is checked before stb allocates anything for the pixels.
  if (stbi_info_from_memory(bytes.data(), length, &width, &height, &channels) == 0) {
    throw ImageDecodeError(std::string("BMP decoding failed: ") + stbi_failure_reason());
  }
  check_image_size(static_cast<std::size_t>(width), static_cast<std::size_t>(height));
  std::unique_ptr<stbi_uc, FreeStb> pixels(
      stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, kBmpChannels));
  if (!pixels) throw ImageDecodeError(std::string("BMP decoding failed: ") + stbi_failure_reason());
  DecodedImage decoded{raster::RgbaCanvas(width, height),
                       channels == kBmpChannels ? SourceMode::kRgba : SourceMode::kRgb};
  std::memcpy(decoded.pixels.row(0), pixels.get(),
              decoded.pixels.stride() * static_cast<std::size_t>(height));
  return decoded;
}

}  // namespace image
