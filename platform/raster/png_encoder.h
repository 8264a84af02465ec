#pragma once
// PNG encoding of an RGBA canvas through libpng's simplified write API (8-bit RGBA, colour type 6).

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "platform/raster/rgba_canvas.h"

namespace raster {

class PngEncodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws PngEncodeError when libpng refuses the image (e.g. a canvas without pixels).
std::vector<std::uint8_t> encode_png(const RgbaCanvas& canvas);

}  // namespace raster
