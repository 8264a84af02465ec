// A design file's preview: the design from the pattern cache, drawn by the preview renderer; a
// failure is reported here and leaves the design without a preview.
#include "preview/design_preview.h"

#include "platform/diagnostics.h"
#include "platform/embroidery/format_table.h"
#include "platform/failure_chain.h"
#include "preview/color_information.h"
#include "preview/preview_format.h"
#include "preview/preview_image.h"
#include "preview/render_mode.h"
#include "preview/thread_map.h"

namespace preview {
namespace {

constexpr const char* kVp3Message =
    "Previews are not currently supported for VP3 files. We apologize for any inconvenience.";

// True when no colour entry records sewn thread, including when there are no entries at all.
bool wants_schematic(const analysis::DesignDetails& details) {
  for (const analysis::ColorEntry& color : details.colors) {
    if (color.thread_length_mm != 0) return false;
  }
  return true;
}

}  // namespace

std::optional<analysis::JpegBytes> design_preview_image(analysis::PatternCache& cache,
                                                        const std::string& file_path, double width,
                                                        bool schematic) {
  // Reading, format lookup and rendering share one try. A failure of any type ends in a diagnostic
  // and no image instead of reaching the caller.
  try {
    const analysis::SharedPattern pattern = cache.get(file_path);
    // The cache giving nothing means there is no design; this is not reported as a failure.
    if (!pattern) return std::nullopt;
    const std::string format = preview_format(file_path);
    return render_preview_image(*pattern, {format, width, schematic});
  } catch (...) {
    const std::exception_ptr failure = std::current_exception();
    platform::write_diagnostic_with_trace("Error creating preview image for " + file_path + ": " +
                                              platform::describe_failure(failure).message,
                                          failure);
    return std::nullopt;
  }
}

RenderFlags design_render_flags(const embroidery::Pattern& pattern, const std::string& file_path,
                                const analysis::DesignDetails& details) {
  const std::string format = preview_format(file_path);
  // The mode follows from three facts: enough colour information, the DST format, and whether
  // every colour lacks measured thread.
  return choose_render_mode(has_sufficient_color_info(pattern, format), is_dst_format(format),
                            wants_schematic(details))
      .flags;
}

std::vector<Rgb> color_block_colors(const embroidery::Pattern& pattern,
                                    const std::string& file_path,
                                    const analysis::DesignDetails& details) {
  // Uses the same flags as design_render_flags and resolves through the same cascade, so each
  // block's colour matches the drawing. Unlike the image, failures here pass to the caller.
  const RenderFlags flags = design_render_flags(pattern, file_path, details);
  const ThreadMap threads = build_thread_map(pattern);
  std::vector<Rgb> colors;
  for (const analysis::ColorEntry& entry : details.colors) {
    // Each block is resolved by its own thread index, in the order of details.colors.
    colors.push_back(resolve_thread_color(entry.thread_index, threads, flags));
  }
  return colors;
}

DesignPreview design_preview(analysis::PatternCache& cache, const std::string& file_path,
                             const analysis::DesignDetails& details, double width) {
  const embroidery::FormatCodec* codec = embroidery::codec_for_name(details.format);
  // Only a known codec without sheet previews gets the message. A format name with no codec still
  // gets a drawing attempt.
  if (codec != nullptr && !codec->sheet_preview) return {std::nullopt, kVp3Message};
  return {design_preview_image(cache, file_path, width, wants_schematic(details)), std::nullopt};
}

}  // namespace preview
