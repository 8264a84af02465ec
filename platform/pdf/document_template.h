#pragma once
// Builds a PDF from a list of elements: pages of one size, a frame inside the four margins
// (with kFramePadding inside it on every side) in which the elements go top to bottom, and
// callbacks that draw on each page before its elements are placed, one for the first page and
// one for every later page.
//
// Every build has its own libharu document, so templates may build on several threads at once.
// The output is deterministic (no dates, no random IDs) and compressed. Content without any
// element to place gives a valid PDF with no pages.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "platform/pdf/canvas.h"
#include "platform/pdf/flowable.h"

namespace pdf {

struct PageSize {
  double width = 0.0;
  double height = 0.0;
};

struct Margins {
  double left = 0.0;
  double right = 0.0;
  double top = 0.0;
  double bottom = 0.0;
};

// A4 in points (210 x 297 mm).
inline constexpr PageSize kA4Portrait{595.2755905511812, 841.8897637795277};
inline constexpr PageSize kA4Landscape{kA4Portrait.height, kA4Portrait.width};

inline constexpr double kFramePadding = 6.0;

class DocumentTemplate;
class HpdfDocument;
// Called at the start of a page with its canvas (state saved around the call) and the template.
using PageCallback = std::function<void(Canvas&, const DocumentTemplate&)>;

class DocumentTemplate {
 public:
  DocumentTemplate(PageSize page_size, Margins margins);

  const PageSize& page_size() const { return page_size_; }
  const Margins& margins() const { return margins_; }
  double left_margin() const { return margins_.left; }
  double right_margin() const { return margins_.right; }
  double top_margin() const { return margins_.top; }
  double bottom_margin() const { return margins_.bottom; }
  // The frame's inner width: what an element is offered across the page.
  double frame_content_width() const;

  // Writes the PDF to `path`; throws PdfError (and leaves no file behind) when laying out,
  // drawing or writing fails.
  void build(const std::filesystem::path& path, FlowableList content,
             const PageCallback& on_first_page = {}, const PageCallback& on_later_pages = {}) const;
  std::vector<std::uint8_t> build_bytes(FlowableList content,
                                        const PageCallback& on_first_page = {},
                                        const PageCallback& on_later_pages = {}) const;

 private:
  std::unique_ptr<Canvas> start_page(HpdfDocument& document, int page_number,
                                     const PageCallback& on_first_page,
                                     const PageCallback& on_later_pages) const;

  PageSize page_size_;
  Margins margins_;
};

}  // namespace pdf
