#include "platform/raster/gaussian_blur.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/raster/gaussian_kernel.h"

namespace raster {
namespace {

constexpr std::size_t kBlurChannels = 4;
constexpr std::uint32_t kBlurHalf = GaussianKernel::kOne / 2;

// Work only where needed: a pixel whose neighbours within the kernel's radius along the pass all
// equal it keeps its value, since the weights sum to exactly one. A drawing is mostly such pixels
// (background, and the inside of strokes), so each pass first marks the pixels that have a
// differing neighbour, comparing whole pixels as 32-bit words, and filters only runs of those.
std::uint32_t word_at(const std::uint8_t* pixels, std::size_t column) {
  std::uint32_t word;
  std::memcpy(&word, pixels + kBlurChannels * column, sizeof word);
  return word;
}

// Marks in `changed` the columns where the pixels of two lines differ.
void mark_differences(const std::uint8_t* line, const std::uint8_t* other, std::size_t width,
                      std::uint8_t* changed) {
  for (std::size_t column = 0; column < width; ++column) {
    changed[column] |= word_at(line, column) != word_at(other, column);
  }
}

// Calls filter(first, end) for each maximal run of columns marked in `changed`.
template <typename Filter>
void for_each_changed_run(const std::vector<std::uint8_t>& changed, Filter&& filter) {
  const std::size_t width = changed.size();
  std::size_t column = 0;
  while (column < width) {
    while (column < width && changed[column] == 0) ++column;
    const std::size_t first = column;
    while (column < width && changed[column] != 0) ++column;
    if (first < column) filter(first, column);
  }
}

// The weighted sum over the kernel for the bytes [first, end) of a line, where `line(offset)`
// gives the line `offset` pixels away along the pass, rounded into `out`. The loops run over the
// bytes as one flat array, which the compiler turns into vector code.
template <typename Line>
void filter_bytes(const GaussianKernel& kernel, std::size_t first, std::size_t end, Line&& line,
                  std::uint32_t* sums, std::uint8_t* out) {
  const std::uint8_t* const middle = line(0);
  const std::uint32_t centre = kernel.weights[0];
  for (std::size_t at = first; at < end; ++at) sums[at] = centre * middle[at];
  for (int offset = 1; offset <= kernel.radius; ++offset) {
    const std::uint32_t weight = kernel.weights[offset];
    const std::uint8_t* const before = line(-offset);
    const std::uint8_t* const after = line(offset);
    for (std::size_t at = first; at < end; ++at) {
      sums[at] += weight * (static_cast<std::uint32_t>(before[at]) + after[at]);
    }
  }
  for (std::size_t at = first; at < end; ++at) {
    out[at] = static_cast<std::uint8_t>((sums[at] + kBlurHalf) >> GaussianKernel::kBits);
  }
}

void blur_rows(RgbaCanvas& image, const GaussianKernel& kernel) {
  const std::size_t width = static_cast<std::size_t>(image.width());
  const std::size_t stride = image.stride();
  const std::size_t radius = static_cast<std::size_t>(kernel.radius);
  // The row with its edge pixels repeated `radius` times on either side.
  std::vector<std::uint8_t> padded((width + 2 * radius) * kBlurChannels);
  std::vector<std::uint8_t> changed(width);
  std::vector<std::uint32_t> sums(stride);
  const std::uint8_t* const source = padded.data() + radius * kBlurChannels;
  for (int row = 0; row < image.height(); ++row) {
    std::uint8_t* const pixels = image.row(row);
    std::memcpy(padded.data() + radius * kBlurChannels, pixels, stride);
    for (std::size_t at = 0; at < radius; ++at) {
      std::memcpy(padded.data() + at * kBlurChannels, pixels, kBlurChannels);
      std::memcpy(padded.data() + (radius + width + at) * kBlurChannels, pixels + stride - kBlurChannels,
                  kBlurChannels);
    }
    std::fill(changed.begin(), changed.end(), 0);
    for (std::size_t offset = 1; offset <= radius; ++offset) {
      mark_differences(padded.data() + (radius - offset) * kBlurChannels, source, width,
                       changed.data());
      mark_differences(padded.data() + (radius + offset) * kBlurChannels, source, width,
                       changed.data());
    }
    for_each_changed_run(changed, [&](std::size_t first, std::size_t end) {
      filter_bytes(
          kernel, first * kBlurChannels, end * kBlurChannels,
          [&](int offset) { return source + offset * static_cast<std::ptrdiff_t>(kBlurChannels); },
          sums.data(), pixels);
    });
  }
}

// Rows are overwritten top to bottom, so the originals of the rows above the current one are
// kept in a ring of radius + 1 rows; the rows below are still unchanged on the image.
void blur_columns(RgbaCanvas& image, const GaussianKernel& kernel) {
  const std::size_t width = static_cast<std::size_t>(image.width());
  const std::size_t stride = image.stride();
  const int height = image.height();
  const int ring_rows = kernel.radius + 1;
  std::vector<std::uint8_t> ring(static_cast<std::size_t>(ring_rows) * stride);
  std::vector<std::uint8_t> changed(width);
  std::vector<std::uint32_t> sums(stride);
  std::vector<const std::uint8_t*> lines(2 * static_cast<std::size_t>(kernel.radius) + 1);
  for (int row = 0; row < height; ++row) {
    for (int offset = -kernel.radius; offset <= kernel.radius; ++offset) {
      const int source_row = std::clamp(row + offset, 0, height - 1);
      lines[offset + kernel.radius] =
          source_row < row ? ring.data() + static_cast<std::size_t>(source_row % ring_rows) * stride
                           : image.row(source_row);
    }
    const std::uint8_t* const middle = lines[kernel.radius];
    std::fill(changed.begin(), changed.end(), 0);
    for (const std::uint8_t* const line : lines) {
      if (line != middle) mark_differences(line, middle, width, changed.data());
    }
    std::memcpy(ring.data() + static_cast<std::size_t>(row % ring_rows) * stride, middle, stride);
    // The middle line is read from the ring from here on: the image row is being overwritten.
    lines[kernel.radius] = ring.data() + static_cast<std::size_t>(row % ring_rows) * stride;
    for_each_changed_run(changed, [&](std::size_t first, std::size_t end) {
      filter_bytes(
          kernel, first * kBlurChannels, end * kBlurChannels,
          [&](int offset) { return lines[offset + kernel.radius]; }, sums.data(), image.row(row));
    });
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
