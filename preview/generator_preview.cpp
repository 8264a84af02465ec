// The generator's preview of a design file: the design from the pattern cache, drawn by the
// preview renderer; a failure is reported here and leaves the design without a preview.
#include "analysis/pdf_generator.h"
#include "platform/diagnostics.h"
#include "platform/failure_chain.h"
#include "preview/preview_format.h"
#include "preview/preview_image.h"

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
    const std::exception_ptr failure = std::current_exception();
    write_diagnostic_with_trace(
        "Error creating preview image for " + file_path + ": " + describe_failure(failure).message,
        failure);
    return std::nullopt;
  }
}
