#pragma once
// PNG encoding of the canvases through libpng: 8-bit RGBA (colour type 6) for an RgbaCanvas,
// 8-bit indexed colour (colour type 3, with a tRNS chunk for palette entries that are not
// opaque) for an IndexCanvas. Pictures are written for speed over size: no row filters and
// fast zlib settings, which suit large flat-coloured pictures well.

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "platform/raster/index_canvas.h"
#include "platform/raster/rgba_canvas.h"

namespace raster {

class PngEncodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws PngEncodeError when libpng refuses the image (e.g. a canvas without pixels).
std::vector<std::uint8_t> encode_png(const RgbaCanvas& canvas);

// A palette holds 1 to 256 colours and every index on the canvas must name one of them;
// otherwise, or when libpng refuses the image, throws PngEncodeError.
std::vector<std::uint8_t> encode_png(const IndexCanvas& canvas, const std::vector<Rgba>& palette);

}  // namespace raster
