// The generator's preview of a design file: the design from the pattern cache, drawn by the
// preview renderer; a failure is reported here and leaves the design without a preview.
#include "analysis/pdf_generator.h"
#include "platform/diagnostics.h"
#include "platform/failure_chain.h"
#include "platform/text/letter_case.h"
#include "preview/design_preview.h"
#include "preview/preview_format.h"
#include "preview/preview_image.h"

// Gives no value in three cases that the caller cannot tell apart: the cache has no pattern for
// the path, the renderer finds no extent in the design, or any step throws. A throw is also
// written to the diagnostics with its trace.
std::optional<analysis::JpegBytes> PDFGenerator::_create_preview_image(const std::string& file_path,
                                                                       double width,
                                                                       bool schematic) {
  try {
    const analysis::SharedPattern pattern = _get_pattern(file_path);
    if (!pattern) return std::nullopt;
    const std::string format = preview::preview_format(file_path);
    const std::vector<int> change_commands = _change_commands.commands();
    return preview::render_preview_image(*pattern, {format, width, schematic, change_commands});
  } catch (...) {
    // The catch-all also takes exceptions that do not derive from std::exception, so the pointer
    // is what lets describe_failure and the trace work on a failure of any type.
    const std::exception_ptr failure = std::current_exception();
    write_diagnostic_with_trace(
        "Error creating preview image for " + file_path + ": " + describe_failure(failure).message,
        failure);
    return std::nullopt;
  }
}

namespace preview {
namespace {

constexpr const char* kVp3Message =
    "Previews are not currently supported for VP3 files. We apologize for any inconvenience.";

bool wants_schematic(const analysis::DesignDetails& details) {
  for (const analysis::ColorEntry& color : details.colors) {
    if (color.thread_length_mm != 0) return false;
  }
  return true;
}

}  // namespace

DesignPreview design_preview(PDFGenerator& generator, const std::string& file_path,
                             const analysis::DesignDetails& details) {
  // The format is upper-cased before the comparison, so "vp3" and "Vp3" also get the message, and
  // no rendering is attempted for them.
  if (text::to_upper_ascii(details.format) == "VP3") return {std::nullopt, kVp3Message};
  return {generator._create_preview_image(file_path, generator._preview_target_width(),
                                          wants_schematic(details)),
          std::nullopt};
}

}  // namespace preview
