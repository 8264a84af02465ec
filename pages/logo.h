#pragma once
// The logo of the page header, prepared once per run.

#include <optional>
#include <string>

#include "platform/pdf/image_reader.h"

namespace pages {

// The logo at `logo_path` as a small opaque JPEG at most 150 pixels on its longer side; none
// when there is no path or no such file, or when it cannot be read or decoded (which is
// reported on standard error).
std::optional<pdf::ImageReader> prepared_logo(const std::string& logo_path);

}  // namespace pages
