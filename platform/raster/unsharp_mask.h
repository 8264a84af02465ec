#pragma once
// The classic unsharp mask: every channel, alpha included, is compared with a Gaussian blur of
// itself, and where the difference exceeds a threshold it is pushed further from the blur by a
// percentage of that difference.

#include "platform/raster/rgba_canvas.h"

namespace raster {

struct UnsharpSettings {
  double radius = 1.0;  // standard deviation of the blur, in pixels
  int percent = 120;    // how much of the difference to add
  int threshold = 2;    // differences of at most this many levels are left alone
};

// A new, sharpened image; the given one is unchanged, also when this throws (out of memory, or
// std::invalid_argument for a radius the blur refuses).
RgbaCanvas unsharp_mask(const RgbaCanvas& image, const UnsharpSettings& settings);

}  // namespace raster
