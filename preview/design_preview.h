#pragma once
// The preview a design's section shows: VP3 designs get a message instead of a picture, and a
// design whose colours sew no measured thread is drawn as a schematic.

#include <optional>
#include <string>
#include <vector>

#include "analysis/design_details.h"
#include "analysis/pattern_cache.h"
#include "preview/color_values.h"
#include "preview/thread_color.h"

namespace preview {

struct DesignPreview {
  std::optional<analysis::JpegBytes> image;
  std::optional<std::string> message;  // shown in place of a picture
};

// The JPEG preview, `width` points wide, of the design at `file_path` read through the cache; none
// when there is no design, it has no extent, or drawing it fails (written to standard error with
// a trace).
std::optional<analysis::JpegBytes> design_preview_image(analysis::PatternCache& cache,
                                                        const std::string& file_path, double width,
                                                        bool schematic);

// The flags the preview of an analysed design is drawn with, and so the colours it shows.
RenderFlags design_render_flags(const embroidery::Pattern& pattern, const std::string& file_path,
                                const analysis::DesignDetails& details);

// The colour each colour block of the design is drawn in by its preview, in block order.
std::vector<Rgb> color_block_colors(const embroidery::Pattern& pattern,
                                    const std::string& file_path,
                                    const analysis::DesignDetails& details);

// The preview of an analysed design at `width` points.
DesignPreview design_preview(analysis::PatternCache& cache, const std::string& file_path,
                             const analysis::DesignDetails& details, double width);

}  // namespace preview
