// A4 pages in the layout's orientation, with the margins every spec sheet uses.
#include "analysis/pdf_generator.h"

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

void PDFGenerator::_set_page_geometry() {
  _page_size = _is_landscape() ? pdf::kA4Landscape : pdf::kA4Portrait;
  _margins = kMargins;
  _usable_width = _page_size.width - _margins.left - _margins.right;
}

double PDFGenerator::_preview_target_width() const {
  if (_is_landscape())
    return std::min(kLandscapePreviewShare * _usable_width, kLandscapePreviewMost);
  return std::min(kPortraitPreviewShare * _usable_width, kPortraitPreviewMost);
}

namespace {

pdf::PageCallback header_of(const PDFGenerator& generator) {
  return [&generator](pdf::Canvas& canvas, const pdf::DocumentTemplate& page_document) {
    generator._draw_header(canvas, page_document);
  };
}

}  // namespace

void PDFGenerator::_build_document(const std::string& path, pdf::FlowableList content) const {
  const pdf::DocumentTemplate document(_page_size, _margins);
  document.build(path, std::move(content), header_of(*this), header_of(*this));
}
