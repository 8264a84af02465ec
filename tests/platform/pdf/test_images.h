#pragma once
// Small JPEG and PNG files for tests: JPEGs through libjpeg, PNGs through our raster PNG encoder.

#include <cstdint>
#include <vector>

#include "platform/raster/rgba_canvas.h"

namespace pdf::testing {

// A baseline JPEG of one colour.
std::vector<std::uint8_t> solid_jpeg(int width, int height, raster::Rgba color);

// JPEGs whose header a PDF reader may take but no decoder reads, each made from a small solid
// JPEG: cut off where its scan data begins; claiming 30000 x 30000 pixels; with a Huffman table
// whose code counts exceed the table.
std::vector<std::uint8_t> jpeg_without_scan_data();
std::vector<std::uint8_t> jpeg_claiming_huge_size();
std::vector<std::uint8_t> jpeg_with_broken_huffman_table();

// An RGBA PNG of one colour whose left half is fully transparent.
std::vector<std::uint8_t> half_transparent_png(int width, int height, raster::Rgba color);

// An opaque RGBA PNG of one colour.
std::vector<std::uint8_t> solid_png(int width, int height, raster::Rgba color);

}  // namespace pdf::testing
