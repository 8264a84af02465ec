#pragma once
// Small JPEG and PNG files for tests: JPEGs through libjpeg, PNGs through our raster PNG encoder.

#include <cstdint>
#include <vector>

#include "platform/raster/rgba_canvas.h"

namespace pdf::testing {

// A baseline JPEG of one colour.
std::vector<std::uint8_t> solid_jpeg(int width, int height, raster::Rgba color);

// An RGBA PNG of one colour whose left half is fully transparent.
std::vector<std::uint8_t> half_transparent_png(int width, int height, raster::Rgba color);

// An opaque RGBA PNG of one colour.
std::vector<std::uint8_t> solid_png(int width, int height, raster::Rgba color);

}  // namespace pdf::testing
