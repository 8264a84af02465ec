#include "platform/raster/gaussian_blur.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/raster/gaussian_kernel.h"

namespace raster {
namespace {

constexpr std::size_t kChannels = 4;
constexpr std::uint32_t kHalf = GaussianKernel::kOne / 2;

// The loops below run over the bytes of a row as one flat array (a neighbour pixel is kChannels
// bytes away), which the compiler turns into vector code.
void store_rounded(const std::uint32_t* sums, std::size_t count, std::uint8_t* out) {
  for (std::size_t at = 0; at < count; ++at) {
    out[at] = static_cast<std::uint8_t>((sums[at] + kHalf) >> GaussianKernel::kBits);
  }
}

void blur_rows(RgbaCanvas& image, const GaussianKernel& kernel) {
  const std::size_t stride = image.stride();
  const std::size_t pad = kChannels * static_cast<std::size_t>(kernel.radius);
  std::vector<std::uint8_t> padded(stride + 2 * pad);
  std::vector<std::uint32_t> sums(stride);
  std::uint8_t* const source = padded.data() + pad;
  for (int row = 0; row < image.height(); ++row) {
    std::uint8_t* const pixels = image.row(row);
    std::memcpy(source, pixels, stride);
    for (std::size_t at = 0; at < pad; at += kChannels) {
      std::memcpy(padded.data() + at, pixels, kChannels);
      std::memcpy(source + stride + at, pixels + stride - kChannels, kChannels);
    }
    const std::uint32_t centre = kernel.weights[0];
    for (std::size_t at = 0; at < stride; ++at) sums[at] = centre * source[at];
    for (int offset = 1; offset <= kernel.radius; ++offset) {
      const std::uint32_t weight = kernel.weights[offset];
      const std::size_t shift = kChannels * static_cast<std::size_t>(offset);
      const std::uint8_t* const left = source - shift;
      const std::uint8_t* const right = source + shift;
      for (std::size_t at = 0; at < stride; ++at) {
        sums[at] += weight * (static_cast<std::uint32_t>(left[at]) + right[at]);
      }
    }
    store_rounded(sums.data(), stride, pixels);
  }
}

// Rows are overwritten top to bottom, so the originals of the rows above the current one are
// kept in a ring of radius + 1 rows; the rows below are still unchanged on the image.
void blur_columns(RgbaCanvas& image, const GaussianKernel& kernel) {
  const std::size_t stride = image.stride();
  const int height = image.height();
  const int ring_rows = kernel.radius + 1;
  std::vector<std::uint8_t> ring(static_cast<std::size_t>(ring_rows) * stride);
  std::vector<std::uint32_t> sums(stride);
  std::vector<std::uint8_t> result(stride);
  auto original = [&](int row, int current) -> const std::uint8_t* {
    row = std::clamp(row, 0, height - 1);
    if (row < current) return ring.data() + static_cast<std::size_t>(row % ring_rows) * stride;
    return image.row(row);
  };
  for (int row = 0; row < height; ++row) {
    const std::uint8_t* const middle = image.row(row);
    const std::uint32_t centre = kernel.weights[0];
    for (std::size_t at = 0; at < stride; ++at) sums[at] = centre * middle[at];
    for (int offset = 1; offset <= kernel.radius; ++offset) {
      const std::uint32_t weight = kernel.weights[offset];
      const std::uint8_t* const above = original(row - offset, row);
      const std::uint8_t* const below = original(row + offset, row);
      for (std::size_t at = 0; at < stride; ++at) {
        sums[at] += weight * (static_cast<std::uint32_t>(above[at]) + below[at]);
      }
    }
    store_rounded(sums.data(), stride, result.data());
    std::memcpy(ring.data() + static_cast<std::size_t>(row % ring_rows) * stride, middle, stride);
    std::memcpy(image.row(row), result.data(), stride);
  }
}

}  // namespace

void gaussian_blur(RgbaCanvas& image, double sigma) {
  const GaussianKernel kernel = discrete_gaussian(sigma);
  if (image.width() == 0 || image.height() == 0) return;
  blur_rows(image, kernel);
  blur_columns(image, kernel);
}

}  // namespace raster
