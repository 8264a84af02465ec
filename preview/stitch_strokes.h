#pragma once
// Draws the colour paths of a design onto the preview canvas: one straight stroke with flat ends
// per pair of consecutive stitches of a run, replacing the pixels under it (no blending), colour
// after colour, so a colour drawn later covers the ones before it.

#include <vector>

#include "platform/embroidery/pattern.h"
#include "platform/raster/rgba_canvas.h"
#include "preview/color_paths.h"
#include "preview/preview_geometry.h"
#include "preview/render_mode.h"

namespace preview {

void draw_color_paths(raster::RgbaCanvas& canvas, const embroidery::Pattern& pattern,
                      const std::vector<ColorPath>& paths, const PreviewGeometry& geometry,
                      const RenderMode& mode);

}  // namespace preview
