#pragma once
// The preview a design's section shows: VP3 designs get a message instead of a picture, and a
// design whose colours sew no measured thread is drawn as a schematic.

#include <optional>
#include <string>

#include "analysis/pdf_generator.h"

namespace preview {

struct DesignPreview {
  std::optional<analysis::JpegBytes> image;
  std::optional<std::string> message;  // shown in place of a picture
};

DesignPreview design_preview(PDFGenerator& generator, const std::string& file_path,
                             const analysis::DesignDetails& details);

}  // namespace preview
