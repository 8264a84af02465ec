#pragma once
// Lays an RGBA image over an opaque white one, through its alpha channel, in place: every pixel
// becomes opaque, colour · alpha + white · (1 − alpha), rounded to the nearest level.

#include "platform/raster/rgba_canvas.h"

namespace raster {

void flatten_on_white(RgbaCanvas& image);

}  // namespace raster
