#include "platform/raster/lanczos_resampler.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace raster {
namespace {

constexpr double kLobes = 3;
constexpr std::size_t kResampledChannels = 4;

// One pixel's four channels as a vector, so that one operation filters all of them at once.
using Pixel = float __attribute__((vector_size(16)));
using PixelBytes = std::uint8_t __attribute__((vector_size(4)));

double sinc(double x) {
  const double angle = std::numbers::pi * x;
  return std::sin(angle) / angle;
}

double lanczos(double x) {
  if (x == 0) return 1;
  if (std::abs(x) >= kLobes) return 0;
  return sinc(x) * sinc(x / kLobes);
}

// For every target pixel along one axis: the first source pixel it reads and the weights of the
// consecutive source pixels from there on (in one flat list, `offset` marking where each target
// pixel's weights begin). The first source pixel and the end of the range never decrease.
// Each weight is held in all four lanes of a vector, ready to multiply a pixel.
struct Taps {
  std::vector<int> first;
  std::vector<std::size_t> offset;  // one more entry than target pixels
  std::vector<Pixel> weights;
  int widest = 0;

  int count(int target) const { return static_cast<int>(offset[target + 1] - offset[target]); }
  const Pixel* weights_of(int target) const { return weights.data() + offset[target]; }
};

Taps lanczos_taps(int source_size, int target_size) {
  const double scale = static_cast<double>(source_size) / target_size;
  const double filter_scale = std::max(scale, 1.0);
  const double support = kLobes * filter_scale;
  Taps taps;
  taps.first.resize(target_size);
  taps.offset.resize(target_size + 1);
  std::vector<double> window;
  for (int target = 0; target < target_size; ++target) {
    const double centre = (target + 0.5) * scale;
    const int first = std::max(0, static_cast<int>(std::floor(centre - support + 0.5)));
    const int end =
        std::clamp(static_cast<int>(std::floor(centre + support + 0.5)), first + 1, source_size);
    window.clear();
    double total = 0;
    for (int source = first; source < end; ++source) {
      window.push_back(lanczos((source - centre + 0.5) / filter_scale));
      total += window.back();
    }
    taps.first[target] = first;
    taps.offset[target] = taps.weights.size();
    for (const double weight : window) {
      const auto normalised = static_cast<float>(total != 0 ? weight / total : 1.0 / window.size());
      taps.weights.push_back(Pixel{normalised, normalised, normalised, normalised});
    }
    taps.widest = std::max(taps.widest, end - first);
  }
  taps.offset[target_size] = taps.weights.size();
  return taps;
}

// A source row with its colours multiplied by alpha; all channels on the scale 0 to 255 · 255.
// Answers the columns [first, last] that are not fully transparent (first > last if none).
void premultiply(const std::uint8_t* row, int width, Pixel* out, int& first, int& last) {
  first = width;
  last = -1;
  for (int column = 0; column < width; ++column) {
    const std::uint8_t* const pixel = row + kResampledChannels * static_cast<std::size_t>(column);
    PixelBytes bytes;
    std::memcpy(&bytes, pixel, sizeof bytes);
    const Pixel values = __builtin_convertvector(bytes, Pixel);
    // Colours times alpha; alpha times 255, the same scale.
    out[column] = Pixel{values[0], values[1], values[2], 255.0f} * values[3];
    if (pixel[3] != 0) {
      first = std::min(first, column);
      last = column;
    }
  }
}

// Filters one premultiplied source row along the row into `out`. Target pixels whose taps all
// fall on transparent source pixels are zero without any arithmetic: margins and the space
// between parts of a design are mostly transparent.
void filter_row(const Pixel* source, int first_opaque, int last_opaque, const Taps& columns,
                Pixel* out) {
  const int width = static_cast<int>(columns.first.size());
  for (int target = 0; target < width; ++target) {
    const int first = columns.first[target];
    const int count = columns.count(target);
    if (first > last_opaque || first + count <= first_opaque) {
      out[target] = Pixel{};
      continue;
    }
    const Pixel* const weights = columns.weights_of(target);
    const Pixel* const pixels = source + first;
    // Four partial sums, so that each addition need not wait for the one before it.
    Pixel sums[4] = {};
    int tap = 0;
    for (; tap + 4 <= count; tap += 4) {
      for (int lane = 0; lane < 4; ++lane) sums[lane] += weights[tap + lane] * pixels[tap + lane];
    }
    for (; tap < count; ++tap) sums[0] += weights[tap] * pixels[tap];
    out[target] = (sums[0] + sums[1]) + (sums[2] + sums[3]);
  }
}

std::uint8_t to_byte(float value) {
  return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f) + 0.5f);
}

// Back to straight 8-bit RGBA.
void unpremultiply(const Pixel* sums, int width, Rgba clear, std::uint8_t* row) {
  for (int column = 0; column < width; ++column) {
    const Pixel sum = sums[column];
    const std::uint8_t alpha = to_byte(sum[3] * (1.0f / 255.0f));
    std::uint8_t* const pixel = row + kResampledChannels * static_cast<std::size_t>(column);
    if (alpha == 0) {
      pixel[0] = clear.red;
      pixel[1] = clear.green;
      pixel[2] = clear.blue;
      pixel[3] = 0;
      continue;
    }
    const float to_straight = 255.0f / sum[3];
    pixel[0] = to_byte(sum[0] * to_straight);
    pixel[1] = to_byte(sum[1] * to_straight);
    pixel[2] = to_byte(sum[2] * to_straight);
    pixel[3] = alpha;
  }
}

}  // namespace

RgbaCanvas resample_lanczos(const RgbaCanvas& source, int width, int height, Rgba clear) {
  if (width <= 0 || height <= 0 || source.width() == 0 || source.height() == 0) {
    throw std::invalid_argument("resampling needs pixels on both sides");
  }
  RgbaCanvas result(width, height);
  const Taps columns = lanczos_taps(source.width(), width);
  const Taps rows = lanczos_taps(source.height(), height);
  // Row-filtered source rows, in a ring indexed by source row: each target row needs a run of
  // consecutive source rows that only moves forward.
  const int ring_rows = rows.widest;
  std::vector<Pixel> ring(static_cast<std::size_t>(ring_rows) * width);
  std::vector<char> ring_row_clear(ring_rows);
  std::vector<Pixel> premultiplied(source.width());
  std::vector<Pixel> sums(width);
  int next_source_row = 0;
  for (int target_row = 0; target_row < height; ++target_row) {
    const int first = rows.first[target_row];
    const int count = rows.count(target_row);
    for (; next_source_row < first + count; ++next_source_row) {
      const int slot = next_source_row % ring_rows;
      Pixel* const filtered = ring.data() + static_cast<std::size_t>(slot) * width;
      int first_opaque = 0;
      int last_opaque = -1;
      premultiply(source.row(next_source_row), source.width(), premultiplied.data(), first_opaque,
                  last_opaque);
      ring_row_clear[slot] = first_opaque > last_opaque;
      if (ring_row_clear[slot]) continue;
      filter_row(premultiplied.data(), first_opaque, last_opaque, columns, filtered);
    }
    // Row by row over the taps, so that every column's sum is independent of its neighbours';
    // transparent rows add nothing.
    const Pixel* const weights = rows.weights_of(target_row);
    std::fill(sums.begin(), sums.end(), Pixel{});
    for (int tap = 0; tap < count; ++tap) {
      const int slot = (first + tap) % ring_rows;
      if (ring_row_clear[slot]) continue;
      const Pixel* const filtered = ring.data() + static_cast<std::size_t>(slot) * width;
      const Pixel weight = weights[tap];
      for (int column = 0; column < width; ++column) sums[column] += weight * filtered[column];
    }
    unpremultiply(sums.data(), width, clear, result.row(target_row));
  }
  return result;
}

}  // namespace raster
