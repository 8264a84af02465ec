#pragma once
// Greyscale by the luma weights of ITU-R BT.601 (0.299 red, 0.587 green, 0.114 blue), written back
// into all three colour channels in place; alpha is kept.

#include "platform/raster/rgba_canvas.h"

namespace raster {

void to_greyscale(RgbaCanvas& image);

}  // namespace raster
