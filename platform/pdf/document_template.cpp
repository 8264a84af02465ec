#include "platform/pdf/document_template.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>

#include "platform/pdf/hpdf_document.h"
#include "platform/pdf/page_flow.h"
#include "platform/pdf/pdf_error.h"

namespace pdf {
namespace {

[[noreturn]] void throw_write_error(const std::filesystem::path& path, int error) {
  throw PdfError("cannot write " + path.string() + ": " + std::strerror(error));
}

// Writes the whole file or, failing that, removes what was written: a cut-short PDF left under
// the name would be taken for a finished one.
void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw_write_error(path, errno);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  int error = errno;
  const bool closed = std::fclose(file) == 0;
  if (written && closed) return;
  if (written) error = errno;
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  throw_write_error(path, error);
}

// Runs a page callback with the canvas state saved around it, and restores every level the
// callback left saved, so nothing it set reaches the page's elements.
void run_callback(const PageCallback& callback, Canvas& canvas, const DocumentTemplate& document) {
  if (!callback) return;
  const std::size_t depth = canvas.state_depth();
  canvas.save_state();
  callback(canvas, document);
  while (canvas.state_depth() > depth) canvas.restore_state();
}

}  // namespace

DocumentTemplate::DocumentTemplate(PageSize page_size, Margins margins)
    : page_size_(page_size), margins_(margins) {}

double DocumentTemplate::frame_content_width() const {
  return page_size_.width - margins_.left - margins_.right - 2 * kFramePadding;
}

std::vector<std::uint8_t> DocumentTemplate::build_bytes(FlowableList content,
                                                        const PageCallback& on_first_page,
                                                        const PageCallback& on_later_pages) const {
  HpdfDocument document;
  std::unique_ptr<Canvas> canvas;
  const FrameBox frame{margins_.left + kFramePadding, margins_.bottom + kFramePadding,
                       frame_content_width(),
                       page_size_.height - margins_.top - margins_.bottom - 2 * kFramePadding};
  PageFlow flow(frame, [&](int page_number) -> Canvas& {
    canvas = start_page(document, page_number, on_first_page, on_later_pages);
    return *canvas;
  });
  flow.place_all(std::move(content));
  if (!document.lacks_fallback_characters()) return document.save();

  // The text needs characters only the fallback font holds: the same pages again, drawn on a
  // document whose subset of that font holds every one of them.
  HpdfDocument with_fallback(document.needed_fallback_characters());
  int page_number = 0;
  for (const PageFlow::Placement& placement : flow.placements()) {
    while (page_number < placement.page) {
      canvas = start_page(with_fallback, ++page_number, on_first_page, on_later_pages);
    }
    placement.element->draw_on(*canvas, placement.x, placement.y);
  }
  return with_fallback.save();
}

std::unique_ptr<Canvas> DocumentTemplate::start_page(HpdfDocument& document, int page_number,
                                                     const PageCallback& on_first_page,
                                                     const PageCallback& on_later_pages) const {
  HPDF_Page page = document.add_page(page_size_.width, page_size_.height);
  auto canvas = std::make_unique<Canvas>(document, page, page_size_.width, page_size_.height);
  run_callback(page_number == 1 ? on_first_page : on_later_pages, *canvas, *this);
  return canvas;
}

void DocumentTemplate::build(const std::filesystem::path& path, FlowableList content,
                             const PageCallback& on_first_page,
                             const PageCallback& on_later_pages) const {
  write_file(path, build_bytes(std::move(content), on_first_page, on_later_pages));
}

}  // namespace pdf
