// A4 pages in the layout's orientation, with the margins every spec sheet uses.
#include "pages/page_layout.h"

#include <algorithm>

#include "pages/logo.h"
#include "pages/page_styles.h"

namespace pages {
namespace {

constexpr double kPointsPerInch = 72.0;
constexpr pdf::Margins kMargins{0.4 * kPointsPerInch, 0.4 * kPointsPerInch, 0.8 * kPointsPerInch,
                                0.5 * kPointsPerInch};
// The preview may take this share of the usable width, up to this many points.
constexpr double kLandscapePreviewShare = 0.45;
constexpr double kLandscapePreviewMost = 4.0 * kPointsPerInch;
constexpr double kPortraitPreviewShare = 0.65;
constexpr double kPortraitPreviewMost = 3.2 * kPointsPerInch;

}  // namespace

PageLayout::PageLayout(analysis::SpecSheetSettings settings)
    : settings_(std::move(settings)),
      page_size_(is_landscape() ? pdf::kA4Landscape : pdf::kA4Portrait),
      margins_(kMargins),
      usable_width_(page_size_.width - margins_.left - margins_.right),
      styles_(spec_sheet_styles()),
      logo_(prepared_logo(settings_.logo_path)) {}

double PageLayout::preview_width() const {
  if (is_landscape())
    return std::min(kLandscapePreviewShare * usable_width_, kLandscapePreviewMost);
  return std::min(kPortraitPreviewShare * usable_width_, kPortraitPreviewMost);
}

void PageLayout::build_document(const std::string& path, pdf::FlowableList content) const {
  const pdf::DocumentTemplate document(page_size_, margins_);
  const pdf::PageCallback header = [this](pdf::Canvas& canvas,
                                          const pdf::DocumentTemplate& page_document) {
    draw_header(canvas, page_document);
  };
  document.build(path, std::move(content), header, header);
}

}  // namespace pages
