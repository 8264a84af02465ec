#pragma once
// Resampling of an RGBA image to an exact size with the Lanczos-3 filter, separably: along rows,
// then along columns. When shrinking, the filter widens with the scale so that every source pixel
// counts. Colours are weighted by their alpha while filtering (premultiplied), so a transparent
// pixel lends no colour to its neighbours; the result is straight RGBA again.
//
// The image is read a row at a time and the filtered rows are kept only while the column filter
// still needs them, so memory beyond the two images is a few dozen rows of the result.

#include "platform/raster/rgba_canvas.h"

namespace raster {

// `clear` is the colour given to pixels that come out fully transparent, whose colour filtering
// leaves undefined. Throws std::invalid_argument for a target or source without pixels.
RgbaCanvas resample_lanczos(const RgbaCanvas& source, int width, int height, Rgba clear = {});

}  // namespace raster
