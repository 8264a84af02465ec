#pragma once
// The page setup of a spec-sheet run, complete once made: A4 in the layout's orientation, the
// margins and the width between them, the paragraph styles and the prepared logo. It draws the
// header of every page and builds documents; the page builders take it.

#include <optional>
#include <string>

#include "analysis/spec_sheet_settings.h"
#include "platform/pdf/canvas.h"
#include "platform/pdf/document_template.h"
#include "platform/pdf/flowable.h"
#include "platform/pdf/image_reader.h"
#include "platform/pdf/paragraph_style.h"

namespace pages {

class PageLayout {
 public:
  // Prepares the settings' logo; one that cannot be used is reported and left out.
  explicit PageLayout(analysis::SpecSheetSettings settings);

  const analysis::SpecSheetSettings& settings() const { return settings_; }
  bool is_landscape() const { return settings_.layout == analysis::PageOrientation::kLandscape; }
  const pdf::PageSize& page_size() const { return page_size_; }
  const pdf::Margins& margins() const { return margins_; }
  double usable_width() const { return usable_width_; }
  const pdf::StyleSheet& styles() const { return styles_; }
  const std::optional<pdf::ImageReader>& logo() const { return logo_; }

  // The width, in points, of a design's preview.
  double preview_width() const;

  // The copyright line at the top left and the logo at the top right.
  void draw_header(pdf::Canvas& canvas, const pdf::DocumentTemplate& document) const;

  // Builds one document from the content at `path`, with the header on every page.
  void build_document(const std::string& path, pdf::FlowableList content) const;

 private:
  analysis::SpecSheetSettings settings_;
  pdf::PageSize page_size_;
  pdf::Margins margins_;
  double usable_width_ = 0;
  pdf::StyleSheet styles_;
  std::optional<pdf::ImageReader> logo_;
};

}  // namespace pages
