#include "platform/raster/index_canvas.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace raster {
namespace {

// Runs are filled with whole 16-byte stores, the last ones overlapping those before, rather than
// a call to memset per row: strokes are short and drawn by the million. Runs of a typical
// stroke's length take a fixed sequence of stores, which keeps the loop exits predictable.
constexpr std::size_t kBlockBytes = 16;
constexpr std::size_t kPairBytes = 2 * kBlockBytes;
constexpr std::size_t kQuadBytes = 4 * kBlockBytes;
using Block = std::array<std::uint8_t, kBlockBytes>;

void store(std::uint8_t* at, const Block& block) {
  std::memcpy(at, block.data(), kBlockBytes);
}

void fill_run(std::uint8_t* at, std::size_t count, const Block& block) {
  std::uint8_t* const end = at + count;
  if (count < kBlockBytes) {
    for (; at != end; ++at) *at = block[0];
    return;
  }
  if (count <= kPairBytes) {
    store(at, block);
    store(end - kBlockBytes, block);
    return;
  }
  // Whole pairs until more than a pair but at most four blocks remain, which the last four
  // stores cover.
  while (end - at > static_cast<std::ptrdiff_t>(kQuadBytes)) {
    store(at, block);
    store(at + kBlockBytes, block);
    at += kPairBytes;
  }
  store(at, block);
  store(at + kBlockBytes, block);
  store(end - kPairBytes, block);
  store(end - kBlockBytes, block);
}

}  // namespace

void IndexBand::draw_line(double x0, double y0, double x1, double y1, double width,
                          std::uint8_t index, LineCap cap) {
  if (!all_drawable({x0, y0, x1, y1, width})) return;
  Block block;
  block.fill(index);
  const auto stride = static_cast<std::size_t>(clip_.width);
  scan_stroke(x0, y0, x1, y1, width, cap, clip_, [&](int row, int first, int last) {
    fill_run(pixels_ + static_cast<std::size_t>(row) * stride + static_cast<std::size_t>(first),
             static_cast<std::size_t>(last - first + 1), block);
  });
}

IndexCanvas::IndexCanvas(int width, int height) : width_(width), height_(height) {
  if (width < 0 || height < 0 ||
      static_cast<std::size_t>(width) * static_cast<std::size_t>(height) > kMaxPixels) {
    throw std::length_error("canvas size out of range");
  }
  pixels_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
}

std::uint8_t IndexCanvas::index(int column, int row) const {
  if (column < 0 || row < 0 || column >= width_ || row >= height_) return 0;
  return pixels_[static_cast<std::size_t>(row) * width_ + column];
}

IndexBand IndexCanvas::band(int first_row, int end_row) {
  first_row = std::clamp(first_row, 0, height_);
  end_row = std::clamp(end_row, first_row, height_);
  return IndexBand(pixels_.data(), Clip{width_, first_row, end_row});
}

void IndexCanvas::draw_line(double x0, double y0, double x1, double y1, double width,
                            std::uint8_t index, LineCap cap) {
  band(0, height_).draw_line(x0, y0, x1, y1, width, index, cap);
}

}  // namespace raster
