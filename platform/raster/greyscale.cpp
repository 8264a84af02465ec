#include "platform/raster/greyscale.h"

#include <cstdint>

namespace raster {
namespace {

// The BT.601 weights in 16-bit fixed point; they sum to exactly 65536, so white stays white.
constexpr std::uint32_t kRedWeight = 19595;
constexpr std::uint32_t kGreenWeight = 38470;
constexpr std::uint32_t kBlueWeight = 7471;
constexpr std::uint32_t kGreyHalf = 1u << 15;
constexpr int kBits = 16;

}  // namespace

void to_greyscale(RgbaCanvas& image) {
  const std::size_t stride = image.stride();
  for (int row = 0; row < image.height(); ++row) {
    std::uint8_t* const pixels = image.row(row);
    for (std::size_t at = 0; at < stride; at += 4) {
      const auto luma =
          static_cast<std::uint8_t>((kRedWeight * pixels[at] + kGreenWeight * pixels[at + 1] +
                                     kBlueWeight * pixels[at + 2] + kGreyHalf) >>
                                    kBits);
      pixels[at] = luma;
      pixels[at + 1] = luma;
      pixels[at + 2] = luma;
    }
  }
}

}  // namespace raster
