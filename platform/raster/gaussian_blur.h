#pragma once
// Gaussian blur of an RGBA image in place: every channel, alpha included, is filtered as stored
// (straight, not premultiplied), with the discrete Gaussian of gaussian_kernel.h, first along
// rows and then along columns. Pixels beyond the edges repeat the edge pixel. Besides the image it
// needs a few rows of memory, so a canvas of any size can be blurred.

#include "platform/raster/rgba_canvas.h"

namespace raster {

// Throws std::invalid_argument for a deviation discrete_gaussian refuses.
void gaussian_blur(RgbaCanvas& image, double sigma);

}  // namespace raster
