#pragma once
// Filling a run of pixels with one value, shared by the canvases. Runs are filled with whole
// 16-byte stores, the last ones overlapping those before, rather than a call to memset or a store
// per pixel: strokes are short and drawn by the million. Runs of a typical stroke's length take
// a fixed sequence of stores, which keeps the loop exits predictable.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace raster {

inline constexpr std::size_t kFillBlockBytes = 16;
using FillBlock = std::array<std::uint8_t, kFillBlockBytes>;

// A block of the pixel value repeated: `pixel` holds kPixelBytes bytes, which divide 16.
template <std::size_t kPixelBytes>
FillBlock fill_block(const std::uint8_t* pixel) {
  FillBlock block;
  for (std::size_t at = 0; at < kFillBlockBytes; at += kPixelBytes) {
    std::memcpy(block.data() + at, pixel, kPixelBytes);
  }
  return block;
}

// Fills `count` bytes from `at`, a whole number of pixels, with the block's pixel value. Every
// store begins on a pixel boundary, so overlapping stores write the same bytes.
template <std::size_t kPixelBytes>
void fill_run(std::uint8_t* at, std::size_t count, const FillBlock& block) {
  constexpr std::size_t kPairBytes = 2 * kFillBlockBytes;
  constexpr std::size_t kQuadBytes = 4 * kFillBlockBytes;
  auto store = [&block](std::uint8_t* to) { std::memcpy(to, block.data(), kFillBlockBytes); };
  std::uint8_t* const end = at + count;
  if (count < kFillBlockBytes) {
    for (; at != end; at += kPixelBytes) std::memcpy(at, block.data(), kPixelBytes);
    return;
  }
  if (count <= kPairBytes) {
    store(at);
    store(end - kFillBlockBytes);
    return;
  }
  // Whole pairs until more than a pair but at most four blocks remain, which the last four
  // stores cover.
  while (end - at > static_cast<std::ptrdiff_t>(kQuadBytes)) {
    store(at);
    store(at + kFillBlockBytes);
    at += kPairBytes;
  }
  store(at);
  store(at + kFillBlockBytes);
  store(end - kPairBytes);
  store(end - kFillBlockBytes);
}

}  // namespace raster
