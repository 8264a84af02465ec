#pragma once
// The simulated stitch preview of a design: every stitch drawn as a thick stroke in its thread's
// colour on a supersampled canvas, softened, scaled down to 180 pixels per inch of the width the
// page reserves for it, sharpened, laid on white and encoded as a baseline JPEG. Designs without
// colour information are drawn in outline, DST files in shades of grey.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/embroidery/pattern.h"

namespace preview {

struct PreviewRequest {
  std::string_view format;  // the design file's extension without its dot, e.g. "DST"
  double width = 0;         // target width in points (72 to the inch)
  bool schematic = false;
};

// The JPEG bytes, at most 1800 pixels on the longer side; no value for a design without extent
// in either direction. Every other failure (a thread accessor, memory, the encoder) passes to
// the caller as an exception, except a failed sharpening, which only leaves the image unsharpened.
std::optional<std::vector<std::uint8_t>> render_preview_image(const embroidery::Pattern& pattern,
                                                              const PreviewRequest& request);

}  // namespace preview
